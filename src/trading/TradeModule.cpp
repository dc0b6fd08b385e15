/*
 * Passes session calls on to the controller, which is fetched through GetBullionTraderDlg on each
 * call. Start stores the notify target, start flag and account before handing over to
 * BullionTradeStart. Stopping, resetting and reconnecting do nothing while no controller with a
 * window exists. Shutdown clears the notify window, controller pointer and dialog list, but keeps
 * the account name.
 */
#include "trading/TradeModule.h"

#include <algorithm>

#include "core/Config.h"
#include "platform/Encoding.h"
#include "textres/TextRes.h"
#include "trading/BullionTraderDlg.h"

namespace {
constexpr UINT kLoginProgressMessage = WM_USER + 107;
} // namespace

TradeModule* TradeModule::GetInstance() {
    static TradeModule module;
    return &module;
}

void TradeModule::Start(CWnd* pLoginWnd, const CString& strAccount, const CString& strPassword, CWnd* pMainWnd,
                        int nStartFlag) {
    m_hNotifyWnd = pLoginWnd ? pLoginWnd->m_hWnd : nullptr;
    m_nNotifyMsg = kLoginProgressMessage;
    m_nStartFlag = nStartFlag;
    m_strUserName = strAccount;
    const CString environment = CConfig::GetInstance()->m_bDemo ? u"Demo" : u"Real";
    BullionTradeStart(pMainWnd ? pMainWnd->m_hWnd : nullptr, CStringToAnsi(strAccount).c_str(),
                      CStringToAnsi(strPassword).c_str(), CTextRes::GetInstance()->GetLangType(), TRUE, environment);
}

void TradeModule::StopSession() {
    if (CBullionTraderDlg* controller = GetBullionTraderDlg(); controller && controller->m_hWnd)
        controller->StopSession();
}

void TradeModule::ResetTrade() {
    if (CBullionTraderDlg* controller = GetBullionTraderDlg(); controller && controller->m_hWnd)
        controller->ResetTrade();
}

void TradeModule::ReconnectNow() {
    if (!CConfig::GetInstance()->m_bFixedTradeServer)
        return;
    if (CBullionTraderDlg* controller = GetBullionTraderDlg(); controller && controller->m_hWnd)
        controller->ReconnectNow();
}

void TradeModule::Shutdown() {
    // The window test guards only the logout, so a controller without a window is still deleted.
    if (CBullionTraderDlg* controller = GetBullionTraderDlg()) {
        if (controller->m_hWnd)
            controller->Shutdown();
        delete controller;
    }
    m_hNotifyWnd = nullptr;
    // HasController reads through this pointer, so it must not outlive the deleted controller.
    m_pController = nullptr;
    m_tradeDialogs.clear();
}

BOOL TradeModule::IsTradeDialog(HWND hWnd) const {
    return std::find(m_tradeDialogs.begin(), m_tradeDialogs.end(), hWnd) != m_tradeDialogs.end();
}

void TradeModule::AddTradeDialog(HWND hWnd) {
    // Skipping null and known handles keeps each dialog in the list once, however often it
    // registers.
    if (hWnd && !IsTradeDialog(hWnd))
        m_tradeDialogs.push_back(hWnd);
}

void TradeModule::RemoveTradeDialog(HWND hWnd) {
    // Removing B from {A, B, C} leaves {A, C}; an unregistered handle changes nothing.
    m_tradeDialogs.erase(std::remove(m_tradeDialogs.begin(), m_tradeDialogs.end(), hWnd), m_tradeDialogs.end());
}
