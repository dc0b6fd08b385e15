#pragma once

// What the price feed serves: the instruments (dictionary codes, their lists, digits and simulator settings) and the
// one session table (open and close of every calendar group per season and trading weekday, in UTC) with the holiday
// windows. Filled once from the store at start-up (and again after a reset hook); read-only in between, so any
// strand may read it without a lock while the owner swaps whole catalogs (shared_ptr).
//
// Trading days: the session of trading day D (00:00 UTC of a Monday to Friday) runs from its open to its close; an
// open later than the close falls on the day before D. Ticks of that session carry D as their day stamp, bars of
// period "day" are stamped D, and tick numbers restart with each D. With the shipped [CONFIGVALUE] timespan-foreign
// of 7200 s the terminal's day boundary is 22:00 UTC (docs/demo-platform.md says why).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Instrument {
    std::uint32_t codeId = 0;     // the code text packed into four bytes, first character lowest
    std::string code;             // code id text, e.g. "101"
    std::string name;             // the code text the terminal shows and trades, e.g. "XAUUSD"
    std::string names[3];         // simplified Chinese, traditional Chinese, English
    std::uint32_t listKey = 0;    // market list 0x080301 .. 0x080307 (= the type word)
    int digits = 2;
    int spreadPoints = 0;         // ask - bid in points of 10^-digits
    double basePrice = 1;
    double volatility = 0.01;     // daily, relative
    std::string calendarGroup;    // element name in config/gamename*.xml
    int position = 0;             // order in the fixture
};

struct SessionTimes {
    int openMinute = 0;  // minutes of the UTC day
    int closeMinute = 0;
};

struct HolidayWindow {
    std::int64_t from = 0, to = 0; // seconds, inclusive
    std::string name;
    std::string symbols;           // comma-separated trade names
};

// A concrete session: [start, end) in seconds.
struct SessionSpan {
    std::int64_t day = 0;   // trading day stamp (00:00 UTC)
    std::int64_t start = 0;
    std::int64_t end = 0;
};

class MarketCatalog {
public:
    std::vector<Instrument> instruments; // fixture order
    // calendar group -> season (0 winter, 1 summer) -> weekday 1..5 -> times
    std::map<std::string, std::map<int, std::map<int, SessionTimes>>> sessions;
    std::vector<HolidayWindow> holidays;

    const Instrument* Find(std::uint32_t codeId) const;
    const Instrument* FindByName(const std::string& name) const;
    int IndexOf(std::uint32_t codeId) const;

    // 1 when the trading day falls in United States daylight-saving time (summer table), else 0.
    static int SeasonOf(std::int64_t day);
    // The first instant after t (UTC seconds) at which SeasonOf changes.
    static std::int64_t NextSeasonChange(std::int64_t t);
    // The session of instrument i on trading day `day` (00:00 UTC), none on weekends or without a table entry.
    std::optional<SessionSpan> SessionOn(const Instrument& inst, std::int64_t day) const;
    // The session (of any trading day) containing t, none outside sessions.
    std::optional<SessionSpan> SessionAt(const Instrument& inst, std::int64_t t) const;
    // True when t lies in an enabled holiday window naming the instrument.
    bool InHoliday(const Instrument& inst, std::int64_t t) const;
    // Open inside a session and not on holiday.
    bool IsTrading(const Instrument& inst, std::int64_t t) const { return SessionAt(inst, t) && !InHoliday(inst, t); }
    // The first whole minute at or after t at which the instrument trades, looked for within `within` seconds; none
    // when it does not trade in all that time.
    std::optional<std::int64_t> NextTradingTime(const Instrument& inst, std::int64_t t, std::int64_t within) const;
    // The daily open time of the code's current season as minutes of the UTC day (the per-code time record).
    int OpenMinute(const Instrument& inst, std::int64_t t) const;
};

// The four-byte packing of a code text of up to four ASCII characters (first character in the low byte).
std::uint32_t PackCodeText(const std::string& text);

// 00:00 UTC of t's UTC date.
inline std::int64_t UtcDayOf(std::int64_t t) {
    return (t >= 0 ? t : t - 86399) / 86400 * 86400;
}
