#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "FrameTestSupport.h"
#include "charts/intraday/OfferedIndicators.h"
#include "formula_ui/FormulaCommands.h"
#include "formula_ui/FormulaDialogButtons.h"
#include "formula_ui/KlineIndicatorsManage.h"
#include "src/formula_ui/FormulaUiTestSupport.h"
#include "support/Pump.h"
#include "frame/MainFrame.h"

namespace {

// A pane that counts the refreshes it let through.
class CountingPane : public IBusinessWnd {
public:
    BOOL Refresh() override {
        const BOOL done = IBusinessWnd::Refresh();
        m_nRefreshed += done ? 1 : 0;
        return done;
    }
    int m_nRefreshed = 0;
};

struct CommandFrame {
    CMainFrame& frame = *new CMainFrame; // deletes itself with its window
    CMainView* view = new CMainView;     // deletes itself with its window
    CommandFrame() {
        UseProgramTexts();
        frame.Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1024, 700));
        view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame, AFX_IDW_PANE_FIRST);
        frame.SetActiveView(view, FALSE);
        frame.RecalcLayout();
    }
    ~CommandFrame() {
        IBusinessWnd::SetActiveBusinessWnd(nullptr);
        view->ClearLayout();
        if (frame.m_hWnd)
            frame.DestroyWindow();
    }
    int ViewTop() { return frame.GetViewRect().top; }
};

// 33221 and 33222 hide a shown bar and show a hidden one; the view takes the room.
TEST(FrameCommands, BarTogglesHideAndShowTheBars) {
    CommandFrame host;
    const int withBars = host.ViewTop();
    const int bottom = host.frame.GetViewRect().bottom;
    host.frame.SendMessage(WM_COMMAND, 33221, 0);
    EXPECT_FALSE(host.frame.GetToolBar().GetStyle() & WS_VISIBLE);
    EXPECT_EQ(host.ViewTop(), withBars - host.frame.GetToolBar().CalcHeight());
    host.frame.SendMessage(WM_COMMAND, 33221, 0);
    EXPECT_TRUE(host.frame.GetToolBar().GetStyle() & WS_VISIBLE);
    EXPECT_EQ(host.ViewTop(), withBars);
    host.frame.SendMessage(WM_COMMAND, 33222, 0);
    EXPECT_FALSE(host.frame.GetStatusBar().GetStyle() & WS_VISIBLE);
    EXPECT_GT(host.frame.GetViewRect().bottom, bottom);
    host.frame.SendMessage(WM_COMMAND, 33222, 0);
    EXPECT_EQ(host.frame.GetViewRect().bottom, bottom);
}

// 33774 twice within five seconds refreshes each window once; 32978 hands 33228 to the active window.
TEST(FrameCommands, RefreshAndTheActiveWindowsCommand) {
    CommandFrame host;
    auto* first = new CountingPane; // owned by the tree once placed
    auto* second = new CountingPane;
    first->CreatePane(host.view, CRect(0, 0, 10, 10), 100);
    second->CreatePane(host.view, CRect(0, 0, 10, 10), 100);
    host.view->GetTree().m_pRoot = first;
    host.view->GetTree().SplitNode(first, second, 1, 0.5);
    for (IBusinessWnd* pane : {first, second})
        pane->m_dwLastRefresh = GetTickCount() - IBusinessWnd::kRefreshIntervalMs; // the last one long ago
    host.frame.SendMessage(WM_COMMAND, 33774, 0);
    host.frame.SendMessage(WM_COMMAND, 33774, 0);
    EXPECT_EQ(first->m_nRefreshed, 1);
    EXPECT_EQ(second->m_nRefreshed, 1);

    IBusinessWnd::SetActiveBusinessWnd(second);
    host.frame.SendMessage(WM_COMMAND, 32978, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, second->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), 33228);
}

// "Edit Column" only for no active window or a quote list; "Close Window" not for the page's only window.
TEST(FrameCommands, UpdateHandlersOfEditColumnAndCloseWindow) {
    CommandFrame host;
    auto* pane = new CountingPane; // an empty pane, kind 0
    pane->CreatePane(host.view, CRect(0, 0, 10, 10), 100);
    host.view->GetTree().m_pRoot = pane;
    struct Case {
        IBusinessWnd* active;
        int soleRoot;
        int editColumn;
        int closeWindow;
    };
    const Case cases[] = {{nullptr, 1, 1, 1}, {pane, 1, 0, 1}, {pane, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soleRoot + (c.active ? 10 : 0));
        IBusinessWnd::SetActiveBusinessWnd(c.active);
        pane->m_nSoleRoot = c.soleRoot;
        for (const auto& [id, expected] : {std::pair{32935u, c.editColumn}, std::pair{33210u, c.closeWindow}}) {
            CCmdUI ui;
            ui.m_nID = id;
            EXPECT_TRUE(host.frame.OnFrameUpdate(id, &ui));
            EXPECT_EQ(ui.m_nEnabledState, expected) << id;
        }
    }
}

TEST(FrameCommands, CalculatorByLanguageAndTheCheckedLanguage) {
    EXPECT_TRUE(CMainFrame::CalculatorPath(0).Right(16) == CString(u"Gainmeter_cn.exe"));
    EXPECT_TRUE(CMainFrame::CalculatorPath(1).Right(16) == CString(u"Gainmeter_tr.exe"));
    EXPECT_TRUE(CMainFrame::CalculatorPath(2).Right(16) == CString(u"Gainmeter_tr.exe"));
    CommandFrame host;
    CLangPublic* lang = CLangPublic::GetInstance();
    const int before = lang->m_nLangType;
    host.frame.m_nMenuLanguage = before;
    host.frame.SendMessage(WM_COMMAND, 32860 + before, 0); // the checked language: nothing
    EXPECT_EQ(lang->m_nLangType, before);
}

// The language menu switches the interface back and forth as often as the user likes: each switch moves the check
// mark and becomes the menu language, so going back to the first language works too.
TEST(FrameCommands, TheLanguageSwitchWorksEveryTime) {
    CommandFrame host;
    CLangPublic* lang = CLangPublic::GetInstance();
    const int first = lang->m_nLangType;
    ASSERT_NE(first, LANG_NONE);
    host.frame.m_nMenuLanguage = first;
    const int other = first == LANG_ENGLISH ? LANG_SIMPLIFIED_CHINESE : LANG_ENGLISH;
    for (const int language : {other, first, other, first}) {
        SCOPED_TRACE(language);
        host.frame.SendMessage(WM_COMMAND, 32860 + language, 0);
        PumpUntil([&] { return host.frame.m_nMenuLanguage == language; }, 2000);
        EXPECT_EQ(lang->m_nLangType, language);
        EXPECT_EQ(host.frame.m_nMenuLanguage, language);
        ASSERT_NE(host.view->GetMainMenu(), nullptr);
        CMenu* menu = CMenu::FromHandle(host.view->GetMainMenu());
        for (int item = 0; item < 3; ++item)
            EXPECT_EQ(menu->GetMenuState(32860 + item, MF_BYCOMMAND) & MF_CHECKED,
                      item == language ? static_cast<UINT>(MF_CHECKED) : 0u)
                << item;
    }
    lang->SetLanguage(first);
    PumpFor(50);
}

CString ItemText(CMenu* menu, int pos) {
    CString text;
    if (menu)
        menu->GetMenuString(static_cast<UINT>(pos), text, MF_BYPOSITION);
    return text;
}

// The chart pop-up of each language's chart menu goes in behind the main menu's second pop-up and out again; the
// trade pop-up is found at its stored position in both states, and the entries the view fills by position are
// where it looks for them.
TEST(ChartPopup, GoesInBehindTheSecondPopupAndOutAgainInEveryLanguage) {
    CommandFrame host;
    CLangPublic* lang = CLangPublic::GetInstance();
    const int language = lang->m_nLangType;
    const struct {
        int language;
        UINT menu;
    } cases[] = {{LANG_SIMPLIFIED_CHINESE, 178}, {LANG_TRADITIONAL_CHINESE, 441}, {LANG_ENGLISH, 1428}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        EXPECT_EQ(CMainFrame::ChartMenuId(c.language), c.menu);
        ASSERT_TRUE(lang->SetLanguage(c.language));
        ASSERT_TRUE(host.view->LoadLangMainMenu());
        CMenu* main = CMenu::FromHandle(host.view->GetMainMenu());
        const int popups = main->GetMenuItemCount();

        host.frame.ShowChartPopup(true);
        ASSERT_EQ(main->GetMenuItemCount(), popups + 1);
        ASSERT_EQ(host.view->GetChartPopupPos(), 2);
        EXPECT_EQ(ItemText(main, 2), LoadResText(4168));
        CMenu* kept = CMenu::FromHandle(host.frame.GetChartMenu());
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->GetSubMenuHandle(0), main->GetSubMenuHandle(2));
        EXPECT_TRUE(kept->GetMenuState(1, MF_BYPOSITION) & MF_GRAYED);
        EXPECT_EQ(host.view->GetTradePopupPos(), 3);
        EXPECT_EQ(main->GetSubMenu(host.view->GetTradePopupPos())->GetMenuItemID(0), 33763u); // new order
        CMenu* chart = main->GetSubMenu(2);
        EXPECT_EQ(chart->GetSubMenu(3)->GetMenuItemID(0), 42000u);
        EXPECT_EQ(chart->GetSubMenu(4)->GetMenuItemID(1), 41000u);
        EXPECT_EQ(chart->GetMenuItemID(5), 43000u);
        EXPECT_EQ(chart->GetMenuItemID(6), 45000u);
        EXPECT_EQ(chart->GetSubMenu(9)->GetMenuItemID(0), 33324u);
        EXPECT_EQ(chart->GetSubMenu(9)->GetMenuItemCount(), 5);

        host.frame.ShowChartPopup(true); // in already
        EXPECT_EQ(main->GetMenuItemCount(), popups + 1);

        host.view->m_nChartMenuKind = 0;
        host.frame.ShowChartPopup(false);
        EXPECT_EQ(main->GetMenuItemCount(), popups);
        EXPECT_EQ(host.view->GetChartPopupPos(), -1);
        EXPECT_EQ(host.view->GetTradePopupPos(), 2);
        EXPECT_EQ(main->GetSubMenu(host.view->GetTradePopupPos())->GetMenuItemID(0), 33763u);
        EXPECT_EQ(host.frame.GetChartMenu(), nullptr);
        EXPECT_EQ(host.view->m_nChartMenuKind, -1);
        host.frame.ShowChartPopup(false); // out already
        EXPECT_EQ(main->GetMenuItemCount(), popups);
    }
    EXPECT_EQ(CMainFrame::ChartMenuId(3), 0u);
    lang->SetLanguage(language);
}

// A reloaded main menu starts without the chart pop-up; the next show puts a new one in.
TEST(ChartPopup, AReloadedMainMenuTakesANewPopup) {
    CommandFrame host;
    host.frame.ShowChartPopup(true);
    const HMENU first = host.frame.GetChartMenu();
    ASSERT_TRUE(host.view->LoadLangMainMenu());
    EXPECT_EQ(host.view->GetChartPopupPos(), -1);
    EXPECT_EQ(host.view->GetTradePopupPos(), 2);
    host.frame.ShowChartPopup(true);
    EXPECT_EQ(host.view->GetChartPopupPos(), 2);
    EXPECT_NE(host.frame.GetChartMenu(), first);
    EXPECT_FALSE(IsMenu(first));
}

// The definitions of the bar store for the indicator entries, and the intraday charts' name lists, put back after.
class ChartPopupIndicators : public ::testing::Test {
protected:
    void SetUp() override {
        formula_ui_test::Store().m_listFormula.RemoveAll();
        fenshi = g_lstFenShiIndicators;
        tick = g_lstTickIndicators;
        g_lstFenShiIndicators = {u"VOL", u"MA"};
        g_lstTickIndicators = {u"MA"};
    }
    void TearDown() override {
        formula_ui_test::Store().m_listFormula.RemoveAll();
        g_lstFenShiIndicators = fenshi;
        g_lstTickIndicators = tick;
    }
    std::list<CString> fenshi, tick;
};

std::vector<CString> Names(CMenu* menu) {
    std::vector<CString> out;
    for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i)
        out.push_back(ItemText(menu, i).SpanExcluding(u" "));
    return out;
}

// An active time-share or tick chart fills the indicator entries from its own list (user-made definitions in the
// formula entry, greyed when there is none); a K-line chart leaves them to the view.
TEST_F(ChartPopupIndicators, IntradayChartsFillTheEntriesFromTheirLists) {
    using formula_ui_test::AddDefinition;
    AddDefinition({u"VOL", u"量", u"", 1, 0, 1});
    AddDefinition({u"MACD", u"趋势", u"", 1, 0, 1});
    AddDefinition({u"MA", u"均线", u"", 0, 1, 1});
    CommandFrame host;
    CKLineView* view = host.view->GetTree().CreateKLineView(0, FALSE, 5, 1);
    ASSERT_NE(view, nullptr);
    using V = std::vector<CString>;
    struct Case {
        int kind;
        bool userDefinition;
        V subPane, main, groups, formulas;
    };
    const Case cases[] = {
        {1, false, V{u"VOL"}, V{u"MA"}, V{u"量"}, V{}},
        // The user's own formulas are usable on every chart: their group is offered beside the listed ones.
        {1, true, V{u"VOL"}, V{u"MA"}, V{u"自编", u"量"}, V{u"MINE"}},
        {2, true, V{}, V{u"MA"}, V{u"自编"}, V{u"MINE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.userDefinition);
        if (c.userDefinition && !formula_ui_test::Store().FindFormula(u"MINE"))
            AddDefinition({u"MINE", u"自编", u"", 0, 0, 0});
        view->m_nChartKind = c.kind;
        IBusinessWnd::SetActiveBusinessWnd(view);
        host.frame.ShowChartPopup(true);
        CMenu* chart = CMenu::FromHandle(host.view->GetMainMenu())->GetSubMenu(2);
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(ItemText(chart->GetSubMenu(3), 0), LoadResText(4169));
        EXPECT_EQ(Names(chart->GetSubMenu(3)->GetSubMenu(0)), c.subPane);
        EXPECT_EQ(ItemText(chart->GetSubMenu(4), 1), LoadResText(4170));
        EXPECT_EQ(Names(chart->GetSubMenu(4)->GetSubMenu(1)), c.main);
        EXPECT_EQ(ItemText(chart, 5), LoadResText(4171));
        EXPECT_EQ(Names(chart->GetSubMenu(5)), c.groups);
        EXPECT_EQ(ItemText(chart, 6), LoadResText(4172));
        EXPECT_EQ(Names(chart->GetSubMenu(6)), c.formulas);
        EXPECT_EQ((chart->GetMenuState(6, MF_BYPOSITION) & MF_GRAYED) != 0, c.formulas.empty());
        if (!c.formulas.empty()) {
            EXPECT_EQ(chart->GetSubMenu(6)->GetMenuItemID(0), 45000u);
        }
        host.frame.ShowChartPopup(false);
    }

    view->m_nChartKind = 0;
    host.frame.ShowChartPopup(true);
    CMenu* chart = CMenu::FromHandle(host.view->GetMainMenu())->GetSubMenu(2);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetSubMenu(3)->GetMenuItemID(0), 42000u); // still the placeholders
    EXPECT_EQ(chart->GetMenuItemID(6), 45000u);
}

// After the formula manager the chart pop-up is built again (its kept menu goes) when the active window is a
// chart host, and always after the add and remove modes.
TEST(ChartPopup, TheFormulaManagerRebuildsThePopup) {
    UseProgramTexts();
    RegisterResourceImages();
    CommandFrame host;
    formula_ui_test::ModalScript script;
    script.Start();
    CKLineView* chart = host.view->GetTree().CreateKLineView(0, FALSE, 5, 1);
    ASSERT_NE(chart, nullptr);
    const struct {
        UINT command;
        bool chartActive;
        bool rebuilt;
    } cases[] = {
        {FORMULA_CMD_MANAGE, true, true},         {FORMULA_CMD_MANAGE_MENU, true, true},
        {FORMULA_CMD_MANAGE, false, false},       {FORMULA_CMD_ADD_COMMON, false, true},
        {FORMULA_CMD_REMOVE_COMMON, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command * 10 + c.chartActive);
        IBusinessWnd::SetActiveBusinessWnd(c.chartActive ? chart : nullptr);
        host.frame.ShowChartPopup(true);
        host.view->m_nChartMenuKind = 0;
        const HMENU before = host.frame.GetChartMenu();
        ASSERT_NE(before, nullptr);
        script.steps = {[](CWnd* w) {
            auto* d = dynamic_cast<CKlineIndicatorsManage*>(w);
            if (d)
                d->SendMessage(WM_FORMULA_DLG_CANCEL);
            return d != nullptr;
        }};
        host.frame.SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_TRUE(script.steps.empty());
        EXPECT_EQ(host.frame.GetChartMenu() != before, c.rebuilt);
        EXPECT_EQ(host.view->m_nChartMenuKind, c.rebuilt ? -1 : 0);
        EXPECT_EQ(IBusinessWnd::GetActiveBusinessWnd(), c.chartActive ? chart : nullptr);
        host.frame.ShowChartPopup(false);
    }
    script.Stop();
}

} // namespace
