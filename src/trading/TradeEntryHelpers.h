#pragma once

// What the session controller's entry functions and appliers share: the product of a trade symbol, the chart
// lines of the main view, and the key of a position's holding.

#include <cstdint>
#include <string>

#include "platform/String.h"

struct TradeProduct;

// The product of a trade symbol code through the store's code map; null when unknown.
TradeProduct* ProductOfTradeSymbol(const std::string& symbol);
// Tells the main view's chart hosts of a trade event (kind 3 a position, 7 an order; action 1 add or update,
// 0 remove); nothing without a main view or a product.
void TellChartLines(const TradeProduct* pProduct, const void* pRecord, int nKind, int nAction);
// The chart hosts rebuild their order and position lines.
void RebuildChartTradeLines();
// The key of a position's holding in the store, as the session library writes it.
CString PositionKey(std::uint32_t nPositionId);
