// The trading rules the engine shares: dealing prices, lots, stop bands, triggers, trading times, margins (hedged and
// tiered) and the terminal's profit arithmetic with its currency conversions.

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "TradeRules.h"

using namespace trade_rules;

namespace {

TradeSymbol Gold() {
    TradeSymbol s;
    s.name = "XAUUSD";
    s.digits = 2;
    s.contract = 100;
    s.marginInitial = 1000;
    s.minVolume = 0.01;
    s.volumeStep = 0.01;
    s.maxVolume = 50;
    s.stopLevel = 50;        // 0.50
    s.maxStopLevel = 100000; // 1000.00
    s.baseCurrency = "XAU";
    s.profitCurrency = "USD";
    return s;
}

TradeSymbol Pair(const char* name, int digits, const char* base, const char* profit) {
    TradeSymbol s = Gold();
    s.name = name;
    s.digits = digits;
    s.contract = 100000;
    s.baseCurrency = base;
    s.profitCurrency = profit;
    return s;
}

} // namespace

TEST(TradeRulesTest, DealingPricesWidenTheFeedBySpreadAndOffset) {
    TradeSymbol s = Pair("EURGBP", 5, "EUR", "GBP");
    EXPECT_EQ(DealingPrices(s, 0.85500, 0.85520).bid, 0.85500);
    s.spread = 6;
    s.spreadOffset = 2;
    const Prices p = DealingPrices(s, 0.85500, 0.85520);
    EXPECT_DOUBLE_EQ(p.ask, 0.85524); // + (6 - 2) points
    EXPECT_DOUBLE_EQ(p.bid, 0.85498); // - 2 points
}

TEST(TradeRulesTest, LotsRangeAndPriceRangeTable) {
    const TradeSymbol s = Gold();
    const struct {
        double lots;
        bool ok;
    } lots[] = {{0.01, true},
                {0.015, false},
                {0.1, true},
                {50, true},
                {50.01, false},
                {0.005, false},
                {0, false},
                {-1, false},
                {1.23, true},
                {std::numeric_limits<double>::quiet_NaN(), false},
                {std::numeric_limits<double>::infinity(), false}};
    for (const auto& c : lots)
        EXPECT_EQ(ValidLots(s, c.lots), c.ok) << c.lots;

    const struct {
        double requested, current;
        int range;
        bool ok;
    } ranges[] = {{2650.00, 2650.30, 30, true},
                  {2650.00, 2650.31, 30, false},
                  {2650.00, 2649.70, 30, true},
                  {2650.00, 2600.00, 0, true}};
    for (const auto& c : ranges)
        EXPECT_EQ(WithinRange(s, c.requested, c.current, c.range), c.ok) << c.current << " range " << c.range;
}

TEST(TradeRulesTest, StopsAndPendingPricesKeepTheirBandTable) {
    const TradeSymbol s = Gold(); // band 0.50 .. 1000.00
    const struct {
        int dir;
        double ref, sl, tp;
        bool ok;
    } stops[] = {
        {kBuy, 2650.00, 2649.50, 2650.50, true}, // exactly the minimum distance
        {kBuy, 2650.00, 2649.51, 0, false},      // too close
        {kBuy, 2650.00, 2651.00, 0, false},      // a buy's stop-loss above the price
        {kBuy, 2650.00, 0, 2649.00, false},      // a buy's take-profit below
        {kSell, 2650.00, 2651.00, 2649.00, true},
        {kSell, 2650.00, 2649.00, 0, false},
        {kBuy, 2650.00, 0, 0, true},        // none
        {kBuy, 2650.00, 1649.00, 0, false}, // beyond the maximum distance
        {kBuy, 2650.00, std::numeric_limits<double>::quiet_NaN(), 0, false},
    };
    for (const auto& c : stops)
        EXPECT_EQ(ValidStops(s, c.dir, c.ref, c.sl, c.tp), c.ok) << c.dir << " " << c.sl << " " << c.tp;

    const Prices market{2650.00, 2650.40};
    const struct {
        int dir, type;
        double price;
        bool ok;
    } pending[] = {
        {kBuy, 2, 2649.90, true},  {kBuy, 2, 2650.00, false},  // buy limit below the ask by the band
        {kSell, 2, 2650.50, true}, {kSell, 2, 2650.40, false}, // sell limit above the bid
        {kBuy, 4, 2650.90, true},  {kBuy, 4, 2650.50, false},  // buy stop above the ask
        {kSell, 4, 2649.50, true}, {kSell, 4, 2649.60, false}, // sell stop below the bid
        {kBuy, 1, 2640.00, false}, {kBuy, 2, -1, false},
    };
    for (const auto& c : pending)
        EXPECT_EQ(ValidPendingPrice(s, c.dir, c.type, c.price, market), c.ok)
            << c.dir << " " << c.type << " " << c.price;
}

TEST(TradeRulesTest, TriggersAndStopHitsReadTheRightSide) {
    const Prices p{100.00, 100.50};
    EXPECT_TRUE(PendingTriggered(kBuy, 2, 100.50, p)); // buy limit: ask <= price
    EXPECT_FALSE(PendingTriggered(kBuy, 2, 100.40, p));
    EXPECT_TRUE(PendingTriggered(kSell, 2, 100.00, p)); // sell limit: bid >= price
    EXPECT_TRUE(PendingTriggered(kBuy, 4, 100.50, p));  // buy stop: ask >= price
    EXPECT_FALSE(PendingTriggered(kBuy, 4, 100.60, p));
    EXPECT_TRUE(PendingTriggered(kSell, 4, 100.00, p)); // sell stop: bid <= price
    EXPECT_FALSE(PendingTriggered(kSell, 4, 99.90, p));
    EXPECT_EQ(StopHit(kBuy, 100.00, 0, p), 16); // buy: stop-loss on the bid
    EXPECT_EQ(StopHit(kBuy, 99.99, 100.00, p), 32);
    EXPECT_EQ(StopHit(kSell, 100.50, 0, p), 16); // sell: stop-loss on the ask
    EXPECT_EQ(StopHit(kSell, 0, 100.50, p), 32);
    EXPECT_EQ(StopHit(kSell, 100.60, 100.40, p), 0);
}

TEST(TradeRulesTest, TradingTimesTakeTheWeekdayMinuteAndSeasonBothEndsInclusive) {
    constexpr std::int64_t kTuesday = 1772496000; // 2026-03-03 00:00 UTC
    constexpr std::int64_t kSunday = kTuesday - 2 * 86400;
    const std::vector<TradeTime> times = {
        {2, 600, 720, true},   // Tuesday 10:00-12:00
        {2, 900, 960, false},  // Tuesday 15:00-16:00, switched off
        {7, 1320, 1439, true}, // Sunday written as 7
        {3, 0, 1439, true},    // all of Wednesday
        {4, 1260, 1319, true, 0}, // Thursday 21:00-21:59 in winter only
        {4, 1320, 1379, true, 1}, // Thursday 22:00-22:59 in summer only
    };
    const struct {
        std::int64_t t;
        bool open;
    } cases[] = {
        {kTuesday + 600 * 60, true},                    // the first minute
        {kTuesday + 720 * 60 + 59, true},               // the last second of the last minute
        {kTuesday + 721 * 60, false},                   // the minute after
        {kTuesday + 599 * 60 + 59, false},              // just before
        {kTuesday + 930 * 60, false},                   // inside a switched-off time
        {kSunday + 1320 * 60, true},                    // Sunday as 7
        {kSunday + 1319 * 60, false},                   // Sunday before its time
        {kTuesday + 86400 + 1439 * 60 + 59, true},      // Wednesday's last second
        {kTuesday - 86400 + 650 * 60, false},           // Monday: no time
        {kTuesday + 7 * 86400 + 650 * 60, true},        // the next Tuesday
        {kTuesday - 7 * 86400 * 3000 + 650 * 60, true}, // a Tuesday before 1970
        {kTuesday + 2 * 86400 + 1290 * 60, true},       // Thursday 5 March, winter: its own hour
        {kTuesday + 2 * 86400 + 1350 * 60, false},      // ... not summer's
        {kTuesday + 9 * 86400 + 1290 * 60, false},      // Thursday 12 March, summer (since Sunday): not winter's
        {kTuesday + 9 * 86400 + 1350 * 60, true},       // ... its own hour
    };
    for (const auto& c : cases)
        EXPECT_EQ(InTradeTimes(times, c.t), c.open) << c.t;
    EXPECT_FALSE(InTradeTimes({}, kTuesday + 650 * 60)); // no times: never open
}

TEST(TradeRulesTest, MarginsHedgedAndTiered) {
    // Tiers [0,10] at 100 and [10,50] at 200: the top tier takes everything above its start.
    const std::vector<MarginTier> tiers{{1, 1, 0, 10, 100, 50, 100}, {2, 1, 10, 50, 200, 100, 100}};
    const struct {
        double lots, margin;
    } tiered[] = {{0, 0}, {5, 500}, {10, 1000}, {15, 2000}, {50, 9000}, {60, 11000}};
    for (const auto& c : tiered)
        EXPECT_DOUBLE_EQ(TieredMargin(tiers, c.lots), c.margin) << c.lots;
    EXPECT_DOUBLE_EQ(TieredMargin(tiers, 15, true), 1000); // maintenance: 10 x 50 + 5 x 100

    const struct {
        double buy, sell;
        int hedged;
        double margin;
    } hedged[] = {{2, 0, 100, 2000}, {2, 1, 100, 3000}, {2, 1, 50, 2500}, {1, 1, 0, 1000}, {0.5, 0.25, 100, 750}};
    for (const auto& c : hedged)
        EXPECT_DOUBLE_EQ(HedgedMargin(1000, c.hedged, {c.buy, c.sell}), c.margin) << c.buy << "/" << c.sell;
    // Level margin: the larger side tiered whole, the smaller at the hedged percent.
    EXPECT_DOUBLE_EQ(LevelMargin(tiers, 50, {15, 10}), 2000 + 500);
}

TEST(TradeRulesTest, ProfitFollowsTheTerminalsArithmeticAndConversions) {
    const TradeSymbol gold = Gold();
    const TradeSymbol usdjpy = Pair("USDJPY", 3, "USD", "JPY");
    const TradeSymbol eurgbp = Pair("EURGBP", 5, "EUR", "GBP");
    const TradeSymbol eurjpy = Pair("EURJPY", 3, "EUR", "JPY");
    const struct {
        const char* what;
        const TradeSymbol& s;
        int dir;
        double open, lots;
        Prices now;
        Conversion conversion;
        double profit;
    } cases[] = {
        // Profit in US dollars: 150 points x 100 oz / 100 x 1 lot.
        {"USD profit, buy", gold, kBuy, 2650.00, 1, {2651.50, 2651.90}, {}, 150.0},
        {"USD profit, sell at the ask", gold, kSell, 2650.00, 0.5, {2649.00, 2649.40}, {}, 30.0},
        // A US-dollar base: divided by the symbol's own price (the ask for a sell) at 4 decimals of the quotient.
        {"USD base, sell",
         usdjpy,
         kSell,
         150.000,
         1,
         {149.480, 149.500},
         {Conversion::kDivide, 149.500, 3},
         50000.0 * (10000.0 / 1495000.0)},
        // A cross through <ccy>USD: multiplied by GBPUSD (the bid for a buy) rounded to its 5 digits.
        {"cross through GBPUSD, buy",
         eurgbp,
         kBuy,
         0.85000,
         2,
         {0.85100, 0.85120},
         {Conversion::kMultiply, 1.271234, 5},
         200.0 * 1.27123},
        // A cross through USD<ccy>: divided by USDJPY.
        {"cross through USDJPY, buy",
         eurjpy,
         kBuy,
         162.000,
         1,
         {162.500, 162.525},
         {Conversion::kDivide, 150.000, 3},
         50000.0 * (10000.0 / 1500000.0)},
        // No move: nothing, whatever the conversion.
        {"no move", eurjpy, kSell, 162.525, 1, {162.500, 162.525}, {Conversion::kDivide, 150.0, 3}, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(PositionProfit(c.s, c.dir, c.open, c.lots, c.now, c.conversion), c.profit, 1e-9) << c.what;
    // Lots are cut to thousandths before they count, as the terminal does.
    EXPECT_DOUBLE_EQ(ProfitInProfitCurrency(gold, kBuy, 2650.00, 0.0109, {2651.00, 2651.40}), 1.0);
}

TEST(TradeRulesTest, DailySwapIsTripledOnItsDayAndConverted) {
    TradeSymbol s = Gold();
    s.buyRate = -3.2;
    s.saleRate = 1.1;
    const Prices p{2650.00, 2650.40};
    EXPECT_DOUBLE_EQ(DailySwap(s, kBuy, 1, p, {}, false), -23.56); // 100 x 2650 x -3.2% / 360
    EXPECT_DOUBLE_EQ(DailySwap(s, kBuy, 1, p, {}, true), -70.67);
    EXPECT_DOUBLE_EQ(DailySwap(s, kSell, 2, p, {}, false), 16.2); // at the ask: 200 x 2650.40 x 1.1% / 360
    s.buyRate = 0;
    EXPECT_EQ(DailySwap(s, kBuy, 1, p, {}, true), 0);
}
