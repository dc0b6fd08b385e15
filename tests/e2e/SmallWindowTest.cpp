// The main window at 1100 x 700, as a trader with a small screen meets it against a tessera-server of the test's own:
// with two charts (the tick view folded to give the charts its width) each chart's bars of buttons (the title bar and
// the indicator tabs) show whole buttons only, and where not every one fits, their overflow button; the four-chart
// page in the three interface languages keeps bars across its K-line charts and draws no text over another.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/host/TitleWnd.h"
#include "charts/kline/KLineWnd.h"
#include "frame/MainFrame.h"
#include "platform/DC.h"
#include "platform/DrawnText.h"
#include "platform/Encoding.h"
#include "platform/Gdi.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "support/XDisplay.h"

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

namespace {

// The texts a chart widget draws on its layers 0 and 2 (the chart and its titles, tags and labels), drawn again on a
// bitmap of its size: each run's text and where it stands in the widget.
std::vector<DrawnTextRun> TextsOf(CVirtualWnd& chart, int width, int height) {
    std::vector<DrawnTextRun> runs;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    CBitmap* old = dc.SelectObject(&bitmap);
    SetDrawnTextListener([&](const DrawnTextRun& run) {
        if (run.shown.right > run.shown.left && run.shown.bottom > run.shown.top && !CString(run.text).Trim().IsEmpty())
            runs.push_back(run);
    });
    for (const int layer : {0, 2})
        chart.OnDraw(layer, &dc);
    SetDrawnTextListener({});
    dc.SelectObject(old);
    return runs;
}

// The pairs of drawn texts whose boxes overlap, as a failure names them (a text drawn twice in one place is one).
std::string Overlaps(const std::vector<DrawnTextRun>& runs) {
    std::string out;
    for (std::size_t a = 0; a < runs.size(); ++a)
        for (std::size_t b = a + 1; b < runs.size(); ++b) {
            CRect both;
            const bool same = runs[a].text == runs[b].text && CRect(runs[a].shown) == CRect(runs[b].shown);
            if (same || !both.IntersectRect(&runs[a].shown, &runs[b].shown))
                continue;
            out += " \"" + CStringToUtf8(runs[a].text) + "\" over \"" + CStringToUtf8(runs[b].text) + "\" at " +
                   std::to_string(both.left) + "," + std::to_string(both.top) + ";";
        }
    return out;
}

} // namespace

// The four-chart page at 1100 x 700 in the three interface languages: the K-line charts keep bars across their plot
// (the blank right of the newest bar is the tool strip's, at most a fifth of the plot), and no two texts a chart
// draws overlap (each drawn text box measured as the chart draws it).
TEST_F(SmallWindow, TheFourChartPageReadsInEveryLanguage) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    WriteFile(std::string("UserData/") + kAccount + "/setting.ini",
              "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1772438400\nTheme=0\nChartMode=4\nUpDownColorMode=0\n");
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(MainWindowAtASmallScreensSize());
    ASSERT_TRUE(PumpUntil([&] { return ChartViews(m_frame).size() == 4; }, 10000));
    constexpr UINT kLanguageCommands[] = {32860, 32861, 32862}; // 简体, 繁體, English
    for (const UINT language : kLanguageCommands) {
        SCOPED_TRACE(testing::Message() << "language command " << language);
        ASSERT_TRUE(ChooseFromSystemMenu(m_frame, language));
        for (CKLineView* chart : ChartViews(m_frame)) {
            if (chart->GetChartKind() == 0) {
                ASSERT_TRUE(
                    PumpUntil([&] { return chart->m_kline.m_bData && chart->m_kline.m_bars.nVisible > 0; }, 20000));
            }
        }
        PumpFor(1500);
        Capture(m_frame->m_hWnd, "small-window-four-charts-" + std::to_string(language));
        int kline = 0;
        for (CKLineView* chart : ChartViews(m_frame)) {
            CRect at;
            chart->GetWindowRect(&at);
            SCOPED_TRACE(testing::Message() << "the chart of kind " << chart->GetChartKind() << " at " << at.left << ","
                                            << at.top << ", " << at.Width() << " px wide");
            CVirtualWnd* widget = chart->GetChartKind() == 0   ? static_cast<CVirtualWnd*>(&chart->m_kline)
                                  : chart->GetChartKind() == 1 ? static_cast<CVirtualWnd*>(&chart->m_fenshi)
                                  : chart->GetChartKind() == 2 ? static_cast<CVirtualWnd*>(&chart->m_tick)
                                                               : nullptr;
            ASSERT_NE(widget, nullptr);
            const RECT box = chart->m_screen.GetWndRect(widget);
            const std::vector<DrawnTextRun> runs = TextsOf(*widget, box.right - box.left, box.bottom - box.top);
            EXPECT_FALSE(runs.empty());
            EXPECT_EQ(Overlaps(runs), "");
            if (chart->GetChartKind() != 0)
                continue;
            ++kline;
            CKLineWnd& k = chart->m_kline;
            const int plot = k.GetPlotRight() - k.GetPlotLeft();
            const int lastBarRight = k.IndexToX(k.m_bars.nFirstVisible + k.m_bars.nVisible - 1) + k.m_nBarWidth;
            EXPECT_LE(k.GetPlotRight() - lastBarRight, plot / 5 + k.m_nBarWidth + k.m_nHalfGap)
                << "the blank right of the newest bar takes " << k.GetPlotRight() - lastBarRight << " of " << plot;
            EXPECT_GE(k.m_bars.nVisible, 10) << "a chart shows " << k.m_bars.nVisible << " bars";
        }
        EXPECT_GE(kline, 1);
    }
}

} // namespace small_window
