/*
 * Turns the simulator's ticks, minute bars and day bars into the answers of the market feed:
 * quotes, sorted lists, bars, numbered ticks and minute-by-minute price lines. No state is kept
 * between calls; what depends on time takes now as an argument and is cut there. A finished minute
 * or day comes ready from the simulator, a running one is put together from its ticks so far. Bars
 * and TimeShare clamp the asked count, then walk over time stamps and skip those without data
 * until the page is full.
 */
#include "MarketQueries.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace MarketQueries {

namespace {

double Price(std::int64_t points, int digits) {
    return PriceSimulator::ToPrice(points, digits);
}

// |v| of a request's count (16 or 32 bits from the peer), widened first.
int Magnitude(int v) {
    // The cap keeps the cast within int: -2147483648 widens to 2147483648 and comes back as
    // 1073741824, which the callers' own limits then cut down.
    return static_cast<int>(std::min<long long>(std::llabs(static_cast<long long>(v)), 1 << 30));
}

// Rounds down for negative times too, where division alone would round toward zero: t = -1 with p
// = 60 gives -60 / 60 * 60 = -60. p must be above zero.
std::int64_t FloorTo(std::int64_t t, std::int64_t p) {
    return (t >= 0 ? t : t - p + 1) / p * p;
}

// Folds a bar into an accumulating one.
void Fold(SimBar& into, const SimBar& b, bool& any) {
    // The first bar sets open, high and low, so the extremes never mix with the unset values of
    // into. Bars must come in time order: open stays with the first, close follows the last.
    if (!any) {
        into.open = b.open;
        into.high = b.high;
        into.low = b.low;
        any = true;
    }
    into.high = std::max(into.high, b.high);
    into.low = std::min(into.low, b.low);
    into.close = b.close;
    into.ticks += b.ticks;
}

// The bar of an intraday bucket [end - p, end), cut at now.
bool IntradayBar(PriceSimulator& sim, int k, std::int64_t end, int p, std::int64_t now, SimBar& out) {
    out = SimBar{};
    out.time = end;
    bool any = false;
    // Minutes are named by their end: end = 3600 with p = 300 walks 3360, 3420, 3480, 3540 and
    // 3600. A minute ending exactly at now counts as finished.
    for (std::int64_t minuteEnd = end - p + 60; minuteEnd <= end; minuteEnd += 60) {
        if (minuteEnd - 60 > now)
            break;
        if (minuteEnd <= now) {
            SimBar m;
            if (sim.MinuteBar(k, minuteEnd, m))
                Fold(out, m, any);
            continue;
        }
        std::vector<SimTick> ticks;
        sim.Ticks(k, minuteEnd - 61, now, ticks);
        for (const SimTick& t : ticks)
            Fold(out, SimBar{t.time, t.bid, t.bid, t.bid, t.bid, 1}, any);
    }
    return any;
}

// The daily bar of a trading day, cut at now (the forming day from its ticks so far).
bool DailyBar(PriceSimulator& sim, int k, std::int64_t day, std::int64_t now, SimBar& out) {
    const auto span = sim.Catalog().SessionOn(sim.Catalog().instruments[k], day);
    if (!span || span->start > now)
        return false;
    if (span->end <= now)
        return sim.DayBar(k, day, out);
    const SimQuote q = sim.QuoteAt(k, now);
    // A last tick from another day means this day has none yet; the comparison keeps the other
    // day's prices from being stamped as this day's bar.
    if (!q.last.time || q.last.day != day)
        return false;
    out = SimBar{day, q.open, q.high, q.low, q.last.bid, q.ticksToday};
    return true;
}

} // namespace

Quote MakeQuote(const Instrument& inst, const SimQuote& q) {
    return MakeQuote(inst, q.last, q);
}

Quote MakeQuote(const Instrument& inst, const SimTick& t, const SimQuote& day) {
    Quote r;
    r.codeId = inst.codeId;
    r.typeWord = inst.listKey;
    r.digits = inst.digits;
    r.valid = t.time != 0;
    if (!r.valid)
        return r;
    const int d = inst.digits;
    r.previousClose = Price(day.previousClose, d);
    r.open = Price(day.open, d);
    // The day state need not include this tick yet, so the tick widens both extremes. A low of 0
    // means none is known; a minimum taken with it would show a low of zero.
    r.high = Price(std::max(day.high, t.bid), d);
    r.low = Price(day.low ? std::min(day.low, t.bid) : t.bid, d);
    r.latest = Price(t.bid, d);
    r.change = day.previousClose ? Price(t.bid - day.previousClose, d) : 0.0;
    r.sell = Price(t.bid, d);
    r.buy = Price(t.ask, d);
    r.highestSell = r.high;
    r.lowestSell = r.low;
    // The day's extremes are bids, and those of the ask add the fixed spread: a high of 1200
    // points with a spread of 5 gives 1205.
    r.highestBuy = Price(std::max(day.high, t.bid) + inst.spreadPoints, d);
    r.lowestBuy = Price((day.low ? std::min(day.low, t.bid) : t.bid) + inst.spreadPoints, d);
    r.volume = std::max(day.ticksToday, t.index);
    r.currentVolume = 1;
    r.amount = 0;
    r.time = t.time;
    return r;
}

std::vector<std::uint32_t> ListOrder(PriceSimulator& sim, std::uint32_t listKey, int sortColumn, int direction,
                                     std::int64_t now) {
    const MarketCatalog& cat = sim.Catalog();
    struct Row {
        std::uint32_t code;
        std::string text;
        double key;
    };
    std::vector<Row> rows;
    const bool byPrice = (sortColumn >= 1 && sortColumn <= 4) || (sortColumn >= 9 && sortColumn <= 12);
    for (size_t k = 0; k < cat.instruments.size(); ++k) {
        const Instrument& inst = cat.instruments[k];
        if (inst.listKey != listKey)
            continue;
        Row row{inst.codeId, inst.name, 0};
        if (byPrice) {
            const Quote q = MakeQuote(inst, sim.QuoteAt(static_cast<int>(k), now));
            switch (sortColumn) {
            case 1: row.key = q.latest; break;
            case 2: row.key = q.buy; break;
            case 3: row.key = q.sell; break;
            case 4: row.key = q.change; break;
            case 9: row.key = q.open; break;
            case 10: row.key = q.high; break;
            case 11: row.key = q.low; break;
            default: row.key = q.previousClose; break;
            }
        }
        rows.push_back(row);
    }
    // Equal prices fall back to the name, in ascending order even when direction is 2; rows equal
    // in that too keep their catalog order.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        if (byPrice && a.key != b.key)
            return direction == 2 ? a.key > b.key : a.key < b.key;
        return a.text < b.text;
    });
    std::vector<std::uint32_t> out;
    for (const Row& r : rows)
        out.push_back(r.code);
    return out;
}

int PeriodSeconds(int period) {
    switch (period) {
    case 35: return 60;
    case 1: return 300;
    case 2: return 900;
    case 3: return 1800;
    case 4: return 3600;
    case 5: return 86400;
    default: return 0;
    }
}

BarPage Bars(PriceSimulator& sim, int k, int period, std::int64_t start, int count, std::int64_t edge,
             std::int64_t now) {
    BarPage page;
    const int p = PeriodSeconds(period);
    if (p == 0)
        return page;
    int n = count == 0 ? 1 : Magnitude(count);
    if (edge != 0)
        n = kMaxBarRows;
    if (n > kMaxBarRows) {
        n = kMaxBarRows;
        page.clamped = true;
    }
    const std::int64_t oldest = sim.OriginDay();
    const bool daily = p == 86400;
    auto barAt = [&](std::int64_t t, SimBar& b) {
        return daily ? DailyBar(sim, k, t, now, b) : IntradayBar(sim, k, t, p, now, b);
    };
    // The newest bar's time: the forming bucket's end, or (days) the last day whose session has begun.
    const std::int64_t newest = daily ? FloorTo(now, 86400) + 86400 : FloorTo(now, p) + p;
    const bool backward = edge == 0 && count <= 0;
    if (backward) {
        // With p = 300 and now = 1000 the forming bucket is 1200; a past start of 800 begins at
        // 600, the last bucket end not after it.
        std::int64_t t = start >= now ? newest : FloorTo(start, p);
        // Stamps without a bar do not count toward n, so gaps in trading cost steps, not rows;
        // oldest ends the walk when the history runs out.
        for (; t >= oldest && static_cast<int>(page.rows.size()) < n; t -= p) {
            SimBar b;
            if (barAt(t, b))
                page.rows.push_back(b);
        }
        std::reverse(page.rows.begin(), page.rows.end());
    } else {
        const std::int64_t from = edge != 0 ? edge : start;
        // Going forward, the start is rounded up to a bucket end: with p = 300, 901 becomes 1200
        // and 900 stays.
        for (std::int64_t t = std::max(oldest, FloorTo(from + p - 1, p)); t <= newest && static_cast<int>(page.rows.size()) < n;
             t += p) {
            SimBar b;
            if (barAt(t, b))
                page.rows.push_back(b);
        }
    }
    return page;
}

TickPage Ticks(PriceSimulator& sim, int k, std::int64_t position, int count, std::int64_t now) {
    TickPage page;
    if (count == 0)
        return page;
    const std::int64_t wanted = std::clamp<std::int64_t>(count, -kMaxTicks, kMaxTicks);
    page.clamped = wanted != count;
    const SimQuote q = sim.QuoteAt(k, now);
    if (!q.last.time)
        return page;
    const std::int64_t day = q.last.day;
    const std::int64_t newest = q.ticksToday;
    const std::int64_t pos = position < 0 ? newest : std::min(position, newest);
    std::int64_t first, last;
    // Both ends are included: position 100 with count -10 gives 100 - 10 + 1 = 91 to 100. Forward
    // from 95 with count 10 the last would be 104, and a newest of 100 stops it there.
    if (wanted < 0) {
        last = pos;
        first = std::max<std::int64_t>(1, pos + wanted + 1);
    } else {
        first = std::max<std::int64_t>(1, pos);
        last = std::min<std::int64_t>(newest, first + wanted - 1);
    }
    if (first <= last)
        sim.DayTicks(k, day, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last), now, page.ticks);
    return page;
}

TimeSharePage TimeShare(PriceSimulator& sim, int k, std::int64_t day, int count, std::int64_t now) {
    TimeSharePage page;
    int n = count == 0 ? 1 : Magnitude(count);
    if (n > kMaxTimeShareDays) {
        n = kMaxTimeShareDays;
        page.clamped = true;
    }
    const MarketCatalog& cat = sim.Catalog();
    const Instrument& inst = cat.instruments[k];
    const int step = count > 0 ? 1 : -1;
    std::int64_t d = FloorTo(day, 86400);
    // Steps over calendar days, at most 14 for each day wanted, so a request for 2 gives up after
    // 28 even if it found fewer.
    for (int tries = 0; tries < 14 * n && static_cast<int>(page.days.size()) < n; ++tries, d += step * 86400LL) {
        const auto span = cat.SessionOn(inst, d);
        if (!span || span->start > now)
            continue;
        SimBar whole;
        if (span->end <= now && !sim.DayBar(k, d, whole))
            continue; // a day without ticks (holiday)
        TimeShareDay out;
        out.day = d;
        const std::int64_t prev = sim.PreviousTradingDay(k, d);
        SimBar pb;
        if (prev && sim.DayBar(k, prev, pb))
            out.close = PriceSimulator::ToPrice(pb.close, inst.digits);
        // The price starts at the previous close and is carried through minutes without ticks,
        // which get volume 0. Without a previous close it stays 0 until the first tick.
        double price = out.close, sum = 0;
        int points = 0;
        for (std::int64_t minuteEnd = span->start + 60; minuteEnd <= span->end && minuteEnd - 60 <= now;
             minuteEnd += 60) {
            double volume = 0;
            if (minuteEnd <= now) {
                SimBar m;
                if (sim.MinuteBar(k, minuteEnd, m)) {
                    price = PriceSimulator::ToPrice(m.close, inst.digits);
                    volume = m.ticks;
                }
            } else {
                std::vector<SimTick> ticks;
                sim.Ticks(k, minuteEnd - 61, now, ticks);
                if (!ticks.empty()) {
                    price = PriceSimulator::ToPrice(ticks.back().bid, inst.digits);
                    volume = static_cast<double>(ticks.size());
                }
            }
            if (price == 0)
                continue; // nothing to show before the first price
            // The average is the plain mean of the minute prices so far, not weighted by volume:
            // 10, 12, 11 gives 10, 11, 11.
            sum += price;
            ++points;
            out.rows.push_back(TimeShareRow{minuteEnd, price, sum / points, volume});
        }
        if (out.rows.empty())
            continue;
        page.days.push_back(std::move(out));
    }
    if (step < 0)
        std::reverse(page.days.begin(), page.days.end());
    return page;
}

} // namespace MarketQueries
