#pragma once

// When a code trades on a given day, and the minute slots of its time-share series.
//
// The hub (CData) chooses a day's sessions: a daily open time from the feed's per-code time record wins over
// the trading calendar of the configuration; the calendar's summer and winter tables follow the United States
// daylight-saving window; days before the calendar's history date use a fixed 21:00 boundary, and days before
// mid-July 2011 the open-time rule only. The CData operations that do this live in TradeSessions.cpp.
//
// Hours and minutes of times are taken in UTC. A session's clock times are compared on one reference date: a
// time before the session's start is taken on the following day. Slot 0 of a day is the first minute of its
// first session; consecutive sessions share their joining slot.

#include "platform/Types.h"

// One session: start and end as clock times (UTC).
struct TradeSession {
    BYTE nStartMinute = 0;
    BYTE nStartHour = 0;
    BYTE nEndMinute = 0;
    BYTE nEndHour = 0;

    int StartMinutes() const { return nStartHour * 60 + nStartMinute; }
    int EndMinutes() const { return nEndHour * 60 + nEndMinute; }
    // Ends on the day after it starts: the end hour before the start hour, or the same hour with the start
    // minute not before the end minute (so a session whose start equals its end covers a full day).
    bool WrapsMidnight() const {
        return nEndHour < nStartHour || (nEndHour == nStartHour && nStartMinute >= nEndMinute);
    }
};

constexpr int kMaxTradeSessions = 4;

// The sessions of a code on a day. The operations here always produce one session.
struct TradeSessionRecord {
    int nType = 0; // the code's digits from the dictionary, or 2 for the single-open-time rule
    int nCount = 0;
    TradeSession sessions[kMaxTradeSessions] = {};
};

// Before this time (2011-07-16 16:00 UTC) a day uses the code's open-time session only.
constexpr DWORD kSingleOpenSessionBefore = 1310832000u;

// Both ends inclusive.
bool IsInSession(DWORD t, const TradeSession& session);
// True when no session of the code's day contains t (also when no record is available).
bool IsOutsideTradingSessions(int nCode, DWORD t, DWORD day);
// Minute points of a session: D = end - start (plus a day when the end is not after the start); D + 1 points
// when D <= 1,440, else D. A full-day session has 1,441.
int SessionMinutes(const TradeSession& session);
// The slot of t in the code's day; -1 when no session contains t. A time in the first minute of a full-day first
// session is the day's last point (1,440), not its first.
int MinuteIndexOf(int nCode, DWORD t, DWORD day);
// The time slot `index` of the day stands for: base (one day earlier while the "uptrend-1day" switch of the client
// configuration is on) plus the slot's clock time; 0 past the day's last slot.
DWORD TimeOfMinuteIndex(DWORD base, int nCode, int index, DWORD day);
// The start of the last session that starts at or before t's time of day, on t's UTC date; 0 when t's time of day
// is before the first session's start.
DWORD SessionStartOf(int nCode, DWORD t, DWORD day);

// The pieces of the above for callers that already hold the day's record (the stores fold many times per page).
int CountSessionMinutesOf(const TradeSessionRecord& record);
int MinuteIndexIn(const TradeSessionRecord& record, DWORD t);
// `base` as given (no "uptrend-1day" shift).
DWORD TimeOfMinuteIndexIn(const TradeSessionRecord& record, DWORD base, int index);
bool IsOutsideSessionsOf(const TradeSessionRecord& record, DWORD t);
// The "uptrend-1day" switch of the client configuration (on unless set to 0).
bool IsUptrendOneDayShift();

// Calendar fields of a time in UTC.
inline int UtcMinuteOfDay(DWORD t) {
    return static_cast<int>(t % 86400u) / 60;
}
inline DWORD UtcDayStart(DWORD t) {
    return t - t % 86400u;
}
// 0 = Sunday.
inline int UtcWeekday(DWORD t) {
    return static_cast<int>((t / 86400u + 4u) % 7u);
}
