// A quote push has only what it changed painted again: the changed cells of the positions grid and the holding
// summary, the strip's changed values, the panel's changed figures. After each push of a series (a figure that
// changes its width and colour, a product with no rows, a conversion quote with no rows of its own, every push
// moving the totals) the pane and the panel as painted are pixel-equal to a whole repaint of the same state, in
// both themes. Saved as pictures.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../support/Picture.h"
#include "../../../support/Pump.h"
#include "../../../support/Snapshot.h"
#include "../../core/ProgramFolderFixture.h"
#include "../../trading/TradeTestSupport.h"
#include "core/ColorManager.h"
#include "core/UserUsageHabit.h"
#include "marketdata/State.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "trading/BullionTraderDlg.h"

using namespace IndentColumns;

namespace {

Picture Capture(CWnd& wnd, const std::string& name) {
    Picture p;
    EXPECT_TRUE(p.Take(wnd.m_hWnd, name));
    return p;
}

BOOL InvalidateChild(HWND child, LPARAM) {
    ::InvalidateRect(child, nullptr, TRUE);
    return TRUE;
}

// The window and every window inside it invalidated whole.
void InvalidateAll(CWnd& wnd) {
    wnd.Invalidate();
    EnumChildWindows(wnd.m_hWnd, InvalidateChild, 0);
}

struct ProductSpec {
    const char16_t* name;
    const char16_t* quote;
    const char16_t* base;
    const char16_t* profit;
    int digits;
    float price;
};
// Gold and silver held, platinum not held, the yen pair not held but converting the held cross pair's profit.
constexpr ProductSpec kGold{u"XAUUSD", u"101", u"XAU", u"USD", 2, 1999.5f};
constexpr ProductSpec kSilver{u"XAGUSD", u"102", u"XAG", u"USD", 3, 24.5f};
constexpr ProductSpec kPlatinum{u"XPTUSD", u"103", u"XPT", u"USD", 2, 950.0f};
constexpr ProductSpec kYen{u"USDJPY", u"108", u"USD", u"JPY", 3, 150.2f};
constexpr ProductSpec kCross{u"EURJPY", u"109", u"EUR", u"JPY", 3, 163.0f};
const ProductSpec* const kProducts[] = {&kGold, &kSilver, &kPlatinum, &kYen, &kCross};

int CodeOf(const ProductSpec& spec) {
    const std::u16string quote(spec.quote);
    return static_cast<int>(PackShortCode(std::string(quote.begin(), quote.end())));
}

class PushRepaintPictureTest : public TradeSideTest {
protected:
    ProgramFolderLock folderLock; // the setting files live in the program folder
    void SetUp() override {
        TradeSideTest::SetUp();
        RegisterResourceImages();
        CState::GetInstance()->m_nTradeLoginFlag = 2;
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        CUserUsageHabit::GetInstance()->SetSettingInt(u"IndentInfo", u"AccountHide", 0);
        CUserUsageHabit::GetInstance()->m_bAccountHide = 0; // as every writer of the setting keeps it
        FileProducts();
    }
    // The account, the products and their first quotes.
    void FileProducts() {
        ZEP4_GROUP_INFO group;
        group.Currency = u"USD";
        Store().SetAccountGroup(group);
        ZEP4_ACCOUNT_INFO& account = Store().GetAccount();
        account.Balance = 10000;
        account.Margin = 2000;
        account.StopOutAmount = 500;
        std::uint32_t id = 1;
        for (const ProductSpec* spec : kProducts) {
            ZEP4_DATA_SYMBOL s = MakeSymbol(id++, spec->name, spec->quote, spec->digits);
            s.strBaseCurrency_ = spec->base;
            s.strProfitCurrency_ = spec->profit;
            s.PipsRatio = 10;
            AddProduct(s);
            AddDictSymbol(CodeOf(*spec), spec->name, spec->digits);
            Quote(*spec, spec->price);
        }
    }
    void TearDown() override {
        controller.m_pDlgIndent = nullptr;
        controller.m_pDlgAccount = nullptr;
        if (pane.m_hWnd)
            pane.DestroyWindow();
        if (panel.m_hWnd)
            panel.DestroyWindow();
        CState::GetInstance()->m_nTradeLoginFlag = 0;
        CState::GetInstance()->m_nMarketState = NET_STATE_NONE;
        CColorManager::GetInstance()->m_nTheme = 0;
        CUserUsageHabit::GetInstance()->m_nTheme = 0;
        TradeSideTest::TearDown();
    }
    static void Quote(const ProductSpec& spec, float sell) {
        wire::FeedQuote q;
        q.nCodeId = CodeOf(spec);
        q.dwTypeWord = 1u | (2u << 8) | (4u << 16);
        q.fSell = sell;
        q.fBuy = sell + (spec.digits == 2 ? 0.3f : 0.03f);
        q.fPrice = sell;
        q.fHigh = spec.price * 1.5f;
        q.fLow = spec.price * 0.5f;
        q.nTime = 1700000000 + ++s_nQuoteTime;
        CData::GetInstance()->m_market.SaveOneMarket(q.nCodeId, q, SAVE_MARKET_LISTED);
    }
    void Hold(std::uint32_t id, const ProductSpec& spec, int dir, double lots, double open) {
        _st_Data2_Pos p;
        p.posid = id;
        p.symbol = spec.name;
        p.volume = lots;
        p.dr = static_cast<std::uint8_t>(dir);
        p.price = open;
        Store().AddPosition(p);
        controller.ApplyPositionAdd(p);
    }
    void Push(const ProductSpec& spec, float sell) {
        Quote(spec, sell);
        controller.PushQuoteToTradeWindows(CodeOf(spec));
        PumpFor(30); // the paints of what the push invalidated
    }
    // The pane and the panel as painted, then after a whole repaint: equal, pixel for pixel.
    void ExpectWholeRepaintEqual(const std::string& name) {
        SCOPED_TRACE(name);
        const Picture paneBefore = Capture(pane, name + "-pane");
        const Picture panelBefore = Capture(panel, name + "-panel");
        InvalidateAll(pane);
        InvalidateAll(panel);
        PumpFor(30);
        const Picture paneWhole = Capture(pane, name + "-pane-whole");
        const Picture panelWhole = Capture(panel, name + "-panel-whole");
        EXPECT_TRUE(paneBefore == paneWhole) << "pane differs at " << paneBefore.FirstDifference(paneWhole);
        EXPECT_TRUE(panelBefore == panelWhole) << "panel differs at " << panelBefore.FirstDifference(panelWhole);
        lastPane = paneWhole;
    }
    // A grid cell's rectangle in the pane's client coordinates (the cells of the holding summary too).
    CRect CellIn(CtrlDll::CGridCtrl2& grid, int row, int col) {
        CRect cell, at;
        EXPECT_TRUE(grid.GetCellRect(row, col, &cell));
        grid.GetWindowRect(&at);
        pane.ScreenToClient(&at);
        cell.OffsetRect(at.left, at.top);
        return cell;
    }
    int RowOf(const char16_t* id) {
        for (int row = 1; row < pane.m_gridChiCang.GetRowCount(); ++row)
            if (pane.m_gridChiCang.GetItemText(row, POS_ID) == CString(id))
                return row;
        ADD_FAILURE() << "no row";
        return 1;
    }

    static inline int s_nQuoteTime = 0;
    CBullionTraderDlg controller;
    CDlgIndent pane;
    CDlgAccount panel;
    Picture lastPane;
};

TEST_F(PushRepaintPictureTest, PushesRepaintWhatAWholeRepaintShows) {
    const struct {
        int theme;
        const char* name;
    } themes[] = {{0, "black"}, {1, "white"}};
    for (const auto& t : themes) {
        SCOPED_TRACE(t.name);
        const std::string prefix = std::string("push-repaint-") + t.name;
        CColorManager::GetInstance()->m_nTheme = t.theme;
        CUserUsageHabit::GetInstance()->m_nTheme = t.theme;
        ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
        ASSERT_TRUE(panel.Create(CDlgAccount::IDD, nullptr));
        controller.m_pDlgIndent = &pane;
        controller.m_pDlgAccount = &panel;
        if (!pane.m_bExpand)
            pane.OnExpandButton(); // the holding summary beside the positions
        pane.SetWindowPos(nullptr, 0, 0, 1400, 420, SWP_NOZORDER);
        pane.ShowWindow(SW_SHOW);
        panel.ShowWindow(SW_SHOW);
        Hold(11, kGold, 1, 1.0, 1999.00); // a buy of gold a little in profit
        Hold(12, kGold, 2, 0.5, 2001.00); // a sell of gold a little in profit
        Hold(13, kSilver, 1, 2.0, 24.40); // a buy of silver in profit
        Hold(14, kCross, 2, 1.0, 163.50); // a sell of the cross pair, its profit converted through the yen pair
        controller.PushQuoteToTradeWindows(0);
        pane.ApplySkin();
        PumpFor(30);
        ExpectWholeRepaintEqual(prefix + "-start");
        const int goldBuy = RowOf(u"11");
        CtrlDll::CGridCtrl2& holding = pane.m_gridDetail[DETAIL_HOLDING];
        const CString totalBefore = pane.m_strAccountValue[7];

        // Gold a little higher: the gold rows' prices and profits, the holding rows, the totals.
        Push(kGold, 1999.80f);
        ExpectWholeRepaintEqual(prefix + "-gold-up");
        EXPECT_NE(pane.m_strAccountValue[7], totalBefore);

        // Gold far down: the buy's price turns to the fall colour, the total profit to a wider loss.
        const Picture beforeDrop = lastPane;
        const CString totalText = holding.GetItemText(holding.GetRowCount() - 1, 4);
        Push(kGold, 1890.00f);
        ExpectWholeRepaintEqual(prefix + "-gold-down");
        EXPECT_FALSE(lastPane == beforeDrop);
        EXPECT_GT(lastPane.Count(CellIn(pane.m_gridChiCang, goldBuy, POS_CURRENT), FallColor()), 0);
        const CRect total = CellIn(holding, holding.GetRowCount() - 1, 4);
        EXPECT_GT(holding.GetItemText(holding.GetRowCount() - 1, 4).GetLength(), totalText.GetLength());
        EXPECT_GT(lastPane.Count(total, FallColor()), 0);
        EXPECT_EQ(beforeDrop.Count(total, FallColor()), 0);

        // Platinum, held by nobody: nothing to paint.
        const Picture beforePlatinum = lastPane;
        Push(kPlatinum, 955.00f);
        ExpectWholeRepaintEqual(prefix + "-platinum");
        EXPECT_TRUE(lastPane == beforePlatinum);

        // The yen pair, held by nobody, converts the cross pair's profit: its row, the holding and the totals move.
        const CString crossProfit = pane.m_gridChiCang.GetItemText(RowOf(u"14"), POS_PROFIT);
        Push(kYen, 140.00f);
        EXPECT_NE(pane.m_gridChiCang.GetItemText(RowOf(u"14"), POS_PROFIT), crossProfit);
        ExpectWholeRepaintEqual(prefix + "-yen");

        // A series without a whole repaint between its pushes, silver and gold back up.
        Push(kSilver, 24.10f);
        Push(kGold, 2010.00f);
        Push(kSilver, 24.90f);
        Push(kCross, 162.00f);
        ExpectWholeRepaintEqual(prefix + "-series");

        controller.m_pDlgIndent = nullptr;
        controller.m_pDlgAccount = nullptr;
        pane.DestroyWindow();
        panel.DestroyWindow();
        ResetTradeSide();
        FileProducts();
    }
}

// Twenty rows, gold buys and cross-pair sells in turn, all alike within their product, in a pane that shows about
// half of them: a push writes the rows in view and leaves the others stale. A stale row read through the grid shows
// what its product's row in view shows (what the push would have written into it), and a stale row scrolled into view
// is painted with its current values, as a whole repaint paints it. The same after pushes while the positions page
// was hidden.
TEST_F(PushRepaintPictureTest, RowsOutOfViewShowTheirCurrentValuesWhenReadOrScrolledIntoView) {
    const std::string prefix = "push-out-of-view";
    ASSERT_TRUE(pane.Create(CDlgIndent::IDD, nullptr));
    ASSERT_TRUE(panel.Create(CDlgAccount::IDD, nullptr));
    controller.m_pDlgIndent = &pane;
    controller.m_pDlgAccount = &panel;
    if (!pane.m_bExpand)
        pane.OnExpandButton();
    pane.SetWindowPos(nullptr, 0, 0, 1400, 420, SWP_NOZORDER);
    pane.ShowWindow(SW_SHOW);
    panel.ShowWindow(SW_SHOW);
    constexpr int kPairs = 10;
    for (int k = 0; k < kPairs; ++k) {
        Hold(100 + k, kGold, 1, 1.0, 2000.00); // in profit above 2000
        Hold(200 + k, kCross, 2, 1.0, 163.50); // in profit below 163.50, converted through the yen pair
    }
    controller.PushQuoteToTradeWindows(0);
    PumpFor(30);
    CtrlDll::CGridCtrl2& grid = pane.m_gridChiCang;
    ASSERT_EQ(grid.GetRowCount(), 2 * kPairs + 1);
    const int lastInView = grid.GetVisibleNonFixedCellRange().GetMaxRow();
    ASSERT_LT(lastInView, grid.GetRowCount() - 4) << "rows out of view";
    // The newest on top: a cross-pair row, then a gold row, in turn.
    const auto isGold = [&](int row) { return grid.GetStoredCell(row, POS_ID)->GetText().Left(1) == CString(u"1"); };
    const int goldInView = isGold(1) ? 1 : 2;
    const int crossInView = isGold(1) ? 2 : 1;
    const int lastRow = grid.GetRowCount() - 1;
    const int goldRead = isGold(lastRow) ? lastRow : lastRow - 1; // read through the grid while stale
    const int crossRead = isGold(lastRow) ? lastRow - 1 : lastRow;
    const int goldPainted = goldRead - 2; // never read: painted when scrolled into view
    const int crossPainted = crossRead - 2;
    ASSERT_GT(goldPainted, lastInView);
    ASSERT_GT(crossPainted, lastInView);

    // The first push left the rows out of view stale; the cross-pair row to be read is read now, so that the yen pair
    // below reaches it only through its conversion.
    EXPECT_EQ(grid.GetStaleColumns(crossRead), grid.GetStaleColumns(goldRead));
    const CString crossCurrent = grid.GetItemText(crossRead, POS_CURRENT);
    // Gold down into a loss and the yen pair up (the cross pair's profit converts at a new rate).
    Push(kGold, 1990.00f);
    Push(kYen, 155.00f);
    const std::uint64_t quoteColumns = grid.GetStaleColumns(goldRead);
    EXPECT_NE(quoteColumns & (std::uint64_t{1} << POS_CURRENT), 0u) << "the gold row out of view is left stale";
    EXPECT_EQ(grid.GetStaleColumns(goldPainted), quoteColumns);
    EXPECT_EQ(grid.GetStaleColumns(goldInView), 0u);
    EXPECT_EQ(grid.GetStaleColumns(crossRead), std::uint64_t{1} << POS_PROFIT) << "only a conversion reached it";
    EXPECT_EQ(grid.GetStaleColumns(crossInView), 0u);
    const CString goldProfit = grid.GetStoredCell(goldInView, POS_PROFIT)->GetText();
    EXPECT_NE(grid.GetStoredCell(goldRead, POS_PROFIT)->GetText(), goldProfit) << "the stale row still shows the old";

    // Read: every column as the alike row in view shows it, in the same colours.
    for (const auto& [read, inView] : {std::pair{goldRead, goldInView}, std::pair{crossRead, crossInView}}) {
        SCOPED_TRACE(read);
        for (int col = 0; col < POS_COUNT; ++col) {
            if (col == POS_ID || col == POS_TIME)
                continue;
            EXPECT_EQ(grid.GetItemText(read, col), grid.GetItemText(inView, col)) << "column " << col;
            EXPECT_EQ(grid.GetItemFgColour(read, col), grid.GetItemFgColour(inView, col)) << "column " << col;
        }
        EXPECT_EQ(grid.GetStaleColumns(read), 0u);
    }
    EXPECT_EQ(grid.GetItemFgColour(goldRead, POS_PROFIT), FallColor());
    EXPECT_EQ(grid.GetItemText(crossRead, POS_CURRENT), crossCurrent);
    EXPECT_NE(grid.GetStaleColumns(goldPainted), 0u) << "reading one row leaves the others";

    // Scrolled into view: the paint writes the stale rows before it draws them.
    grid.EnsureVisible(lastRow, POS_PROFIT);
    PumpFor(30);
    ASSERT_LE(grid.GetVisibleNonFixedCellRange().GetMinRow(), crossPainted);
    EXPECT_EQ(grid.GetStaleColumns(goldPainted), 0u);
    EXPECT_EQ(grid.GetStaleColumns(crossPainted), 0u);
    EXPECT_EQ(grid.GetStoredCell(goldPainted, POS_PROFIT)->GetText(), goldProfit);
    EXPECT_EQ(grid.GetStoredCell(crossPainted, POS_PROFIT)->GetText(),
              grid.GetStoredCell(crossInView, POS_PROFIT)->GetText());
    ExpectWholeRepaintEqual(prefix + "-scrolled");
    EXPECT_GT(lastPane.Count(CellIn(grid, goldPainted, POS_PROFIT), FallColor()), 0);
    EXPECT_EQ(lastPane.Count(CellIn(grid, goldPainted, POS_PROFIT), RiseColor()), 0);

    // Pushes while another page shows leave every row stale; the positions page shown again paints the rows in view
    // current.
    pane.ShowOrderPage();
    PumpFor(30);
    Push(kGold, 2015.00f);
    for (int row = 1; row <= lastRow; ++row)
        EXPECT_EQ(grid.GetStaleColumns(row) != 0, isGold(row)) << "row " << row;
    pane.ShowPositionPage();
    PumpFor(30);
    const CCellRange view = grid.GetVisibleNonFixedCellRange();
    int goldShown = -1;
    for (int row = view.GetMinRow(); row <= view.GetMaxRow(); ++row) {
        EXPECT_EQ(grid.GetStaleColumns(row), 0u) << "row " << row;
        if (goldShown < 0 && isGold(row) && grid.IsCellVisible(row, POS_CURRENT))
            goldShown = row;
    }
    ASSERT_GT(goldShown, 0);
    ExpectWholeRepaintEqual(prefix + "-page-again");
    EXPECT_GT(lastPane.Count(CellIn(grid, goldShown, POS_CURRENT), RiseColor()), 0);
    EXPECT_EQ(lastPane.Count(CellIn(grid, goldShown, POS_CURRENT), FallColor()), 0);
}

} // namespace
