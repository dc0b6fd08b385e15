// The messages each request queues on the wire, in order and with its packet sequence, and the simple response's
// answered code, id and message id: market order, close of a part, close of the rest, a batch of three closes sent
// at once, stop levels set and removed.

#include <functional>

#include <gtest/gtest.h>

#include <json/json.h>

#include "TradeClient.h"
#include "support/DemoServer.h"

using namespace trade_test;

namespace {

constexpr std::uint16_t kOrder = wire::kCodeOrderAdd, kPosUpdate = wire::kCodePositionUpdate,
                        kDeal = wire::kCodeDealAdd, kAccount = wire::kCodeAccountUpdate,
                        kAnswer = wire::kCodeSimpleResponse;

class TradeMessageOrderTest : public LoggedInTradeTest {
protected:
    // Opens a position of volume lots with a market order; its id (0 on failure).
    std::uint32_t Open(std::uint32_t seq, double volume) {
        client->Send(BuyGold(user, wire::kOrderTypeMarket, volume, seq), seq);
        const auto frames = client->Until(kAnswer);
        return frames.size() == 5 ? Body<wire::PositionAddMessage>(frames[1])->record.posid : 0;
    }
    void Close(std::uint32_t seq, std::uint32_t position, double volume) {
        wire::OrderRequest<wire::kCodeOrderClose> r;
        r.order.accountid = user;
        r.order.dir = 2;
        r.order.type = wire::kOrderTypeClose;
        r.order.pos = position;
        r.order.symbol = "XAUUSD";
        r.order.volume = volume;
        r.order.seq = seq;
        client->Send(r, seq);
    }
};

} // namespace

TEST_F(TradeMessageOrderTest, EachRequestQueuesItsMessagesInOrderWithItsSequence) {
    const std::uint32_t partial = Open(1, 1.0), batch1 = Open(2, 0.1), batch2 = Open(3, 0.1), batch3 = Open(4, 0.1),
                        levels = Open(5, 0.2);
    ASSERT_TRUE(partial && batch1 && batch2 && batch3 && levels);

    const std::vector<std::uint16_t> closeCodes = {kOrder, kPosUpdate, kDeal, kAccount, kAnswer};
    const struct {
        const char* what;
        std::function<void()> send;
        std::vector<std::uint32_t> seqs;  // the requests' sequences, in the order sent
        std::vector<std::uint16_t> codes; // per request, in order
        std::uint16_t answered;           // the code the simple response answers
        std::uint32_t id;                 // the answer's id; 0: the id of the request's order (0x1701)
        int positionStatus;               // of the 0x1902
        double stopLoss;                  // of the 0x1902
    } rows[] = {
        {"close of a part", [&] { Close(10, partial, 0.4); }, {10}, closeCodes, wire::kCodeOrderClose, 0, 1, 0},
        {"close of the rest", [&] { Close(11, partial, 0.6); }, {11}, closeCodes, wire::kCodeOrderClose, 0, 2, 0},
        {"batch of three closes",
         [&] {
             Close(20, batch1, 0.1);
             Close(21, batch2, 0.1);
             Close(22, batch3, 0.1);
         },
         {20, 21, 22},
         closeCodes,
         wire::kCodeOrderClose,
         0,
         2,
         0},
        {"stop levels set",
         [&] { SendLevels(levels, 2600.0, 2700.0, 30); },
         {30},
         {kPosUpdate, kAnswer},
         wire::kCodePositionUpdate,
         levels,
         1,
         2600.0},
        {"stop levels removed",
         [&] { SendLevels(levels, 0, 0, 31); },
         {31},
         {kPosUpdate, kAnswer},
         wire::kCodePositionUpdate,
         levels,
         1,
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        row.send();
        std::vector<wire::Frame> frames;
        for (std::size_t i = 0; i < row.seqs.size(); ++i) {
            const auto part = client->Until(kAnswer);
            ASSERT_FALSE(part.empty());
            frames.insert(frames.end(), part.begin(), part.end());
        }
        for (const std::uint32_t seq : row.seqs) {
            std::vector<std::uint16_t> codes;
            const wire::SimpleResponse* answer = nullptr;
            std::uint32_t orderId = 0;
            for (const wire::Frame& f : frames) {
                if (f.nSeq != seq)
                    continue;
                codes.push_back(f.wCode);
                if (const auto* sr = Body<wire::SimpleResponse>(f))
                    answer = sr;
                if (const auto* o = Body<wire::OrderAddMessage>(f))
                    orderId = o->record.id;
                if (const auto* p = Body<wire::PositionUpdateMessage>(f)) {
                    EXPECT_EQ(p->record.Status, row.positionStatus) << seq;
                    EXPECT_DOUBLE_EQ(p->record.stoploss, row.stopLoss) << seq;
                }
                if (const auto* d = Body<wire::DealAddMessage>(f)) {
                    EXPECT_EQ(d->record.orderid, orderId) << seq;
                }
            }
            EXPECT_EQ(codes, row.codes) << seq;
            ASSERT_NE(answer, nullptr) << seq;
            EXPECT_EQ(answer->wAnsweredCode, row.answered) << seq;
            EXPECT_EQ(answer->nResult, 0u) << seq;
            EXPECT_EQ(answer->nMessageId, seq) << seq;
            EXPECT_EQ(answer->nId, row.id ? row.id : orderId) << seq;
            EXPECT_NE(answer->nId, 0u) << seq;
        }
    }
}
