/*
 * Checks the plain records that carry trade data between the store and the trade windows. One part
 * fills an OrderTargetInfo from an open position row or from a pending order and compares it field
 * by field with the source. The other part copies a TicketQuote, a ZEP4_DATA_ORDER and a
 * TradeRowInfo, then changes one side to see that the other keeps its values. Doubles are compared
 * exactly, so the fills must carry them over without arithmetic or narrowing.
 */
#include <gtest/gtest.h>

#include "src/trading/TradeTestSupport.h"
#include "trade/tickets/OrderTargetInfo.h"
#include "trade/tickets/TicketQuote.h"
#include "trading/TradeMessageCenter.h"

namespace {

class TradeRecordsTest : public TradeSideTest {};

TEST_F(TradeRecordsTest, TargetFilledFromAPositionRowClearsThePointFields) {
    AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU"));
    ZEP4_CHICANG_INDENT row;
    row.strPosId = u"9001";
    row.symbol = "XAUUSD";
    row.volume = 0.3;
    row.margin = 12.5;
    row.commission = -1.2;
    row.opentime = 1700000000;
    row.openprice = 1930.25;
    row.swap = -0.4;
    // A sell, which is why the stop-loss of 1940 lies above the open price of 1930.25 and the
    // take-profit of 1920 below it.
    row.dir = 2;
    row.floatprofit = 3.1;
    row.totalprofit = 1.5;
    row.dVolume93 = 0.3;
    row.nFigure101 = 7;
    row.dFigure105[0] = 1.25;
    row.dFigure105[1] = 2.5;
    row.cFlag121 = 1;
    row.stoploss = 1940;
    row.takeprofit = 1920;

    // The point fields start non-zero, so the zeros expected at the end can only come from the
    // fill itself.
    OrderTargetInfo target;
    target.cUsePoints = 1;
    target.nLossPoints = 30;
    target.nWinPoints = 40;
    target.FillFromPosition(row, 0);
    EXPECT_EQ(target.strId, CString(u"9001"));
    EXPECT_EQ(target.strSymbol, "XAUUSD");
    EXPECT_EQ(target.dLots, 0.3);
    EXPECT_EQ(target.dMargin, 12.5);
    EXPECT_EQ(target.dCharge1, -1.2);
    EXPECT_EQ(target.nTime, 1700000000);
    EXPECT_EQ(target.dPrice, 1930.25);
    EXPECT_EQ(target.dCharge2, -0.4);
    EXPECT_EQ(target.cDir, 2);
    EXPECT_EQ(target.dFloatProfit, 3.1);
    EXPECT_EQ(target.dNetProfit, 1.5);
    EXPECT_EQ(target.dLots2, 0.3);
    EXPECT_EQ(target.nRow, 7u);
    EXPECT_EQ(target.dFigures[1], 2.5);
    EXPECT_EQ(target.cRowFlag, 1);
    EXPECT_EQ(target.dStopLoss, 1940);
    EXPECT_EQ(target.dTakeProfit, 1920);
    EXPECT_EQ(target.cUsePoints, 0);
    EXPECT_EQ(target.nLossPoints, 0);
    EXPECT_EQ(target.nWinPoints, 0);
}

TEST_F(TradeRecordsTest, TargetFilledFromAnOrderRaisesZeroPointsOnlyForAKnownProduct) {
    TradeProduct* product = AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU"));
    ASSERT_NE(product, nullptr);
    ZEP4_DATA_ORDER order;
    // Larger than a signed 32-bit integer can hold: formatted as signed it would read -294967295.
    order.id = 4000000001u;
    order.symbol = u"XAUUSD";
    order.volume = 0.5;
    order.price = 1925.5;
    order.dir = 1;
    order.stoploss = 1920;
    order.takeprofit = 0;
    order.ordertime = 1700000100;
    order.usedip = 1;
    order.losspoint = 0;
    order.winpoint = 25;

    // A loss of 0 points becomes 1 only when a product is given and usedip is 1. Without the
    // product, or with usedip 0, it stays 0.
    struct Case {
        const TradeProduct* product;
        std::uint8_t usedip;
        std::uint16_t loss;
    } cases[] = {{product, 1, 1}, {nullptr, 1, 0}, {product, 0, 0}};
    for (const Case& c : cases) {
        order.usedip = c.usedip;
        // A fresh target for each case, so no value from the case before can satisfy the checks.
        OrderTargetInfo target;
        target.FillFromOrder(order, c.product, 0);
        EXPECT_EQ(target.strId, CString(u"4000000001")); // "%u", never negative
        EXPECT_EQ(target.strSymbol, "XAUUSD");
        EXPECT_EQ(target.dLots, 0.5);
        EXPECT_EQ(target.dLots2, 0.5);
        EXPECT_EQ(target.dPrice, 1925.5);
        EXPECT_EQ(target.cDir, 1);
        EXPECT_EQ(target.dStopLoss, 1920);
        EXPECT_EQ(target.nTime, 1700000100);
        EXPECT_EQ(target.cUsePoints, c.usedip);
        EXPECT_EQ(target.nLossPoints, c.loss) << "product " << (c.product != nullptr) << " usedip " << int(c.usedip);
        // A non-zero distance is kept as it is in each case.
        EXPECT_EQ(target.nWinPoints, 25);
    }
}

TEST_F(TradeRecordsTest, CopiesKeepEveryFieldAndOwnTheirTexts) {
    TicketQuote quote;
    quote.strCode = "XAUUSD";
    quote.dLast = 1.5;
    quote.dBuy = 2.5;
    quote.dSell = 1.25;
    quote.dHigh = 3;
    quote.dLow = 1;
    // The largest unsigned 32-bit value; a copy through a signed 32-bit field would turn it into
    // -1.
    quote.nTime = 0xFFFFFFFFll;
    TicketQuote copy = quote;
    EXPECT_EQ(copy.strCode, "XAUUSD");
    EXPECT_EQ(copy.dBuy, 2.5);
    EXPECT_EQ(copy.dSell, 1.25);
    EXPECT_EQ(copy.dHigh, 3);
    EXPECT_EQ(copy.nTime, 0xFFFFFFFFll);
    copy = *&copy; // assignment to itself changes nothing
    EXPECT_EQ(copy.dLast, 1.5);

    ZEP4_DATA_ORDER order;
    order.id = 7;
    order.symbol = u"XAUUSD";
    order.Comment = u"first";
    // Too large for one byte, where 300 would wrap to 44.
    order.seq = 300;
    ZEP4_DATA_ORDER other;
    // Assigns to an existing object, so copy assignment is tested here and not the copy
    // constructor.
    other = order;
    other.Comment = u"second";
    EXPECT_EQ(CString(order.Comment), CString(u"first"));
    EXPECT_EQ(CString(other.Comment), CString(u"second"));
    EXPECT_EQ(other.seq, 300u);
    other = *&other;
    EXPECT_EQ(CString(other.symbol), CString(u"XAUUSD"));

    TradeRowInfo row;
    row.time = 5;
    row.kind = TRADE_EVENT_PENDING;
    row.strType = u"挂单";
    row.strContent = u"text";
    row.strSymbol = "XAUUSD";
    TradeRowInfo rowCopy = row;
    // Here the source changes after the copy, the reverse of the order check above.
    row.strContent = u"changed";
    EXPECT_EQ(rowCopy.strContent, CString(u"text"));
    EXPECT_EQ(rowCopy.kind, TRADE_EVENT_PENDING);
    EXPECT_EQ(rowCopy.strSymbol, "XAUUSD");
}

} // namespace
