// One-click trading as a trader reaches and works it, with the X server's own pointer and keyboard (xdotool) on an X
// server of the test's own, against a tessera-server of the test's own holding gold at 2650.00. The tick view's strip
// on gold in single-click mode: a figure typed into its lots box, then a step or a pick (the Up and Down keys, a notch
// of the wheel over the box, a click on its up arrow, a click on a preset), then the next figure typed at once. The box
// steps as every trade box does and keeps the keys: the figure typed next replaces the stepped one (never "0.050.04",
// never the keyboard wizard), and one click on Buy buys exactly that figure on the platform. The quick-trade tiles: the
// quote list's right-click menu, on a row and on the empty area below the rows, leads to them and back.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "charts/intraday/FenbiView.h"
#include "core/UserUsageHabit.h"
#include "frame/MainView.h"
#include "layout/BusinessWndTree.h"
#include "marketdata/Data.h"
#include "platform/dlg/MenuInternal.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/TraderOnX.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"
#include "trade/tickets/TradeWndEx.h"
#include "tradedata/TradeData.h"

namespace one_click_trade_on_x {

using trader_on_x::StoredPosition;
using xkeys::Keys;
using xkeys::PointerClick;
using xkeys::PointerClickMiddle;
using xkeys::Text;
using xkeys::TypeKeys;

class DesktopOneClickTradeOnX : public trader_on_x::TraderOnXFixture {
protected:
    // The shipped page's tick view, its strip on gold (a click on gold's name in the quote list) and in single-click
    // mode by its toggle (the disclaimers skipped for the run).
    void StripOnGoldInSingleClickMode() {
        std::vector<IBusinessWnd*> found;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), CFenbiView::kType, found);
        ASSERT_FALSE(found.empty()) << "the page shows no tick view";
        tick = dynamic_cast<CFenbiView*>(found.front());
        ASSERT_NE(tick, nullptr);
        ASSERT_TRUE(tick->IsWindowVisible());
        int row = -1;
        ASSERT_TRUE(PumpUntil(
            [&] {
                for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r)
                    if (report->m_gridManager.CodeOfRow(r) == demo_login::kGoldCode)
                        row = r;
                return row >= 0;
            },
            20000))
            << "the quote list shows no gold";
        CRect cell;
        ASSERT_TRUE(grid->GetCellRect(row, 1, &cell));
        PointerClick(grid, cell.CenterPoint());
        CTradeWndEx& strip = tick->m_tradeWnd;
        ASSERT_TRUE(PumpUntil([&] { return strip.m_nCode == demo_login::kGoldCode; }, 5000))
            << "the strip shows another product";
        CUserUsageHabit::GetInstance()->m_bSkipTradeDisclaimer = 1;
        const CRect toggle = tick->m_screen.GetWndRect(&strip.m_btnMode);
        for (int i = 0; i < 3 && CTradeData::GetInstance()->m_settings.TradeMode != 1; ++i)
            PointerClick(&tick->m_screen, toggle.CenterPoint());
        ASSERT_EQ(CTradeData::GetInstance()->m_settings.TradeMode, 1) << "the toggle did not reach single-click mode";
        ASSERT_TRUE(strip.m_editLots.IsWindowEnabled());
    }
    // A point of the strip (its own coordinates) on the tick view's screen.
    CPoint OnScreen(CPoint inStrip) const {
        const CRect strip = tick->m_screen.GetWndRect(&tick->m_tradeWnd);
        return inStrip + strip.TopLeft();
    }
    // One click on Buy: a new position of the platform with exactly the lots.
    void BuyAndExpect(double lots) {
        const std::size_t before = Record().OpenPositions().size();
        const CRect buy = tick->m_screen.GetWndRect(&tick->m_tradeWnd.m_btnBuy);
        PointerClick(&tick->m_screen, buy.CenterPoint());
        ASSERT_TRUE(PumpUntil([&] { return Record().OpenPositions().size() == before + 1; }, 20000))
            << "the click bought nothing";
        EXPECT_NEAR(Record().OpenPositions().back().volume, lots, 1e-9) << "the platform holds other lots";
        PumpFor(1500); // the one-click result shows and goes
    }

    CFenbiView* tick = nullptr;
};

// | typed | then                          | the box reads | then typed | the box reads | Buy buys |
// |-------|-------------------------------|---------------|------------|---------------|----------|
// | 0.05  | the Up key                    | 0.06          | 0.04       | 0.04          | 0.04     |
// | 0.05  | the Down key                  | 0.04          | 0.03       | 0.03          | 0.03     |
// | 0.05  | a notch of the wheel up       | 0.06          | 0.02       | 0.02          | 0.02     |
// | 0.05  | a click on the box's ↑ arrow  | 0.06          | 0.07       | 0.07          | 0.07     |
// | 0.05  | a click on the first preset   | the preset    | 0.08       | 0.08          | 0.08     |
// After each step or pick the keys are the box's, the figure wholly selected.
TEST_F(DesktopOneClickTradeOnX, TheLotsBoxStepsAndKeepsTheKeysSoTheNextFigureReplacesTheStep) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(400000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    ASSERT_NO_FATAL_FAILURE(StripOnGoldInSingleClickMode());
    CTradeWndEx& strip = tick->m_tradeWnd;
    CEdit& box = strip.m_editLots;
    ASSERT_GT(strip.m_nPresetShown, 0) << "gold's strip shows no preset";
    char preset[16];
    std::snprintf(preset, sizeof preset, "%.2f", strip.m_dPresets[0]);
    struct Row {
        const char* way;
        std::function<void()> step;
        std::string stepped, then;
        double bought;
    } rows[] = {
        {"the Up key", [] { Keys("Up"); }, "0.06", "0.04", 0.04},
        {"the Down key", [] { Keys("Down"); }, "0.04", "0.03", 0.03},
        {"the wheel",
         [&] {
             CRect rc;
             box.GetWindowRect(&rc);
             ASSERT_TRUE(xdisplay::Xdotool(xdisplay::MoveTo(rc.CenterPoint()) + " click 4"));
             PumpFor(200);
         },
         "0.06", "0.02", 0.02},
        {"the up arrow", [&] { PointerClick(&tick->m_screen, OnScreen(strip.SpinUpRect().CenterPoint())); }, "0.06",
         "0.07", 0.07},
        {"a preset",
         [&] {
             const CRect button = tick->m_screen.GetWndRect(&strip.m_btnPresets[0]);
             PointerClick(&tick->m_screen, button.CenterPoint());
             PumpFor(100);
         },
         preset, "0.08", 0.08},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.way);
        PointerClickMiddle(&box);
        ASSERT_EQ(CWnd::GetFocus(), &box) << "the click left the keys elsewhere";
        Keys("ctrl+a");
        TypeKeys("0.05");
        ASSERT_EQ(Text(box), "0.05");
        ASSERT_NO_FATAL_FAILURE(row.step());
        EXPECT_EQ(Text(box), row.stepped) << "the box did not step";
        EXPECT_EQ(CWnd::GetFocus(), &box) << "the keys left the box (to the keyboard wizard?)";
        TypeKeys(row.then);
        ASSERT_EQ(Text(box), row.then) << "the figure typed next did not replace the step";
        ASSERT_NO_FATAL_FAILURE(BuyAndExpect(row.bought));
    }
}

// | the quote list in list mode, right-clicked         | chosen from its menu | the list shows          |
// |-----------------------------------------------------|----------------------|-------------------------|
// | on gold's row                                       | 平铺显示 (33230)      | the quick-trade tiles   |
// | on the tiles                                        | 列表显示 (33229)      | the rows again          |
// | on the empty area below the rows                    | 平铺显示              | the tiles               |
TEST_F(DesktopOneClickTradeOnX, TheQuoteListsMenuLeadsToTheTilesAndBack) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    ASSERT_EQ(report->m_nListMode, 1);
    const auto rightClickAndChoose = [&](CWnd* wnd, CPoint at, UINT command) {
        demo_login::MenuChooser chooser(command);
        wnd->ClientToScreen(&at);
        ASSERT_TRUE(xdisplay::Xdotool(xdisplay::MoveTo(at) + " click 3"));
        ASSERT_TRUE(PumpUntil([&] { return chooser.chosen && !menuimpl::IsMenuOpen(); }, 5000))
            << "the menu offers no item " << command;
        PumpFor(300);
    };
    const auto tilesShown = [&] {
        return report->m_nListMode == 0 && report->m_wndDeepReport.IsWindowVisible() && !grid->IsWindowVisible();
    };
    int row = -1;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r)
                if (report->m_gridManager.CodeOfRow(r) == demo_login::kGoldCode)
                    row = r;
            return row >= 0;
        },
        20000));
    CRect cell;
    ASSERT_TRUE(grid->GetCellRect(row, 0, &cell));
    ASSERT_NO_FATAL_FAILURE(rightClickAndChoose(grid, cell.CenterPoint(), 33230));
    EXPECT_TRUE(PumpUntil(tilesShown, 5000)) << "平铺显示 on a row's menu did not show the tiles";

    CRect tiles;
    report->m_wndDeepReport.GetClientRect(&tiles);
    ASSERT_NO_FATAL_FAILURE(
        rightClickAndChoose(&report->m_wndDeepReport, CPoint(tiles.right - 20, tiles.bottom - 20), 33229));
    EXPECT_TRUE(PumpUntil([&] { return report->m_nListMode == 1 && grid->IsWindowVisible(); }, 5000))
        << "列表显示 on the tiles' menu did not show the rows";

    CRect client;
    grid->GetClientRect(&client);
    CRect last;
    ASSERT_TRUE(grid->GetCellRect(grid->GetRowCount() - 1, 0, &last));
    ASSERT_LT(last.bottom + 20, client.bottom) << "the list has no empty area below its rows";
    ASSERT_NO_FATAL_FAILURE(rightClickAndChoose(grid, CPoint(client.left + 40, client.bottom - 10), 33230));
    EXPECT_TRUE(PumpUntil(tilesShown, 5000)) << "平铺显示 on the empty area's menu did not show the tiles";
}

} // namespace one_click_trade_on_x
