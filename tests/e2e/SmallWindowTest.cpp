// The main window at 1100 x 700, as a trader with a small screen meets it against a tessera-server of the test's own:
// with two charts (the tick view folded to give the charts its width) each chart's bars of buttons (the title bar and
// the indicator tabs) show whole buttons only, and where not every one fits, their overflow button; the four-chart
// page in the three interface languages keeps bars across its K-line charts and draws no text over another.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/host/TitleWnd.h"
#include "charts/intraday/FenShiWnd.h"
#include "charts/kline/KLineWnd.h"
#include "formula/FormularContent.h"
#include "frame/MainFrame.h"
#include "marketdata/Data.h"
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

// The texts a chart widget draws on its layers 0 to 2 (the chart, its titles, tags and labels), drawn again on a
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
    for (const int layer : {0, 1, 2})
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

// The four-chart page at 1100 x 700 with weekly bars and an indicator of the trader's own (two lines whose legend wants
// a second row) in each K-line chart's lower pane, in the three interface languages, the tick view folded so that the
// time-share chart has its right column: the price pane keeps the larger share of its chart and a plot to read, no two
// texts of the price pane and the date axis overlap (the highest and lowest prices included), nor any two of the
// time-share chart (its price tag and the axis labels included), and the dates under the bars stand apart.
TEST_F(SmallWindow, AWeeklyChartWithTheTradersOwnIndicatorReadsInEveryLanguage) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    WriteFile(std::string("UserData/") + kAccount + "/setting.ini",
              "[MZSM]\nNotShowAgain=0\n[DefaultMode]\nLastTime=1772438400\nTheme=0\nChartMode=4\nUpDownColorMode=0\n");
    ASSERT_NO_FATAL_FAILURE(FoldTheTickViewBeforeTheLogin());
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(MainWindowAtASmallScreensSize());
    ASSERT_TRUE(PumpUntil([&] { return ChartViews(m_frame).size() == 4; }, 10000));
    auto* own = new CFormularContent;
    own->m_strName = u"ZZLONG";
    own->m_bSystem = 0;
    own->m_strFormula = u"AVGFIVE:MA(CLOSE,5);AVGTWENTY:MA(CLOSE,20);";
    own->TestCompile();
    CData::GetInstance()->m_kline.AddFormula(own);
    int klineCharts = 0, timeShareCharts = 0;
    for (CKLineView* chart : ChartViews(m_frame)) {
        timeShareCharts += chart->GetChartKind() == 1 ? 1 : 0;
        if (chart->GetChartKind() == 0) {
            ++klineCharts;
            chart->SelectIndicatorByName(u"ZZLONG");
            chart->m_kline.SetPeriod(PERIOD_WEEK, TRUE);
        }
    }
    ASSERT_GE(klineCharts, 1);
    ASSERT_GE(timeShareCharts, 1);
    constexpr UINT kLanguageCommands[] = {32860, 32861, 32862}; // 简体, 繁體, English
    for (const UINT language : kLanguageCommands) {
        SCOPED_TRACE(testing::Message() << "language command " << language);
        ASSERT_TRUE(ChooseFromSystemMenu(m_frame, language));
        for (CKLineView* chart : ChartViews(m_frame))
            if (chart->GetChartKind() == 0)
                ASSERT_TRUE(PumpUntil(
                    [&] {
                        const CKLineWnd& k = chart->m_kline;
                        const bool own = std::any_of(k.m_subSeries.begin(), k.m_subSeries.end(), [](const auto& s) {
                            return s->m_strName == CString(u"ZZLONG") && s->m_result.nLineCount > 0;
                        });
                        return k.m_nPeriod == PERIOD_WEEK && k.m_bData && k.m_bars.nVisible > 0 && own;
                    },
                    20000));
        PumpFor(1500);
        Capture(m_frame->m_hWnd, "small-window-weekly-own-indicator-" + std::to_string(language));
        for (CKLineView* chart : ChartViews(m_frame)) {
            CRect at;
            chart->GetWindowRect(&at);
            SCOPED_TRACE(testing::Message()
                         << "the chart of kind " << chart->GetChartKind() << " at " << at.left << "," << at.top);
            if (chart->GetChartKind() == 1) {
                CFenShiWnd& fenshi = chart->m_fenshi;
                const RECT box = chart->m_screen.GetWndRect(&fenshi);
                ASSERT_GE(fenshi.m_nWidth - CFenShiWnd::kAxisWidth + 4, CFenShiWnd::kAxisWidth) << "no right column";
                EXPECT_EQ(Overlaps(TextsOf(fenshi, box.right - box.left, box.bottom - box.top)), "");
                continue;
            }
            if (chart->GetChartKind() != 0)
                continue;
            CKLineWnd& k = chart->m_kline;
            const RECT box = chart->m_screen.GetWndRect(&k);
            // The texts of the price pane and the date axis.
            std::vector<DrawnTextRun> runs;
            for (const DrawnTextRun& run : TextsOf(k, box.right - box.left, box.bottom - box.top))
                if (run.shown.bottom <= k.m_nDateAxisTop + 16)
                    runs.push_back(run);
            EXPECT_EQ(Overlaps(runs), "");
            for (int p = 1; p < static_cast<int>(k.m_panes.size()); ++p) {
                const CChartPane& pane = *k.m_panes[static_cast<std::size_t>(p)];
                if (pane.bVisible && pane.Top() < k.m_nHeight)
                    EXPECT_GT(k.m_panes[0]->nHeight, pane.nHeight)
                        << "pane " << p << " takes more of the chart than the prices";
            }
            EXPECT_GE(k.GetPanePlotHeight(0), 40) << "the price plot is a strip";
            // The dates under the bars, left to right, with room between each two.
            std::vector<RECT> dates;
            for (const DrawnTextRun& run : runs)
                if (run.shown.top >= k.m_nDateAxisTop - 2)
                    dates.push_back(run.shown);
            std::sort(dates.begin(), dates.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
            EXPECT_GE(dates.size(), 2u) << "the date axis names next to nothing";
            for (std::size_t i = 1; i < dates.size(); ++i)
                EXPECT_GE(dates[i].left - dates[i - 1].right, 3) << "two dates run together at x " << dates[i].left;
        }
    }
}

} // namespace small_window
