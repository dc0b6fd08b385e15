#include "charts/drawing/InputText.h"

#include "core/ColorManager.h"
#include "platform/Desktop.h"
#include "textres/TextRes.h"

namespace {
constexpr UINT kTextCaption = 5009;
constexpr UINT kTextOk = 4649;
constexpr UINT kTextCancel = 2062;
constexpr UINT kTextFont = 50277;
constexpr int kEntryBackground = 48;
constexpr int kEntryText = 89;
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
    GetDlgItemText(IDC_TEXT, m_strText);
    CDialog::OnOK();
}

BOOL CInputText::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_FONT) {
        CFontDialog dlg(&m_logFont, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
        dlg.SetColor(m_crColor);
        if (dlg.DoModal() == IDOK) {
            dlg.GetCurrentFont(&m_logFont);
            m_crColor = dlg.GetColor();
        }
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

HBRUSH CInputText::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // Asked already while the template's controls are made, before OnInitDialog.
    if (!m_brBack.GetSafeHandle())
        m_brBack.CreateSolidBrush(CColorManager::GetInstance()->GetColor(kEntryBackground));
    if (nCtlColor == CTLCOLOR_DLG)
        return m_brBack;
    if (nCtlColor == CTLCOLOR_STATIC) {
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(CColorManager::GetInstance()->GetColor(kEntryText));
        return m_brBack;
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
