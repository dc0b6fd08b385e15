#include <gtest/gtest.h>

#include "trade/tickets/TradeRules.h"

namespace {

TEST(TradeRulesTest, LotRuleTable) {
    struct Case {
        double value, min, max, step;
        bool pass;
    } cases[] = {
        {0.01, 0.01, 50, 0.01, true},       {50, 0.01, 50, 0.01, true},
        {50.0005, 0.01, 50, 0.01, true}, // within 0.001 of the maximum
        {0.015, 0.01, 50, 0.01, false},  // not a whole number of steps
        {0.009, 0.01, 50, 0.01, false},     {50.01, 0.01, 50, 0.01, false},
        {0, 0.01, 50, 0.01, false},                                     // an empty input reads 0
        {0.37, 0.01, 50, 0.01, true},       {0.015, 0.01, 50, 0, true}, // step 0 never fails the step test
        {0.015, 0.01, 50, 0.0000005, true},                             // nor a step closer to 0 than 0.000001
        {0.005, 0.01, 50, 0, false},                                    // the range still applies
        {0.00005, 0, 50, 0, false},                                     // never below 0.0001
        {0.3, 0.1, 5, 0.1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LotsPassRule(c.value, c.min, c.max, c.step), c.pass)
            << c.value << " in [" << c.min << ", " << c.max << "] step " << c.step;
}

TEST(TradeRulesTest, BandsAroundAReference) {
    // Digits 2, distances 0.50 and 10.00, a buy at 1930.00.
    const PriceBand takeProfit = AllowedBand(BAND_ABOVE, 1930.00, 0.50, 10.00);
    EXPECT_DOUBLE_EQ(takeProfit.dLow, 1930.50);
    EXPECT_DOUBLE_EQ(takeProfit.dHigh, 1940.00);
    const PriceBand stopLoss = AllowedBand(BAND_BELOW, 1930.00, 0.50, 10.00);
    EXPECT_DOUBLE_EQ(stopLoss.dLow, 1920.00);
    EXPECT_DOUBLE_EQ(stopLoss.dHigh, 1929.50);
    EXPECT_EQ(FormatBandText(2, takeProfit), CString(u"(1930.50 - 1940.00)"));
    EXPECT_EQ(FormatBandText(3, stopLoss), CString(u"(1920.000 - 1929.500)"));

    struct Case {
        const PriceBand* band;
        double value;
        bool outside;
    } cases[] = {
        {&takeProfit, 1930.499, false}, // rounds to 1930.50
        {&takeProfit, 1930.49, true},   {&takeProfit, 1940.00, false}, {&takeProfit, 1940.01, true},
        {&stopLoss, 1920.00, false},    {&stopLoss, 1929.50, false},   {&stopLoss, 1929.51, true},
        {&stopLoss, 1919.99, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsOutsideBand(2, c.value, *c.band), c.outside) << c.value;
}

// A band that would reach below zero ends at zero: silver (digits 3) closing at 32.638 with stop distances 0.050 and
// 100.000 allows a buy's stop-loss from 0 up, never from -67.362; a reference under the smallest distance leaves
// nothing but 0 below it. Above the reference nothing changes.
TEST(TradeRulesTest, ABandNeverGoesBelowZero) {
    struct Case {
        int kind;
        double reference;
        const char16_t* text;
    } cases[] = {
        {BAND_BELOW, 32.638, u"(0.000 - 32.588)"},
        {BAND_BELOW, 0.030, u"(0.000 - 0.000)"},
        {BAND_ABOVE, 32.638, u"(32.688 - 132.638)"},
        {BAND_PENDING | BAND_BELOW, 32.638, u"(0.000 - 32.588)"},
    };
    for (const Case& c : cases) {
        const PriceBand band = AllowedBand(c.kind, c.reference, 0.050, 100.000);
        EXPECT_EQ(FormatBandText(3, band), CString(c.text)) << c.kind << " at " << c.reference;
        EXPECT_GE(band.dLow, 0.0);
    }
    EXPECT_TRUE(IsOutsideBand(3, 32.600, AllowedBand(BAND_BELOW, 32.638, 0.050, 100.000)));
    EXPECT_FALSE(IsOutsideBand(3, 0.001, AllowedBand(BAND_BELOW, 32.638, 0.050, 100.000)));
}

TEST(TradeRulesTest, PendingBandKindsAndDistances) {
    // Buy limit and sell stop lie below the market, sell limit and buy stop above it.
    EXPECT_EQ(PendingPriceBandKind(0), BAND_PENDING | BAND_BELOW);
    EXPECT_EQ(PendingPriceBandKind(3), BAND_PENDING | BAND_BELOW);
    EXPECT_EQ(PendingPriceBandKind(1), BAND_PENDING | BAND_ABOVE);
    EXPECT_EQ(PendingPriceBandKind(2), BAND_PENDING | BAND_ABOVE);
    EXPECT_EQ(PendingPriceBandKind(7), 7);
    // A buy limit above the ask is outside its band.
    const PriceBand buyLimit = AllowedBand(PendingPriceBandKind(0), 1930.00, 0.50, 10.00);
    EXPECT_TRUE(IsOutsideBand(2, 1931.00, buyLimit));
    EXPECT_FALSE(IsOutsideBand(2, 1929.00, buyLimit));

    EXPECT_DOUBLE_EQ(StopDistanceToPrice(50, 0.01, 1), 0.50);
    EXPECT_DOUBLE_EQ(StopDistanceToPrice(500, 0.01, 10), 0.50);
    EXPECT_DOUBLE_EQ(StopDistanceToPrice(50, 0.01, 0), 0.50); // ratio 0 counts as 1
}

TEST(TradeRulesTest, PendingKindsAndOrders) {
    struct Case {
        int kind;
        std::uint8_t type, dir;
    } cases[] = {{0, 2, 1}, {1, 2, 2}, {2, 4, 1}, {3, 4, 2}};
    for (const Case& c : cases) {
        std::uint8_t type = 0, dir = 0;
        PendingKindToOrder(c.kind, type, dir);
        EXPECT_EQ(type, c.type) << c.kind;
        EXPECT_EQ(dir, c.dir) << c.kind;
        EXPECT_EQ(PendingKindOfOrder(c.type, c.dir), c.kind);
    }
    EXPECT_EQ(PendingKindOfOrder(2, 0), 0); // a limit without a sell dir is a buy limit
    EXPECT_EQ(PendingKindOfOrder(3, 2), 1); // any other type loads as a sell limit
    EXPECT_EQ(PendingKindOfOrder(1, 1), 1);

    // Default prices are the nearest bounds: buy limit ask - d, sell limit bid + d, buy stop ask + d, sell stop
    // bid - d.
    EXPECT_DOUBLE_EQ(DefaultPendingPrice(0, 1930.40, 1930.00, 0.5), 1929.90);
    EXPECT_DOUBLE_EQ(DefaultPendingPrice(1, 1930.40, 1930.00, 0.5), 1930.50);
    EXPECT_DOUBLE_EQ(DefaultPendingPrice(2, 1930.40, 1930.00, 0.5), 1930.90);
    EXPECT_DOUBLE_EQ(DefaultPendingPrice(3, 1930.40, 1930.00, 0.5), 1929.50);
    EXPECT_DOUBLE_EQ(DefaultPendingPrice(9, 1930.40, 1930.00, 0.5), 0);
}

TEST(TradeRulesTest, SlippageRangeByAccountType) {
    ZEP4_DATA_SYMBOL symbol;
    symbol.uRange_ = 30;
    symbol.uRangeType4 = 40;
    symbol.uRangeType2 = 20;
    const std::pair<int, unsigned> cases[] = {{0, 30}, {4, 40}, {2, 20}, {1, 1000}, {3, 1000}};
    for (const auto& [type, range] : cases)
        EXPECT_EQ(SlippageRangeForAccount(symbol, type), range) << type;
}

TEST(TradeRulesTest, LotsDownPointDecimalsAndCaptions) {
    struct Down {
        double value, expected;
    } downs[] = {{0.015, 0.01}, {0.01, 0.01}, {0.0105, 0.0105}, {0.50, 0.49}, {0.02, 0.01}};
    for (const Down& d : downs)
        EXPECT_NEAR(LotsStepDown(d.value, 0.01, 0.01), d.expected, 1e-9) << d.value;

    const std::pair<std::uint32_t, int> decimals[] = {{0, 0}, {1, 0}, {9, 0}, {10, 1}, {100, 2}, {1000, 3}};
    for (const auto& [ratio, n] : decimals)
        EXPECT_EQ(PointDecimals(ratio), n) << ratio;

    const std::pair<double, const char16_t*> captions[] = {{0.1, u"0.1"}, {0.5, u"0.5"},   {1, u"1"},       {10, u"10"},
                                                           {100, u"100"}, {0.25, u"0.25"}, {0.005, u"0.01"}};
    for (const auto& [v, text] : captions)
        EXPECT_EQ(FormatLotCaption(v), CString(text)) << v;
}

} // namespace
