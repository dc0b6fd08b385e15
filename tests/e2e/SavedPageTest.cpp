// Saved pages and the start page, as a trader meets them with the X server's own pointer and keyboard (xdotool, on an
// X server of the test's own) against a tessera-server of the test's own.
//
// Two charts, the left one at 13 minutes with BOLL and RSI, the right one at 7 minutes with MTM (custom periods, from
// the period box's "自定义" window); System -> Save Page, the name typed at once (the name box has the keys as the
// window opens) and Enter; a second page of periods from the period boxes' drop-downs; then everything changed (the
// indicators removed, other periods from the drop-downs, the left chart to the time-share, other products); each page
// chosen again from a chart's saved-pages menu brings each chart back with its product, kind, period, its period box's
// words and its indicators, also after a drop-down choice on a chart the page brought back, and after a restart
// (System -> Exit, a second program on the same folder), where the start page is the system page as it was left. A
// second save with Enter on the empty name: the box that says so, and the name typed after it goes into the name box.
//
// The default page saved and chosen again at once: the tick view with its one-click panel and tick list where they
// stood, the quote list as wide as before with the same columns (点差 among them).
//
// The start page across a restart: four charts, the top-right one unlinked and switched to 人民币黄金 from its product
// drop-down, the top-left one at 15 minutes from its period drop-down, the bottom-left one at 7 minutes; System ->
// Exit; the next start shows each chart as it was left. Three charts left of the four of the chart mode, and one chart
// split side by side with a chart put into the split's empty pane from the window menu, come back as left.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "charts/drawing/DrawLineFile.h"
#include "charts/drawing/DrawTools.h"
#include "charts/host/KLineView.h"
#include "charts/intraday/FenbiView.h"
#include "charts/kline/CustomPeriodDlg.h"
#include "charts/kline/KLineWnd.h"
#include "core/ColorManager.h"
#include "core/LangPublic.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "frame/PageManage.h"
#include "frame/QDToolBar.h"
#include "layout/BusinessWndTree.h"
#include "marketdata/KLineData.h"
#include "platform/dlg/MenuInternal.h"
#include "quotes/GridManager.h"
#include "quotes/ReportView.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/WhenModal.h"
#include "support/XDisplay.h"
#include "tradedata/TradeData.h"
#include "ui/grid/GridCtrl.h"
#include "ui/skin/DlgMessage.h"

namespace saved_page {
namespace {

using namespace demo_login;

constexpr UINT kTwoChartsCommand = 8007;  // the chart host's chart mode 1: two charts
constexpr UINT kFourChartsCommand = 8008; // chart mode 2: four charts
constexpr UINT kSavePageCommand = 33205;
constexpr UINT kCustomPeriodCommand = 32899; // the period box's "自定义"
constexpr UINT kFiveButton = 32890;          // "5分钟"
constexpr UINT kTextNameEmpty = 4742;        // "页面名称不能为空"
constexpr UINT kTextMinutes = 7485;          // "分钟" of a period box
constexpr char kPageName[] = "two charts";
constexpr char kDropDownPageName[] = "drop-down periods";
constexpr char kSecondPageName[] = "after the box";
// The period box's drop-down entries.
constexpr int kBox3Minutes = 2;
constexpr int kBox15Minutes = 4;
constexpr int kBox60Minutes = 6;
constexpr int kBoxDay = 9;
constexpr int kBoxWeek = 10;
constexpr int kBoxMonth = 11;
constexpr int kBoxTimeShare = 12;
constexpr const char* kPagesSecondRun = "TESSERA_SAVED_PAGES_SECOND_RUN";
constexpr const char* kStartPageSecondRun = "TESSERA_START_PAGE_SECOND_RUN";
constexpr const char* kPageDrawingsSecondRun = "TESSERA_PAGE_DRAWINGS_SECOND_RUN";
constexpr UINT kSystemPageCommand = 32980; // 系统 -> 系统页面
constexpr const char* kStartPageChartsSecondRun = "TESSERA_START_PAGE_CHARTS_SECOND_RUN";
constexpr UINT kOneChartCommand = 8006;        // chart mode 0: one chart
constexpr int kWindowPopup = 1;                // the menu bar's 窗口
constexpr UINT kSplitSideBySideCommand = 33209; // 窗口 -> 垂直拆分
constexpr UINT kKLineCommand = 33233;          // 窗口 -> K线图

// While it lives: answers System -> Save Page with the X keyboard only, as a trader who starts typing at once does:
// the page name and Enter; or, with bEmptyFirst, Enter on the empty name first, Enter on the box that refuses it,
// then the name and Enter. Every skinned box is answered with Enter and its words kept.
class SavePageAnswer : public CWnd {
public:
    SavePageAnswer(std::string name, bool bEmptyFirst) : m_name(std::move(name)), m_bEmptyFirst(bEmptyFirst) {
        CreateEx(0, nullptr, u"save-page answer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 50);
    }
    ~SavePageAnswer() override {
        if (m_hWnd)
            DestroyWindow();
    }
    bool typed = false;
    std::vector<CString> boxes;
    Picture face; // the window as the keys begin

protected:
    // Keys are sent and the handler returns: what they open runs in the program's own loops, not in this timer.
    void OnTimer(UINT_PTR) override {
        CWnd* active = CWnd::GetActiveWindow();
        if (auto* box = dynamic_cast<CDlgMessage*>(active)) {
            if (box->m_hWnd != m_hLastBox && Settled(box->m_hWnd)) {
                m_hLastBox = box->m_hWnd;
                boxes.push_back(box->m_strMessage);
                xdisplay::Xdotool("key Return");
            }
            return;
        }
        auto* dlg = dynamic_cast<CPageManage*>(active);
        if (!dlg || typed || !Settled(dlg->m_hWnd))
            return;
        if (m_bEmptyFirst && boxes.empty()) {
            if (!m_bEmptySent)
                xdisplay::Xdotool("key Return");
            m_bEmptySent = true;
            return;
        }
        typed = true;
        face.Take(dlg->m_hWnd, "save-page-window");
        xdisplay::Xdotool("type --delay 20 '" + m_name + "'");
        xdisplay::Xdotool("key Return");
    }

private:
    // The window has been the active one for a moment (what it fills from posted messages comes first).
    bool Settled(HWND hWnd) {
        if (hWnd != m_hSeen) {
            m_hSeen = hWnd;
            m_dwSeen = GetTickCount();
        }
        return GetTickCount() - m_dwSeen >= 300;
    }
    std::string m_name;
    bool m_bEmptyFirst;
    bool m_bEmptySent = false;
    HWND m_hSeen = nullptr;
    DWORD m_dwSeen = 0;
    HWND m_hLastBox = nullptr;
};

struct ChartState {
    int linked = 0;
    int code = 0;
    int kind = 0;
    int period = 0;
    int minutes = 0; // a custom period's count of minutes
    std::string periodBox;
    std::vector<std::string> main;
    std::vector<std::string> sub;
};

std::vector<std::string> Names(const std::vector<std::unique_ptr<CIndicatorSeries>>& list) {
    std::vector<std::string> out;
    for (const auto& s : list)
        out.push_back(CStringToUtf8(s->m_strName));
    std::sort(out.begin(), out.end());
    return out;
}

ChartState StateOf(CKLineView* chart) {
    CString periodBox;
    chart->m_title.m_period.button.GetWindowText(periodBox);
    return ChartState{chart->m_nStateWord != 0 ? 1 : 0,
                      chart->m_nCodeId,
                      chart->GetChartKind(),
                      chart->m_kline.m_nPeriod,
                      chart->m_kline.m_nCustomMinutes,
                      CStringToUtf8(periodBox),
                      Names(chart->m_kline.m_mainSeries),
                      Names(chart->m_kline.m_subSeries)};
}

std::string Describe(const ChartState& s) {
    std::string text = std::string(s.linked ? "linked" : "unlinked") + ", code " + std::to_string(s.code) + ", kind " +
                       std::to_string(s.kind) + ", period " + std::to_string(s.period) + " (" +
                       std::to_string(s.minutes) + " minutes, box \"" + s.periodBox + "\"), main [";
    for (const auto& n : s.main)
        text += n + " ";
    text += "], sub [";
    for (const auto& n : s.sub)
        text += n + " ";
    return text + "]";
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Each chart's state, one line each in reading order. At a start the quote list gives its own pick to the linked
// charts: bStart leaves their product out.
std::string DescribeAll(CMainFrame* frame, bool bStart = false) {
    std::string text;
    for (CKLineView* chart : ChartsInReadingOrder(frame)) {
        ChartState state = StateOf(chart);
        if (bStart && state.linked)
            state.code = 0;
        text += Describe(state) + "\n";
    }
    return text;
}

// A second run's start: the quote list's own picks (its first row as the dictionary comes, its remembered row
// kDictionaryTimerMs later) are over before the page is looked at or another is chosen.
void WaitForTheListsPicks(CMainFrame* frame, std::size_t charts) {
    ASSERT_TRUE(PumpUntil([&] { return ChartViews(frame).size() == charts; }, 10000));
    ASSERT_TRUE(PumpUntil([] { return CTradeData::GetInstance()->IsMarketDictionaryReady(); }, 20000));
    PumpFor(static_cast<int>(CReportView::kDictionaryTimerMs) + 500);
}

int PageIndex(CMainView* view, const char* name) {
    const CLayoutInfoList& pages = view->GetPageList();
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].strName == CString(name))
            return static_cast<int>(i);
    return -1;
}

// The period chosen from the box's drop-down, and the chart showing it.
void ChoosePeriodFromBox(CKLineView* chart, int command) {
    ASSERT_NO_FATAL_FAILURE(ChooseFromPeriodBox(chart, command));
    ASSERT_TRUE(PumpUntil([&] { return chart->m_title.m_period.nCurrent == command; }, 5000))
        << Describe(StateOf(chart));
}

// The page chosen from the saved-pages entry of a chart's indicator drop-down, opened with the pointer; the page shown
// once its charts are there (and a moment after, for what the new charts post themselves).
void ReopenPage(CMainFrame* frame, const char* name) {
    CMainView* view = frame->GetMainView();
    const int page = PageIndex(view, name);
    ASSERT_GE(page, 0) << name << " is not in the page list";
    std::vector<CKLineView*> charts = ChartsInReadingOrder(frame);
    ASSERT_FALSE(charts.empty());
    MenuChooser chooser(CMainView::kFirstPageMenuCommand + static_cast<UINT>(page));
    ASSERT_NO_FATAL_FAILURE(ClickTitleBox(charts.front()->m_title.m_indicators.button));
    ASSERT_TRUE(PumpUntil([&] { return view->m_strPageName == CString(name) && !ChartViews(frame).empty(); }, 8000))
        << name << " did not come";
    PumpFor(800);
}

class SavedPageOnX : public DemoLoginFixture {
protected:
    // The chart host's chart-mode command, until the page has its charts.
    void ArrangeCharts(UINT command, std::size_t count) {
        std::vector<CKLineView*> charts = ChartViews(m_frame);
        ASSERT_FALSE(charts.empty());
        charts.front()->SendMessage(WM_COMMAND, command, 0);
        ASSERT_TRUE(PumpUntil([&] { return ChartViews(m_frame).size() == count; }, 5000))
            << "no " << count << " charts";
        PumpFor(500);
    }
    // The chart takes a period from the tool bar after a click into it, as a trader picks one.
    void PickPeriod(CKLineView* chart, UINT button, int period) {
        ClickIntoChart(chart);
        ClickToolBarButton(button);
        EXPECT_TRUE(PumpUntil([&] { return chart->GetChartKind() == 0 && chart->m_kline.m_nPeriod == period; }, 5000))
            << Describe(StateOf(chart));
    }
    // A custom period of n minutes from the period box's "自定义" window: the number typed over its 10, Enter.
    void PickCustomMinutes(CKLineView* chart, int minutes) {
        ClickIntoChart(chart);
        WhenModal<CRenYiZhouqi> script([&](CRenYiZhouqi& dlg) {
            CRect rc;
            dlg.GetDlgItem(CRenYiZhouqi::IDC_NUMBER)->GetWindowRect(&rc);
            xdisplay::ClickWithThePointer(rc.CenterPoint());
            xdisplay::Xdotool("key ctrl+a type '" + std::to_string(minutes) + "'");
            xdisplay::Xdotool("key Return");
            PumpUntil([&] { return !dlg.IsWindowVisible(); }, 3000);
        });
        chart->SendMessage(WM_COMMAND, kCustomPeriodCommand, 0);
        EXPECT_EQ(script.runs, 1);
        EXPECT_TRUE(PumpUntil(
            [&] {
                return chart->GetChartKind() == 0 && chart->m_kline.m_nPeriod == PERIOD_NMINUTES &&
                       chart->m_kline.m_nCustomMinutes == minutes;
            },
            5000))
            << Describe(StateOf(chart));
    }
    // System -> Save Page answered by the keys alone; true when the page manager closed.
    bool SavePage(SavePageAnswer& answer) {
        if (!ChooseFromSystemMenu(m_frame, kSavePageCommand))
            return false;
        const bool closed =
            PumpUntil([&] { return answer.typed && !dynamic_cast<CPageManage*>(CWnd::GetActiveWindow()); }, 15000);
        if (auto* dlg = dynamic_cast<CPageManage*>(CWnd::GetActiveWindow()))
            dlg->PostMessage(WM_COMMAND, IDCANCEL, 0); // the keys went elsewhere: the test must not hang on it
        PumpFor(300);
        return closed;
    }
    int PageIndex(const char* name) const { return saved_page::PageIndex(m_frame->GetMainView(), name); }
    // System -> Exit; false when the program did not close.
    bool ExitProgram() {
        const HWND frame = m_frame->m_hWnd;
        if (!ChooseFromSystemMenu(m_frame, kExitCommand))
            return false;
        m_frame = nullptr;
        return PumpUntil([&] { return !IsWindow(frame); }, 10000);
    }
    // The two charts, left first.
    std::pair<CKLineView*, CKLineView*> LeftAndRight() {
        std::vector<CKLineView*> charts = ChartViews(m_frame);
        if (charts.size() != 2)
            return {nullptr, nullptr};
        CRect first, second;
        charts[0]->GetWindowRect(&first);
        charts[1]->GetWindowRect(&second);
        return first.left <= second.left ? std::make_pair(charts[0], charts[1]) : std::make_pair(charts[1], charts[0]);
    }
};

} // namespace

TEST_F(SavedPageOnX, APageSavedFromTheMenuComesBackAsSaved) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(ArrangeCharts(kTwoChartsCommand, 2));
    auto [left, right] = LeftAndRight();
    ASSERT_NE(left, nullptr);

    // Left: 13 minutes with BOLL and RSI; right: 7 minutes with MTM, another product.
    PickCustomMinutes(left, 13);
    left->SelectIndicatorByName(u"BOLL");
    left->SelectIndicatorByName(u"RSI");
    const int leftCode = left->m_nCodeId;
    ClickIntoChart(right);
    const int rightCode = ClickRowOfAnotherProduct(m_frame, leftCode);
    if (right->m_nCodeId != rightCode || left->m_nCodeId != leftCode) {
        // Linked charts both follow the list: the chart's own product choice sets them apart.
        left->SelectProduct(leftCode, nullptr);
        right->SelectProduct(rightCode, nullptr);
    }
    PickCustomMinutes(right, 7);
    right->SelectIndicatorByName(u"MTM");
    PumpFor(300);
    const ChartState savedLeft = StateOf(left), savedRight = StateOf(right);
    ASSERT_TRUE(Contains(savedLeft.main, "BOLL")) << Describe(savedLeft);
    ASSERT_TRUE(Contains(savedLeft.sub, "RSI")) << Describe(savedLeft);
    ASSERT_TRUE(Contains(savedRight.sub, "MTM")) << Describe(savedRight);
    // "13分钟" in the interface's words.
    const std::string minutesWord = CStringToUtf8(LoadResText(kTextMinutes));
    ASSERT_EQ(savedLeft.periodBox, "13" + minutesWord) << Describe(savedLeft);
    ASSERT_EQ(savedRight.periodBox, "7" + minutesWord) << Describe(savedRight);
    ASSERT_NE(savedLeft.code, savedRight.code);

    // System -> Save Page: the name typed as the window opens, Enter.
    {
        SavePageAnswer answer(kPageName, false);
        EXPECT_TRUE(SavePage(answer)) << "the page manager stayed open";
        EXPECT_TRUE(answer.boxes.empty()) << CStringToUtf8(answer.boxes.front());
        // The window in the skin's colours: the dark ground at its lower left corner, not a white window.
        ASSERT_GT(answer.face.width, 0);
        EXPECT_EQ(answer.face.At(3, answer.face.height - 3), CPageManage::BackColour());
        EXPECT_EQ(CColorManager::GetInstance()->IsLightTheme(), Contrast::Luminance(CPageManage::BackColour()) > 0.5);
    }
    const int page = PageIndex(kPageName);
    ASSERT_GE(page, 0) << "the page was not saved";

    // The indicators removed: BOLL from the left chart, RSI and MTM replaced in their panes.
    left->m_kline.RemoveMainIndicator(u"BOLL");
    left->SelectIndicatorByName(u"KDJ");
    right->SelectIndicatorByName(u"KDJ");
    ASSERT_FALSE(Contains(StateOf(left).main, "BOLL")) << Describe(StateOf(left));
    ASSERT_FALSE(Contains(StateOf(left).sub, "RSI")) << Describe(StateOf(left));
    ASSERT_FALSE(Contains(StateOf(right).sub, "MTM")) << Describe(StateOf(right));

    // A second page of periods from the drop-downs: 60 minutes on the left, the week on the right.
    ASSERT_NO_FATAL_FAILURE(ChoosePeriodFromBox(left, kBox60Minutes));
    ASSERT_NO_FATAL_FAILURE(ChoosePeriodFromBox(right, kBoxWeek));
    const ChartState dropLeft = StateOf(left), dropRight = StateOf(right);
    ASSERT_EQ(dropLeft.period, PERIOD_MIN60) << Describe(dropLeft);
    ASSERT_EQ(dropRight.period, PERIOD_WEEK) << Describe(dropRight);
    {
        SavePageAnswer answer(kDropDownPageName, false);
        EXPECT_TRUE(SavePage(answer)) << "the page manager stayed open";
    }
    ASSERT_GE(PageIndex(kDropDownPageName), 0) << "the page was not saved";

    // Everything changed: other periods from the drop-downs (the left chart to the time-share), other products.
    ASSERT_NO_FATAL_FAILURE(ChoosePeriodFromBox(right, kBox3Minutes));
    ClickIntoChart(right);
    ClickRowOfAnotherProduct(m_frame, savedRight.code);
    ASSERT_NO_FATAL_FAILURE(ChoosePeriodFromBox(left, kBoxTimeShare));
    ASSERT_EQ(left->GetChartKind(), 1);
    ClickIntoChart(left);
    ClickRowOfAnotherProduct(m_frame, savedLeft.code);
    PumpFor(300);
    // The system page as it is left for the saved pages: the start page of the next run.
    const std::string leftSystemPage = DescribeAll(m_frame, true);

    // Each page chosen again from a chart's saved-pages menu: each chart comes back as saved.
    const auto expectShown = [&](const char* name, const ChartState& wantLeft, const ChartState& wantRight) {
        SCOPED_TRACE(name);
        auto [againLeft, againRight] = LeftAndRight();
        ASSERT_NE(againLeft, nullptr) << "the page did not come back with two charts";
        for (const auto& [chart, saved] : {std::make_pair(againLeft, wantLeft), std::make_pair(againRight, wantRight)})
            EXPECT_EQ(Describe(StateOf(chart)), Describe(saved));
    };
    ASSERT_NO_FATAL_FAILURE(ReopenPage(m_frame, kPageName));
    expectShown(kPageName, savedLeft, savedRight);
    ASSERT_NO_FATAL_FAILURE(ReopenPage(m_frame, kDropDownPageName));
    expectShown(kDropDownPageName, dropLeft, dropRight);
    // A drop-down choice on a chart a page brought back, then the other page and this one again.
    ASSERT_NO_FATAL_FAILURE(ChoosePeriodFromBox(LeftAndRight().first, kBoxMonth));
    ASSERT_NO_FATAL_FAILURE(ChoosePeriodFromBox(LeftAndRight().second, kBoxDay));
    ASSERT_NO_FATAL_FAILURE(ReopenPage(m_frame, kPageName));
    expectShown(kPageName, savedLeft, savedRight);
    ASSERT_NO_FATAL_FAILURE(ReopenPage(m_frame, kDropDownPageName));
    expectShown(kDropDownPageName, dropLeft, dropRight);
    ASSERT_NO_FATAL_FAILURE(ReopenPage(m_frame, kPageName));
    expectShown(kPageName, savedLeft, savedRight);
    Capture(m_frame->m_hWnd, "saved-page-again");

    // Enter on the empty name: the box says so; the name typed after it is the page's.
    {
        SavePageAnswer answer(kSecondPageName, true);
        EXPECT_TRUE(SavePage(answer)) << "the page manager stayed open";
        ASSERT_FALSE(answer.boxes.empty());
        EXPECT_EQ(answer.boxes.front(), LoadResText(kTextNameEmpty));
        EXPECT_EQ(answer.boxes.size(), 1u) << CStringToUtf8(answer.boxes.back());
    }
    EXPECT_GE(PageIndex(kSecondPageName), 0) << "the name typed after the box was not saved";

    // A restart: the start page is the system page as it was left; each page comes back as saved.
    ASSERT_TRUE(ExitProgram()) << "the program did not close";
    std::string output;
    EXPECT_EQ(RunSecondProgram(kPagesSecondRun, "SavedPagesSecondRun.*", output), 0) << output;
    const auto section = [&](const std::string& name) {
        const std::size_t at = output.find("[" + name + "]\n");
        if (at == std::string::npos)
            return std::string("(none)");
        const std::size_t from = at + name.size() + 3;
        return output.substr(from, output.find("[end]", from) - from);
    };
    EXPECT_EQ(section("start"), leftSystemPage) << output;
    EXPECT_EQ(section(kPageName), Describe(savedLeft) + "\n" + Describe(savedRight) + "\n") << output;
    EXPECT_EQ(section(kDropDownPageName), Describe(dropLeft) + "\n" + Describe(dropRight) + "\n") << output;
}

// The second run of the test above (skipped unless that test starts it): the start page, then each saved page
// chosen from the charts' menu, each chart's state in reading order.
TEST(SavedPagesSecondRun, ShowsTheStartPageAsLeftAndEachPageAsSaved) {
    if (!std::getenv(kPagesSecondRun))
        GTEST_SKIP() << "run by SavedPageOnX.APageSavedFromTheMenuComesBackAsSaved";
    CMainFrame* frame = StartAndLogInAgain();
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(WaitForTheListsPicks(frame, 2));
    std::printf("[start]\n%s[end]\n", DescribeAll(frame, true).c_str());
    for (const char* name : {kPageName, kDropDownPageName}) {
        ReopenPage(frame, name);
        std::printf("[%s]\n%s[end]\n", name, DescribeAll(frame).c_str());
    }
    std::fflush(stdout);
    Capture(frame->m_hWnd, "saved-pages-second-run");
    StopSpeedTests();
}

} // namespace saved_page

namespace saved_page {

// The default page saved and chosen again at once, in the light skin: the save window in the skin's colours; the tick
// view with its one-click panel and tick list where they stood, the quote list as wide as it was with the same columns
// shown (点差 among them).
TEST_F(SavedPageOnX, TheDefaultPageComesBackWithItsTickViewAndQuoteList) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    LogInInTheme(1); // the light skin: the other tests here run in the dark one
    if (HasFatalFailure())
        return;
    struct Panes {
        CFenbiView* tick = nullptr;
        CRect report, tickView, panel, ticks;
        std::vector<std::string> columns; // the headers of the columns shown whole
    };
    const auto panes = [&] {
        Panes p;
        std::vector<IBusinessWnd*> ticks;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), CFenbiView::kType, ticks);
        CReportView* report = FirstQuoteList(m_frame);
        if (ticks.empty() || !report)
            return p;
        p.tick = static_cast<CFenbiView*>(ticks.front());
        p.report = RectIn(report, m_frame);
        p.tickView = RectIn(p.tick, m_frame);
        p.panel = p.tick->m_screen.GetVisibleRect(&p.tick->m_tradeWnd);
        p.ticks = p.tick->m_screen.GetVisibleRect(&p.tick->m_tickList);
        CGridCtrl* grid = report->m_gridManager.GetGrid();
        CRect client;
        grid->GetClientRect(&client);
        for (int c = 0, x = 0; c < grid->GetColumnCount(); ++c) {
            x += grid->GetColumnWidth(c);
            if (grid->GetColumnWidth(c) > 0 && x <= client.right)
                p.columns.push_back(CStringToUtf8(grid->GetItemText(0, c)));
        }
        return p;
    };
    // The built-in default page: the quote list, the main chart host with the tool strip, the tick view.
    m_frame->GetMainView()->InitDefaultPage();
    ASSERT_TRUE(PumpUntil([&] { return panes().tick != nullptr && !panes().columns.empty(); }, 10000));
    PumpFor(500);
    const Panes before = panes();
    std::string kinds;
    for (int kind : {0, 1, 2, 12, 13}) {
        std::vector<IBusinessWnd*> found;
        CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), kind, found);
        kinds += std::to_string(kind) + "x" + std::to_string(found.size()) + " ";
    }
    Capture(m_frame->m_hWnd, "saved-default-page-before");
    ASSERT_NE(before.tick, nullptr) << "the default page has no tick view: " << kinds;
    ASSERT_TRUE(Contains(before.columns, "点差") || Contains(before.columns, "點差"));
    ASSERT_FALSE(before.panel.IsRectEmpty());
    ASSERT_FALSE(before.ticks.IsRectEmpty());
    {
        SavePageAnswer answer("default", false);
        ASSERT_TRUE(SavePage(answer)) << "the page manager stayed open";
        ASSERT_GT(answer.face.width, 0);
        EXPECT_EQ(answer.face.At(3, answer.face.height - 3), CPageManage::BackColour());
        EXPECT_TRUE(CColorManager::GetInstance()->IsLightTheme());
    }
    ASSERT_NO_FATAL_FAILURE(ReopenPage(m_frame, "default"));
    const Panes after = panes();
    ASSERT_NE(after.tick, nullptr) << "the page came back without its tick view";
    EXPECT_NE(after.tick, before.tick);
    EXPECT_EQ(after.tickView, before.tickView);
    EXPECT_EQ(after.panel, before.panel);
    EXPECT_EQ(after.ticks, before.ticks);
    EXPECT_EQ(after.report, before.report);
    EXPECT_EQ(after.columns, before.columns);
    // The panel and the list are drawn: more than a blank panel's one or two colours in each.
    const Picture picture = Capture(m_frame->m_hWnd, "saved-default-page-again");
    for (const CRect& part : {after.panel, after.ticks}) {
        CRect box = part;
        box.OffsetRect(RectIn(&after.tick->m_screen, m_frame).TopLeft());
        EXPECT_GT(picture.ColoursIn(box), 3) << "nothing drawn at " << box.left << "," << box.top;
    }
}

// The start page across a restart: four charts, the top-right one unlinked and switched to 人民币黄金 from its product
// drop-down, the top-left one at 15 minutes from its period drop-down, the bottom-left one at 7 minutes with RSI;
// System -> Exit; the next start shows each chart as it was left (a linked chart's product is the quote list's own
// pick). The tick view is folded, so that the top-right chart's title bar has room for its link box.
TEST_F(SavedPageOnX, TheStartPageComesBackAsLeftAfterARestart) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(FoldTheTickViewBeforeTheLogin());
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(ArrangeCharts(kFourChartsCommand, 4));
    const std::vector<CKLineView*> charts = ChartsInReadingOrder(m_frame);
    CKLineView* topLeft = charts[0];
    CKLineView* topRight = charts[1];
    CKLineView* bottomLeft = charts[2];

    // The top-right chart unlinked with its title bar's link box, then 人民币黄金 from its product drop-down.
    ASSERT_NE(topRight->m_nStateWord, 0);
    ASSERT_NO_FATAL_FAILURE(ClickTitleBox(topRight->m_title.m_link.button));
    ASSERT_TRUE(PumpUntil([&] { return topRight->m_nStateWord == 0; }, 3000)) << "the link box did not unlink";
    int cnhGold = 0;
    CReportView* report = FirstQuoteList(m_frame);
    ASSERT_NE(report, nullptr);
    CGridCtrl* grid = report->m_gridManager.GetGrid();
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (int r = grid->GetFixedRowCount(); r < grid->GetRowCount(); ++r)
                for (int c = 0; c < grid->GetColumnCount(); ++c)
                    if (const CString name = grid->GetItemText(r, c);
                        name == CString(u"人民币黄金") || name == CString(u"人民幣黃金"))
                        cnhGold = report->m_gridManager.CodeOfRow(r);
            return cnhGold > 0;
        },
        10000))
        << "no row of 人民币黄金";
    {
        MenuChooser chooser(static_cast<UINT>(cnhGold));
        ASSERT_NO_FATAL_FAILURE(ClickTitleBox(topRight->m_title.m_product.button));
        ASSERT_TRUE(PumpUntil([&] { return chooser.chosen && !menuimpl::IsMenuOpen(); }, 5000)) << "no product menu";
    }
    ASSERT_TRUE(PumpUntil([&] { return topRight->m_nCodeId == cnhGold; }, 5000)) << "the product did not change";
    ASSERT_NE(topLeft->m_nCodeId, cnhGold) << "the linked charts followed an unlinked one";

    // The top-left chart at 15 minutes from its drop-down; the bottom-left one at 7 minutes with RSI.
    ASSERT_NO_FATAL_FAILURE(ChoosePeriodFromBox(topLeft, kBox15Minutes));
    ASSERT_EQ(topLeft->m_kline.m_nPeriod, PERIOD_MIN15);
    PickCustomMinutes(bottomLeft, 7);
    bottomLeft->SelectIndicatorByName(u"RSI");
    PumpFor(300);
    const std::string left = DescribeAll(m_frame, true);
    ASSERT_NE(left.find("unlinked, code " + std::to_string(topRight->m_nCodeId)), std::string::npos) << left;
    Capture(m_frame->m_hWnd, "start-page-left");

    ASSERT_TRUE(ExitProgram()) << "the program did not close";
    std::string output;
    EXPECT_EQ(RunSecondProgram(kStartPageSecondRun, "StartPageSecondRun.*", output), 0) << output;
    const std::size_t at = output.find("[start]\n");
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.substr(at + 8, output.find("[end]", at) - at - 8), left) << output;
}

// The second run of the test above (skipped unless that test starts it): each chart of the start page.
TEST(StartPageSecondRun, ShowsEachChartAsLeft) {
    if (!std::getenv(kStartPageSecondRun))
        GTEST_SKIP() << "run by SavedPageOnX.TheStartPageComesBackAsLeftAfterARestart";
    CMainFrame* frame = StartAndLogInAgain();
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(WaitForTheListsPicks(frame, 4));
    std::printf("[start]\n%s[end]\n", DescribeAll(frame, true).c_str());
    std::fflush(stdout);
    Capture(frame->m_hWnd, "start-page-second-run");
    StopSpeedTests();
}

} // namespace saved_page

namespace saved_page {
namespace {

// The horizontal lines of a chart's K-line pane: the prices its drawing list holds, how many of them are drawn on
// screen (a row of the line's colour across most of the plot), and the prices its drawing file holds.
struct Lines {
    std::vector<float> listed;
    int shown = 0;
    std::vector<float> file;
};

Lines LinesOf(CKLineView* chart) {
    Lines lines;
    const CKlineDrawLayer& layer = chart->m_klineLayers[0];
    for (const auto& o : layer.Objects())
        lines.listed.push_back(o->m_begin.fPrice);
    DrawLineList read;
    DrawLineReadReport report;
    ReadDrawLineFile(layer.GetChartKind()->GetFilePath(0), read, report);
    for (const auto& o : read)
        lines.file.push_back(o->m_begin.fPrice);
    chart->m_screen.UpdateWindow();
    PumpFor(150);
    Picture p;
    CaptureWindowPixels(chart->m_screen.m_hWnd, p.pixels, p.width, p.height);
    const RECT plot = layer.GetChartKind()->GetPlotRect(0);
    for (const CDrawLineHitZone& z : layer.GetPainter()->GetZones()) {
        if (z.nType != 1)
            continue;
        const POINT left = chart->m_screen.WndToClient(&chart->m_kline, POINT{plot.left + 1, z.pt1.y});
        const int width = plot.right - plot.left - 2;
        if (p.Count(CRect(left.x, left.y, left.x + width, left.y + 1), z.crColor) > width / 2)
            ++lines.shown;
    }
    return lines;
}

// Prices as the file keeps them (six decimals): a list read back from the file equals the one drawn.
bool SamePrices(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > 1e-3f * std::max(1.0f, std::abs(a[i])))
            return false;
    return true;
}

std::string Describe(const std::vector<float>& prices) {
    std::string text;
    for (float price : prices) {
        char one[32];
        std::snprintf(one, sizeof one, "%.3f ", static_cast<double>(price));
        text += one;
    }
    return "[" + text + "]";
}

std::string Describe(const Lines& lines) {
    return "chart " + Describe(lines.listed) + " shown " + std::to_string(lines.shown) + " file " +
           Describe(lines.file);
}

// The K-line chart of a page has bars to draw on.
bool HasBars(CKLineView* chart) {
    return PumpUntil(
        [&] { return chart->GetChartKind() == 0 && chart->m_kline.m_bData && chart->m_kline.m_bars.nVisible > 0; },
        20000);
}

class PageDrawingsOnX : public SavedPageOnX {
protected:
    CPoint OnScreen(CKLineView* chart, int x, int y) {
        const POINT c = chart->m_screen.WndToClient(&chart->m_kline, POINT{x, y});
        CPoint s(c.x, c.y);
        chart->m_screen.ClientToScreen(&s);
        return s;
    }
    // The pointer to a point of the K-line pane, coming from beside it as a hand does.
    void MoveOnChart(CKLineView* chart, int x, int y) {
        for (const CPoint at : {OnScreen(chart, x - 4, y + 3), OnScreen(chart, x, y)}) {
            ASSERT_TRUE(xdisplay::Xdotool("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y)));
            PumpFor(150);
        }
    }
    // A horizontal line placed with the palette's tool at a share of the plot's height; its price as listed.
    float DrawLineAt(CKLineView* chart, double share) {
        const RECT plot = chart->m_klineLayers[0].GetChartKind()->GetPlotRect(0);
        const int before = chart->m_klineLayers[0].GetCount();
        chart->PostMessage(WM_COMMAND, DrawCommandOfTool(1), 0); // as the palette's button arms it
        PumpFor(150);
        MoveOnChart(chart, (plot.left + plot.right) / 2, plot.top + static_cast<int>((plot.bottom - plot.top) * share));
        EXPECT_TRUE(xdisplay::Xdotool("click 1"));
        PumpUntil([&] { return chart->m_klineLayers[0].GetCount() == before + 1; }, 3000);
        const auto& objects = chart->m_klineLayers[0].Objects();
        EXPECT_EQ(static_cast<int>(objects.size()), before + 1) << "no line placed";
        return objects.empty() ? 0.0f : objects.back()->m_begin.fPrice;
    }
    // The line at a price erased with its right-click menu's delete.
    void EraseLine(CKLineView* chart, float price) {
        const CKlineDrawLayer& layer = chart->m_klineLayers[0];
        int y = -1;
        for (const auto& o : layer.Objects())
            if (o->m_begin.fPrice == price)
                y = o->m_pt1.y;
        ASSERT_GE(y, 0) << "no line at " << price;
        const RECT plot = layer.GetChartKind()->GetPlotRect(0);
        ASSERT_NO_FATAL_FAILURE(MoveOnChart(chart, (plot.left + plot.right) / 2 + 30, y));
        MenuChooser chooser(kDrawCmdDeleteSelected);
        ASSERT_TRUE(xdisplay::Xdotool("click 3"));
        ASSERT_TRUE(PumpUntil([&] { return chooser.chosen; }, 5000)) << "no delete in the line's menu";
        PumpFor(300);
    }
    // 系统 -> 系统页面, then the page chosen again from a chart's saved-pages menu; its first chart with bars.
    CKLineView* SystemPageThenReopen(const char* name) {
        EXPECT_TRUE(ChooseFromSystemMenu(m_frame, kSystemPageCommand));
        PumpUntil([&] { return m_frame->GetMainView()->m_strPageName != CString(name); }, 5000);
        PumpFor(500);
        ReopenPage(m_frame, name);
        std::vector<CKLineView*> charts = ChartsInReadingOrder(m_frame);
        if (charts.empty() || !HasBars(charts.front()))
            return nullptr;
        PumpFor(300);
        return charts.front();
    }
    void Save(const char* name) {
        SavePageAnswer answer(name, false);
        ASSERT_TRUE(SavePage(answer)) << "the page manager stayed open";
        ASSERT_GE(PageIndex(name), 0) << name << " was not saved";
    }
};

} // namespace

// A page saved with a weekly chart and no line; a line drawn; the system page, then the page again: the chart shows
// the line its file holds, and a second line joins it in the file. That page saved again as a second page with both
// lines; the first line erased; the system page, then the second page: only the line the file still holds is shown,
// and the next line drawn is written beside it, the erased one never back. After a restart each page shows the file.
TEST_F(PageDrawingsOnX, APagesChartShowsItsDrawingFileAndNeverWritesAnOlderCopyBack) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    CKLineView* chart = ChartsInReadingOrder(m_frame).front();
    ASSERT_NO_FATAL_FAILURE(ChoosePeriodFromBox(chart, kBoxWeek));
    ASSERT_TRUE(HasBars(chart));
    const int code = chart->m_nCodeId;
    ASSERT_NO_FATAL_FAILURE(Save("D137"));

    const float first = DrawLineAt(chart, 0.25);
    ASSERT_TRUE(SamePrices(LinesOf(chart).file, {first})) << Describe(LinesOf(chart));

    chart = SystemPageThenReopen("D137");
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->m_nCodeId, code);
    ASSERT_EQ(chart->m_kline.m_nPeriod, PERIOD_WEEK);
    Lines now = LinesOf(chart);
    EXPECT_TRUE(SamePrices(now.listed, {first}) && now.shown == 1)
        << "the line of the file is not shown: " << Describe(now);
    const float second = DrawLineAt(chart, 0.5);
    now = LinesOf(chart);
    EXPECT_TRUE(SamePrices(now.file, {first, second})) << "the file lost a line: " << Describe(now);
    Capture(m_frame->m_hWnd, "page-drawings-reopened");

    ASSERT_NO_FATAL_FAILURE(Save("DR1"));
    ASSERT_NO_FATAL_FAILURE(EraseLine(chart, first));
    ASSERT_TRUE(SamePrices(LinesOf(chart).file, {second})) << Describe(LinesOf(chart));

    chart = SystemPageThenReopen("DR1");
    ASSERT_NE(chart, nullptr);
    now = LinesOf(chart);
    EXPECT_TRUE(SamePrices(now.listed, {second}) && now.shown == 1) << "an erased line came back: " << Describe(now);
    const float third = DrawLineAt(chart, 0.75);
    now = LinesOf(chart);
    EXPECT_TRUE(SamePrices(now.file, {second, third})) << "the page's copy was written: " << Describe(now);
    const std::string file = Describe(now.file);
    Capture(m_frame->m_hWnd, "page-drawings-second-page");

    ASSERT_TRUE(ExitProgram()) << "the program did not close";
    std::string output;
    EXPECT_EQ(RunSecondProgram(kPageDrawingsSecondRun, "PageDrawingsSecondRun.*", output), 0) << output;
    for (const char* name : {"D137", "DR1"})
        EXPECT_NE(output.find(std::string("[") + name + "] same=1 shown=2 file=" + file + "\n"), std::string::npos)
            << name << "\n"
            << output;
}

// The second run of the test above (skipped unless that test starts it): each page chosen from the charts' menu, its
// first chart's lines against its drawing file.
TEST(PageDrawingsSecondRun, ShowsTheDrawingFileOnEachPage) {
    if (!std::getenv(kPageDrawingsSecondRun))
        GTEST_SKIP() << "run by PageDrawingsOnX.APagesChartShowsItsDrawingFileAndNeverWritesAnOlderCopyBack";
    CMainFrame* frame = StartAndLogInAgain();
    ASSERT_NE(frame, nullptr);
    ASSERT_NO_FATAL_FAILURE(WaitForTheListsPicks(frame, 1));
    for (const char* name : {"D137", "DR1"}) {
        ReopenPage(frame, name);
        CKLineView* chart = ChartsInReadingOrder(frame).front();
        HasBars(chart);
        PumpFor(300);
        const Lines lines = LinesOf(chart);
        std::printf("[%s] same=%d shown=%d file=%s\n", name, SamePrices(lines.listed, lines.file) ? 1 : 0, lines.shown,
                    Describe(lines.file).c_str());
    }
    std::fflush(stdout);
    StopSpeedTests();
}

} // namespace saved_page

namespace saved_page {
namespace {

// The second run's start page: its charts in reading order, and how many there are.
std::string DescribeStart(CMainFrame* frame) {
    return std::to_string(ChartViews(frame).size()) + " charts\n" + DescribeAll(frame, true);
}

class StartPageChartsOnX : public SavedPageOnX {
protected:
    // System -> Exit, then a second program on the folder: its start page as DescribeStart gives it.
    std::string StartPageAfterARestart() {
        if (!ExitProgram())
            return "(the program did not close)";
        std::string output;
        EXPECT_EQ(RunSecondProgram(kStartPageChartsSecondRun, "StartPageChartsSecondRun.*", output), 0) << output;
        const std::size_t at = output.find("[start]\n");
        if (at == std::string::npos)
            return output;
        return output.substr(at + 8, output.find("[end]", at) - at - 8);
    }
};

} // namespace

// Four charts, the bottom-right one closed with Ctrl+F4 and the top-left one set to 15 minutes from its drop-down:
// after a restart the start page has the three charts as they were left, not the four of the chart mode.
TEST_F(StartPageChartsOnX, AStartPageOfThreeChartsComesBackAsLeft) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(ArrangeCharts(kFourChartsCommand, 4));
    ClickIntoChart(ChartsInReadingOrder(m_frame)[3]);
    ASSERT_TRUE(xdisplay::Xdotool("key ctrl+F4"));
    ASSERT_TRUE(PumpUntil([&] { return ChartViews(m_frame).size() == 3; }, 5000)) << "Ctrl+F4 closed no chart";
    ASSERT_NO_FATAL_FAILURE(ChoosePeriodFromBox(ChartsInReadingOrder(m_frame)[0], kBox15Minutes));
    PumpFor(300);
    const std::string left = DescribeStart(m_frame);
    Capture(m_frame->m_hWnd, "start-page-three-charts");
    EXPECT_EQ(StartPageAfterARestart(), left);
}

// One chart split side by side from 窗口 -> 垂直拆分; a click into the empty pane the split leaves and 窗口 -> K线图 put
// a chart there, set to 15 minutes from its drop-down: after a restart the start page has both charts as left.
TEST_F(StartPageChartsOnX, AChartPutIntoTheEmptyPaneOfASplitComesBackAsLeft) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    LogInAndWaitForDictionary();
    if (HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(ArrangeCharts(kOneChartCommand, 1));
    CKLineView* first = ChartViews(m_frame).front();
    ClickIntoChart(first);
    ASSERT_TRUE(PumpUntil([&] { return IBusinessWnd::GetActiveBusinessWnd() == first; }, 3000));
    ASSERT_TRUE(ChooseFromMenuBar(m_frame, kWindowPopup, kSplitSideBySideCommand)) << "no 垂直拆分 in 窗口";
    std::vector<IBusinessWnd*> empty;
    ASSERT_TRUE(PumpUntil(
        [&] {
            empty.clear();
            CBusinessWndTree::CollectWndsOfType(m_frame->GetMainView()->GetRoot(), 0, empty);
            return empty.size() == 1;
        },
        5000))
        << "the split left no empty pane";
    PumpFor(300);
    CRect pane;
    empty.front()->GetWindowRect(&pane);
    Capture(m_frame->m_hWnd, "start-page-split-empty-pane");
    ASSERT_TRUE(xdisplay::ClickWithThePointer(pane.CenterPoint()));
    ASSERT_TRUE(PumpUntil([&] { return IBusinessWnd::GetActiveBusinessWnd() == empty.front(); }, 3000))
        << "a click did not make the empty pane the active window";
    ASSERT_TRUE(ChooseFromMenuBar(m_frame, kWindowPopup, kKLineCommand)) << "no K线图 in 窗口";
    ASSERT_TRUE(PumpUntil([&] { return ChartViews(m_frame).size() == 2; }, 5000)) << "K线图 put no chart in the pane";
    PumpFor(500);
    CKLineView* second = nullptr;
    for (CKLineView* chart : ChartViews(m_frame))
        if (chart != first)
            second = chart;
    ASSERT_NE(second, nullptr);
    CRect taken;
    second->GetWindowRect(&taken);
    EXPECT_EQ(taken, pane) << "the chart is not where the empty pane was";
    EXPECT_EQ(second->GetChartKind(), 0);
    ASSERT_NO_FATAL_FAILURE(ChoosePeriodFromBox(second, kBox15Minutes));
    ASSERT_EQ(second->m_kline.m_nPeriod, PERIOD_MIN15);
    PumpFor(300);
    const std::string left = DescribeStart(m_frame);
    Capture(m_frame->m_hWnd, "start-page-split-two-charts");
    EXPECT_EQ(StartPageAfterARestart(), left);
}

// The second run of the tests above (skipped unless one of them starts it): the start page's charts.
TEST(StartPageChartsSecondRun, ShowsTheChartsAsLeft) {
    if (!std::getenv(kStartPageChartsSecondRun))
        GTEST_SKIP() << "run by StartPageChartsOnX";
    CMainFrame* frame = StartAndLogInAgain();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !ChartViews(frame).empty(); }, 10000));
    ASSERT_TRUE(PumpUntil([] { return CTradeData::GetInstance()->IsMarketDictionaryReady(); }, 20000));
    PumpFor(static_cast<int>(CReportView::kDictionaryTimerMs) + 500);
    std::printf("[start]\n%s[end]\n", DescribeStart(frame).c_str());
    std::fflush(stdout);
    Capture(frame->m_hWnd, "start-page-charts-second-run");
    StopSpeedTests();
}

} // namespace saved_page
