// libs/feed against tessera-server: each test starts its own server on free ports (virtual clock) and drives both
// interfaces with a recording callback.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "FeedTestSupport.h"
#include "feed/FeedTimeouts.h"
#include "support/DemoServer.h"

using namespace feedtest;
using namespace std::chrono_literals;

namespace {

constexpr std::int32_t kSilver = 3289137;    // "102", list 0x080301
constexpr std::uint32_t kStart = 1772438400; // the fixture's start: 2026-03-02 08:00 UTC, a Monday
constexpr std::uint32_t kToday = 1772409600; // its trading day's stamp ((t + 7200) div 86400 x 86400)

class FeedContractTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = GetFeedTimeouts();
        FeedTimeouts times;
        times.retryInterval = 100ms;
        times.failAfter = 1500ms;
        SetFeedTimeouts(times);
        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
        m_list = std::make_unique<ServerList>(
            1, std::vector<std::pair<std::u16string, int>>{{u"127.0.0.1", m_server.Port("market_demo")}});
    }
    void TearDown() override {
        GetKDataInterface_Market()->exit();
        GetKDataInterface()->exit();
        SetFeedTimeouts(m_saved);
        if (m_server.Running())
            m_server.Stop();
    }
    // Starts the market interface, logs in and waits for the dictionary.
    IKDataInterface* StartMarket(RecordingCallBack& callback) {
        IKDataInterface* market = GetKDataInterface_Market();
        market->Init(&callback, m_list->Get());
        EXPECT_TRUE(callback.WaitFor("state 1 type 1 kind 0"));
        market->Login(u"417");
        EXPECT_TRUE(WaitPrefix(callback, "dict n=", 1));
        return market;
    }
    IKDataInterface* StartTradeSide(RecordingCallBack& callback) {
        IKDataInterface* trade = GetKDataInterface();
        trade->Init(&callback, m_list->Get());
        EXPECT_TRUE(callback.WaitFor("state 1 type 1 kind 1"));
        trade->Login(u"417");
        EXPECT_TRUE(callback.WaitFor("login kind=1 result=0"));
        return trade;
    }
    static bool WaitPrefix(RecordingCallBack& callback, const std::string& prefix, int n) {
        for (int i = 0; i < 200; ++i) { // waits for an event that must come, at most 10 s
            if (callback.Count(prefix) >= n)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    void Advance(int ms) {
        Json::Value body;
        body["advance_ms"] = ms;
        ASSERT_TRUE(m_server.Hook("clock", body)["ok"].asBool());
    }

    DemoServer m_server;
    std::unique_ptr<ServerList> m_list;
    FeedTimeouts m_saved;
};

} // namespace

// The market side: connected, the login answered, then data source, server time, one time record per code, the
// bourse list and the whole dictionary last. The trade side hears only its state and its login.
TEST_F(FeedContractTest, StartUpOrderOfEachSide) {
    RecordingCallBack market;
    RecordingCallBack trade;
    StopFeeds stop;
    StartMarket(market);
    StartTradeSide(trade);

    const auto lines = market.Lines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "state 1 type 1 kind 0");
    EXPECT_EQ(lines[1], "login kind=1 result=0");
    EXPECT_EQ(lines[2], "data source 1");
    EXPECT_EQ(lines[3], "time " + std::to_string(kStart));
    const int dictAt = static_cast<int>(
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("dict n=", 0) == 0; }) -
        lines.begin());
    EXPECT_EQ(dictAt, static_cast<int>(lines.size()) - 1) << "the dictionary comes last";
    EXPECT_EQ(lines[dictAt - 1], "bourse n=7 key=525057");
    const int codeTimes = market.Count("code time ");
    EXPECT_EQ(codeTimes, dictAt - 5);
    EXPECT_EQ(market.Count("dict n=" + std::to_string(codeTimes)), 1) << "one time record per code";
    EXPECT_EQ(market.Count("code time 3223601 open="), 1);
    bool goldNamed = false;
    for (const DictEntry& e : market.dict)
        goldNamed |= e.nCodeId == kGold && std::u16string(e.szCode) == u"XAUUSD" && e.nDigits == 2;
    EXPECT_TRUE(goldNamed);

    EXPECT_EQ(trade.Lines(), (std::vector<std::string>{"state 1 type 1 kind 1", "login kind=1 result=0"}));
}

// A page of a list and its positions; a quote list answered by one single-quote page per code.
TEST_F(FeedContractTest, PageAndQuoteLists) {
    RecordingCallBack callback;
    StopFeeds stop;
    IKDataInterface* market = StartMarket(callback);

    const MarketPageRequest page{11, 0x080301, 28, 1, 0, 64};
    market->RequestMarket(&page);
    ASSERT_TRUE(WaitPrefix(callback, "page key=525057 column=28 n=3", 1));
    {
        // Sort column 28 is the code-text order; entry i is position i.
        std::map<std::int32_t, std::u16string> texts;
        for (const DictEntry& e : callback.dict)
            texts[e.nCodeId] = e.szCode;
        const auto quotes = callback.pageQuotes;
        ASSERT_EQ(quotes.size(), 3u);
        std::vector<std::u16string> order;
        for (const FeedQuote& q : quotes) {
            EXPECT_EQ(q.dwTypeWord & 0xFFFFFF, 0x080301u);
            EXPECT_FALSE(wire::IsNoValue(q.fSell));
            order.push_back(texts[q.nCodeId]);
        }
        EXPECT_EQ(order, (std::vector<std::u16string>{u"XAGUSD", u"XAUCNH", u"XAUUSD"}));
    }

    std::vector<std::uint8_t> bytes(sizeof(QuoteListRequest) + 2 * sizeof(QuoteListItem));
    auto* list = reinterpret_cast<QuoteListRequest*>(bytes.data());
    list->nId = 12;
    list->nCount = 2;
    auto* items = reinterpret_cast<QuoteListItem*>(list + 1);
    items[0] = {kSilver, 0x080301};
    items[1] = {kGold, 0x080301};
    market->RequestQuoteList(list);
    EXPECT_TRUE(callback.WaitFor("page key=525057 column=255 n=1 first=3289137 notify=1"));
    EXPECT_TRUE(callback.WaitFor("page key=525057 column=255 n=1 first=3223601 notify=1"));
}

// Pushes come for the subscribed set only, and a new subscription replaces it.
TEST_F(FeedContractTest, PushesOnlyForTheSubscribedSet) {
    RecordingCallBack callback;
    StopFeeds stop;
    IKDataInterface* market = StartMarket(callback);
    const std::int32_t codes[128] = {kGold};
    const SubscribeRequest sub{0, {0, 0}, 1, codes};
    market->Subscribe(&sub);
    std::this_thread::sleep_for(200ms); // the subscription reaches the server before the clock moves
    Advance(120000);
    ASSERT_TRUE(WaitPrefix(callback, "push 3223601", 1));
    EXPECT_EQ(callback.Count("push ") - callback.Count("push 3223601"), 0);

    const std::int32_t silver[128] = {kSilver};
    const SubscribeRequest sub2{0, {0, 0}, 1, silver};
    market->Subscribe(&sub2);
    std::this_thread::sleep_for(200ms);
    const int goldBefore = callback.Count("push 3223601");
    Advance(120000);
    ASSERT_TRUE(WaitPrefix(callback, "push 3289137", 1));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(callback.Count("push 3223601"), goldBefore);
}

// A request cancelled while the server holds its answer (delay hook) is never answered; the next one is.
TEST_F(FeedContractTest, CancelledRequestIsNeverAnswered) {
    RecordingCallBack callback;
    StopFeeds stop;
    IKDataInterface* market = StartMarket(callback);
    Json::Value delay;
    delay["request"] = "page_request";
    delay["delay_ms"] = 400;
    ASSERT_TRUE(m_server.Hook("market_delay", delay)["ok"].asBool());

    const MarketPageRequest held{21, 0x080302, 28, 1, 0, 64};
    market->RequestMarket(&held);
    const CancelRequest cancel{0, 0, 21};
    market->Cancel(&cancel);
    const MarketPageRequest next{22, 0x080305, 28, 1, 0, 64};
    market->RequestMarket(&next);
    ASSERT_TRUE(WaitPrefix(callback, "page key=525061", 1));
    std::this_thread::sleep_for(800ms); // twice the delay
    EXPECT_EQ(callback.Count("page key=525058"), 0);
}

// Bars backward from the newest, ticks up to the newest, time-share of 1 and 6 trading days.
TEST_F(FeedContractTest, BarsTicksAndTimeShare) {
    RecordingCallBack callback;
    StopFeeds stop;
    IKDataInterface* trade = StartTradeSide(callback);
    Advance(600000); // ten minutes of ticks into the day

    const BarRequest bars{31, 0x080301, kGold, kStart + 600 + 500, -100, 0, 35, 0};
    trade->RequestKLine(&bars);
    ASSERT_TRUE(WaitPrefix(callback, "bars code=3223601 period=35 n=100", 1));
    const TickRequest ticks{32, 0x080301, kGold, -1, -10, 0, 0};
    trade->RequestTick(&ticks);
    ASSERT_TRUE(WaitPrefix(callback, "ticks code=3223601 n=10", 1));

    const UptrendRequest one{33, 0x080301, kGold, kToday, -1, 0};
    trade->RequestUptrend(&one);
    ASSERT_TRUE(WaitPrefix(callback, "uptrend code=3223601", 1));
    EXPECT_EQ(callback.Count("uptrend code=3223601 day=" + std::to_string(kToday)), 1);
    const UptrendRequest six{34, 0x080301, kGold, kToday, -6, 0};
    trade->RequestUptrend(&six);
    ASSERT_TRUE(WaitPrefix(callback, "uptrend code=3223601", 7));
    std::set<std::string> days;
    for (const auto& line : callback.Lines())
        if (line.rfind("uptrend", 0) == 0)
            days.insert(line.substr(0, line.find(" n=")));
    EXPECT_EQ(days.size(), 6u) << "six distinct trading days";
}

// A drop gives 2, the reconnect 3, and after the new login the dictionary comes again; connects refused past the
// window give 4.
TEST_F(FeedContractTest, DropReconnectAndFailure) {
    RecordingCallBack callback;
    StopFeeds stop;
    IKDataInterface* market = StartMarket(callback);
    Json::Value drop;
    drop["env"] = "demo";
    ASSERT_TRUE(m_server.Hook("market_drop", drop)["ok"].asBool());
    ASSERT_TRUE(callback.WaitFor("state 2 type 1 kind 0"));
    ASSERT_TRUE(callback.WaitFor("state 3 type 1 kind 0"));
    market->Login(u"417");
    EXPECT_TRUE(WaitPrefix(callback, "dict n=", 2));

    drop["refuse_ms"] = 20000;
    ASSERT_TRUE(m_server.Hook("market_drop", drop)["ok"].asBool());
    EXPECT_TRUE(WaitPrefix(callback, "state 2 type 1 kind 0", 2));
    EXPECT_TRUE(callback.WaitFor("state 4 type 1 kind 0"));
}

// The data-source and market-state notices reach their slots.
TEST_F(FeedContractTest, NoticesReachTheirSlots) {
    RecordingCallBack callback;
    StopFeeds stop;
    StartMarket(callback);
    Json::Value notice;
    notice["data_source"] = 0;
    notice["market_state"]["type"] = 8;
    notice["market_state"]["state"] = 2;
    ASSERT_TRUE(m_server.Hook("feed_state", notice)["ok"].asBool());
    EXPECT_TRUE(callback.WaitFor("data source 0"));
    EXPECT_TRUE(callback.WaitFor("market state type=8 state=2"));
}

// After exit no callback comes, though the server goes on pushing; Init again works.
TEST_F(FeedContractTest, NothingAfterExitAndInitAgain) {
    RecordingCallBack callback;
    StopFeeds stop;
    IKDataInterface* market = StartMarket(callback);
    const std::int32_t codes[128] = {kGold};
    const SubscribeRequest sub{0, {0, 0}, 1, codes};
    market->Subscribe(&sub);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(market->exit(), 0);
    const auto atExit = callback.Lines().size();
    Advance(120000);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(callback.Lines().size(), atExit);

    RecordingCallBack again;
    StopFeeds stopAgain;
    market->Init(&again, m_list->Get());
    EXPECT_TRUE(again.WaitFor("state 1 type 1 kind 0"));
}
