/*
 * Asks for one password and uses it to bind a demo account, a real account, or the real one and
 * then the demo one. OnOkClick stores the password and starts the first bind; OnBindReply starts
 * the second if the situation calls for it, otherwise it forwards the result and closes.
 */
#include "login/DlgConfirmPwd.h"

#include "core/LangPublic.h"
#include "login/Logic.h"
#include "login/LogicMessages.h"
#include "platform/Encoding.h"

namespace {

constexpr UINT kTextEmpty = 4156;
constexpr UINT kTextBoth = 64642;
constexpr UINT kTextReal = 64696;
constexpr UINT kTextDemo = 64693;

bool RealBindFirstSituation(int situation) {
    return situation == 4102 || situation == 4103 || situation == 4110;
}

} // namespace

CDlgConfirmPwd::CDlgConfirmPwd(CWnd* pParent) : CBindDialogBase(IDD, pParent) {
    m_nWidth = 320;
    m_nHeight = 240;
}

// The account numbers must be set before this call. An unknown kind leaves the prompt unchanged.
void CDlgConfirmPwd::SetPrompt(int nKind) {
    switch (nKind) {
    case 0:
        m_strPrompt.Format(LoadResText(kTextBoth), m_strRealAccount.GetString(), m_strDemoAccount.GetString());
        break;
    case 1:
        m_strPrompt.Format(LoadResText(kTextReal), m_strRealAccount.GetString());
        break;
    case 2:
        m_strPrompt.Format(LoadResText(kTextDemo), m_strDemoAccount.GetString());
        break;
    default:
        break;
    }
}

void CDlgConfirmPwd::BindDemo() {
    logic::GetInstance()->StartBind(m_strDemoAccount, m_strPassword, 0, m_hWnd);
}

void CDlgConfirmPwd::OnOkClick() {
    // Kept in a member so that a demo bind started later from OnBindReply uses the same password.
    m_strPassword = GetTrimmedPassword();
    if (m_strPassword.IsEmpty()) {
        SetMessageText(LoadResText(kTextEmpty));
        return;
    }
    SetMessageText(CString());
    if (!m_bRealFirst && !RealBindFirstSituation(m_nSituation))
        BindDemo();
    else
        logic::GetInstance()->StartBind(m_strRealAccount, m_strPassword, 1, m_hWnd);
}

BOOL CDlgConfirmPwd::OnBindReply(UINT message, WPARAM wParam, const BindResult* pResult) {
    if (wParam != 0) {
        ShowBindFailure(pResult);
        return TRUE;
    }
    // Situation 4102 depends on the login: with m_bLoginReal at 0 a real success leads on to the
    // demo bind, with 1 it is forwarded at once.
    const bool thenDemo = m_bLoginReal ? (m_nSituation == 4110 || m_nSituation == 4103)
                                       : (m_nSituation == 4102 || m_nSituation == 4110 || m_nSituation == 4103);
    if (message == WM_BIND_REAL_RESULT && thenDemo) {
        BindDemo();
        return TRUE;
    }
    // The reply is read-only, so a copy is stamped with the account of the login side; a missing
    // record becomes a default one.
    BindResult result = pResult ? *pResult : BindResult();
    result.isReal = m_bLoginReal ? 1 : 0;
    result.customerNumber = CStringToAnsi(m_bLoginReal ? m_strRealAccount : m_strDemoAccount);
    ForwardToParent(message, result);
    EndDialog(IDOK);
    return TRUE;
}
