/*
 * Checks how the main view spreads work over its layout tree: a new look for the windows under a
 * node, reload codes after data changes, and a rebuilt menu after a language change. The layout
 * tests hang panes from hand-made CSeparateBar nodes, call the view, and then read skin counters
 * or message queues. Reload codes are posted, so they lie in each window's queue until PostedCodes
 * takes them off. The queues are therefore emptied before the first call under test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FrameTestSupport.h"

namespace {

// A pane that counts the looks it was given.
struct SkinCountingPane : IBusinessWnd {
    int skins = 0;
    void ApplySkin() override {
        ++skins;
        // The base call is kept so that the counting pane still takes its look as a plain pane
        // does.
        IBusinessWnd::ApplySkin();
    }
};

} // namespace

TEST(MainViewBroadcast, ReskinReachesEveryWindowOfTheTreeOnceAndOnlyUnderTheNode) {
    ViewHost host(900, 600);
    auto* a = host.MakePane<SkinCountingPane>();
    auto* b = host.MakePane<SkinCountingPane>();
    auto* c = host.MakePane<SkinCountingPane>();
    CRect rc(3, 3, 897, 597);
    auto* right = new CSeparateBar(rc, 1, b, c, nullptr, 0, 0.5);
    // The root holds a as its first child and the nested bar as its second, so a call on the bar
    // has to reach b and c but leave a out.
    host.Tree().m_pRoot = new CSeparateBar(rc, 2, a, right, nullptr, 0, 0.3);

    a->skins = b->skins = c->skins = 0; // the windows took their look when they were made

    CMainView::ReskinTree(right);
    EXPECT_EQ(a->skins, 0);
    EXPECT_EQ(b->skins, 1);
    EXPECT_EQ(c->skins, 1);

    // The counts add up over both calls: b and c go from 1 to 2, while a, skipped before, goes
    // from 0 to 1.
    CMainView::ReskinTree(host.view.GetRoot());
    EXPECT_EQ(a->skins, 1);
    EXPECT_EQ(b->skins, 2);
    EXPECT_EQ(c->skins, 2);

    CMainView::ReskinTree(nullptr); // an empty view has nothing to reskin
    host.view.ClearLayout();
}

namespace {

// The WM_USER+1 codes posted to the window, taken off its queue.
std::vector<WPARAM> PostedCodes(CWnd* wnd) {
    std::vector<WPARAM> out;
    MSG msg;
    // The filter leaves other messages queued. PM_REMOVE makes each call a drain, so the next call
    // sees only what was posted since.
    while (PeekMessage(&msg, wnd->GetSafeHwnd(), WM_USER + 1, WM_USER + 1, PM_REMOVE))
        out.push_back(msg.wParam);
    return out;
}

} // namespace

TEST(MainViewBroadcast, DataReloadsReachTheFirstListEveryChartAndTheFirstTickView) {
    ViewHost host(1200, 700);
    auto* list = host.MakePane<CReportView>();
    auto* list2 = host.MakePane<CReportView>();
    auto* chart1 = host.MakePane<CKLineView>();
    auto* chart2 = host.MakePane<CKLineView>();
    CRect rc(3, 3, 1197, 697);
    auto* lists = new CSeparateBar(rc, 1, list, list2, nullptr, 0, 0.5);
    auto* charts = new CSeparateBar(rc, 1, chart1, chart2, nullptr, 0, 0.5);
    host.Tree().m_pRoot = new CSeparateBar(rc, 2, lists, charts, nullptr, 0, 0.3);
    // Drops any codes queued while the windows were made, which would otherwise be counted with
    // the first refresh.
    for (CWnd* w : std::vector<CWnd*>{list, list2, chart1, chart2})
        PostedCodes(w);

    std::vector<CKLineView*> collected;
    host.view.CollectKLineViews(collected);
    // Comparing whole vectors also fixes the order: the first child's chart comes before the
    // second's.
    EXPECT_EQ(collected, (std::vector<CKLineView*>{chart1, chart2}));

    host.view.RefreshSymbolViews();
    EXPECT_EQ(PostedCodes(list), std::vector<WPARAM>{1});
    EXPECT_TRUE(PostedCodes(list2).empty());
    EXPECT_EQ(PostedCodes(chart1), std::vector<WPARAM>{38});
    EXPECT_EQ(PostedCodes(chart2), std::vector<WPARAM>{38});

    // The expectations above emptied all four queues, so a 17 found now comes from this call.
    host.view.RefreshReportView();
    EXPECT_EQ(PostedCodes(list), std::vector<WPARAM>{17});
    EXPECT_TRUE(PostedCodes(list2).empty());
    EXPECT_TRUE(PostedCodes(chart1).empty());

    // Renewing the subscriptions leaves each chart on its own product.
    const BYTE market[3] = {1, 3, 1};
    // The charts differ in product and in kind, so a chart that took over its neighbour's values
    // would show up in either check.
    chart1->SetSymbol(1111, market, 0);
    chart2->SetSymbol(2222, market, 1);
    host.view.RefreshKLineSymbols();
    EXPECT_EQ(chart1->m_nCodeId, 1111);
    EXPECT_EQ(chart1->m_nSubscribed, 1111);
    EXPECT_EQ(chart1->GetChartKind(), 0);
    EXPECT_EQ(chart2->m_nCodeId, 2222);
    EXPECT_EQ(chart2->GetChartKind(), 1);
    host.view.ClearLayout();
}

TEST(MainViewBroadcast, ALanguageChangeReloadsTheMenuWithItsHotKeysAndMarks) {
    ViewHost host(800, 600);
    // The menu before: the exit item without its key.
    CMenu* system = CMenu::FromHandle(host.view.GetMainMenu())->GetSubMenu(0);
    ASSERT_NE(system, nullptr);
    host.view.SendMessage(WM_USER + 1, 23, 0);
    // The pop-up is fetched again because the reload can replace the menu, and the earlier pointer
    // would then be stale.
    system = CMenu::FromHandle(host.view.GetMainMenu())->GetSubMenu(0);
    ASSERT_NE(system, nullptr);
    CString exitText;
    system->GetMenuString(57665, exitText, MF_BYCOMMAND);
    EXPECT_EQ(exitText, LoadResText(4153) + u"\tCtrl+Alt+X");
    CString closeText;
    CMenu::FromHandle(host.view.GetMainMenu())->GetSubMenu(1)->GetMenuString(33210, closeText, MF_BYCOMMAND);
    EXPECT_EQ(closeText, LoadResText(4967) + u"\tCtrl+F4");
    const int language = CLangPublic::GetInstance()->m_nLangType;
    CMenu* languages = system->GetSubMenu(0);
    ASSERT_NE(languages, nullptr);
    // The commands count up with the language number: for language 1 only 32861 may carry the
    // mark.
    for (UINT id = 32860; id <= 32862; ++id)
        EXPECT_EQ((languages->GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0,
                  static_cast<int>(id - 32860) == language)
            << id;
}
