#pragma once

// OrderTargetInfo: what an order request led to, as the order ticket and the one-click pop-up show it after a
// successful answer: the position a market order opened, or the pending order that was placed. Plain value; one
// instance per window, filled on the interface thread.

#include <cstdint>
#include <string>

#include "platform/String.h"
#include "session/TradeRecords.h"

struct TradeProduct;

struct OrderTargetInfo {
    CString strId;         // position or order number as text
    std::string strSymbol; // trade symbol code
    double dLots = 0;
    double dMargin = 0;
    double dCharge1 = 0;    // commission, rounded to 2 decimals
    std::int64_t nTime = 0; // opening time of the position, or time of the order
    double dPrice = 0;
    double dCharge2 = 0;   // swap, rounded to 2 decimals
    std::uint8_t cDir = 0; // 1 buy, 2 sell
    double dFloatProfit = 0;
    double dNetProfit = 0;   // floating profit plus both charges
    double dLots2 = 0;       // the position row's further volume; for an order, its volume again
    std::uint32_t nRow = 0;  // passed through from the position row
    double dFigures[2] = {}; // passed through from the position row
    std::uint8_t cRowFlag = 0;
    double dStopLoss = 0;   // 0: none
    double dTakeProfit = 0; // 0: none
    // Meaningful only after a fill from an order: the levels were given in points, and the two point counts.
    std::uint8_t cUsePoints = 0;
    std::uint16_t nLossPoints = 0;
    std::uint16_t nWinPoints = 0;
    CString strDisplayName; // product name in the user's language

    // Copies the row's figures; the point fields become 0; the display name is looked up for the language.
    void FillFromPosition(const ZEP4_CHICANG_INDENT& row, int nLanguage);
    // Copies the order's figures; with a known product and points in use a point count of 0 becomes 1.
    void FillFromOrder(const ZEP4_DATA_ORDER& order, const TradeProduct* pProduct, int nLanguage);
};
