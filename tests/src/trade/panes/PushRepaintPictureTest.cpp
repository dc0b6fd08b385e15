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
#include "core/UserUsageHabit.h"
#include "marketdata/State.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "trade/panes/AccountFigures.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "trading/BullionTraderDlg.h"
#include "core/ColorManager.h"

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
        Hold(11, kGold, 1, 1.0, 1999.00);   // a buy of gold a little in profit
        Hold(12, kGold, 2, 0.5, 2001.00);   // a sell of gold a little in profit
        Hold(13, kSilver, 1, 2.0, 24.40);   // a buy of silver in profit
        Hold(14, kCross, 2, 1.0, 163.50);   // a sell of the cross pair, its profit converted through the yen pair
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

} // namespace
