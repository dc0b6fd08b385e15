#pragma once

// The trading rules of the platform: one set of pure functions that every part of the trade engine calls, so that a
// price, a margin or a profit is computed one way wherever it is needed. The terminal computes the same figures from
// the same symbol fields (its dealing prices, its ticket checks, its holdings' profit and margin); the functions
// here reproduce its arithmetic step for step, including its fixed-point rounding, so both sides agree to the cent.
// Stateless; any thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The fields of a trade symbol that the rules read (one row of the symbols table).
struct TradeSymbol {
    int id = 0;
    int groupId = 0;
    std::string name;         // the trade name, e.g. "XAUUSD"
    std::uint32_t codeId = 0; // the feed code its prices come from
    int enable = 1;
    int digits = 2;
    int contract = 1; // units per lot
    int spread = 0;   // dealing spread fields, points
    int spreadOffset = 0;
    int marginInitial = 0, marginMaintenance = 0, marginStopout = 0, marginHedged = 100; // US dollars per lot
    int holidayMarginInitial = 0, holidayMarginMaintenance = 0, holidayMarginStopout = 0, holidayMarginHedged = 0;
    double minVolume = 0.01, volumeStep = 0.01, maxVolume = 50;
    int stopLevel = 0, maxStopLevel = 0; // points
    int pipsRatio = 1, largePipsRatio = 0;
    double buyRate = 0, saleRate = 0; // swap, percent a year
    int threeDayInterest = 3;         // weekday of the tripled swap, 0 = Sunday
    std::string baseCurrency, profitCurrency, marginCurrency;
    int tradeState = 1;                      // 0 not tradable, 1 tradable, 2 quotes only, 3 close only
    std::int64_t startTime = 0, endTime = 0; // dated contracts (type 2), seconds
    int range0 = 0, range4 = 0, range2 = 0;
    int type = 0; // 2 = dated contract
};

// One volume tier of a level-margin group (lots in [rangeMin, rangeMax]).
struct MarginTier {
    int id = 0;
    int symbolId = 0;
    double rangeMin = 0, rangeMax = 0;
    int marginInit = 0, marginMaint = 0;
    int hedgedPercent = 100;
};

// One trading time of a symbol: a weekday (0 or 7 Sunday .. 6 Saturday) and minutes of the UTC day, both ends
// inclusive (a row of the trading-time list the terminal holds too), in one season of the session table (0 winter,
// 1 summer: MarketCatalog::SeasonOf) or in both (-1).
struct TradeTime {
    int dayOfWeek = 0;
    int startMinute = 0, endMinute = 0;
    bool enabled = true;
    int season = -1;
};

namespace trade_rules {

enum Direction { kBuy = 1, kSell = 2 };

// Dealing prices from the feed's: ask + (spread - offset) points, bid - offset points.
struct Prices {
    double bid = 0, ask = 0;
    bool Valid() const { return bid > 0 && ask > 0; }
};
Prices DealingPrices(const TradeSymbol& s, double feedBid, double feedAsk);

// The side a position of direction dir opens at (ask for a buy) and closes at (bid for a buy).
inline double OpenSide(int dir, const Prices& p) {
    return dir == kBuy ? p.ask : p.bid;
}
inline double CloseSide(int dir, const Prices& p) {
    return dir == kBuy ? p.bid : p.ask;
}

// 10^digits for digits clamped to 0..10.
double Pow10(int digits);
// Price rounded to the symbol's digit grid.
double RoundPrice(double price, int digits);
// Money rounded to cents (halves away from zero).
double RoundMoney(double amount);

// True when |current - requested| in points is within range (range 0: no check).
bool WithinRange(const TradeSymbol& s, double requested, double current, int range);
// The slippage range an account type sends: 0, 4 and 2 take the symbol's, any other 1000.
int RangeForAccountType(const TradeSymbol& s, int accountType);

// minVolume <= lots <= maxVolume and a whole number of steps (tolerance 0.001 of a step); finite.
bool ValidLots(const TradeSymbol& s, double lots);

// True when t (UTC seconds) falls in one of the enabled trading times of t's season, as the terminal decides whether
// a product trades now: the weekday of t and its minute of the day within [startMinute, endMinute]. The seasons
// change on a Sunday morning, when nothing trades, so the season of t is the season of its whole trading week.
bool InTradeTimes(const std::vector<TradeTime>& times, std::int64_t t);

// Minimum and maximum distance of a stop or pending price from its reference, in price units.
double MinStopDistance(const TradeSymbol& s);
double MaxStopDistance(const TradeSymbol& s);
// A position's or order's stop-loss and take-profit around reference price ref (the close side for a position, the
// order price for an order); 0 means none. Bounds inclusive within 10^-(digits+1).
bool ValidStops(const TradeSymbol& s, int dir, double ref, double stopLoss, double takeProfit);
// A pending price: buy limit and sell stop below, sell limit and buy stop above the market side.
bool ValidPendingPrice(const TradeSymbol& s, int dir, int type, double price, const Prices& market);
// A pending order's trigger: buy limit ask <= price, sell limit bid >= price, buy stop ask >= price, sell stop
// bid <= price.
bool PendingTriggered(int dir, int type, double price, const Prices& p);
// A position's stop-loss (returns 16) or take-profit (32) reached at p, 0 when neither.
int StopHit(int dir, double stopLoss, double takeProfit, const Prices& p);

// Per-symbol exposure of one account (lots by side).
struct Exposure {
    double buyLots = 0, sellLots = 0;
};
// Margin of one symbol's exposure with per-lot margins: the larger side whole, the smaller at the hedged percent.
double HedgedMargin(double perLot, int hedgedPercent, const Exposure& e);
// The tiered margin of v lots: walking down from the highest tier, the tier holding v contributes (v - RangeMin) x
// its per-lot margin (the top tier takes everything above its start), every lower tier its full width.
double TieredMargin(const std::vector<MarginTier>& tiers, double lots, bool maintenance = false);
// The margin of one symbol's exposure in a level-margin group: the larger side tiered whole, the smaller side
// tiered at the symbol's hedged percent.
double LevelMargin(const std::vector<MarginTier>& tiers, int hedgedPercent, const Exposure& e);

// The terminal's floating profit of a position, before conversion: points between the closing side and the open
// price (trunc(10^d x price + 0.501) each), times contract / 1000 / 10^d, times trunc(lots x 1000).
double ProfitInProfitCurrency(const TradeSymbol& s, int dir, double openPrice, double lots, const Prices& p);

// How an amount in a symbol's profit currency becomes US dollars.
struct Conversion {
    enum Kind { kNone, kMultiply, kDivide } kind = kNone;
    double price = 0; // the conversion price
    int digits = 2;   // the fixed-point digits of the step
};
// The conversion of a symbol's profit as the terminal finds it: none for a US-dollar profit; a US-dollar base
// divides by the symbol's own price; else "<profit>USD" multiplies or "USD<profit>" divides, whichever of them the
// group has with a price. The price read is the ask for sells and the bid for buys; the step's digits are the
// larger of 2, the symbol's and the conversion symbol's. lookup(name, digits, prices) finds a symbol of the group.
using SymbolLookup = std::function<bool(const std::string& name, int& digits, Prices& prices)>;
Conversion ConversionFor(const TradeSymbol& s, int dir, const Prices& own, const SymbolLookup& lookup);
// The conversion factor the terminal applies to 1.0 of profit currency (1.0 for USD profits or an unknown cross).
double ConversionFactor(const Conversion& c);
// The floating profit in US dollars, unrounded, as the terminal shows it in its holdings.
double PositionProfit(const TradeSymbol& s, int dir, double openPrice, double lots, const Prices& p,
                      const Conversion& c);
// A day's swap of a position in US dollars: lots x contract x closing price x rate / 100 / 360, converted, tripled
// when tripled is set; rounded to cents.
double DailySwap(const TradeSymbol& s, int dir, double lots, const Prices& p, const Conversion& c, bool tripled);

} // namespace trade_rules
