// The tick view's one-click strip as a trader works it, with the X server's own pointer and keyboard (xdotool) on an
// X server of the test's own, against a tessera-server of the test's own holding gold at 2650.00: the strip on gold in
// single-click mode, a figure typed into its lots box, then a step or a pick (the Up and Down keys, a notch of the
// wheel over the box, a click on its up arrow, a click on a preset), then the next figure typed at once. The box
// steps as every trade box does and keeps the keys: the figure typed next replaces the stepped one (never
// "0.050.04", never the keyboard wizard), and one click on Buy buys exactly that figure on the platform.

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
#include "support/Pump.h"
#include "support/TraderOnX.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"
#include "trade/tickets/TradeWndEx.h"
#include "tradedata/TradeData.h"

namespace one_click_strip_on_x {

using trader_on_x::StoredPosition;
using xkeys::Keys;
using xkeys::PointerClick;
using xkeys::PointerClickMiddle;
using xkeys::Text;
using xkeys::TypeKeys;

class DesktopOneClickStripOnX : public trader_on_x::TraderOnXFixture {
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
TEST_F(DesktopOneClickStripOnX, TheLotsBoxStepsAndKeepsTheKeysSoTheNextFigureReplacesTheStep) {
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
        {"the up arrow", [&] { PointerClick(&tick->m_screen, OnScreen(strip.SpinUpRect().CenterPoint())); }, "0.06", "0.07", 0.07},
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

} // namespace one_click_strip_on_x
