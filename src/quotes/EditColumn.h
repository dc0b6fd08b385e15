#pragma once

// CEditColumn: the column editor of the quote report view (dialog 177). One tab per report page; per tab a list
// of chosen column titles (left) and of available ones (right), with add, remove, up and down buttons. Columns
// are handled by their titles; on confirmation ApplyColumns turns the chosen titles back into column ids and
// stores them as the column lists of the tabs' list kinds. The lots column can be neither added nor removed, and
// the chosen list never becomes empty.
//
// The list operations work on plain rows and selected row indexes (EditColumnRows), which the dialog copies from
// and back into its two list controls. Interface thread only.

#include <map>
#include <vector>

#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "ui/skin/PageWnd.h"
#include "ui/skin/TabCtlBarEx.h"

// The rows of one list and its selection (row indexes in ascending order).
struct EditColumnRows {
    std::vector<CString> rows;
    std::vector<int> selected;
};

class CEditColumn : public CDialog {
public:
    static constexpr UINT IDD = 177;
    static constexpr UINT kTabId = 933;
    static constexpr UINT kChosenId = 1014;
    static constexpr UINT kAvailableId = 992;
    static constexpr UINT kNameEditId = 1000;
    static constexpr UINT kAddId = 981;
    static constexpr UINT kRemoveId = 978;
    static constexpr UINT kUpId = 1010;
    static constexpr UINT kDownId = 1011;
    static constexpr int kLotsColumn = 30;

    CEditColumn(CWnd* pParent, int nInitialTab);

    // Replaces the tabs (page id -> page) and fills every tab's available and chosen titles.
    void SetTabs(std::map<int, PageInfo> tabs);
    // Stores every tab's chosen titles as the column list of its list kind.
    void ApplyColumns();

    // ---- the list operations; each answers false when it refuses or does nothing ----
    // Takes the selection of `from` (the lots column refuses add and remove with a message; a full selection of
    // the chosen list keeps its first row) and appends it to `to`.
    static bool MoveSelection(EditColumnRows& from, EditColumnRows& to, bool bFromChosen);
    static bool MoveUp(EditColumnRows& chosen);
    static bool MoveDown(EditColumnRows& chosen);
    // Whether a click should disable the four buttons: a selected chosen row titled text 300, text 308 or with the
    // lots column's title (bClickInChosen), or a selected chosen row with the lots column's title.
    static bool ButtonsBlocked(const EditColumnRows& chosen, bool bClickInChosen);

    // Per tab: titles, chosen and available titles (at most as many tabs as the map holds).
    std::map<int, PageInfo> m_tabs;
    std::vector<CString> m_arrTabTitles;
    std::vector<std::vector<CString>> m_arrChosen;
    std::vector<std::vector<CString>> m_arrAvailable;
    int m_nCurTab = 0;
    CString m_strTabName;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // Collects the selected titles: lots refused (add and remove), a full chosen selection keeps its first row;
    // the titles are deleted from the rows (case-insensitive, the chosen list keeps one row). Empty: refused.
    static bool CollectSelection(EditColumnRows& list, bool bFromChosen, bool bCheckLots,
                                 std::vector<CString>& collected);
    static bool IsLotsTitle(const CString& title);
    EditColumnRows ReadList(CListCtrl& list) const;
    void WriteList(CListCtrl& list, const std::vector<CString>& rows);
    void ShowTab(int nTab);
    void SaveCurrentTab();
    void EnableButtons(bool bEnable);

    CTabCtlBarEx m_wndTab;
    CListCtrl m_listChosen;
    CListCtrl m_listAvailable;
    CBrush m_brush;
};
