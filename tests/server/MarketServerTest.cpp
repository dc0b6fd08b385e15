// The market server over the wire: start-up order, pages and quote lists, pushes of the subscribed codes, bars,
// ticks and time-share, cancelled requests, malformed frames and the market hooks. Each test runs its own server on
// free ports with a virtual clock (Monday 2026-03-02 08:00 UTC, winter time).

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "MarketCatalog.h"
#include "MarketClient.h"
#include "support/DemoServer.h"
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
        {35, -10, kStart + 30 + 500, 10, kStart + 60},           // one minute, forming bar newest
        {1, -3, kStart + 30 + 500, 3, kStart + 300},              // five minutes
        {4, -2, kStart + 30 + 500, 2, kStart + 3600},             // sixty minutes
        {5, -2, kStart + 30 + 500, 2, kStart - 8 * 3600},         // days: Friday before and Monday
        {35, 5, kStart - 600, 5, kStart - 600 + 240},             // forward from a start
        {35, -4, kStart - 120, 4, kStart - 120},                  // an edge time in the past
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
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } bad[] = {
        {"unknown code", {6, 0, 0, 0, 0x34, 0x12, 0, 0, 0, 0}},
        {"oversized length", {0xFF, 0xFF, 0xFF, 0x7F, 0x01, 0x60, 0, 0, 0, 0}},
        {"truncated field", {7, 0, 0, 0, 0x01, 0x60, 0, 0, 0, 0, 5}},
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
