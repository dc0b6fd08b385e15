/*
 * Turns a code and a time into a session record, then does minute arithmetic on that record. The
 * free functions that take a code first call CData::GetTradeSessionsAt, which picks the rule for
 * the day, and then pass the record to the ...Of or ...In variants, which read no shared state.
 * The day argument only selects the record; t is the time tested against it. Open times live in a
 * map guarded by m_lockCodeTime, and a code found there bypasses the calendar.
 */
#include "marketdata/TradeSessions.h"

#include <ctime>

#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/TradingCalendar.h"
#include "marketdata/Data.h"

namespace {

constexpr int kMinutesPerDay = 1440;
constexpr int kSecondsPerDay = 86400;
// The fixed day boundary of days before the calendar's history date.
constexpr BYTE kHistoryBoundaryHour = 21;

// Equal start and end make WrapsMidnight true, so the session spans 24 hours and SessionMinutes
// gives 1,441.
TradeSession FullDayFrom(int hour, int minute) {
    TradeSession s;
    s.nStartHour = s.nEndHour = static_cast<BYTE>(hour);
    s.nStartMinute = s.nEndMinute = static_cast<BYTE>(minute);
    return s;
}

bool IsFullDay(const TradeSession& s) {
    return s.nStartHour == s.nEndHour && s.nStartMinute == s.nEndMinute;
}

} // namespace

// ---- session arithmetic ---------------------------------------------------------------------------------------

bool IsInSession(DWORD t, const TradeSession& session) {
    const int start = session.StartMinutes();
    int now = UtcMinuteOfDay(t);
    // For a session from 22:00 to 05:00, 02:00 is minute 120, before 1,320, so it becomes 1,560;
    // the end becomes 1,740 and the time is inside. Seconds are dropped, so the whole end minute
    // counts as inside.
    if (now < start)
        now += kMinutesPerDay;
    const int end = session.EndMinutes() + (session.WrapsMidnight() ? kMinutesPerDay : 0);
    return start <= now && now <= end;
}

int SessionMinutes(const TradeSession& session) {
    int d = session.EndMinutes() - session.StartMinutes();
    // Both end points count: 09:00 to 10:00 gives 61, and 21:00 to 21:00 gives d = 0, then 1,440,
    // then 1,441.
    if (d <= 0)
        d += kMinutesPerDay;
    return d <= kMinutesPerDay ? d + 1 : d;
}

int CountSessionMinutesOf(const TradeSessionRecord& record) {
    if (record.nCount <= 0)
        return 0;
    int sum = 0;
    for (int i = 0; i < record.nCount && i < kMaxTradeSessions; ++i)
        sum += SessionMinutes(record.sessions[i]);
    // Neighbouring sessions share one slot, so one is taken off per join: sessions of 61 and 121
    // points give 182 - 2 + 1 = 181.
    return sum - record.nCount + 1;
}

bool IsOutsideSessionsOf(const TradeSessionRecord& record, DWORD t) {
    for (int i = 0; i < record.nCount && i < kMaxTradeSessions; ++i)
        if (IsInSession(t, record.sessions[i]))
            return false;
    return true;
}

int MinuteIndexIn(const TradeSessionRecord& record, DWORD t) {
    int before = 0; // slots of the sessions before, the joining points counted once
    for (int e = 0; e < record.nCount && e < kMaxTradeSessions; ++e) {
        const TradeSession& s = record.sessions[e];
        if (IsInSession(t, s)) {
            int offset = static_cast<int>(t % kSecondsPerDay) - s.StartMinutes() * 60;
            // A time after midnight belongs to a session begun the day before: with a 21:00 start,
            // 20:59:30 gives -30 seconds, then 86,370, which is slot 1,439.
            if (offset < 0)
                offset += kSecondsPerDay;
            // The first minute of a full day is the end point of the previous day's series.
            if (e == 0 && IsFullDay(s) && offset / 60 == 0)
                return kMinutesPerDay;
            return offset / 60 + before;
        }
        // A first session of 61 points fills slots 0 to 60, so the next one starts counting at 60.
        // A time on the joining minute matches the earlier session first and gets the same slot.
        before += SessionMinutes(s) - 1;
    }
    return -1;
}

DWORD TimeOfMinuteIndexIn(const TradeSessionRecord& record, DWORD base, int index) {
    if (index < 0)
        return 0;
    int total = 0;
    int before = 0;
    for (int e = 0; e < record.nCount && e < kMaxTradeSessions; ++e) {
        const TradeSession& s = record.sessions[e];
        total += SessionMinutes(s);
        // With one full-day session from 21:00, index 180 gives base plus 1,440 minutes, the
        // midnight after base, and index 1,440 gives 21:00 on the day after base.
        if (total > index)
            return base + static_cast<DWORD>(index - before + s.StartMinutes()) * 60u;
        before += SessionMinutes(s) - 1;
    }
    return 0;
}

bool IsUptrendOneDayShift() {
    return CClientConfig::GetInstance()->GetIniInt(u"FUNCCTL", u"uptrend-1day", 1) != 0;
}

bool IsOutsideTradingSessions(int nCode, DWORD t, DWORD day) {
    TradeSessionRecord record;
    if (!CData::GetInstance()->GetTradeSessionsAt(nCode, &record, day))
        return true;
    return IsOutsideSessionsOf(record, t);
}

int MinuteIndexOf(int nCode, DWORD t, DWORD day) {
    TradeSessionRecord record;
    if (!CData::GetInstance()->GetTradeSessionsAt(nCode, &record, day))
        return -1;
    return MinuteIndexIn(record, t);
}

DWORD TimeOfMinuteIndex(DWORD base, int nCode, int index, DWORD day) {
    if (IsUptrendOneDayShift())
        base -= kSecondsPerDay;
    TradeSessionRecord record;
    if (!CData::GetInstance()->GetTradeSessionsAt(nCode, &record, day))
        return 0;
    return TimeOfMinuteIndexIn(record, base, index);
}

DWORD SessionStartOf(int nCode, DWORD t, DWORD day) {
    TradeSessionRecord record;
    if (!CData::GetInstance()->GetTradeSessionsAt(nCode, &record, day) || record.nCount <= 0)
        return 0;
    const int now = UtcMinuteOfDay(t);
    // Only the time of day is compared, so for a session from 21:00 a time of 02:00 gives 0, not
    // the previous evening's start.
    if (now < record.sessions[0].StartMinutes())
        return 0;
    int start = record.sessions[0].StartMinutes();
    for (int i = 1; i < record.nCount && i < kMaxTradeSessions; ++i)
        if (record.sessions[i].StartMinutes() <= now)
            start = record.sessions[i].StartMinutes();
    // Calendar fields are UTC: the session's clock time on t's UTC date (not the machine's local midnight).
    return UtcDayStart(t) + static_cast<DWORD>(start) * 60u;
}

// ---- the hub's per-code times and session records -------------------------------------------------------------

void CData::SaveCodeTime(int nCodeId, WORD wOpenMinutes) {
    CMyLock lock(&m_lockCodeTime);
    m_mapCodeOpenTime[nCodeId] = wOpenMinutes;
    // The counter rises on every save, even when the stored minutes stay the same.
    m_nCodeTimeVersion.fetch_add(1, std::memory_order_acq_rel);
}

// Leaves the outputs untouched when the code has no entry, which callers use to keep their own
// defaults. Stored minutes split as 1,260 to 21:00.
bool CData::GetCodeOpenTime(int nCodeId, int* pHour, int* pMinute) {
    WORD minutes = 0;
    {
        CMyLock lock(&m_lockCodeTime);
        const auto it = m_mapCodeOpenTime.find(nCodeId);
        if (it == m_mapCodeOpenTime.end())
            return false;
        minutes = it->second;
    }
    if (pHour)
        *pHour = minutes / 60;
    if (pMinute)
        *pMinute = minutes % 60;
    return true;
}

bool CData::GetSingleOpenSession(int nCodeId, TradeSessionRecord* pRecord) {
    int hour = 0;
    int minute = 0;
    // The result is ignored on purpose: without an entry hour and minute stay 0, giving a full day
    // from 00:00.
    GetCodeOpenTime(nCodeId, &hour, &minute);
    *pRecord = TradeSessionRecord{};
    pRecord->nType = 2;
    pRecord->nCount = 1;
    pRecord->sessions[0] = FullDayFrom(hour, minute);
    return true;
}

bool CData::GetTradeSessions(DWORD t, int nCodeId, TradeSessionRecord* pRecord) {
    *pRecord = TradeSessionRecord{};
    pRecord->nCount = 1;
    int hour = 0;
    int minute = 0;
    if (GetCodeOpenTime(nCodeId, &hour, &minute)) {
        // A code with its own open time trades round the clock from it; of its symbol only the digits count.
        int digits = 0;
        if (m_dict.GetCodeDigits(nCodeId, digits))
            pRecord->nType = digits;
        pRecord->sessions[0] = FullDayFrom(hour, minute);
        return true;
    }
    SymbolInfo info;
    // An unknown code still gets a session: its type stays 0 and the calendar is asked with an
    // empty code text.
    const bool known = m_dict.GetCodeInfo(nCodeId, info);
    if (known)
        pRecord->nType = info.nDigits;
    const CConfig* config = CConfig::GetInstance();
    // A t of 0 means no particular day and skips this rule, as does a history date of 0.
    if (t != 0 && config->m_nHistoryTime != 0 && t < static_cast<DWORD>(config->m_nHistoryTime)) {
        pRecord->sessions[0] = FullDayFrom(kHistoryBoundaryHour, 0);
        return true;
    }
    // Weekday index: Monday 0 ... Saturday 5, Sunday -1 (which no calendar entry has).
    const int weekday = t == 0 ? 0 : UtcWeekday(t) - 1;
    // With t of 0 the Monday entry of the summer table is used.
    bool summer = t == 0;
    if (!summer) {
        time_t dstStart = 0;
        time_t dstEnd = 0;
        GetUsDstWindow(static_cast<time_t>(t), dstStart, dstEnd);
        // The window is half open: its first second is summer, its end second already winter.
        summer = static_cast<time_t>(t) >= dstStart && static_cast<time_t>(t) < dstEnd;
    }
    const CString codeText = known ? CString(info.szCode) : CString();
    TradeSession& s = pRecord->sessions[0];
    // Sunday's -1 becomes 255 in the cast to BYTE. The session is still 00:00 to 00:00 here, which
    // reads as a full day if the call leaves it unset.
    if (summer)
        config->GetSummerSession(codeText, static_cast<BYTE>(weekday), s.nStartHour, s.nStartMinute, s.nEndHour,
                                 s.nEndMinute);
    else
        config->GetWinterSession(codeText, static_cast<BYTE>(weekday), s.nStartHour, s.nStartMinute, s.nEndHour,
                                 s.nEndMinute);
    return true;
}

bool CData::GetTradeSessionsAt(int nCodeId, TradeSessionRecord* pRecord, DWORD t) {
    // A day of 0 must not count as an early date, so it goes on to the open-time and calendar
    // rules.
    if (t != 0 && t < kSingleOpenSessionBefore)
        return GetSingleOpenSession(nCodeId, pRecord);
    return GetTradeSessions(t, nCodeId, pRecord);
}

int CData::CountSessionMinutes(int nCodeId, DWORD day) {
    TradeSessionRecord record;
    if (!GetTradeSessionsAt(nCodeId, &record, day))
        return 0;
    return CountSessionMinutesOf(record);
}

DWORD CData::GetLastSessionEnd(int nCodeId, DWORD dayStart, DWORD day) {
    TradeSessionRecord record;
    if (!GetTradeSessionsAt(nCodeId, &record, day) || record.nCount <= 0)
        return 0;
    const TradeSession& last = record.sessions[record.nCount - 1];
    DWORD end = dayStart + last.nEndHour * 3600u + last.nEndMinute * 60u;
    // Only a wrapping session that starts before noon ends on the day after dayStart: 06:00 to
    // 05:00 ends at 05:00 the next day, while 22:00 to 05:00 ends at 05:00 on dayStart's own date.
    if (last.WrapsMidnight() && last.nStartHour < 12)
        end += kSecondsPerDay;
    return end;
}
