/*
 * Starts a bind with the typed password on OK and receives the reply in this same window, where
 * OnBindReply starts a second bind or forwards the result and closes.
 */
#include "login/DlgBindRealAccount.h"

#include "core/LangPublic.h"
#include "login/LogicMessages.h"

namespace {

constexpr UINT kTextEmpty = 4156;
constexpr UINT kTextPrompt = 64696;

} // namespace

CDlgBindRealAccount::CDlgBindRealAccount(CWnd* pParent) : CBindDialogBase(IDD, pParent) {
    m_nWidth = 325;
    m_nHeight = 240;
}

// Uses m_strRealAccount as it stands, so the account must be set first.
void CDlgBindRealAccount::SetPrompt() {
    m_strPrompt.Format(LoadResText(kTextPrompt), m_strRealAccount.GetString());
}

void CDlgBindRealAccount::OnOkClick() {
    SetMessageText(CString());
    const CString password = GetTrimmedPassword();
    if (password.IsEmpty()) {
        SetMessageText(LoadResText(kTextEmpty));
        return;
    }
    logic::GetInstance()->StartBind(m_strRealAccount, password, 1, m_hWnd);
}

BOOL CDlgBindRealAccount::OnBindReply(UINT message, WPARAM wParam, const BindResult* pResult) {
    // A failure of either bind keeps the dialog open, and the next OK starts again with the real
    // account.
    if (wParam != 0) {
        ShowBindFailure(pResult);
        return TRUE;
    }
    if (m_nSituation == 4103 || m_nSituation == 4110) {
        // The real success is not forwarded here; the parent hears only of the demo bind that
        // follows.
        if (message == WM_BIND_REAL_RESULT) {
            logic::GetInstance()->StartBind(m_strDemoAccount, GetTrimmedPassword(), 0, m_hWnd);
            return TRUE;
        }
        ForwardToParent(WM_BIND_DEMO_RESULT, pResult ? *pResult : BindResult());
        EndDialog(IDOK);
        return TRUE;
    }
    ForwardToParent(WM_BIND_REAL_RESULT, pResult ? *pResult : BindResult());
    EndDialog(IDOK);
    return TRUE;
}
