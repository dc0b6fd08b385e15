#include "trading/TradeModule.h"

#include <algorithm>

#include "core/LogWriter.h"

namespace {
constexpr UINT kLoginProgressMessage = WM_USER + 107;
constexpr UINT kReconnectTimer = 203;
} // namespace

TradeModule* TradeModule::GetInstance() {
    static TradeModule module;
    return &module;
}

void TradeModule::Start(CWnd* pLoginWnd, const CString& strAccount, const CString&, CWnd*, int nStartFlag) {
    m_hNotifyWnd = pLoginWnd ? pLoginWnd->m_hWnd : nullptr;
    m_nNotifyMsg = kLoginProgressMessage;
    m_nStartFlag = nStartFlag;
    if (!m_pController) {
        WriteLog(1, u"TradeModule::Start acc=%s: no session controller", strAccount.GetString());
        return;
    }
    m_pController->PostMessage(WM_USER + 401, 0, 0); // connect
}

void TradeModule::StopSession() {
    if (HasController())
        m_pController->KillTimer(kReconnectTimer);
}

void TradeModule::Shutdown() {
    StopSession();
    m_hNotifyWnd = nullptr;
    m_pController = nullptr;
    m_tradeDialogs.clear();
}

BOOL TradeModule::IsTradeDialog(HWND hWnd) const {
    return std::find(m_tradeDialogs.begin(), m_tradeDialogs.end(), hWnd) != m_tradeDialogs.end();
}

void TradeModule::AddTradeDialog(HWND hWnd) {
    if (hWnd && !IsTradeDialog(hWnd))
        m_tradeDialogs.push_back(hWnd);
}

void TradeModule::RemoveTradeDialog(HWND hWnd) {
    m_tradeDialogs.erase(std::remove(m_tradeDialogs.begin(), m_tradeDialogs.end(), hWnd), m_tradeDialogs.end());
}
