#pragma once

// The price simulator: every price of the platform comes from here, deterministic from (seed, instrument, time).
//
// Path: a daily log-price random walk with mild mean reversion, computed from the price origin day (stored in the
// database at first start) onwards; inside a trading day's session a Brownian bridge of one-minute mid prices from
// the previous day's close to the day's close; each minute carries a drawn high and low beyond its open and close,
// and 8 to 30 ticks at fixed seconds, the first at the minute's open, the last at its close, one at the high and one
// at the low. Every draw comes from a counter-based generator keyed by (seed, code, day, minute, ...), so any minute
// can be computed on its own, in any order, with the same result. Bid = the mid less half the spread, rounded to the
// instrument's digit grid; ask = bid + spread. No tick falls outside a session or inside a holiday.
//
// Overrides (the price hooks) are anchors {code, from, bid, frozen}: from an anchor on, a frozen anchor holds the bid
// at its price, any other shifts the path so that it passes through the anchor; an anchor also makes a tick at its
// own time. The owner persists anchors in the database and hands the full list back after a restart.
//
// Thread-safe: the caches sit behind one mutex; prices never change for a given (seed, origin, anchors).

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "MarketCatalog.h"

struct SimTick {
    std::int64_t time = 0; // seconds, UTC
    std::int64_t bid = 0;  // in points of 10^-digits
    std::int64_t ask = 0;
    std::uint32_t index = 0; // 1-based number of the tick within its trading day
    std::int64_t day = 0;    // trading day stamp
};

struct SimBar {
    std::int64_t time = 0;                               // end of the interval (daily bars: the trading day stamp)
    std::int64_t open = 0, high = 0, low = 0, close = 0; // bid points
    std::uint32_t ticks = 0;
};

struct PriceAnchor {
    std::uint32_t codeId = 0;
    std::int64_t time = 0; // seconds, UTC
    std::int64_t bid = 0;  // points
    bool frozen = false;
};

// The state of a code at a time, as the quote record needs it.
struct SimQuote {
    SimTick last;                             // newest tick at or before the time (time 0: none yet)
    std::int64_t open = 0, high = 0, low = 0; // of the current trading day (bid points; 0 when no tick yet)
    std::int64_t previousClose = 0;           // last bid of the previous trading day
    std::uint32_t ticksToday = 0;
};

class PriceSimulator {
public:
    PriceSimulator(std::uint64_t seed, std::int64_t originDay, std::shared_ptr<const MarketCatalog> catalog);

    const MarketCatalog& Catalog() const { return *m_catalog; }
    std::int64_t OriginDay() const { return m_originDay; }

    // Replaces every anchor (sorted by code and time inside).
    void SetAnchors(std::vector<PriceAnchor> anchors);
    std::vector<PriceAnchor> Anchors() const;

    // Ticks of instrument k with from < time <= to, oldest first.
    void Ticks(int k, std::int64_t from, std::int64_t to, std::vector<SimTick>& out);
    // The trading day of t for instrument k, if t lies in a session.
    std::optional<SessionSpan> SessionAt(int k, std::int64_t t) const;
    // One-minute bar ending at minuteEnd (a multiple of 60); false when the minute has no tick.
    bool MinuteBar(int k, std::int64_t minuteEnd, SimBar& out);
    // The daily bar of a trading day (time = the day stamp); false without ticks that day.
    bool DayBar(int k, std::int64_t day, SimBar& out);
    // Ticks of a trading day with index in [first, last] (1-based, inclusive), oldest first.
    void DayTicks(int k, std::int64_t day, std::uint32_t first, std::uint32_t last, std::int64_t upTo,
                  std::vector<SimTick>& out);
    // Number of ticks of a trading day up to time t.
    std::uint32_t TickCount(int k, std::int64_t day, std::int64_t upTo);
    SimQuote QuoteAt(int k, std::int64_t t);
    // The last trading day with ticks before `day` (searching back at most 14 days); 0 for none.
    std::int64_t PreviousTradingDay(int k, std::int64_t day);

    // Points <-> price.
    static double ToPrice(std::int64_t points, int digits);
    static std::int64_t ToPoints(double price, int digits);

private:
    struct DayPath {
        SessionSpan span;
        int minutes = 0;
        std::vector<double> mid;           // minutes + 1 mids (log space already exponentiated)
        std::vector<float> up, down;       // relative reach of each minute's high and low
        std::vector<std::uint8_t> count;   // base ticks per minute (0 in a holiday minute)
        std::vector<std::uint32_t> prefix; // base ticks before each minute (minutes + 1)
    };
    using DayKey = std::pair<int, std::int64_t>;

    std::shared_ptr<const DayPath> Path(int k, std::int64_t day); // null without a session
    double DailyLog(int k, std::int64_t dayIndex);
    void BaseTicksOfMinute(int k, const DayPath& p, int m, std::vector<SimTick>& out) const;
    void TicksOfMinute(int k, const DayPath& p, int m, std::vector<SimTick>& out);
    const std::vector<PriceAnchor>& AnchorsOf(int k) const;
    std::int64_t ApplyAnchor(int k, std::int64_t t, std::int64_t baseBid);
    std::int64_t BaseBidAt(int k, std::int64_t t);
    std::uint32_t AnchorTicksBefore(int k, const DayPath& p, std::int64_t t) const;
    SimQuote MakeQuote(int k, std::int64_t t);
    std::int64_t BidPoints(const Instrument& inst, double mid) const;

    const std::uint64_t m_seed;
    const std::int64_t m_originDay;
    const std::shared_ptr<const MarketCatalog> m_catalog;

    mutable std::recursive_mutex m_mutex;
    std::vector<std::vector<double>> m_daily;            // per instrument: log close of each day from the origin
    std::vector<std::vector<PriceAnchor>> m_anchors;     // per instrument, by time
    std::vector<std::vector<std::int64_t>> m_anchorBase; // the path's own bid at each anchor
    std::map<DayKey, std::shared_ptr<const DayPath>> m_paths;
    std::list<DayKey> m_pathOrder; // least recently made first
    std::map<DayKey, SimBar> m_dayBars;
    std::map<DayKey, bool> m_noDayBar;
    // Per instrument: the open, high, low and tick count of a day's first finished minutes.
    struct DaySoFar {
        std::int64_t day = 0;
        int minutes = 0;
        std::int64_t open = 0;
        std::int64_t high = 0;
        std::int64_t low = 0;
        std::uint32_t count = 0;
    };
    std::map<int, DaySoFar> m_daySoFar;
    // Per instrument: the last quote made and its time. Every order asks for the quotes of its instant several
    // times (its price, the account's figures), and the minute under way costs a walk over its ticks each time.
    std::map<int, std::pair<std::int64_t, SimQuote>> m_lastQuote;
};
