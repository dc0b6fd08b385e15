/*
 * Turns login states into status texts and control states, and relays both to the window
 * registered with the trade module. ReportLoginState picks the text for a state and passes it to
 * ShowStatusText, which keeps it, repaints and posts a copy. SetLoginMode posts plain number pairs
 * through PostProgress instead. State 13 starts a countdown whose timer also reports through
 * ShowStatusText, until state 0 or 1 stops it.
 */
#include "login/LoginDlg.h"

#include <cstdlib>
#include <memory>

#include "platform/Controls.h"
#include "platform/Messages.h"
#include "platform/SystemTime.h"
#include "textres/TextRes.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeModule.h"

namespace {

constexpr UINT kProgressMessage = WM_USER + 107;
constexpr int kPasswordLimit = 16;
constexpr int kCountdownStart = 10;
constexpr int kCountdownShownFrom = 5; // the countdown text appears once the count is this or less

// Texts of the states.
constexpr UINT kTextConnecting = 7009;
constexpr UINT kTextConnectFailed = 7012;
constexpr UINT kTextLoginSent = 7021;
constexpr UINT kTextState8 = 23230;
constexpr UINT kTextTimeout = 23239;
constexpr UINT kTextState12 = 23248;
constexpr UINT kTextCountdown = 23221;

// A report is dropped when no notify window is registered. A non-zero message number in the module
// takes the place of the default one.
void PostProgress(WPARAM wParam, LPARAM lParam) {
    TradeModule* pModule = TradeModule::GetInstance();
    if (pModule->m_hNotifyWnd)
        ::PostMessage(pModule->m_hNotifyWnd, pModule->m_nNotifyMsg ? pModule->m_nNotifyMsg : kProgressMessage,
                      wParam, lParam);
}

CString Text(UINT nId) {
    return CTextRes::GetInstance()->LoadStringW(nId);
}

} // namespace

CLoginDlg::CLoginDlg() : CDialog(IDD) {}

BOOL CLoginDlg::CreateHidden(CWnd* pParent) {
    if (!Create(IDD, pParent))
        return FALSE;
    ShowWindow(SW_HIDE);
    if (auto* pEdit = static_cast<CEdit*>(GetDlgItem(IDC_PASSWORD)))
        pEdit->SetLimitText(kPasswordLimit);
    return TRUE;
}

void CLoginDlg::EnableInputs(BOOL bEnable) {
    for (int id : {IDC_ACCOUNT, IDC_PASSWORD, IDOK}) {
        if (CWnd* pItem = GetDlgItem(id))
            pItem->EnableWindow(bEnable);
    }
}

// Mode 2 leaves the controls as the previous mode set them.
void CLoginDlg::SetLoginMode(int nMode) {
    switch (nMode) {
    case 0:
        EnableInputs(TRUE);
        PostProgress(3, 0);
        break;
    case 1:
        EnableInputs(FALSE);
        PostProgress(3, 1);
        break;
    case 2:
        PostProgress(2, 1);
        PostProgress(3, 2);
        break;
    default:
        EnableInputs(TRUE);
        break;
    }
}

// The text uses wParam 0 or 1 with a string payload, while SetLoginMode posts wParam 2 or 3 with a
// plain number. The two kinds share one message number, so these ranges must stay apart or a
// receiver would take a number for a pointer.
void CLoginDlg::ShowStatusText(const CString& strText, BOOL bError) {
    m_strStatus = strText;
    if (m_hWnd)
        Invalidate();
    TradeModule* pModule = TradeModule::GetInstance();
    if (pModule->m_hNotifyWnd)
        PostMessageWithPayload(pModule->m_hNotifyWnd, pModule->m_nNotifyMsg ? pModule->m_nNotifyMsg : kProgressMessage,
                               bError ? 1 : 0, std::make_unique<CString>(strText));
    // The session controller paints this text in its status line.
    if (CBullionTraderDlg* pController = GetBullionTraderDlg(); pController && pController->m_hWnd)
        pController->Invalidate();
}

// Without a window both members keep their earlier texts, such as those from SetCredentials.
void CLoginDlg::ReadCredentials() {
    if (!m_hWnd)
        return;
    GetDlgItemText(IDC_ACCOUNT, m_strAccount);
    GetDlgItemText(IDC_PASSWORD, m_strPassword);
}

void CLoginDlg::SetCredentials(const CString& strAccount, const CString& strPassword) {
    m_strAccount = strAccount;
    m_strPassword = strPassword;
    if (!m_hWnd)
        return;
    SetDlgItemText(IDC_ACCOUNT, strAccount);
    SetDlgItemText(IDC_PASSWORD, strPassword);
}

int CLoginDlg::GetAccountCount() const {
    auto* pCombo = static_cast<CComboBox*>(GetDlgItem(IDC_ACCOUNT));
    return pCombo ? pCombo->GetCount() : 0;
}

void CLoginDlg::FocusCredentials() {
    // With at least one remembered account the password is what remains to be typed, so it gets
    // the focus; with an empty list the account field does.
    if (CWnd* pItem = GetDlgItem(GetAccountCount() > 0 ? IDC_PASSWORD : IDC_ACCOUNT))
        pItem->SetFocus();
}

void CLoginDlg::StartCountdown() {
    m_nCountdown = kCountdownStart;
    // The remainder is 0 to 4499, so the period is 500 to 4999 ms; a random value of 5000 gives
    // 500 + 500 = 1000 ms. Zero means not chosen yet, and later countdowns of this object reuse
    // the period.
    if (m_nCountdownPeriod == 0)
        m_nCountdownPeriod = 500 + static_cast<UINT>(std::rand() % 4500);
    // Setting the same timer id again replaces the running timer, so a repeated state 13 restarts
    // at 10 and does not tick twice as fast.
    if (m_hWnd)
        SetTimer(kCountdownTimer, m_nCountdownPeriod);
}

void CLoginDlg::StopCountdown() {
    if (m_hWnd)
        KillTimer(kCountdownTimer);
}

void CLoginDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kCountdownTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // The first tick makes 9 of the 10, so the text first shows on the fifth tick, with 5. At a
    // period of 1000 ms that is five seconds after the start.
    --m_nCountdown;
    if (m_nCountdown <= kCountdownShownFrom) {
        CString text;
        text.Format(Text(kTextCountdown).GetString(), m_nCountdown);
        ShowStatusText(text, FALSE);
    }
}

void ReportLoginState(int nChannel, int nState, int nCode) {
    CLoginDlg* pDlg = GetTradeLoginDlg();
    if (!pDlg)
        return;
    // These states and 13 must be handled before the channel test below, because they act for
    // every channel. The empty text also clears the status at the receiver.
    if (nState == 0 || nState == 1) {
        pDlg->StopCountdown();
        pDlg->ShowStatusText(CString(), FALSE);
        return;
    }
    if (nState == 13) {
        pDlg->StartCountdown();
        return;
    }
    if (nChannel != 0)
        return;
    switch (nState) {
    case 2:
        pDlg->ShowStatusText(Text(kTextConnecting), FALSE);
        break;
    case 4:
        // Here the code is only a flag: zero reports the failed connection as ordinary text,
        // anything else as an error. State 7 instead uses it as the number that selects the
        // server's text.
        pDlg->ShowStatusText(Text(kTextConnectFailed), nCode != 0);
        break;
    case 5:
        pDlg->ShowStatusText(Text(kTextLoginSent), FALSE);
        break;
    case 7:
        pDlg->ShowStatusText(GetServerRetText(nCode), TRUE);
        break;
    case 8:
        pDlg->ShowStatusText(Text(kTextState8), TRUE);
        break;
    case 9:
        pDlg->ShowStatusText(Text(kTextTimeout), TRUE);
        break;
    case 12:
        pDlg->ShowStatusText(Text(kTextState12), TRUE);
        break;
    default: // 3, 6, 10, 11 and 14 on: nothing in this system
        break;
    }
}
