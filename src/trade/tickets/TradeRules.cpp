/*
 * Holds the arithmetic and text rules behind the order windows, with no state kept between calls.
 * A price check runs as a chain: a point distance becomes a price distance, AllowedBand lays it
 * around a reference, and IsOutsideBand and FormatBandText test and show the result. Pending kinds
 * 0 to 3 are the shared key that selects order type, direction, band side and default price. Lot
 * comparisons carry small tolerances because doubles seldom hold decimal fractions exactly.
 */
#include "trade/tickets/TradeRules.h"

#include <algorithm>
#include <cmath>

#include "core/Rounding.h"

bool LotsPassRule(double dValue, double dMinLots, double dMaxLots, double dStep) {
    // The maximum passes even off the step grid: with maximum 7.5 and step 1, 7.5 is accepted here
    // although it is no whole number of steps.
    if (std::fabs(dValue - dMaxLots) < 0.001 && dValue > 0.00001)
        return true;
    const double q = (dStep > -0.000001 && dStep < 0.000001) ? 0.0 : dValue / dStep;
    // Rounds to the nearest step: 0.07 / 0.01 gives n = 7 and passes, 0.075 / 0.01 gives q near
    // 7.5 and n = 8 and fails.
    const double n = std::floor(q + 0.501);
    // The negated test also refuses a NaN q, which a plain ">= 0.001" would let through.
    if (!(std::fabs(n - q) < 0.001))
        return false;
    return !(dValue < 0.0001 || dValue < dMinLots - 0.00001 || dValue > dMaxLots + 0.00001);
}

double StopDistanceToPrice(std::uint32_t nPoints, double dPipValue, std::uint32_t nPipsRatio) {
    // 200 points at pip value 0.1 and ratio 10 make 200 x 0.1 / 10 = 2.0.
    return static_cast<double>(nPoints) * dPipValue / static_cast<double>(nPipsRatio == 0 ? 1 : nPipsRatio);
}

PriceBand AllowedBand(int nKind, double dReference, double dMinDistance, double dMaxDistance) {
    PriceBand band;
    if (nKind & BAND_ABOVE) {
        band.dLow = dReference + dMinDistance;
        band.dHigh = dReference + dMaxDistance;
    }
    if (nKind & BAND_BELOW) {
        band.dLow = dReference - dMaxDistance;
        band.dHigh = dReference - dMinDistance;
    }
    // No price lies below zero: a band reaching under it ends there.
    band.dLow = std::max(band.dLow, 0.0);
    // Reference 1 with distances 0.5 to 3 gives -2 to 0.5 below, which becomes 0 to 0.5.
    band.dHigh = std::max(band.dHigh, 0.0);
    return band;
}

bool IsOutsideBand(int nDigits, double dValue, const PriceBand& band) {
    return !IsPriceInRange(nDigits, static_cast<float>(dValue), static_cast<float>(band.dHigh),
                           static_cast<float>(band.dLow));
}

CString FormatBandText(int nDigits, const PriceBand& band) {
    CString format;
    // Each "%%" leaves one "%", so 2 digits build "(%.2f - %.2f)", which the second Format fills.
    format.Format(u"(%%.%df - %%.%df)", nDigits, nDigits);
    CString text;
    text.Format(format, band.dLow, band.dHigh);
    return text;
}

void PendingKindToOrder(int nKind, std::uint8_t& type, std::uint8_t& dir) {
    type = (nKind == 2 || nKind == 3) ? ORDER_TYPE_STOP : ORDER_TYPE_LIMIT;
    dir = (nKind == 0 || nKind == 2) ? ORDER_DIR_BUY : ORDER_DIR_SELL;
}

int PendingKindOfOrder(std::uint8_t type, std::uint8_t dir) {
    if (type == ORDER_TYPE_LIMIT)
        return dir == ORDER_DIR_SELL ? 1 : 0;
    if (type == ORDER_TYPE_STOP)
        return dir == ORDER_DIR_SELL ? 3 : 2;
    return 1;
}

int PendingPriceBandKind(int nKind) {
    switch (nKind) {
    case 0:
    case 3:
        return BAND_PENDING | BAND_BELOW;
    case 1:
    case 2:
        return BAND_PENDING | BAND_ABOVE;
    default:
        return nKind;
    }
}

double DefaultPendingPrice(int nKind, double dBuy, double dSell, double dMinDistance) {
    switch (nKind) {
    case 0:
        return dBuy - dMinDistance;
    case 1:
        return dSell + dMinDistance;
    case 2:
        return dBuy + dMinDistance;
    case 3:
        return dSell - dMinDistance;
    default:
        return 0;
    }
}

unsigned SlippageRangeForAccount(const ZEP4_DATA_SYMBOL& symbol, int nAccountType) {
    switch (nAccountType) {
    case 0:
        return symbol.uRange_;
    case 4:
        return symbol.uRangeType4;
    case 2:
        return symbol.uRangeType2;
    default:
        return 1000;
    }
}

double LotsStepDown(double dValue, double dMinLots, double dStep) {
    if (std::fabs(dValue - dMinLots) < 0.001)
        return dValue;
    // With minimum and step 0.1, 0.15 goes to 0.1; the 0.0001 lets 0.2 take its full step despite
    // rounding.
    if (dMinLots > dValue - dStep + 0.0001)
        return dMinLots;
    return dValue - dStep;
}

int PointDecimals(std::uint32_t nPipsRatio) {
    int decimals = 0;
    // 100 gives 2 and 10 gives 1; 0 and 1 give 0.
    while (nPipsRatio >= 10) {
        nPipsRatio /= 10;
        ++decimals;
    }
    return decimals;
}

CString FormatLotCaption(double dValue) {
    CString text;
    text.Format(u"%.2f", dValue);
    if (text.Find(u'.') >= 0) {
        // Zeros go before the point, so "10.00" stops at "10" and keeps the zero of its whole
        // part.
        text.TrimRight(u'0');
        text.TrimRight(u'.');
    }
    return text;
}

StopInput ReadStopInput(const CString& text, const CString& strNotSet, double* pValue) {
    CString trimmed = text;
    trimmed.Trim();
    // Cleared first, so every outcome other than Level leaves 0 in *pValue.
    if (pValue)
        *pValue = 0;
    if (trimmed.IsEmpty() || trimmed == strNotSet || trimmed == u"没有设置")
        return StopInput::None;
    // A stop is a price or a point count: digits and one point; a sign, an exponent, a blank or any other letter is
    // refused.
    double value = 0;
    if (!ReadTypedNumber(text, kTypedNumberAnyDecimals, false, &value))
        return StopInput::NotANumber;
    if (value == 0)
        return StopInput::None;
    if (value < 0.001)
        return StopInput::Invalid;
    if (pValue)
        *pValue = value;
    return StopInput::Level;
}
