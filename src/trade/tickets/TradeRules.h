#pragma once

// The trading rules the order windows share (the order ticket, the close, stop-loss/take-profit and one-click
// windows): the lot rule of a product, the allowed-distance band of a price, how a pending kind becomes an order's
// type and direction, the slippage range of the account type and the small steps of the inputs. Stateless.

#include <cstdint>

#include "platform/String.h"
#include "session/SymbolRecords.h"
#include "tradectrl/TypedNumber.h"

// The lot rule: a value within 0.001 of the maximum (and above 0.00001) passes; otherwise it must be a whole
// number of steps (a step closer to 0 than 0.000001 never fails this) and lie within [min, max], never below 0.0001.
bool LotsPassRule(double dValue, double dMinLots, double dMaxLots, double dStep);

// Kinds of the allowed-distance test, bit flags: above the reference, below it, and a pending price (whose
// message begins with the pending-price text).
constexpr int BAND_ABOVE = 1;
constexpr int BAND_BELOW = 2;
constexpr int BAND_PENDING = 4;

struct PriceBand {
    double dLow = 0;
    double dHigh = 0;
};

// A distance of the symbol record (points) in price units: points x pip value / pips ratio (ratio 0 counts as 1).
double StopDistanceToPrice(std::uint32_t nPoints, double dPipValue, std::uint32_t nPipsRatio);
// Above: [r + min, r + max]; below: [r - max, r - min], each end at least 0. A kind with both bits takes the lower
// band.
PriceBand AllowedBand(int nKind, double dReference, double dMinDistance, double dMaxDistance);
// Outside when the value lies below low or above high by more than 10^-(digits+1) after rounding to the digits.
bool IsOutsideBand(int nDigits, double dValue, const PriceBand& band);
// "(low - high)" with the digits.
CString FormatBandText(int nDigits, const PriceBand& band);

// Pending kinds: 0 buy limit, 1 sell limit, 2 buy stop, 3 sell stop.
constexpr std::uint8_t ORDER_TYPE_MARKET = 1;
constexpr std::uint8_t ORDER_TYPE_LIMIT = 2;
constexpr std::uint8_t ORDER_TYPE_STOP = 4;
constexpr std::uint8_t ORDER_DIR_BUY = 1;
constexpr std::uint8_t ORDER_DIR_SELL = 2;
// Type and dir of a kind (kinds outside 0..3 give a sell limit's type and dir, as the kind 1 row does).
void PendingKindToOrder(int nKind, std::uint8_t& type, std::uint8_t& dir);
// The kind of a stored order: type 2 gives 1 for a sell and 0 otherwise, type 4 gives 3 or 2, any other type 1.
int PendingKindOfOrder(std::uint8_t type, std::uint8_t dir);
// The band kind that tests the price of a pending kind against the market: below (6) for buy limit and sell
// stop, above (5) for sell limit and buy stop; a kind outside 0..3 is passed on unchanged.
int PendingPriceBandKind(int nKind);
// The default price of a pending kind: its nearest allowed bound around the ask (buy kinds) or bid.
double DefaultPendingPrice(int nKind, double dBuy, double dSell, double dMinDistance);

// The slippage range of the account type: 0 the symbol's first range, 4 its second, 2 its third, otherwise 1000.
unsigned SlippageRangeForAccount(const ZEP4_DATA_SYMBOL& symbol, int nAccountType);

// Lots one step down: unchanged within 0.001 of the minimum; the minimum when one step would go below it.
double LotsStepDown(double dValue, double dMinLots, double dStep);
// Decimals of a point count: how many times the pips ratio divides by 10 while it is 10 or more.
int PointDecimals(std::uint32_t nPipsRatio);
// A number as the lot presets caption it: "%.2f" without trailing zeros and point (0.50 -> "0.5", 10.00 -> "10").
CString FormatLotCaption(double dValue);

// What a stop-loss or take-profit input holds: no level (empty, a zero or the not-set text), a level (one whole
// number, ReadTypedNumber, of at least 0.001, its value in *pValue), no number at all ("2650.5.5", "-5", "1e3", "."),
// or a number no order can carry (a value below 0.001 other than zero).
enum class StopInput { None, Level, NotANumber, Invalid };
StopInput ReadStopInput(const CString& text, const CString& strNotSet, double* pValue = nullptr);
