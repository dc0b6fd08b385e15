/*
 * Runs the trade server's clock forward with the tick count and turns times into calendar fields,
 * text and day boundaries. SetTradeClock stores a pair under one mutex and GetServerTime
 * extrapolates from it. FormatServerTime and ServerTimeToLocal add the display zone and then split
 * the sum as UTC, so the user's zone shows once LoadUserTimeZone or SetDisplayTimeZone has set it.
 * Trading days come from a configured shift, while LocalClockOf and LocalDayStart use the
 * machine's zone.
 */
#include "marketdata/ServerClock.h"

#include "core/TradingCalendar.h"

#include <ctime>
#include <mutex>

#include "core/ClientConfig.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "platform/SystemTime.h"

namespace {

std::mutex g_clockMutex; // guards the pair below
std::int64_t g_nClockTime = 0;
DWORD g_dwClockTick = 0;
int g_nDisplayZone = 0; // interface thread

// 3001-01-01 08:00 UTC: times from here on are not shown.
constexpr std::int64_t kLastShownTime = 32535244800LL;

bool UtcFields(std::int64_t t, std::tm& out) {
    const time_t tt = static_cast<time_t>(t);
    return gmtime_r(&tt, &out) != nullptr;
}

void FillParts(const std::tm& tm, TimeParts* pParts) {
    pParts->nYear = tm.tm_year + 1900;
    pParts->nMonth = tm.tm_mon + 1;
    pParts->nDay = tm.tm_mday;
    pParts->nHour = tm.tm_hour;
    pParts->nMinute = tm.tm_min;
    pParts->nSecond = tm.tm_sec;
    pParts->nYearDay = tm.tm_yday;
    pParts->nWeekday = tm.tm_wday;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // The year is counted from March, so a leap day falls at its end and the month formula needs
    // no leap case. An era is 400 years, or 146097 days. 1970-01-01 becomes year 1969, era 4, yoe
    // 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

void SetTradeClock(std::int64_t serverTime, DWORD dwTickCount) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_nClockTime = serverTime;
    g_dwClockTick = dwTickCount;
}

std::int64_t GetServerTime() {
    std::int64_t base;
    DWORD tick;
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        base = g_nClockTime;
        tick = g_dwClockTick;
    }
    if (base == 0)
        return 0;
    // The unsigned 32-bit difference stays right when the tick count wraps: from 0xFFFFFF00 to
    // 0x00000100 is 512 ms, so 0 s are added.
    return base + static_cast<DWORD>(GetTickCount() - tick) / 1000;
}

int GetDisplayTimeZone() {
    return g_nDisplayZone;
}

int LoadUserTimeZone() {
    const int zone = CUserUsageHabit::GetInstance()->GetTimeZone();
    if (zone >= -12 && zone <= 12)
        g_nDisplayZone = zone;
    return zone;
}

void SetDisplayTimeZone(int hours) {
    if (hours != g_nDisplayZone) {
        g_nDisplayZone = hours;
        CData::GetInstance()->NotifyWnds(DATA_CODE_DISPLAY_ZONE, 0);
        CUserUsageHabit::GetInstance()->SetTimeZone(hours);
        return;
    }
    CData::GetInstance()->NotifyWnds(DATA_CODE_DISPLAY_ZONE, 0);
}

void UsDstWindow(int year, std::int64_t& start, std::int64_t& end) {
    // The term is taken off the latest date the Sunday can have: a term of 4 gives 10 March and 3
    // November.
    start = DaysFromCivil(year, 3, 14 - DstDayTerm(year, 3)) * 86400 + 2 * 3600;
    end = DaysFromCivil(year, 11, 7 - DstDayTerm(year, 11)) * 86400 + 2 * 3600;
}

int IsUsStandardTime(std::int64_t t) {
    if (t == 0)
        return -1;
    std::tm tm{};
    // The shift only picks the year, so the first five hours of 1 January UTC still use the old
    // year's window. A time that cannot be converted counts as standard.
    if (!UtcFields(t - 18000, tm))
        return 1;
    std::int64_t start = 0, end = 0;
    UsDstWindow(tm.tm_year + 1900, start, end);
    return (t <= start || t > end) ? 1 : 0;
}

CString FormatServerTime(std::int64_t t) {
    // The unsigned comparison also turns away negative times, which become huge values.
    if (static_cast<std::uint64_t>(t) >= static_cast<std::uint64_t>(kLastShownTime))
        return CString();
    const std::int64_t shifted = t + static_cast<std::int64_t>(g_nDisplayZone) * 3600;
    std::tm tm{};
    // A small t can drop below zero here: 3600 in zone -5 gives -14400 and an empty text.
    if (shifted < 0 || !UtcFields(shifted, tm))
        return CString();
    CString text;
    text.Format(u"%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                tm.tm_sec);
    return text;
}

void ServerTimeToLocal(std::int64_t t, TimeParts* pParts) {
    std::tm tm{};
    if (pParts && UtcFields(t + static_cast<std::int64_t>(g_nDisplayZone) * 3600, tm))
        FillParts(tm, pParts);
}

int TimeToParts(std::int64_t t, TimeParts* pParts) {
    std::tm tm{};
    if (t == 0 || !UtcFields(t, tm))
        return 0;
    if (pParts)
        FillParts(tm, pParts);
    return tm.tm_wday;
}

std::uint32_t TradingDayStart(std::uint32_t t) {
    if (t == 0)
        return 0;
    // 64 bits keep the sum from wrapping. With a span of 21600 s the day turns at 18:00 UTC:
    // 154800 (19:00 on 2 January 1970) becomes 176400, rounded down to 172800, the start of 3
    // January.
    const std::int64_t shifted = static_cast<std::int64_t>(t) + GetForeignTimeSpan();
    return static_cast<std::uint32_t>(shifted / 86400 * 86400);
}

std::uint32_t TradingDayCache::DayOf(std::uint32_t t) {
    const std::int64_t minute = t / 60;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (minute == m_nMinute)
            return m_dwDay;
    }
    const std::uint32_t day = TradingDayStart(t); // the file is read outside the lock
    // Two threads that miss together both do the lookup; minute and day are written under one
    // lock, so the pair stays matched.
    std::lock_guard<std::mutex> lock(m_lock);
    m_nMinute = minute;
    m_dwDay = day;
    return day;
}

int GetForeignTimeSpan() {
    return CClientConfig::GetInstance()->GetConfigInt(6);
}

LocalClock LocalClockOf(std::int64_t t) {
    // The zone's offset by quarter hour (no zone changes it within one), kept for the last four quarters asked: the
    // bar store asks for a quote's time and for the ends of its newest minute and hour bars, which may lie in three
    // quarters.
    struct Quarter {
        std::int64_t from = 0; // [from, to): the quarter's seconds; empty until filled
        std::int64_t to = 0;
        long offset = 0;
    };
    struct ZoneCache {
        const char* names[2] = {nullptr, nullptr};
        long zoneOffset = 0;
        Quarter kept[4];
        int next = 0; // the slot the next quarter goes into
    };
    thread_local ZoneCache cache;
    // Rounds down for negative times too: -1 / 900 is 0 in C++ but -1 here, which puts t = -1 in
    // the quarter [-900, 0).
    const auto floorDiv = [](std::int64_t a, std::int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); };
    // The name pointers and the offset mark the zone in force. When one differs, the kept quarters
    // are dropped, as their offsets belong to the former zone.
    if (tzname[0] != cache.names[0] || tzname[1] != cache.names[1] || timezone != cache.zoneOffset) {
        cache = ZoneCache{};
        cache.names[0] = tzname[0];
        cache.names[1] = tzname[1];
        cache.zoneOffset = timezone;
    }
    const Quarter* found = nullptr;
    for (const Quarter& q : cache.kept)
        if (t >= q.from && t < q.to)
            found = &q;
    if (!found) {
        Quarter& q = cache.kept[cache.next];
        cache.next = (cache.next + 1) % 4;
        const time_t tt = static_cast<time_t>(t);
        std::tm tm{};
        q.offset = localtime_r(&tt, &tm) != nullptr ? tm.tm_gmtoff : 0;
        q.from = floorDiv(t, 900) * 900;
        q.to = q.from + 900;
        found = &q;
    }
    const std::int64_t local = t + found->offset;
    const std::int64_t second = local - floorDiv(local, 86400) * 86400; // of the local day
    return {static_cast<int>(second / 60 % 60), static_cast<int>(second / 3600)};
}

std::int64_t LocalDayStart(std::int64_t t) {
    const time_t tt = static_cast<time_t>(t);
    std::tm tm{};
    if (!localtime_r(&tt, &tm))
        return t;
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    // mktime must work out daylight saving for midnight itself; the flag taken at t can differ on
    // a day the clocks change.
    tm.tm_isdst = -1;
    return static_cast<std::int64_t>(mktime(&tm));
}
