#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TradeTestSupport.h"

namespace {

// Feed threads look products up while the interface thread rebuilds the product tables (as at every login):
// every answer is either "no product" or a whole, consistent copy.
TEST_F(TradeSideTest, FeedLookupsDuringRebuildsSeeWholeProducts) {
    std::atomic<bool> stop{false};
    std::atomic<int> found{0};
    std::atomic<int> torn{0};
    auto reader = [&] {
        while (!stop) {
            ProductQuoteParams params;
            if (Store().GetProductQuoteParams("XAU", params)) {
                ++found;
                if (params.bHasSymbol && (params.nDigits != 2 || params.nSpread != 35))
                    ++torn;
            }
            int reason = 0;
            Store().GetProductState("XAU", &reason);
            Store().GetAccountCurrency();
        }
    };
    std::thread a(reader), b(reader);
    for (int round = 0; round < 2000; ++round) {
        ZEP4_DATA_SYMBOL s = MakeSymbol(1, u"XAUUSD", u"XAU", 2);
        s.spread = 35;
        AddProduct(s);
        ZEP4_GROUP_INFO g;
        g.Currency = round % 2 ? u"USD" : u"CNY";
        Store().SetAccountGroup(g);
        Store().ClearAll();
        CInterfaceSymbol::GetInstance()->Clear();
    }
    stop = true;
    a.join();
    b.join();
    EXPECT_EQ(torn, 0);
    SweepDeferredReleases(std::time(nullptr) + 10);
}

} // namespace
