#include "marketdata/State.h"

namespace {
CState* g_pState = nullptr;
}

CState* CState::GetInstance() {
    if (g_pState == nullptr)
        g_pState = new CState(); // owned by the singleton variable; deleted by DeleteInstance
    return g_pState;
}

void CState::DeleteInstance() {
    delete g_pState;
    g_pState = nullptr;
}

void CState::Clear() {
    m_nMarketState = NET_STATE_DISCONNECTED;
    m_nMarketState2 = NET_STATE_DISCONNECTED;
    m_nTradeDataState = NET_STATE_DISCONNECTED;
    m_nTradeReconnect = 0;
    m_nTradeLoginFlag = 0;
}
