/*
 * Compares the typed text with the password the caller put in m_strPassword, and ends with IDOK
 * only on an exact match.
 */
#include "formula_ui/DialogGSGLMM.h"

#include "core/LangPublic.h"
#include "ui/skin/DlgMessage.h"

namespace {
constexpr UINT kCaptionText = 4156;
constexpr UINT kLabelText = 4157;
constexpr UINT kOkText = 4649;
constexpr UINT kCancelText = 2062;
constexpr UINT kWrongPasswordText = 4728;
} // namespace

CDialogGSGLMM::CDialogGSGLMM(CWnd* pParent) : CDialog(IDD, pParent) {}

BOOL CDialogGSGLMM::OnInitDialog() {
    CDialog::OnInitDialog();
    // Clears text left from an earlier run of the same object, so the edit starts empty each time.
    m_strTyped.Empty();
    if (CWnd* edit = GetDlgItem(IDC_PASSWORD)) {
        edit->SetWindowText(m_strTyped);
        edit->SetFocus();
    }
    SetWindowText(LoadResText(kCaptionText));
    SetDlgItemText(IDC_LABEL, LoadResText(kLabelText));
    SetDlgItemText(IDOK, LoadResText(kOkText));
    SetDlgItemText(IDCANCEL, LoadResText(kCancelText));
    return FALSE; // the focus is set above
}

void CDialogGSGLMM::OnOK() {
    GetDlgItemText(IDC_PASSWORD, m_strTyped);
    // A mismatch returns before EndDialog, which keeps the dialog open, and puts the focus back in
    // the edit for another try.
    if (m_strTyped != m_strPassword) {
        ShowMessageBox(LoadResText(kWrongPasswordText), 0, m_hWnd);
        if (CWnd* edit = GetDlgItem(IDC_PASSWORD))
            edit->SetFocus();
        return;
    }
    EndDialog(IDOK);
}
