#pragma once

// The lots a product remembers for its one-click trades (TradeProduct::dLastMarketLots), as the quote list's lots cell
// and a quick-trade tile's volume box take them from what the trader typed. Interface thread only.

#include "platform/String.h"

struct TradeProduct;

// Why a figure typed as the product's remembered lots is not taken, read whole: not one number of lots (naming the
// lots box), not above zero, or outside the product's lot rule. Empty when it is taken; then *pLots holds it.
CString RememberedLotsRefusal(const CString& typed, const TradeProduct& product, double* pLots);
