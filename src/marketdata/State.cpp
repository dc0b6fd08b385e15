#include "marketdata/State.h"

#include <ctime>
#include <mutex>
#include <random>

#include "core/Config.h"
#include "core/LogWriter.h"
#include "core/SharedInstance.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"

namespace {
SharedInstance<CState> g_state;

constexpr int kServerTypeMarket = 1;
constexpr int kServerTypeDeriv = 2;
// Market kinds reset after a reconnection: stocks, then the two derivative kinds.
constexpr int kStockMarketKind = 4;
constexpr int kFuturesMarketKind = 2;
constexpr int kOptionsMarketKind = 3;
} // namespace

CState* CState::GetInstance() {
    return g_state.Get([] { return new CState(); });
}

void CState::DeleteInstance() {
    g_state.Delete();
}

void CState::Clear() {
    m_nMarketState = NET_STATE_DISCONNECTED;
    m_nMarketState2 = NET_STATE_DISCONNECTED;
    m_nTradeDataState = NET_STATE_DISCONNECTED;
    m_nTradeReconnect = 0;
    m_nTradeLoginFlag = 0;
}

bool CState::IsTradeLoggedIn() const {
    const int market = m_nMarketState;
    return m_nTradeLoginFlag != 0 && m_nTradeLoginFlag != 1 &&
           (market == NET_STATE_CONNECTED || market == NET_STATE_RECONNECTED);
}

CString CState::MakeLoginName() const {
    CString name;
    if (m_bVisitorLogin) {
        // A visitor logs in under a number from 1 to 499: a hundred are drawn from a time-seeded generator and
        // one of the first 99 is taken.
        std::mt19937 gen(static_cast<unsigned>(std::time(nullptr)));
        std::uniform_int_distribution<int> number(1, 499);
        int drawn[100];
        for (int& value : drawn)
            value = number(gen);
        name.Format(u"%d", drawn[static_cast<unsigned>(drawn[99]) % 99]);
        return name;
    }
    name = CConfig::GetInstance()->GetUserName();
    if (name.GetLength() > kFeedLoginNameMax) {
        WriteLog(1, u"Login name of %d characters cut to %d.", name.GetLength(), kFeedLoginNameMax);
        int keep = kFeedLoginNameMax;
        const char16_t last = name.GetString()[keep - 1];
        if (last >= 0xD800 && last <= 0xDBFF) // never keep half of a character
            --keep;
        name = name.Left(keep);
    }
    return name;
}

void CState::ChangeNetState(int nState, int nServerType, int nKind) {
    const int previousMarket = m_nMarketState;
    std::atomic<int>& field =
        nKind != 0 ? m_nTradeDataState : (nServerType == kServerTypeMarket ? m_nMarketState : m_nMarketState2);
    const int old = field.exchange(nState);
    WriteLog(4, u"Change net state, old state:%d, new state:%d, server type:%d. kind:%d", old, nState, nServerType,
             nKind);
    if (old != nState) {
        // A failure while the market server has already failed, or a failure of the trade side's data server,
        // is silent.
        if ((previousMarket == NET_STATE_FAILED && nState == NET_STATE_FAILED) ||
            (nKind == 1 && nState == NET_STATE_FAILED))
            return;
        NotifyWnds(STATE_CODE_NET_STATE, 0);
    }
    // The feed library reports 3 when it has connected again after a loss; the server then knows no login, so
    // the terminal logs in again as on the first connection (the server answers with the dictionary).
    if (nState == NET_STATE_CONNECTED || nState == NET_STATE_RECONNECTED)
        CDataInterface::GetInstance()->Login(MakeLoginName(), nKind);
    if (nState == NET_STATE_RECONNECTED) {
        if (nServerType == kServerTypeMarket)
            m_bStockResetPending = 1;
        else if (nServerType == kServerTypeDeriv)
            m_bDerivResetPending = 1;
    }
    // The trade side's data server up again: the charts' requests reach it now, after its login.
    if (nKind != 0)
        RunDueResets();
    NotifyWnds(STATE_CODE_NET_STATE_DONE, 0);
}

void CState::OnLoginState(int nServerKind, int nResult, int /*nUserType*/) {
    if (nResult < 0) {
        NotifyWnds(STATE_CODE_LOGIN_FAILED, static_cast<LPARAM>(nResult));
        return;
    }
    if (nServerKind == 1 || nServerKind == 4) {
        if (m_bStockResetPending.exchange(0) != 0)
            m_bStockResetDue = true;
    } else if (nServerKind == 2) {
        if (m_bDerivResetPending.exchange(0) != 0)
            m_bDerivResetDue = true;
    }
    RunDueResets();
}

void CState::OnDictionaryFiled() {
    RunDueResets();
}

void CState::BeginNewSession() {
    m_nMarketState = NET_STATE_NONE;
    m_nMarketState2 = NET_STATE_NONE;
    m_nTradeDataState = NET_STATE_NONE;
    std::lock_guard<std::mutex> lock(m_resetLock);
    m_bStockResetDue = false;
    m_bDerivResetDue = false;
    m_bStockResetPending = 1;
    m_bDerivResetPending = 1;
}

bool CState::CanAskForData() const {
    const int trade = m_nTradeDataState;
    return (trade == NET_STATE_CONNECTED || trade == NET_STATE_RECONNECTED) &&
           CData::GetInstance()->m_dict.GetBlockCounter() > 0;
}

void CState::RunDueResets() {
    // Under the lock, whichever of two threads comes second sees what the first filed before it came.
    std::lock_guard<std::mutex> lock(m_resetLock);
    if (!CanAskForData())
        return;
    CData* data = CData::GetInstance();
    if (m_bStockResetDue.exchange(false)) {
        WriteLog(3, u"Clear stock data.");
        data->ResetMarketKind(kStockMarketKind);
    }
    if (m_bDerivResetDue.exchange(false)) {
        WriteLog(3, u"Clear deriv data.");
        data->ResetMarketKind(kFuturesMarketKind);
        data->ResetMarketKind(kOptionsMarketKind);
    }
}

void CState::SetLoginInfo(int nFlag) {
    m_nTradeLoginFlag = nFlag;
    NotifyWnds(STATE_CODE_TRADE_LOGIN, 0);
}

void CState::SetDataSourceState(bool bConnected) {
    m_bDataSourceConnected = bConnected;
    if (!bConnected)
        NotifyWnds(STATE_CODE_SOURCE_LOST, 0);
}
