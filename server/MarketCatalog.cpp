#include "MarketCatalog.h"

#include <chrono>
#include <utility>

namespace {

// 00:00 UTC of the nth Sunday of a month. Calendar arithmetic only: every price lookup asks for the season, and the
// C library's time conversions (time-zone file locks and all) cost more than the rest of an order.
std::int64_t NthSundayUtc(int year, int month, int nth) {
    using namespace std::chrono;
    const year_month_weekday date =
        std::chrono::year{year} / static_cast<unsigned>(month) / Sunday[static_cast<unsigned>(nth)];
    const sys_days sunday{date};
    return static_cast<std::int64_t>(sunday.time_since_epoch().count()) * 86400LL;
}

int WeekdayOf(std::int64_t day) {
    return static_cast<int>(((day / 86400) % 7 + 7 + 4) % 7); // 0 = Sunday
}

} // namespace

std::uint32_t PackCodeText(const std::string& text) {
    std::uint32_t v = 0;
    for (size_t i = 0; i < text.size() && i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    return v;
}

const Instrument* MarketCatalog::Find(std::uint32_t codeId) const {
    for (const Instrument& i : instruments)
        if (i.codeId == codeId)
            return &i;
    return nullptr;
}

const Instrument* MarketCatalog::FindByName(const std::string& name) const {
    for (const Instrument& i : instruments)
        if (i.name == name)
            return &i;
    return nullptr;
}

int MarketCatalog::IndexOf(std::uint32_t codeId) const {
    for (size_t i = 0; i < instruments.size(); ++i)
        if (instruments[i].codeId == codeId)
            return static_cast<int>(i);
    return -1;
}

namespace {

// United States daylight-saving time of a year: from 02:00 EST of the second Sunday of March to 02:00 EDT of the
// first Sunday of November (07:00 and 06:00 UTC).
std::pair<std::int64_t, std::int64_t> SummerOf(int year) {
    return {NthSundayUtc(year, 3, 2) + 7 * 3600, NthSundayUtc(year, 11, 1) + 6 * 3600};
}

int YearOf(std::int64_t t) {
    using namespace std::chrono;
    const std::int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    return static_cast<int>(year_month_day{sys_days{std::chrono::days{days}}}.year());
}

} // namespace

int MarketCatalog::SeasonOf(std::int64_t day) {
    const auto [start, end] = SummerOf(YearOf(day));
    return day >= start && day < end ? 1 : 0;
}

std::int64_t MarketCatalog::NextSeasonChange(std::int64_t t) {
    const int year = YearOf(t);
    const auto [start, end] = SummerOf(year);
    return t < start ? start : t < end ? end : SummerOf(year + 1).first;
}

std::optional<SessionSpan> MarketCatalog::SessionOn(const Instrument& inst, std::int64_t day) const {
    const auto g = sessions.find(inst.calendarGroup);
    if (g == sessions.end())
        return std::nullopt;
    const auto s = g->second.find(SeasonOf(day));
    if (s == g->second.end())
        return std::nullopt;
    const auto w = s->second.find(WeekdayOf(day));
    if (w == s->second.end())
        return std::nullopt;
    SessionSpan span;
    span.day = day;
    span.start = day + w->second.openMinute * 60LL - (w->second.openMinute >= w->second.closeMinute ? 86400 : 0);
    span.end = day + w->second.closeMinute * 60LL;
    return span;
}

std::optional<SessionSpan> MarketCatalog::SessionAt(const Instrument& inst, std::int64_t t) const {
    const std::int64_t day = UtcDayOf(t);
    // A session belongs to its own UTC day or, when it opens the evening before, to the next one.
    for (std::int64_t d : {day, day + 86400}) {
        const auto s = SessionOn(inst, d);
        if (s && t >= s->start && t < s->end)
            return s;
    }
    return std::nullopt;
}

bool MarketCatalog::InHoliday(const Instrument& inst, std::int64_t t) const {
    for (const HolidayWindow& h : holidays) {
        if (t < h.from || t > h.to)
            continue;
        if (h.symbols.empty())
            return true;
        // The holiday applies to a symbol whose name the text contains, as the terminal reads it.
        if (h.symbols.find(inst.name) != std::string::npos)
            return true;
    }
    return false;
}

std::optional<std::int64_t> MarketCatalog::NextTradingTime(const Instrument& inst, std::int64_t t,
                                                           std::int64_t within) const {
    if (IsTrading(inst, t))
        return t;
    for (std::int64_t m = (t / 60 + 1) * 60; m <= t + within; m += 60)
        if (IsTrading(inst, m))
            return m;
    return std::nullopt;
}

int MarketCatalog::OpenMinute(const Instrument& inst, std::int64_t t) const {
    const std::int64_t day = UtcDayOf(t);
    for (std::int64_t d = day; d < day + 8 * 86400; d += 86400) {
        const auto g = sessions.find(inst.calendarGroup);
        if (g == sessions.end())
            return 0;
        const auto s = g->second.find(SeasonOf(d));
        if (s == g->second.end())
            continue;
        const auto w = s->second.find(WeekdayOf(d));
        if (w != s->second.end())
            return w->second.openMinute;
    }
    return 0;
}
