#pragma once

// CPageManage: the page manager (template 162). In save mode it stores the current layout as a named page (a
// new one, or over an existing or selected one); in manage mode it orders, deletes and marks the default of the
// main view's pages. Row 0 of the list is the system page; every other row's item data points at the main view's
// page entry, row 0's at the dialog's own system-page record. Orders reach the view only with OK in manage mode;
// deletions and the default mark take effect at once. Every refusal is a message box and the dialog stays open.
//
// Interface thread only; modal, made on the stack by the view's page commands.

#include "localdb/RudevaVidov.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"

class CMainView;

class CPageManage : public CDialog {
public:
    static constexpr UINT IDD = 162;
    static constexpr int IDC_PAGE_NAME = 997;
    static constexpr int IDC_LIST = 998;
    static constexpr int IDC_UP = 996;
    static constexpr int IDC_DOWN = 1012;
    static constexpr int IDC_DELETE = 1008;
    static constexpr int IDC_NAME_LABEL = 1049;
    static constexpr int IDC_LIST_LABEL = 1050;
    static constexpr int IDC_SET_DEFAULT = 2017;
    static constexpr COLORREF kSelectedBack = RGB(51, 153, 255);
    static constexpr COLORREF kDefaultText = RGB(0, 0, 255);         // the default page's row, light skin
    static constexpr COLORREF kDarkDefaultText = RGB(110, 175, 255); // and dark skin

    explicit CPageManage(CMainView* pView);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // The face, the labels, the name box, the list and the buttons in the skin's colours.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;
    // The skin's ground and text colours of the window.
    static COLORREF BackColour();
    static COLORREF TextColour();

    // The message text a page name is refused with (0: the name may be saved).
    static UINT CheckPageName(const CString& strName);
    // The row's page entry (the system-page record for row 0); null for a row that does not exist.
    _LayoutInfo* RowEntry(int nRow) const;
    BOOL IsSystemRow(int nRow) const { return RowEntry(nRow) == &m_sysRow; }

    CMainView* m_pView;
    int m_bSaveMode = 1;
    CListBox m_list;
    CEdit m_edit; // the page name
    CString m_strPageName;
    CLayoutInfoList m_lstPages; // the new order handed to the view
    _LayoutInfo m_sysRow;       // row 0's record: name text 4629, default when no page is
    CBrush m_brBack;            // the skin's ground, made at the first colour question

protected:
    void OnOK() override;
    // The skinned box; Yes/OK answer 1.
    virtual int ShowMessage(const CString& strText, UINT nFlags = 0, const CString& strCaption = CString());

private:
    void MoveRow(int nStep);
    void DeleteRow();
    void SetDefaultRow();
    void OnSelectionChanged();
    // The row's text as the list shows it: the name, with the default suffix when it is the default.
    CString RowText(const _LayoutInfo& entry) const;
    void RefreshRowTexts();
    BOOL SaveMode();
    // Stores the layout under strNew in place of strOld: 1, or 0 after the failure message.
    int Overwrite(const CString& strOld, const CString& strNew);
    int SaveAsNew(const CString& strName);
};
