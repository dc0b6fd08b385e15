#pragma once

// CBullionTradeWnd: the trade controls' product strip that the session controller holds hidden. For now it offers
// the price formatting the trade texts and tickets share.

#include "platform/String.h"

class CBullionTradeWnd {
public:
    // The value with that many decimals ('.' as the decimal point); a digit count outside 0..10 is clamped.
    static CString FormatPrice(double value, int digits);
};
