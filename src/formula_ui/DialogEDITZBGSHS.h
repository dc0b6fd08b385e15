#pragma once

// CDialogEDITZBGSHS: the insert-function dialog of the formula editor (template 140). A tree lists the
// function reference: one branch of every function sorted by text, then each category heading with its
// functions in table order; the help of the selected function shows beside it. Only a function can be
// chosen: OK (and Enter or a double click on the tree) then ends the dialog with m_strSelected the row's
// text.

#include "formula_ui/FormulaDialogButtons.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"

class CDialogEDITZBGSHS : public CDialog {
public:
    static constexpr UINT IDD = 140;
    static constexpr int IDC_TREE = 1001;
    static constexpr int IDC_HELP_TEXT = 1000;

    explicit CDialogEDITZBGSHS(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

    CTreeCtrl* GetTree() { return dynamic_cast<CTreeCtrl*>(GetDlgItem(IDC_TREE)); }

    HTREEITEM m_nSelItem = nullptr;
    CString m_strSelected; // the chosen row's text after IDOK
    CString m_strHelp;
    CPngButtonEx m_btnOk;
    CPngButtonEx m_btnCancel;
    CFont m_font;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;

private:
    // The OK image button and the hidden template button under it, enabled or disabled together.
    void EnableOk(BOOL bEnable);
    void FillTree(CTreeCtrl& tree);
    // Runs OK when its button is enabled (Enter and double click on the tree).
    void OkIfEnabled();
    CBrush m_brBackground;
};
