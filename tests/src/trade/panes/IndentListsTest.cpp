// The trade-list pane's lists against the trade-data store: position rows and their quote pushes, the pending-order
// summary, the deal and closed-profit summaries, the holding summary's total row and the counted page captions.

#include <gtest/gtest.h>

#include <vector>

#include "../../trading/TradeTestSupport.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/Encoding.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgIndent.h"
#include "tradedata/TradeData.h"

using namespace IndentColumns;

namespace {

// Each test drives a CDlgIndent that is a plain member of the fixture and is not created as a
// window here, then reads the outcome back from its grids and captions. Data takes two steps: a
// record is filed in the store or built by hand, then a pane method is called to list or reprice
// it. Two products are ready, XAUUSD with 2 digits and EURUSD with 5, so a price text shows which
// product's digits were used. Row 0 of a grid is its header, so an empty list has a row count of
// 1.
class IndentListsTest : public TradeSideTest {
protected:
    void SetUp() override {
        TradeSideTest::SetUp();
        gold = AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU", 2));
        euro = AddProduct(MakeSymbol(2, u"EURUSD", u"EUR", 5));
        AddDictSymbol(CodeIdOf("XAU"), u"XAU", 2);
        AddDictSymbol(CodeIdOf("EUR"), u"EUR", 5);
        // These ids must match the dictionary's: the tests pass the same CodeIdOf value to
        // OnQuoteUpdate and put it in a position's convcodeid.
        gold->nCodeId = static_cast<std::uint32_t>(CodeIdOf("XAU"));
        euro->nCodeId = static_cast<std::uint32_t>(CodeIdOf("EUR"));
        // The configuration is a singleton and the deal summary test sets the name mode to 2, so
        // the mode is put back to 0 before each test.
        CConfig::GetInstance()->m_nNameMode = 0;
    }

    // Files a position in the store and returns the store's own record, not the local one. Tests
    // change profit, swap or stop through that pointer and hand it to the pane, so it must not be
    // used once the store has dropped the record. Direction 1 is a buy and 2 a sell.
    ZEP4_CHICANG_INDENT* File(const char16_t* id, const char* code, TradeProduct* product, int dir, double lots,
                              double open) {
        ZEP4_CHICANG_INDENT h;
        h.strPosId = id;
        h.symbol = code;
        h.volume = lots;
        h.dir = static_cast<std::uint8_t>(dir);
        h.openprice = open;
        h.pProduct = product;
        return Store().AddPositionObject(h);
    }

    // Builds an order without filing it; a test that needs the store to know it calls
    // AddOrUpdateOrder itself. Type 2 and the price 1900 are defaults that a test may overwrite
    // before listing the order.
    static ZEP4_DATA_ORDER Order(std::uint32_t id, const char16_t* symbol, int dir, double lots) {
        ZEP4_DATA_ORDER o;
        o.id = id;
        o.symbol = symbol;
        o.dir = static_cast<std::uint8_t>(dir);
        o.type = 2;
        o.volume = lots;
        o.price = 1900;
        return o;
    }

    // Builds a deal that the tests pass straight to the pane without filing it in the store.
    // Reason 8 serves as a closing deal below and 64 as a stop-out.
    static ZEP4_DATA_DEAL Deal(std::uint32_t id, const char16_t* symbol, int dir, int reason, double lots,
                               double profit) {
        ZEP4_DATA_DEAL d;
        d.id = id;
        d.Symbol = symbol;
        d.dr = static_cast<std::uint8_t>(dir);
        d.Reason = static_cast<std::uint8_t>(reason);
        d.volume = lots;
        d.Profit = profit;
        d.price = 1900;
        return d;
    }

    // Set by SetUp. A test that empties the store files the product again and points the member at
    // the new one.
    TradeProduct* gold = nullptr;
    TradeProduct* euro = nullptr;
    CDlgIndent pane;
};

// The steps run on one pane and build on each other, so their order matters: the ids of a step are
// the whole list expected after it, not just its change.
TEST_F(IndentListsTest, PositionRowsNewestFirstAndNeverDoubled) {
    gold->dBuyPrice = 1901.40;
    gold->dSellPrice = 1901.20;
    ZEP4_CHICANG_INDENT* first = File(u"5", "XAUUSD", gold, 1, 0.1, 1900.50);
    ZEP4_CHICANG_INDENT* second = File(u"6", "XAUUSD", gold, 2, 0.2, 1902.00);
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<const char16_t*> ids; // row 1 first
    };
    // RemoveChiCangList takes the id by address, so the unknown id needs a variable that outlives
    // the steps.
    const CString unknown(u"9");
    const Step steps[] = {
        {"insert 5", [&] { pane.InsertChiCangList(first); }, {u"5"}},
        {"insert 6", [&] { pane.InsertChiCangList(second); }, {u"6", u"5"}},
        {"insert 6 again", [&] { pane.InsertChiCangList(second); }, {u"6", u"5"}},
        {"insert null", [&] { pane.InsertChiCangList(nullptr); }, {u"6", u"5"}},
        {"remove unknown", [&] { EXPECT_FALSE(pane.RemoveChiCangList(&unknown)); }, {u"6", u"5"}},
        {"remove 6", [&] { EXPECT_TRUE(pane.RemoveChiCangList(&second->strPosId)); }, {u"5"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        // The added 1 is the header row. A wrong count ends the test here, before the loop below
        // asks for rows that do not exist.
        ASSERT_EQ(pane.m_gridChiCang.GetRowCount(), static_cast<int>(s.ids.size()) + 1);
        for (std::size_t i = 0; i < s.ids.size(); ++i)
            EXPECT_EQ(pane.m_gridChiCang.GetItemText(static_cast<int>(i) + 1, POS_ID), CString(s.ids[i]));
    }
    // A buy closes at the sell price: 1901.20 against 1900.50 opened, a rise.
    EXPECT_EQ(pane.m_gridChiCang.GetItemText(1, POS_CURRENT), CString(u"1901.20"));
    EXPECT_EQ(pane.m_gridChiCang.GetItemText(1, POS_PRICE), CString(u"1900.50"));
    EXPECT_EQ(pane.m_gridChiCang.GetItemText(1, POS_LOTS), CString(u"0.10"));
    EXPECT_EQ(pane.m_gridChiCang.GetItemText(1, POS_DIRECTION), PaneText(23558));
    // The caption counts the listed positions, here the one left after the removal. With none left
    // the number goes altogether, with no "(0)" in its place.
    EXPECT_EQ(pane.GetPositionTabCaption(), PaneText(16003) + u"(1)");
    pane.ClearPane();
    EXPECT_EQ(pane.m_gridChiCang.GetRowCount(), 1);
    EXPECT_EQ(pane.GetPositionTabCaption(), PaneText(16003));
}

// A push for EUR touches two kinds of row: those of the quoted product, which get a new price, and
// those whose profit converts through its code, which get a new profit but keep their price.
TEST_F(IndentListsTest, QuotePushRepricesOwnRowsAndConvertedProfitOnly) {
    euro->dBuyPrice = 1.10002;
    euro->dSellPrice = 1.10000;
    ZEP4_CHICANG_INDENT* eur = File(u"7", "EURUSD", euro, 1, 1.0, 1.09000);
    eur->floatprofit = 10.0;
    ZEP4_CHICANG_INDENT* xau = File(u"8", "XAUUSD", gold, 1, 1.0, 1900.0);
    // Links the gold position to the EUR code id, the same id the push below carries. Without it
    // nothing would tie this row to a EURUSD quote.
    xau->convcodeid = static_cast<std::uint32_t>(CodeIdOf("EUR"));
    xau->floatprofit = 3.0;
    pane.InsertChiCangList(eur);
    pane.InsertChiCangList(xau);
    // Gold has no prices set in this test, so its cell is compared with its own text from before
    // the push and not with a fixed number.
    const CString xauPrice = pane.m_gridChiCang.GetItemText(1, POS_CURRENT);

    TicketQuote quote;
    quote.strCode = "EURUSD";
    quote.dBuy = 1.12347;
    quote.dSell = 1.12345;
    // Set after the row was inserted, so the new text can come only from the push. Plain rounding
    // to two decimals would give 12.34; the expected 12.35 pins how the pane treats a value just
    // under the half.
    xau->floatprofit = 12.344995;
    // The product's own price fields are left at 1.10000 by the test, so the 1.12345 expected
    // below has to come from the quote.
    pane.OnQuoteUpdate(&quote, CodeIdOf("EUR"), "EURUSD");
    // The 5-digit product keeps its 5 decimals after a push.
    EXPECT_EQ(pane.m_gridChiCang.GetItemText(2, POS_CURRENT), CString(u"1.12345"));
    EXPECT_EQ(pane.m_gridChiCang.GetItemText(2, POS_PRICE), CString(u"1.09000"));
    // The buy now stands at 1.12345 against an opening price of 1.09000, hence the colour of a
    // rise.
    EXPECT_EQ(pane.m_gridChiCang.GetItemFgColour(2, POS_CURRENT), RiseColor());
    // The gold row's profit converts through EUR: only its profit cell changes.
    EXPECT_EQ(pane.m_gridChiCang.GetItemText(1, POS_PROFIT), CString(u"12.35"));
    EXPECT_EQ(pane.m_gridChiCang.GetItemText(1, POS_CURRENT), xauPrice);
    EXPECT_EQ(pane.m_gridChiCang.GetItemFgColour(1, POS_PROFIT), RiseColor());
    pane.OnQuoteUpdate(nullptr, 0, "EURUSD"); // nothing
}

// Compares the widths a push leaves behind with those of a sizing of all columns straight after
// it. If the two differ, the push has left a column too wide or too narrow for its texts.
TEST_F(IndentListsTest, APushLeavesTheWidthsASizingOfEveryColumnGives) {
    euro->dBuyPrice = 1.10002;
    euro->dSellPrice = 1.10000;
    gold->dBuyPrice = 1901.40;
    gold->dSellPrice = 1901.20;
    ZEP4_CHICANG_INDENT* eur = File(u"7", "EURUSD", euro, 1, 1.0, 1.09000);
    ZEP4_CHICANG_INDENT* xau = File(u"8", "XAUUSD", gold, 2, 1.0, 1900.0);
    xau->convcodeid = static_cast<std::uint32_t>(CodeIdOf("EUR"));
    pane.InsertChiCangList(eur);
    pane.InsertChiCangList(xau);
    // Reads the widths of all columns, so a change in a column the push had no reason to touch
    // shows up as well.
    const auto widths = [&] {
        std::vector<int> w;
        for (int col = 0; col < pane.m_gridChiCang.GetColumnCount(); ++col)
            w.push_back(pane.m_gridChiCang.GetColumnWidth(col));
        return w;
    };
    // Prices and profits that widen and narrow their columns, own rows and a converted profit together.
    const struct {
        // The cases run in sequence on the same two rows, and each starts from the widths of the
        // one before. That is why a wide case is followed by a narrow one: a column must shrink
        // again, not just grow. The last two cases each change a single figure, first the swap and
        // then the converted profit.
        const char* name;
        double sell, eurProfit, xauProfit, eurSwap;
    } pushes[] = {
        {"same texts", 1.10000, 0.0, 0.0, 0.0},
        {"wider price and profits", 1234.56789, 1234567.5, -98765432.1, 0.0},
        {"narrow again", 1.1, 1.0, 2.0, 0.0},
        {"a swap booked", 1.1, 1.0, 2.0, -12345.67},
        {"only the converted profit widens", 1.1, 1.0, 2000000000.0, -12345.67},
    };
    for (const auto& p : pushes) {
        SCOPED_TRACE(p.name);
        eur->floatprofit = p.eurProfit;
        eur->swap = p.eurSwap;
        xau->floatprofit = p.xauProfit;
        // The product and the quote get the same prices, so a text taken from either source is the
        // same.
        euro->dSellPrice = p.sell;
        euro->dBuyPrice = p.sell + 0.00002;
        TicketQuote quote;
        quote.strCode = "EURUSD";
        quote.dSell = euro->dSellPrice;
        quote.dBuy = euro->dBuyPrice;
        pane.OnQuoteUpdate(&quote, CodeIdOf("EUR"), "EURUSD");
        // Must be taken before AutoSizeColumns, which sets the widths that serve as the reference.
        const std::vector<int> afterPush = widths();
        pane.m_gridChiCang.AutoSizeColumns(0, 20);
        EXPECT_EQ(afterPush, widths());
    }
    // Gold was inserted last and so is row 1. Its final profit is there in full, which shows that
    // the width comparison did not run on stale text.
    EXPECT_EQ(pane.m_gridChiCang.GetItemText(1, POS_PROFIT), CString(u"2000000000.00"));
}

// A push reaches each row's record by the row's address while the store holds it under the row's id: a record the
// store replaced under the same id (a new login's list) is followed, one it dropped is never read.
TEST_F(IndentListsTest, APushFollowsARecordTheStoreReplacedAndLeavesADroppedOneAlone) {
    euro->dBuyPrice = 1.10002;
    euro->dSellPrice = 1.10000;
    // These two pointers belong to the first login and are not used again after ClearLists below.
    ZEP4_CHICANG_INDENT* kept = File(u"7", "EURUSD", euro, 1, 1.0, 1.09000);
    ZEP4_CHICANG_INDENT* dropped = File(u"8", "EURUSD", euro, 1, 2.0, 1.09000);
    pane.InsertChiCangList(kept);
    pane.InsertChiCangList(dropped);
    ASSERT_EQ(pane.m_gridChiCang.GetRowCount(), 3);

    // A new login: the store empties (its old records live on a while, deferred) and the lists come again.
    Store().ClearLists();
    // The product is filed again with its code id, so that the new positions point at the new
    // product and the EUR push still finds them.
    euro = AddProduct(MakeSymbol(2, u"EURUSD", u"EUR", 5));
    euro->nCodeId = static_cast<std::uint32_t>(CodeIdOf("EUR"));
    // The same id 7 but 3.0 lots in place of 1.0, so the lots cell tells which of the two records
    // the push read.
    ZEP4_CHICANG_INDENT* fresh = File(u"7", "EURUSD", euro, 1, 3.0, 1.09000);
    fresh->floatprofit = 42.0;
    ZEP4_CHICANG_INDENT* other = File(u"8", "EURUSD", euro, 1, 2.0, 1.09000);
    // Copied first, because removing the position takes the record, and the id inside it, away.
    // The copy is needed again at the end to remove the row.
    const CString droppedId = other->strPosId;
    ASSERT_TRUE(Store().RemovePositionObject(droppedId)); // gone at once, its row still listed
    TicketQuote quote;
    quote.strCode = "EURUSD";
    quote.dBuy = 1.12347;
    quote.dSell = 1.12345;
    pane.OnQuoteUpdate(&quote, CodeIdOf("EUR"), "EURUSD");

    const int keptRow = 2, droppedRow = 1; // the newest stands on top
    ASSERT_EQ(pane.m_gridChiCang.GetItemText(keptRow, POS_ID), CString(u"7"));
    EXPECT_EQ(pane.m_gridChiCang.GetItemText(keptRow, POS_LOTS), CString(u"3.00"));
    EXPECT_EQ(pane.m_gridChiCang.GetItemText(keptRow, POS_PROFIT), CString(u"42.00"));
    EXPECT_EQ(pane.m_gridChiCang.GetItemText(keptRow, POS_CURRENT), CString(u"1.12345"));
    // The id cell carries the address of the row's record. It has to move on to the new record, or
    // the row would stay bound to the one that was replaced.
    EXPECT_EQ(pane.m_gridChiCang.GetItemData(keptRow, POS_ID), reinterpret_cast<LPARAM>(fresh));
    // The row without a record keeps the texts from its insertion: 2.00 lots and the old sell
    // price 1.10000, although its code was pushed.
    EXPECT_EQ(pane.m_gridChiCang.GetItemText(droppedRow, POS_LOTS), CString(u"2.00"));
    EXPECT_EQ(pane.m_gridChiCang.GetItemText(droppedRow, POS_CURRENT), CString(u"1.10000"));
    // The row can still be removed by id after the store has lost the record.
    EXPECT_TRUE(pane.RemoveChiCangList(&droppedId));
}

// A push reaches the rows of its code wherever they stand, however the list changed since the last push: sorted,
// a row closed and another opened. The rows of the pushed code take the quote; the others keep their texts.
TEST_F(IndentListsTest, APushReachesItsRowsAfterTheRowsMovedCameOrWent) {
    // Rows are looked up by position id throughout, since their row numbers change with the sort,
    // the removal and the insertion.
    gold->dBuyPrice = 1901.40;
    gold->dSellPrice = 1901.20;
    euro->dBuyPrice = 1.10002;
    euro->dSellPrice = 1.10000;
    pane.InsertChiCangList(File(u"1", "XAUUSD", gold, 1, 0.1, 1900.0));
    pane.InsertChiCangList(File(u"2", "EURUSD", euro, 1, 0.3, 1.09));
    pane.InsertChiCangList(File(u"3", "XAUUSD", gold, 2, 0.2, 1902.0));
    CtrlDll::CGridCtrl2& grid = pane.m_gridChiCang;
    // Takes the symbol and its three-letter code separately: the quote and the last argument carry
    // the symbol, the id comes from the code. The products' price fields are not changed, so a new
    // price in a row comes from the push.
    const auto push = [&](const char* code, const char* quoteCode, double buy, double sell) {
        TicketQuote quote;
        quote.strCode = code;
        quote.dBuy = buy;
        quote.dSell = sell;
        pane.OnQuoteUpdate(&quote, CodeIdOf(quoteCode), code);
    };
    // The current price of the position's row (a buy closes at the sell price, a sell at the buy price).
    const auto current = [&](const char16_t* id) {
        for (int row = 1; row < grid.GetRowCount(); ++row)
            if (grid.GetItemText(row, POS_ID) == CString(id))
                return grid.GetItemText(row, POS_CURRENT);
        return CString(u"(no row)");
    };

    push("XAUUSD", "XAU", 1910.40, 1910.20);
    EXPECT_EQ(current(u"1"), CString(u"1910.20"));
    EXPECT_EQ(current(u"3"), CString(u"1910.40"));

    // Insertion left the ids as 3, 2, 1 from the top. Ascending lots of 0.10, 0.20 and 0.30 make
    // them 1, 3, 2, so rows 1 and 3 now hold other positions than at the last push.
    ASSERT_TRUE(grid.SortItems(POS_LOTS, TRUE));
    ASSERT_EQ(grid.GetItemText(1, POS_ID), CString(u"1")); // the rows changed places
    ASSERT_EQ(grid.GetItemText(3, POS_ID), CString(u"2"));
    push("XAUUSD", "XAU", 1920.40, 1920.20);
    EXPECT_EQ(current(u"1"), CString(u"1920.20"));
    EXPECT_EQ(current(u"3"), CString(u"1920.40"));
    EXPECT_EQ(current(u"2"), CString(u"1.10000"));

    const CString closed(u"1");
    // The record leaves the store first and the row goes after it. Position 4 then brings the list
    // back to three rows, so an unchanged row count must not be taken for an unchanged list.
    ASSERT_TRUE(Store().RemovePositionObject(closed));
    ASSERT_TRUE(pane.RemoveChiCangList(&closed));
    pane.InsertChiCangList(File(u"4", "XAUUSD", gold, 1, 0.5, 1915.0));
    push("XAUUSD", "XAU", 1930.40, 1930.20);
    EXPECT_EQ(current(u"4"), CString(u"1930.20"));
    EXPECT_EQ(current(u"3"), CString(u"1930.40"));
    EXPECT_EQ(current(u"1"), CString(u"(no row)"));
    // The euro row was left alone by three gold pushes and must still be found at its present
    // place, while the gold row keeps 1930.20.
    push("EURUSD", "EUR", 1.12347, 1.12345);
    EXPECT_EQ(current(u"2"), CString(u"1.12345"));
    EXPECT_EQ(current(u"4"), CString(u"1930.20"));
}

// The same comparison as for quote pushes, now for the holding summary: after a refresh the widths
// must equal those of a full sizing.
TEST_F(IndentListsTest, HoldingRefreshesLeaveTheWidthsASizingOfEveryColumnGives) {
    const CtrlDll::CGridCtrl2& grid = pane.m_gridDetail[DETAIL_HOLDING];
    const auto widths = [&] {
        std::vector<int> w;
        for (int col = 0; col < grid.GetColumnCount(); ++col)
            w.push_back(grid.GetColumnWidth(col));
        return w;
    };
    // The position is listed in the pane, while the summary's figures are fed to the store by hand
    // below; the test does not derive one from the other.
    ZEP4_CHICANG_INDENT* buy = File(u"20", "XAUUSD", gold, 1, 1.0, 1900.0);
    pane.InsertChiCangList(buy);
    // Figures that widen and narrow the columns, a side that comes and goes, the total row's profit.
    const struct {
        // The first two cases carry the same figures on purpose: the first refresh adds a total
        // row with just its caption, and the second fills in its profit.
        const char* name;
        double buyProfit, sellLots, total;
    } refreshes[] = {
        {"first buy", 5.0, 0, 5.0},
        {"total row filled", 5.0, 0, 5.0},
        {"wider profit", -1234567.5, 0, -1234567.5},
        {"a sell side", 1.0, 2.0, 3.0},
        {"wider total only", 1.0, 2.0, 98765432.25},
        {"the sell side gone", 1.0, 0, 1.0},
    };
    for (const auto& r : refreshes) {
        SCOPED_TRACE(r.name);
        // The product's old figures go first, so a case does not add to the one before it and the
        // sell side really disappears in the last case.
        Store().ClearOneProductInfo("XAUUSD");
        Store().AddProductInfo({"XAUUSD", 1, 1.0, 1900.0, r.buyProfit});
        // The fourth figure is price times lots: 2.0 lots at 1901 give 3802, as 1 lot at 1900
        // gives 1900 for the buy.
        if (r.sellLots > 0)
            Store().AddProductInfo({"XAUUSD", 2, r.sellLots, 1901.0 * r.sellLots, 2.0});
        // The total is set on its own and not summed from the sides, which lets one case widen the
        // total alone: 98765432.25 against side profits of 1.0 and 2.0.
        Store().m_dTotalFloatProfit = r.total;
        pane.RefreshHoldingSummary("XAUUSD");
        const std::vector<int> afterRefresh = widths();
        pane.m_gridDetail[DETAIL_HOLDING].AutoSizeColumns(0, 20);
        EXPECT_EQ(afterRefresh, widths());
    }
    // The header, the buy side and the total row; the sell row of the earlier cases is gone.
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetItemText(2, 4), CString(u"1.00"));
}

TEST_F(IndentListsTest, StopLevelWithinTwentyPointsIsMarked) {
    gold->dBuyPrice = 1901.40;
    gold->dSellPrice = 1901.20;
    // With a ratio of 1 and 2 digits a point is 0.01, so twenty points are 0.20.
    gold->pSymbol->PipsRatio = 1;
    const COLORREF mark = RGB(221, 128, 10);
    const struct {
        double stop;
        // Distances run from the sell price 1901.20, where a buy closes. 1901.00 is exactly 0.20
        // away and still marked, 1900.99 is 0.21 away and not, 1901.10 is well inside. A stop of 0
        // means none is set: the cell stays blank and unmarked.
        bool marked;
    } cases[] = {{1901.00, true}, {1900.99, false}, {1901.10, true}, {0, false}};
    std::uint32_t id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop);
        CString idText;
        // A fresh id for each case, 10 to 13, because a position already listed gets no second
        // row. The new row is on top, so the checks always read row 1.
        idText.Format(u"%u", id++);
        ZEP4_CHICANG_INDENT* p = File(idText, "XAUUSD", gold, 1, 1.0, 1900.0);
        // Set before the insertion, since the row takes its text and colour from the record at
        // that moment.
        p->stoploss = c.stop;
        pane.InsertChiCangList(p);
        EXPECT_EQ(pane.m_gridChiCang.GetItemFgColour(1, POS_STOPLOSS) == mark, c.marked);
        EXPECT_EQ(pane.m_gridChiCang.GetItemText(1, POS_STOPLOSS).IsEmpty(), c.stop == 0);
    }
}

// The summary is kept by difference: an insertion adds an order's lots, an update swaps its old
// lots for the new, a removal takes them back. Updates and removals of orders that have no row
// must leave the sums alone.
TEST_F(IndentListsTest, OrderSummaryFollowsTheListedOrders) {
    ZEP4_DATA_ORDER a = Order(1, u"XAUUSD", 1, 1.0);
    ZEP4_DATA_ORDER b = Order(2, u"XAUUSD", 1, 1.0);
    Store().AddOrUpdateOrder(a);
    Store().AddOrUpdateOrder(b);
    CtrlDll::CGridCtrl2& summary = pane.m_gridDetail[DETAIL_ORDERS];
    struct Step {
        const char* name;
        std::function<void()> act;
        int orderRows;
        int summaryRows;
        // Null in the last step, where the summary has no row left and there is no cell to read.
        const char16_t* lots;
        const char16_t* count;
    };
    // The lots run 1.00, then 1.00 + 1.00 = 2.00, then 2.00 - 1.00 + 2.00 = 3.00 and back to 1.00.
    // The steps share a and b by reference, so the changed volume of b lasts into the later ones.
    const Step steps[] = {
        {"first order", [&] { pane.InsertOrderRow(a); }, 1, 1, u"1.00", u"1"},
        {"second order", [&] { pane.InsertOrderRow(b); }, 2, 1, u"2.00", u"2"},
        {"one modified to 2.00", [&] { b.volume = 2.0; pane.UpdateOrderRow(b); }, 2, 1, u"3.00", u"2"},
        {"update of an order without a row", [&] { pane.UpdateOrderRow(Order(99, u"XAUUSD", 1, 5)); }, 2, 1, u"3.00",
         u"2"},
        {"the modified one removed", [&] { pane.RemoveOrderRow(b); }, 1, 1, u"1.00", u"1"},
        {"removal without a row", [&] { pane.RemoveOrderRow(b); }, 1, 1, u"1.00", u"1"},
        {"the last removed", [&] { pane.RemoveOrderRow(a); }, 0, 0, nullptr, nullptr},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(pane.m_gridGuaDan.GetRowCount(), s.orderRows + 1);
        ASSERT_EQ(summary.GetRowCount(), s.summaryRows + 1);
        if (s.lots) {
            EXPECT_EQ(summary.GetItemText(1, 2), CString(s.lots));
            EXPECT_EQ(summary.GetItemText(1, 3), CString(s.count));
        }
    }
    // An order of an unknown product is not listed at all.
    pane.InsertOrderRow(Order(3, u"NOSUCH", 1, 1));
    EXPECT_EQ(pane.m_gridGuaDan.GetRowCount(), 1);
    EXPECT_EQ(summary.GetRowCount(), 1);

    // Lots finer than the 2 decimals a row shows: the summary takes back exactly what it added.
    ZEP4_DATA_ORDER c = Order(4, u"XAUUSD", 1, 0.014);
    ZEP4_DATA_ORDER d = Order(5, u"XAUUSD", 1, 0.013);
    Store().AddOrUpdateOrder(c);
    Store().AddOrUpdateOrder(d);
    pane.InsertOrderRow(c);
    pane.InsertOrderRow(d);
    EXPECT_EQ(summary.GetItemText(1, 2), CString(u"0.03"));
    // The exact sum is now 0.014 + 0.016 = 0.030. The total must be corrected by the exact old
    // lots 0.013, not by the 0.01 the row showed.
    d.volume = 0.016;
    pane.UpdateOrderRow(d);
    EXPECT_EQ(summary.GetItemText(1, 2), CString(u"0.03"));
    pane.RemoveOrderRow(c);
    EXPECT_EQ(summary.GetItemText(1, 2), CString(u"0.02")); // 0.016, not 0.030 less the row's "0.01"
    // 0.004 lots show as 0.00, yet the summary row stays with a count of 1: an order is still
    // listed, however small its sum looks.
    d.volume = 0.004;
    pane.UpdateOrderRow(d);
    EXPECT_EQ(summary.GetItemText(1, 2), CString(u"0.00"));
    EXPECT_EQ(summary.GetItemText(1, 3), CString(u"1"));
}

// The product is given 3 digits in its symbol and 4 in the dictionary, while 2 are expected, so
// the text itself tells which source was used.
TEST_F(IndentListsTest, AProductWithoutSymbolRecordKeepsTwoDigitsWhenUpdated) {
    // The market data and the store know the product, but the store has no symbol record of it: no display rule.
    TradeProduct* bare = AddProduct(MakeSymbol(3, u"ZZZUSD", u"ZZZ", 3));
    bare->nCodeId = static_cast<std::uint32_t>(CodeIdOf("ZZZ"));
    AddDictSymbol(CodeIdOf("ZZZ"), u"ZZZUSD", 4);
    // Cleared after AddProduct, which needed the symbol to file the product.
    bare->pSymbol = nullptr;
    ZEP4_CHICANG_INDENT* row = File(u"11", "ZZZUSD", bare, 1, 1.0, 981.23456);
    row->stoploss = 970.12345;
    row->takeprofit = 990.98765;
    pane.InsertChiCangList(row);
    const auto texts = [&] {
        return std::vector<std::string>{CStringToUtf8(pane.m_gridChiCang.GetItemText(1, POS_PRICE)),
                                        CStringToUtf8(pane.m_gridChiCang.GetItemText(1, POS_STOPLOSS)),
                                        CStringToUtf8(pane.m_gridChiCang.GetItemText(1, POS_TAKEPROFIT))};
    };
    // With 3 digits the opening price would read 981.235 and with 4 digits 981.2346. The take
    // profit 990.98765 rounds up to 990.99.
    const std::vector<std::string> inserted{"981.23", "970.12", "990.99"};
    EXPECT_EQ(texts(), inserted);
    // An update of the same record must format the prices as the insertion did, so the texts may
    // not change.
    pane.UpdateChiCangList(row, 0, 0, false);
    EXPECT_EQ(texts(), inserted);
}

TEST_F(IndentListsTest, OrderRowCells) {
    ZEP4_DATA_ORDER o = Order(4, u"XAUUSD", 2, 1.5);
    o.type = 3;
    o.stoploss = 0.0005;
    o.usedip = 1;
    o.takeprofit = 1900.5;
    // A different field from the lower-case one set above; the two names differ only in case and
    // both are needed here.
    o.Type = 1;
    Store().AddOrUpdateOrder(o);
    pane.InsertOrderRow(o);
    EXPECT_EQ(pane.m_gridGuaDan.GetItemText(1, ORDER_ID), CString(u"4"));
    EXPECT_EQ(pane.m_gridGuaDan.GetItemText(1, ORDER_LOTS), CString(u"1.50"));
    EXPECT_EQ(pane.m_gridGuaDan.GetItemText(1, ORDER_TYPE), CString());
    EXPECT_EQ(pane.m_gridGuaDan.GetItemText(1, ORDER_STOPLOSS), CString());
    EXPECT_EQ(pane.m_gridGuaDan.GetItemText(1, ORDER_TAKEPROFIT), CString(u"1"));
    EXPECT_EQ(pane.m_gridGuaDan.GetItemText(1, ORDER_VALIDITY), PaneText(13072));
    const CtrlDll::GridCellExtras* extras = pane.m_gridGuaDan.GetCellExtras(1, ORDER_PRICE);
    // Stops the test when the price cell has no extras, before the pointer is used.
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ(extras->nStatusEnable, 1);
    EXPECT_EQ(pane.GetOrderTabCaption(), PaneText(16009) + u"(1)");
}

// The summaries add up by product and side. Deals 11 and 12 are both XAUUSD on side 1 and share a
// row, 1.0 + 2.0 = 3.00 lots and 10 - 4 = 6.00 profit; deal 13 gets its own. The profit summary's
// total is then 3.50 lots and 7.00.
TEST_F(IndentListsTest, DealSummariesKeyedBySymbolAndSide) {
    const ZEP4_DATA_DEAL closing = Deal(11, u"XAUUSD", 1, 8, 1.0, 10.0);
    pane.InsertDealRow(closing);
    pane.InsertDayProfitRow(closing);
    // A closing deal shows its own side with "平" in the deals grid, the side the profits show too.
    EXPECT_EQ(pane.m_gridTodayDeal.GetItemText(1, DEAL_SIDE), PaneText(23558));
    EXPECT_EQ(pane.m_gridTodayDeal.GetItemText(1, DEAL_OPENCLOSE), CString(u"平"));
    EXPECT_EQ(pane.m_gridTodayWin.GetItemText(1, WIN_DIRECTION), PaneText(23558));

    CConfig::GetInstance()->m_nNameMode = 2; // the name mode changes: the same product keeps its rows
    const ZEP4_DATA_DEAL again = Deal(12, u"XAUUSD", 1, 8, 2.0, -4.0);
    pane.InsertDealRow(again);
    pane.InsertDayProfitRow(again);
    pane.InsertDealRow(Deal(13, u"EURUSD", 2, 64, 0.5, 1.0));
    pane.InsertDayProfitRow(Deal(13, u"EURUSD", 2, 64, 0.5, 1.0));

    const CtrlDll::CGridCtrl2& deals = pane.m_gridDetail[DETAIL_DEALS];
    // The header and two products: unlike the profit summary, this one has no total row.
    ASSERT_EQ(deals.GetRowCount(), 3);
    EXPECT_EQ(deals.GetItemText(1, 2), CString(u"3.00"));
    const CtrlDll::CGridCtrl2& profits = pane.m_gridDetail[DETAIL_PROFIT];
    ASSERT_EQ(profits.GetRowCount(), 4); // two products and exactly one total row, last
    EXPECT_EQ(profits.GetItemText(1, 2), CString(u"3.00"));
    EXPECT_EQ(profits.GetItemText(1, 5), CString(u"6.00"));
    EXPECT_EQ(profits.GetItemText(3, 0), PaneText(31396));
    EXPECT_EQ(profits.GetItemText(3, 2), CString(u"3.50"));
    EXPECT_EQ(profits.GetItemText(3, 5), CString(u"7.00"));
    // The stop-out deal: its remark and its reason word.
    EXPECT_EQ(pane.m_gridTodayDeal.GetItemText(1, DEAL_REMARK), PaneText(15087));
    EXPECT_EQ(pane.m_gridTodayDeal.GetItemText(1, DEAL_REASON), PaneText(15093));
    EXPECT_EQ(pane.GetDealTabCaption(), PaneText(16006) + u"(3)");

    // Clears both day grids, and the profit summary with them, total row included.
    pane.ClearDayLists();
    EXPECT_EQ(pane.m_gridTodayDeal.GetRowCount(), 1);
    EXPECT_EQ(pane.m_gridTodayWin.GetRowCount(), 1);
    EXPECT_EQ(profits.GetRowCount(), 1);
}

TEST_F(IndentListsTest, HoldingSummaryTotalRow) {
    ZEP4_CHICANG_INDENT* p = File(u"20", "XAUUSD", gold, 1, 1.0, 1900.0);
    pane.InsertChiCangList(p);
    // The summary reads its lots from these product figures, so they must be in the store before
    // the refresh.
    Store().AddProductInfo({"XAUUSD", 1, 1.0, 1900.0, 5.0});
    pane.RefreshHoldingSummary("XAUUSD");
    const CtrlDll::CGridCtrl2& grid = pane.m_gridDetail[DETAIL_HOLDING];
    ASSERT_EQ(grid.GetRowCount(), 3); // the buy row and a total row with its caption only
    EXPECT_EQ(grid.GetItemText(1, 2), CString(u"1.00"));
    EXPECT_EQ(grid.GetItemText(2, 0), PaneText(31396));
    EXPECT_EQ(grid.GetItemText(2, 4), CString());
    // The colour follows the value and not the text: 0.004 and 0.0005 both read 0.00, but the
    // first still counts as a rise and the second as flat. The half cent -0.005 rounds away from
    // zero to -0.01.
    const struct {
        double total;
        const char16_t* text;
        COLORREF colour;
    } cases[] = {{-0.005, u"-0.01", FallColor()}, {0.004, u"0.00", RiseColor()}, {0.0005, u"0.00", FlatColor()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        Store().m_dTotalFloatProfit = c.total;
        pane.RefreshHoldingSummary("XAUUSD");
        ASSERT_EQ(grid.GetRowCount(), 3);
        EXPECT_EQ(grid.GetItemText(2, 4), CString(c.text));
        EXPECT_EQ(grid.GetItemFgColour(2, 4), c.colour);
    }
    // The last position goes: the whole grid empties, total row included.
    Store().DeleteProductInfo({"XAUUSD", 1, 1.0, 1900.0, 5.0});
    // A copy again, as the record that holds the id is removed on the next line and the pane still
    // needs the id after that.
    const CString id = p->strPosId;
    Store().RemovePositionObject(id);
    pane.RemoveChiCangList(&id);
    // The refresh comes last, when the product figures, the record and the row are all gone, and
    // must then leave just the header.
    pane.RefreshHoldingSummary("XAUUSD");
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_FALSE(pane.m_bExpand);
}

} // namespace
