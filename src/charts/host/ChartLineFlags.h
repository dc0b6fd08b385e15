#pragma once

// The program-wide chart line switches (section "ChartParas" of the user's settings): the chart tool strip keeps
// and loads them, every chart host draws by them. Interface thread only.

#include "platform/Types.h"

struct ChartLineFlags {
    BOOL bDealLine = FALSE;        // "DealLine"
    BOOL bDealAverageLine = FALSE; // "DealAverageLine"
    BOOL bConsignLine = FALSE;     // "ConsignLine"
    BOOL bBidLine = FALSE;         // "BidPrice"
    BOOL bAskLine = FALSE;         // "AskPrice"
};

inline ChartLineFlags& GetChartLineFlags() {
    static ChartLineFlags flags;
    return flags;
}
