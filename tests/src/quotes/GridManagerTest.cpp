// The quote grid model: column set-up, the coin list's row order, the change-direction table and the cells of one
// filled row.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "marketdata/StockPublic.h"
#include "platform/Encoding.h"
#include "quotes/GridManager.h"
#include "src/marketdata/FeedFixture.h"
#include "src/trading/TradeTestSupport.h"
#include "src/frame/FrameTestSupport.h"
#include "core/ColorManager.h"

namespace {

constexpr std::int64_t kMonday = 1705276800; // 2024-01-15 00:00 UTC

class HostWnd : public CWnd {
public:
    bool Make() {
        return CreateEx(0, nullptr, u"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 300), nullptr, 0) != FALSE;
    }
};

class GridManagerTest : public FeedFixture {
protected:
    void SetUp() override {
        FeedFixture::SetUp();
        ResetTradeSide();
        SetTradeTime(kMonday + 3600);
        UseProgramTexts();
        CStockPublic::Clear();
        CStockPublic::GetInstance()->Init();
        ASSERT_TRUE(host.Make());
        ASSERT_EQ(model.Create(&host), 1);
        model.GetGrid()->MoveWindow(0, 0, 700, 300);
    }
    void TearDown() override {
        CTradeData::GetInstance()->m_settings.TradeMode = 0;
        ResetTradeSide();
        CStockPublic::Clear();
        FeedFixture::TearDown();
    }
    // A product traded round the clock on Mondays, with its dictionary entry.
    // The quote code is a short code (the code id packs it); the symbol is the trade symbol.
    static int Product(const char16_t* symbol, const char* source, std::uint32_t id, int digits = 2, int pips = 10) {
        const int code = CodeIdOf(source);
        const CString wideSource(source);
        AddDictSymbol(code, wideSource.GetString(), digits, 1, symbol);
        ZEP4_TRADETIME_INFO t;
        t.ID = id;
        t.SymbolID = id;
        t.DayOfWeek = 1;
        t.StartTime = 0;
        t.EndTime = 1439;
        t.Enable = 1;
        CTradeData::GetInstance()->AddOrUpdateTradeTime(t);
        ZEP4_DATA_SYMBOL s = MakeSymbol(id, symbol, wideSource.GetString(), digits);
        s.PipsRatio = static_cast<std::uint8_t>(pips);
        AddProduct(s);
        return code;
    }
    CGridCtrl& Grid() { return *model.GetGrid(); }
    int ColumnOf(int id) {
        for (int c = 0; c < Grid().GetColumnCount(); ++c)
            if (Grid().GetItemData(0, c) == id)
                return c;
        return -1;
    }

    HostWnd host;
    CGridManager model;
};

TEST_F(GridManagerTest, LotsColumnOnlyOutsideTicketModeAndUntitledIdsSkipped) {
    const ColumnList columns = {{31, 35}, {8, 110}, {30, 60}, {2, 65}, {777777, 50}, {3, 65}};
    struct Case {
        int mode;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {0, {31, 8, 2, 3}},
        {1, {31, 8, 30, 2, 3}},
        {2, {31, 8, 30, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CTradeData::GetInstance()->m_settings.TradeMode = c.mode;
        model.ResetGridTitle(columns);
        std::vector<int> ids;
        for (int col = 0; col < Grid().GetColumnCount(); ++col)
            ids.push_back(static_cast<int>(Grid().GetItemData(0, col)));
        EXPECT_EQ(ids, c.ids);
        // An id without a title leaves the grid drawing.
        EXPECT_TRUE(Grid().m_bAllowDraw);
        model.RebuildRows(2);
        const int buy = ColumnOf(2);
        ASSERT_GE(buy, 0);
        CGridCellBase* cell = Grid().GetCell(1, buy);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->HasNote() != 0, c.mode != 0);
    }
}

TEST_F(GridManagerTest, CoinPageOrdersBySymbolWithCoinsFirstAndKeepsTheLaterTwin) {
    struct Case {
        std::vector<int> page;  // code ids in page order
        std::vector<int> order; // page indexes
    };
    const int eth2 = Product(u"ETHUSD2", "E2", 1);
    const int xau = Product(u"XAUUSD", "XAU", 2);
    const int eth = Product(u"ETHUSD", "ETH", 3);
    const int ltc = Product(u"LTCUSD", "LTC", 4);
    const int xau2 = Product(u"XAUUSD", "XA2", 5);
    const Case cases[] = {
        {{eth2, xau, eth, ltc}, {2, 0, 3, 1}}, {{xau, eth, xau2}, {1, 2}}, // the same symbol twice: the later stays
    };
    for (const Case& c : cases) {
        model.m_curPage.Clear();
        for (std::size_t i = 0; i < c.page.size(); ++i)
            model.m_curPage.rows[i].m_nCodeId = c.page[i];
        EXPECT_EQ(model.RowOrder(kCoinListKey), c.order);
    }
}

TEST_F(GridManagerTest, DirectionTableKeepsTheLastMoveOfAHundredSymbols) {
    for (int code = 1; code <= 101; ++code)
        model.SetChangeDirection(1.30f, 1.20f, code, 2);
    EXPECT_EQ(model.GetChangeDirection(1), 1);
    EXPECT_EQ(model.GetChangeDirection(100), 1);
    EXPECT_EQ(model.GetChangeDirection(101), 0); // the table is full
    struct Case {
        float value;
        float reference;
        int expected;
    };
    const Case cases[] = {{1.10f, 1.20f, 2}, {1.2001f, 1.20f, 0}, {1.30f, 0.0f, 0}, {1.30f, 1.20f, 1}};
    for (const Case& c : cases) {
        model.SetChangeDirection(c.value, c.reference, 50, 2);
        EXPECT_EQ(model.GetChangeDirection(50), c.expected) << c.value << " " << c.reference;
    }
}

// One kind-4 row filled from one quote, cell by cell.
TEST_F(GridManagerTest, KindFourCells) {
    const int code = Product(u"XAUUSD", "XAU", 7, 2, 10);
    model.ResetGridTitle({{0, 60}, {8, 80}, {2, 60}, {3, 60}, {21, 40}, {14, 60}, {5, 120}, {31, 30}, {26, 30}});
    model.RebuildRows(1);
    MarketQuote& q = model.m_curPage.rows[0];
    q.m_nCodeId = code;
    q.m_nRow = 3;
    q.SetFloat(36, 1.25f);
    q.SetFloat(40, 1.20f);
    q.SetFloat(64, -0.01234f);
    q.m_aNumbers[52 / 4] = 0;
    q.m_aNumbers[56 / 4] = 1;
    model.UpdateRow(1, 0, 4);
    struct Case {
        int id;
        const char16_t* text;
    };
    const Case cases[] = {{0, u"XAUUSD"},  {2, u"1.25"}, {3, u"1.20"}, {21, u"0.5"},
                          {14, u"-1.23%"}, {5, u"---"},  {31, u""},    {26, u"3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_GE(ColumnOf(c.id), 0);
        EXPECT_EQ(CStringToUtf8(Grid().GetItemText(1, ColumnOf(c.id))), CStringToUtf8(CString(c.text)));
    }
    const int redForRise = 0;
    EXPECT_EQ(Grid().GetCell(1, ColumnOf(14))->GetTextClr(), CColorManager::GetInstance()->GetDownColor(redForRise));
    // Every cell carries the row's code, whatever the column order.
    EXPECT_EQ(model.CodeOfRow(1), code);
    EXPECT_EQ(model.IndexOfRow(code, 0), 1);

    // Equal prices: spread "0"; a zero ratio: "0.00%" in the flat colour.
    q.SetFloat(40, 1.25f);
    q.SetFloat(64, 0.0f);
    model.UpdateRow(1, 0, 4);
    EXPECT_EQ(Grid().GetItemText(1, ColumnOf(21)), CString(u"0"));
    EXPECT_EQ(Grid().GetItemText(1, ColumnOf(14)), CString(u"0.00%"));
    EXPECT_EQ(Grid().GetCell(1, ColumnOf(14))->GetTextClr(), CColorManager::GetInstance()->GetColor(174));

    // An inactive quote turns grey, its buy cell on a grey background.
    q.m_aNumbers[56 / 4] = 0;
    model.UpdateRow(1, 0, 4);
    EXPECT_EQ(Grid().GetCell(1, ColumnOf(0))->GetTextClr(), COLORREF(0x7F7F7F));
    EXPECT_EQ(Grid().GetItemBkColour(1, ColumnOf(2)), COLORREF(0x7F7F7F));
}

// A rising buy price colours its cell; an unchanged price next time keeps the rise colour.
TEST_F(GridManagerTest, UnchangedBuyPriceKeepsItsDirectionColour) {
    const int code = Product(u"XAGUSD", "XAG", 8, 2, 10);
    model.ResetGridTitle({{2, 60}, {3, 60}});
    model.RebuildRows(1);
    auto fill = [&](float buy) {
        model.m_prevPage = model.m_curPage;
        MarketQuote& q = model.m_curPage.rows[0];
        q.m_nCodeId = code;
        q.SetFloat(36, buy);
        q.SetFloat(40, buy - 0.05f);
        q.m_aNumbers[56 / 4] = 1;
        model.UpdateRow(1, 0, 4);
    };
    fill(1.20f);
    fill(1.30f);
    // The rising cell's fill under its white price: in the dark theme, the light theme's deeper green.
    const CColorManager* colours = CColorManager::GetInstance();
    ASSERT_EQ(colours->m_nTheme, 0);
    const COLORREF rise = colours->m_crColor[CColorManager::kLightRow][172];
    EXPECT_EQ(Grid().GetItemBkColour(1, 0), rise);
    Grid().SetItemBkColour(1, 0, 0x123456); // as after a skin change
    fill(1.30f);
    EXPECT_EQ(Grid().GetItemBkColour(1, 0), rise);
}

} // namespace
