// The market clock that tools/run-demo.sh starts the demo platform on: at a closed hour (a holiday, a weekend, the
// daily break) the platform's clock runs ahead from the metals' next open and says so, so an order through the
// session library is dealt; at an open hour it is the real clock; and a later start never takes it back behind the
// time the platform already ran to.

#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <json/json.h>

#include "ServerLog.h"
#include "ServerOptions.h"
#include "Store.h"
#include "TradeClient.h"
#include "platform/Encoding.h"
#include "support/DemoServer.h"
#include "support/PlatformStore.h"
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

// The engine time the platform's store holds (0: none).
std::int64_t StoredEngineTime(const std::filesystem::path& dataDir) {
    std::int64_t t = 0;
    PlatformDatabase(dataDir / "platform.db")
        .Query("SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'engine_time'",
               [&](sqlite3_stmt* st) { t = sqlite3_column_int64(st, 0); });
    return t;
}

void PlantEngineTime(const std::filesystem::path& dataDir, std::int64_t t) {
    ServerLog log;
    Store store(log);
    std::string error;
    ASSERT_TRUE(store.Open(dataDir / "platform.db", error)) << error;
    store.SetMeta("engine_time", std::to_string(t));
    store.Close();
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
// trade engine's time never goes back, so the clock goes on from where the platform stopped, and says so. The stop
// stores the time the platform ran to; then the stored time is moved an hour on, as a platform that traded for an
// hour leaves it, so that a start which took the clock back by less than a minute, or to the open, or ignored the
// stored time, is seen.
TEST(MarketClock, AStartAfterTheClockRanAheadGoesOnFromWhereThePlatformStopped) {
    DemoServer first(OnTheMarketClockAt("2026-03-07T10:00:00Z"));
    std::string error;
    ASSERT_TRUE(first.Start(&error)) << error;
    ASSERT_TRUE(trade_test::FreezeGold(first, kMarketClockBid));
    ASSERT_EQ(BuyGoldOnTheMarketClock(first), 0u);
    const std::int64_t ranTo = PlatformClockNow(first);
    EXPECT_EQ(first.Stop(), 0);
    const std::int64_t stored = StoredEngineTime(first.DataDir());
    EXPECT_GE(stored, ranTo) << "the stop left the stored time behind the clock";
    const std::int64_t traded = stored + 3600;
    PlantEngineTime(first.DataDir(), traded);

    // Sunday 8 March 21:30 UTC is before the open the first start ran from: the real clock would take it back.
    DemoServer second(OnTheMarketClockAt("2026-03-08T21:30:00Z", first.DataDir()));
    ASSERT_TRUE(second.Start(&error)) << error;
    const std::int64_t now = PlatformClockNow(second);
    EXPECT_GE(now, traded) << "the clock went back";
    EXPECT_LT(now, traded + 60) << "the clock went on from somewhere else";
    const std::string said = second.StandardError();
    EXPECT_NE(said.find("goes on from where it stopped"), std::string::npos) << said;
    EXPECT_EQ(said.find("the market is closed at the real time"), std::string::npos) << said;
    ASSERT_TRUE(trade_test::FreezeGold(second, kMarketClockBid));
    ASSERT_EQ(BuyGoldOnTheMarketClock(second), 0u);
    EXPECT_EQ(second.Stop(), 0);
    std::int64_t dealt = 0;
    PlatformDatabase(first.DataDir() / "platform.db").Query("SELECT MAX(time) FROM deals", [&](sqlite3_stmt* st) {
        dealt = sqlite3_column_int64(st, 0);
    });
    EXPECT_GE(dealt, traded);
}

// The real clock on a folder the market clock ran ahead goes on from where the platform stopped and says so: a
// pending order placed ahead is dealt when the price reaches it. Before, the engine waited in silence for the real
// time to catch up with the stored one (for as long as the market clock had run ahead) while market orders dealt.
TEST(MarketClock, ARealClockStartAfterTheMarketClockRanAheadGoesOnFromWhereThePlatformStopped) {
    const std::int64_t ahead = (std::time(nullptr) / 86400 + 3) * 86400 + 10 * 3600;
    DemoServer::Options options = OnTheMarketClockAt(std::to_string(ahead));
    DemoServer first(options);
    std::string error;
    ASSERT_TRUE(first.Start(&error)) << error;
    ASSERT_TRUE(trade_test::FreezeGold(first, kMarketClockBid));
    {
        trade_test::Client c(first.Port("trade_demo"));
        const std::uint32_t user = trade_test::LogIn(c, "31000001", "demo0001");
        ASSERT_NE(user, 0u);
        auto limit = trade_test::BuyGold(user, wire::kOrderTypeLimit, 0.1, 5);
        limit.order.price = kMarketClockBid - 10.0;
        limit.order.Type = 2;
        c.Send(limit, 5);
        ASSERT_FALSE(c.Until(wire::kCodeOrderAdd).empty());
    }
    const std::int64_t ranTo = PlatformClockNow(first);
    EXPECT_EQ(first.Stop(), 0);

    options.dataDir = first.DataDir();
    options.extraArgs = {"--clock", "real"};
    DemoServer second(options);
    ASSERT_TRUE(second.Start(&error)) << error;
    EXPECT_GE(PlatformClockNow(second), ranTo) << "the real clock went back behind where the platform stopped";
    const std::string said = second.StandardError();
    EXPECT_NE(said.find("goes on from where it stopped"), std::string::npos) << said;
    trade_test::Client c(second.Port("trade_demo"));
    ASSERT_NE(trade_test::LogIn(c, "31000001", "demo0001"), 0u);
    ASSERT_TRUE(trade_test::FreezeGold(second, kMarketClockBid - 20.0));
    EXPECT_FALSE(c.Until(wire::kCodeDealAdd, std::chrono::seconds(15)).empty()) << "the pending order was not dealt";
    EXPECT_EQ(second.Stop(), 0);
}

// The terminal is told: while the clock runs moved ahead, every message login is pushed a notice in each of the
// terminal's languages (it keeps the one of its own) naming how far ahead and from when; at an open hour, none.
// Before, only the shell that started the platform said why every time the terminal showed was days ahead.
TEST(MarketClock, WhileTheClockIsMovedEveryLoginIsPushedANoticeInTheTerminalsLanguages) {
    const struct {
        const char* realTime;
        bool moved;
    } cases[] = {{"2026-12-26T01:32:00Z", true}, {"2026-03-03T10:00:00Z", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.realTime);
        DemoServer server(OnTheMarketClockAt(c.realTime));
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        const std::string sid = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
        trade_test::AddWebSession(server, "31000001", sid);
        for (int login = 0; login < 2; ++login) {
            trade_test::Client m(server.Port("message_demo"));
            wire::MessageLoginRequest r;
            r.strSessionId = sid;
            r.strLoginName = "31000001";
            r.strCompanyId = "1";
            r.strEnvironment = "demo";
            m.Send(r, 0);
            const auto answer = m.Until(wire::kCodeMessageLoginAnswer);
            ASSERT_FALSE(answer.empty());
            ASSERT_EQ(trade_test::Body<wire::MessageLoginAnswer>(answer.back())->cResult, 0);
            m.Send(wire::KeepAliveRequest{}, 7);
            std::map<std::string, std::string> said; // language -> title and text
            for (const wire::Frame& f : m.Until(wire::kCodeKeepAliveAnswer))
                if (const auto* push = trade_test::Body<wire::MessagePush>(f)) {
                    Json::Value json;
                    ASSERT_TRUE(Json::Reader().parse(push->strJson, json));
                    said[json["data"]["lang"].asString()] =
                        json["data"]["title"].asString() + " " + json["data"]["description"].asString();
                }
            if (!c.moved) {
                EXPECT_TRUE(said.empty());
                continue;
            }
            ASSERT_EQ(said.size(), 3u) << "login " << login;
            // Saturday 01:32 to the Sunday open at 23:00: 1 day 21 h 28 min.
            EXPECT_NE(said["en"].find("ahead of the real time by 1 day 21 h 28 min, from 2026-12-27 23:00:"),
                      std::string::npos)
                << said["en"];
            EXPECT_NE(said["zh_CN"].find("比真实时间快1天21小时28分钟，从 2026-12-27 23:00:"), std::string::npos)
                << said["zh_CN"];
            EXPECT_NE(said["zh_TW"].find("比真實時間快1天21小時28分鐘，從 2026-12-27 23:00:"), std::string::npos)
                << said["zh_TW"];
        }
        EXPECT_EQ(server.Stop(), 0);
    }
}

// The README's start command starts the platform on this clock unless asked for the real one. The script runs as it
// stands in a copy of the tree whose build steps do nothing and whose terminal is a stand-in that notes its
// arguments, in a network of its own (the script's platform takes the default ports); the platform it starts says
// which clock it runs on in its log, and the script stops it when the terminal ends.
TEST(MarketClock, TheDemoScriptStartsThePlatformOnTheMarketClock) {
    if (RunServerToEnd("/usr/bin/unshare", {"-rn", "true"}, std::filesystem::temp_directory_path()).status != 0)
        GTEST_SKIP() << "no network namespace of the test's own (unshare -rn) for the script's default ports";
    const std::filesystem::path tree = MakeTempFolder("tessera-run-demo");
    const std::filesystem::path app = tree / "build" / "app";
    std::filesystem::create_directories(tree / "tools" / "ci");
    std::filesystem::create_directories(tree / "bin");
    std::filesystem::create_directories(app);
    std::filesystem::copy_file(std::filesystem::path(TESSERA_SOURCE_DIR) / "tools" / "run-demo.sh",
                               tree / "tools" / "run-demo.sh");
    auto script = [](const std::filesystem::path& file, const std::string& body) {
        std::ofstream(file) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    };
    script(tree / "tools" / "ci" / "install-deps.sh", "exit 0\n");
    script(tree / "bin" / "cmake", "exit 0\n");
    script(app / "tessera", "echo \"$@\" > terminal-args\n");
    std::filesystem::create_symlink(DemoServer::Binary(), app / "tessera-server");
    struct Case {
        std::vector<std::string> args;
        const char* clock; // as the platform's log names it
    };
    for (const Case& c :
         {Case{{"--lang", "en"}, "market clock"}, Case{{"--real-clock", "--lang", "en"}, "real clock"}}) {
        SCOPED_TRACE(c.clock);
        std::error_code ec;
        std::filesystem::remove_all(app / "server-data", ec);
        std::vector<std::string> args = {"-rn", "sh", "-c",
                                         "ip link set lo up && PATH=\"" + (tree / "bin").string() +
                                             ":$PATH\" DISPLAY=:0 exec \"$0\" \"$@\"",
                                         (tree / "tools" / "run-demo.sh").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ServerRun run = RunServerToEnd("/usr/bin/unshare", args, tree);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        std::ifstream terminal(app / "terminal-args");
        std::string terminalArgs;
        std::getline(terminal, terminalArgs);
        EXPECT_EQ(terminalArgs, "--lang en") << "the terminal did not start with the script's other arguments";
        std::string log;
        for (const auto& entry : std::filesystem::directory_iterator(app / "server-data" / "log", ec)) {
            std::ifstream in(entry.path());
            log.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        EXPECT_NE(log.find(std::string("tessera-server starting: data ") + (app / "server-data").string()),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find(std::string(", ") + c.clock), std::string::npos) << log;
        EXPECT_NE(log.find("Stopped"), std::string::npos) << "the script left its platform running: " << log;
    }
    std::error_code ec;
    std::filesystem::remove_all(tree, ec);
}
