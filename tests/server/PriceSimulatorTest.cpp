// The price simulator: ticks only in sessions and outside holidays, bars that agree with their ticks, tick numbers
// per trading day, the digit grid and spread, overrides, and the same prices for the same seed in any order.

#include <gtest/gtest.h>

#include "Fixture.h"
#include "PriceSimulator.h"

namespace {

const std::filesystem::path kRuntimeFiles = std::filesystem::path(TESSERA_SOURCE_DIR) / "runtime" / "files";
constexpr std::int64_t kMonday = 1772409600;    // 2026-03-02, winter time
constexpr std::int64_t kChristmas = 1798156800; // 2026-12-25, a Friday

std::shared_ptr<const MarketCatalog> ShippedCatalog() {
    FixtureData data;
    FixtureError error;
    EXPECT_TRUE(LoadFixture(kRuntimeFiles / "server", kRuntimeFiles / "config" / "visitor.ini", data, error))
        << error.Text();
    auto c = std::make_shared<MarketCatalog>(data.calendar);
    c->instruments = data.instruments;
    return c;
}

class PriceSimulatorTest : public ::testing::Test {
protected:
    std::shared_ptr<const MarketCatalog> catalog = ShippedCatalog();
    PriceSimulator sim{7, kMonday - 400 * 86400LL, catalog};
    int Index(const char* name) { return catalog->IndexOf(catalog->FindByName(name)->codeId); }
};

} // namespace

TEST_F(PriceSimulatorTest, TicksFallOnlyInsideSessionsAndOutsideHolidays) {
    for (const Instrument& inst : catalog->instruments) {
        const int k = catalog->IndexOf(inst.codeId);
        // A whole week from Saturday to Saturday, and the Christmas holiday.
        for (const auto& [from, to] :
             {std::pair{kMonday - 2 * 86400, kMonday + 5 * 86400}, std::pair{kChristmas - 86400, kChristmas + 86400}}) {
            std::vector<SimTick> ticks;
            sim.Ticks(k, from, to, ticks);
            ASSERT_FALSE(ticks.empty()) << inst.name;
            std::int64_t previous = from;
            for (const SimTick& t : ticks) {
                ASSERT_TRUE(catalog->SessionAt(inst, t.time)) << inst.name << " " << t.time;
                ASSERT_FALSE(catalog->InHoliday(inst, t.time)) << inst.name << " " << t.time;
                ASSERT_GE(t.time, previous);
                ASSERT_EQ(t.ask - t.bid, inst.spreadPoints) << inst.name;
                ASSERT_GT(t.bid, 0);
                previous = t.time;
            }
        }
        SimBar none;
        EXPECT_FALSE(sim.DayBar(k, kChristmas, none)) << inst.name;
        EXPECT_FALSE(sim.DayBar(k, kMonday - 86400, none)) << inst.name; // Sunday
    }
}

TEST_F(PriceSimulatorTest, TickNumbersRunFromOneWithinEachTradingDay) {
    const int k = Index("XAUUSD");
    std::vector<SimTick> ticks;
    // Monday's and Tuesday's sessions: Sunday 23:00 to Tuesday 22:00 UTC in winter.
    sim.Ticks(k, kMonday - 86400, kMonday + 86400 + 22 * 3600, ticks);
    ASSERT_FALSE(ticks.empty());
    std::int64_t day = 0;
    std::uint32_t expected = 0;
    int days = 0;
    for (const SimTick& t : ticks) {
        if (t.day != day) {
            day = t.day;
            expected = 0;
            ++days;
        }
        ASSERT_EQ(t.index, ++expected) << t.time;
    }
    EXPECT_EQ(days, 2);
    EXPECT_EQ(sim.TickCount(k, kMonday, kMonday + 3 * 86400) + sim.TickCount(k, kMonday + 86400, kMonday + 3 * 86400),
              ticks.size());
}

TEST_F(PriceSimulatorTest, BarsAreTheirTicksAndDaysAreTheirMinutes) {
    auto check = [&](int k, std::int64_t day) {
        SimBar dayBar;
        ASSERT_TRUE(sim.DayBar(k, day, dayBar));
        const auto span = catalog->SessionOn(catalog->instruments[k], day);
        ASSERT_TRUE(span);
        std::vector<SimTick> ticks;
        sim.Ticks(k, span->start - 1, span->end, ticks);
        ASSERT_EQ(ticks.size(), dayBar.ticks);
        EXPECT_EQ(ticks.front().bid, dayBar.open);
        EXPECT_EQ(ticks.back().bid, dayBar.close);
        std::int64_t hi = ticks.front().bid, lo = hi;
        for (const SimTick& t : ticks) {
            hi = std::max(hi, t.bid);
            lo = std::min(lo, t.bid);
        }
        EXPECT_EQ(hi, dayBar.high);
        EXPECT_EQ(lo, dayBar.low);
        // One minute against its ticks.
        const std::int64_t minuteEnd = span->start + 600;
        SimBar m;
        ASSERT_TRUE(sim.MinuteBar(k, minuteEnd, m));
        std::vector<SimTick> mt;
        sim.Ticks(k, minuteEnd - 61, minuteEnd - 1, mt);
        ASSERT_EQ(mt.size(), m.ticks);
        EXPECT_EQ(mt.front().bid, m.open);
        EXPECT_EQ(mt.back().bid, m.close);
    };
    check(Index("XAUUSD"), kMonday);
    check(Index("EURUSD"), kMonday + 86400);

    // With an override inside the day the bars still follow the ticks.
    const int k = Index("XAGUSD");
    sim.SetAnchors({PriceAnchor{catalog->instruments[k].codeId, kMonday + 3 * 3600 + 17, 33000, false}});
    check(k, kMonday);
}

TEST_F(PriceSimulatorTest, OverridesHoldOrShiftThePathAndMakeATick) {
    const int k = Index("XAUUSD");
    const std::uint32_t code = catalog->instruments[k].codeId;
    const std::int64_t at = kMonday + 8 * 3600 + 30;
    const SimQuote before = sim.QuoteAt(k, at + 600);

    sim.SetAnchors({PriceAnchor{code, at, 300000, true}});
    std::vector<SimTick> ticks;
    sim.Ticks(k, at - 1, at + 600, ticks);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().time, at);
    for (const SimTick& t : ticks)
        EXPECT_EQ(t.bid, 300000); // frozen

    sim.SetAnchors({PriceAnchor{code, at, 300000, false}});
    const SimQuote after = sim.QuoteAt(k, at + 600);
    const std::int64_t shift = after.last.bid - before.last.bid;
    EXPECT_NE(shift, 0);
    // The shift is the distance from the path to the anchor at its time: the same for every later tick.
    ticks.clear();
    sim.Ticks(k, at, at + 600, ticks);
    PriceSimulator plain(7, kMonday - 400 * 86400LL, catalog);
    std::vector<SimTick> base;
    plain.Ticks(k, at, at + 600, base);
    ASSERT_EQ(ticks.size(), base.size());
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i].bid - base[i].bid, shift);
    // Ticks of that day after the anchor are numbered one higher.
    EXPECT_EQ(ticks.front().index, base.front().index + 1);
}

TEST_F(PriceSimulatorTest, TheSameSeedGivesTheSamePricesWhateverIsAskedFirst) {
    PriceSimulator other(7, kMonday - 400 * 86400LL, catalog);
    PriceSimulator seed8(8, kMonday - 400 * 86400LL, catalog);
    const int k = Index("USDJPY");
    SimBar a, b, c;
    // Another order of questions: the far day first.
    ASSERT_TRUE(other.DayBar(k, kMonday + 3 * 86400, b));
    ASSERT_TRUE(sim.MinuteBar(k, kMonday + 3600, a));
    ASSERT_TRUE(sim.DayBar(k, kMonday + 3 * 86400, a));
    EXPECT_EQ(a.open, b.open);
    EXPECT_EQ(a.high, b.high);
    EXPECT_EQ(a.close, b.close);
    ASSERT_TRUE(seed8.DayBar(k, kMonday + 3 * 86400, c));
    EXPECT_NE(a.close, c.close);

    // Quote state: open, high, low and previous close agree with the bars.
    const SimQuote q = sim.QuoteAt(k, kMonday + 86400 + 12 * 3600);
    SimBar monday;
    ASSERT_TRUE(sim.DayBar(k, kMonday, monday));
    EXPECT_EQ(q.previousClose, monday.close);
    EXPECT_GE(q.high, q.last.bid);
    EXPECT_LE(q.low, q.last.bid);
    EXPECT_EQ(q.ticksToday, q.last.index);
}

// Quotes asked one after another (the clock moving on, back, across a day, an anchor set on the way) are those a
// simulator asked only once gives: what a quote remembers of earlier ones never shows.
TEST_F(PriceSimulatorTest, AQuoteIsTheSameWhateverWasAskedBefore) {
    const int k = Index("XAUUSD");
    const std::uint32_t code = catalog->instruments[k].codeId;
    auto fresh = [&](std::int64_t t, const std::vector<PriceAnchor>& anchors) {
        PriceSimulator once(7, kMonday - 400 * 86400LL, catalog);
        once.SetAnchors(anchors);
        return once.QuoteAt(k, t);
    };
    std::vector<PriceAnchor> anchors;
    const std::int64_t day2 = kMonday + 86400;
    for (const std::int64_t t :
         {kMonday + 9 * 3600, kMonday + 9 * 3600 + 59, kMonday + 10 * 3600, kMonday + 15 * 3600 + 1,
          kMonday + 16 * 3600, day2 + 3600 + 30, kMonday + 9 * 3600, day2 + 3600 + 31}) {
        if (t == kMonday + 16 * 3600) {
            anchors = {PriceAnchor{code, kMonday + 12 * 3600, 250000, false}};
            sim.SetAnchors(anchors);
        }
        const SimQuote got = sim.QuoteAt(k, t);
        const SimQuote want = fresh(t, anchors);
        EXPECT_EQ(got.open, want.open) << t;
        EXPECT_EQ(got.high, want.high) << t;
        EXPECT_EQ(got.low, want.low) << t;
        EXPECT_EQ(got.ticksToday, want.ticksToday) << t;
        EXPECT_EQ(got.last.bid, want.last.bid) << t;
        EXPECT_EQ(got.last.time, want.last.time) << t;
    }
}
