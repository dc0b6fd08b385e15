#pragma once

// What the market server answers, computed from the price simulator and the catalog, independent of the wire:
// quote fields, the order of a market list, bars of the fixed-length periods, ticks by their day numbers and the
// time-share of trading days. Every bound a peer could push (rows, days, codes) is clamped here; the caller logs
// the clamp.

#include <cstdint>
#include <string>
#include <vector>

#include "PriceSimulator.h"

namespace MarketQueries {

constexpr int kMaxBarRows = 32767;
constexpr int kMaxTicks = 32767;
constexpr int kMaxTimeShareDays = 6;
constexpr int kMaxPageRows = 64;
constexpr int kMaxCodes = 128;
constexpr int kRequestNewestSlack = 500; // a bar request for "now" arrives as market time + 500 s

// The quote record's values (prices as bid/ask points converted by the caller's digits).
struct Quote {
    std::uint32_t codeId = 0;
    std::uint32_t typeWord = 0;
    int digits = 2;
    bool valid = false;            // false before the first tick of a code: prices stay unfilled
    double previousClose = 0, open = 0, high = 0, low = 0, latest = 0, change = 0;
    double buy = 0, sell = 0;      // buy = ask, sell = bid
    double highestBuy = 0, lowestBuy = 0, highestSell = 0, lowestSell = 0;
    double volume = 0, currentVolume = 0, amount = 0;
    std::int64_t time = 0;
};

Quote MakeQuote(const Instrument& inst, const SimQuote& q);
// The same from a pushed tick and the day's running state.
Quote MakeQuote(const Instrument& inst, const SimTick& t, const SimQuote& day);

// The codes of a market list in page order: sort column 1-4 and 9-12 by that price (direction 2 descending),
// anything else (28 among them) by code text.
std::vector<std::uint32_t> ListOrder(PriceSimulator& sim, std::uint32_t listKey, int sortColumn, int direction,
                                     std::int64_t now);

// Length of a feed period in seconds (86400 for the day); 0 for a period that is not served.
int PeriodSeconds(int period);

struct BarPage {
    std::vector<SimBar> rows; // oldest first; prices in bid points
    bool clamped = false;
};

// Bars of a period: count <= 0 the |count| bars ending at or before start (plus the forming bar when start is not
// in the past), count > 0 bars from start forward, edge != 0 every bar from the edge to now. Times are the ends of
// the intervals (the trading day stamp for days).
BarPage Bars(PriceSimulator& sim, int k, int period, std::int64_t start, int count, std::int64_t edge,
             std::int64_t now);

struct TickPage {
    std::vector<SimTick> ticks; // oldest first
    bool clamped = false;
};

// Ticks of the current trading day by number: position -1 is the newest; count < 0 the |count| ticks up to the
// position, count > 0 the ticks from the position on.
TickPage Ticks(PriceSimulator& sim, int k, std::int64_t position, int count, std::int64_t now);

struct TimeShareRow {
    std::int64_t time = 0; // end of the minute
    double price = 0, average = 0, volume = 0;
};

struct TimeShareDay {
    std::int64_t day = 0;
    double close = 0; // the previous trading day's last price
    std::vector<TimeShareRow> rows;
};

struct TimeSharePage {
    std::vector<TimeShareDay> days; // one per trading day, oldest first
    bool clamped = false;
};

// count < 0: |count| trading days up to the day stamp; count > 0: from it forward; 0 counts as -1. At most six.
TimeSharePage TimeShare(PriceSimulator& sim, int k, std::int64_t day, int count, std::int64_t now);

} // namespace MarketQueries
