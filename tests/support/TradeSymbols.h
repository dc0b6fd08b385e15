#pragma once

// Trade symbols as the tests and benchmarks file them: a plain tradable symbol, and the order ticket's product.

#include <cstdint>

#include "session/SymbolRecords.h"

inline ZEP4_DATA_SYMBOL MakeSymbol(std::uint32_t id, const char16_t* name, const char16_t* source, int digits = 2) {
    ZEP4_DATA_SYMBOL s;
    s.id = id;
    s.Name = name;
    s.Source = source;
    s.DipName = name;
    s.Digits = static_cast<std::uint8_t>(digits);
    s.Enable = 1;
    s.uTradeState = 1;
    s.Contract = 100;
    s.strProfitCurrency_ = u"USD";
    s.strBaseCurrency_ = u"XAU";
    return s;
}

// The order ticket's product: digits 2, stop distances 50 and 1000 points, lots 0.01 to 50 by 0.01, presets
// 0.1 0.5 1 2 10, slippage range 30.
inline ZEP4_DATA_SYMBOL MakeTicketSymbol(std::uint32_t id, const char16_t* name, const char16_t* source) {
    ZEP4_DATA_SYMBOL s = MakeSymbol(id, name, source, 2);
    s.StopLevel = 50;
    s.MaxStopL = 1000;
    s.PipsRatio = 1;
    s.minVolume = 0.01;
    s.maxVolume = 50;
    s.volumeStep = 0.01;
    s.entries = {0.1, 0.5, 1, 2, 10};
    s.uRange_ = 30;
    return s;
}
