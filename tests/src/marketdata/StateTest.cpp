#include "marketdata/State.h"

#include <gtest/gtest.h>

TEST(StateTest, RunningFlagAndClearKeepTheirOwnFields) {
    CState::DeleteInstance();
    CState* state = CState::GetInstance();
    EXPECT_EQ(CState::GetInstance(), state);
    EXPECT_FALSE(state->IsRunning());
    EXPECT_EQ(state->m_nMarketState, NET_STATE_NONE);

    state->SetRunning(true);
    state->m_nMarketState = NET_STATE_CONNECTED;
    state->m_nTradeLoginFlag = 2;
    state->m_nTradeReconnect = 1;
    state->m_bStockResetPending = 1;
    state->Clear();
    EXPECT_TRUE(state->IsRunning());
    EXPECT_EQ(state->m_nMarketState, NET_STATE_DISCONNECTED);
    EXPECT_EQ(state->m_nMarketState2, NET_STATE_DISCONNECTED);
    EXPECT_EQ(state->m_nTradeDataState, NET_STATE_DISCONNECTED);
    EXPECT_EQ(state->m_nTradeLoginFlag, 0);
    EXPECT_EQ(state->m_nTradeReconnect, 0);
    EXPECT_EQ(state->m_bStockResetPending, 1);

    // The exit deletes it; a later caller gets a fresh one with the flag clear.
    CState::DeleteInstance();
    EXPECT_FALSE(CState::GetInstance()->IsRunning());
    CState::DeleteInstance();
}
