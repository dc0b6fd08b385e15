#include "marketdata/DataInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "FeedFixture.h"
#include "marketdata/MarketTime.h"
#include "src/trading/TradeTestSupport.h"

namespace {

using Calls = std::vector<std::string>;

class FeedCallbackTest : public FeedFixture {
protected:
    static CDataInterface* Feed() { return CDataInterface::GetInstance(); }
};

IKDataInterface* NoInterface() {
    return nullptr;
}

} // namespace

TEST_F(FeedCallbackTest, SubscriptionSendsTheWholeSetOnlyWhenThereIsOne) {
    StartFeed();
    CDataInterface* feed = Feed();
    // Nothing active: nothing is sent, with or without the flag.
    feed->SendSubscription(false);
    feed->RemoveSubscription(77, false); // never added: kept with count 0, not sent
    EXPECT_TRUE(feed->GetSubscriptionSet().HasCode(77));
    EXPECT_EQ(feed->GetSubscriptionSet().GetCount(77), 0);
    feed->SendSubscription(false);
    EXPECT_TRUE(FakeMarket().Calls().empty());

    // 130 active codes: the 128 lowest are sent.
    for (int code = 130; code >= 1; --code)
        feed->AddSubscription(code * 10);
    feed->SendSubscription(false);
    std::vector<int> lowest(128);
    std::iota(lowest.begin(), lowest.end(), 1);
    for (int& c : lowest)
        c *= 10;
    EXPECT_EQ(FakeMarket().LastSubscribed(), lowest);
    EXPECT_EQ(FakeMarket().Calls(), Calls{"Subscribe:128"});

    // Unchanged with the only-if-changed flag: nothing; without it: the same set again.
    feed->SendSubscription(true);
    EXPECT_EQ(FakeMarket().Calls().size(), 1u);
    feed->SendSubscription(false);
    EXPECT_EQ(FakeMarket().Calls().size(), 2u);

    // A replace sends the changed set once.
    feed->ReplaceSubscription(10, 5, false);
    EXPECT_EQ(FakeMarket().Calls().size(), 3u);
    EXPECT_EQ(FakeMarket().LastSubscribed().front(), 5);

    // Every count back at 0: nothing more is sent, and the last set is kept.
    for (int code = 2; code <= 130; ++code)
        feed->RemoveSubscription(code * 10, false);
    feed->RemoveSubscription(5, false);
    feed->RemoveSubscription(5, false); // never below 0
    EXPECT_EQ(feed->GetSubscriptionSet().GetCount(5), 0);
    EXPECT_TRUE(feed->GetSubscriptionSet().GetActiveCodes().empty());
    feed->SendSubscription(false);
    EXPECT_EQ(FakeMarket().Calls().size(), 3u);
    EXPECT_EQ(feed->GetSubscriptionSet().m_vecLastSent.size(), 130u);
}

TEST_F(FeedCallbackTest, APinnedCodeIsCountedOnce) {
    SubscriptionSet set;
    set.Add(false, 9, {9, 3}); // the pin code is counted 1 when new, then the list adds 1 more
    set.Add(false, 9, {9, 3}); // already pinned: nothing changes
    set.Remove(false, 9, {9}); // nor here
    EXPECT_EQ(set.GetCount(9), 2);
    EXPECT_EQ(set.GetCount(3), 1);
    set.Add(false, 0, {0, -4, 3}); // codes below 1 are skipped
    EXPECT_EQ(set.GetActiveCodes(), (std::vector<int>{3, 9}));
    EXPECT_EQ(set.GetCount(3), 2);
    EXPECT_FALSE(set.HasCode(0));
}

// With the conversion flag a cross pair's conversion code is counted too; a dollar pair, a dated contract and a
// code without a product have none.
TEST_F(FeedCallbackTest, CrossPairsCountTheirConversionCode) {
    ResetTradeSide();
    const auto add = [](const char16_t* name, const char16_t* source, const char16_t* base, const char16_t* profit,
                        int type) {
        ZEP4_DATA_SYMBOL s =
            MakeSymbol(static_cast<std::uint32_t>(CodeIdOf(CStringToUtf8(CString(source)))), name, source);
        s.strBaseCurrency_ = base;
        s.strProfitCurrency_ = profit;
        s.type = static_cast<std::uint8_t>(type);
        return AddProduct(s) != nullptr;
    };
    ASSERT_TRUE(add(u"EURGBP", u"EG", u"EUR", u"GBP", 0));
    ASSERT_TRUE(add(u"GBPUSD", u"GU", u"GBP", u"USD", 0));
    ASSERT_TRUE(add(u"EURJPY", u"EJ", u"EUR", u"JPY", 0));
    ASSERT_TRUE(add(u"USDJPY", u"UJ", u"USD", u"JPY", 0));
    ASSERT_TRUE(add(u"CHFJPY", u"CJ", u"CHF", u"JPY", 2)); // a dated contract
    const int eg = CodeIdOf("EG"), gu = CodeIdOf("GU"), ej = CodeIdOf("EJ"), uj = CodeIdOf("UJ"), cj = CodeIdOf("CJ");
    SubscriptionSet set;
    set.Add(true, 0, {eg, ej, cj, 4242});
    EXPECT_EQ(set.GetCount(gu), 1); // profit GBP: GBPUSD
    EXPECT_EQ(set.GetCount(uj), 1); // profit JPY: no JPYUSD, so USDJPY
    EXPECT_EQ(set.GetActiveCodes().size(), 6u);
    set.Add(false, 0, {eg}); // without the flag only the code itself
    EXPECT_EQ(set.GetCount(gu), 1);
    set.Remove(true, 0, {gu}); // a dollar pair converts through nothing
    EXPECT_EQ(set.GetCount(gu), 0);
    EXPECT_EQ(set.GetCount(eg), 2);
    ResetTradeSide();
}

TEST_F(FeedCallbackTest, GatedSlotsAnswerOneBeforeTheRunningFlagIsSet) {
    AddCode(101, 8);
    CState::GetInstance()->SetRunning(false);
    wire::FeedQuote quote;
    quote.nCodeId = 101;
    quote.dwTypeWord = TypeWord(8);
    quote.fPrice = 1.0f;
    quote.nTime = 1700000000;
    wire::QuotePage page;
    wire::BarPage bars;
    wire::TickPage ticks;
    wire::UptrendPage uptrend;
    int value = 5;
    CDataInterface* feed = Feed();
    // Gated: 1 while not running, whatever the payload.
    EXPECT_EQ(feed->OnNotifyMarket(&quote, 0), 1);
    EXPECT_EQ(feed->OnMarketList(&page, 1), 1);
    EXPECT_EQ(feed->OnKLine(&bars), 1);
    EXPECT_EQ(feed->OnPriPriceFeed(&value), 1);
    EXPECT_EQ(feed->OnTick(&ticks), 1);
    EXPECT_EQ(feed->OnUptrend(&uptrend), 1);
    EXPECT_EQ(feed->OnSnapshotMarket(&quote), 1);
    EXPECT_EQ(feed->OnNotifyMarket(nullptr, 0), 1);
    int code = 0;
    StoredQuote stored;
    EXPECT_FALSE(CData::GetInstance()->m_market.GetSnapshot(code, stored));
    // Not gated: the counters are taken.
    EXPECT_EQ(feed->OnPackageCount(&value), 0);
    EXPECT_EQ(CData::GetInstance()->GetPackageCount(), 5);

    // Running: the same slots answer 0, and 0 for a missing payload.
    CState::GetInstance()->SetRunning(true);
    EXPECT_EQ(feed->OnNotifyMarket(nullptr, 0), 0);
    EXPECT_EQ(feed->OnMarketList(nullptr, 1), 0);
    EXPECT_EQ(feed->OnSnapshotMarket(&quote), 0);
    EXPECT_TRUE(CData::GetInstance()->m_market.GetSnapshot(code, stored));
    EXPECT_EQ(feed->OnServerState(nullptr), 0);
    EXPECT_EQ(feed->OnCodeTimeInfo(nullptr), 0);
    EXPECT_EQ(feed->OnDict(nullptr), 0);
    EXPECT_EQ(feed->OnSpreadInfo(nullptr), 0);
}

TEST_F(FeedCallbackTest, PushedQuotesReachTheQuoteStore) {
    AddCode(101, 8);
    wire::FeedQuote quote;
    quote.nCodeId = 101;
    quote.dwTypeWord = TypeWord(8);
    quote.fPreClose = 1.0f;
    quote.fPrice = 1.25f;
    quote.nTime = 1700000000;
    CMarketData& store = CData::GetInstance()->m_market;
    ASSERT_TRUE(store.SaveOneMarket(101, quote, SAVE_MARKET_LISTED));
    quote.fPrice = 1.5f;
    quote.nTime = 1700003723;
    EXPECT_EQ(Feed()->OnNotifyMarket(&quote, 12345), 0);
    StoredQuote stored;
    ASSERT_TRUE(store.GetStoredQuote(101, stored));
    EXPECT_FLOAT_EQ(stored.fPrice, 1.5f);
    EXPECT_TRUE(LogHas("Recv Notify Market, ID:101, PRICE:1.50000, OPEN:"));
    EXPECT_TRUE(LogHas("TIME:1700003723, 23:15:23, 14/11/2023"));
}

TEST_F(FeedCallbackTest, RequestsAreLoggedAndSkippedWithoutTheirInterface) {
    // No interfaces yet: every request returns 0 and sends nothing.
    CDataInterface* feed = Feed();
    RequestSlot slot;
    slot.nNextId = 7;
    EXPECT_EQ(feed->Login(u"u", 0), 0);
    EXPECT_EQ(feed->RequestMarketPage(0x080301, 28, 1, 64, slot), 0);
    EXPECT_EQ(feed->CancelMarketRequest({1, 2, 3}), 0);
    EXPECT_TRUE(FakeMarket().Calls().empty());
    EXPECT_FALSE(LogHas("REQ"));

    StartFeed();
    slot = RequestSlot{};
    slot.nNextId = 7;
    slot.nTypeWord = 0x080301;
    feed->RequestMarketPage(0x080301, 28, 1, 64, slot);
    feed->RequestMarketPage(0x080302, 1, 2, 20, slot); // cancels the outstanding one first
    feed->RequestQuoteList({{101, 0x080301}, {102, 0x080302}}, 9);
    wire::BarRequest bars;
    bars.nId = 11;
    bars.nCodeId = 101;
    bars.nPeriod = 35;
    bars.nStartTime = 1700000000;
    bars.sCount = -500;
    feed->RequestKLine(bars);
    wire::UptrendRequest uptrend;
    uptrend.nId = 12;
    uptrend.nCodeId = 101;
    feed->RequestUptrend(uptrend);
    wire::TickRequest ticks;
    ticks.nId = 13;
    ticks.nCodeId = 101;
    feed->RequestTick(ticks);
    feed->ClearData({0, 35, 101});
    EXPECT_EQ(FakeMarket().Calls(), (Calls{"Page:7,525057,28,1,0,64", "Cancel:525057,0,7", "Page:8,525058,1,2,0,20",
                                           "Quotes:9,2,101,525057,102,525058"}));
    EXPECT_EQ(FakeTrade().Calls(), (Calls{"KLine:11,101,35", "Uptrend:12,101", "Tick:13,101", "Clear:0,35,101"}));
    EXPECT_TRUE(LogHas("REQ Market, ID:7, Bourse:525057, Seq:28, Order:1, Pos:0, Num:64"));
    EXPECT_TRUE(LogHas("REQ Cancel, ID:7, CodeID:0."));
    EXPECT_TRUE(LogHas("REQ ZiXuan, ID:9, Num:2"));
    EXPECT_TRUE(LogHas("REQ ZiXuan, CodeID:101, TypeID:525057"));
    EXPECT_TRUE(LogHas("REQ ZiXuan, CodeID:102, TypeID:525058"));
    EXPECT_TRUE(LogHas("REQ KLine, ID:11, Code ID:101, KLine Type:35, Start Time:1700000000, Num:-500"));
    EXPECT_TRUE(LogHas("KLine Start Time:2023-11-14 22:13:20."));
    EXPECT_TRUE(LogHas("REQ Uptrend, ID:12, Code ID:101"));
    EXPECT_TRUE(LogHas("REQ Tick, ID:13, Code ID:101"));
}

TEST_F(FeedCallbackTest, ACodesCancelCarriesItsTypeWordAndTheCodeAsId) {
    StartFeed();
    AddCode(101, 8);
    CancelCodeRequest(101);
    CancelCodeRequest(999); // not in the dictionary: nothing is sent
    EXPECT_EQ(FakeMarket().Calls(), (Calls{"Cancel:" + std::to_string(TypeWord(8)) + ",101,101"}));
    EXPECT_TRUE(LogHas("REQ Cancel, ID:101, CodeID:101."));
}

TEST_F(FeedCallbackTest, FirstStartAndExit) {
    const ServerListBuffer servers(u"127.0.0.1", 47103);
    Feed()->Initialize(servers.List());
    EXPECT_EQ(FakeMarket().Calls(), Calls{"Init"});
    EXPECT_EQ(FakeTrade().Calls(), Calls{"Init"});
    EXPECT_TRUE(LogHas("CDataInterface::Initialize start."));
    EXPECT_TRUE(LogHas("CDataInterface::Initialize end."));
    Feed()->InformExit();
    EXPECT_EQ(FakeTrade().Calls(), (Calls{"Init", "exit"}));
    EXPECT_EQ(FakeMarket().Calls(), (Calls{"Init", "exit"}));
    EXPECT_TRUE(LogHas("Inform Exit!"));
}

TEST_F(FeedCallbackTest, AMissingTradeSideLeavesBothInterfacesOut) {
    CDataInterface::SetFactories(&NoInterface, &MakeFakeMarket);
    const ServerListBuffer servers(u"127.0.0.1", 47103);
    Feed()->Initialize(servers.List());
    EXPECT_EQ(Feed()->GetTradeInterface(), nullptr);
    EXPECT_EQ(Feed()->GetMarketInterface(), nullptr); // not even asked for
    EXPECT_TRUE(FakeMarket().Calls().empty());
    Feed()->InformExit();
    EXPECT_FALSE(LogHas("Inform Exit!"));
}

// Two restarts in quick succession: each worker runs on its own copy of the server list (the caller's is gone
// at once), they run one after the other, and deleting the object waits for them and stops the interfaces.
TEST_F(FeedCallbackTest, RestartsRunOnTheirOwnListCopies) {
    StartFeed();
    {
        auto first = std::make_unique<ServerListBuffer>(u"first.example", 1);
        Feed()->Restart(first->List());
    } // freed here, while the worker still waits
    {
        auto second = std::make_unique<ServerListBuffer>(u"second.example", 2);
        Feed()->Restart(second->List());
    }
    CDataInterface::DeleteInstance(); // waits for both workers, then stops what they started
    EXPECT_EQ(FakeMarket().InitHosts(), (std::vector<std::string>{"first.example", "second.example"}));
    EXPECT_EQ(FakeMarket().Calls(), (Calls{"exit", "Init", "exit", "Init", "exit"}));
    EXPECT_EQ(FakeTrade().Calls(), (Calls{"exit", "Init", "exit", "Init", "exit"}));
}

// Stopping an interface waits for its network thread, which may be inside a slot that makes a request (a
// connected state logs in): stopping must not hold what that request needs.
TEST_F(FeedCallbackTest, ExitWaitsForASlotThatMakesARequest) {
    StartFeed();
    FakeTrade().onExit = [] {
        std::thread network([] {
            wire::ServerStateReport connected{NET_STATE_CONNECTED, 1, 0};
            CDataInterface::GetInstance()->OnServerState(&connected);
        });
        network.join();
    };
    auto exited = std::async(std::launch::async, [] { Feed()->InformExit(); });
    if (exited.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "exit waits for a slot that waits for exit";
        std::_Exit(1); // the two threads wait for each other for good
    }
    EXPECT_EQ(FakeMarket().Calls(), (Calls{"Login:", "exit"}));
    EXPECT_EQ(FakeTrade().Calls(), Calls{"exit"});
}

TEST_F(FeedCallbackTest, NoticesReachTheHubAndTheState) {
    StartFeed();
    CodeWnd quotes, state;
    ASSERT_TRUE(quotes.Make());
    ASSERT_TRUE(state.Make());
    CData::GetInstance()->m_market.AddWnd(quotes.m_hWnd);
    CState::GetInstance()->AddWnd(state.m_hWnd);
    CDataInterface* feed = Feed();

    // Market state: type 1 with state 5 resets kind 1; state 2 resets its type; others nothing.
    const wire::MarketStateNotice notices[] = {{1, 5}, {4, 2}, {4, 3}, {1, 2}};
    for (const auto& notice : notices)
        EXPECT_EQ(feed->OnMarketState(&notice), 0);
    EXPECT_EQ(quotes.Received(3), (Codes{{29, 0}, {29, 0}, {29, 0}}));
    EXPECT_TRUE(LogHas("Recv Notify Market State, Type:4, State:3."));

    wire::ServerStateReport report{1, 1, 0};
    feed->OnServerState(&report);
    EXPECT_EQ(CState::GetInstance()->m_nMarketState, 1);
    EXPECT_TRUE(LogHas("Recv Sever State: 1!"));
    wire::LoginStateReport login{1, -4116, 0};
    feed->OnLoginState(&login);
    int lost = 0;
    feed->OnDataSourceState(&lost);
    EXPECT_EQ(state.Received(4), (Codes{{18, 0}, {39, 0}, {22, -4116}, {33, 0}}));
    EXPECT_TRUE(LogHas("Recv Login State, Sever Kind:1 State:-4116, User Type:0!"));

    wire::NetFlowNotice flow{100, 7};
    feed->OnNetFlow(&flow);
    EXPECT_EQ(CData::GetInstance()->GetNetFlowTotal(), 100);
    const int serverTime = 1700000000;
    feed->OnServerTime(&serverTime);
    EXPECT_GE(GetMarketTime(), 1700000000u);
    EXPECT_LE(GetMarketTime(), 1700000002u);
    EXPECT_TRUE(LogHas("Recv Sever Time: 2023-11-14 22:13:20."));
}
