// Market-order round trips through the session library against a tessera-server of its own (free ports, its real
// store: WAL, one transaction an order), from handing the orders to the session (PendOrders) to their simple responses.
// Goals: at least 3,000 a second one at a time (OrderRoundTrip) and 20,000 a second with 8 orders on their way at once
// (OrdersInFlight: rounds of 8 handed over together). Orders open and close a position in turn, so the account never
// reaches its limit of open items. Each round pays the spread: the shipped balance lasts some 20,000 rounds, so the
// platform is first reset with the account's balance raised (the reset hook's fixture), and long runs measure orders,
// not refusals for want of money.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include <json/reader.h>

#include "support/DemoServer.h"
#include "support/SessionClient.h"
#include "wire/WireLog.h"

namespace {

constexpr double kBid = 2650.00;
constexpr const char* kAccount = "31000001";
constexpr double kBalance = 1e10; // a million times what a round costs

DemoServer::Options QuietServer() {
    DemoServer::Options options;
    options.extraArgs = {"--log-level", "1"}; // the server's own log lines would weigh on the figures
    return options;
}

// The shipped accounts with the benchmark's account holding kBalance, for the reset hook; false when the shipped
// file does not name the account.
bool FundTheAccount(const DemoServer& server) {
    std::ifstream in(DemoServer::ProgramDir() / "server" / "accounts.json");
    Json::Value shipped;
    if (!Json::Reader().parse(in, shipped))
        return false;
    Json::Value body(Json::objectValue);
    body["fixture"]["accounts"] = shipped["accounts"];
    bool found = false;
    for (Json::Value& account : body["fixture"]["accounts"])
        if (account["number"].asString() == kAccount) {
            account["balance"] = kBalance;
            found = true;
        }
    return found && server.Hook("reset", body)["ok"].asBool();
}

struct Platform {
    DemoServer server{QuietServer()};
    SessionClient client;
    std::uint32_t nextSeq = 1;
    bool ready = false;

    Platform() {
        wire::SetLogSink([](int, const char*) {}); // the session's own lines would swamp the figures
        ready = server.Start() && FundTheAccount(server) && server.FreezePrice("XAUUSD", kBid) &&
                client.LogIn(static_cast<std::uint16_t>(server.Port("trade_demo")), u"31000001", u"demo0001");
    }
};

Platform& Shared() {
    static Platform platform;
    return platform;
}

// One lane of orders: opens, then closes what it opened.
struct Lane {
    std::uint32_t openOrder = 0; // 0: the next order opens
    std::uint32_t seq = 0;       // the order on its way
};

// The lane's next order.
ZEP4_DATA_ORDER Next(Platform& p, Lane& lane) {
    lane.seq = p.nextSeq++;
    const std::uint32_t position = lane.openOrder ? p.client.TakePositionOfOrder(lane.openOrder) : 0;
    return p.client.MarketOrder(lane.seq, u"XAUUSD", 1, 0.1, kBid + 1.0, position);
}

// Sends the lanes' next orders together and waits for their answers: empty when they were all done; else what went
// wrong. The client forgets what was read, so that the run's length does not weigh on its rounds.
std::string Round(Platform& p, std::vector<Lane>& lanes, std::vector<ZEP4_DATA_ORDER>& orders,
                  std::vector<std::uint32_t>& seqs, std::vector<SimpleResponseInfo>& answers) {
    orders.clear();
    seqs.clear();
    for (Lane& lane : lanes) {
        orders.push_back(Next(p, lane));
        seqs.push_back(lane.seq);
    }
    p.client.SendOrders(orders);
    if (!p.client.TakeAnswers(seqs, answers, std::chrono::seconds(10)))
        return "sequences " + std::to_string(seqs.front()) + " to " + std::to_string(seqs.back()) +
               " were not all answered";
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        if (answers[i].nResult != 0)
            return "sequence " + std::to_string(seqs[i]) + " was refused with " + std::to_string(answers[i].nResult);
        lanes[i].openOrder = lanes[i].openOrder ? 0 : answers[i].nId;
    }
    return {};
}

void RunLanes(benchmark::State& state, int lanes) {
    Platform& p = Shared();
    if (!p.ready) {
        state.SkipWithError("tessera-server did not start, refused the funding reset or the login");
        return;
    }
    std::vector<Lane> all(static_cast<std::size_t>(lanes));
    std::vector<ZEP4_DATA_ORDER> orders;
    std::vector<std::uint32_t> seqs;
    std::vector<SimpleResponseInfo> answers;
    for (auto _ : state) {
        // The round's orders go out together, as a terminal sends several at once, and the waiter wakes once, when
        // the round's answers are all there: a hand-over and a wait for each order took more of the round than the
        // server's work at times (the network thread woke for the first order and sent it alone).
        if (const std::string fault = Round(p, all, orders, seqs, answers); !fault.empty()) {
            state.SkipWithError(fault.c_str());
            return;
        }
    }
    // Leave no position open for the next run.
    for (Lane& lane : all)
        if (lane.openOrder) {
            std::vector<Lane> closing{lane};
            Round(p, closing, orders, seqs, answers);
        }
    state.SetItemsProcessed(state.iterations() * lanes);
}

void BM_OrderRoundTrip(benchmark::State& state) {
    RunLanes(state, 1);
}
BENCHMARK(BM_OrderRoundTrip)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

void BM_OrdersInFlight(benchmark::State& state) {
    RunLanes(state, 8);
}
BENCHMARK(BM_OrdersInFlight)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
