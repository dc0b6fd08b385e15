// The trade engine inside tessera-server: it follows the virtual clock (the daily settlement falls due at 22:00
// UTC) and answers the settle hook, and what it did is in the database after the server stops.

#include <gtest/gtest.h>

#include "ServerLog.h"
#include "Store.h"
#include "support/DemoServer.h"

TEST(TradeProcessTest, TheEngineFollowsTheClockAndTheSettleHook) {
    DemoServer::Options options;
    options.start = "2026-03-04T21:59:00Z"; // a Wednesday, one minute before the settlement
    DemoServer server(options);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;

    const Json::Value now = server.Hook("settle");
    ASSERT_TRUE(now["ok"].asBool()) << now.toStyledString();
    EXPECT_EQ(now["weekend"].asInt(), 0);
    EXPECT_FALSE(server.Hook("settle")["ok"].asBool()); // the same instant once only

    ASSERT_TRUE(server
                    .Hook("clock",
                          [] {
                              Json::Value b;
                              b["advance_ms"] = 120000;
                              return b;
                          }())["ok"]
                    .asBool());
    EXPECT_EQ(server.Stop(), 0);

    ServerLog log;
    Store store(log);
    ASSERT_TRUE(store.Open(server.DataDir() / "platform.db", error)) << error;
    std::vector<std::int64_t> times;
    Statement st(store.Handle(), "SELECT time FROM settlements ORDER BY time");
    while (st.Step())
        times.push_back(st.Int(0));
    EXPECT_EQ(times, (std::vector<std::int64_t>{1772661540, 1772661600})); // the hook's 21:59, then 22:00
}
