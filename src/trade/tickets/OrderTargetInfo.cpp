/*
 * Turns a position row or an order record into one flat value for display. Both fills end with the
 * display name lookup, which needs strSymbol set earlier in the same call. The order fill does not
 * set the margin, charge, profit and row fields, which keep what they held before.
 */
#include "trade/tickets/OrderTargetInfo.h"

#include "platform/Encoding.h"
#include "tradedata/TradeData.h"

void OrderTargetInfo::FillFromPosition(const ZEP4_CHICANG_INDENT& row, int nLanguage) {
    strId = row.strPosId;
    strSymbol = row.symbol.c_str();
    dLots = row.volume;
    dMargin = row.margin;
    dCharge1 = row.commission;
    nTime = row.opentime;
    dPrice = row.openprice;
    dCharge2 = row.swap;
    cDir = row.dir;
    dFloatProfit = row.floatprofit;
    dNetProfit = row.totalprofit;
    dLots2 = row.dVolume93;
    nRow = row.nFigure101;
    dFigures[0] = row.dFigure105[0];
    dFigures[1] = row.dFigure105[1];
    cRowFlag = row.cFlag121;
    dStopLoss = row.stoploss;
    dTakeProfit = row.takeprofit;
    // An earlier order fill may have left point counts here; clearing them keeps them from being
    // read as this position's.
    cUsePoints = 0;
    nLossPoints = 0;
    nWinPoints = 0;
    strDisplayName = CTradeData::GetInstance()->GetSymbolShowNameForLang(nLanguage, strSymbol);
}

void OrderTargetInfo::FillFromOrder(const ZEP4_DATA_ORDER& order, const TradeProduct* pProduct, int nLanguage) {
    dLots = order.volume;
    dLots2 = order.volume;
    dPrice = order.price;
    strSymbol = CStringToAnsi(order.symbol);
    cDir = order.dir;
    dStopLoss = order.stoploss;
    dTakeProfit = order.takeprofit;
    nTime = order.ordertime;
    strId.Format(u"%u", order.id);
    cUsePoints = order.usedip;
    nLossPoints = order.losspoint;
    nWinPoints = order.winpoint;
    // With a product and points in use, counts of 0 and 25 become 1 and 25.
    if (pProduct && cUsePoints) {
        if (nLossPoints == 0)
            nLossPoints = 1;
        if (nWinPoints == 0)
            nWinPoints = 1;
    }
    strDisplayName = CTradeData::GetInstance()->GetSymbolShowNameForLang(nLanguage, strSymbol);
}
