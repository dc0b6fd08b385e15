/*
 * Fills the text dialog with its captions and the caller's text, lets the font button run the
 * system font dialog, and copies the text back on OK.
 */
#include "charts/drawing/InputText.h"

#include "charts/kline/ChartPaint.h"
#include "platform/Desktop.h"
#include "textres/TextRes.h"

namespace {
constexpr UINT kTextCaption = 5009;
constexpr UINT kTextOk = 4649;
constexpr UINT kTextCancel = 2062;
constexpr UINT kTextFont = 50277;
} // namespace

CInputText::CInputText(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CInputText::OnInitDialog() {
    CDialog::OnInitDialog();
    CTextRes* texts = CTextRes::GetInstance();
    SetWindowText(texts->LoadStringW(kTextCaption));
    SetDlgItemText(IDOK, texts->LoadStringW(kTextOk));
    SetDlgItemText(IDCANCEL, texts->LoadStringW(kTextCancel));
    SetDlgItemText(IDC_FONT, texts->LoadStringW(kTextFont));
    SetDlgItemText(IDC_TEXT, m_strText);
    return TRUE;
}

void CInputText::OnOK() {
    // Read before the base class ends the dialog, while the edit control still exists; on cancel
    // m_strText keeps the caller's value.
    GetDlgItemText(IDC_TEXT, m_strText);
    CDialog::OnOK();
}

BOOL CInputText::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_FONT) {
        CFontDialog dlg(&m_logFont, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
        dlg.SetColor(m_crColor);
        if (dlg.DoModal() == IDOK) {
            // Font and colour go straight into the members, so they stay changed even if this
            // dialog is then cancelled.
            dlg.GetCurrentFont(&m_logFont);
            m_crColor = dlg.GetColor();
        }
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

HBRUSH CInputText::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // A null brush leaves the control to the base class.
    if (HBRUSH brush = ChartDialogCtlColor(m_brBack, pDC, nCtlColor))
        return brush;
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
