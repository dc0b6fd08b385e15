// What fell due while the platform was down: a pending order whose price the path reached during the downtime is
// filled once at start (at the time it fell due), and neither the next start nor a later one fills it again.

#include <ctime>

#include <gtest/gtest.h>
#include <json/json.h>

#include "ServerLog.h"
#include "Store.h"
#include "TradeClient.h"
#include "support/DemoServer.h"

using namespace trade_test;

namespace {

constexpr std::int64_t kStart = 1772438400; // 2026-03-02T08:00:00Z, a Monday inside every session

// Adds a frozen price of gold from 'from' (seconds) to the stopped platform's store, as the price hook keeps one.
void AddPriceWhileDown(const std::filesystem::path& dataDir, std::int64_t from, double bid) {
    ServerLog log;
    Store store(log);
    std::string error;
    ASSERT_TRUE(store.Open(dataDir / "platform.db", error)) << error;
    store.Transaction([&](Store& s) {
        Statement(s.Handle(), "INSERT INTO price_overrides (code_id, from_ms, bid, frozen) SELECT code_id, ?1, ?2, 1 "
                              "FROM instruments WHERE name = 'XAUUSD'")
            .Bind(1, from * 1000)
            .Bind(2, bid)
            .Run();
    });
}

// The stored fills of an order: its status and fill time, and the deals it made.
struct Fill {
    int status = 0;
    std::int64_t fillTime = 0;
    int deals = 0;
};
Fill StoredFill(const std::filesystem::path& dataDir, std::uint32_t orderId) {
    ServerLog log;
    Store store(log);
    std::string error;
    Fill f;
    if (!store.Open(dataDir / "platform.db", error))
        return f;
    Statement o(store.Handle(), "SELECT status, fill_time, (SELECT COUNT(*) FROM deals WHERE order_id = ?1) FROM "
                                "orders WHERE id = ?1");
    o.Bind(1, static_cast<std::int64_t>(orderId));
    if (o.Step())
        f = {static_cast<int>(o.Int(0)), o.Int(1), static_cast<int>(o.Int(2))};
    return f;
}

std::string Iso(std::int64_t t) {
    char text[32];
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

} // namespace

TEST(TradeReplayTest, ATriggerThatFellDueWhileDownIsExecutedOnceAtStart) {
    DemoServer::Options options;
    const std::filesystem::path data = MakeTempFolder("tessera-trade-replay");
    options.dataDir = data;
    std::uint32_t orderId = 0;
    {
        DemoServer first(options);
        std::string error;
        ASSERT_TRUE(first.Start(&error)) << error;
        ASSERT_TRUE(FreezeGold(first));
        Client c(first.Port("trade_demo"));
        const std::uint32_t user = LogIn(c, "31000001", "demo0001");
        ASSERT_NE(user, 0u);
        c.Send(WaitingBuyLimit(user, 21), 21);
        const auto placed = c.Until(wire::kCodeOrderAdd);
        ASSERT_EQ(placed.size(), 2u);
        orderId = Body<wire::OrderAddMessage>(placed[1])->record.id;
        first.Kill();
    }
    // While the platform is down the price falls through the limit at 08:30.
    AddPriceWhileDown(data, kStart + 1800, 2630.00);

    // Two starts after it: the order was filled at 08:30 and made one deal, the first start's replay and no more.
    for (const std::int64_t at : {kStart + 3600, kStart + 3600 + 600}) {
        SCOPED_TRACE(Iso(at));
        DemoServer::Options again = options;
        again.start = Iso(at);
        DemoServer server(again);
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        Client c(server.Port("trade_demo"));
        const wire::LoginReply login = LogInReply(c, "31000001", "demo0001");
        ASSERT_NE(login.account.m_nID, 0u);
        c.Send(wire::ListRequest<wire::kCodeOrderList>{0, login.account.m_nID, 0}, 0);
        const auto orders = c.Until(wire::kCodeOrderList);
        ASSERT_FALSE(orders.empty());
        EXPECT_TRUE(Body<wire::OrderListPage>(orders.back())->records.empty());
        c.Send(wire::ListRequest<wire::kCodePositionList>{0, login.account.m_nID, 0}, 0);
        const auto positions = c.Until(wire::kCodePositionList);
        ASSERT_FALSE(positions.empty());
        const auto& held = Body<wire::PositionListPage>(positions.back())->records;
        ASSERT_EQ(held.size(), 1u);
        EXPECT_EQ(held[0].orderid, orderId);
        // At the first tick of the lower price.
        EXPECT_GE(held[0].time, kStart + 1800);
        EXPECT_LT(held[0].time, kStart + 1860);
        EXPECT_EQ(server.Stop(), 0);
        const Fill fill = StoredFill(data, orderId);
        EXPECT_EQ(fill.status, 2);
        EXPECT_EQ(fill.fillTime, held[0].time);
        EXPECT_EQ(fill.deals, 1);
    }
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}
