// Executions of the platform's own on the wire, driven by the price and clock hooks: a buy limit and a sell stop
// triggered, a stop-loss and a take-profit hit, each as unsolicited messages (sequence 0) in the terminal's order
// with the deal's reason.

#include <functional>

#include <gtest/gtest.h>

#include <json/json.h>

#include "TradeClient.h"
#include "support/DemoServer.h"

using namespace trade_test;

namespace {

class TradeExecutionsTest : public LoggedInTradeTest {
protected:
    bool Advance(std::int64_t ms) {
        Json::Value body;
        body["advance_ms"] = Json::Int64(ms);
        return server.Hook("clock", body)["ok"].asBool();
    }
    // Sends an order request and returns what it got for it.
    std::vector<wire::Frame> Place(std::uint8_t type, std::uint8_t dir, double price, std::uint32_t seq) {
        wire::OrderRequest<wire::kCodeOrderAdd> r;
        r.order.accountid = user;
        r.order.dir = dir;
        r.order.type = type;
        r.order.symbol = "XAUUSD";
        r.order.volume = 0.1;
        r.order.price = price;
        r.order.Type = 2;
        r.order.seq = seq;
        client->Send(r, seq);
        // A pending order is answered first, then its order comes.
        return client->Until(type == wire::kOrderTypeMarket ? wire::kCodeSimpleResponse : wire::kCodeOrderAdd);
    }
    std::uint32_t OpenWithLevels(double stopLoss, double takeProfit, std::uint32_t seq) {
        const auto frames = Place(wire::kOrderTypeMarket, 1, 0, seq);
        if (frames.size() != 5)
            return 0;
        const std::uint32_t position = Body<wire::PositionAddMessage>(frames[1])->record.posid;
        SendLevels(position, stopLoss, takeProfit, seq + 1);
        client->Until(wire::kCodeSimpleResponse);
        return position;
    }
};

} // namespace

TEST_F(TradeExecutionsTest, TriggersAndStopsArriveUnaskedInTheTerminalsOrder) {
    using C = std::vector<std::uint16_t>;
    const C fill = {wire::kCodeOrderUpdate, wire::kCodePositionAdd, wire::kCodeDealAdd, wire::kCodeAccountUpdate};
    const C stop = {wire::kCodePositionUpdate, wire::kCodeDealAdd, wire::kCodeAccountUpdate};
    std::uint32_t seq = 100;
    const struct {
        const char* what;
        std::function<void()> place; // at a bid of 2650
        double bid;                  // the price then
        C codes;
        std::uint8_t reason;
    } rows[] = {
        {"buy limit", [&] { Place(wire::kOrderTypeLimit, 1, 2640.00, ++seq); }, 2635.00, fill, 2},
        {"sell stop", [&] { Place(wire::kOrderTypeStop, 2, 2640.00, ++seq); }, 2635.00, fill, 4},
        {"stop-loss", [&] { OpenWithLevels(2640.00, 0, seq += 2); }, 2639.00, stop, 16},
        {"take-profit", [&] { OpenWithLevels(0, 2660.00, seq += 2); }, 2661.00, stop, 32},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(FreezeGold(server));
        ASSERT_TRUE(Advance(60000));
        row.place();
        ASSERT_TRUE(FreezeGold(server, row.bid));
        ASSERT_TRUE(Advance(120000));
        const auto frames = client->Until(wire::kCodeAccountUpdate);
        EXPECT_EQ(Codes(frames), row.codes);
        for (const wire::Frame& f : frames)
            EXPECT_EQ(f.nSeq, 0u) << std::hex << f.wCode;
        if (const auto* order = frames.empty() ? nullptr : Body<wire::OrderUpdateMessage>(frames.front())) {
            EXPECT_EQ(order->record.status, 2);
        }
        if (const auto* position = frames.empty() ? nullptr : Body<wire::PositionUpdateMessage>(frames.front())) {
            EXPECT_EQ(position->record.Status, 2);
        }
        for (const wire::Frame& f : frames)
            if (const auto* deal = Body<wire::DealAddMessage>(f)) {
                EXPECT_EQ(deal->record.Reason, row.reason);
            }
    }
}
