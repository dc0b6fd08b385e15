#include <gtest/gtest.h>

#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "platform/SystemTime.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/marketdata/StoreTestSupport.h"

namespace {

// 2024-01-01 00:00:00 UTC, a Monday.
constexpr std::int64_t kMonday2024 = 1704067200;

TEST(ServerClock, TradeClockRunsOnTheTickCount) {
    SetTradeClock(0, 0);
    EXPECT_EQ(GetServerTime(), 0);
    SetTradeClock(kMonday2024, GetTickCount() - 3500);
    EXPECT_GE(GetServerTime(), kMonday2024 + 3);
    EXPECT_LE(GetServerTime(), kMonday2024 + 5);
    SetTradeClock(0, 0);
}

TEST(ServerClock, UsDaylightWindow) {
    // 2024: second Sunday of March is the 10th, first Sunday of November the 3rd.
    std::int64_t start = 0, end = 0;
    UsDstWindow(2024, start, end);
    EXPECT_EQ(start, 1710036000); // 2024-03-10 02:00 UTC
    EXPECT_EQ(end, 1730599200);   // 2024-11-03 02:00 UTC
    UsDstWindow(2025, start, end);
    EXPECT_EQ(start, 1741485600); // 2025-03-09 02:00
    EXPECT_EQ(end, 1762048800);   // 2025-11-02 02:00
    EXPECT_EQ(IsUsStandardTime(0), -1);
    EXPECT_EQ(IsUsStandardTime(1710036000), 1); // the start itself is still standard time
    EXPECT_EQ(IsUsStandardTime(1710036001), 0);
    EXPECT_EQ(IsUsStandardTime(1730599200), 0);
    EXPECT_EQ(IsUsStandardTime(1730599201), 1);
}

TEST(ServerClock, TimeTextsShiftByTheDisplayZoneOnly) {
    const int zone = GetDisplayTimeZone();
    SetDisplayTimeZone(8);
    EXPECT_EQ(CStringToUtf8(FormatServerTime(kMonday2024)), "2024-01-01 08:00:00");
    TimeParts parts;
    EXPECT_EQ(TimeToParts(kMonday2024 + 3600, &parts), 1);
    EXPECT_EQ(parts.nHour, 1); // no zone
    EXPECT_EQ(parts.nYearDay, 0);
    ServerTimeToLocal(kMonday2024, &parts);
    EXPECT_EQ(parts.nHour, 8);
    TimeParts untouched;
    untouched.nYear = 77;
    EXPECT_EQ(TimeToParts(0, &untouched), 0);
    EXPECT_EQ(untouched.nYear, 77);

    EXPECT_TRUE(FormatServerTime(32535244800LL).IsEmpty()); // 3001-01-01 08:00 UTC and later
    EXPECT_FALSE(FormatServerTime(32535244799LL).IsEmpty());
    SetDisplayTimeZone(-3);
    EXPECT_TRUE(FormatServerTime(0).IsEmpty()); // negative after the zone
    EXPECT_EQ(CStringToUtf8(FormatServerTime(3 * 3600)), "1970-01-01 00:00:00");
    SetDisplayTimeZone(zone);
}

class ForeignTimeSpan : public ProgramFolderFixture {};

TEST_F(ForeignTimeSpan, TradingDayStartFollowsIt) {
    WriteFile("config/qdclt.ini", "[CONFIGVALUE]\ntimespan-foreign=21600\n");
    EXPECT_EQ(TradingDayStart(0), 0u);
    const std::uint32_t day = static_cast<std::uint32_t>(kMonday2024);
    EXPECT_EQ(TradingDayStart(day + 18 * 3600 - 1), day);     // 17:59:59 UTC: this day
    EXPECT_EQ(TradingDayStart(day + 18 * 3600), day + 86400); // 18:00 UTC: the next day
    WriteFile("config/qdclt.ini", "[CONFIGVALUE]\ntimespan-foreign=0\n");
    EXPECT_EQ(TradingDayStart(day + 18 * 3600), day);
}

TEST(ServerClock, LocalClockHelpers) {
    const std::int64_t midnight = LocalDayStart(kMonday2024 + 5000);
    EXPECT_LE(midnight, kMonday2024 + 5000);
    EXPECT_GT(midnight, kMonday2024 + 5000 - 86400);
}

// The cached local clock agrees with a full conversion across daylight-saving changes, half- and quarter-hour zones
// (Lord Howe moves by half an hour) and zone changes between two calls of the same quarter hour.
TEST(ServerClock, LocalClockAgreesWithTheZoneConversion) {
    const std::int64_t from = 1775280000 - 2 * 86400; // around 2026-04-04/05, when Lord Howe and Sydney leave DST
    const std::int64_t marchUs = 1772956800 - 86400;  // 2026-03-07; New York enters DST on the 8th
    for (const char* zone :
         {"UTC", "Asia/Shanghai", "America/New_York", "Australia/Lord_Howe", "Asia/Kathmandu", "Australia/Sydney"}) {
        ScopedTimeZone tz(zone);
        for (const std::int64_t start : {from, marchUs}) {
            for (std::int64_t t = start; t < start + 4 * 86400; t += 7 * 60 + 13) {
                const time_t tt = static_cast<time_t>(t);
                std::tm tm{};
                ASSERT_NE(localtime_r(&tt, &tm), nullptr);
                const LocalClock clock = LocalClockOf(t);
                ASSERT_EQ(clock.minute, tm.tm_min) << zone << " " << t;
                ASSERT_EQ(clock.hour, tm.tm_hour) << zone << " " << t;
                // Other times asked in between, as a quote's time and its newest bars' ends are (a day earlier,
                // the next minute, the next hour, two quarters on): each keeps its own quarter's offset.
                for (const std::int64_t other : {t - 86400, t + 60, (t / 3600 + 1) * 3600, t + 1800}) {
                    const time_t ot = static_cast<time_t>(other);
                    std::tm otm{};
                    ASSERT_NE(localtime_r(&ot, &otm), nullptr);
                    const LocalClock oc = LocalClockOf(other);
                    ASSERT_EQ(oc.hour, otm.tm_hour) << zone << " " << other;
                    ASSERT_EQ(oc.minute, otm.tm_min) << zone << " " << other;
                }
                ASSERT_EQ(LocalClockOf(t).hour, tm.tm_hour) << zone << " " << t;
                ASSERT_EQ(LocalClockOf(t).minute, tm.tm_min) << zone << " " << t;
            }
        }
    }
    // Two zones within one quarter hour: the second call converts again.
    const std::int64_t t = kMonday2024 + 9 * 3600;
    {
        ScopedTimeZone tz("UTC");
        EXPECT_EQ(LocalClockOf(t).hour, 9);
    }
    {
        ScopedTimeZone tz("Asia/Kolkata");
        EXPECT_EQ(LocalClockOf(t + 1).hour, 14);
        EXPECT_EQ(LocalClockOf(t + 1).minute, 30);
    }
}

} // namespace
