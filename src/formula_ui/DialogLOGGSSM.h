#pragma once

// CDialogLOGGSSM: the modal box for the notes or the explanation of an indicator definition (template 139).
// The caller sets m_bReadOnly, m_bExplainCaption and m_strText; after IDOK m_strText holds the edited text,
// Cancel leaves it as it was. The client area is painted in the theme's background and the OK and Cancel
// image buttons lie over the template's buttons.

#include "formula_ui/FormulaDialogButtons.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"

class CDialogLOGGSSM : public CDialog {
public:
    static constexpr UINT IDD = 139;
    static constexpr int IDC_TEXT = 1000;

    explicit CDialogLOGGSSM(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

    BYTE m_bReadOnly = TRUE;   // the text box is read-only; every caller clears it
    int m_bExplainCaption = 0; // caption "explanation" when set, else "notes"
    CString m_strText;
    CPngButtonEx m_btnOk;
    CPngButtonEx m_btnCancel;
    CFont m_font;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;

private:
    CBrush m_brBackground;
};
