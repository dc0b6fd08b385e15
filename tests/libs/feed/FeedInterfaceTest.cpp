#include <gtest/gtest.h>

#include <atomic>

#include "FeedTestSupport.h"
#include "feed/FeedInterface.h"
#include "feed/FeedTimeouts.h"
#include "wire/Codec.h"

using namespace feedtest;
using namespace std::chrono_literals;

namespace {

class FeedInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = GetFeedTimeouts();
        FeedTimeouts shortTimes;
        shortTimes.retryInterval = 50ms;
        shortTimes.failAfter = 600ms;
        shortTimes.connectTimeout = 1000ms;
        shortTimes.heartbeat = 50ms;
        // The silence bound stays long here: a short one closes the connection whenever the fake server's thread
        // is not scheduled for that long (a loaded machine, a sanitizer), before the test's events. The silence
        // test shortens it for itself.
        SetFeedTimeouts(shortTimes);
    }
    void TearDown() override {
        GetKDataInterface_Market()->exit();
        GetKDataInterface()->exit();
        SetFeedTimeouts(m_saved);
    }
    // Starts the market interface against the server and waits for state 1.
    IKDataInterface* StartMarket(FakeServer& server, RecordingCallBack& callback) {
        ServerList list(1, {{u"127.0.0.1", server.Port()}});
        IKDataInterface* market = GetKDataInterface_Market();
        market->Init(&callback, list.Get());
        EXPECT_TRUE(callback.WaitFor("state 1 type 1 kind 0"));
        return market;
    }

    FeedTimeouts m_saved;
};

FeedQuote Quote(std::int32_t code, float sell) {
    FeedQuote q;
    q.nCodeId = code;
    q.fSell = sell;
    q.fBuy = sell + 0.5f;
    q.nTime = 1700000000;
    return q;
}

} // namespace

// The start-up of a market connection: hello with side and environment, state 1, the login name, and the
// answers in the server's order reach their slots with their payloads.
TEST_F(FeedInterfaceTest, StartUpReachesTheSlotsInOrder) {
    FakeServer server;
    RecordingCallBack callback;
    StopFeeds stop;
    IKDataInterface* market = StartMarket(server, callback);

    market->Login(u"visitor 黄金");
    wire::LoginMessage login;
    ASSERT_TRUE(server.WaitFor(login));
    EXPECT_EQ(login.strName, "visitor 黄金");

    server.Send(wire::LoginStateReport{0, 0, 1});
    server.Send(wire::DataSourceStateMessage{1});
    server.Send(wire::ServerTimeMessage{1700000000});
    CodeTimeRecord codeTime;
    codeTime.nCodeId = kGold;
    codeTime.wOpenTime = 1320;
    server.Send(codeTime);
    wire::BourseInfoMessage bourse;
    bourse.entries.resize(1);
    bourse.entries[0].nKey = 0x080301;
    server.Send(bourse);
    wire::DictionaryMessage dict;
    dict.entries.resize(2);
    dict.entries[0].nCodeId = kGold;
    dict.entries[0].nDigits = 2;
    std::u16string name = u"黄金";
    std::copy(name.begin(), name.end(), dict.entries[0].szNameGB);
    dict.entries[1].nCodeId = 3289137;
    server.Send(dict);
    ASSERT_TRUE(callback.WaitFor("dict n=2"));

    const std::vector<std::string> expected = {
        "state 1 type 1 kind 0",       "login kind=0 result=0", "data source 1", "time 1700000000",
        "code time 3223601 open=1320", "bourse n=1 key=525057", "dict n=2"};
    EXPECT_EQ(callback.Lines(), expected);
    EXPECT_EQ(std::u16string(callback.dict[0].szNameGB), u"黄金");
    EXPECT_EQ(callback.dict[0].nDigits, 2);
}

// A page request goes out with the terminal's fields and its answer arrives laid out as the page record; a
// push follows as a quote.
TEST_F(FeedInterfaceTest, PageAndPushArriveAsRecords) {
    FakeServer server;
    RecordingCallBack callback;
    StopFeeds stop;
    IKDataInterface* market = StartMarket(server, callback);

    const MarketPageRequest request{41, 0x080301, 28, 1, 0, 20};
    market->RequestMarket(&request);
    MarketPageRequest seen;
    std::uint32_t seq = 0;
    ASSERT_TRUE(server.WaitFor(seen, &seq));
    EXPECT_EQ(seen.nId, 41);
    EXPECT_EQ(seen.nKey, 0x080301);
    EXPECT_EQ(seen.wSortColumn, 28);
    EXPECT_EQ(seen.wCount, 20);

    wire::QuotePageMessage page;
    page.nKey = 0x080301;
    page.wSortColumn = 28;
    page.wDirection = 1;
    page.quotes = {Quote(kGold, 2345.5f), Quote(3289137, 29.1f)};
    server.Send(page, seq);
    ASSERT_TRUE(callback.WaitFor("page key=525057 column=28 n=2 first=3223601 notify=1"));
    ASSERT_EQ(callback.pageQuotes.size(), 2u);
    EXPECT_EQ(callback.pageQuotes[1].fSell, 29.1f);
    EXPECT_TRUE(wire::IsNoValue(callback.pageQuotes[1].fPreClose));

    server.Send(wire::QuotePushMessage{Quote(kGold, 2346.0f)});
    EXPECT_TRUE(callback.WaitFor("push 3223601"));
}

// A cancelled request is never answered: its late answer is dropped and the server is told; an answer of
// another request still arrives.
TEST_F(FeedInterfaceTest, CancelledRequestIsNeverAnswered) {
    FakeServer server;
    RecordingCallBack callback;
    StopFeeds stop;
    IKDataInterface* market = StartMarket(server, callback);

    const MarketPageRequest first{7, 0x080302, 28, 1, 0, 10};
    market->RequestMarket(&first);
    MarketPageRequest seen;
    std::uint32_t seqFirst = 0;
    ASSERT_TRUE(server.WaitFor(seen, &seqFirst));
    const CancelRequest cancel{0, 0, 7};
    market->Cancel(&cancel);
    CancelRequest cancelSeen;
    ASSERT_TRUE(server.WaitFor(cancelSeen));
    EXPECT_EQ(cancelSeen.nId, 7);

    const MarketPageRequest second{8, 0x080303, 28, 1, 0, 10};
    market->RequestMarket(&second);
    std::uint32_t seqSecond = 0;
    ASSERT_TRUE(server.WaitFor(seen, &seqSecond));

    wire::QuotePageMessage late;
    late.nKey = 0x080302;
    late.quotes = {Quote(kGold, 1.0f)};
    server.Send(late, seqFirst);
    wire::QuotePageMessage answer;
    answer.nKey = 0x080303;
    answer.quotes = {Quote(kGold, 1.0f)};
    server.Send(answer, seqSecond);
    ASSERT_TRUE(callback.WaitFor("page key=525059 column=0 n=1 first=3223601 notify=1"));
    EXPECT_EQ(callback.Count("page key=525058"), 0);
}

// Malformed frames from the server drop the connection: state 2 and one log line naming the fault. Each row
// is a fresh connection.
TEST_F(FeedInterfaceTest, MalformedFrameGivesStateTwoAndALogLine) {
    // A dictionary of one entry whose code text is not UTF-8.
    std::vector<std::uint8_t> notUtf8 = {0, 0, 0, 0, 0x06, 0x61, 0, 0, 0, 0, 1, 0, 0, 0};
    notUtf8.resize(notUtf8.size() + 16, 0);
    notUtf8.insert(notUtf8.end(), {2, 0, 0, 0, 0xC3, 0x28});
    notUtf8.resize(notUtf8.size() + 3 * 4 + 8, 0); // three empty names and the client mask
    const std::uint32_t len = static_cast<std::uint32_t>(notUtf8.size() - 4);
    std::memcpy(notUtf8.data(), &len, 4);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* fault;
    } cases[] = {
        {"unknown code", {6, 0, 0, 0, 0x77, 0x77, 0, 0, 0, 0}, "unknown command code"},
        {"over the cap", {0xFF, 0xFF, 0xFF, 0x7F, 0x08, 0x61, 0, 0, 0, 0}, "frame over the size cap"},
        {"trailing bytes", {7, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 1}, "bytes after the last field"},
        {"text not UTF-8", notUtf8, "text not UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThreadLogCapture log;
        FakeServer server;
        RecordingCallBack callback;
        StopFeeds stop;
        StartMarket(server, callback);
        server.SendRaw(c.bytes);
        EXPECT_TRUE(callback.WaitFor("state 2 type 1 kind 0"));
        EXPECT_TRUE(log.WaitForLine(std::string("malformed frame (") + c.fault));
        EXPECT_EQ(log.Count("malformed frame"), 1);
        EXPECT_EQ(callback.Count("page"), 0);
        GetKDataInterface_Market()->exit();
    }
}

// A loss gives state 2; the list is retried and the reconnect gives state 3 (the server then sees a second
// hello). Silence counts as a loss too.
TEST_F(FeedInterfaceTest, LossAndReconnect) {
    FakeServer server;
    RecordingCallBack callback;
    StopFeeds stop;
    StartMarket(server, callback);
    server.DropConnections();
    EXPECT_TRUE(callback.WaitFor("state 2 type 1 kind 0"));
    EXPECT_TRUE(callback.WaitFor("state 3 type 1 kind 0"));
    EXPECT_EQ(server.HellosSeen(), 2);
}

TEST_F(FeedInterfaceTest, SilenceIsALoss) {
    FeedTimeouts times = GetFeedTimeouts();
    times.silence = 2000ms; // well above the hello's answer on a loaded machine, well below the test's waits
    SetFeedTimeouts(times);
    FakeServer server;
    server.SetHeartbeat(0ms); // the server says nothing unasked
    RecordingCallBack callback;
    StopFeeds stop;
    StartMarket(server, callback);
    EXPECT_TRUE(callback.WaitFor("state 2 type 1 kind 0"));
}

// No server on the first start: state 4 at once; a server lost for longer than the window: 2, then 4. The list is
// tried in order: a dead first entry does not stop the second.
TEST_F(FeedInterfaceTest, FailedConnectionsGiveStateFour) {
    std::uint16_t deadPort = 0;
    {
        FakeServer closed;
        deadPort = closed.Port();
    }
    {
        RecordingCallBack callback;
        StopFeeds stop;
        ServerList list(1, {{u"127.0.0.1", deadPort}});
        GetKDataInterface_Market()->Init(&callback, list.Get());
        EXPECT_TRUE(callback.WaitFor("state 4 type 1 kind 0"));
        EXPECT_EQ(callback.Count("state 1"), 0);
        GetKDataInterface_Market()->exit();
    }
    {
        FakeServer server;
        RecordingCallBack callback;
        StopFeeds stop;
        ServerList list(1, {{u"127.0.0.1", deadPort}, {u"localhost", server.Port()}});
        GetKDataInterface_Market()->Init(&callback, list.Get());
        ASSERT_TRUE(callback.WaitFor("state 1 type 1 kind 0"));
        server.Shutdown();
        EXPECT_TRUE(callback.WaitFor("state 2 type 1 kind 0"));
        EXPECT_TRUE(callback.WaitFor("state 4 type 1 kind 0"));
        EXPECT_EQ(callback.Count("state 3"), 0);
    }
}

// After exit returns no callback comes, though the server keeps pushing; exit from inside a callback is refused
// with a log line; Init starts again.
TEST_F(FeedInterfaceTest, ExitStopsCallbacksAndInitRestarts) {
    ThreadLogCapture log;
    FakeServer server;
    RecordingCallBack callback;
    StopFeeds stop;
    std::atomic<int> exitFromCallback{1};
    callback.onState = [&](const ServerStateReport&) { exitFromCallback = GetKDataInterface_Market()->exit(); };
    IKDataInterface* market = StartMarket(server, callback);
    EXPECT_TRUE(log.WaitForLine("exit called from inside a callback: refused"));
    // The line is written inside exit; the callback stores exit's answer just after it returns.
    for (int i = 0; i < 500 && exitFromCallback.load() == 1; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(exitFromCallback.load(), -1);

    for (int i = 0; i < 50; ++i)
        server.Send(wire::QuotePushMessage{Quote(kGold, 1.0f + i)});
    ASSERT_TRUE(callback.WaitFor("push 3223601"));
    EXPECT_EQ(market->exit(), 0);
    const auto linesAtExit = callback.Lines().size();
    for (int i = 0; i < 50; ++i)
        server.Send(wire::QuotePushMessage{Quote(kGold, 1.0f)});
    server.Send(wire::DataSourceStateMessage{1}); // the last one, if it got through
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(callback.Lines().size(), linesAtExit);

    callback.onState = nullptr;
    RecordingCallBack second;
    StopFeeds stopSecond;
    ServerList list(1, {{u"127.0.0.1", server.Port()}});
    market->Init(&second, list.Get());
    EXPECT_TRUE(second.WaitFor("state 1 type 1 kind 0"));
}

// The two interfaces answer their own side's state and kind; the trade side says trade data in its hello.
TEST_F(FeedInterfaceTest, TradeSideReportsKindOne) {
    FakeServer server;
    RecordingCallBack callback;
    StopFeeds stop;
    ServerList list(0, {{u"127.0.0.1", server.Port()}});
    GetKDataInterface()->Init(&callback, list.Get());
    EXPECT_TRUE(callback.WaitFor("state 1 type 1 kind 1"));
    const BarRequest bars{5, 0x080301, kGold, 0, -500, 0, 35, 0};
    GetKDataInterface()->RequestKLine(&bars);
    BarRequest seen;
    std::uint32_t seq = 0;
    ASSERT_TRUE(server.WaitFor(seen, &seq));
    EXPECT_EQ(seen.sCount, -500);
    EXPECT_EQ(seen.nPeriod, 35);
    wire::BarPageMessage page;
    page.nCodeId = kGold;
    page.nPeriod = 35;
    page.rows.resize(3);
    page.rows[2].nTime = 1700000060;
    server.Send(page, seq);
    EXPECT_TRUE(callback.WaitFor("bars code=3223601 period=35 n=3 last=1700000060"));
}

// Only entries with a non-empty host ending within its 1,024 characters and a port from 1 to 65535 are taken;
// each other entry is skipped with a log line.
TEST(FeedServerListTest, InitTakesOnlySoundEntries) {
    ThreadLogCapture log;
    ServerList list(1, {{u"", 47103},
                        {u"127.0.0.1", 0},
                        {u"127.0.0.1", 65536},
                        {u"127.0.0.1", -5},
                        {u"localhost", 47103},
                        {u"127.0.0.1", 65535}});
    std::fill(list.Get()->Entries()[0].szHost, list.Get()->Entries()[0].szHost + 1024, u'h'); // unterminated
    const auto servers = feed_detail::CopyServerList(list.Get(), "market");
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].host, "localhost");
    EXPECT_EQ(servers[0].port, 47103);
    EXPECT_EQ(servers[1].port, 65535);
    EXPECT_EQ(log.Count("skipped"), 4);
    EXPECT_EQ(log.Count("not terminated"), 1);
    EXPECT_TRUE(feed_detail::CopyServerList(nullptr, "market").empty());
}

// Requests beyond the wire's bounds go out clamped, each with a log line.
TEST_F(FeedInterfaceTest, OversizedRequestsAreClamped) {
    ThreadLogCapture log;
    FakeServer server;
    RecordingCallBack callback;
    StopFeeds stop;
    IKDataInterface* market = StartMarket(server, callback);
    ServerList list(1, {{u"127.0.0.1", server.Port()}});
    IKDataInterface* trade = GetKDataInterface();
    trade->Init(&callback, list.Get());
    ASSERT_TRUE(callback.WaitFor("state 1 type 1 kind 1"));

    const MarketPageRequest page{1, 0x080301, 28, 1, 0, 100};
    market->RequestMarket(&page);
    MarketPageRequest pageSeen;
    ASSERT_TRUE(server.WaitFor(pageSeen));
    EXPECT_EQ(pageSeen.wCount, 64);

    std::vector<std::int32_t> codes(200);
    for (int i = 0; i < 200; ++i)
        codes[i] = 1000 + i;
    const SubscribeRequest sub{0, {0, 0}, 200, codes.data()};
    market->Subscribe(&sub);
    wire::SubscribeMessage subSeen;
    ASSERT_TRUE(server.WaitFor(subSeen));
    ASSERT_EQ(subSeen.codes.size(), 128u);
    EXPECT_EQ(subSeen.codes[127], 1127);

    std::vector<std::uint8_t> quoteList(sizeof(QuoteListRequest) + 130 * sizeof(QuoteListItem));
    auto* ql = reinterpret_cast<QuoteListRequest*>(quoteList.data());
    ql->nId = 2;
    ql->nCount = 130;
    market->RequestQuoteList(ql);
    wire::QuoteListMessage qlSeen;
    ASSERT_TRUE(server.WaitFor(qlSeen));
    EXPECT_EQ(qlSeen.items.size(), 128u);

    const UptrendRequest days{3, 0, kGold, 0, -9, 0};
    trade->RequestUptrend(&days);
    UptrendRequest daysSeen;
    ASSERT_TRUE(server.WaitFor(daysSeen));
    EXPECT_EQ(daysSeen.sCount, -6);

    const BarRequest bars{4, 0, kGold, 0, INT16_MIN, 0, 5, 0};
    trade->RequestKLine(&bars);
    BarRequest barsSeen;
    ASSERT_TRUE(server.WaitFor(barsSeen));
    EXPECT_EQ(barsSeen.sCount, -32767);

    EXPECT_EQ(log.Count("clamped"), 5);
}
