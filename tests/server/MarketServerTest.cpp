// The market server over the wire: start-up order, pages and quote lists, pushes of the subscribed codes, bars,
// ticks and time-share, cancelled requests, malformed frames and the market hooks. Each test runs its own server on
// free ports with a virtual clock (Monday 2026-03-02 08:00 UTC, winter time).

#include <sys/resource.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "MarketCatalog.h"
#include "MarketClient.h"
#include "MarketServer.h"
#include "ServerLog.h"
#include "support/DemoServer.h"
#include "support/Sanitizers.h"
#include "wire/MarketMessages.h"

namespace {

constexpr std::int64_t kStart = 1772438400; // 2026-03-02T08:00:00Z
const std::uint32_t kGold = PackCodeText("101");
const std::uint32_t kEuro = PackCodeText("201");

class MarketServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
    }
    // A failed test's server log goes with the server's temporary folder: a copy is kept in the test output folder
    // (test-output/<test>.server-log).
    void TearDown() override {
        if (!HasFailure())
            return;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::filesystem::path kept = std::filesystem::path(TESSERA_TEST_OUTPUT_DIR) /
                                           (std::string(info->test_suite_name()) + "." + info->name() + ".server-log");
        std::error_code ec;
        std::filesystem::remove_all(kept, ec);
        std::filesystem::create_directories(kept.parent_path(), ec);
        std::filesystem::copy(server.DataDir() / "log", kept, std::filesystem::copy_options::recursive, ec);
        std::printf("the server's log is kept in %s%s\n", kept.c_str(),
                    ec ? (" (failed: " + ec.message() + ")").c_str() : "");
    }

    // A logged-in market-side client past its start-up (up to the dictionary).
    std::unique_ptr<MarketClient> LoggedIn(std::uint8_t side = wire::kSideMarket, const char* env = "market_demo") {
        auto c = std::make_unique<MarketClient>(server.Port(env));
        EXPECT_TRUE(c->Connected());
        EXPECT_TRUE(c->Hello(side));
        EXPECT_TRUE(c->Send(wire::LoginMessage{"31000001"}, 1));
        EXPECT_TRUE(c->NextOf(side == wire::kSideMarket ? wire::kCodeDictionary : wire::kCodeLoginState));
        return c;
    }

    void Advance(std::int64_t ms) {
        Json::Value b(Json::objectValue);
        b["advance_ms"] = Json::Int64(ms);
        ASSERT_TRUE(server.Hook("clock", b)["ok"].asBool());
    }

    std::string Log() const {
        std::string all;
        for (const auto& e : std::filesystem::directory_iterator(server.DataDir() / "log")) {
            std::ifstream in(e.path());
            all.append(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }

    DemoServer server;
};

template <class M> const M& Body(const wire::Frame& f) {
    return std::get<M>(f.body);
}

// A frame as the wire carries it: length (of what follows it), code, sequence number, payload.
std::vector<std::uint8_t> RawFrame(std::uint16_t code, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> out(10);
    const std::uint32_t length = static_cast<std::uint32_t>(6 + payload.size());
    std::memcpy(out.data(), &length, 4);
    std::memcpy(out.data() + 4, &code, 2);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<std::uint8_t> U32(std::uint32_t v) {
    std::vector<std::uint8_t> out(4);
    std::memcpy(out.data(), &v, 4);
    return out;
}

// A length-prefixed text of the given bytes.
std::vector<std::uint8_t> Text(const std::string& bytes) {
    std::vector<std::uint8_t> out(4 + bytes.size());
    const std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
    std::memcpy(out.data(), &length, 4);
    std::copy(bytes.begin(), bytes.end(), out.begin() + 4);
    return out;
}

wire::BarRequest LargeBars(std::int32_t id, std::uint32_t code) {
    wire::BarRequest r;
    r.nId = id;
    r.nCodeId = static_cast<std::int32_t>(code);
    r.nPeriod = 35;
    r.sCount = -32767;
    r.nStartTime = static_cast<std::uint32_t>(kStart + 500);
    return r;
}

} // namespace

TEST_F(MarketServerTest, StartUpSendsStateTimeCodeTimesBourseAndTheWholeDictionaryLast) {
    MarketClient c(server.Port("market_demo"));
    ASSERT_TRUE(c.Hello());
    ASSERT_TRUE(c.Send(wire::LoginMessage{"31000001"}, 7));
    std::vector<std::uint16_t> codes;
    std::optional<wire::Frame> dict;
    while (auto f = c.Next()) {
        codes.push_back(f->wCode);
        if (f->wCode == wire::kCodeDictionary) {
            dict = std::move(f);
            break;
        }
    }
    ASSERT_TRUE(dict);
    ASSERT_GE(codes.size(), 6u);
    EXPECT_EQ(codes[0], wire::kCodeLoginState);
    EXPECT_EQ(codes[1], wire::kCodeDataSourceState);
    EXPECT_EQ(codes[2], wire::kCodeServerTime);
    const auto& entries = Body<wire::DictionaryMessage>(*dict).entries;
    EXPECT_EQ(std::count(codes.begin(), codes.end(), wire::kCodeCodeTime), static_cast<long>(entries.size()));
    EXPECT_EQ(codes[codes.size() - 2], wire::kCodeBourseInfo);

    // Digits, lists and names of the dictionary; code "121" is USDCNY in the reference list.
    std::map<std::string, const wire::DictEntry*> byCode;
    for (const auto& e : entries)
        byCode[wire::Utf16ToUtf8(e.szCode, std::char_traits<char16_t>::length(e.szCode))] = &e;
    ASSERT_TRUE(byCode.count("XAUUSD"));
    EXPECT_EQ(byCode["XAUUSD"]->nDigits, 2);
    EXPECT_EQ(byCode["XAGUSD"]->nDigits, 3);
    EXPECT_EQ(byCode["USDJPY"]->nDigits, 3);
    EXPECT_EQ(byCode["USDCNY"]->nCodeId, 3224113);
    EXPECT_EQ(byCode["USDCNY"]->dwTypeWord, 0x080306u);
    EXPECT_EQ(byCode["XAUUSD"]->nCodeId, 3223601);
    EXPECT_EQ(wire::Utf16ToUtf8(byCode["XAUUSD"]->szNameEn, 9), "Spot Gold");
    EXPECT_NE(byCode["XAUUSD"]->szNameGB[0], 0);
    EXPECT_NE(byCode["XAUUSD"]->szNameBig5[0], 0);

    // The trade-data side gets the login state only.
    auto trade = LoggedIn(wire::kSideTradeData);
    EXPECT_FALSE(trade->Next(300));
}

TEST_F(MarketServerTest, PagesInCodeTextOrderAndQuoteListsAsSingleQuotePages) {
    auto c = LoggedIn();
    wire::MarketPageRequest page;
    page.nId = 11;
    page.nKey = 0x080302;
    page.wSortColumn = 28;
    page.wDirection = 1;
    page.wCount = 64;
    ASSERT_TRUE(c->Send(page, 11));
    auto f = c->NextOf(wire::kCodeQuotePage);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->nSeq, 11u);
    const auto& p = Body<wire::QuotePageMessage>(*f);
    EXPECT_EQ(p.nKey, 0x080302);
    ASSERT_EQ(p.quotes.size(), 8u);
    std::vector<std::int32_t> ids;
    for (const auto& q : p.quotes) {
        ids.push_back(q.nCodeId);
        EXPECT_EQ(q.dwTypeWord, 0x080302u);
        EXPECT_EQ(q.nTime, kStart);
        EXPECT_GT(q.fBuy, q.fSell);
    }
    // AUDUSD, EURGBP, EURJPY, EURUSD, GBPUSD, USDCAD, USDCHF, USDJPY
    const std::vector<std::int32_t> expected = {
        static_cast<std::int32_t>(PackCodeText("204")), static_cast<std::int32_t>(PackCodeText("208")),
        static_cast<std::int32_t>(PackCodeText("207")), static_cast<std::int32_t>(PackCodeText("201")),
        static_cast<std::int32_t>(PackCodeText("202")), static_cast<std::int32_t>(PackCodeText("206")),
        static_cast<std::int32_t>(PackCodeText("205")), static_cast<std::int32_t>(PackCodeText("203"))};
    EXPECT_EQ(ids, expected);

    wire::QuoteListMessage list;
    list.nId = 12;
    list.items = {{static_cast<std::int32_t>(kGold), 0x080301}, {static_cast<std::int32_t>(kEuro), 0x080302}};
    ASSERT_TRUE(c->Send(list, 12));
    for (std::uint32_t code : {kGold, kEuro}) {
        auto q = c->NextOf(wire::kCodeQuotePage);
        ASSERT_TRUE(q);
        const auto& single = Body<wire::QuotePageMessage>(*q);
        EXPECT_EQ(single.wSortColumn, wire::kSingleQuoteColumn);
        ASSERT_EQ(single.quotes.size(), 1u);
        EXPECT_EQ(single.quotes[0].nCodeId, static_cast<std::int32_t>(code));
    }
}

TEST_F(MarketServerTest, PushesOnlyTheLastSubscribedSetOnEveryTick) {
    auto c = LoggedIn();
    ASSERT_TRUE(c->Send(wire::SubscribeMessage{{static_cast<std::int32_t>(kEuro)}}));
    ASSERT_TRUE(c->Send(wire::SubscribeMessage{{static_cast<std::int32_t>(kGold)}}));
    c->Next(200);
    Advance(60000);
    int pushes = 0;
    std::int32_t lastTime = 0;
    while (auto f = c->Next(500)) {
        if (f->wCode != wire::kCodeQuotePush)
            continue;
        const wire::FeedQuote& q = Body<wire::QuotePushMessage>(*f).quote;
        EXPECT_EQ(q.nCodeId, static_cast<std::int32_t>(kGold));
        EXPECT_GT(q.nTime, kStart);
        EXPECT_LE(q.nTime, kStart + 60);
        EXPECT_GE(q.nTime, lastTime);
        EXPECT_NEAR(q.fBuy - q.fSell, 0.40f, 0.005f);
        EXPECT_LE(q.fSell, q.fHigh);
        EXPECT_GE(q.fSell, q.fLow);
        lastTime = q.nTime;
        ++pushes;
    }
    EXPECT_GE(pushes, 8); // every tick of a minute: 8 to 30
}

TEST_F(MarketServerTest, APriceSetOnASecondAlreadyPushedIsPushedAtOnce) {
    auto c = LoggedIn();
    ASSERT_TRUE(c->Send(wire::SubscribeMessage{{static_cast<std::int32_t>(kGold)}}));
    Advance(5000); // the clock stands on a whole second the feed has been driven to
    while (c->Next(300)) {
    }
    Json::Value set(Json::objectValue);
    set["symbol"] = "XAUUSD";
    set["bid"] = 2700.0;
    const Json::Value answer = server.Hook("price", set);
    ASSERT_TRUE(answer["ok"].asBool());
    EXPECT_DOUBLE_EQ(answer["bid"].asDouble(), 2700.0);
    // The feed shows the price the engine already trades at, without waiting for the clock.
    auto push = c->NextOf(wire::kCodeQuotePush);
    ASSERT_TRUE(push);
    EXPECT_FLOAT_EQ(Body<wire::QuotePushMessage>(*push).quote.fSell, 2700.0f);
}

TEST_F(MarketServerTest, BarsBackwardForwardAndUnknownPeriods) {
    auto c = LoggedIn(wire::kSideTradeData);
    Advance(30000); // 08:00:30: the 08:01 minute is forming
    const struct {
        std::int32_t period;
        std::int16_t count;
        std::uint32_t start;
        size_t rows;
        std::uint32_t newest; // time of the last row
    } cases[] = {
        {35, -10, kStart + 30 + 500, 10, kStart + 60},    // one minute, forming bar newest
        {1, -3, kStart + 30 + 500, 3, kStart + 300},      // five minutes
        {4, -2, kStart + 30 + 500, 2, kStart + 3600},     // sixty minutes
        {5, -2, kStart + 30 + 500, 2, kStart - 8 * 3600}, // days: Friday before and Monday
        {35, 5, kStart - 600, 5, kStart - 600 + 240},     // forward from a start
        {35, -4, kStart - 120, 4, kStart - 120},          // an edge time in the past
    };
    std::int32_t id = 100;
    for (const auto& t : cases) {
        wire::BarRequest r;
        r.nId = ++id;
        r.nCodeId = static_cast<std::int32_t>(kGold);
        r.nPeriod = t.period;
        r.sCount = t.count;
        r.nStartTime = t.start;
        ASSERT_TRUE(c->Send(r, static_cast<std::uint32_t>(id)));
        auto f = c->NextOf(wire::kCodeBarPage);
        ASSERT_TRUE(f) << t.period;
        EXPECT_EQ(f->nSeq, static_cast<std::uint32_t>(id));
        const auto& page = Body<wire::BarPageMessage>(*f);
        EXPECT_EQ(page.nPeriod, static_cast<std::uint32_t>(t.period));
        EXPECT_EQ(page.nOrder, 0u);
        ASSERT_EQ(page.rows.size(), t.rows) << t.period << " " << t.count;
        const std::uint32_t newest = t.period == 5 ? static_cast<std::uint32_t>(kStart - 8 * 3600) : t.newest;
        EXPECT_EQ(page.rows.back().nTime, newest) << t.period << " " << t.count;
        for (size_t i = 1; i < page.rows.size(); ++i)
            EXPECT_LT(page.rows[i - 1].nTime, page.rows[i].nTime);
        for (const auto& b : page.rows) {
            EXPECT_LE(b.fLow, b.fOpen);
            EXPECT_GE(b.fHigh, b.fClose);
            EXPECT_GT(b.fVolume, 0);
            if (t.period != 5) {
                EXPECT_EQ(b.nTime % (t.period == 35 ? 60 : t.period == 1 ? 300 : 3600), 0u);
            }
        }
    }
    // The daily bars are stamped with their trading day: Friday 2026-02-27 and Monday 2026-03-02.
    wire::BarRequest days;
    days.nId = 200;
    days.nCodeId = static_cast<std::int32_t>(kGold);
    days.nPeriod = 5;
    days.sCount = -2;
    days.nStartTime = kStart + 500;
    ASSERT_TRUE(c->Send(days, 200));
    auto d = c->NextOf(wire::kCodeBarPage);
    ASSERT_TRUE(d);
    const auto& dp = Body<wire::BarPageMessage>(*d);
    ASSERT_EQ(dp.rows.size(), 2u);
    EXPECT_EQ(dp.rows[0].nTime, 1772150400u); // 2026-02-27
    EXPECT_EQ(dp.rows[1].nTime, 1772409600u); // 2026-03-02

    wire::BarRequest unknown = days;
    unknown.nId = 201;
    unknown.nPeriod = 99;
    ASSERT_TRUE(c->Send(unknown, 201));
    auto u = c->NextOf(wire::kCodeBarPage);
    ASSERT_TRUE(u);
    EXPECT_TRUE(Body<wire::BarPageMessage>(*u).rows.empty());
    EXPECT_NE(Log().find("bars of unknown period 99"), std::string::npos);
}

TEST_F(MarketServerTest, AnEdgeTimeAsksForEveryBarFromItToNow) {
    auto c = LoggedIn(wire::kSideTradeData);
    Advance(30000); // 08:00:30: the 08:01 minute is forming
    const struct {
        const char* what;
        std::int32_t period;
        std::uint32_t edge;
        std::vector<std::uint32_t> times;
    } cases[] = {
        {"a minute boundary two minutes back", 35, kStart - 120, {kStart - 120, kStart - 60, kStart, kStart + 60}},
        {"inside a minute: from the bar that ends after it", 35, kStart - 90, {kStart - 60, kStart, kStart + 60}},
        {"the forming bar's end", 35, kStart + 60, {kStart + 60}},
        {"beyond the forming bar: nothing", 35, kStart + 3600, {}},
        {"five minutes, an hour back",
         1,
         kStart - 3600,
         {kStart - 3600, kStart - 3300, kStart - 3000, kStart - 2700, kStart - 2400, kStart - 2100, kStart - 1800,
          kStart - 1500, kStart - 1200, kStart - 900, kStart - 600, kStart - 300, kStart, kStart + 300}},
    };
    std::int32_t id = 500;
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        wire::BarRequest r;
        r.nId = ++id;
        r.nCodeId = static_cast<std::int32_t>(kGold);
        r.nPeriod = t.period;
        r.sCount = -3; // an edge time asks for every bar whatever the count
        r.nStartTime = static_cast<std::uint32_t>(kStart - 86400);
        r.nEdgeTime = t.edge;
        ASSERT_TRUE(c->Send(r, static_cast<std::uint32_t>(id)));
        auto f = c->NextOf(wire::kCodeBarPage);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->nSeq, static_cast<std::uint32_t>(id));
        std::vector<std::uint32_t> times;
        for (const auto& b : Body<wire::BarPageMessage>(*f).rows)
            times.push_back(b.nTime);
        EXPECT_EQ(times, t.times);
    }
}

TEST_F(MarketServerTest, TicksByDayNumberAndTimeShareOverSixDays) {
    auto c = LoggedIn(wire::kSideTradeData);
    wire::TickRequest t;
    t.nId = 5;
    t.nCodeId = static_cast<std::int32_t>(kGold);
    t.nPos = -1;
    t.nCount = -20;
    ASSERT_TRUE(c->Send(t, 5));
    auto f = c->NextOf(wire::kCodeTickPage);
    ASSERT_TRUE(f);
    const auto& ticks = Body<wire::TickPageMessage>(*f).entries;
    ASSERT_EQ(ticks.size(), 20u);
    for (size_t i = 1; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].nIndex, ticks[i - 1].nIndex + 1);
        EXPECT_GE(ticks[i].nTime, ticks[i - 1].nTime);
    }
    EXPECT_LE(ticks.back().nTime, static_cast<std::uint32_t>(kStart));
    // Forward from the first tick of the day: numbers start at 1 after the session opened (23:00 Sunday).
    t.nId = 6;
    t.nPos = 1;
    t.nCount = 3;
    ASSERT_TRUE(c->Send(t, 6));
    auto first = c->NextOf(wire::kCodeTickPage);
    ASSERT_TRUE(first);
    const auto& firstTicks = Body<wire::TickPageMessage>(*first).entries;
    ASSERT_EQ(firstTicks.size(), 3u);
    EXPECT_EQ(firstTicks[0].nIndex, 1u);
    EXPECT_EQ(firstTicks[0].nTime, static_cast<std::uint32_t>(kStart - 9 * 3600));

    for (std::int16_t days : {-1, -6}) {
        wire::UptrendRequest u;
        u.nId = 20 - days;
        u.nCodeId = static_cast<std::int32_t>(kGold);
        u.nStartDay = 1772409600; // Monday
        u.sCount = days;
        ASSERT_TRUE(c->Send(u, static_cast<std::uint32_t>(u.nId)));
        std::vector<wire::UptrendPageMessage> pages;
        for (int i = 0; i < -days; ++i) {
            auto p = c->NextOf(wire::kCodeUptrendPage);
            ASSERT_TRUE(p) << days;
            pages.push_back(Body<wire::UptrendPageMessage>(*p));
        }
        EXPECT_FALSE(c->NextOf(wire::kCodeUptrendPage, 300));
        // Oldest first, trading days only (the weekend skipped), the newest Monday.
        EXPECT_EQ(pages.back().nDay, 1772409600u);
        for (size_t i = 1; i < pages.size(); ++i) {
            EXPECT_LT(pages[i - 1].nDay, pages[i].nDay);
            const int weekday = static_cast<int>((pages[i].nDay / 86400 + 4) % 7);
            EXPECT_TRUE(weekday >= 1 && weekday <= 5);
        }
        for (const auto& p : pages) {
            ASSERT_FALSE(p.rows.empty());
            EXPECT_GT(p.fClose, 0);
            // A full winter day of gold runs 23:00 to 22:00: 1,380 minutes; the Monday up to its forming minute
            // (08:00 to 08:01, whose first tick came at 08:00:00).
            const size_t full = p.nDay == 1772409600u ? 541u : 1380u;
            EXPECT_EQ(p.rows.size(), full) << p.nDay;
            EXPECT_EQ(p.rows.front().nTime, p.nDay - 3600 + 60);
        }
    }
}

TEST_F(MarketServerTest, ACancelledRequestIsNeverAnswered) {
    auto c = LoggedIn(wire::kSideTradeData);
    Json::Value delay(Json::objectValue);
    delay["request"] = "bar_request";
    delay["delay_ms"] = 300;
    ASSERT_TRUE(server.Hook("market_delay", delay)["ok"].asBool());
    wire::BarRequest r;
    r.nId = 41;
    r.nCodeId = static_cast<std::int32_t>(kGold);
    r.nPeriod = 35;
    r.sCount = -5;
    r.nStartTime = kStart + 500;
    ASSERT_TRUE(c->Send(r, 41));
    ASSERT_TRUE(c->Send(wire::CancelRequest{0, static_cast<std::int32_t>(kGold), 41}));
    EXPECT_FALSE(c->NextOf(wire::kCodeBarPage, 800));
    // The rule held one answer; the next request is answered at once.
    r.nId = 42;
    ASSERT_TRUE(c->Send(r, 42));
    auto f = c->NextOf(wire::kCodeBarPage);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->nSeq, 42u);

    // A swallowed answer never comes either.
    delay["swallow"] = true;
    ASSERT_TRUE(server.Hook("market_delay", delay)["ok"].asBool());
    r.nId = 43;
    ASSERT_TRUE(c->Send(r, 43));
    EXPECT_FALSE(c->NextOf(wire::kCodeBarPage, 500));
}

TEST_F(MarketServerTest, AMalformedFrameDropsOnlyItsConnection) {
    auto good = LoggedIn();
    ASSERT_TRUE(good->Send(wire::SubscribeMessage{{static_cast<std::int32_t>(kGold)}}));
    std::vector<std::uint8_t> bigCount = U32(100); // 100 codes announced, 8 bytes follow
    for (std::uint32_t v : {1u, 2u})
        for (std::uint8_t b : U32(v))
            bigCount.push_back(b);
    std::vector<std::uint8_t> overBound = U32(129);
    overBound.resize(4 + 129 * 4);
    std::vector<std::uint8_t> tinyLength = RawFrame(wire::kCodeHeartbeat, {});
    tinyLength[0] = 5; // less than the code and the sequence number
    // Every kind of malformed frame a stream can carry (a length that disagrees with the bytes cannot happen on
    // one: the length decides where the frame ends).
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } bad[] = {
        {"length over the cap", {0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x60, 0, 0, 0, 0}},
        {"length below the header", tinyLength},
        {"unknown code", RawFrame(0x1234, {})},
        {"field past the frame", RawFrame(wire::kCodeLogin, {40, 0, 0, 0, 'a'})},
        {"count beyond the bytes", RawFrame(wire::kCodeSubscribe, bigCount)},
        {"count over the bound", RawFrame(wire::kCodeSubscribe, overBound)},
        {"text over its bound", RawFrame(wire::kCodeLogin, Text(std::string(81, 'n')))},
        {"text not UTF-8", RawFrame(wire::kCodeLogin, Text("\xC3\x28"))},
        {"trailing bytes", RawFrame(wire::kCodeHeartbeat, {0})},
    };
    for (const auto& b : bad) {
        auto c = LoggedIn();
        ASSERT_TRUE(c->SendBytes(b.bytes)) << b.name;
        EXPECT_TRUE(c->ClosedByPeer()) << b.name;
    }
    Advance(30000);
    auto push = good->NextOf(wire::kCodeQuotePush);
    EXPECT_TRUE(push);
    EXPECT_NE(Log().find("malformed frame"), std::string::npos);
}

TEST_F(MarketServerTest, DropRefusesConnectsForAWhileAndFeedStateReachesTheClients) {
    auto c = LoggedIn();
    Json::Value state(Json::objectValue);
    state["data_source"] = 0;
    state["market_state"]["type"] = 1;
    state["market_state"]["state"] = 5;
    const Json::Value answer = server.Hook("feed_state", state);
    ASSERT_TRUE(answer["ok"].asBool());
    EXPECT_EQ(answer["connections"].asInt(), 1);
    auto ds = c->NextOf(wire::kCodeDataSourceState);
    ASSERT_TRUE(ds);
    EXPECT_EQ(Body<wire::DataSourceStateMessage>(*ds).nConnected, 0);
    auto ms = c->NextOf(wire::kCodeMarketState);
    ASSERT_TRUE(ms);
    EXPECT_EQ(Body<wire::MarketStateNotice>(*ms).cState, 5);

    Json::Value drop(Json::objectValue);
    drop["env"] = "demo";
    drop["refuse_ms"] = 700;
    const Json::Value dropped = server.Hook("market_drop", drop);
    ASSERT_TRUE(dropped["ok"].asBool());
    EXPECT_EQ(dropped["dropped"].asInt(), 1);
    EXPECT_TRUE(c->ClosedByPeer());
    MarketClient refused(server.Port("market_demo"));
    EXPECT_FALSE(refused.Connected());
    usleep(1200 * 1000);
    MarketClient again(server.Port("market_demo"));
    EXPECT_TRUE(again.Connected());
    EXPECT_TRUE(again.Hello());

    // The journal holds the decoded requests.
    const Json::Value j = server.Hook("journal", [] {
        Json::Value b(Json::objectValue);
        b["since"] = 0;
        return b;
    }());
    ASSERT_TRUE(j["ok"].asBool());
    ASSERT_GE(j["entries"].size(), 1u);
    EXPECT_EQ(j["entries"][0]["request"].asString(), "login");
}

TEST_F(MarketServerTest, OneClientsFloodLeavesAnotherClientsPageAndPushesOnTime) {
    // The flood: 60 requests of 2,000 hour bars (each bar read from its sixty minutes), over every instrument, sent
    // at once and counted by a thread as their answers come. The answers together (3.4 MB) stay well inside the
    // server's send queue per connection, so however slowly a busy machine lets the flooding client read, none is
    // lost to a full queue.
    auto flood = LoggedIn(wire::kSideTradeData);
    const std::vector<std::uint32_t> codes = {
        kGold, kEuro, PackCodeText("102"), PackCodeText("202"), PackCodeText("203"), PackCodeText("204")};
    constexpr int kFlood = 60;
    using Clock = std::chrono::steady_clock;
    auto other = LoggedIn();
    ASSERT_TRUE(other->Send(wire::SubscribeMessage{{static_cast<std::int32_t>(kGold)}}));
    other->Next(100);

    const Clock::time_point sent = Clock::now();
    for (int i = 0; i < kFlood; ++i) {
        wire::BarRequest r = LargeBars(1000 + i, codes[static_cast<size_t>(i) % codes.size()]);
        r.nPeriod = 4;
        r.sCount = -2000;
        ASSERT_TRUE(flood->Send(r, static_cast<std::uint32_t>(1000 + i)));
    }
    std::atomic<int> answered{0};
    Clock::time_point lastAnswer{};
    std::thread reader([&] {
        Clock::time_point heard = Clock::now();
        while (answered.load() < kFlood && Clock::now() - heard < std::chrono::seconds(60)) {
            // The flooding client sends nothing else while it reads: a heartbeat now and then keeps the server from
            // closing it as silent (30 s) when a loaded machine stretches the flood past that, which lost the
            // flood's last answers once.
            ASSERT_TRUE(flood->Send(wire::HeartbeatMessage{}));
            auto f = flood->NextOf(wire::kCodeBarPage, 5000);
            if (!f)
                continue;
            heard = lastAnswer = Clock::now();
            ++answered;
        }
    });

    // Meanwhile the other client asks for a page, and the clock moves on a minute.
    wire::MarketPageRequest page;
    page.nId = 7;
    page.nKey = 0x080302;
    page.wSortColumn = 28;
    page.wDirection = 1;
    page.wCount = 64;
    ASSERT_TRUE(other->Send(page, 7));
    const bool pageCame = other->NextOf(wire::kCodeQuotePage, 10000).has_value();
    const Clock::time_point pageAt = Clock::now();
    Advance(60000);
    const bool pushCame = other->NextOf(wire::kCodeQuotePush, 10000).has_value();
    const Clock::time_point pushAt = Clock::now();
    reader.join();

    ASSERT_TRUE(pageCame);
    ASSERT_TRUE(pushCame);
    ASSERT_EQ(answered.load(), kFlood) << "the flooding client lost answers";
    auto ms = [&](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(t - sent).count();
    };
    // Measured against the flood's own duration, not in milliseconds: a server that worked through the flood where
    // it answers pages or pushes would send the other client's page or push about when the flood's last answer
    // goes (a client counting the flood's answers as they come may still be reading the earlier ones then); one
    // that serves them apart sends both early in the flood, on a fast machine or a busy one alike.
    const auto flooded = lastAnswer - sent;
    EXPECT_LT(pageAt - sent, flooded / 2)
        << "page after " << ms(pageAt) << " ms; flood answered after " << ms(lastAnswer) << " ms";
    EXPECT_LT(pushAt - sent, flooded / 2)
        << "push after " << ms(pushAt) << " ms; flood answered after " << ms(lastAnswer) << " ms";
    std::printf("flood of %d bar requests answered in %lld ms; the other client's page after %lld ms, its push after "
                "%lld ms\n",
                kFlood, static_cast<long long>(ms(lastAnswer)), static_cast<long long>(ms(pageAt)),
                static_cast<long long>(ms(pushAt)));
}

TEST_F(MarketServerTest, AConnectionWithTooManyRequestsUnansweredIsClosed) {
    auto other = LoggedIn();
    auto greedy = LoggedIn(wire::kSideTradeData);
    // All in one write, so that they all arrive before the first is answered.
    std::vector<std::uint8_t> burst;
    for (int i = 0; i < 200; ++i) {
        const auto bytes = wire::EncodeFrame(LargeBars(i + 1, kGold), static_cast<std::uint32_t>(i + 1));
        burst.insert(burst.end(), bytes.begin(), bytes.end());
    }
    ASSERT_TRUE(greedy->SendBytes(burst));
    EXPECT_TRUE(greedy->ClosedByPeer(30000));
    EXPECT_NE(Log().find("requests unanswered; the connection is closed"), std::string::npos);
    // The other client is served as before.
    wire::QuoteListMessage list;
    list.nId = 3;
    list.items = {{static_cast<std::int32_t>(kGold), 0x080301}};
    ASSERT_TRUE(other->Send(list, 3));
    EXPECT_TRUE(other->NextOf(wire::kCodeQuotePage));
}

TEST_F(MarketServerTest, AnAcceptThatFailsIsTriedAgainOnceDescriptorsAreFree) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "under AddressSanitizer and UndefinedBehaviorSanitizer the server's sanitizer runtime needs "
                        "descriptors of its own (its check of a vtable pointer opens a pipe to probe the memory), so "
                        "without a free one it reports a false invalid vptr and ends the server";
    // The server runs out of file descriptors: its limit is the lowest descriptor it has free.
    const pid_t pid = server.Pid();
    std::set<int> open;
    for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        open.insert(std::stoi(e.path().filename().string()));
    int lowestFree = 0;
    while (open.count(lowestFree))
        ++lowestFree;
    rlimit saved{};
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, nullptr, &saved), 0);
    const rlimit tight{static_cast<rlim_t>(lowestFree), saved.rlim_max};
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &tight, nullptr), 0);
    {
        // The kernel takes the connection; the server cannot accept it.
        MarketClient refused(server.Port("market_demo"));
        ASSERT_TRUE(refused.Connected());
        wire::HelloMessage h;
        h.cSide = wire::kSideMarket;
        ASSERT_TRUE(refused.Send(h));
        EXPECT_FALSE(refused.Next(1500)) << "accepted with no descriptor free";
    }
    ASSERT_EQ(prlimit(pid, RLIMIT_NOFILE, &saved, nullptr), 0);
    EXPECT_NE(Log().find("Market: accepting on port " + std::to_string(server.Port("market_demo")) + " failed"),
              std::string::npos);
    // The port serves again without a restart.
    MarketClient again(server.Port("market_demo"));
    ASSERT_TRUE(again.Connected());
    EXPECT_TRUE(again.Hello());
    EXPECT_TRUE(again.Send(wire::LoginMessage{"31000001"}, 1));
    EXPECT_TRUE(again.NextOf(wire::kCodeDictionary, 5000));
}

TEST_F(MarketServerTest, ALoginNameIsLoggedOnOneLineAndUnknownCodesOnce) {
    auto c = std::make_unique<MarketClient>(server.Port("market_demo"));
    ASSERT_TRUE(c->Hello());
    ASSERT_TRUE(c->Send(wire::LoginMessage{"eve\n2026-03-02 08:00:00.000 [1] forged"}, 1));
    ASSERT_TRUE(c->NextOf(wire::kCodeDictionary));
    wire::SubscribeMessage unknown;
    for (int i = 0; i < 128; ++i)
        unknown.codes.push_back(900000 + i);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(c->Send(unknown));
    // The answer to a later request shows the subscriptions were read.
    wire::QuoteListMessage list;
    list.nId = 3;
    list.items = {{static_cast<std::int32_t>(kGold), 0x080301}};
    ASSERT_TRUE(c->Send(list, 3));
    ASSERT_TRUE(c->NextOf(wire::kCodeQuotePage));
    const std::string log = Log();
    EXPECT_NE(log.find("login of eve\\n2026-03-02 08:00:00.000 [1] forged from"), std::string::npos);
    EXPECT_EQ(log.find("\n2026-03-02 08:00:00.000 [1] forged"), std::string::npos);
    size_t lines = 0;
    for (size_t at = log.find("subscription of 128 unknown codes"); at != std::string::npos;
         at = log.find("subscription of 128 unknown codes", at + 1))
        ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(ServerLog::kLinesPerKindPerMinute));
}

TEST_F(MarketServerTest, AClientFrameOverItsCapOrTooSlowToArriveClosesItsConnection) {
    auto good = LoggedIn();
    // A quote list of 70 KiB: far more than a client ever sends, far less than the wire's own cap.
    auto big = LoggedIn(wire::kSideTradeData);
    std::vector<std::uint8_t> huge = RawFrame(wire::kCodeQuoteListRequest, std::vector<std::uint8_t>(70 * 1024, 0));
    huge.resize(64); // the length alone closes it: the rest never needs to come
    ASSERT_TRUE(big->SendBytes(huge));
    EXPECT_TRUE(big->ClosedByPeer());
    // Half a frame, and nothing more.
    auto slow = LoggedIn(wire::kSideTradeData);
    const auto bytes = wire::EncodeFrame(LargeBars(1, kGold), 1);
    ASSERT_TRUE(slow->SendBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8)));
    EXPECT_FALSE(slow->ClosedByPeer(3000));
    EXPECT_TRUE(slow->ClosedByPeer(5000));
    // The other connection is served as before.
    wire::QuoteListMessage list;
    list.nId = 3;
    list.items = {{static_cast<std::int32_t>(kGold), 0x080301}};
    ASSERT_TRUE(good->Send(list, 3));
    EXPECT_TRUE(good->NextOf(wire::kCodeQuotePage));
}

// 300 connections that say hello and never log in (more than the 256 places) shut no client out: a client that
// logs in is served three times while they are held, and each of them is closed by the login deadline (10 s) or
// to make room for a newcomer.
// Before, they took every one of the 256 places and the next client was closed at once.
TEST_F(MarketServerTest, ConnectionsThatNeverLogInShutNoClientOut) {
    std::vector<std::unique_ptr<MarketClient>> idle;
    for (int i = 0; i < 300; ++i) {
        idle.push_back(std::make_unique<MarketClient>(server.Port("market_demo")));
        ASSERT_TRUE(idle.back()->Connected());
        ASSERT_TRUE(idle.back()->Hello());
    }
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        LoggedIn();
    int closed = 0;
    for (const auto& c : idle) {
        const auto left = std::chrono::seconds(20) - (std::chrono::steady_clock::now() - started);
        closed += c->ClosedByPeer(static_cast<int>(
                      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count())))
                      ? 1
                      : 0;
    }
    EXPECT_EQ(closed, 300);
}

// The market login carries no credential, so a crowd that logs in first holds places a terminal cannot claim by
// right: the newest login wins instead. 256 trade-side connections logged in (every place) keep no terminal out:
// three market logins are each served up to the dictionary, and each ends one session of the crowd, the oldest.
// Before, the crowd's 256 sessions kept the terminal's login out for as long as they stayed.
TEST_F(MarketServerTest, ACrowdHoldingEveryPlaceKeepsNoTerminalOut) {
    std::vector<std::unique_ptr<MarketClient>> crowd;
    for (size_t i = 0; i < MarketServer::kMaxConnections; ++i) {
        crowd.push_back(LoggedIn(wire::kSideTradeData));
        ASSERT_FALSE(HasFailure()) << "crowd login " << i;
    }
    std::vector<std::unique_ptr<MarketClient>> terminals;
    for (int i = 0; i < 3; ++i) {
        terminals.push_back(LoggedIn());
        ASSERT_FALSE(HasFailure()) << "terminal login " << i;
        EXPECT_TRUE(crowd[i]->ClosedByPeer(10000)) << i;
    }
    int closed = 0;
    for (size_t i = 3; i < crowd.size(); ++i)
        closed += crowd[i]->ClosedByPeer(0) ? 1 : 0;
    EXPECT_EQ(closed, 0);
}
