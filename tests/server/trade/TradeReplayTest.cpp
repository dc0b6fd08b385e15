// What fell due while the platform was down: a pending order whose price the path reached during the downtime is
// filled once at start (at the time it fell due), and neither the next start nor a later one fills it again; and what
// the platform had matched before it ended is not matched again against orders placed after it.

#include <chrono>
#include <ctime>
#include <thread>

#include <gtest/gtest.h>
#include <json/json.h>

#include "ServerLog.h"
#include "Store.h"
#include "TradeClient.h"
#include "support/DemoServer.h"
#include "support/PlatformStore.h"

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

// A restart never matches an order, a stop-loss or a take-profit against a price from before it was placed or set,
// however the platform ended and whatever its clock: gold dips to 2700.00 and comes back to 2750.00, then an order is
// placed that the dip would have dealt (a buy limit at 2710.00; a market buy with its stop-loss at 2720.00); the
// platform ends (SIGTERM or SIGKILL) within the minute and starts again on the same folder. The stored engine time
// never lies behind the orders and deals the store holds, the order is not dealt, and every deal comes after its
// order and after the deals before it. Before, the engine stored its time only when a minute turned without an event,
// and the start replayed the dip against the order.
TEST(TradeReplayTest, ARestartNeverMatchesAnOrderAgainstPricesFromBeforeIt) {
    struct Recipe {
        const char* what;
        bool marketClock; // else virtual, moved by the test
        bool limit;       // a buy limit at 2710.00; else a market buy with its stop-loss at 2720.00
    };
    const Recipe recipes[] = {
        {"virtual clock, a buy limit after the dip", false, true},
        {"virtual clock, a market buy with its stop-loss after the dip", false, false},
        {"market clock, a buy limit after the dip", true, true},
    };
    for (const Recipe& recipe : recipes)
        for (const bool kill : {false, true}) {
            SCOPED_TRACE(std::string(recipe.what) + (kill ? ", SIGKILL" : ", SIGTERM"));
            DemoServer::Options options;
            if (recipe.marketClock) {
                // The daily break of a Tuesday: the market clock runs from the open at 23:00, at the real pace.
                options.virtualClock = false;
                options.extraArgs = {"--clock", "market", "--start", "2026-02-03T22:30:00Z"};
            } else {
                options.start = "2026-03-02T10:00:00Z";
            }
            DemoServer server(options);
            std::string error;
            ASSERT_TRUE(server.Start(&error)) << error;
            // The price hook's dip, a second or more apart on the real pace, five seconds on the virtual clock.
            auto wait = [&](int virtualMs) {
                if (recipe.marketClock) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
                    return;
                }
                Json::Value advance;
                advance["advance_ms"] = virtualMs;
                ASSERT_TRUE(server.Hook("clock", advance)["ok"].asBool());
            };
            ASSERT_TRUE(FreezeGold(server, 2750.00));
            wait(5000);
            ASSERT_TRUE(FreezeGold(server, 2700.00));
            wait(5000);
            ASSERT_TRUE(FreezeGold(server, 2750.00));
            wait(40000);
            {
                Client c(server.Port("trade_demo"));
                const std::uint32_t user = LogIn(c, "31000001", "demo0001");
                ASSERT_NE(user, 0u);
                auto order = BuyGold(user, recipe.limit ? wire::kOrderTypeLimit : wire::kOrderTypeMarket, 0.1, 31);
                if (recipe.limit) {
                    order.order.price = 2710.00;
                    order.order.Type = 2;
                } else {
                    order.order.stoploss = 2720.00;
                }
                c.Send(order, 31);
                const auto answer = c.Until(wire::kCodeSimpleResponse);
                ASSERT_FALSE(answer.empty());
                ASSERT_EQ(Body<wire::SimpleResponse>(answer.back())->nResult, 0u);
            }
            if (kill)
                server.Kill();
            else
                ASSERT_EQ(server.Stop(), 0);
            const auto database = server.DataDir() / "platform.db";
            {
                PlatformDatabase db(database);
                std::int64_t stored = 0, latest = 0;
                db.Query("SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'engine_time'",
                         [&](sqlite3_stmt* st) { stored = sqlite3_column_int64(st, 0); });
                db.Query("SELECT MAX(t) FROM (SELECT order_time AS t FROM orders UNION ALL SELECT time FROM deals)",
                         [&](sqlite3_stmt* st) { latest = sqlite3_column_int64(st, 0); });
                EXPECT_GT(latest, 0);
                EXPECT_GE(stored, latest) << "the stored engine time lies behind the store's orders and deals";
            }

            if (recipe.marketClock) {
                ASSERT_TRUE(server.Restart("", &error)) << error;
                // At the real pace until past the order's time, whatever the clock took up at the start.
                std::int64_t placed = 0;
                PlatformDatabase(database).Query("SELECT MAX(order_time) FROM orders",
                                                 [&](sqlite3_stmt* st) { placed = sqlite3_column_int64(st, 0); });
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (server.Hook("clock")["now_ms"].asInt64() / 1000 < placed + 2 &&
                       std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            } else {
                ASSERT_TRUE(server.Restart("2026-03-02T10:01:30Z", &error)) << error;
                wait(30000);
            }
            ASSERT_EQ(server.Stop(), 0);

            PlatformDatabase db(database);
            int pending = 0, open = 0, deals = 0;
            db.Query("SELECT COUNT(*) FROM orders WHERE status = 1",
                     [&](sqlite3_stmt* st) { pending = sqlite3_column_int(st, 0); });
            db.Query("SELECT COUNT(*) FROM positions WHERE status <> 2",
                     [&](sqlite3_stmt* st) { open = sqlite3_column_int(st, 0); });
            db.Query("SELECT COUNT(*) FROM deals", [&](sqlite3_stmt* st) { deals = sqlite3_column_int(st, 0); });
            EXPECT_EQ(pending, recipe.limit ? 1 : 0) << "the buy limit was dealt at the dip before it";
            EXPECT_EQ(open, recipe.limit ? 0 : 1) << "the position was closed at the dip before it";
            EXPECT_EQ(deals, recipe.limit ? 0 : 1);
            // Every deal after its order (or, closing, after its position's opening) and after the deals before it.
            std::int64_t before = 0;
            db.Query("SELECT d.id, d.time, COALESCE(o.order_time, p.open_time) FROM deals d LEFT JOIN orders o ON "
                     "o.id = d.order_id LEFT JOIN positions p ON p.id = d.position_id ORDER BY d.id",
                     [&](sqlite3_stmt* st) {
                         const std::int64_t time = sqlite3_column_int64(st, 1);
                         EXPECT_GE(time, sqlite3_column_int64(st, 2)) << "deal " << sqlite3_column_int64(st, 0);
                         EXPECT_GE(time, before) << "deal " << sqlite3_column_int64(st, 0);
                         before = time;
                     });
        }
}
