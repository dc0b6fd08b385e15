// The indicator tab strip: which definitions each mode offers, how many tabs fit, what a click hits and what
// a click on a tab does to the K-line chart and the slot's pane counts.

#include "HostTestSupport.h"
#include "charts/drawing/DrawTools.h"
#include "charts/drawing/KlineDrawLine.h"
#include "core/LangPublic.h"
#include "formula/FormularContent.h"
#include "marketdata/State.h"
#include "src/frame/FrameTestSupport.h"

using namespace hosttest;

namespace {

class TabStripTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        FileBars(kCode, PERIOD_DAY, WaveRows(kStart - 200 * 86400, 86400, 120));
    }
    // Marks the definitions: frequently used (mode A) and strip-marked user ones (mode B).
    static void Mark(const CString& name, int common, int inStrip, int system) {
        CFormularContent* f = CData::GetInstance()->m_kline.FindFormula(name);
        ASSERT_NE(f, nullptr) << CStringToUtf8(name);
        f->m_bCommon = common;
        f->m_bInStrip = static_cast<BYTE>(inStrip);
        f->m_bSystem = system;
    }
    static std::vector<CString> Names(const CZhiBiaoSwitchWnd& strip) {
        std::vector<CString> out;
        for (const ZhiBiaoTab& t : strip.m_tabs)
            out.push_back(t.strName);
        return out;
    }
};

} // namespace

TEST_F(TabStripTest, EachModeOffersItsDefinitionsByName) {
    CKLineData& store = CData::GetInstance()->m_kline;
    {
        CMyLock lock(&store.m_lock);
        for (int i = 0; i < store.m_listFormula.GetCount(); ++i) {
            CFormularContent* f = store.m_listFormula.GetAt(i);
            f->m_bCommon = 0;
            f->m_bInStrip = 0;
        }
    }
    Mark(u"RSI", 1, 0, 1);
    Mark(u"MACD", 1, 1, 1); // built in: never in mode B
    Mark(u"KDJ", 0, 1, 0);  // made by the user, marked for the strip
    Mark(u"MA", 1, 0, 1);
    HostedView h(800, 500);
    h.Show(kCode);
    CZhiBiaoSwitchWnd& strip = h.view->m_tabStrip;
    strip.SetMode(1);
    EXPECT_EQ(Names(strip), (std::vector<CString>{u"MA", u"MACD", u"RSI"}));
    strip.SetMode(0);
    EXPECT_EQ(Names(strip), (std::vector<CString>{u"KDJ"}));
}

// f = (width - 158) / 61 slots: f - 1 tabs are all drawn, f or more give f - 2 and the overflow button.
TEST_F(TabStripTest, TabsThatDoNotFitGoToTheOverflow) {
    CZhiBiaoSwitchWnd strip;
    struct Case {
        int width, tabs, drawn;
        bool overflow;
    };
    const int f = 5; // width 158 + 5 * 61
    const Case cases[] = {{158 + f * 61, f - 1, f - 1, false},
                          {158 + f * 61, f, f - 2, true},
                          {158 + f * 61, f + 4, f - 2, true},
                          {158 + f * 61 + 60, f, f - 2, true},
                          {158, 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " " << c.tabs);
        strip.OnSize(c.width, 22);
        strip.m_tabs.assign(static_cast<std::size_t>(c.tabs), ZhiBiaoTab{u"X", 0, 0});
        EXPECT_EQ(strip.DrawnTabCount(), c.drawn);
        EXPECT_EQ(strip.HasOverflow(), c.overflow);
    }
}

// The overflow menu lists the tabs not drawn, by name as it reads: "W&R" keeps its "&".
TEST_F(TabStripTest, TheOverflowMenuListsTheHiddenTabsByTheirNames) {
    CZhiBiaoSwitchWnd strip;
    strip.OnSize(158 + 5 * 61, 22); // five slots: three tabs drawn
    strip.m_tabs = {{u"A", 0, 0}, {u"B", 0, 0}, {u"C", 0, 0}, {u"W&R", 0, 1}, {u"LW&R", 0, 0}};
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    strip.BuildOverflowMenu(menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    CString text;
    menu.GetMenuString(0, text, MF_BYPOSITION);
    EXPECT_EQ(text, CString(u"W&&R")); // a single "&" would mark a mnemonic and not show
    EXPECT_EQ(menu.GetMenuItemID(0), 4u);
    EXPECT_NE(menu.GetMenuState(4, MF_BYCOMMAND) & MF_CHECKED, 0u);
    menu.GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_EQ(text, CString(u"LW&&R"));
}

// The drawn buttons select their own mode: A is 0..75 (the gap column with it), B 76..157; tabs start at 158
// and a gap column belongs to the tab on its left.
TEST_F(TabStripTest, ClicksHitWhatIsDrawn) {
    HostedView h(800, 500);
    h.Show(kCode);
    CZhiBiaoSwitchWnd& strip = h.view->m_tabStrip;
    struct Case {
        int x;
        int mode; // after the click
    };
    const Case modes[] = {{0, 1}, {70, 1}, {75, 1}, {76, 0}, {100, 0}, {157, 0}, {62, 1}};
    for (const Case& c : modes) {
        strip.SetMode(c.mode == 1 ? 0 : 1);
        strip.OnLButtonDown(c.x, 5);
        EXPECT_EQ(strip.m_nMode, c.mode) << c.x;
    }
    const std::pair<int, int> tabs[] = {{158, 0}, {217, 0}, {218, 0}, {219, 1}, {280, 2}, {100, -1}};
    for (const auto& [x, index] : tabs)
        EXPECT_EQ(strip.HitTab(x), index) << x;
}

// An unselected K-line tab puts its indicator on the chart and stores the pane count for all three charts of
// the slot; a selected price-pane tab takes its indicator off again.
TEST_F(TabStripTest, ClickingATabAddsOrRemovesTheIndicator) {
    HostedView h(800, 500, 4);
    h.Show(kCode);
    CZhiBiaoSwitchWnd& strip = h.view->m_tabStrip;
    strip.SetMode(1);
    auto indexOf = [&](const CString& name) {
        for (std::size_t i = 0; i < strip.m_tabs.size(); ++i)
            if (strip.m_tabs[i].strName == name)
                return static_cast<int>(i);
        return -1;
    };
    Mark(u"RSI", 1, 0, 1);
    Mark(u"MA", 1, 0, 1);
    strip.RefreshTabs();
    const int rsi = indexOf(u"RSI");
    ASSERT_GE(rsi, 0);
    ASSERT_FALSE(strip.m_tabs[static_cast<std::size_t>(rsi)].bSelected);
    strip.ClickTab(rsi);
    EXPECT_TRUE(strip.m_tabs[static_cast<std::size_t>(indexOf(u"RSI"))].bSelected);
    const int panes = h.view->m_kline.GetPaneCount();
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    EXPECT_EQ(habit->LoadKLineViewCount(4), panes);
    EXPECT_EQ(habit->LoadFenshiViewCount(4), panes);
    EXPECT_EQ(habit->LoadTickViewCount(4), panes);

    const int ma = indexOf(u"MA");
    ASSERT_GE(ma, 0);
    if (!strip.m_tabs[static_cast<std::size_t>(ma)].bSelected)
        strip.ClickTab(ma);
    ASSERT_TRUE(strip.m_tabs[static_cast<std::size_t>(indexOf(u"MA"))].bSelected);
    strip.ClickTab(indexOf(u"MA"));
    EXPECT_FALSE(strip.m_tabs[static_cast<std::size_t>(indexOf(u"MA"))].bSelected);
    std::vector<CString> main;
    h.view->m_kline.GetMainIndicators(main);
    EXPECT_EQ(std::count(main.begin(), main.end(), CString(u"MA")), 0);
}

// A click into a lower pane of the chart makes it the active one, and the strip marks that pane's indicator at
// once; with no tab to draw the settings button still stands right after button B, where a click reaches it.
TEST_F(TabStripTest, TheStripFollowsTheActivePaneAndKeepsItsSettingsButton) {
    // No drawing tool armed and no drawn object hot (other tests may leave them): the clicks select.
    g_nKlineDrawTool = kDrawToolNone;
    CKlineDrawLine::s_hotZone = CDrawLineHitZone{};
    CKLineData& store = CData::GetInstance()->m_kline;
    {
        CMyLock lock(&store.m_lock); // every definition offered in mode A
        for (int i = 0; i < store.m_listFormula.GetCount(); ++i)
            store.m_listFormula.GetAt(i)->m_bCommon = 1;
    }
    HostedView h(800, 500);
    h.Show(kCode);
    CKLineWnd& chart = h.view->m_kline;
    chart.SetSubPaneCount(3); // the price pane and two lower panes
    chart.m_subSeries[0]->m_strName = u"MACD";
    chart.m_subSeries[1]->m_strName = u"KDJ";
    chart.RecalcAllIndicators();
    CZhiBiaoSwitchWnd& strip = h.view->m_tabStrip;
    strip.SetMode(1);
    // The strip marks the tab of the active pane's indicator and no other lower-pane tab.
    const auto marksOnly = [&](const CString& name) {
        int marked = 0;
        for (const ZhiBiaoTab& t : strip.m_tabs) {
            if (t.bPricePane)
                continue;
            EXPECT_EQ(t.bSelected != 0, t.strName == name) << CStringToUtf8(t.strName);
            marked += t.bSelected ? 1 : 0;
        }
        EXPECT_EQ(marked, 1);
    };
    const RECT area = h.Rect(&chart);
    for (const int pane : {2, 1}) {
        SCOPED_TRACE(pane);
        // The middle of the pane's plot, right of its title line.
        const int x = area.left + chart.GetPlotLeft() + 200;
        const int y = area.top + chart.GetPanePlotTop(pane) + chart.GetPanePlotHeight(pane) / 2;
        h.view->m_screen.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        h.view->m_screen.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        h.view->m_screen.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        ASSERT_EQ(chart.m_nActiveSubPane, pane);
        ASSERT_NE(chart.m_subSeries[0]->m_strName, chart.m_subSeries[1]->m_strName);
        marksOnly(chart.m_subSeries[static_cast<std::size_t>(pane - 1)]->m_strName);
    }

    // Mode B with nothing marked for the strip: no tab, and the settings button right after button B.
    {
        CMyLock lock(&store.m_lock);
        for (int i = 0; i < store.m_listFormula.GetCount(); ++i)
            store.m_listFormula.GetAt(i)->m_bInStrip = 0;
    }
    strip.SetMode(0);
    ASSERT_TRUE(strip.m_tabs.empty());
    h.view->m_screen.UpdateWindow();
    EXPECT_EQ(strip.m_rcSettings.left, CZhiBiaoSwitchWnd::kHitOrigin);
    EXPECT_GT(strip.m_rcSettings.right, strip.m_rcSettings.left);
    EXPECT_GT(strip.m_rcSettings.bottom, 0);
}

// The settings button's caption stands whole inside its box in every language, with tabs to the strip's end and
// with only a few: its box is as wide as the caption needs, the caption's ink keeps off the box's edges, and nothing
// is drawn past the box.
TEST_F(TabStripTest, TheSettingsCaptionFitsItsBoxInEveryLanguage) {
    UseProgramTexts();
    CLangPublic* lang = CLangPublic::GetInstance();
    const int savedLanguage = lang->m_nLangType;
    for (const int width : {800, 1200}) {
        HostedView h(width, 500);
        h.Show(kCode);
        CZhiBiaoSwitchWnd& strip = h.view->m_tabStrip;
        strip.SetMode(1);
        const RECT place = h.Rect(&strip);
        for (const int language : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
            SCOPED_TRACE(testing::Message() << "language " << language << " width " << width);
            ASSERT_TRUE(lang->SetLanguage(language));
            h.view->m_screen.InvalidateWnd(0, &strip, nullptr);
            h.view->m_screen.UpdateWindow();
            const Shown shown = Capture(h.view->m_screen,
                                        "tab-strip-settings-" + std::to_string(language) + "-" + std::to_string(width));
            CRect box(strip.m_rcSettings);
            box.OffsetRect(place.left, place.top);
            ASSERT_LE(box.right, place.right) << "the settings box runs past the strip";
            const COLORREF face = shown.At(box.left + 1, box.top + 1);
            EXPECT_GT(shown.InkIn(box, face), 20) << "no caption in the settings box";
            EXPECT_EQ(shown.InkIn(CRect(box.left, box.top, box.left + 1, box.bottom), face), 0) << "cut at the left";
            EXPECT_EQ(shown.InkIn(CRect(box.right - 1, box.top, static_cast<int>(place.right), box.bottom), face), 0)
                << "cut at the right, or drawn past the box";
        }
    }
    lang->SetLanguage(savedLanguage);
}
