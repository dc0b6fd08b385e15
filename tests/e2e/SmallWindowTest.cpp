// The main window at 1100 x 700 with two charts, as a trader with a small screen meets it against a tessera-server of
// the test's own, the tick view folded to give the charts its width: each chart's bars of buttons (the title bar and
// the indicator tabs) show whole buttons only, and where not every one fits, their overflow button.

#include <gtest/gtest.h>

#include <vector>

#include "charts/host/KLineView.h"
#include "charts/host/TitleWnd.h"
#include "frame/MainFrame.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/Snapshot.h"

namespace small_window {
namespace {

using namespace demo_login;

constexpr UINT kTwoChartsCommand = 8007; // the chart host's chart mode 1: two charts

class SmallWindow : public DemoLoginFixture {};

} // namespace

TEST_F(SmallWindow, BothChartsOfferTheirOverflowWhereTheirButtonsDoNotFit) {
    ASSERT_NO_FATAL_FAILURE(FoldTheTickViewBeforeTheLogin());
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    m_frame->ShowWindow(SW_RESTORE);
    m_frame->MoveWindow(0, 0, 1100, 700);
    std::vector<CKLineView*> charts = ChartViews(m_frame);
    ASSERT_FALSE(charts.empty());
    charts.front()->SendMessage(WM_COMMAND, kTwoChartsCommand, 0);
    ASSERT_TRUE(PumpUntil([&] { return ChartViews(m_frame).size() == 2; }, 5000)) << "no second chart";
    PumpFor(1000);
    Capture(m_frame->m_hWnd, "small-window-two-charts");
    for (CKLineView* chart : ChartViews(m_frame)) {
        CTitleWnd& title = chart->m_title;
        CRect bar;
        chart->GetWindowRect(&bar);
        SCOPED_TRACE(testing::Message() << "the chart at " << bar.left);
        ASSERT_GT(title.m_nHiddenTools, 0) << "every tool fits a chart of " << bar.Width() << " pixels";
        CWnd& overflow = title.m_overflow.button;
        ASSERT_TRUE(overflow.IsWindowVisible()) << "no overflow button";
        CRect more;
        overflow.GetWindowRect(&more);
        EXPECT_GE(more.left, bar.left);
        EXPECT_LE(more.right, bar.right) << "the overflow button lies outside its chart";
        // Every drop-down shown is whole, left of the overflow button.
        for (TitleButton* b :
             {&title.m_product, &title.m_period, &title.m_style, &title.m_indicators, &title.m_priceLines}) {
            if (!b->button.IsWindowVisible())
                continue;
            CRect rc;
            b->button.GetWindowRect(&rc);
            EXPECT_LE(rc.right, more.left) << "a drop-down runs under the overflow button or off the chart";
        }
    }
}

} // namespace small_window
