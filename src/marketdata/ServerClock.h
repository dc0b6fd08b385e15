#pragma once

// The trade clock, the user's display time zone and the time helpers of lists and charts. Times are seconds since
// 1970 in UTC; calendar fields are taken in UTC and the display zone (whole hours) is added only when a time is
// shown. The market clock is in MarketTime.h.
//
// The trade clock is set on the interface thread when the trade server reports its time and read on any thread;
// its time and tick count are written and read as one pair. The display zone is changed on the interface thread.

#include <cstdint>
#include <mutex>

#include "platform/String.h"
#include "platform/Types.h"

// Calendar fields of a time.
struct TimeParts {
    std::int32_t nYear = 0;  // four digits
    std::int32_t nMonth = 0; // 1-12
    std::int32_t nDay = 0;   // 1-31
    std::int32_t nHour = 0;
    std::int32_t nMinute = 0;
    std::int32_t nSecond = 0;
    std::int32_t nYearDay = 0; // 0-365
    std::int32_t nWeekday = 0; // 0 Sunday
};

// Data-change code of the hub: the display time zone changed.
constexpr UINT DATA_CODE_DISPLAY_ZONE = 40;

// Keeps the trade server's time and the tick count at its arrival.
void SetTradeClock(std::int64_t serverTime, DWORD dwTickCount);
// The trade server's time last set plus the whole seconds the tick count has advanced since (0 before it is set).
std::int64_t GetServerTime();

int GetDisplayTimeZone();
// Reads the user's zone; keeps it when it lies in -12..12, else keeps the previous zone. Returns the value read.
int LoadUserTimeZone();
// Sets the zone (saving it for the user when it changed) and posts data event 40 to the hub's windows.
void SetDisplayTimeZone(int hours);

// DstDayTerm, the weekday term the daylight-saving days are counted from, lives with GetUsDstWindow in
// core/TradingCalendar.h.
// Start (second Sunday of March, 02:00) and end (first Sunday of November, 02:00) of US daylight-saving time in
// year, read as UTC.
void UsDstWindow(int year, std::int64_t& start, std::int64_t& end);
// -1 for t = 0; 1 when t lies outside the daylight-saving window of its year (the year of t - 5 hours), else 0.
int IsUsStandardTime(std::int64_t t);

// "%Y-%m-%d %H:%M:%S" of t shifted by the display zone; empty from 3001-01-01 08:00 UTC on, and for a time the
// zone makes negative.
CString FormatServerTime(std::int64_t t);
// The calendar fields of t shifted by the display zone.
void ServerTimeToLocal(std::int64_t t, TimeParts* pParts);
// The calendar fields of t (no zone); returns the weekday. t = 0 returns 0 and leaves the record alone.
int TimeToParts(std::int64_t t, TimeParts* pParts);
// The start of the trading day of t: (t + the foreign time span) rounded down to a whole day; 0 for t = 0.
std::uint32_t TradingDayStart(std::uint32_t t);
// CONFIGVALUE "timespan-foreign" of the client configuration (default 21,600 s).
int GetForeignTimeSpan();

// TradingDayStart for the quote paths, looked up once per minute of time (a lookup reads the configuration file).
// The configured day boundary lies on a whole minute; one inside a minute would be seen from the next minute.
// Safe on any thread.
class TradingDayCache {
public:
    std::uint32_t DayOf(std::uint32_t t);

private:
    std::mutex m_lock;
    std::int64_t m_nMinute = -1; // t / 60 of the last lookup; guarded by m_lock
    std::uint32_t m_dwDay = 0;   // its trading day; guarded by m_lock
};
struct LocalClock {
    int minute; // of the hour
    int hour;   // of the day
};
// The minute and hour of t on the machine's local clock. Cheap enough for every pushed quote: a zone's offset
// changes only at a quarter hour, so each thread converts once per quarter hour of time (and again after the
// zone was changed with tzset) and shifts within it. A time that cannot be converted counts as UTC.
LocalClock LocalClockOf(std::int64_t t);
// The local midnight of t's local date.
std::int64_t LocalDayStart(std::int64_t t);
