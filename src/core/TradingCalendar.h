#pragma once

// The trading calendar: when the chart day of each product group starts and ends, per weekday, in summer and in
// winter time, as config/gamename.xml (gamename1.xml for traditional Chinese, gamename2.xml for English) ships
// them. CConfig reads the file once at start-up (LoadTradingSessions) into one TradingSessionSet per season and
// answers for a symbol and a weekday (TradingCalendar.cpp holds those members of CConfig). The United States
// daylight-saving window decides which season applies.
//
// Written once at start-up on the user-interface thread, before any reader runs; read-only afterwards.

#include <ctime>
#include <list>

#include "platform/String.h"
#include "platform/Types.h"

// One day entry of a product group (times absent or shorter than "hh:mm:ss" stay 0).
struct TradingSessionRecord {
    BYTE nUptrendHour = 0, nUptrendMinute = 0, nUptrendSecond = 0;    // start of the chart day
    BYTE nUptrend2Hour = 0, nUptrend2Minute = 0, nUptrend2Second = 0; // end of the chart day
    BYTE nWeek = 0;                                                   // weekday number
    BYTE nOpenHour = 0, nOpenMinute = 0, nOpenSecond = 0;
    BYTE nCloseHour = 0, nCloseMinute = 0, nCloseSecond = 0;
};

// The product groups, in the order in which they are read.
enum TradingGroup {
    TG_FX,
    TG_BULLION,
    TG_CNH,
    TG_USDX,
    TG_USOIL,
    TG_UKOIL,
    TG_BULLIONX,
    TG_CIF,
    TG_HSI,
    TG_SSI,
    TG_ES,
    TG_YM,
    TG_NQ,
    TG_COUNT
};

// The element name of a group in the calendar file.
const char16_t* TradingGroupName(int group);

// One season's tables: a session list per group, and the code texts of the groups that a symbol joins by
// containment (FX, Bullion, CNH, USDX and BullionX; empty for the others).
struct TradingSessionSet {
    std::list<TradingSessionRecord> lists[TG_COUNT];
    CString codes[TG_COUNT];
};

// The calendar file for a language type (0, 1, 2) under the program folder; empty for any other type.
CString TradingCalendarPath(int langType);

// Parses "hh:mm:ss": only a text of 8 or more characters is read (hour from its first two characters, minute and
// second from the first and last two of the text after its first three); a shorter text leaves the outputs alone.
void ParseTimeOfDay(const CString& text, BYTE& hour, BYTE& minute, BYTE& second);

// Local-time start (00:00 of the second Sunday of March) and end (00:00 of the first Sunday of November) of
// United States daylight-saving time in the local-time year of t, as seconds since 1970. The window is worked out
// once per year and time zone (TZ) and kept: a pushed quote asks for it, and the runtime library's local-time
// conversion reads the zone again on each call.
void GetUsDstWindow(time_t t, time_t& start, time_t& end);

// (y + y/4 + (3m + 3)/5 + y/400 + 2m - y/100 + 1) mod 7: the first Sunday of month m of year y is day 7 - term,
// the second day 14 - term.
int DstDayTerm(int year, int month);
