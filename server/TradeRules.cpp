/*
 * Computes the dealing prices, order checks, margins, profits and swaps of a symbol from its
 * settings and the prices passed in. The functions keep no changing state, so the same input gives
 * the same result. Feed prices first go through DealingPrices, and the checks, triggers and profit
 * work on the resulting bid and ask. For money in another currency, ConversionFor chooses a rate,
 * ConversionFactor turns it into a number, and PositionProfit and DailySwap multiply by that.
 * Prices are mostly compared as whole points or with a small tolerance, so that binary fractions
 * do not decide a case.
 */
#include "TradeRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "MarketCatalog.h"

namespace trade_rules {

namespace {

// The last index of the table in Pow10; the two must change together.
constexpr int kMaxDigits = 10;

int Clamp(int digits) {
    return std::clamp(digits, 0, kMaxDigits);
}

// trunc(v) as a 64-bit integer; 0 for a value that is not finite, the range's end beyond it.
std::int64_t Trunc64(double v) {
    // NaN would pass both range tests below and reach the cast, which is undefined for it.
    if (!std::isfinite(v))
        return 0;
    // This is 2^63, which a double holds exactly; the largest 64-bit integer is one less and would
    // be rounded up to it.
    constexpr double kLimit = 9223372036854775808.0;
    if (v >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    if (v <= -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

// The terminal's fixed-point scale of money steps: 10^d, or 1000 for d = 0.
double Scale(int d) {
    const int c = Clamp(d);
    return c == 0 ? 1000.0 : Pow10(c);
}

// The terminal's product of two values at d digits: each rounded half away from zero at the scale.
double MultiplyRounded(int d, double x, double y) {
    // Example: d = 2, x = 1, y = 1.23456 gives rx = 100 and ry = 123, so the result is 1.23.
    const double s = Scale(d);
    const double rx = static_cast<double>(Trunc64(x > 0 ? x * s + 0.5 : x * s - 0.5));
    const double ry = static_cast<double>(Trunc64(y > 0 ? y * s + 0.5 : y * s - 0.5));
    return rx * ry / s / s;
}

// The terminal's quotient at d + 1 digits (1000 for d = 0); 0 for a divisor that rounds to 0.
double DivideRounded(int d, double x, double y) {
    // Example: d = 2 scales by 1000, so 1 / 1.2345 becomes 1000 / 1235, about 0.8097. The operands
    // are rounded, the quotient is not.
    const int c = Clamp(d);
    const int e = c == 0 ? 0 : c + 1;
    const double s = c == 0 ? 1000.0 : Pow10(e);
    const double tolerance = c == 0 ? 0.1 : std::pow(10.0, -(e + 1));
    if (!std::isfinite(y) || std::fabs(y) <= tolerance)
        return 0;
    const double rx = static_cast<double>(Trunc64(x > 0 ? x * s + 0.501 : x * s - 0.501));
    const double ry = static_cast<double>(Trunc64(y > tolerance ? y * s + 0.501 : y * s - 0.501));
    return ry == 0 ? rx : rx / ry;
}

// Price as a whole number of points. 1.15 * 100 is 114.99999999999999 in binary, which would
// truncate to 114; the added 0.501 makes it 115. This rounds to nearest for prices from zero up.
std::int64_t Points(int d, double price) {
    return Trunc64(Pow10(d) * price + 0.501);
}

// Inclusive comparison of prices within 10^-(digits+1).
bool AtMost(double a, double b, int digits) {
    return a <= b + std::pow(10.0, -(Clamp(digits) + 1));
}

} // namespace

double Pow10(int digits) {
    static const double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    return kPowers[Clamp(digits)];
}

// Halves go away from zero, and a price that is not finite becomes 0.
double RoundPrice(double price, int digits) {
    if (!std::isfinite(price))
        return 0;
    return std::round(price * Pow10(digits)) / Pow10(digits);
}

// Rounds to cents, halves away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13.
double RoundMoney(double amount) {
    if (!std::isfinite(amount))
        return 0;
    return static_cast<double>(Trunc64(amount * 100.0 + (amount >= 0 ? 0.5 : -0.5))) / 100.0;
}

// The offset lowers both sides and the spread is added to the ask alone. With 2 digits, spread 30
// and offset 10, a feed of 100.00 / 100.10 becomes 99.90 / 100.30.
Prices DealingPrices(const TradeSymbol& s, double feedBid, double feedAsk) {
    const double point = 1.0 / Pow10(s.digits);
    Prices p;
    p.ask = RoundPrice(feedAsk + (s.spread - s.spreadOffset) * point, s.digits);
    p.bid = RoundPrice(feedBid - s.spreadOffset * point, s.digits);
    return p;
}

// A range of 0 or less means no limit. Otherwise the deviation is counted in whole points, in
// either direction and inclusive.
bool WithinRange(const TradeSymbol& s, double requested, double current, int range) {
    if (range <= 0)
        return true;
    return std::llabs(Points(s.digits, requested) - Points(s.digits, current)) <= range;
}

int RangeForAccountType(const TradeSymbol& s, int accountType) {
    switch (accountType) {
    case 0:
        return s.range0;
    case 4:
        return s.range4;
    case 2:
        return s.range2;
    default:
        return 1000;
    }
}

bool ValidLots(const TradeSymbol& s, double lots) {
    if (!std::isfinite(lots) || lots <= 0 || s.volumeStep <= 0)
        return false;
    if (lots + 1e-9 < s.minVolume || lots - 1e-9 > s.maxVolume)
        return false;
    const double steps = lots / s.volumeStep;
    return std::fabs(steps - std::round(steps)) <= 0.001;
}

bool InTradeTimes(const std::vector<TradeTime>& times, std::int64_t t) {
    // Floors the day for times before 1970 too: t = -1 belongs to day -1, where plain division
    // would give 0.
    const std::int64_t day = (t >= 0 ? t : t - 86399) / 86400;
    const int weekday = static_cast<int>((day % 7 + 11) % 7); // 1970-01-01 was a Thursday
    const int minute = static_cast<int>((t - day * 86400) / 60);
    const int season = MarketCatalog::SeasonOf(t);
    // Sunday may be stored as 0 or 7. The end minute is inclusive, so an end of 600 covers
    // 10:00:59 UTC. Since start must not exceed end, a session across midnight needs two rows.
    for (const TradeTime& time : times)
        if (time.enabled && (time.season < 0 || time.season == season) && (time.dayOfWeek == weekday || (weekday == 0 && time.dayOfWeek == 7)) &&
            time.startMinute <= minute && minute <= time.endMinute)
            return true;
    return false;
}

double MinStopDistance(const TradeSymbol& s) {
    return s.stopLevel / Pow10(s.digits);
}

// Without a configured maximum the largest double stands for no limit, so callers need no special
// case.
double MaxStopDistance(const TradeSymbol& s) {
    return s.maxStopLevel > 0 ? s.maxStopLevel / Pow10(s.digits) : std::numeric_limits<double>::max();
}

// A level of 0 means not set and is skipped. For a buy with ref 100.00, 2 digits and a stop level
// of 20, a stop-loss at 99.80 passes and one at 99.90 is too close.
bool ValidStops(const TradeSymbol& s, int dir, double ref, double stopLoss, double takeProfit) {
    if (!std::isfinite(stopLoss) || !std::isfinite(takeProfit) || stopLoss < 0 || takeProfit < 0)
        return false;
    const double lo = MinStopDistance(s), hi = MaxStopDistance(s);
    // Distance of a level from ref on the side it belongs to: below for a buy's stop-loss, above for its profit.
    auto inBand = [&](double level, bool below) {
        // A level on the wrong side gives a negative distance, which fails the lower bound.
        const double distance = below ? ref - level : level - ref;
        return AtMost(lo, distance, s.digits) && AtMost(distance, hi, s.digits);
    };
    const bool buy = dir == kBuy;
    if (stopLoss > 0 && !inBand(stopLoss, buy))
        return false;
    if (takeProfit > 0 && !inBand(takeProfit, !buy))
        return false;
    return true;
}

bool ValidPendingPrice(const TradeSymbol& s, int dir, int type, double price, const Prices& market) {
    if (!std::isfinite(price) || price <= 0 || (type != 2 && type != 4) || (dir != kBuy && dir != kSell))
        return false;
    // The order is measured from the side it would open at: ask for a buy, bid for a sell.
    const double ref = dir == kBuy ? market.ask : market.bid;
    // Limit buy and stop sell wait below the market; limit sell and stop buy above it.
    const bool below = (type == 2) == (dir == kBuy);
    const double distance = below ? ref - price : price - ref;
    return AtMost(MinStopDistance(s), distance, s.digits) && AtMost(distance, MaxStopDistance(s), s.digits);
}

bool PendingTriggered(int dir, int type, double price, const Prices& p) {
    if (!p.Valid())
        return false;
    // A limit order triggers at its price or a better one, a stop order (below) at its price or a
    // worse one.
    if (type == 2)
        return dir == kBuy ? p.ask <= price : p.bid >= price;
    if (type == 4)
        return dir == kBuy ? p.ask >= price : p.bid <= price;
    return false;
}

// Returns 16 for the stop-loss, 32 for the take-profit and 0 for neither. A buy is judged by the
// bid and a sell by the ask, the sides they close at. The stop-loss is tested first, so it wins if
// both levels are met.
int StopHit(int dir, double stopLoss, double takeProfit, const Prices& p) {
    if (!p.Valid())
        return 0;
    if (dir == kBuy) {
        if (stopLoss > 0 && p.bid <= stopLoss)
            return 16;
        if (takeProfit > 0 && p.bid >= takeProfit)
            return 32;
    } else {
        if (stopLoss > 0 && p.ask >= stopLoss)
            return 16;
        if (takeProfit > 0 && p.ask <= takeProfit)
            return 32;
    }
    return 0;
}

// The larger side pays in full and the smaller one the hedged percentage: 3 lots against 1 at 1000
// per lot and 50 percent gives 3500.
double HedgedMargin(double perLot, int hedgedPercent, const Exposure& e) {
    const double big = std::max(e.buyLots, e.sellLots), small = std::min(e.buyLots, e.sellLots);
    return RoundMoney(big * perLot + small * perLot * hedgedPercent / 100.0);
}

double TieredMargin(const std::vector<MarginTier>& tiers, double lots, bool maintenance) {
    if (lots <= 0 || tiers.empty())
        return 0;
    std::vector<const MarginTier*> sorted;
    for (const MarginTier& t : tiers)
        sorted.push_back(&t);
    // Sorted from the highest tier down through pointers, which leaves the caller's list in its
    // own order.
    std::sort(sorted.begin(), sorted.end(),
              [](const MarginTier* a, const MarginTier* b) { return a->rangeMin > b->rangeMin; });
    double total = 0;
    bool found = false;
    for (const MarginTier* t : sorted) {
        const double perLot = maintenance ? t->marginMaint : t->marginInit;
        if (!found) {
            // Tiers above the volume are passed over; the first one reached is charged in part,
            // those below it in full. With 0-10 at 100 and 10-50 at 200, 15 lots cost 5 * 200 + 10
            // * 100 = 2000. Exactly 10 lots stay in the lower tier.
            if (lots > t->rangeMin) {
                total += (lots - t->rangeMin) * perLot;
                found = true;
            }
        } else {
            total += (t->rangeMax - t->rangeMin) * perLot;
        }
    }
    return RoundMoney(total);
}

// Each side climbs the tiers from the bottom on its own; the smaller one is then reduced to the
// hedged percentage.
double LevelMargin(const std::vector<MarginTier>& tiers, int hedgedPercent, const Exposure& e) {
    const double big = std::max(e.buyLots, e.sellLots), small = std::min(e.buyLots, e.sellLots);
    return RoundMoney(TieredMargin(tiers, big) + TieredMargin(tiers, small) * hedgedPercent / 100.0);
}

double ProfitInProfitCurrency(const TradeSymbol& s, int dir, double openPrice, double lots, const Prices& p) {
    if (!p.Valid())
        return 0;
    const int d = Clamp(s.digits);
    // Both prices become whole points before the subtraction. Example: a buy of 0.5 lots from
    // 100.00 to 101.50 with 2 digits and contract 100 is 150 points * 500 milli-lots * 0.001 = 75.
    const std::int64_t points =
        dir == kSell ? Points(d, openPrice) - Points(d, p.ask) : Points(d, p.bid) - Points(d, openPrice);
    if (points == 0)
        return 0;
    const std::int64_t milliLots = Trunc64(lots * 1000);
    const double factor = static_cast<double>(s.contract) / 1000.0 / Pow10(d);
    std::int64_t product = 0;
    // If the integer product overflows, it is computed in doubles, losing low digits instead of
    // wrapping.
    const double scaled = __builtin_mul_overflow(points, milliLots, &product)
                              ? static_cast<double>(points) * static_cast<double>(milliLots)
                              : static_cast<double>(product);
    return factor * scaled;
}

Conversion ConversionFor(const TradeSymbol& s, int dir, const Prices& own, const SymbolLookup& lookup) {
    Conversion c;
    c.digits = std::max(s.digits, 2);
    if (s.profitCurrency == "USD")
        return c;
    auto side = [dir](const Prices& p) { return dir == kSell ? p.ask : p.bid; };
    // With USD as the base, the symbol's own price says how much profit currency one USD buys, so
    // the amount is divided by it.
    if (s.baseCurrency == "USD") {
        c.kind = Conversion::kDivide;
        c.price = side(own);
        return c;
    }
    // For GBP this tries GBPUSD first, which multiplies, then USDGBP, which divides.
    for (const std::string& name : {s.profitCurrency + "USD", "USD" + s.profitCurrency}) {
        int digits = 0;
        Prices p;
        if (!lookup || !lookup(name, digits, p))
            continue;
        // The digits count even if the price turns out unusable, so they can carry over to the
        // next candidate.
        c.digits = std::max(c.digits, digits);
        if (side(p) > 0) {
            c.kind = name.rfind("USD", 0) == 0 ? Conversion::kDivide : Conversion::kMultiply;
            c.price = side(p);
            return c;
        }
    }
    return c;
}

double ConversionFactor(const Conversion& c) {
    switch (c.kind) {
    case Conversion::kMultiply:
        return MultiplyRounded(c.digits, 1.0, c.price);
    case Conversion::kDivide:
        return DivideRounded(c.digits, 1.0, c.price);
    default:
        return 1.0;
    }
}

// The result is not rounded to cents here.
double PositionProfit(const TradeSymbol& s, int dir, double openPrice, double lots, const Prices& p,
                      const Conversion& c) {
    return ProfitInProfitCurrency(s, dir, openPrice, lots, p) * ConversionFactor(c);
}

double DailySwap(const TradeSymbol& s, int dir, double lots, const Prices& p, const Conversion& c, bool tripled) {
    const double rate = dir == kBuy ? s.buyRate : s.saleRate;
    const double price = CloseSide(dir, p);
    if (rate == 0 || price <= 0)
        return 0;
    // The rate is a yearly percentage over 360 days: 1 lot, contract 100, price 2000 and rate 3.6
    // give 20 a day before conversion. Tripling comes before rounding, so the cent error is not
    // tripled.
    const double swap = lots * s.contract * price * rate / 100.0 / 360.0 * ConversionFactor(c);
    return RoundMoney(tripled ? swap * 3 : swap);
}

} // namespace trade_rules
