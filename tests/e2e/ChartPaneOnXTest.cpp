// A chart of four as a trader drives it with the X server's own pointer and keyboard (xdotool, on an X server of the
// test's own) against a tessera-server of the test's own:
// - zoomed out four times with the Down key, then 13 minutes from the period box's 自定义 window: bars across the whole
//   pane, as many as it holds at that zoom; a 15-minute chart chosen from the drop-down, System -> Exit, the next
//   start: the same chart fills its pane again;
// - the keyboard wizard typed over the unlinked chart: that chart takes the product and nothing else moves; typed over
//   a linked chart: the linked charts take it and the unlinked one stays;
// - the custom period window given "5.5", "1e2" and "0x10": each kept as typed and refused by a box that says a whole
//   number is wanted, never another period; Esc on the window (from the drop-down and from the wizard's d and Enter)
//   leaves the period box naming what the chart shows;
// - the main window at 1100 x 700 with four charts: a drop-down the title bar has no room for is in its overflow menu
//   and acts from there; the legends' rows, two where one is too narrow for them, lie above the plot, not over it;
// - the main window at its least size, three panes in each K-line chart: a lower pane shows its name and a plot with
//   its lines, or, where there is no room for that, is not shown at all.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "charts/host/TitleWnd.h"
#include "charts/kline/CustomPeriodDlg.h"
#include "charts/kline/KLineWnd.h"
#include "core/LangPublic.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "marketdata/KLineData.h"
#include "platform/dlg/MenuInternal.h"
#include "prefs/DLGKeyAngel.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "support/DemoLogin.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/WhenModal.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"
#include "tradedata/TradeData.h"
#include "ui/grid/GridCtrl.h"
#include "ui/skin/DlgMessage.h"

namespace chart_pane_on_x {
namespace {

using namespace demo_login;
using xkeys::Keys;
using xkeys::Text;
using xkeys::TypeKeys;

constexpr UINT kFourChartsCommand = 8008; // the chart host's chart mode 2: four charts
constexpr UINT kFiveButton = 32890;       // the tool bar's "5分钟"
constexpr UINT kThreePanesCommand = 33326; // a chart's pane count 3: the price and two lower panes
constexpr UINT kTextInteger = 63761;      // "请输入整数。"
constexpr UINT kFirstMainIndicatorCommand = 41000; // the indicator drop-down's first indicator over the price
// The period box's drop-down entries.
constexpr int kBox5Minutes = 3;
constexpr int kBox15Minutes = 4;
constexpr int kBox60Minutes = 6;
constexpr int kBoxCustom = 14;
constexpr const char* kSecondRun = "TESSERA_CHART_PANE_SECOND_RUN";

std::string PeriodBox(CKLineView* chart) {
    return Text(chart->m_title.m_period.button);
}

// The bars the chart shows and the bars its pane holds at its zoom (the blank kept right of the newest bar aside).
struct Fill {
    int shown = 0;
    int room = 0;
    std::string Describe() const { return std::to_string(shown) + " bars shown, room for " + std::to_string(room); }
};
Fill FillOf(CKLineView* chart) {
    CKLineWnd& k = chart->m_kline;
    return Fill{std::max(0, k.m_bars.nVisible), k.GetVisibleBarCount() - k.m_nRightBlank};
}

// The chart fills its pane within the time a page of bars takes to come; the picture saved as NAME.png shows candles
// in the right half of the plot too.
void ExpectFilled(CMainFrame* frame, CKLineView* chart, const std::string& name) {
    const bool filled = PumpUntil(
        [&] {
            const Fill f = FillOf(chart);
            return f.room > 0 && f.shown >= f.room;
        },
        20000);
    PumpFor(300);
    const Fill f = FillOf(chart);
    EXPECT_TRUE(filled) << name << ": " << f.Describe();
    EXPECT_EQ(chart->m_kline.m_bars.bNewest, 1) << name << ": the newest bar is not in view";
    const Picture picture = Capture(frame->m_hWnd, name);
    // The plot's right half, between the first pane's title and its bottom: candles drawn there, not the empty ground.
    CKLineWnd& k = chart->m_kline;
    CRect half(k.GetPlotLeft() + (k.GetPlotRight() - k.GetPlotLeft()) / 2, k.GetPanePlotTop(0),
               k.GetPlotRight() - 10, k.GetPanePlotBottom(0));
    const POINT origin = chart->m_screen.GetWndOrigin(&k);
    const CRect screen = RectIn(&chart->m_screen, frame);
    half.OffsetRect(screen.left + origin.x, screen.top + origin.y);
    EXPECT_GT(picture.ColoursIn(half), 2) << name << ": the right half of the plot is empty";
}

class ChartPaneOnX : public DemoLoginFixture {
protected:
    // Four charts, in reading order.
    std::vector<CKLineView*> FourCharts() {
        std::vector<CKLineView*> charts = ChartViews(m_frame);
        if (charts.empty())
            return {};
        charts.front()->SendMessage(WM_COMMAND, kFourChartsCommand, 0);
        if (!PumpUntil([&] { return ChartViews(m_frame).size() == 4; }, 5000))
            return {};
        PumpFor(500);
        return ChartsInReadingOrder(m_frame);
    }
    // The top-right chart unlinked with its title bar's link box, then 人民币黄金 from its product drop-down; that
    // product's code.
    int UnlinkOnCnhGold(CKLineView* chart) {
        EXPECT_NE(chart->m_nStateWord, 0);
        ClickTitleBox(chart->m_title.m_link.button);
        EXPECT_TRUE(PumpUntil([&] { return chart->m_nStateWord == 0; }, 3000)) << "the link box did not unlink";
        int cnhGold = 0;
        CReportView* report = FirstQuoteList(m_frame);
        if (!report)
            return 0;
        CGridCtrl* grid = report->m_gridManager.GetGrid();
        PumpUntil(
            [&] {
                for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r)
                    for (int c = 0; c < grid->GetColumnCount(); ++c)
                        if (const CString name = grid->GetItemText(r, c);
                            name == CString(u"人民币黄金") || name == CString(u"人民幣黃金"))
                            cnhGold = report->m_gridManager.CodeOfRow(r);
                return cnhGold > 0;
            },
            10000);
        if (cnhGold == 0)
            return 0;
        MenuChooser chooser(static_cast<UINT>(cnhGold));
        ClickTitleBox(chart->m_title.m_product.button);
        PumpUntil([&] { return chooser.chosen && !menuimpl::IsMenuOpen(); }, 5000);
        return PumpUntil([&] { return chart->m_nCodeId == cnhGold; }, 5000) ? cnhGold : 0;
    }
    // System -> Exit; false when the program did not close.
    bool ExitProgram() {
        const HWND frame = m_frame->m_hWnd;
        if (!ChooseFromSystemMenu(m_frame, kExitCommand))
            return false;
        m_frame = nullptr;
        return PumpUntil([&] { return !IsWindow(frame); }, 10000);
    }
};

} // namespace

// Zoomed out to the narrowest bars, then 13 minutes from 自定义: the bars the pane holds, not the day that the 1-minute
// bars asked for before make; then a 15-minute chart across a restart.
TEST_F(ChartPaneOnX, ACustomOrFifteenMinuteChartFillsItsPaneWhenZoomedOutAndAfterARestart) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    const std::vector<CKLineView*> charts = FourCharts();
    ASSERT_EQ(charts.size(), 4u);
    CKLineView* chart = charts[0];
    ASSERT_NO_FATAL_FAILURE(ChooseFromPeriodBox(chart, 1)); // 1 minute: the bars the 13 minutes are made of
    ASSERT_TRUE(PumpUntil([&] { return chart->m_kline.m_nPeriod == PERIOD_MIN1 && chart->m_kline.m_bars.nVisible > 0; }, 10000));
    ClickIntoChart(chart);
    Keys("Down Down Down Down");
    ASSERT_EQ(chart->m_kline.m_nBarWidth, 1) << "the Down key did not zoom out";
    {
        WhenModal<CRenYiZhouqi> custom([&](CRenYiZhouqi& dlg) {
            CRect rc;
            dlg.GetDlgItem(CRenYiZhouqi::IDC_NUMBER)->GetWindowRect(&rc);
            xdisplay::ClickWithThePointer(rc.CenterPoint());
            Keys("ctrl+a");
            TypeKeys("13");
            Keys("Return");
            PumpUntil([&] { return !dlg.IsWindowVisible(); }, 3000);
        });
        ASSERT_NO_FATAL_FAILURE(ChooseFromPeriodBox(chart, kBoxCustom));
        ASSERT_TRUE(PumpUntil([&] { return custom.runs == 1; }, 5000)) << "自定义 opened no window";
    }
    ASSERT_TRUE(PumpUntil(
        [&] { return chart->m_kline.m_nPeriod == PERIOD_NMINUTES && chart->m_kline.m_nCustomMinutes == 13; }, 5000));
    ExpectFilled(m_frame, chart, "chart-pane-13-minutes-zoomed-out");

    // The top-right chart at 15 minutes (the 5-minute bars of the start's charts are there already), left for the
    // next start.
    CKLineView* fifteen = charts[1];
    ASSERT_NO_FATAL_FAILURE(ChooseFromPeriodBox(fifteen, kBox15Minutes));
    ASSERT_TRUE(PumpUntil([&] { return fifteen->m_kline.m_nPeriod == PERIOD_MIN15; }, 5000));
    ExpectFilled(m_frame, fifteen, "chart-pane-15-minutes");

    ASSERT_TRUE(ExitProgram()) << "the program did not close";
    std::string output;
    EXPECT_EQ(RunSecondProgram(kSecondRun, "ChartPaneSecondRun.*", output), 0) << output;
}

// The second run of the test above (skipped unless that test starts it): the 15-minute chart fills its pane.
TEST(ChartPaneSecondRun, TheFifteenMinuteChartFillsItsPane) {
    if (!std::getenv(kSecondRun))
        GTEST_SKIP() << "run by ChartPaneOnX.ACustomOrFifteenMinuteChartFillsItsPaneWhenZoomedOutAndAfterARestart";
    CMainFrame* frame = StartAndLogInAgain();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return ChartViews(frame).size() == 4; }, 10000));
    ASSERT_TRUE(PumpUntil([] { return CTradeData::GetInstance()->IsMarketDictionaryReady(); }, 20000));
    const std::vector<CKLineView*> charts = ChartsInReadingOrder(frame);
    ASSERT_EQ(charts[1]->m_kline.m_nPeriod, PERIOD_MIN15);
    ExpectFilled(frame, charts[1], "chart-pane-15-minutes-after-restart");
    StopSpeedTests();
}

// The wizard typed over the unlinked chart moves that chart alone; typed over a linked chart it moves the linked ones
// and leaves the unlinked one. The tick view is folded, so that the top-right chart's title bar has room for its link
// box.
TEST_F(ChartPaneOnX, TheWizardGivesTheProductToTheChartTypedOver) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(FoldTheTickViewBeforeTheLogin());
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    const std::vector<CKLineView*> charts = FourCharts();
    ASSERT_EQ(charts.size(), 4u);
    CKLineView* unlinked = charts[1];
    const int cnhGold = UnlinkOnCnhGold(unlinked);
    ASSERT_NE(cnhGold, 0) << "the unlinked chart did not take 人民币黄金";
    CDLGKeyAngel* host = CDLGKeyAngel::GetHost();
    ASSERT_NE(host, nullptr);
    CReportView* report = FirstQuoteList(m_frame);
    ASSERT_NE(report, nullptr);
    const auto codes = [&] {
        std::vector<int> out;
        for (CKLineView* c : charts)
            out.push_back(c->m_nCodeId);
        return out;
    };
    const auto listPick = [&] {
        const MarketQuote* selected = report->m_gridManager.GetSelectedQuote();
        return selected ? selected->m_nCodeId : 0;
    };
    // Typed over a chart: the wizard opens with the letters and Enter takes its first row, a product.
    const auto pickOver = [&](CKLineView* chart, const std::string& typed) {
        ClickIntoChart(chart);
        EXPECT_EQ(IBusinessWnd::GetActiveBusinessWnd(), chart);
        EXPECT_TRUE(xdisplay::Xdotool("type --delay 30 " + typed));
        EXPECT_TRUE(PumpUntil([&] { return host->IsWindowVisible() && Text(host->m_wizard.m_edit) == typed; }, 3000))
            << typed << " did not open the wizard with it";
        EXPECT_EQ(host->m_wizard.GetSelState(), 1) << "the first row is no product";
        const int picked = static_cast<int>(host->m_wizard.GetSelItem());
        Keys("Return");
        EXPECT_TRUE(PumpUntil([&] { return !host->IsWindowVisible(); }, 3000)) << "Enter left the wizard open";
        return picked;
    };

    const std::vector<int> before = codes();
    const int listBefore = listPick();
    const int audusd = pickOver(unlinked, "audusd");
    ASSERT_NE(audusd, 0);
    EXPECT_TRUE(PumpUntil([&] { return unlinked->m_nCodeId == audusd; }, 5000)) << "the chart typed over stayed";
    PumpFor(1000);
    std::vector<int> expected = before;
    expected[1] = audusd;
    EXPECT_EQ(codes(), expected) << "charts other than the one typed over moved";
    EXPECT_EQ(listPick(), listBefore) << "the quote list moved";
    Capture(m_frame->m_hWnd, "chart-pane-wizard-over-unlinked");

    // Over a linked chart: every linked chart and the quote list take it, the unlinked chart keeps its product.
    const int xagusd = pickOver(charts[2], "xagusd");
    ASSERT_NE(xagusd, 0);
    EXPECT_TRUE(PumpUntil(
        [&] {
            return charts[0]->m_nCodeId == xagusd && charts[2]->m_nCodeId == xagusd && charts[3]->m_nCodeId == xagusd;
        },
        5000))
        << "the linked charts did not take the product";
    EXPECT_EQ(unlinked->m_nCodeId, audusd) << "the unlinked chart followed a linked one";
    EXPECT_TRUE(PumpUntil([&] { return listPick() == xagusd; }, 5000)) << "the quote list does not mark the product";
    StopSpeedTests();
}

// Malformed figures in the custom period window are kept as typed and refused; Esc leaves the period box naming the
// chart's period, also when the box named another period before the chart's last change (60 minutes from the box,
// then 5 minutes from the tool bar).
TEST_F(ChartPaneOnX, AMalformedCustomPeriodIsRefusedAndEscLeavesTheChartsPeriodNamed) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    const std::vector<CKLineView*> charts = ChartViews(m_frame);
    ASSERT_FALSE(charts.empty());
    CKLineView* chart = charts.front();
    ASSERT_NO_FATAL_FAILURE(ChooseFromPeriodBox(chart, kBox60Minutes));
    ASSERT_TRUE(PumpUntil([&] { return chart->m_kline.m_nPeriod == PERIOD_MIN60; }, 5000));
    ClickIntoChart(chart);
    ClickToolBarButton(kFiveButton);
    ASSERT_TRUE(PumpUntil([&] { return chart->m_kline.m_nPeriod == PERIOD_MIN5; }, 5000));
    const std::string fiveMinutes = CStringToUtf8(CTitleWnd::PeriodCaption(kBox5Minutes));
    ASSERT_EQ(PeriodBox(chart), fiveMinutes);

    for (const char* typed : {"5.5", "1e2", "0x10"}) {
        SCOPED_TRACE(typed);
        std::vector<std::string> said;
        std::string kept;
        bool openAfter = false;
        {
            WhenModal<CDlgMessage> box([&](CDlgMessage& m) {
                said.push_back(CStringToUtf8(m.m_strMessage));
                Keys("Return");
            });
            WhenModal<CRenYiZhouqi> custom([&](CRenYiZhouqi& dlg) {
                CWnd* number = dlg.GetDlgItem(CRenYiZhouqi::IDC_NUMBER);
                CRect rc;
                number->GetWindowRect(&rc);
                xdisplay::ClickWithThePointer(rc.CenterPoint());
                Keys("ctrl+a");
                TypeKeys(typed);
                Keys("Return");
                PumpUntil([&] { return !said.empty(); }, 5000);
                PumpFor(200);
                kept = Text(*number);
                openAfter = dlg.IsWindowVisible() != FALSE;
                Keys("Escape");
                PumpUntil([&] { return !dlg.IsWindowVisible(); }, 3000);
            });
            ASSERT_NO_FATAL_FAILURE(ChooseFromPeriodBox(chart, kBoxCustom));
            ASSERT_TRUE(PumpUntil([&] { return custom.runs == 1; }, 5000)) << "自定义 opened no window";
            PumpFor(300);
        }
        EXPECT_EQ(kept, typed) << "the box dropped keys";
        ASSERT_EQ(said.size(), 1u) << "no box refused it";
        EXPECT_EQ(said[0], CStringToUtf8(LoadResText(kTextInteger)));
        EXPECT_TRUE(openAfter) << "the window closed on a refused figure";
        EXPECT_EQ(chart->m_kline.m_nPeriod, PERIOD_MIN5) << "the chart took another period";
        EXPECT_EQ(PeriodBox(chart), fiveMinutes) << "after Esc the period box names another period";
    }

    // The wizard's d and Enter, then Esc on the window.
    {
        CDLGKeyAngel* host = CDLGKeyAngel::GetHost();
        ASSERT_NE(host, nullptr);
        WhenModal<CRenYiZhouqi> custom([&](CRenYiZhouqi&) { Keys("Escape"); });
        ClickIntoChart(chart);
        TypeKeys("d");
        ASSERT_TRUE(PumpUntil([&] { return host->IsWindowVisible(); }, 3000)) << "d opened no wizard";
        Keys("Return");
        ASSERT_TRUE(PumpUntil([&] { return custom.runs == 1; }, 5000)) << "d and Enter opened no window";
        PumpFor(300);
    }
    EXPECT_EQ(chart->m_kline.m_nPeriod, PERIOD_MIN5);
    EXPECT_EQ(PeriodBox(chart), fiveMinutes) << "after the wizard's window the period box names another period";
    Capture(m_frame->m_hWnd, "chart-pane-period-box-after-esc");
    StopSpeedTests();
}

// At 1100 x 700 with four charts: every drop-down a title bar has no room for is an entry of its overflow menu, and
// the bid line chosen there is set as from the drop-down; with MA over the price and MACD below it, the legends take
// two rows and each plot starts below them.
TEST_F(ChartPaneOnX, ASmallWindowKeepsTheHiddenDropDownsInTheMenuAndTheLegendsOffThePlot) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    m_frame->ShowWindow(SW_RESTORE);
    m_frame->MoveWindow(0, 0, 1100, 700);
    PumpFor(500);
    const std::vector<CKLineView*> charts = FourCharts();
    ASSERT_EQ(charts.size(), 4u);
    for (CKLineView* chart : charts) {
        chart->SelectIndicatorByName(u"MACD");
        chart->SelectIndicatorByName(u"MA");
    }
    PumpFor(1500);
    Capture(m_frame->m_hWnd, "chart-pane-small-window");

    int hiddenSeen = 0;
    int klineCharts = 0;
    for (CKLineView* chart : charts) {
        CTitleWnd& title = chart->m_title;
        CRect bar;
        chart->GetWindowRect(&bar);
        SCOPED_TRACE(testing::Message() << "the chart at " << bar.left << "," << bar.top);
        ASSERT_TRUE(title.m_overflow.button.IsWindowVisible()) << "no overflow button";
        // The menu holds an entry captioned as each hidden drop-down.
        CMenu menu;
        ASSERT_TRUE(menu.Attach(title.BuildOverflowMenu()));
        std::vector<std::string> entries;
        for (int i = 0; i < static_cast<int>(menu.GetMenuItemCount()); ++i) {
            CString text;
            menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            entries.push_back(CStringToUtf8(text));
        }
        for (TitleButton* b : {&title.m_indicators, &title.m_priceLines}) {
            if (b->button.IsWindowVisible())
                continue;
            ++hiddenSeen;
            EXPECT_NE(std::find(entries.begin(), entries.end(), Text(b->button)), entries.end())
                << Text(b->button) << " is neither on the bar nor in its menu";
        }

        // The legends: rows below the first where there is no room for one (MA's over the price, MACD's), and each
        // pane's plot, its lines and its extremes below the last row shown. These charts are too low for every
        // row of every legend: a pane shows the rows it has room for above a plot, and no more.
        if (chart->GetChartKind() != 0)
            continue;
        ++klineCharts;
        CKLineWnd& k = chart->m_kline;
        // Labels of rows a pane has no room for are empty and not drawn.
        const auto shownBottom = [](const std::vector<TitleLabel>& labels) {
            int bottom = 0;
            for (const TitleLabel& label : labels)
                if (!CRect(label.rect).IsRectEmpty())
                    bottom = std::max(bottom, static_cast<int>(label.rect.bottom));
            return bottom;
        };
        int mainBottom = 0;
        for (const auto& group : k.m_titleLabels)
            mainBottom = std::max(mainBottom, shownBottom(group));
        EXPECT_GT(k.m_panes[0]->nTitleWanted, 0) << "MA's legend fits one row: nothing to look at";
        EXPECT_LE(mainBottom, k.GetPaneTop(0) + 16 + k.m_panes[0]->nTitleExtra);
        EXPECT_GE(k.GetPanePlotTop(0), mainBottom) << "the price legend runs over the plot";
        EXPECT_GE(k.ValueToY(k.m_panes[0]->dMax, 0), mainBottom) << "the highest price lies under the legend";
        EXPECT_GT(k.GetPanePlotBottom(0), k.GetPanePlotTop(0)) << "the price pane has no plot below its legend";
        int subPanes = 0;
        for (int p = 1; p < static_cast<int>(k.m_panes.size()); ++p) {
            const CChartPane& pane = *k.m_panes[static_cast<std::size_t>(p)];
            if (!pane.bVisible || pane.titleButtons.empty())
                continue;
            ++subPanes;
            const int bottom = shownBottom(pane.titleButtons);
            EXPECT_GT(pane.nTitleWanted, 0) << "MACD's legend fits one row: nothing to look at";
            EXPECT_GE(bottom, pane.Top() + 16) << "pane " << p << " shows none of its legend";
            EXPECT_GE(k.GetPanePlotTop(p), bottom) << "the legend of pane " << p << " runs over its plot";
            EXPECT_GE(k.ValueToY(pane.dMax, p), bottom) << "pane " << p << "'s lines reach under its legend";
            EXPECT_GT(k.GetPanePlotBottom(p), k.GetPanePlotTop(p)) << "pane " << p << " has no plot below its legend";
            EXPECT_LE(k.GetPaneBottom(p), k.m_nHeight) << "pane " << p << " runs off the chart";
        }
        EXPECT_GT(subPanes, 0) << "no lower pane shows MACD";
    }
    EXPECT_GT(hiddenSeen, 0) << "every drop-down fits: the window does not show what it should";
    EXPECT_GT(klineCharts, 0) << "no K-line chart to look at";

    // An indicator drawn over the price chosen from the overflow menu of a chart whose indicator drop-down is
    // hidden: the chart draws it, as from the drop-down.
    for (CKLineView* chart : charts) {
        if (chart->GetChartKind() != 0 || chart->m_title.m_indicators.button.IsWindowVisible())
            continue;
        const auto drawnName = [&](const std::string& name) {
            for (const auto& series : chart->m_kline.m_mainSeries)
                if (CStringToUtf8(series->m_strName) == name)
                    return true;
            return false;
        };
        // The first indicator over the price the chart does not draw yet.
        CMenu menu;
        ASSERT_TRUE(menu.Attach(chart->m_title.BuildIndicatorMenu()));
        UINT command = 0;
        std::string name;
        for (UINT id = kFirstMainIndicatorCommand; id < kFirstMainIndicatorCommand + 20 && command == 0; ++id) {
            CString entry;
            if (menu.GetMenuString(id, entry, MF_BYCOMMAND) <= 0)
                continue;
            const int blank = entry.Find(u' ');
            name = CStringToUtf8(blank < 0 ? entry : entry.Left(blank));
            if (!drawnName(name))
                command = id;
        }
        ASSERT_NE(command, 0u) << "no indicator over the price to choose";
        const auto drawn = [&] { return drawnName(name); };
        MenuChooser chooser(command);
        ASSERT_NO_FATAL_FAILURE(ClickTitleBox(chart->m_title.m_overflow.button));
        ASSERT_TRUE(PumpUntil([&] { return chooser.chosen && !menuimpl::IsMenuOpen(); }, 5000)) << "no overflow menu";
        EXPECT_TRUE(PumpUntil(drawn, 3000)) << name << " chosen from the overflow menu is not drawn";
        break;
    }
    StopSpeedTests();
}

// The main window at its least size with four charts, each K-line chart with three panes from its pane-count command
// and MACD in one of them: a lower pane inside a chart shows its name and a plot below it with its lines drawn
// there; a pane the chart has no room for is laid out below the chart, never shown as a name row over nothing.
TEST_F(ChartPaneOnX, TheLeastWindowShowsEachLowerPaneWithAPlotOrNotAtAll) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    // Four charts share the least width beside the quote list: the tick view folded, as its side button leaves it.
    ASSERT_NO_FATAL_FAILURE(FoldTheTickViewBeforeTheLogin());
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    m_frame->ShowWindow(SW_RESTORE);
    m_frame->MoveWindow(0, 0, 800, 520); // the frame keeps its least size
    PumpFor(500);
    const std::vector<CKLineView*> charts = FourCharts();
    ASSERT_EQ(charts.size(), 4u);
    for (CKLineView* chart : charts)
        if (chart->GetChartKind() == 0) {
            chart->SendMessage(WM_COMMAND, kThreePanesCommand, 0);
            chart->SelectIndicatorByName(u"MACD");
        }
    PumpFor(1500);
    const Picture picture = Capture(m_frame->m_hWnd, "chart-pane-least-window");
    CRect frame;
    m_frame->GetWindowRect(&frame);
    int shown = 0, below = 0, macd = 0;
    for (CKLineView* chart : charts) {
        if (chart->GetChartKind() != 0)
            continue;
        CKLineWnd& k = chart->m_kline;
        const CPoint origin =
            RectIn(&chart->m_screen, m_frame).TopLeft() + CSize(chart->m_screen.WndToClient(&k, POINT{0, 0}));
        SCOPED_TRACE(testing::Message() << "the chart at " << origin.x << "," << origin.y << ", " << k.m_nHeight
                                        << " rows");
        for (int p = 1; p < static_cast<int>(k.m_panes.size()); ++p) {
            const CChartPane& pane = *k.m_panes[static_cast<std::size_t>(p)];
            if (!pane.bVisible)
                continue;
            if (pane.Top() >= k.m_nHeight) {
                ++below;
                continue;
            }
            ++shown;
            EXPECT_GE(k.GetPanePlotHeight(p), kMinPaneHeight - 26) << "pane " << p;
            EXPECT_LE(k.GetPanePlotTop(p) + kMinPaneHeight - 26, k.m_nHeight) << "pane " << p << "'s plot is cut off";
            for (const TitleLabel& label : pane.titleButtons) {
                if (!CRect(label.rect).IsRectEmpty()) {
                    EXPECT_LE(label.rect.bottom, k.GetPanePlotTop(p)) << "pane " << p << "'s legend over its plot";
                }
            }
            if (k.m_subSeries[static_cast<std::size_t>(p - 1)]->m_strName != CString(u"MACD"))
                continue;
            ++macd;
            // MACD's coloured lines and bars inside its plot on the screen (the grid and the axis are grey).
            CRect plot(k.GetPlotLeft(), k.GetPanePlotTop(p), k.GetPlotRight(),
                       std::min(k.GetPanePlotBottom(p), k.m_nHeight));
            plot.OffsetRect(origin);
            const int ink = picture.Count(plot, [](COLORREF c) {
                return std::max({GetRValue(c), GetGValue(c), GetBValue(c)}) -
                           std::min({GetRValue(c), GetGValue(c), GetBValue(c)}) >
                       60;
            });
            EXPECT_GT(ink, plot.Width()) << "MACD draws next to nothing in pane " << p;
        }
    }
    EXPECT_GT(macd, 0) << "no chart shows MACD";
    EXPECT_GT(below, 0) << "every pane fits: the window does not show what it should";
    StopSpeedTests();
}

} // namespace chart_pane_on_x
