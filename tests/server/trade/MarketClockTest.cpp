// The market clock that tools/run-demo.sh starts the demo platform on: at a closed hour (a holiday, a weekend, the
// daily break) the platform's clock runs ahead from the metals' next open and says so, so an order through the
// session library is dealt; at an open hour it is the real clock; and a later start never takes it back behind the
// time the platform already ran to.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <json/json.h>

#include "ServerOptions.h"
#include "TradeClient.h"
#include "platform/Encoding.h"
#include "support/DemoServer.h"
#include "support/SessionClient.h"

namespace {

constexpr double kMarketClockBid = 2650.00;

std::int64_t UtcSecondsOf(const std::string& utc) {
    const auto t = ParseUtcTime(utc);
    return t ? *t : 0;
}

DemoServer::Options OnTheMarketClockAt(const std::string& realTime, const std::filesystem::path& dataDir = {}) {
    DemoServer::Options o;
    o.virtualClock = false;
    o.dataDir = dataDir;
    o.extraArgs = {"--clock", "market", "--start", realTime};
    return o;
}

// The platform's clock now, in seconds (the clock hook answers it without moving it).
std::int64_t PlatformClockNow(const DemoServer& server) {
    return server.Hook("clock")["now_ms"].asInt64() / 1000;
}

// One market buy of 0.1 gold lots; the platform's answer code (0: dealt).
std::uint32_t BuyGoldOnTheMarketClock(const DemoServer& server) {
    SessionClient client;
    EXPECT_TRUE(client.LogIn(static_cast<std::uint16_t>(server.Port("trade_demo")), u"31000001", u"demo0001"));
    client.SendMarketOrder(1, u"XAUUSD", 1, 0.1, kMarketClockBid + 1.0, 0);
    SimpleResponseInfo answer;
    EXPECT_TRUE(client.WaitAnswer(1, &answer, std::chrono::seconds(30))) << "no answer to the order";
    return answer.nResult;
}

} // namespace

TEST(MarketClock, AtAClosedHourTheMarketRunsFromItsNextOpenSaysSoAndDeals) {
    struct Case {
        const char* what;
        const char* realTime;
        const char* open; // the metals' next open, UTC
    };
    const Case cases[] = {
        {"Christmas Day, a holiday of the shipped calendar", "2026-12-25T12:00:00Z", "2026-12-27T23:00:00Z"},
        {"a Saturday in winter time", "2026-03-07T10:00:00Z", "2026-03-08T22:00:00Z"},
        {"the daily break on a Tuesday in winter time", "2026-02-03T22:30:00Z", "2026-02-03T23:00:00Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DemoServer server(OnTheMarketClockAt(c.realTime));
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        const std::int64_t now = PlatformClockNow(server);
        EXPECT_GE(now, UtcSecondsOf(c.open));
        EXPECT_LT(now, UtcSecondsOf(c.open) + 60) << "the clock runs at the real pace from the open";
        const std::string said = server.StandardError();
        EXPECT_NE(said.find("the market is closed at the real time"), std::string::npos) << said;
        EXPECT_NE(said.find("--clock real"), std::string::npos) << "the way back to the real clock is named: " << said;
        ASSERT_TRUE(trade_test::FreezeGold(server, kMarketClockBid));
        EXPECT_EQ(BuyGoldOnTheMarketClock(server), 0u) << "the order was refused on the market clock";
        EXPECT_EQ(server.Stop(), 0);
    }
}

TEST(MarketClock, AtAnOpenHourItIsTheRealClockAndSaysNothing) {
    DemoServer server(OnTheMarketClockAt("2026-03-03T10:00:00Z"));
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    const std::int64_t now = PlatformClockNow(server);
    EXPECT_GE(now, UtcSecondsOf("2026-03-03T10:00:00Z"));
    EXPECT_LT(now, UtcSecondsOf("2026-03-03T10:00:00Z") + 60);
    EXPECT_EQ(server.StandardError().find("the market is closed"), std::string::npos) << server.StandardError();
    EXPECT_EQ(server.Stop(), 0);
}

// A platform that ran ahead on a Saturday to the Sunday open, started again at a real time before that open: the
// trade engine's time never goes back, so the clock goes on from where the platform stopped.
TEST(MarketClock, AStartAfterTheClockRanAheadGoesOnFromWhereThePlatformStopped) {
    DemoServer first(OnTheMarketClockAt("2026-03-07T10:00:00Z"));
    std::string error;
    ASSERT_TRUE(first.Start(&error)) << error;
    ASSERT_TRUE(trade_test::FreezeGold(first, kMarketClockBid));
    ASSERT_EQ(BuyGoldOnTheMarketClock(first), 0u);
    const std::int64_t ranTo = PlatformClockNow(first);
    EXPECT_EQ(first.Stop(), 0);

    // Sunday 8 March 21:30 UTC is before the open the first start ran from: the real clock would take it back.
    DemoServer second(OnTheMarketClockAt("2026-03-08T21:30:00Z", first.DataDir()));
    ASSERT_TRUE(second.Start(&error)) << error;
    EXPECT_GE(PlatformClockNow(second), ranTo);
    ASSERT_TRUE(trade_test::FreezeGold(second, kMarketClockBid));
    EXPECT_EQ(BuyGoldOnTheMarketClock(second), 0u);
    EXPECT_EQ(second.Stop(), 0);
}

// The README's start command starts the platform on this clock unless asked for the real one.
TEST(MarketClock, TheDemoScriptStartsThePlatformOnTheMarketClock) {
    std::ifstream script(std::filesystem::path(TESSERA_SOURCE_DIR) / "tools" / "run-demo.sh");
    ASSERT_TRUE(script.good());
    std::stringstream text;
    text << script.rdbuf();
    EXPECT_NE(text.str().find("--clock \"$CLOCK\""), std::string::npos);
    EXPECT_NE(text.str().find("CLOCK=market"), std::string::npos);
    EXPECT_NE(text.str().find("\"--real-clock\""), std::string::npos);
}
