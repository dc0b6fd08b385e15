// tessera-server as a process: its command line, ports, signals, folders and the determinism of its prices.

#include <sys/stat.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "DefaultPorts.h"
#include "MarketCatalog.h"
#include "MarketClient.h"
#include "ServerLog.h"
#include "Store.h"
#include "support/DemoServer.h"
#include "wire/MarketMessages.h"

namespace {

// A listening socket on a free loopback port, held while the object lives.
struct HeldPort {
    int fd = -1;
    int port = 0;
    HeldPort() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd, 1);
        socklen_t n = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
    }
    ~HeldPort() { close(fd); }
};

struct TempFolder {
    std::filesystem::path path = MakeTempFolder("tessera-test");
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

Json::Value Symbol(const char* name) {
    Json::Value v(Json::objectValue);
    v["symbol"] = name;
    return v;
}

Json::Value Advance(std::int64_t ms) {
    Json::Value v(Json::objectValue);
    v["advance_ms"] = Json::Int64(ms);
    return v;
}

} // namespace

TEST(ServerProcessTest, HelpAndMalformedCommandLines) {
    TempFolder cwd;
    const ServerRun help = RunServerToEnd(DemoServer::Binary(), {"--help"}, cwd.path);
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--data", "--ports", "--ports-file", "--seed", "--clock", "--start", "--test-hooks",
                               "--log-level"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;

    const struct {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{"--port-base", "100"}, "unknown option --port-base"},
        {{"--clock", "fast"}, "--clock takes real or virtual"},
        {{"--start", "2026-03-02T08:00:00Z"}, "virtual clock only"},
        {{"--clock", "virtual", "--start", "yesterday"}, "--start takes a UTC time"},
        {{"--seed", "-3"}, "--seed needs a number"},
        {{"--log-level", "9"}, "--log-level takes 0 to 5"},
        {{"--data"}, "--data needs a value"},
    };
    for (const auto& c : bad) {
        const ServerRun run = RunServerToEnd(DemoServer::Binary(), c.args, cwd.path);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path));
}

TEST(ServerProcessTest, APortInUseStopsTheStartWithStatusOne) {
    TempFolder dir;
    HeldPort held, free1, free2;
    const int freeA = free1.port, freeB = free2.port;
    {
        // Release the two others so only the held one is taken.
        HeldPort* frees[] = {&free1, &free2};
        for (HeldPort* f : frees) {
            close(f->fd);
            f->fd = -1;
        }
    }
    const std::filesystem::path ports = dir.path / "earlier.json";
    std::ofstream(ports) << "{\"market_demo\": " << freeA << ", \"market_real\": " << held.port
                         << ", \"hooks\": " << freeB << "}\n";
    const ServerRun run = RunServerToEnd(DemoServer::Binary(),
                                         {"--ports", ports.string(), "--data", (dir.path / "data").string(),
                                          "--test-hooks", "--clock", "virtual"},
                                         dir.path);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("port " + std::to_string(held.port) + " (market_real)"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("in use"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("ready"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "data" / "ports.json"));

    // A ports file without a port for a listener is a broken configuration.
    std::ofstream(ports, std::ios::trunc) << "{\"market_demo\": " << freeA << "}\n";
    const ServerRun partial = RunServerToEnd(
        DemoServer::Binary(), {"--ports", ports.string(), "--data", (dir.path / "data").string()}, dir.path);
    EXPECT_EQ(partial.status, 2);
    EXPECT_NE(partial.err.find("names no port for market_real"), std::string::npos) << partial.err;

    // One nested deeper than the JSON reader goes is no ports file either.
    std::ofstream(ports, std::ios::trunc) << "{\"market_demo\": " << std::string(1000, '[') << std::string(1000, ']')
                                          << "}\n";
    const ServerRun deep = RunServerToEnd(
        DemoServer::Binary(), {"--ports", ports.string(), "--data", (dir.path / "data").string()}, dir.path);
    EXPECT_EQ(deep.status, 2);
    EXPECT_NE(deep.err.find("is not a JSON object of names and ports"), std::string::npos) << deep.err;
}

TEST(ServerProcessTest, StartsReadyAndStopsOnSigtermWithItsDataFolderPrivate) {
    TempFolder data;
    const std::filesystem::path dataDir = data.path / "server";
    DemoServer::Options o;
    o.dataDir = dataDir;
    DemoServer server(o);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    for (const char* name : {"market_demo", "market_real", "hooks"}) {
        EXPECT_GT(server.Port(name), 0) << name;
        EXPECT_NE(server.Port(name), DefaultPort(name));
    }
    EXPECT_EQ(std::filesystem::status(dataDir).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_TRUE(std::filesystem::exists(dataDir / "platform.db"));
    ASSERT_TRUE(std::filesystem::exists(dataDir / "log"));
    EXPECT_FALSE(std::filesystem::is_empty(dataDir / "log"));
    EXPECT_EQ(server.Stop(), 0);
}

// A data folder that exists already, open to everyone, is made private at the start, and what the server writes in
// it (the database, its journal, the logs, the ports file) is its user's alone whatever the umask.
// Before, the folder kept its mode and the files followed the umask (0644).
// An existing folder keeps its mode (before, a shared sticky 1777 folder became 1700); what the platform writes in
// it is private.
TEST(ServerProcessTest, AnExistingDataFolderKeepsItsModeAndEveryFileInItIsPrivate) {
    TempFolder data;
    const std::filesystem::path dataDir = data.path / "open";
    std::filesystem::create_directories(dataDir);
    const auto shared = std::filesystem::perms::all | std::filesystem::perms::sticky_bit;
    std::filesystem::permissions(dataDir, shared, std::filesystem::perm_options::replace);
    const mode_t previous = umask(022);
    DemoServer::Options o;
    o.dataDir = dataDir;
    DemoServer server(o);
    std::string error;
    const bool started = server.Start(&error);
    umask(previous);
    ASSERT_TRUE(started) << error;
    EXPECT_EQ(std::filesystem::status(dataDir).permissions() & std::filesystem::perms::mask, shared);
    int files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dataDir)) {
        ++files;
        const auto open =
            e.status().permissions() & (std::filesystem::perms::group_all | std::filesystem::perms::others_all);
        EXPECT_EQ(open, std::filesystem::perms::none) << e.path();
    }
    EXPECT_GE(files, 3);
    EXPECT_EQ(server.Stop(), 0);
}

TEST(ServerProcessTest, ASigtermClosesEveryServersListenersAndConnectionsBeforeThePoolEnds) {
    DemoServer server;
    ASSERT_TRUE(server.Start());
    // A logged-in market client with an answer held back for ten minutes, and connections past their hello to the
    // trade and message ports: each server has listeners and connections, the market one a timer too, to end.
    MarketClient market(server.Port("market_demo"));
    ASSERT_TRUE(market.Hello());
    ASSERT_TRUE(market.Send(wire::LoginMessage{"31000001"}, 1));
    ASSERT_TRUE(market.NextOf(wire::kCodeDictionary));
    Json::Value delay(Json::objectValue);
    delay["request"] = "bar_request";
    delay["delay_ms"] = 600000;
    ASSERT_TRUE(server.Hook("market_delay", delay)["ok"].asBool());
    wire::BarRequest bars;
    bars.nId = 9;
    bars.nCodeId = static_cast<std::int32_t>(PackCodeText("101"));
    bars.nPeriod = 1;
    bars.sCount = 10;
    ASSERT_TRUE(market.Send(bars, 9));
    std::vector<std::unique_ptr<MarketClient>> sessions;
    for (const char* port : {"trade_demo", "message_demo", "trade_real", "message_real"}) {
        sessions.push_back(std::make_unique<MarketClient>(server.Port(port)));
        ASSERT_TRUE(sessions.back()->Hello(wire::kSideSession)) << port; // taken by the server
    }
    const std::filesystem::path log = server.DataDir() / "log";

    EXPECT_EQ(server.Stop(), 0);
    for (const auto& c : sessions)
        EXPECT_TRUE(c->ClosedByPeer(100));
    std::string text;
    for (const auto& e : std::filesystem::directory_iterator(log)) {
        std::ifstream in(e.path());
        text.append(std::istreambuf_iterator<char>(in), {});
    }
    // Each server's Stop ran, and the pool ended by running out of work: nothing was left open or pending.
    EXPECT_NE(text.find("Market: stopped, connections closed: 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Message: stopped, connections closed: 2"), std::string::npos) << text;
    EXPECT_NE(text.find("Stop: every listener, connection and timer ended in"), std::string::npos) << text;
    EXPECT_EQ(text.find("work still pending"), std::string::npos) << text;
}

TEST(ServerProcessTest, ARunInAnEmptyWorkingFolderLeavesItEmpty) {
    TempFolder cwd;
    DemoServer::Options o;
    o.workDir = cwd.path;
    DemoServer server(o);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    EXPECT_TRUE(server.Hook("clock", Advance(5000))["ok"].asBool());
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path));
}

TEST(ServerProcessTest, TheSameSeedAndClockGiveTheSamePricesAcrossServersAndRestarts) {
    const char* symbols[] = {"XAUUSD", "XAGUSD", "EURUSD", "USDJPY", "HK50", "USDCNY"};
    auto prices = [&](DemoServer& s) {
        std::vector<std::string> out;
        for (int step = 0; step < 3; ++step) {
            EXPECT_TRUE(s.Hook("clock", Advance(37000))["ok"].asBool());
            for (const char* sym : symbols) {
                const Json::Value q = s.Hook("price", Symbol(sym));
                EXPECT_TRUE(q["ok"].asBool()) << q.toStyledString();
                out.push_back(std::string(sym) + " " + q["time"].asString() + " " + q["bid"].asString() + " " +
                              q["ask"].asString() + " " + q["index"].asString());
            }
        }
        return out;
    };
    DemoServer a, b;
    DemoServer::Options other;
    other.seed = 2;
    DemoServer c(other);
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    ASSERT_TRUE(c.Start());
    const auto pa = prices(a);
    EXPECT_EQ(pa, prices(b));
    EXPECT_NE(pa, prices(c));

    // A price override survives a crash: kill -9 and a restart on the same folder give the same prices.
    Json::Value set = Symbol("XAUUSD");
    set["bid"] = 2700.55;
    ASSERT_TRUE(a.Hook("price", set)["ok"].asBool());
    a.Hook("clock", Advance(90000));
    const Json::Value before = a.Hook("price", Symbol("EURUSD"));
    const Json::Value goldBefore = a.Hook("price", Symbol("XAUUSD"));
    a.Kill();
    DemoServer::Options same;
    same.dataDir = a.DataDir();
    same.start = "2026-03-02T08:03:21Z"; // where a stood: 08:00:00 + 3 x 37 s + 90 s
    DemoServer restarted(same);
    ASSERT_TRUE(restarted.Start());
    const Json::Value after = restarted.Hook("price", Symbol("EURUSD"));
    const Json::Value goldAfter = restarted.Hook("price", Symbol("XAUUSD"));
    EXPECT_EQ(before["bid"], after["bid"]);
    EXPECT_EQ(before["index"], after["index"]);
    EXPECT_EQ(goldBefore["bid"], goldAfter["bid"]);
    EXPECT_EQ(goldBefore["index"], goldAfter["index"]);
}

TEST(ServerProcessTest, ADamagedDatabaseIsMovedAsideAndAFreshOneUsed) {
    TempFolder data;
    const std::filesystem::path dir = data.path / "d";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "platform.db", std::ios::binary) << std::string(8192, 'x');
    DemoServer::Options o;
    o.dataDir = dir;
    DemoServer server(o);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    EXPECT_TRUE(server.Hook("price", Symbol("XAUUSD"))["ok"].asBool());
    EXPECT_EQ(server.Stop(), 0);
    bool aside = false;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        aside = aside || e.path().filename().string().rfind("platform.db.bad-", 0) == 0;
    EXPECT_TRUE(aside);
    std::string log;
    for (const auto& e : std::filesystem::directory_iterator(dir / "log")) {
        std::ifstream in(e.path());
        log.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(log.find("fails its integrity check"), std::string::npos) << log;
}

TEST(ServerProcessTest, ABrokenFixtureOrVisitorFileStopsTheStartNamingFileAndLine) {
    const std::string deepDigits = "\"digits\": " + std::string(1000, '[') + std::string(1000, ']');
    const struct {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    } cases[] = {
        {"server/calendar.json", "\"winter\": [\"23:00\", \"22:00\"]", "\"winter\": [\"24:00\", \"22:00\"]",
         "server/calendar.json:5: a time of day \"HH:MM\" is expected"},
        {"server/instruments.json", "\"digits\": 3", "\"digits\": 3,,", "server/instruments.json:4: not valid JSON"},
        // Nested deeper than the JSON reader goes: the reader names no line.
        {"server/instruments.json", "\"digits\": 3", deepDigits.c_str(), "server/instruments.json: not valid JSON"},
        {"server/accounts.json", "\"group\": 2, \"user_name\": \"Demo One\"", "\"group\": 1, \"user_name\": \"Demo One\"",
         "server/accounts.json:13: group 1 is not a group of the real environment"},
        {"config/visitor.ini", "Password=guest888", "Password=Guest 888", "config/visitor.ini:5: [Visitor] Password"},
    };
    for (const auto& c : cases) {
        TempFolder program;
        std::filesystem::copy_file(DemoServer::Binary(), program.path / "tessera-server");
        std::filesystem::create_directories(program.path / "config");
        std::filesystem::copy(DemoServer::ProgramDir() / "server", program.path / "server");
        std::filesystem::copy_file(DemoServer::ProgramDir() / "config" / "visitor.ini",
                                   program.path / "config" / "visitor.ini");
        const std::filesystem::path target = program.path / c.file;
        std::ifstream in(target);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.file << ": " << c.from;
        text.replace(at, std::strlen(c.from), c.to);
        std::ofstream(target, std::ios::trunc) << text;

        const ServerRun run = RunServerToEnd(program.path / "tessera-server",
                                             {"--ports", "auto", "--data", (program.path / "data").string()},
                                             program.path);
        EXPECT_EQ(run.status, 2) << c.file;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(program.path / "data" / "platform.db")) << c.file;
    }
}

TEST(ServerProcessTest, TheFirstSeedStaysWithTheDataFolder) {
    TempFolder data;
    DemoServer::Options o;
    o.dataDir = data.path / "d";
    std::string first;
    {
        DemoServer server(o);
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(server.Hook("clock", Advance(37000))["ok"].asBool());
        first = server.Hook("price", Symbol("XAUUSD"))["bid"].asString();
        EXPECT_EQ(server.Stop(), 0);
    }
    o.seed = 2;
    DemoServer again(o);
    ASSERT_TRUE(again.Start());
    ASSERT_TRUE(again.Hook("clock", Advance(37000))["ok"].asBool());
    EXPECT_EQ(again.Hook("price", Symbol("XAUUSD"))["bid"].asString(), first);
    EXPECT_NE(again.StandardError().find("prices come from seed 1; --seed 2 is not used"), std::string::npos)
        << again.StandardError();
    // The reset hook fills the database again and keeps the seed.
    ASSERT_TRUE(again.Hook("reset")["ok"].asBool());
    EXPECT_EQ(again.Stop(), 0);
    DemoServer third(o);
    ASSERT_TRUE(third.Start());
    EXPECT_NE(third.StandardError().find("prices come from seed 1"), std::string::npos);
}

TEST(ServerProcessTest, AStoredNumberThatIsNotOneStopsTheStartWithItsReason) {
    for (const char* key : {"price_origin", "seed"}) {
        TempFolder data;
        DemoServer::Options o;
        o.dataDir = data.path / "d";
        {
            DemoServer server(o);
            ASSERT_TRUE(server.Start());
            EXPECT_EQ(server.Stop(), 0);
        }
        {
            std::string error;
            ServerLog log;
            Store store(log);
            ASSERT_TRUE(store.Open(o.dataDir / "platform.db", error)) << error;
            store.SetMeta(key, "12abc");
            store.Close();
        }
        const ServerRun run = RunServerToEnd(
            DemoServer::Binary(),
            {"--ports", "auto", "--data", o.dataDir.string(), "--ports-file", (data.path / "ports.json").string()},
            data.path);
        EXPECT_EQ(run.status, 2) << key;
        EXPECT_NE(run.err.find("is not a number"), std::string::npos) << key << ": " << run.err;
    }
}

// A data folder in a folder other local users write to (a shared sticky one, as the docs allow): what another user
// planted under a name the platform writes is never written through. A log folder of another user's (with the day's
// log a link to a private file of the server's user) or a link where the database goes stops the start with status 2
// and a message naming it; a link planted in the platform's own log folder is left alone and the lines go to standard
// error. The linked file stays as it was (before, the platform appended its log to it, peers' text included).
TEST(ServerProcessTest, WhatAnotherUserPlantedInTheDataFolderIsNeverWrittenThrough) {
    TempFolder dir;
    const std::filesystem::path shared = dir.path / "shared", victim = dir.path / "private.txt";
    std::ofstream(victim) << "the server user's own\n";
    ::chmod(victim.c_str(), 0600);
    const std::string before = "the server user's own\n";
    const std::time_t now = std::time(nullptr);
    std::tm day{};
    gmtime_r(&now, &day);
    char dayLog[16];
    std::strftime(dayLog, sizeof dayLog, "%Y%m%d.log", &day);
    const uid_t nobody = 65534;

    const struct {
        const char* what;
        std::function<bool()> plant; // false: the case cannot be set up here
        int status;
        const char* said;
    } kCases[] = {
        {"another user's log folder",
         [&] {
             std::filesystem::create_directory(shared / "log");
             ::chmod((shared / "log").c_str(), 0777);
             std::filesystem::create_symlink(victim, shared / "log" / dayLog);
             return ::lchown((shared / "log" / dayLog).c_str(), nobody, nobody) == 0 &&
                    ::chown((shared / "log").c_str(), nobody, nobody) == 0;
         },
         2, "belongs to another user (uid 65534); remove it or start with another --data folder"},
        {"a link where the database goes",
         [&] {
             std::filesystem::create_symlink(victim, shared / "platform.db");
             return true;
         },
         2, "platform.db is a link; remove it"},
        {"a link in the platform's own log folder",
         [&] {
             std::filesystem::create_directory(shared / "log");
             ::chmod((shared / "log").c_str(), 0700);
             std::filesystem::create_symlink(victim, shared / "log" / dayLog);
             return true;
         },
         0, "is a link; the day's lines go to standard error"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(shared);
        std::filesystem::create_directory(shared);
        std::filesystem::permissions(shared, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
        if (!c.plant()) {
            std::filesystem::remove_all(shared);
            GTEST_SKIP() << "another user's folder cannot be made here (not run as root)";
        }
        ServerRun run;
        if (c.status == 0) {
            DemoServer::Options o;
            o.dataDir = shared;
            DemoServer server(o);
            std::string error;
            ASSERT_TRUE(server.Start(&error)) << error;
            EXPECT_EQ(server.Stop(), 0);
            run.status = 0;
            run.err = server.StandardError();
        } else {
            run = RunServerToEnd(DemoServer::Binary(), {"--ports", "auto", "--data", shared.string()}, dir.path);
            EXPECT_EQ(run.out.find("ready"), std::string::npos);
        }
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), before);
    }
    std::filesystem::remove_all(shared);
}
