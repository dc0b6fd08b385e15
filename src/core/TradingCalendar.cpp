/*
 * Reads the weekly trading sessions of symbol groups from an XML file and answers which hours
 * apply to a symbol on a weekday. LoadTradingSessions fills one session set for winter and one for
 * summer; the CConfig queries then map a symbol to its group with GroupOf and search that group's
 * list. The caller chooses the season. GetUsDstWindow computes the daylight-saving days separately
 * and keeps its last result per thread.
 */
#include "core/TradingCalendar.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/XmlDocument.h"
#include "platform/Encoding.h"
#include "platform/Locale.h"
#include "textres/TextRes.h"

namespace {

// Indexed by the TG_ constants and also used as the XML element names, so order and spelling must
// match both.
constexpr const char16_t* kGroupNames[TG_COUNT] = {u"FX",  u"Bullion", u"CNH", u"USDX", u"USOIL", u"UKOIL", u"BullionX",
                                                   u"CIF", u"HSI",     u"SSI", u"ES",   u"YM",    u"NQ"};

// Groups whose code text tells their symbols, in the order of the lookup.
constexpr int kCodeGroups[] = {TG_FX, TG_BULLION, TG_CNH, TG_USDX, TG_BULLIONX};

// Index prefixes and their groups.
constexpr struct {
    // Compared with the start of the symbol, case included.
    const char16_t* prefix;
    int group;
} kIndexPrefixes[] = {{u"CHINA300", TG_CIF}, {u"HK50", TG_HSI}, {u"JPN225", TG_SSI},
                      {u"SP500", TG_ES},     {u"DJ30", TG_YM},  {u"Tech100", TG_NQ}};

// Summer and winter fallbacks of the chart day (start hour = end hour, minutes 0).
constexpr BYTE kSummerDefaultHour = 3;
constexpr BYTE kWinterDefaultHour = 4;

bool BeginsWith(const CString& s, const char16_t* prefix) {
    // Starting rfind at position 0 allows a match only there, so the rest of the text is not
    // searched.
    return s.str().rfind(prefix, 0) == 0;
}

// The decimal value of a text the way the C library reads it (leading blanks, a sign, digits; 0 for none).
long long DecimalValue(const CString& text) {
    return AnsiAtoi64(CStringToUtf8(text).c_str());
}

// Reads one group element of the current season into list and code text.
void ParseUptrendTimes(XmlDocument& doc, const char16_t* group, std::list<TradingSessionRecord>& list,
                       CString& codeText) {
    // A group absent from the season leaves list and code text as they were.
    if (!doc.FindElement(group))
        return;
    codeText = doc.GetAttribute(u"code");
    // Paired with LeaveElem below, so that the next group is looked up at the same level again.
    doc.EnterElem();
    while (doc.FindElement(u"day")) {
        TradingSessionRecord r;
        // A time text that is too short leaves the record's fields at their initial values.
        ParseTimeOfDay(doc.GetAttribute(u"UPTREND"), r.nUptrendHour, r.nUptrendMinute, r.nUptrendSecond);
        r.nWeek = static_cast<BYTE>(DecimalValue(doc.GetAttribute(u"week")));
        ParseTimeOfDay(doc.GetAttribute(u"open"), r.nOpenHour, r.nOpenMinute, r.nOpenSecond);
        ParseTimeOfDay(doc.GetAttribute(u"close"), r.nCloseHour, r.nCloseMinute, r.nCloseSecond);
        ParseTimeOfDay(doc.GetAttribute(u"UPTREND2"), r.nUptrend2Hour, r.nUptrend2Minute, r.nUptrend2Second);
        list.push_back(r);
    }
    doc.LeaveElem();
}

void ParseSeason(XmlDocument& doc, TradingSessionSet& set) {
    for (int g = 0; g < TG_COUNT; ++g) {
        CString code;
        ParseUptrendTimes(doc, kGroupNames[g], set.lists[g], code);
        bool kept = false;
        for (int c : kCodeGroups)
            kept = kept || c == g;
        // Only the groups in kCodeGroups keep their code text; GroupOf finds the oil and index
        // groups by prefix instead.
        if (kept)
            set.codes[g] = code;
    }
}

// The group of a symbol: a code-text match (the last of the five wins), overridden by an oil or index prefix;
// -1 for none.
int GroupOf(const TradingSessionSet& set, const CString& symbol) {
    // The symbol is searched for inside each code text, so a part of a listed code matches as
    // well. No break: a symbol found under both TG_BULLION and TG_BULLIONX ends as TG_BULLIONX.
    int group = -1;
    for (int g : kCodeGroups)
        if (set.codes[g].Find(symbol.GetString()) >= 0)
            group = g;
    // "CLWTI" anywhere in the symbol switches this rule off and keeps the code-text result.
    // Otherwise "CL" or "USOil" leads to TG_USOIL, and "UKOil" or any other symbol starting with
    // "B" to TG_UKOIL.
    if (symbol.Find(u"CLWTI") < 0 && (BeginsWith(symbol, u"CL") || BeginsWith(symbol, u"B") ||
                                      BeginsWith(symbol, u"USOil") || BeginsWith(symbol, u"UKOil")))
        group = BeginsWith(symbol, u"CL") || BeginsWith(symbol, u"USOil") ? TG_USOIL : TG_UKOIL;
    for (const auto& p : kIndexPrefixes)
        if (BeginsWith(symbol, p.prefix)) {
            // Runs last and so overrides both earlier results. No prefix in the table begins
            // another, so the first hit is the only one.
            group = p.group;
            break;
        }
    return group;
}

void SessionOf(const TradingSessionSet& set, const CString& symbol, BYTE weekday, BYTE defaultHour, BYTE& startHour,
               BYTE& startMinute, BYTE& endHour, BYTE& endMinute) {
    const int group = GroupOf(set, symbol);
    if (group >= 0)
        for (const TradingSessionRecord& r : set.lists[group])
            if (r.nWeek == weekday) {
                // The window comes from the two UPTREND times, not from open and close. The first
                // record of the weekday wins.
                startHour = r.nUptrendHour;
                startMinute = r.nUptrendMinute;
                endHour = r.nUptrend2Hour;
                endMinute = r.nUptrend2Minute;
                return;
            }
    // Reached when the symbol has no group or the group has no record for that weekday; equal
    // start and end mark the default.
    startHour = endHour = defaultHour;
    startMinute = endMinute = 0;
}

// 00:00 local time of a day, as seconds since 1970 (daylight-saving state left to the runtime library).
time_t LocalMidnight(int year, int month, int day) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The last window made on this thread, with the local-time year [from, to) and the TZ it was made for.
struct DstWindowCache {
    // Tells an empty cache from one whose bounds happen to be 0.
    bool made = false;
    // A copy, because the text getenv returns may change later.
    std::string tz;
    time_t from = 0;
    time_t to = 0;
    time_t start = 0;
    time_t end = 0;
};

} // namespace

const char16_t* TradingGroupName(int group) {
    // An unknown group gives an empty text, not null.
    return group >= 0 && group < TG_COUNT ? kGroupNames[group] : u"";
}

CString TradingCalendarPath(int langType) {
    switch (langType) {
    case 0:
        return GetAppDir() + u"config/gamename.xml";
    case 1:
        return GetAppDir() + u"config/gamename1.xml";
    case 2:
        return GetAppDir() + u"config/gamename2.xml";
    default:
        // An empty path tells LoadTradingSessions to skip reading a file.
        return CString();
    }
}

void ParseTimeOfDay(const CString& text, BYTE& hour, BYTE& minute, BYTE& second) {
    // Short text leaves all three outputs untouched, so callers should set them beforehand.
    if (text.GetLength() < 8)
        return;
    hour = static_cast<BYTE>(DecimalValue(text.Left(2)));
    // "07:05:30" gives hour 7 from the left, then "05:30" is split into 5 and 30. The separators
    // are skipped unchecked, and the seconds are the last two characters of the whole text.
    const CString rest = text.Mid(3);
    minute = static_cast<BYTE>(DecimalValue(rest.Left(2)));
    second = static_cast<BYTE>(DecimalValue(rest.Right(2)));
}

int DstDayTerm(int y, int m) {
    // Weekday of the first of month m, Monday 0 to Sunday 6, for months 3 to 12. March 2024: 2024
    // + 506 + 2 + 5 + 6 - 20 + 1 = 2524, modulo 7 is 4, a Friday.
    return (y + y / 4 + (3 * m + 3) / 5 + y / 400 + 2 * m - y / 100 + 1) % 7;
}

void GetUsDstWindow(time_t t, time_t& start, time_t& end) {
    thread_local DstWindowCache cache;
    const char* tz = std::getenv("TZ");
    const std::string_view zone = tz ? tz : "";
    // Local midnights depend on TZ as well as on the year, so a change of either rebuilds the
    // cache.
    if (!cache.made || t < cache.from || t >= cache.to || cache.tz != zone) {
        std::tm local{};
        localtime_r(&t, &local);
        const int year = local.tm_year + 1900;
        cache.made = true;
        cache.tz = zone;
        cache.from = LocalMidnight(year, 1, 1);
        cache.to = LocalMidnight(year + 1, 1, 1);
        // Second Sunday of March, between the 8th and the 14th: for 2024, 14 - 4 = 10.
        cache.start = LocalMidnight(year, 3, 14 - DstDayTerm(year, 3));
        // First Sunday of November, between the 1st and the 7th: for 2024, 7 - 4 = 3. Both limits
        // are local midnights, not the hour of the clock change.
        cache.end = LocalMidnight(year, 11, 7 - DstDayTerm(year, 11));
    }
    start = cache.start;
    end = cache.end;
}

void CConfig::LoadTradingSessions() {
    SetUserDefaultLocale();
    XmlDocument doc;
    const CString path = TradingCalendarPath(CTextRes::GetInstance()->GetLangType());
    CString text, status;
    if (!path.IsEmpty() && XmlDocument::LoadFileText(path, text, status))
        doc.ParseText(text);
    // Without this element the sessions and the history time keep their present values.
    if (!doc.FindElement(u"TIMEZONE"))
        return;
    doc.EnterElem();
    if (doc.FindElement(u"WINTER")) {
        doc.EnterElem();
        ParseSeason(doc, m_winterSessions);
        // Returns to the TIMEZONE level, where SUMMER and HISTORY are looked up next.
        doc.LeaveElem();
    }
    if (doc.FindElement(u"SUMMER")) {
        doc.EnterElem();
        ParseSeason(doc, m_summerSessions);
        doc.LeaveElem();
    }
    // The cast keeps the low 32 bits of the number, so 4294967295 would become -1.
    if (doc.FindElement(u"HISTORY"))
        m_nHistoryTime = static_cast<int>(static_cast<std::uint32_t>(DecimalValue(doc.GetAttribute(u"time"))));
}

void CConfig::BuildSessionList(const CString& symbol, std::list<TradingSessionRecord>& out, int summer) const {
    const TradingSessionSet& set = summer ? m_summerSessions : m_winterSessions;
    // A symbol without a group leaves out unchanged; otherwise its whole content is replaced by a
    // copy of the group's list.
    const int group = GroupOf(set, symbol);
    if (group >= 0)
        out = set.lists[group];
}

void CConfig::GetSummerSession(const CString& symbol, BYTE weekday, BYTE& startHour, BYTE& startMinute, BYTE& endHour,
                               BYTE& endMinute) const {
    // Falls back to 3:00 for both start and end.
    SessionOf(m_summerSessions, symbol, weekday, kSummerDefaultHour, startHour, startMinute, endHour, endMinute);
}

void CConfig::GetWinterSession(const CString& symbol, BYTE weekday, BYTE& startHour, BYTE& startMinute, BYTE& endHour,
                               BYTE& endMinute) const {
    // Same lookup in the winter set, with 4:00 as the fallback.
    SessionOf(m_winterSessions, symbol, weekday, kWinterDefaultHour, startHour, startMinute, endHour, endMinute);
}
