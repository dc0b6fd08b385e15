#pragma once

// CDlgZhibiaoSetting: the indicator strip setup (template 735). The user chooses which definitions the strip of
// the K-line chart offers: in mode 0 the frequently-used mark of every definition, in mode 1 the strip mark of
// the user's own definitions. The dialog works on copies of the store's definitions; each list item carries its
// copy as item data, and only OK writes the marks back into the store.

#include <memory>
#include <vector>

#include "formula/FormularContent.h"
#include "formula_ui/FormulaDialogButtons.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "ui/skin/PngButtonEx.h"

class CDlgZhibiaoSetting : public CDialog {
public:
    static constexpr UINT IDD = 735;
    static constexpr int IDC_HINT = 736;
    static constexpr int IDC_SEARCH_TEXT = 737;
    static constexpr int IDC_SEARCH = 738;
    static constexpr int IDC_RIGHT_LABEL = 739;
    static constexpr int IDC_LEFT_LABEL = 740;
    static constexpr int IDC_LEFT = 741;
    static constexpr int IDC_RIGHT = 742;
    static constexpr int IDC_MARK_ALL = 743;
    static constexpr int IDC_MARK = 744;
    static constexpr int IDC_UNMARK = 745;
    static constexpr int IDC_UNMARK_ALL = 746;
    static constexpr int IDC_RESTORE = 747;
    static constexpr UINT WM_SEARCH = WM_USER + 113;
    static constexpr UINT WM_MARK_ALL = WM_USER + 114;
    static constexpr UINT WM_MARK = WM_USER + 115;
    static constexpr UINT WM_UNMARK = WM_USER + 116;
    static constexpr UINT WM_UNMARK_ALL = WM_USER + 117;
    static constexpr UINT WM_RESTORE = WM_USER + 118;
    static constexpr int kMarkAllLimit = 30;

    explicit CDlgZhibiaoSetting(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

    void Fill();
    void MarkAll();
    void UnmarkAll();
    // Moves the selected items of one list to the other (bMark: left to right); bFirstOnly for a double click.
    void MoveSelected(bool bMark, bool bFirstOnly);
    void Restore();
    void Search();

    int m_nMode = 0; // 0: the frequently-used mark of every definition; 1: the strip mark of the user's own
    CListCtrl m_listLeft, m_listRight;
    // The whole entry under the pointer, shown when its list cuts it (a long English description). The pointer is
    // looked at ten times a second (OnTimer): the lists' widgets pass the dialog no moves.
    CToolTipCtrl m_toolTip;
    CPngButtonEx m_btnOk, m_btnCancel, m_btnSearch, m_btnMarkAll, m_btnMark, m_btnUnmark, m_btnUnmarkAll, m_btnRestore;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnTimer(UINT_PTR nIDEvent) override;

private:
    // The copies the mode edits: every copy in mode 0, the user's own in mode 1.
    const std::vector<CFormularContent*>& ModeList() const { return m_nMode == 0 ? m_listA : m_listB; }
    bool IsMarked(const CFormularContent& f) const { return m_nMode == 0 ? f.m_bCommon != 0 : f.m_bInStrip != 0; }
    void SetMarked(CFormularContent& f, bool bMarked);
    void MakeCopies(bool bFromLoaded);
    void SelectOnly(CListCtrl& list, const CFormularContent* pCopy);
    void FocusFirst(CListCtrl& list);
    // The tip's text for the pointer at a point of a list: the entry there when the list's client area cuts it,
    // else empty.
    CString CutEntryAt(CListCtrl& list, CPoint pt);
    CPoint m_ptPointer{-1, -1};                              // where the pointer was at the last look (screen)
    std::vector<std::unique_ptr<CFormularContent>> m_copies; // owned for the dialog's life
    std::vector<CFormularContent*> m_listA, m_listB;
    CBrush m_brBackground;
};
