#include "marketdata/State.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "FeedFixture.h"
#include "core/Config.h"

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

namespace {

class NetStateTest : public FeedFixture {
protected:
    void SetUp() override {
        FeedFixture::SetUp();
        ASSERT_TRUE(stateWnd.Make());
        ASSERT_TRUE(quoteWnd.Make());
        CState::GetInstance()->AddWnd(stateWnd.m_hWnd);
        CData::GetInstance()->m_market.AddWnd(quoteWnd.m_hWnd);
        StartFeed();
    }
    CodeWnd stateWnd;
    CodeWnd quoteWnd; // hears the market resets (29)

    // The market server's dictionary block of one code, filed as the feed files it.
    static void FileDictionary() {
        wire::DictEntry entry;
        entry.nCodeId = 3289137;
        entry.dwTypeWord = TypeWord(4);
        entry.nDigits = 2;
        entry.nClientMask = ~0ull;
        entry.szCode[0] = u'X';
        wire::DictBlock block{1, &entry};
        CData::GetInstance()->m_dict.OnRecvDict(&block);
    }
    // The resets the quote store's windows heard so far (the dictionary's first block posts them other codes).
    int Resets(std::size_t expected = 0) {
        quoteWnd.Received(expected);
        int n = 0;
        for (const auto& [code, argument] : quoteWnd.codes)
            n += code == kNotifyRefreshAll ? 1 : 0;
        return n;
    }
};

} // namespace

// Each row: the states before the report, the report, and what the state's windows hear.
TEST_F(NetStateTest, ReportsPostTheirCodesExceptTheSilentFailures) {
    struct Row {
        const char* what;
        int market, market2, tradeData; // states before
        int state, type, kind;          // the report
        Codes expected;
        int market_after, market2_after, tradeData_after;
    };
    const Row rows[] = {
        {"type 2 failing while the market server has failed", 4, 1, 0, 4, 2, 0, {}, 4, 4, 0},
        {"the trade side's data server failing", 1, 0, 1, 4, 1, 1, {}, 1, 0, 4},
        {"type 2 failing while the market server is up", 1, 1, 0, 4, 2, 0, {{18, 0}, {39, 0}}, 1, 4, 0},
        {"the market server lost", 1, 0, 0, 2, 1, 0, {{18, 0}, {39, 0}}, 2, 0, 0},
        {"an unchanged state posts only 39", 2, 0, 0, 2, 1, 0, {{39, 0}}, 2, 0, 0},
        {"the market server failing again", 4, 0, 0, 4, 1, 0, {{39, 0}}, 4, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CState* state = CState::GetInstance();
        state->m_nMarketState = row.market;
        state->m_nMarketState2 = row.market2;
        state->m_nTradeDataState = row.tradeData;
        stateWnd.codes.clear();
        state->ChangeNetState(row.state, row.type, row.kind);
        EXPECT_EQ(stateWnd.Received(row.expected.size()), row.expected);
        EXPECT_EQ(state->m_nMarketState, row.market_after);
        EXPECT_EQ(state->m_nMarketState2, row.market2_after);
        EXPECT_EQ(state->m_nTradeDataState, row.tradeData_after);
    }
    EXPECT_TRUE(LogHas("Change net state, old state:4, new state:4, server type:1. kind:0"));
}

TEST_F(NetStateTest, ConnectedLogsInOnTheSideThatReportedEvenWhenUnchanged) {
    CConfig::GetInstance()->m_strLoginAccount = u"80012345";
    CState* state = CState::GetInstance();
    state->ChangeNetState(NET_STATE_CONNECTED, 1, 0);
    state->ChangeNetState(NET_STATE_CONNECTED, 1, 0); // no 18, but a second login
    state->ChangeNetState(NET_STATE_CONNECTED, 1, 1);
    EXPECT_EQ(FakeMarket().Calls(), (std::vector<std::string>{"Login:80012345", "Login:80012345"}));
    EXPECT_EQ(FakeTrade().Calls(), (std::vector<std::string>{"Login:80012345"}));
    EXPECT_EQ(stateWnd.Received(5), (Codes{{18, 0}, {39, 0}, {39, 0}, {18, 0}, {39, 0}}));
    EXPECT_TRUE(LogHas("Login market, User Name:80012345."));
    EXPECT_TRUE(LogHas("Login, User Name:80012345."));

    // Connected again after a loss: the server knows no login any more, so the side logs in again; a loss does
    // not.
    FakeMarket().Reset();
    state->ChangeNetState(NET_STATE_DISCONNECTED, 1, 0);
    state->ChangeNetState(NET_STATE_RECONNECTED, 1, 0);
    EXPECT_EQ(FakeMarket().Calls(), (std::vector<std::string>{"Login:80012345"}));
    CConfig::GetInstance()->m_strLoginAccount = CString();
}

TEST_F(NetStateTest, LoginNameIsCutTo80CharactersAndAVisitorLogsInWithANumber) {
    CString longName;
    for (int i = 0; i < 79; ++i)
        longName += u"a";
    longName += u"\U0001F600b"; // a character of two units across the cut
    CConfig::GetInstance()->m_strLoginAccount = longName;
    CState* state = CState::GetInstance();
    state->ChangeNetState(NET_STATE_CONNECTED, 1, 0);
    ASSERT_EQ(FakeMarket().Calls().size(), 1u);
    EXPECT_EQ(FakeMarket().Calls()[0], "Login:" + std::string(79, 'a')); // never half a character
    EXPECT_TRUE(LogHas("Login name of 82 characters cut to 80."));

    FakeMarket().Reset();
    state->m_bVisitorLogin = 1;
    state->m_nMarketState = NET_STATE_DISCONNECTED;
    state->ChangeNetState(NET_STATE_CONNECTED, 1, 0);
    ASSERT_EQ(FakeMarket().Calls().size(), 1u);
    const int number = std::stoi(FakeMarket().Calls()[0].substr(6));
    EXPECT_GE(number, 1);
    EXPECT_LE(number, 499);
    CConfig::GetInstance()->m_strLoginAccount = CString();
}

TEST_F(NetStateTest, ReconnectionResetsItsMarketKindsOnceOnTheNextLogin) {
    // A session that has its dictionary and its trade side's data server.
    CState* state = CState::GetInstance();
    FileDictionary();
    state->ChangeNetState(NET_STATE_CONNECTED, 1, 1);
    quoteWnd.Received();
    quoteWnd.codes.clear();

    state->m_nMarketState = NET_STATE_DISCONNECTED;
    state->ChangeNetState(NET_STATE_RECONNECTED, 1, 0);
    EXPECT_EQ(state->m_bStockResetPending, 1);
    EXPECT_EQ(Resets(), 0) << "the reconnection alone asks nothing";
    state->OnLoginState(4, 0, 0);
    state->OnLoginState(4, 0, 0); // a second success does nothing
    EXPECT_EQ(quoteWnd.Received(1), (Codes{{29, 0}}));
    EXPECT_EQ(state->m_bStockResetPending, 0);
    EXPECT_TRUE(LogHas("Clear stock data."));

    // The derivative server: kinds 2 and 3 on its next login.
    quoteWnd.codes.clear();
    state->ChangeNetState(NET_STATE_RECONNECTED, 2, 0);
    state->OnLoginState(1, 0, 0); // another server kind leaves the derivative reset pending
    EXPECT_EQ(state->m_bDerivResetPending, 1);
    state->OnLoginState(2, 0, 0);
    EXPECT_EQ(quoteWnd.Received(2), (Codes{{29, 0}, {29, 0}}));
    EXPECT_TRUE(LogHas("Clear deriv data."));

    // The trade side's data server lost and back: its login resets, the old dictionary still naming the products.
    quoteWnd.codes.clear();
    state->ChangeNetState(NET_STATE_DISCONNECTED, 1, 1);
    state->ChangeNetState(NET_STATE_RECONNECTED, 1, 1);
    state->OnLoginState(1, 0, 0);
    EXPECT_EQ(quoteWnd.Received(1), (Codes{{29, 0}}));

    // A refused login only tells the windows.
    stateWnd.codes.clear();
    state->OnLoginState(1, -4147, 0);
    EXPECT_EQ(stateWnd.Received(1), (Codes{{22, -4147}}));
}

// After an account switch the charts ask again only once the new session can answer them: its dictionary filed (they
// look their product up in it) and its trade side's data server connected (it answers their minutes, bars and
// ticks). The market login, the dictionary and that connection come on two feed threads in any order.
TEST_F(NetStateTest, TheNewSessionsResetWaitsForItsLoginDictionaryAndTradeSideInAnyOrder) {
    CState* state = CState::GetInstance();
    const struct {
        const char* what;
        std::function<void()> run;
    } events[] = {
        {"the market login", [state] { state->OnLoginState(1, 0, 0); }},
        {"the dictionary", [] { FileDictionary(); }},
        {"the trade side's data server", [state] { state->ChangeNetState(NET_STATE_CONNECTED, 1, 1); }},
    };
    // The old session's trade side was connected: only the new one's connection counts.
    state->ChangeNetState(NET_STATE_CONNECTED, 1, 1);
    std::vector<int> order = {0, 1, 2};
    do {
        std::string named;
        for (int e : order)
            named += std::string(named.empty() ? "" : ", then ") + events[e].what;
        SCOPED_TRACE(named);
        CData::GetInstance()->Clear();
        state->BeginNewSession();
        quoteWnd.Received();
        quoteWnd.codes.clear();
        for (std::size_t i = 0; i + 1 < order.size(); ++i) {
            events[order[i]].run();
            EXPECT_EQ(Resets(), 0) << "before " << events[order.back()].what;
        }
        events[order.back()].run();
        EXPECT_EQ(Resets(1), 1);
        // Another login or dictionary block of the session asks nothing more.
        state->OnLoginState(1, 0, 0);
        FileDictionary();
        EXPECT_EQ(Resets(), 1);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(NetStateTest, TradeLoginFlagAndDataSource) {
    struct Row {
        int flag, market;
        bool started, loggedIn;
    };
    const Row rows[] = {{0, 1, false, false}, {1, 1, true, false}, {2, 1, true, true},
                        {2, 3, true, true},   {2, 2, true, false}, {2, 4, true, false}};
    CState* state = CState::GetInstance();
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "flag " << row.flag << " market " << row.market);
        state->SetLoginInfo(row.flag);
        state->m_nMarketState = row.market;
        EXPECT_EQ(state->IsTradeStarted(), row.started);
        EXPECT_EQ(state->IsTradeLoggedIn(), row.loggedIn);
    }
    stateWnd.Received(6);
    stateWnd.codes.clear();
    state->SetLoginInfo(1);
    state->SetDataSourceState(true);
    state->SetDataSourceState(false);
    EXPECT_FALSE(state->m_bDataSourceConnected);
    EXPECT_EQ(stateWnd.Received(2), (Codes{{21, 0}, {33, 0}}));
}
