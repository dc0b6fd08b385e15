// The chart host's context menus and commands: what the K-line menu ticks and offers, the indicator menu of a
// selected curve, pane counts, period cycling, the switches the menu toggles, the drawing-tool numbers and the
// parameters of a clicked indicator.

#include "HostTestSupport.h"
#include "core/UserUsageHabit.h"
#include "marketdata/State.h"
#include "platform/CommandBars.h"
#include "src/frame/FrameTestSupport.h"
#include "frame/QDToolBar.h"
#include "formula/FormularContent.h"
#include "formula_ui/KlineDlgChangeIndexParam.h"
#include "core/LangPublic.h"
#include "support/WhenModal.h"
#include "ui/skin/DlgMessage.h"

using namespace hosttest;

namespace {

class HostCommandTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        UseProgramTexts();
        FileBars(kCode, PERIOD_DAY, WaveRows(kStart - 200 * 86400, 86400, 120));
    }
};

// The commands of a built pop-up and its sub-menus, with their check marks.
struct MenuItems {
    std::map<UINT, bool> checked;
    int popups = 0;
    void Read(CMenu* pMenu) {
        for (int i = 0; i < pMenu->GetMenuItemCount(); ++i) {
            if (CMenu* sub = pMenu->GetSubMenu(i)) {
                ++popups;
                Read(sub);
                continue;
            }
            const UINT id = pMenu->GetMenuItemID(i);
            if (id != 0)
                checked[id] = (pMenu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0;
        }
    }
    bool Has(UINT id) const { return checked.count(id) != 0; }
    bool Ticked(UINT id) const { return Has(id) && checked.at(id); }
};

MenuItems BuildMenu(CKLineView& view) {
    MenuItems items;
    CMenu menu;
    if (menu.Attach(view.BuildContextMenu()))
        items.Read(&menu);
    return items;
}

} // namespace

TEST_F(HostCommandTest, KLineMenuOffersAndTicksWhatTheChartShows) {
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    const MenuItems items = BuildMenu(v);
    ASSERT_FALSE(items.checked.empty());
    // Entries the view puts in, and the ones it takes out.
    for (UINT id : {8000u, 8001u, 8002u, 8003u, 8004u, 8006u, 8007u, 8008u, 50232u})
        EXPECT_TRUE(items.Has(id)) << id;
    for (UINT id : {33347u, 33380u, 33443u, 33442u, 33329u, 33330u})
        EXPECT_FALSE(items.Has(id)) << id;
    EXPECT_TRUE(items.Ticked(32896)); // the day
    EXPECT_TRUE(items.Ticked(33233));
    EXPECT_TRUE(items.Ticked(33471));  // candlesticks
    EXPECT_TRUE(items.Ticked(50232));  // strip shown
    EXPECT_FALSE(items.Ticked(33349)); // no linkage
    EXPECT_TRUE(items.Ticked(8006 + static_cast<UINT>(CUserUsageHabit::GetInstance()->m_nChartMode)));

    // A selected curve gives the indicator menu instead.
    v.m_kline.m_pSelSeries = v.m_kline.m_subSeries[0].get();
    ASSERT_FALSE(v.m_kline.GetSelectedObjectName().IsEmpty());
    const MenuItems curve = BuildMenu(v);
    EXPECT_TRUE(curve.Has(33415));
    EXPECT_TRUE(curve.Has(33416));
    EXPECT_TRUE(curve.Has(33417));
    EXPECT_FALSE(curve.Has(8000));
}

TEST_F(HostCommandTest, PeriodTickCommands) {
    struct Case {
        int period;
        UINT command;
    };
    const Case cases[] = {{PERIOD_MIN1, 32891},     {PERIOD_MIN3, 50243},   {PERIOD_MIN5, 32890},
                          {PERIOD_HOUR4, 50245},    {PERIOD_MONTH, 32898},  {PERIOD_NDAYS, 32899},
                          {PERIOD_NMINUTES, 32899}, {PERIOD_NHOURS, 32899}, {PERIOD_YEAR, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CKLineView::PeriodTickCommand(c.period), c.command) << c.period;
    HostedView h(800, 500);
    h.Show(kCode);
    h.view->m_kline.SetPeriod(PERIOD_YEAR, FALSE);
    const MenuItems items = BuildMenu(*h.view);
    for (const auto& [id, ticked] : items.checked) {
        if (ticked) {
            EXPECT_TRUE(id < 32888 || id > 32899) << id; // no period item for the year
        }
    }
}

// Five panes on the K-line chart are kept as the view count of all three charts of the slot.
TEST_F(HostCommandTest, PaneCountCommandStoresTheCountForEveryChart) {
    HostedView h(800, 500, 2);
    h.Show(kCode);
    h.view->SendMessage(WM_COMMAND, 33328, 0);
    EXPECT_EQ(h.view->m_kline.GetPaneCount(), 5);
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    EXPECT_EQ(habit->LoadKLineViewCount(2), 5);
    EXPECT_EQ(habit->LoadFenshiViewCount(2), 5);
    EXPECT_EQ(habit->LoadTickViewCount(2), 5);
}

// 32971 and 33479 walk the in-cycle entries of the period list, wrapping; code 0 is the tick chart.
TEST_F(HostCommandTest, PeriodCyclingWrapsAndCodeZeroSwitchesToTicks) {
    std::vector<PeriodEntry>& list = CConfig::GetInstance()->m_vecPeriods;
    const std::vector<PeriodEntry> saved = list;
    list = {{0, 1, u"tick"}, {PERIOD_MIN5, 1, u"5"}, {PERIOD_MIN15, 0, u"15"}, {PERIOD_DAY, 1, u"day"}};
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    v.m_kline.SetPeriod(PERIOD_MIN5, FALSE);
    v.SendMessage(WM_COMMAND, 33479, 0); // next: 15 is out of the cycle, the day comes
    EXPECT_EQ(v.m_kline.m_nPeriod, PERIOD_DAY);
    v.SendMessage(WM_COMMAND, 33479, 0); // wraps to code 0: the tick chart
    EXPECT_EQ(v.GetChartKind(), 2);
    v.SendMessage(WM_COMMAND, 33479, 0); // from the tick chart on to 5 minutes on the K-line chart
    EXPECT_EQ(v.GetChartKind(), 0);
    EXPECT_EQ(v.m_kline.m_nPeriod, PERIOD_MIN5);
    v.SendMessage(WM_COMMAND, 32971, 0); // previous of 5 minutes wraps back to code 0
    EXPECT_EQ(v.GetChartKind(), 2);
    list.clear();
    v.SendMessage(WM_COMMAND, 32971, 0); // an empty list changes nothing
    EXPECT_EQ(v.GetChartKind(), 2);
    list = saved;
}

// A period command marks its button on the main tool bar as the current one.
TEST_F(HostCommandTest, PeriodCommandsMarkTheToolBarButton) {
    CBarFrameWnd& frame = *new CBarFrameWnd; // deletes itself with its window
    frame.Create(nullptr, u"frame", WS_POPUP, CRect(0, 0, 1000, 200));
    {
        CQDToolBar bar;
        ASSERT_TRUE(bar.Create(&frame));
        const UINT buttons[] = {32891, 32890, 32896, 32897};
        bar.SetButtons(buttons, 4);
        HostedView h(800, 500);
        h.Show(kCode);
        const std::pair<UINT, int> cases[] = {{32896, 2}, {32890, 1}, {50244, -1}, {32897, 3}};
        for (const auto& [command, index] : cases) {
            SCOPED_TRACE(command);
            h.view->SendMessage(WM_COMMAND, command, 0);
            EXPECT_EQ(bar.GetCurrentIndex(), index);
        }
    }
    frame.DestroyWindow();
}

// The position toggle keeps 20 empty bar slots on the shown K-line or tick chart only.
TEST_F(HostCommandTest, RightBlankActsOnTheShownKLineOrTickChart) {
    struct Case {
        int kind;
        int kline, tick; // the blank slots after SetRightBlank(FALSE)
        int tickOn;      // after SetRightBlank(TRUE): a tick chart holding no ticks keeps no blank
    };
    const Case cases[] = {{0, 0, 20, 20}, {1, 20, 20, 20}, {2, 20, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        HostedView h(800, 500);
        h.Show(kCode);
        h.view->SwitchChart(c.kind);
        h.view->SetRightBlank(FALSE);
        EXPECT_EQ(h.view->m_kline.m_nRightBlank, c.kline);
        EXPECT_EQ(h.view->m_tick.m_nRightBlank, c.tick);
        h.view->SetRightBlank(TRUE);
        EXPECT_EQ(h.view->m_kline.m_nRightBlank, 20);
        EXPECT_EQ(h.view->m_tick.m_nRightBlank, c.tickOn);
    }
}

// Toggles: 8001 twice gives the candles back; the strip, title and linkage commands flip their flags.
TEST_F(HostCommandTest, SwitchCommandsToggleBackAndForth) {
    HostedView h(800, 500, 3);
    h.Show(kCode);
    CKLineView& v = *h.view;
    CConfig* config = CConfig::GetInstance();
    const int hollow = config->m_nIntSettings[17];
    v.SendMessage(WM_COMMAND, 8001, 0);
    EXPECT_NE(config->m_nIntSettings[17], hollow);
    v.SendMessage(WM_COMMAND, 8001, 0);
    EXPECT_EQ(config->m_nIntSettings[17], hollow);

    struct Toggle {
        UINT command;
        int* flag;
    };
    const Toggle toggles[] = {{50232, &v.m_nStripFlag}, {33351, &v.m_nTitleFlag}, {33349, &v.m_nStateWord}};
    for (const Toggle& t : toggles) {
        SCOPED_TRACE(t.command);
        const int before = *t.flag;
        v.SendMessage(WM_COMMAND, t.command, 0);
        EXPECT_NE(*t.flag, before);
        v.SendMessage(WM_COMMAND, t.command, 0);
        EXPECT_EQ(*t.flag, before);
    }
    EXPECT_EQ(config->m_nIntSettings[20], v.m_nStripFlag);
    v.SendMessage(WM_COMMAND, 33349, 0);
    EXPECT_TRUE(CUserUsageHabit::GetInstance()->GetChartSlotBool(3, u"Linkage", false));
}

TEST_F(HostCommandTest, DrawingToolNumbersOfThePaletteCommands) {
    struct Case {
        UINT command;
        int tool;
    };
    const Case cases[] = {{697, 34}, {698, -1}, {700, 0},  {708, 27}, {718, 22},
                          {719, -2}, {720, 19}, {726, 33}, {727, -2}, {696, -2}};
    for (const Case& c : cases)
        EXPECT_EQ(CKLineView::DrawToolOfCommand(c.command), c.tool) << c.command;
    HostedView h(800, 500);
    h.Show(kCode);
    h.view->SendMessage(WM_COMMAND, 709, 0);
    EXPECT_EQ(CKlineDrawLayer::s_nCurrentTool, 5);
    CKlineDrawLayer::s_nCurrentTool = -1;
}

// The fixed indicator commands put their indicator on the K-line chart.
TEST_F(HostCommandTest, FixedIndicatorCommandSelectsTheIndicator) {
    HostedView h(800, 500);
    h.Show(kCode);
    h.view->SendMessage(WM_COMMAND, 33256, 0); // RSI
    std::vector<CString> names;
    bool found = false;
    for (const auto& s : h.view->m_kline.m_subSeries)
        found = found || s->m_strName == CString(u"RSI");
    h.view->m_kline.GetMainIndicators(names);
    for (const CString& n : names)
        found = found || n == CString(u"RSI");
    EXPECT_TRUE(found);
}

namespace {

// Puts the definition's per-period values back when the test ends (the store outlives the test).
class MacdValuesKept {
public:
    explicit MacdValuesKept(CFormularContent& f) : m_f(f), m_values(f.m_arrPeriodValue) {}
    ~MacdValuesKept() { m_f.m_arrPeriodValue = m_values; }

private:
    CFormularContent& m_f;
    std::vector<FLOAT11> m_values;
};

// Answers the indicator parameters dialog as a person would: notes its caption, clicks into the first value,
// types VALUE and clicks OK.
class ParamsAnswer : public CWnd {
public:
    explicit ParamsAnswer(const char* value) : m_value(value) {
        CreateEx(0, nullptr, u"params answer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 20, nullptr);
    }
    ~ParamsAnswer() override {
        if (m_hWnd)
            DestroyWindow();
    }
    CString caption;
    bool answered = false;

protected:
    void OnTimer(UINT_PTR) override {
        auto* dlg = dynamic_cast<CKlineDlgChangeIndexParam*>(CWnd::GetActiveWindow());
        if (answered || dlg == nullptr)
            return;
        answered = true;
        dlg->GetWindowText(caption);
        const auto click = [](CWnd& control) {
            CRect rc;
            control.GetWindowRect(&rc);
            SimulateMouseInput(WM_MOUSEMOVE, rc.CenterPoint());
            SimulateMouseInput(WM_LBUTTONDOWN, rc.CenterPoint());
            SimulateMouseInput(WM_LBUTTONUP, rc.CenterPoint());
            PumpFor(20);
        };
        click(dlg->m_edits[0]);
        for (const char* c = m_value; *c; ++c) {
            SimulateKeyInput(static_cast<UINT>(*c), TRUE);
            SimulateKeyInput(static_cast<UINT>(*c), FALSE);
        }
        PumpFor(20);
        click(dlg->m_btnOk);
    }

private:
    const char* m_value;
};

} // namespace

// A click on a sub-pane indicator's name opens its parameters for the chart's period, named in the caption; a
// value typed there and OK change the title and the curve of that period at once (without ticking all periods).
TEST_F(HostCommandTest, IndicatorParametersApplyToTheShownPeriodAtOnce) {
    SetFormulaPeriodKeys(CConfig::GetChartPeriodKeys());
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    IBusinessWnd::SetActiveBusinessWnd(&v);
    CKLineWnd& chart = v.m_kline;
    ASSERT_EQ(chart.m_nPeriod, PERIOD_DAY);
    int pane = -1;
    for (int p = 1; p < CKLineWnd::kPaneCount && pane < 0; ++p)
        if (chart.m_panes[static_cast<std::size_t>(p)]->bVisible && chart.m_subSeries[static_cast<std::size_t>(p - 1)]->m_strName == u"MACD")
            pane = p;
    ASSERT_GT(pane, 0) << "no MACD pane";
    CIndicatorSeries& macd = *chart.m_subSeries[static_cast<std::size_t>(pane - 1)];
    ASSERT_EQ(chart.SeriesTitle(macd), CString(u"MACD(12,26,9)"));
    CFormularContent* definition = CData::GetInstance()->m_kline.FindFormula(u"MACD");
    ASSERT_NE(definition, nullptr);
    const MacdValuesKept kept(*definition);
    // The first line's value at the last bar, computed with the short average of 12 bars.
    const auto lastValue = [&] {
        const ARRAY_BE& line = macd.m_result.lines[0].m_series;
        return line.m_pValues && line.m_nEnd > 0 ? line.m_pValues[line.m_nEnd] : 0.0;
    };
    ASSERT_GT(macd.m_result.nLineCount, 0);
    const double before = lastValue();
    RECT name{};
    for (const TitleLabel& label : chart.m_panes[static_cast<std::size_t>(pane)]->titleButtons)
        if (label.bIsName)
            name = label.rect;
    ASSERT_LT(name.left, name.right);
    CPoint at = v.m_screen.WndToClient(&chart, POINT{(name.left + name.right) / 2, (name.top + name.bottom) / 2});
    v.m_screen.ClientToScreen(&at);

    ParamsAnswer answer("20");
    SimulateMouseInput(WM_MOUSEMOVE, at);
    SimulateMouseInput(WM_LBUTTONDOWN, at);
    SimulateMouseInput(WM_LBUTTONUP, at);
    ASSERT_TRUE(PumpUntil([&] { return answer.answered; }, 5000)) << "no parameters dialog";
    PumpFor(100);
    EXPECT_EQ(answer.caption, u"MACD" + LoadResText(4747) + u"(" + LoadResText(2028) + u")");
    EXPECT_EQ(chart.SeriesTitle(macd), CString(u"MACD(20,26,9)"));
    ASSERT_GT(macd.m_result.nLineCount, 0);
    EXPECT_NE(lastValue(), before) << "the curve is computed with the new value";
    IBusinessWnd::SetActiveBusinessWnd(nullptr);
    SetFormulaPeriodKeys({});
}

// The indicator tab strip is each chart's own setting: deleting a chart's last lower-pane indicator (33415, answered
// yes) deletes the indicator and leaves the strip on that chart, in the configuration and on a chart made afterwards;
// a strip turned off with one chart's 指标栏 stays off there and on there through a relayout and a configuration
// change (the candle commands' code 16), and the other chart keeps its own.
TEST_F(HostCommandTest, TheTabStripIsTheChartsOwnNeverASideEffectOfADeletion) {
    CConfig* config = CConfig::GetInstance();
    config->m_nIntSettings[20] = 1;
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineView& v = *h.view;
    CKLineWnd& kline = v.m_kline;
    ASSERT_EQ(v.m_nStripFlag, 1);
    const auto visibleSubPanes = [&] {
        int n = 0;
        for (int p = 1; p < CKLineWnd::kPaneCount; ++p)
            n += kline.m_panes[static_cast<std::size_t>(p)]->bVisible ? 1 : 0;
        return n;
    };
    while (visibleSubPanes() > 0) {
        int pane = 1;
        while (!kline.m_panes[static_cast<std::size_t>(pane)]->bVisible)
            ++pane;
        const int before = visibleSubPanes();
        kline.m_pSelSeries = kline.m_subSeries[static_cast<std::size_t>(pane - 1)].get();
        kline.m_nSelPane = pane;
        WhenModal<CDlgMessage> yes([](CDlgMessage& box) { box.EndDialog(MSGBOX_FIRST); });
        v.SendMessage(WM_COMMAND, 33415, 0);
        ASSERT_EQ(yes.runs, 1) << "the deletion asked nothing";
        ASSERT_EQ(visibleSubPanes(), before - 1) << "the indicator was not deleted";
        EXPECT_EQ(v.m_nStripFlag, 1) << "a deletion turned the chart's tab strip off";
        EXPECT_TRUE(IsShownOnScreen(v.m_screen, &v.m_tabStrip));
    }
    EXPECT_EQ(config->m_nIntSettings[20], 1) << "a deletion turned the strip off for charts made afterwards";
    HostedView later(800, 500);
    later.Show(kCode);
    EXPECT_EQ(later.view->m_nStripFlag, 1);
    EXPECT_TRUE(IsShownOnScreen(later.view->m_screen, &later.view->m_tabStrip));

    later.view->SendMessage(WM_COMMAND, 50232, 0); // its 指标栏
    ASSERT_EQ(later.view->m_nStripFlag, 0);
    for (CKLineView* chart : {&v, later.view}) {
        chart->MoveWindow(0, 0, 780, 480);
        chart->OnDataNotify(KLV_CODE_CONFIG, 0);
    }
    EXPECT_EQ(v.m_nStripFlag, 1) << "another chart's 指标栏 turned this chart's strip off";
    EXPECT_TRUE(IsShownOnScreen(v.m_screen, &v.m_tabStrip));
    EXPECT_EQ(later.view->m_nStripFlag, 0) << "a relayout brought back the strip the trader turned off";
    EXPECT_FALSE(IsShownOnScreen(later.view->m_screen, &later.view->m_tabStrip));
}
