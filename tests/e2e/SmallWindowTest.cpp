// The main window at 1100 x 700 with two charts, as a trader with a small screen meets it against a tessera-server of
// the test's own, the tick view folded to give the charts its width: each chart's bars of buttons (the title bar and
// the indicator tabs) show whole buttons only, and where not every one fits, their overflow button.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/host/TitleWnd.h"
#include "frame/MainFrame.h"
#include "platform/DrawnText.h"
#include "platform/Encoding.h"
#include "support/XDisplay.h"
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

TEST_F(SmallWindow, ProbeFourCharts) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    WriteFile(std::string("UserData/") + kAccount + "/setting.ini",
              "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1772438400\nTheme=0\nChartMode=4\nUpDownColorMode=0\n");
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(MainWindowAtASmallScreensSize());
    ASSERT_TRUE(PumpUntil([&] { return ChartViews(m_frame).size() == 4; }, 10000));
    PumpFor(3000);
    for (UINT lang : {32860u, 32861u, 32862u}) {
        ASSERT_TRUE(ChooseFromSystemMenu(m_frame, lang));
        PumpFor(1500);
        Capture(m_frame->m_hWnd, "probe-four-charts-" + std::to_string(lang));
        for (CKLineView* chart : ChartViews(m_frame)) {
            std::vector<DrawnTextRun> runs;
            SetDrawnTextListener([&](const DrawnTextRun& run) { runs.push_back(run); });
            chart->m_screen.InvalidateWnd(0, nullptr, nullptr);
            chart->m_screen.Invalidate();
            chart->m_screen.UpdateWindow();
            PumpFor(200);
            SetDrawnTextListener({});
            CRect rc;
            chart->GetWindowRect(&rc);
            std::printf("chart at %ld,%ld kind %d: %zu runs\n", rc.left, rc.top, chart->GetChartKind(), runs.size());
            for (const DrawnTextRun& r : runs)
                std::printf("   run '%s' (%ld,%ld,%ld,%ld) painter %p\n", CStringToUtf8(r.text).c_str(), r.shown.left,
                            r.shown.top, r.shown.right, r.shown.bottom, static_cast<void*>(r.painter));
            for (std::size_t a = 0; a < runs.size(); ++a)
                for (std::size_t b = a + 1; b < runs.size(); ++b) {
                    CRect x;
                    if (x.IntersectRect(&runs[a].shown, &runs[b].shown) && runs[a].painter == runs[b].painter)
                        std::printf("  overlap '%s' (%ld,%ld,%ld,%ld) '%s' (%ld,%ld,%ld,%ld)\n",
                                    CStringToUtf8(runs[a].text).c_str(), runs[a].shown.left, runs[a].shown.top,
                                    runs[a].shown.right, runs[a].shown.bottom, CStringToUtf8(runs[b].text).c_str(),
                                    runs[b].shown.left, runs[b].shown.top, runs[b].shown.right, runs[b].shown.bottom);
                }
        }
    }
}

} // namespace small_window
