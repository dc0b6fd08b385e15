/*
 * Exercises the bar store behind CData: pages of history and live quotes go in, stored bars,
 * derived periods, chart windows and indicator lines come out. The fixture files pages through
 * SaveKLinePage and quotes through UpdateLiveBars, and the tests read back with GetStoredBars,
 * GetOneKLine or CalcIndicator. Periods without pages of their own are folded from base bars by
 * DeriveBars, or on the way by a read. Expected values are worked out by hand from simple closes,
 * or come from a second computation into a new store or result.
 */
#include "marketdata/KLineData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "formula/FormularContent.h"
#include "marketdata/MarketTime.h"

namespace {

constexpr int kCode = 3223601;
constexpr DWORD kMonday = 1705276800u; // 2024-01-15 00:00 UTC

// Each price differs from the others, so a swapped field shows: close 100 gives open 99, high 102,
// low 98 and, with volume 10, amount 1000.
wire::BarPageRow Row(DWORD t, float close, float volume = 10.0f) {
    wire::BarPageRow r;
    r.nTime = t;
    r.fOpen = close - 1;
    r.fHigh = close + 2;
    r.fLow = close - 2;
    r.fClose = close;
    r.fVolume = volume;
    r.fAmount = volume * close;
    return r;
}

// Bars every `step` seconds from `first`, closes 100, 101, ...
std::vector<wire::BarPageRow> Rows(DWORD first, DWORD step, int n) {
    std::vector<wire::BarPageRow> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back(Row(first + static_cast<DWORD>(i) * step, 100.0f + static_cast<float>(i)));
    return rows;
}

// The order flag tells which end of the page is its edge row: the last row with 0, the first with
// 1. The count in the head comes from the rows, so the two cannot disagree.
FeedPage<wire::BarPage, wire::BarPageRow> Page(int code, int period, const std::vector<wire::BarPageRow>& rows,
                                               std::uint32_t order = 0) {
    wire::BarPage head;
    head.nCodeId = static_cast<std::uint32_t>(code);
    head.nPeriod = static_cast<std::uint32_t>(period);
    head.nOrder = order;
    head.nCount = static_cast<std::uint32_t>(rows.size());
    return FeedPage<wire::BarPage, wire::BarPageRow>(head, rows);
}

std::vector<DWORD> Times(const std::vector<BarRow>& bars) {
    std::vector<DWORD> out;
    for (const BarRow& b : bars)
        out.push_back(b.m_dwTime);
    return out;
}

class KLineDataTest : public StoreTestBase {
protected:
    void SetUp() override {
        StoreTestBase::SetUp();
        AddSymbol(kCode, u"XAUUSD", u"现货黄金", 4, 2);
        CData::GetInstance()->SaveCodeTime(kCode, 0); // a full day from 00:00: every minute trades
    }
    CKLineData& Store() { return CData::GetInstance()->m_kline; }
    // A failed assertion here leaves this helper but not the calling test, so a page that was
    // refused can show up as later mismatches too.
    void File(int period, const std::vector<wire::BarPageRow>& rows, int code = kCode, std::uint32_t order = 0) {
        const auto page = Page(code, period, rows, order);
        ASSERT_TRUE(Store().SaveKLinePage(code, period, page.get()));
    }
    // One quote updates the live bars of several periods at once; the tests below read its
    // 1-minute, 5-minute, 60-minute and day bars.
    void Push(DWORD t, float price, float volume = 1.0f) {
        const wire::FeedQuote q = MakeQuote(kCode, t, price, volume);
        ASSERT_TRUE(Store().UpdateLiveBars(kCode, &q));
    }
};

} // namespace

TEST(BarPeriods, TableOfPeriodArithmetic) {
    // Rounding depends on the period: 10,000,030 lies between 33,333 and 33,334 times 300, so 5
    // minutes gives 9,999,900 and 10,000,200. Day and longer fixed periods leave the time alone
    // both ways, 60 minutes and N days are rounded down but not up, and 1 minute not at all. The
    // bars per week, month and year count trading days, 5, 22 and 12 * 22 = 264, while the seconds
    // count calendar days. Period 12 is unknown to the arithmetic and is its own base.
    const struct {
        int period, n;
        DWORD seconds;
        int base, perBar;
        DWORD floorOf, ceilOf; // of 10,000,030
    } cases[] = {
        {PERIOD_MIN5, 0, 300, PERIOD_MIN5, 1, 9999900, 10000200},
        {PERIOD_MIN15, 0, 900, PERIOD_MIN5, 3, 9999900, 10000800},
        {PERIOD_MIN30, 0, 1800, PERIOD_MIN5, 6, 9999000, 10000800},
        {PERIOD_MIN60, 0, 3600, PERIOD_MIN60, 1, 9997200, 10000030},
        {PERIOD_DAY, 0, 86400, PERIOD_DAY, 1, 10000030, 10000030},
        {PERIOD_WEEK, 0, 604800, PERIOD_DAY, 5, 10000030, 10000030},
        {PERIOD_MONTH, 0, 2592000, PERIOD_DAY, 22, 10000030, 10000030},
        {PERIOD_YEAR, 0, 31536000, PERIOD_DAY, 264, 10000030, 10000030},
        {PERIOD_NDAYS, 2, 172800, PERIOD_DAY, 2, 9849600, 10000030},
        {PERIOD_NMINUTES, 7, 420, PERIOD_MIN1, 7, 9999780, 10000200},
        {PERIOD_NHOURS, 3, 10800, PERIOD_MIN60, 3, 9990000, 10000800},
        {PERIOD_MIN1, 0, 60, PERIOD_MIN1, 1, 10000030, 10000030},
        {PERIOD_MIN3, 0, 180, PERIOD_MIN1, 3, 9999900, 10000080},
        {PERIOD_HOUR2, 0, 7200, PERIOD_MIN60, 2, 9993600, 10000800},
        {PERIOD_HOUR4, 0, 14400, PERIOD_MIN60, 4, 9993600, 10008000},
        {12, 0, 0, 12, 1, 10000030, 10000030},
        {PERIOD_NMINUTES, 0, 0, PERIOD_MIN1, 0, 10000030, 10000030}, // multiplier 0 leaves times alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "period " << c.period << " n " << c.n);
        EXPECT_EQ(PeriodSeconds(c.period, c.n), c.seconds);
        EXPECT_EQ(BasePeriodOf(c.period), c.base);
        EXPECT_EQ(BaseBarsPerBar(c.period, c.n), c.perBar);
        EXPECT_EQ(PeriodFloor(c.period, c.n, 10000030u), c.floorOf);
        EXPECT_EQ(PeriodCeil(c.period, c.n, 10000030u), c.ceilOf);
    }
    // The fixed 3-minute period shares its key with N minutes at multiplier 3, so both name the
    // same bars. A period without a multiplier ignores the one passed in.
    EXPECT_EQ(PeriodKey(PERIOD_MIN3, 0), (3 << 16) | PERIOD_NMINUTES);
    EXPECT_EQ(PeriodKey(PERIOD_MIN5, 9), PERIOD_MIN5);
}

TEST_F(KLineDataTest, EdgeRowOfAPageKeepsTheLiveClose) {
    const DWORD t = kMonday + 9 * 3600;
    File(PERIOD_MIN5, Rows(t - 600, 300, 2)); // 08:50 and 08:55
    // These two quotes, at 08:56:40 and 08:58:20, make a live bar with open 50, high 130, low 50
    // and close 130.
    Push(t - 200, 50.0f, 2.0f);               // opens the live 09:00 bar
    Push(t - 100, 130.0f, 3.0f);
    // The row at t brings open 119, high 122, low 118 and close 120. The merge takes the larger
    // high, 130, and the smaller low, 50. The live close stays because a quote can be newer than
    // the page, and the live mark is cleared.
    File(PERIOD_MIN5, {Row(t - 600, 90.0f), Row(t - 300, 91.0f), Row(t, 120.0f, 7.0f)});
    const std::vector<BarRow> bars = Store().GetStoredBars(kCode, PERIOD_MIN5, 0);
    ASSERT_EQ(Times(bars), (std::vector<DWORD>{t - 600, t - 300, t}));
    const BarRow& edge = bars[2];
    EXPECT_FLOAT_EQ(edge.m_fClose, 130.0f); // the live close stays
    EXPECT_FLOAT_EQ(edge.m_fOpen, 119.0f);  // open, volume and amount from the page
    EXPECT_FLOAT_EQ(edge.m_fVolume, 7.0f);
    EXPECT_FLOAT_EQ(edge.m_fAmount, 7.0f * 120.0f);
    EXPECT_FLOAT_EQ(edge.m_fHigh, 130.0f); // merged
    EXPECT_FLOAT_EQ(edge.m_fLow, 50.0f);
    EXPECT_EQ(edge.m_dwLive, 0u);
    EXPECT_EQ(edge.m_nVolume, 7);
    EXPECT_FLOAT_EQ(bars[0].m_fClose, 90.0f); // other overlapping rows are overwritten
    // With the order flag 1 the first row is the edge.
    Push(t + 200, 140.0f);
    // This page runs from newest to oldest. Its first row meets the live 09:05 bar that the quote
    // at 09:03:20 opened, so 140 stays and the page's 121 is dropped.
    File(PERIOD_MIN5, {Row(t + 300, 121.0f), Row(t, 122.0f)}, kCode, 1);
    EXPECT_FLOAT_EQ(Store().GetStoredBars(kCode, PERIOD_MIN5, 0)[3].m_fClose, 140.0f);
}

TEST_F(KLineDataTest, LiveFiveMinuteAndOneMinuteBarsOpenAtTheEndOfTheirInterval) {
    // Two local zones must give the same bar times, since the intervals are counted in UTC
    // seconds.
    for (const char* zone : {"UTC", "Asia/Shanghai"}) {
        ScopedTimeZone tz(zone);
        // Without clearing, the second zone would add its quotes to the bars of the first and the
        // volume of 2 would no longer hold. The day and 60-minute bars may stay, as just their
        // times are checked.
        CData::GetInstance()->m_kline.ClearData(kCode, PERIOD_MIN5, 0);
        CData::GetInstance()->m_kline.ClearData(kCode, PERIOD_MIN1, 0);
        const DWORD nine = kMonday + 9 * 3600;
        Push(nine + 150, 10.0f); // 09:02:30
        Push(nine + 200, 11.0f);
        // A quote exactly on a boundary belongs to the interval that begins there, so this one
        // opens the bar ending at 09:10.
        Push(nine + 300, 12.0f); // 09:05:00 exactly
        const std::vector<BarRow> five = Store().GetStoredBars(kCode, PERIOD_MIN5, 0);
        ASSERT_EQ(Times(five), (std::vector<DWORD>{nine + 300, nine + 600})) << zone;
        EXPECT_FLOAT_EQ(five[0].m_fClose, 11.0f);
        EXPECT_FLOAT_EQ(five[0].m_fVolume, 2.0f);
        // A bar built from quotes alone has no integer volume yet and holds -1; a page row sets
        // it, as the edge row test shows.
        EXPECT_EQ(five[0].m_nVolume, -1);
        EXPECT_EQ(five[0].m_dwLive, 1u);
        const std::vector<BarRow> one = Store().GetStoredBars(kCode, PERIOD_MIN1, 0);
        // 09:02:30 goes to 09:03, 09:03:20 to 09:04 and 09:05:00 to 09:06. No bar is made for the
        // minute ending at 09:05, which had no quote.
        EXPECT_EQ(Times(one), (std::vector<DWORD>{nine + 180, nine + 240, nine + 360})) << zone;
        // The day bar of a code opening at 00:00 is that UTC midnight; the 60-minute bar ends at 10:00.
        EXPECT_EQ(Times(Store().GetStoredBars(kCode, PERIOD_DAY, 0)), std::vector<DWORD>{kMonday}) << zone;
        EXPECT_EQ(Times(Store().GetStoredBars(kCode, PERIOD_MIN60, 0)), std::vector<DWORD>{nine + 3600}) << zone;
    }
}

// The day bar starts from the code's open time as it is filed now, also when it changes between two quotes of one
// minute: a code opening at 10:00 (after 08:00) counts 11:00 to the next day.
TEST_F(KLineDataTest, TheLiveDayBarFollowsAnOpenTimeFiledBetweenTwoQuotes) {
    const DWORD eleven = kMonday + 11 * 3600;
    Push(eleven + 10, 10.0f);
    // The open time is in minutes after midnight. Both quotes fall into the minute from 11:00, so
    // a day start remembered per minute would put the second one into Monday's bar as well.
    CData::GetInstance()->SaveCodeTime(kCode, 10 * 60);
    Push(eleven + 20, 11.0f);
    const std::vector<BarRow> days = Store().GetStoredBars(kCode, PERIOD_DAY, 0);
    ASSERT_EQ(Times(days), (std::vector<DWORD>{kMonday, kMonday + 86400}));
    EXPECT_FLOAT_EQ(days[1].m_fClose, 11.0f);
}

TEST_F(KLineDataTest, ReadsForwardBackwardAndWithAlignRetries) {
    const DWORD first = kMonday;
    File(PERIOD_DAY, Rows(first, 86400, 5));
    BarWindow w;
    BarRequester r;
    // Forward from the newest serves nothing; backward from it ends at the newest bar.
    EXPECT_FALSE(Store().GetOneKLine(kCode, PERIOD_DAY, 0, 3, &w, &r, false, 0, 0, false));
    // The sign of the count gives the direction and position 0 stands for the newest bar. The
    // visible bars are the last three, with closes 102 to 104.
    ASSERT_TRUE(Store().GetOneKLine(kCode, PERIOD_DAY, 0, -3, &w, &r, false, 0, 0, false));
    EXPECT_EQ(w.nVisible, 3);
    // The two older bars are filled in before the visible ones. They do not enter the high and
    // low: with them the low would be 98, not 100.
    EXPECT_EQ(w.nFilled, 5);
    EXPECT_EQ(w.rows[static_cast<std::size_t>(w.nFirstVisible + 2)].m_dwTime, first + 4 * 86400);
    EXPECT_EQ(w.dwFirstTime, first + 2 * 86400);
    EXPECT_EQ(w.bNewest, 1);
    EXPECT_FLOAT_EQ(w.fHigh, 106.0f);
    EXPECT_FLOAT_EQ(w.fLow, 100.0f);
    EXPECT_EQ(w.strCode, CString(u"XAUUSD"));
    // Forward from the second bar: two visible... up to the newest; one bar before it.
    ASSERT_TRUE(Store().GetOneKLine(kCode, PERIOD_DAY, first + 86400, 10, &w, &r, false, 0, 0, false));
    // The visible part of a forward window starts at slot 1000, which leaves room for earlier
    // bars; here one exists, so the filled part starts at 999. Ten bars were asked for, but four
    // remain from the second one on.
    EXPECT_EQ(w.nFirstVisible, 1000);
    EXPECT_EQ(w.nVisible, 4);
    EXPECT_EQ(w.nFirstFilled, 999);
    EXPECT_EQ(w.nFilled, 5);

    // A single bar k periods after the asked position is found by the align retries for the listed k only.
    const int found[] = {1, 3, 6, 14, 24, 42, 63, 95, 131};
    // The asked time is 17 seconds past a 5-minute mark, so no stored bar can match it directly
    // and the answer has to come from a retry.
    const DWORD position = kMonday + 200 * 300;
    // 2 falls between two retry distances and 132 just past the last, so both must fail.
    for (int k : {1, 2, 3, 6, 14, 24, 42, 63, 95, 131, 132}) {
        // The bar of the previous distance must go, or it could answer in place of the one under
        // test.
        Store().ClearData(kCode, PERIOD_MIN5, 0);
        File(PERIOD_MIN5, {Row(position + static_cast<DWORD>(k) * 300, 1.0f)});
        const bool listed = std::find(std::begin(found), std::end(found), k) != std::end(found);
        EXPECT_EQ(Store().GetOneKLine(kCode, PERIOD_MIN5, position + 17, -1, &w, &r, false, 0, 0, true), listed) << k;
        if (listed) {
            // The window reports the time of the bar it found, not the time asked for.
            EXPECT_EQ(w.dwFirstTime, position + static_cast<DWORD>(k) * 300) << k;
        }
    }
}

// A caller may hand in a window whose capacity and row vector disagree. The read has to restore
// the rule of at least capacity + 1 rows before it writes bars, or the copy would run past the
// vector.
TEST_F(KLineDataTest, AWindowWhoseCapacityPassesItsRowsIsMadeAgainBeforeTheCopy) {
    File(PERIOD_DAY, Rows(kMonday, 86400, 5));
    struct Case {
        const char* what;
        int capacity;
        std::size_t rows;
    };
    // The first case claims 5000 slots over 1006 rows, the second lacks just the one spare row,
    // and the third has plenty of rows but capacity 0, which would leave no room for a visible
    // bar.
    const Case cases[] = {
        {"capacity beyond the rows", 5000, 1006},
        {"capacity with no spare row", 1005, 1005},
        {"rows but no capacity", 0, 3000},
    };
    for (const Case& c : cases) {
        for (const int count : {-3, 3}) {
            SCOPED_TRACE(std::string(c.what) + (count < 0 ? ", backward" : ", forward"));
            BarWindow w;
            w.nCapacity = c.capacity;
            w.rows.assign(c.rows, BarRow{});
            const DWORD position = count < 0 ? 0 : kMonday + 86400;
            ASSERT_TRUE(Store().GetOneKLine(kCode, PERIOD_DAY, position, count, &w, nullptr, false, 0, 0, false));
            // These checks are fatal because the next expectation indexes the rows with the
            // window's own numbers.
            ASSERT_GE(static_cast<long long>(w.rows.size()), static_cast<long long>(w.nCapacity) + 1);
            ASSERT_LE(w.nFirstVisible + w.nVisible, w.nCapacity);
            // Three bars back from the newest of five begin at the third day; forward reading
            // begins at the asked second day.
            EXPECT_EQ(w.rows[static_cast<std::size_t>(w.nFirstVisible)].m_dwTime,
                      count < 0 ? kMonday + 2 * 86400 : kMonday + 86400);
        }
    }
}

TEST_F(KLineDataTest, TheHundredAndSecondPagedCodeEvictsTheLeastRecentlyTouched) {
    for (int i = 0; i < 101; ++i) {
        AddSymbol(1000 + i, u"C", u"C", 4, 2);
        // The last touch is measured on the market clock, so steps of 10 seconds give the codes a
        // definite order, 1000 the oldest and 1100 the newest.
        SetMarketClock(kMonday + static_cast<DWORD>(i) * 10, GetTickCount());
        File(PERIOD_DAY, {Row(kMonday, 1.0f)}, 1000 + i);
    }
    // Touch the oldest by a read: the second oldest goes instead.
    SetMarketClock(kMonday + 5000, GetTickCount());
    BarWindow w;
    ASSERT_TRUE(Store().GetOneKLine(1000, PERIOD_DAY, 0, -1, &w, nullptr, false, 0, 0, false));
    // Quotes create codes without evicting.
    Push(kMonday + 60, 1.0f);
    // 101 paged codes plus the one created by the quote: a quote may take the store past the size
    // at which a page evicts.
    EXPECT_EQ(Store().GetCodeCount(), 102);
    // The new code comes in and 1001 goes, which leaves the count at 102. Code 1000 was filed
    // first, but the read at +5000 made it recent.
    File(PERIOD_DAY, {Row(kMonday, 1.0f)}, 2000);
    EXPECT_EQ(Store().GetCodeCount(), 102);
    EXPECT_TRUE(Store().GetStoredBars(1001, PERIOD_DAY, 0).empty());
    EXPECT_FALSE(Store().GetStoredBars(1000, PERIOD_DAY, 0).empty());
    EXPECT_FALSE(Store().GetStoredBars(2000, PERIOD_DAY, 0).empty());
}

TEST_F(KLineDataTest, DerivedBarsCompleteByTheirPeriod) {
    ScopedTimeZone tz("UTC");
    struct Case {
        const char* what;
        int period, n, base;
        std::vector<DWORD> baseTimes;
        std::vector<DWORD> derivedTimes;
    };
    const DWORD h9 = kMonday + 9 * 3600;
    const DWORD sat = kMonday + 5 * 86400; // 2024-01-20
    const DWORD feb1 = 1706745600u;        // 2024-02-01
    const DWORD jan2025 = 1735689600u;     // 2025-01-01
    // Minute and hour bars carry the end of their period even when it is not complete: 09:20 and
    // 09:25 give a 15-minute bar at 09:30. Week, month and year bars carry the last base day they
    // hold, so 30 January to 2 February gives 31 January and 2 February. Boundaries count from the
    // epoch, not from the first base bar: 09:00 is a multiple of 420 seconds, hence 09:07 and
    // 09:14 for 7 minutes, and 2-hour bars end at even hours, so the bar at 10:00 holds one base
    // bar.
    const Case cases[] = {
        {"15 minutes",
         PERIOD_MIN15,
         0,
         PERIOD_MIN5,
         {h9 + 300, h9 + 600, h9 + 900, h9 + 1200, h9 + 1500},
         {h9 + 900, h9 + 1800}},
        {"30 minutes", PERIOD_MIN30, 0, PERIOD_MIN5, {h9 + 300, h9 + 1800, h9 + 2100}, {h9 + 1800, h9 + 3600}},
        {"week across Sunday",
         PERIOD_WEEK,
         0,
         PERIOD_DAY,
         {sat - 86400, sat, sat + 2 * 86400, sat + 3 * 86400},
         {sat, sat + 3 * 86400}},
        {"month",
         PERIOD_MONTH,
         0,
         PERIOD_DAY,
         {feb1 - 2 * 86400, feb1 - 86400, feb1, feb1 + 86400},
         {feb1 - 86400, feb1 + 86400}},
        {"year",
         PERIOD_YEAR,
         0,
         PERIOD_DAY,
         {jan2025 - 86400, jan2025, jan2025 + 86400},
         {jan2025 - 86400, jan2025 + 86400}},
        {"3 days",
         PERIOD_NDAYS,
         3,
         PERIOD_DAY,
         {kMonday, kMonday + 86400, kMonday + 2 * 86400, kMonday + 3 * 86400, kMonday + 4 * 86400},
         {kMonday + 3 * 86400, kMonday + 4 * 86400}},
        {"7 minutes", PERIOD_NMINUTES, 7, PERIOD_MIN1, {h9 + 60, h9 + 120, h9 + 420, h9 + 480}, {h9 + 420, h9 + 840}},
        {"2 hours", PERIOD_NHOURS, 2, PERIOD_MIN60, {h9 + 3600, h9 + 7200, h9 + 10800}, {h9 + 3600, h9 + 10800}},
    };
    for (const Case& c : cases) {
        // Times and volumes are expected from the case's own base bars alone, so nothing of an
        // earlier case may remain. Several cases share a base: 15 and 30 minutes use the 5-minute
        // bars, week, month, year and 3 days the day bars.
        Store().ClearData(kCode, c.period, c.n);
        std::vector<wire::BarPageRow> rows;
        for (DWORD t : c.baseTimes)
            rows.push_back(Row(t, 10.0f));
        File(c.base, rows);
        ASSERT_TRUE(Store().DeriveBars(kCode, c.period, c.n)) << c.what;
        const std::vector<BarRow> derived = Store().GetStoredBars(kCode, c.period, c.n);
        EXPECT_EQ(Times(derived), c.derivedTimes) << c.what;
        float volume = 0.0f;
        // Matching times do not show a base bar that was skipped or folded twice; the sum of the
        // volumes does, as each base bar brings 10.
        for (const BarRow& b : derived) {
            volume += b.m_fVolume;
            EXPECT_EQ(b.m_dwLive, 1u) << c.what;
        }
        EXPECT_FLOAT_EQ(volume, 10.0f * static_cast<float>(c.baseTimes.size())) << c.what; // every base bar once
    }
}

// Every field of the derived bars, each page followed by a read's derivation: gaps within and across a period's
// boundary, a partial last bar, and pages that replace or add base rows before a full rebuild.
TEST_F(KLineDataTest, DerivedBarsFoldEveryFieldOfTheirBaseBars) {
    ScopedTimeZone tz("UTC");
    // Expected bar: time, open, high, low, close, volume, amount, integer volume (Row's open = close - 1, high =
    // close + 2, low = close - 2, amount = volume x close).
    struct Bar {
        DWORD t;
        float open, high, low, close, volume, amount;
        // The integer volume is not a sum: it is the first base bar's volume cut to a whole
        // number, so 4.5 and 5 give 4, while the float volume is 9.5.
        std::int32_t nVolume;
    };
    struct Case {
        const char* what;
        int period, n, base;
        // Pages are filed in turn with a derivation after each, so later pages meet bars that were
        // derived already.
        std::vector<std::vector<wire::BarPageRow>> pages;
        std::vector<Bar> expected;
    };
    const DWORD h9 = kMonday + 9 * 3600;
    // Open comes from the first base bar, close from the last, high and low from the extremes,
    // volume and amount from the sums. In the second case closes 10, 14, 9 and 11 fold to open 9,
    // high 16, low 7, close 11 and amount 440. In the third the second page replaces rows that
    // came from a page, not from quotes, so nothing of them is merged: the low is 40 - 2 = 38, not
    // the old 9 or 8.
    const Case cases[] = {
        {"hours: an hour's boundary, then a gap of two hours and a partial last hour",
         PERIOD_NMINUTES,
         60,
         PERIOD_MIN1,
         {{Row(h9 + 60, 10.0f, 1.0f), Row(h9 + 120, 11.0f, 2.0f), Row(h9 + 3600, 12.0f, 3.0f),
           Row(h9 + 3 * 3600 + 60, 20.0f, 4.5f), Row(h9 + 3 * 3600 + 120, 21.0f, 5.0f)}},
         {{h9 + 3600, 9.0f, 14.0f, 8.0f, 12.0f, 6.0f, 10.0f + 22.0f + 36.0f, 1},
          {h9 + 4 * 3600, 19.0f, 23.0f, 18.0f, 21.0f, 9.5f, 90.0f + 105.0f, 4}}},
        {"hours: a break inside the hour folds on; a break across the boundary ends the bar early",
         PERIOD_NMINUTES,
         60,
         PERIOD_MIN1,
         {{Row(h9 + 600, 10.0f), Row(h9 + 660, 14.0f), Row(h9 + 3000, 9.0f), Row(h9 + 3540, 11.0f),
           Row(h9 + 3600 + 1860, 30.0f), Row(h9 + 3600 + 1920, 31.0f)}},
         {{h9 + 3600, 9.0f, 16.0f, 7.0f, 11.0f, 40.0f, 440.0f, 10},
          {h9 + 7200, 29.0f, 33.0f, 28.0f, 31.0f, 20.0f, 610.0f, 10}}},
        {"hours: a page replacing the rows of an hour and one adding an older hour, each rebuilt in full",
         PERIOD_NMINUTES,
         60,
         PERIOD_MIN1,
         {{Row(h9 + 3600 + 60, 10.0f), Row(h9 + 7200, 11.0f)},
          {Row(h9 + 3600 + 60, 50.0f, 2.0f), Row(h9 + 7200, 40.0f, 3.0f)},
          {Row(h9 + 60, 5.0f), Row(h9 + 3600, 6.0f)}},
         {{h9 + 3600, 4.0f, 8.0f, 3.0f, 6.0f, 20.0f, 110.0f, 10},
          {h9 + 7200, 49.0f, 52.0f, 38.0f, 40.0f, 5.0f, 220.0f, 2}}},
        {"2 hours from hour bars, the last one partial",
         PERIOD_NHOURS,
         2,
         PERIOD_MIN60,
         {{Row(h9 + 3600, 10.0f), Row(h9 + 7200, 12.0f), Row(h9 + 10800, 8.0f)}},
         {{h9 + 3600, 9.0f, 12.0f, 8.0f, 10.0f, 10.0f, 100.0f, 10},
          {h9 + 3 * 3600, 11.0f, 14.0f, 6.0f, 8.0f, 20.0f, 200.0f, 10}}},
        {"15 minutes from 5-minute bars across a gap",
         PERIOD_MIN15,
         0,
         PERIOD_MIN5,
         {{Row(h9 + 300, 10.0f), Row(h9 + 600, 11.0f), Row(h9 + 2100, 12.0f), Row(h9 + 2400, 13.0f)}},
         {{h9 + 900, 9.0f, 13.0f, 8.0f, 11.0f, 20.0f, 210.0f, 10},
          {h9 + 2700, 11.0f, 15.0f, 10.0f, 13.0f, 20.0f, 250.0f, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store().ClearData(kCode, c.period, c.n);
        for (const auto& rows : c.pages) {
            File(c.base, rows);
            ASSERT_TRUE(Store().DeriveBars(kCode, c.period, c.n));
        }
        const std::vector<BarRow> derived = Store().GetStoredBars(kCode, c.period, c.n);
        // Fatal, since the loop indexes the expected bars by the number of derived ones.
        ASSERT_EQ(derived.size(), c.expected.size());
        for (std::size_t i = 0; i < derived.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "bar " << i);
            const BarRow& b = derived[i];
            const Bar& e = c.expected[i];
            EXPECT_EQ(b.m_dwTime, e.t);
            EXPECT_FLOAT_EQ(b.m_fOpen, e.open);
            EXPECT_FLOAT_EQ(b.m_fHigh, e.high);
            EXPECT_FLOAT_EQ(b.m_fLow, e.low);
            EXPECT_FLOAT_EQ(b.m_fClose, e.close);
            EXPECT_FLOAT_EQ(b.m_fVolume, e.volume);
            EXPECT_FLOAT_EQ(b.m_fAmount, e.amount);
            EXPECT_EQ(b.m_nVolume, e.nVolume);
            EXPECT_EQ(b.m_dwLive, 1u);
        }
    }
}

// Derives once from a page, lets quotes extend the base bars and reads again, which brings the
// derived bars up to date. The result must equal a derivation in one go from the same base, as a
// fold resumed at the wrong bar would count volume twice or lose it.
TEST_F(KLineDataTest, IncrementalRebuildAfterLiveUpdatesEqualsAFreshOne) {
    ScopedTimeZone tz("Asia/Shanghai");
    File(PERIOD_MIN1, Rows(kMonday + 60, 60, 600)); // ten hours of minutes
    ASSERT_TRUE(Store().DeriveBars(kCode, PERIOD_NMINUTES, 15));
    // The quotes run from 10:00:30 to 10:13:30, 20 seconds apart, so they open 14 new 1-minute
    // bars, and several quotes update the same bar. All of them belong to the derived bar ending
    // at 10:15, which stays partial.
    for (int i = 0; i < 40; ++i)
        Push(kMonday + 600 * 60 + 30 + static_cast<DWORD>(i) * 20, 200.0f + static_cast<float>(i % 7), 1.0f);
    BarWindow w;
    // The read is made for its side effect: it brings the 15-minute bars up to date before they
    // are copied out.
    ASSERT_TRUE(Store().GetOneKLine(kCode, PERIOD_NMINUTES, 0, -100, &w, nullptr, false, 15, 0, false));
    const std::vector<BarRow> incremental = Store().GetStoredBars(kCode, PERIOD_NMINUTES, 15);
    // A fresh derivation of the same base bars.
    CKLineData fresh;
    // The base bars, live ones included, are turned back into page rows, so both stores fold the
    // same input and differ just in how they got there.
    const std::vector<BarRow> base = Store().GetStoredBars(kCode, PERIOD_MIN1, 0);
    std::vector<wire::BarPageRow> rows;
    for (const BarRow& b : base) {
        wire::BarPageRow r;
        r.nTime = b.m_dwTime;
        r.fOpen = b.m_fOpen;
        r.fHigh = b.m_fHigh;
        r.fLow = b.m_fLow;
        r.fClose = b.m_fClose;
        r.fVolume = b.m_fVolume;
        r.fAmount = b.m_fAmount;
        rows.push_back(r);
    }
    const auto page = Page(kCode, PERIOD_MIN1, rows);
    fresh.SaveKLinePage(kCode, PERIOD_MIN1, page.get());
    ASSERT_TRUE(fresh.DeriveBars(kCode, PERIOD_NMINUTES, 15));
    const std::vector<BarRow> expected = fresh.GetStoredBars(kCode, PERIOD_NMINUTES, 15);
    ASSERT_EQ(incremental.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(incremental[i].m_dwTime, expected[i].m_dwTime) << i;
        EXPECT_FLOAT_EQ(incremental[i].m_fHigh, expected[i].m_fHigh) << i;
        EXPECT_FLOAT_EQ(incremental[i].m_fLow, expected[i].m_fLow) << i;
        EXPECT_FLOAT_EQ(incremental[i].m_fClose, expected[i].m_fClose) << i;
        EXPECT_FLOAT_EQ(incremental[i].m_fVolume, expected[i].m_fVolume) << i;
    }
}

TEST_F(KLineDataTest, StepsBetweenStoredBars) {
    File(PERIOD_DAY, Rows(kMonday, 86400, 5));
    const DWORD d = 86400;
    // The result is the number of bars from a to b, 0 for the same bar. It is -1 when b comes
    // before a, when b is past the last bar, or when a time is not exactly that of a stored bar.
    const struct {
        DWORD a, b;
        int steps;
    } cases[] = {{kMonday, kMonday + 4 * d, 4},
                 {kMonday + d, kMonday + d, 0},
                 {kMonday + 4 * d, kMonday, -1},
                 {kMonday, kMonday + 5 * d, -1},
                 {kMonday + 1, kMonday + d, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(Store().CountBarsBetween(kCode, PERIOD_DAY, c.a, c.b, 0), c.steps) << c.a << " " << c.b;
    // No week bars were derived, so there is nothing to count in, even with both times equal.
    EXPECT_EQ(Store().CountBarsBetween(kCode, PERIOD_WEEK, kMonday, kMonday, 0), -1);
    EXPECT_EQ(Store().GetTimeByBarOffset(kCode, PERIOD_DAY, kMonday + d, 2, 0), kMonday + 3 * d);
    // An offset past either end stops at the last or first stored bar, here the fifth and the
    // first day.
    EXPECT_EQ(Store().GetTimeByBarOffset(kCode, PERIOD_DAY, kMonday + d, 9, 0), kMonday + 4 * d);
    EXPECT_EQ(Store().GetTimeByBarOffset(kCode, PERIOD_DAY, kMonday + d, -9, 0), kMonday);
    // A start time that is not a stored bar comes back unchanged instead of moving to a neighbour.
    EXPECT_EQ(Store().GetTimeByBarOffset(kCode, PERIOD_DAY, kMonday + 7, 1, 0), kMonday + 7);
}

TEST_F(KLineDataTest, IndicatorLinesOverBarRows) {
    auto* definition = new CFormularContent; // taken by the store
    definition->m_strName = u"MA3";
    definition->m_strFormula = u"M:MA(CLOSE,3);";
    Store().AddFormula(definition);
    std::vector<BarRow> rows(6);
    // Closes 1 to 6 make the three-bar average at row k equal to k: rows 0 to 2 give (1 + 2 + 3) /
    // 3 = 2.
    for (int i = 0; i < 6; ++i) {
        rows[i].m_dwTime = kMonday + static_cast<DWORD>(i) * 86400;
        rows[i].m_fOpen = rows[i].m_fHigh = rows[i].m_fLow = rows[i].m_fClose = static_cast<float>(i + 1);
    }
    IndicatorResult result;
    ASSERT_TRUE(Store().CalcIndicator(u"MA3", rows.data(), PERIOD_DAY, 0, 6, 0, &result));
    ASSERT_EQ(result.nLineCount, 1);
    const CIndicatorLine& line = result.lines[0];
    // One slot more than the six rows. Begin and end are both inclusive row indices, so the line
    // runs from 2, the first full average, to 5.
    EXPECT_EQ(line.m_nCapacity, 7);
    EXPECT_EQ(line.m_series.m_nBegin, 2);
    EXPECT_EQ(line.m_series.m_nEnd, 5);
    EXPECT_DOUBLE_EQ(line.m_series.m_pValues[2], 2.0);
    EXPECT_DOUBLE_EQ(line.m_series.m_pValues[5], 5.0);
    EXPECT_DOUBLE_EQ(line.m_dMin, 2.0);
    EXPECT_DOUBLE_EQ(line.m_dMax, 5.0);
    EXPECT_EQ(result.bHasRange, 1);
    // The line's name comes out in lower case although the formula writes M.
    EXPECT_EQ(line.m_series.m_strName, CString(u"m"));
    // The first visible row raises the begin.
    ASSERT_TRUE(Store().CalcIndicator(u"MA3", rows.data(), PERIOD_DAY, 4, 6, 0, &result));
    // The average exists from row 2, but rows before the first visible one are left out of the
    // line and of its range, so the minimum is the value at row 4.
    EXPECT_EQ(result.lines[0].m_series.m_nBegin, 4);
    EXPECT_DOUBLE_EQ(result.dMin, 4.0);
    // An unknown name fails and also empties the result, so lines of the previous call cannot be
    // drawn by mistake.
    EXPECT_FALSE(Store().CalcIndicator(u"NONE", rows.data(), PERIOD_DAY, 0, 6, 0, &result));
    EXPECT_EQ(result.nLineCount, 0);
    EXPECT_FALSE(Store().CalcIndicator(u"MA3", nullptr, PERIOD_DAY, 0, 6, 0, &result));
}

TEST_F(KLineDataTest, RecomputingIntoTheSameLinesLeavesNothingOfTheLastComputation) {
    auto* definition = new CFormularContent; // taken by the store
    definition->m_strName = u"MA3";
    definition->m_strFormula = u"M:MA(CLOSE,3);";
    Store().AddFormula(definition);
    // Closes 1 .. 12 but row 9 without a price: the average at k is k, none from 9 on.
    std::vector<BarRow> rows(12);
    for (int i = 0; i < 12; ++i) {
        rows[i].m_dwTime = kMonday + static_cast<DWORD>(i) * 86400;
        rows[i].m_fOpen = rows[i].m_fHigh = rows[i].m_fLow = rows[i].m_fClose = static_cast<float>(i + 1);
    }
    // The averages at rows 9, 10 and 11 all include row 9, so one missing price takes away the
    // rest of the line, and the highest value is the 8 at row 8.
    rows[9].m_fClose = std::numeric_limits<float>::quiet_NaN();
    IndicatorResult result;
    // Raising the start from 0 to 6 leaves old averages in slots 2 to 5 unless they are cleared,
    // repeating 6 covers an unchanged call, and going back to 0 needs the earlier values again.
    // With start 6 the first full average is at 8, the same row as the last valid one, so lowest
    // and highest agree.
    struct Step {
        int start;     // first row with data
        int begin;     // the line's first value
        double lowest; // over the range, the missing prices left out
        double highest;
    } steps[] = {{0, 2, 2.0, 8.0}, {6, 8, 8.0, 8.0}, {6, 8, 8.0, 8.0}, {0, 2, 2.0, 8.0}, {3, 5, 5.0, 8.0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.start);
        ASSERT_TRUE(Store().CalcIndicator(u"MA3", rows.data(), PERIOD_DAY, 0, 12, step.start, &result));
        const CIndicatorLine& line = result.lines[0];
        EXPECT_EQ(line.m_series.m_nBegin, step.begin);
        // The slots before the begin are compared with exact zero, as an average left from the
        // previous step would be a plausible number there.
        for (int k = 0; k < step.begin; ++k)
            EXPECT_EQ(line.m_series.m_pValues[k], 0.0) << "slot " << k;
        for (int k = step.begin; k < 9; ++k)
            EXPECT_DOUBLE_EQ(line.m_series.m_pValues[k], k) << "slot " << k;
        EXPECT_DOUBLE_EQ(line.m_dMin, step.lowest);
        EXPECT_DOUBLE_EQ(line.m_dMax, step.highest);
    }
}

// A chart paging back and forth computes over two row counts in turn (a backward window sits at the end of a buffer
// as long as the store, a forward one near its start): lines computed again into the same result read as lines
// computed into a new one, slot for slot over every row, while the engine is kept between the computations.
TEST_F(KLineDataTest, LinesComputedOverAlternatingRowCountsReadAsNewOnes) {
    auto* definition = new CFormularContent; // taken by the store
    definition->m_strName = u"MACD";
    definition->m_strFormula = u"DIFF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIFF,9);MACD:2*(DIFF-DEA),COLORSTICK;";
    Store().AddFormula(definition);
    const int bufferRows = 3000;
    std::vector<BarRow> rows(bufferRows);
    for (int i = 0; i < bufferRows; ++i) {
        rows[i].m_dwTime = kMonday + static_cast<DWORD>(i) * 60;
        rows[i].m_fClose = 1900.0f + 20.0f * std::sin(static_cast<float>(i) * 0.05f);
        rows[i].m_fOpen = rows[i].m_fHigh = rows[i].m_fLow = rows[i].m_fClose;
    }
    // The end of the rows changes between 3000, 1500 and 1200, so buffers shrink and grow, and two
    // windows come back later in the sequence. The first visible row lies at least 600 rows after
    // the start, beyond what the averages need to begin, so each line begins at the first visible
    // row.
    struct Window {
        int first, end, start; // first visible row, end of the rows, first row with data
    } windows[] = {{2500, 3000, 1500}, {1000, 1500, 400},  {2500, 3000, 1500}, {2600, 3000, 1600},
                   {1000, 1200, 0},    {2500, 3000, 1500}, {1000, 1500, 400}};
    // Compares bit patterns, because a NaN never equals itself and 0.0 equals -0.0; here the same
    // NaN must count as equal and a changed sign of zero as different.
    auto bits = [](double v) {
        std::uint64_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    IndicatorResult reused;
    for (const Window& w : windows) {
        SCOPED_TRACE(testing::Message() << w.start << ".." << w.end);
        ASSERT_TRUE(Store().CalcIndicator(u"MACD", rows.data(), PERIOD_MIN1, w.first, w.end, w.start, &reused));
        IndicatorResult fresh;
        // Computed by the same store right after the first call, so the two results differ in the
        // state of their buffers, one used before and one new.
        ASSERT_TRUE(Store().CalcIndicator(u"MACD", rows.data(), PERIOD_MIN1, w.first, w.end, w.start, &fresh));
        ASSERT_EQ(reused.nLineCount, 3);
        EXPECT_EQ(bits(reused.dMin), bits(fresh.dMin));
        EXPECT_EQ(bits(reused.dMax), bits(fresh.dMax));
        for (int n = 0; n < 3; ++n) {
            const ARRAY_BE& a = reused.lines[n].m_series;
            const ARRAY_BE& b = fresh.lines[n].m_series;
            EXPECT_EQ(a.m_nBegin, b.m_nBegin);
            EXPECT_EQ(a.m_nEnd, b.m_nEnd);
            EXPECT_EQ(a.m_nBegin, w.first);
            // Mismatches are counted, not asserted slot by slot, so a broken line gives one
            // message instead of thousands.
            int differing = 0;
            for (int k = 0; k < w.end; ++k)
                differing += bits(a.m_pValues[k]) != bits(b.m_pValues[k]) ? 1 : 0;
            EXPECT_EQ(differing, 0) << "line " << n;
            // Checks the new result for zeros before the first row with data; the comparison above
            // carries this over to the reused one.
            int unzeroed = 0;
            for (int k = 0; k < w.start; ++k)
                unzeroed += b.m_pValues[k] != 0.0 ? 1 : 0;
            EXPECT_EQ(unzeroed, 0) << "line " << n;
        }
    }
}

// The engine kept between computations follows the definition: an edited text, a changed parameter and a definition
// put in the place of another of the same name are computed as they stand.
TEST_F(KLineDataTest, AKeptIndicatorFollowsItsEditedDefinition) {
    auto* definition = new CFormularContent; // taken by the store
    definition->m_strName = u"AVG";
    definition->m_strFormula = u"M:MA(CLOSE,N);";
    definition->m_byParamCount = 1;
    definition->m_strParamName[0] = u"N";
    definition->m_fDefault[0] = 3;
    Store().AddFormula(definition);
    std::vector<BarRow> rows(8);
    // Closes are 0, 2, up to 14, so the last row tells the formulas apart.
    for (int i = 0; i < 8; ++i) {
        rows[i].m_dwTime = kMonday + static_cast<DWORD>(i) * 86400;
        rows[i].m_fOpen = rows[i].m_fHigh = rows[i].m_fLow = rows[i].m_fClose = static_cast<float>(2 * i);
    }
    IndicatorResult result;
    // Goes through the result again at each use, since a computation may replace the line's
    // buffer.
    auto last = [&] { return result.lines[0].m_series.m_pValues[7]; };
    ASSERT_TRUE(Store().CalcIndicator(u"AVG", rows.data(), PERIOD_DAY, 0, 8, 0, &result));
    EXPECT_DOUBLE_EQ(last(), 12.0); // (10 + 12 + 14) / 3
    // The store holds this very object, so an edit through the pointer reaches it without another
    // AddFormula. The average over two rows is (12 + 14) / 2 = 13.
    definition->m_fDefault[0] = 2;
    ASSERT_TRUE(Store().CalcIndicator(u"AVG", rows.data(), PERIOD_DAY, 0, 8, 0, &result));
    EXPECT_DOUBLE_EQ(last(), 13.0);
    // REF looks back N = 2 rows, from row 7 to row 5, whose close is 10. The parameters are as
    // before, so the changed text alone must lead to a new computation.
    definition->m_strFormula = u"M:REF(CLOSE,N);";
    ASSERT_TRUE(Store().CalcIndicator(u"AVG", rows.data(), PERIOD_DAY, 0, 8, 0, &result));
    EXPECT_DOUBLE_EQ(last(), 10.0);
    // The text still says N, so it must fail now; an engine kept from the last success would go on
    // returning 10.
    definition->m_strParamName[0] = u"K";
    EXPECT_FALSE(Store().CalcIndicator(u"AVG", rows.data(), PERIOD_DAY, 0, 8, 0, &result)); // N is unknown now
    // The new definition has the same name but is another object. It must be picked up right after
    // a failed computation, and it doubles the last close: 14 * 2 = 28.
    auto* replacement = new CFormularContent;
    replacement->m_strName = u"AVG";
    replacement->m_strFormula = u"M:CLOSE*2;";
    Store().AddFormula(replacement);
    ASSERT_TRUE(Store().CalcIndicator(u"AVG", rows.data(), PERIOD_DAY, 0, 8, 0, &result));
    EXPECT_DOUBLE_EQ(last(), 28.0);
}

TEST_F(KLineDataTest, DefinitionsAndLoadedCopiesAreSeparateLists) {
    auto make = [](const char16_t* name) {
        auto* d = new CFormularContent;
        d->m_strName = name;
        return d;
    };
    Store().AddFormula(make(u"KDJ"));
    // PutFormula files into m_listLoaded and AddFormula into m_listFormula; FindFormula on the
    // store searches the second, so RSI is not found there.
    Store().PutFormula(make(u"RSI"));
    EXPECT_NE(Store().FindFormula(u"KDJ"), nullptr);
    EXPECT_EQ(Store().FindFormula(u"RSI"), nullptr);
    EXPECT_NE(Store().m_listLoaded.FindFormula(u"RSI"), nullptr);
    CFormularContent* kdj = Store().FindFormula(u"KDJ");
    CFormularContent other;
    other.m_strName = u"MACD";
    // The clash test takes the definition being named as its second argument and leaves that
    // object out by identity: KDJ clashes for another object, but a definition may keep its own
    // name.
    EXPECT_TRUE(Store().FormulaNameClashes(u"KDJ", &other));
    EXPECT_FALSE(Store().FormulaNameClashes(u"KDJ", kdj));
    EXPECT_FALSE(Store().FormulaNameClashes(u"BOLL", &other));
    // From here on the pointer kdj no longer names a listed definition, which is why the removal
    // below looks the name up again.
    Store().AddFormula(make(u"KDJ")); // replaces the one of that name
    EXPECT_EQ(Store().m_listFormula.GetCount(), 1);
    EXPECT_TRUE(Store().RemoveFormula(Store().FindFormula(u"KDJ")));
    EXPECT_EQ(Store().FindFormula(u"KDJ"), nullptr);
}
