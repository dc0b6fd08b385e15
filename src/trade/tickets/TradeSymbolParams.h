#pragma once

// TradeSymbolParams: the order ticket's parameters of one product, filled from the product's trade symbol when the
// symbol list is applied and kept per symbol name. The order ticket reads them for its price steps, lot limits,
// stop distances and point value; the lot rule reads the lot limits and step here as the controller's product table.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/String.h"

struct TradeSymbolParams {
    double dPriceStepBasis = 0.1;
    std::int64_t nLimitDistances[3] = {}; // the symbol's three limit distances
    std::uint8_t cCommissionKind = 0;
    double dMinLots[2] = {};
    std::uint32_t nContract = 0;
    int nSpread = 0;
    int nSpread2 = 0;
    int nDigits = 0;
    std::uint32_t nPipsRatio = 1;  // never 0
    double dStopDistances[2] = {}; // StopLevel divided by the pips ratio
    std::string strTradeCode;      // the symbol's quote source
    std::uint8_t cTradable = 0;    // trade state: 0 not tradable, 1 tradable, 2 reference only, 3 close only
    std::uint8_t cEnable = 0;
    CString strName; // display name
    int nPriceDigits = 0;
    double dPriceUnit = 0; // 10^-digits
    std::vector<double> marginLevels;
    double dPointSize = 0.0001; // the value of one point
    double dMinVolume = 0;      // smallest lots
    double dMaxVolume = 0;      // largest lots
    double dVolumeStep = 0;     // lot step
};
