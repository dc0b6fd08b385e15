/*
 * Exercises the command queue of the trade-data store: popping when empty, two threads pushing
 * while the test thread pops, and deletion with commands still queued. Commands are pushed as raw
 * heap objects and a popped one belongs to the caller, hence the unique_ptr around results. The
 * fixture drops the store before and after each test, so a queue starts empty.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "TradeTestSupport.h"

namespace {

struct NumberedCommand : zep4::CCmdBase {
    NumberedCommand(int producer, int number) : nProducer(producer), nNumber(number) {}
    int nProducer;
    int nNumber;
};

TEST_F(TradeSideTest, EmptyQueuePopsNullAtOnce) {
    EXPECT_EQ(Store().PopCommand(), nullptr);
    Store().PushCommand(new NumberedCommand(0, 1));
    std::unique_ptr<zep4::CCmdBase> first(Store().PopCommand());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<NumberedCommand*>(first.get())->nNumber, 1);
    EXPECT_EQ(Store().PopCommand(), nullptr);
}

TEST_F(TradeSideTest, TwoProducersAndOneConsumerLoseNothingAndKeepEachProducersOrder) {
    constexpr int kPerProducer = 100000;
    CTradeData& store = Store();
    std::atomic<bool> go{false};
    auto produce = [&](int producer) {
        // Holds both producers back until the two threads exist, so their pushes can overlap.
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < kPerProducer; ++i)
            store.PushCommand(new NumberedCommand(producer, i));
    };
    std::thread a(produce, 0);
    std::thread b(produce, 1);
    go = true;

    int next[2] = {0, 0};
    int received = 0;
    bool ordered = true;
    // Ends only after 200000 commands, so a lost one shows as a hang, not as a failed expectation.
    while (received < 2 * kPerProducer) {
        std::unique_ptr<zep4::CCmdBase> p(store.PopCommand());
        if (!p) {
            std::this_thread::yield();
            continue;
        }
        const auto* c = static_cast<NumberedCommand*>(p.get());
        // Order is checked per producer because the interleaving is arbitrary: after 0/0, 1/0, 0/1
        // next holds {2, 1}.
        ordered = ordered && c->nNumber == next[c->nProducer];
        next[c->nProducer] = c->nNumber + 1;
        ++received;
        if (received % 1000 == 0)
            store.NotifyAll(0, TRADE_CODE_ACCOUNT_CHANGED, 0); // the broadcast takes the store lock too
    }
    a.join();
    b.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(next[0], kPerProducer);
    EXPECT_EQ(next[1], kPerProducer);
    EXPECT_EQ(store.PopCommand(), nullptr);
}

TEST_F(TradeSideTest, QueuedCommandsAreFreedWithTheStore) {
    struct Counted : zep4::CCmdBase {
        explicit Counted(int& n) : live(n) { ++live; }
        ~Counted() override { --live; }
        int& live;
    };
    int live = 0;
    Store().PushCommand(new Counted(live));
    Store().PushCommand(new Counted(live));
    EXPECT_EQ(live, 2);
    CTradeData::DeleteInstance();
    EXPECT_EQ(live, 0);
}

} // namespace
