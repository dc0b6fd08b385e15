// 1,000 market orders through the session library, opens and closes in turn, with the demo platform killed
// (SIGKILL) half-way while an order is on its way and started again on the same folder and ports: afterwards every
// client sequence has exactly one order and one deal in the platform's store, and every answer the client received
// says it was done, the same order each time it was answered. Neither the server's log folder nor the library's log
// lines hold the password afterwards.

#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <json/json.h>

#include "TradeClient.h"
#include "libs/session/SessionPeer.h"
#include "platform/Encoding.h"
#include "support/DemoServer.h"
#include "support/PlatformStore.h"
#include "support/SessionClient.h"

namespace {

constexpr std::uint32_t kOrders = 1000;
constexpr std::uint32_t kKillAfter = 501; // an opening order: odd sequences open, even ones close
constexpr double kBid = 2650.00;

} // namespace

TEST(OrdersAcrossRestart, EveryOrderIsExecutedExactlyOnce) {
    std::string error;
    DemoServer first;
    ASSERT_TRUE(first.Start(&error)) << error;
    ASSERT_TRUE(trade_test::FreezeGold(first, kBid));
    const auto portsCopy = first.DataDir().parent_path() / "first-ports.json";
    {
        Json::Value ports(Json::objectValue);
        for (const auto& [name, port] : first.Ports())
            ports[name] = port;
        std::ofstream(portsCopy) << ports;
    }
    const auto port = static_cast<std::uint16_t>(first.Port("trade_demo"));

    sessiontest::LogCapture libraryLog;
    SessionClient client;
    ASSERT_TRUE(client.LogIn(port, u"31000001", u"demo0001"));
    std::unique_ptr<DemoServer> second;
    std::uint32_t orderOfOpen = 0;
    for (std::uint32_t seq = 1; seq <= kOrders; ++seq) {
        const bool open = seq % 2 == 1;
        std::uint32_t position = 0;
        if (!open) {
            position = client.PositionOfOrder(orderOfOpen);
            if (position == 0) { // opened just before the kill: its push was lost, the list names it
                ASSERT_TRUE(client.LoadPositions());
                position = client.PositionOfOrder(orderOfOpen);
            }
            ASSERT_NE(position, 0u) << "no position for the order of sequence " << seq - 1;
        }
        client.SendMarketOrder(seq, u"XAUUSD", 1, 0.1, kBid + 1.0, position);
        if (seq == kKillAfter) {
            first.Kill();
            ASSERT_TRUE(client.WaitLost(std::chrono::seconds(30)));
            DemoServer::Options again;
            again.dataDir = first.DataDir();
            again.extraArgs = {"--ports", portsCopy.string()};
            second = std::make_unique<DemoServer>(again);
            ASSERT_TRUE(second->Start(&error)) << error;
            ASSERT_EQ(second->Port("trade_demo"), port);
            ASSERT_TRUE(trade_test::FreezeGold(*second, kBid));
            ASSERT_TRUE(client.LogIn(port, u"31000001", u"demo0001")); // the library sends the order again
        }
        SimpleResponseInfo answer;
        ASSERT_TRUE(client.WaitAnswer(seq, &answer, std::chrono::seconds(30))) << "no answer to " << seq;
        ASSERT_EQ(answer.nResult, 0u) << "sequence " << seq << ": " << CStringToUtf8(answer.strComment);
        if (open)
            orderOfOpen = answer.nId;
    }
    ASSERT_EQ(second->Stop(), 0);

    const auto answers = client.Answers();
    EXPECT_EQ(answers.size(), kOrders);
    for (const auto& [seq, list] : answers)
        for (const SimpleResponseInfo& a : list) {
            EXPECT_EQ(a.nResult, 0u) << seq;
            EXPECT_EQ(a.nId, list.front().nId) << seq;
        }
    const auto stored = StoredOrdersAndDeals(first.DataDir() / "platform.db");
    EXPECT_EQ(stored.size(), kOrders);
    for (std::uint32_t seq = 1; seq <= kOrders; ++seq) {
        const auto it = stored.find(seq);
        ASSERT_NE(it, stored.end()) << "sequence " << seq << " never executed";
        EXPECT_EQ(it->second, std::make_pair(1, 1)) << "sequence " << seq << ": orders, deals";
    }

    std::string serverLog;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(first.DataDir() / "log")) {
        std::ifstream in(entry.path());
        serverLog += std::string((std::istreambuf_iterator<char>(in)), {});
    }
    EXPECT_NE(serverLog.find("31000001"), std::string::npos); // the logins are there, by name
    EXPECT_EQ(serverLog.find("demo0001"), std::string::npos);
    EXPECT_FALSE(libraryLog.Lines().empty());
    for (const auto& line : libraryLog.Lines())
        EXPECT_EQ(line.find("demo0001"), std::string::npos) << line;
}

// Eight market orders on their way at once when the platform dies: the fifth one's trade is committed and the
// process killed before any answer of it leaves (the crash_after_commit hook), the three after it may or may not have
// arrived, and a ninth is sent while the platform is down. After the restart on the same folder and ports and the
// library's re-login, every order is filled exactly once (one order and one deal per client sequence in the store),
// every answer of a sequence names the same order, and the positions the client lists are the platform's own.
TEST(OrdersAcrossRestart, EightOrdersInFlightAcrossACrashAfterCommit) {
    constexpr std::uint32_t kInFlight = 8;
    std::string error;
    DemoServer first;
    ASSERT_TRUE(first.Start(&error)) << error;
    ASSERT_TRUE(trade_test::FreezeGold(first, kBid));
    const auto portsCopy = first.DataDir().parent_path() / "first-ports.json";
    {
        Json::Value ports(Json::objectValue);
        for (const auto& [name, port] : first.Ports())
            ports[name] = port;
        std::ofstream(portsCopy) << ports;
    }
    const auto port = static_cast<std::uint16_t>(first.Port("trade_demo"));
    SessionClient client;
    ASSERT_TRUE(client.LogIn(port, u"31000001", u"demo0001"));
    Json::Value crash(Json::objectValue);
    crash["orders"] = 5;
    ASSERT_TRUE(first.Hook("crash_after_commit", crash)["ok"].asBool());

    for (std::uint32_t seq = 1; seq <= kInFlight; ++seq)
        client.SendMarketOrder(seq, u"XAUUSD", 1, 0.1, kBid + 1.0);
    ASSERT_TRUE(client.WaitLost(std::chrono::seconds(30)));
    first.Kill();                                                         // reaps the process that killed itself
    client.SendMarketOrder(kInFlight + 1, u"XAUUSD", 1, 0.1, kBid + 1.0); // the platform never receives this one

    DemoServer::Options again;
    again.dataDir = first.DataDir();
    again.extraArgs = {"--ports", portsCopy.string()};
    DemoServer second(again);
    ASSERT_TRUE(second.Start(&error)) << error;
    ASSERT_EQ(second.Port("trade_demo"), port);
    ASSERT_TRUE(trade_test::FreezeGold(second, kBid));
    ASSERT_TRUE(client.LogIn(port, u"31000001", u"demo0001")); // the library sends the unanswered orders again

    std::set<std::uint32_t> clientPositions;
    std::map<std::uint32_t, std::uint32_t> orderOfSeq;
    for (std::uint32_t seq = 1; seq <= kInFlight + 1; ++seq) {
        SimpleResponseInfo answer;
        ASSERT_TRUE(client.WaitAnswer(seq, &answer, std::chrono::seconds(30))) << "no answer to " << seq;
        EXPECT_EQ(answer.nResult, 0u) << "sequence " << seq << ": " << CStringToUtf8(answer.strComment);
        orderOfSeq[seq] = answer.nId;
    }
    for (const auto& [seq, list] : client.Answers())
        for (const SimpleResponseInfo& a : list)
            EXPECT_EQ(a.nId, list.front().nId) << "sequence " << seq << " answered with two orders";
    ASSERT_TRUE(client.LoadPositions());
    for (const auto& [seq, order] : orderOfSeq) {
        const std::uint32_t position = client.PositionOfOrder(order);
        EXPECT_NE(position, 0u) << "the client knows no position of sequence " << seq;
        clientPositions.insert(position);
    }
    Json::Value q(Json::objectValue);
    q["account_id"] = client.AccountId();
    const Json::Value state = second.Hook("account_state", q);
    ASSERT_TRUE(state["ok"].asBool()) << state;
    std::set<std::uint32_t> serverPositions;
    for (const Json::Value& p : state["positions"])
        serverPositions.insert(p["id"].asUInt());
    EXPECT_EQ(clientPositions, serverPositions);
    ASSERT_EQ(second.Stop(), 0);

    const auto stored = StoredOrdersAndDeals(first.DataDir() / "platform.db");
    EXPECT_EQ(stored.size(), kInFlight + 1);
    for (std::uint32_t seq = 1; seq <= kInFlight + 1; ++seq) {
        const auto it = stored.find(seq);
        ASSERT_NE(it, stored.end()) << "sequence " << seq << " never executed";
        EXPECT_EQ(it->second, std::make_pair(1, 1)) << "sequence " << seq << ": orders, deals";
    }
}
