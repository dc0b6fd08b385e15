/*
 * Checks how CBusinessWndTree arranges the panes and chart hosts of a view, and how a single
 * IBusinessWnd behaves. The tree tests build a ViewHost, set a root, add windows with SplitNode
 * and then detach, maximise or rearrange them. After each step they compare the tree's root, its
 * registries of chart hosts and its slots for special windows, since a destroyed window must
 * vanish from all of them together. The later tests cover the refresh limit, the requests a pane
 * sends to its parent and the shared active window.
 */
#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "platform/SystemTime.h"
#include "ui/pane/FrameMessages.h"

namespace {

// Looks through both registries and the maximised, main chart, report and tick slots. The window
// is only compared by address, so one that has already been destroyed can be asked about. The
// casts bring the different view types to the common base before comparing.
bool Holds(const CBusinessWndTree& tree, const IBusinessWnd* wnd) {
    for (const auto& e : tree.GetLinkedViews())
        if (static_cast<const IBusinessWnd*>(e.second) == wnd)
            return true;
    for (const auto& e : tree.GetRegisteredViews())
        if (static_cast<const IBusinessWnd*>(e.second) == wnd)
            return true;
    return tree.m_pMaximizedWnd == wnd || static_cast<const IBusinessWnd*>(tree.m_pMainKLineView) == wnd ||
           tree.m_pReportView == wnd || tree.m_pTickView == wnd;
}

TEST(BusinessWndTree, DetachKeepsTheTreeWholeAndForgetsTheWindow) {
    ViewHost host;
    CBusinessWndTree& tree = host.Tree();
    IBusinessWnd* pane = host.MakePane();
    tree.m_pRoot = pane;
    tree.DetachNode(pane); // the only node: nothing happens
    EXPECT_EQ(tree.m_pRoot, pane);
    EXPECT_TRUE(pane->GetSafeHwnd() != nullptr);

    CKLineView* chart = tree.CreateKLineView(0, TRUE, 5, 1);
    ASSERT_NE(chart, nullptr);
    tree.m_pMainKLineView = chart;
    // The pane was the root, so splitting it puts a new split node above both windows and that
    // node becomes the root.
    EXPECT_EQ(tree.SplitNode(pane, chart, 2, 0.5), tree.m_pRoot); // a new root split
    EXPECT_EQ(pane->m_nSoleRoot, 1);
    tree.MaximizeWnd(chart);
    ASSERT_TRUE(Holds(tree, chart));
    tree.DetachNode(pane);
    EXPECT_EQ(tree.m_pRoot, static_cast<ITreeNode*>(chart)); // the sibling is the root
    EXPECT_EQ(chart->m_pParent, nullptr);
    // The chart became the root by losing its sibling and does not carry m_nSoleRoot, unlike the
    // pane, which still has it after being split.
    EXPECT_EQ(chart->m_nSoleRoot, 0);

    IBusinessWnd* other = host.MakePane();
    tree.SplitNode(chart, other, 1, 0.3);
    // Puts the window in the report slot as well, so that the ClearLayout below has a reference to
    // drop besides the root.
    tree.m_pReportView = other;
    tree.DetachNode(chart); // destroyed: no registry, reference or maximised slot keeps it
    EXPECT_FALSE(Holds(tree, chart));
    EXPECT_TRUE(tree.GetLinkedViews().empty());
    EXPECT_TRUE(tree.GetRegisteredViews().empty());
    EXPECT_EQ(tree.m_pMaximizedWnd, nullptr);
    EXPECT_EQ(tree.m_pRoot, static_cast<ITreeNode*>(other));

    host.view.ClearLayout();
    EXPECT_EQ(tree.m_pReportView, nullptr);
    EXPECT_EQ(IBusinessWnd::GetActiveBusinessWnd(), nullptr);
    EXPECT_TRUE(host.Children().empty());
}

// A maximised window (the frame button of a new layout's empty pane) takes the view but the docked trade list's
// band, as the layout gives it.
TEST(BusinessWndTree, AMaximisedWindowLeavesTheDockedBandFree) {
    ViewHost host(800, 600);
    CBusinessWndTree& tree = host.Tree();
    IBusinessWnd* pane = host.MakePane();
    tree.m_pRoot = pane;
    tree.m_nBottomReserve = 220;
    tree.MaximizeWnd(pane);
    CRect rc;
    pane->GetWindowRect(&rc);
    // GetWindowRect answers in screen coordinates, so the rectangle is turned into the view's own
    // before comparing.
    host.view.ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 800, 600 - 220));
    // Laying out again must give the same 380 pixel height; otherwise the band would be covered at
    // the next size change.
    tree.RecalcLayout(nullptr);
    pane->GetWindowRect(&rc);
    host.view.ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(0, 0, 800, 600 - 220));
    host.view.ClearLayout();
}

// A period command goes, while no chart host is active, to the chart host last made active, else the main one,
// else the first of the tree; a destroyed chart host is never the target.
TEST(BusinessWndTree, PeriodsGoToTheChartLastUsed) {
    ViewHost host;
    CBusinessWndTree& tree = host.Tree();
    EXPECT_EQ(tree.PeriodTarget(), nullptr);
    IBusinessWnd* list = host.MakePane();
    CKLineView* left = tree.CreateKLineView(0, TRUE, 5, 1);
    CKLineView* right = tree.CreateKLineView(0, TRUE, 5, 2);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    tree.m_pRoot = list;
    tree.SplitNode(list, left, 2, 0.3);
    tree.SplitNode(left, right, 2, 0.5);
    tree.m_pMainKLineView = right;
    // The list becomes active after the chart, but as it is no chart host it does not replace the
    // chart in m_pLastKLineView.
    IBusinessWnd::SetActiveBusinessWnd(left); // a click into the left chart
    IBusinessWnd::SetActiveBusinessWnd(list); // then a row of the list
    EXPECT_EQ(tree.m_pLastKLineView, left);
    EXPECT_EQ(tree.PeriodTarget(), left);
    // Detaching the chart also empties the last-used slot, so the choice falls through to the main
    // chart.
    tree.DetachNode(left);
    EXPECT_EQ(tree.m_pLastKLineView, nullptr);
    EXPECT_EQ(tree.PeriodTarget(), right); // the main chart
    tree.m_pMainKLineView = nullptr;
    CKLineView* third = tree.CreateKLineView(0, TRUE, 5, 3);
    ASSERT_NE(third, nullptr);
    tree.SplitNode(right, third, 2, 0.5);
    // Both slots are now empty, which leaves only the search through the tree. The order there is
    // list, right, third: the list is no chart host, so right is the answer.
    tree.m_pLastKLineView = nullptr;
    EXPECT_EQ(tree.PeriodTarget(), right); // none used, no main chart: the first of the tree
    host.view.ClearLayout();
    EXPECT_EQ(tree.PeriodTarget(), nullptr);
}

TEST(BusinessWndTree, RegistrationNumbersWrapAndSkipNumbersInUse) {
    ViewHost host;
    CBusinessWndTree& tree = host.Tree();
    tree.SetNextRegistration(CBusinessWndTree::kFirstRegistration);
    CKLineView* first = tree.CreateKLineView(0, FALSE, 1, 1); // takes 103
    // 0xFFFF is the highest number. The next one wraps to kFirstRegistration, finds 103 held by
    // the first view and takes 104.
    tree.SetNextRegistration(0xFFFF);
    CKLineView* last = tree.CreateKLineView(0, FALSE, 1, 1);    // 65535
    CKLineView* wrapped = tree.CreateKLineView(0, FALSE, 1, 1); // 103 is taken: 104
    const auto& reg = tree.GetRegisteredViews();
    ASSERT_EQ(reg.size(), 3u);
    EXPECT_EQ(reg.at(103), first);
    EXPECT_EQ(reg.at(0xFFFF), last);
    EXPECT_EQ(reg.at(104), wrapped);
    EXPECT_TRUE(tree.GetLinkedViews().empty()); // made unlinked
    // Drops the registrations and sets the counter back, but leaves these three view objects to
    // the test.
    tree.RemoveAll();
    EXPECT_EQ(tree.GetNextRegistration(), CBusinessWndTree::kFirstRegistration);
    for (CKLineView* v : {first, last, wrapped})
        delete v; // never placed in the tree
}

TEST(BusinessWndTree, OpeningAProductFromAMaximisedQuoteListMaximisesTheLinkedChart) {
    for (const bool listMaximised : {true, false}) {
        SCOPED_TRACE(listMaximised);
        ViewHost host;
        CBusinessWndTree& tree = host.Tree();
        auto* list = host.MakePane<CReportView>();
        tree.m_pRoot = list;
        BusinessWndState product;
        product.nCodeId = 77;
        product.cMarket[0] = 1;
        product.cMarket[1] = 2;
        product.cMarket[2] = 3;
        product.nListMode = 1;
        product.SetListName(u"自选板块");
        product.nTotalSize = BusinessWndState::kProductSize;
        BYTE record[BusinessWndState::kProductSize];
        product.WriteProduct(record);
        // The result is the number of chart hosts that took the product: 0 here, 1 once a linked
        // chart is in the tree.
        EXPECT_EQ(tree.ApplyStateToAll(record, sizeof record, list), 0); // no linked chart host yet

        CKLineView* chart = tree.CreateKLineView(1, TRUE, 5, 1);
        ASSERT_NE(chart, nullptr);
        tree.SplitNode(list, chart, 2, 0.3);
        if (listMaximised)
            tree.MaximizeWnd(list);
        // The chart was made with code 5 and takes 77 from the record. If the list was maximised,
        // the chart takes over the maximised slot, as it would otherwise stay hidden behind the
        // list; if not, nothing gets maximised.
        EXPECT_EQ(tree.ApplyStateToAll(record, sizeof record, list), 1);
        EXPECT_EQ(chart->m_nCodeId, 77);
        EXPECT_EQ(chart->m_cMarket[2], 3);
        EXPECT_EQ(chart->m_strListName, CString(u"自选板块"));
        EXPECT_EQ(chart->m_nChartKind, 1); // the chart kind stays the view's own
        EXPECT_EQ(tree.m_pMaximizedWnd, listMaximised ? static_cast<IBusinessWnd*>(chart) : nullptr);
        EXPECT_EQ(chart->m_nMaximized, listMaximised ? 1 : 0);
    }
}

TEST(BusinessWndTree, ChartLayoutsNeedTheMainChartHost) {
    ViewHost host;
    CBusinessWndTree& tree = host.Tree();
    IBusinessWnd* pane = host.MakePane();
    tree.m_pRoot = pane;
    CKLineView* own = tree.CreateKLineView(0, TRUE, 9, 2);
    tree.SplitNode(pane, own, 2, 0.5);
    // The root is remembered, so that any rebuilding by the three calls below would show as a
    // different pointer.
    ITreeNode* page = tree.m_pRoot;
    // A saved page is shown: no main chart host; its own chart host stays through every arrangement.
    tree.BuildChartLayout1();
    tree.BuildChartLayout2();
    tree.RemoveAllButMain();
    EXPECT_EQ(tree.m_pRoot, page);
    EXPECT_EQ(host.Children().size(), 2u);
    EXPECT_EQ(tree.GetRegisteredViews().size(), 1u);

    host.view.ClearLayout();
    CKLineView* main = tree.CreateKLineView(0, TRUE, 9, 1);
    tree.m_pRoot = main;
    tree.m_pMainKLineView = main;
    // The main chart stays as the first leaf, and the added one gets the same code, 9, with
    // section 2.
    tree.BuildChartLayout1();
    std::vector<IBusinessWnd*> leaves;
    Leaves(tree.m_pRoot, leaves);
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0], main);
    EXPECT_EQ(static_cast<CSeparateBar*>(tree.m_pRoot)->m_nDirection, 2);
    EXPECT_EQ(static_cast<CKLineView*>(leaves[1])->m_nCodeId, 9);
    EXPECT_EQ(static_cast<CKLineView*>(leaves[1])->m_nSection, 2);

    tree.BuildChartLayout2(); // replaces the first arrangement
    leaves.clear();
    Leaves(tree.m_pRoot, leaves);
    ASSERT_EQ(leaves.size(), 4u);
    EXPECT_EQ(leaves[0], main);
    std::vector<int> kinds;
    for (IBusinessWnd* w : leaves)
        kinds.push_back(static_cast<CKLineView*>(w)->m_nChartKind);
    EXPECT_EQ(kinds, (std::vector<int>{0, 0, 2, 1}));
    // Four registrations and four child windows mean that the second chart of the first
    // arrangement is gone; had it been left behind, there would be five.
    EXPECT_EQ(tree.GetRegisteredViews().size(), 4u);
    EXPECT_EQ(host.Children().size(), 4u);
}

TEST(BusinessWnd, RefreshIsAllowedOncePerFiveSeconds) {
    // The clock is held still so that 4999 and 5000 ms are exact and do not depend on how fast the
    // test runs.
    HoldTickCount(TRUE);
    struct Case {
        DWORD ago; // since the last allowed refresh
        bool allowed;
    };
    // The difference is taken unsigned: a last time numerically above the clock (the clock wrapped since) is
    // long ago, not in the future.
    const Case cases[] = {{0, false}, {4999, false}, {5000, true}, {60000, true}, {0xFFFFFFFFu, true}};
    for (const Case& c : cases) {
        IBusinessWnd pane;
        // For 0xFFFFFFFF the subtraction wraps and gives a last time one tick above the clock.
        // Taken unsigned, the difference is again 0xFFFFFFFF, far over 5000.
        pane.m_dwLastRefresh = GetTickCount() - c.ago;
        EXPECT_EQ(pane.Refresh() != 0, c.allowed) << c.ago;
    }
    IBusinessWnd pane; // the construction counts as the last refresh
    EXPECT_FALSE(pane.Refresh());
    AdvanceTickCount(4999);
    // Refused calls must not restart the wait. If this one did, the call one tick later would be
    // refused as well.
    EXPECT_FALSE(pane.Refresh());
    AdvanceTickCount(1);
    EXPECT_TRUE(pane.Refresh());
    EXPECT_FALSE(pane.Refresh()); // the allowed call restarts the wait
    HoldTickCount(FALSE);
}

TEST(BusinessWnd, RequestsToTheMainView) {
    ParentWnd parent;
    ASSERT_TRUE(parent.CreatePopup(CRect(0, 0, 300, 200)));
    IBusinessWnd pane;
    ASSERT_TRUE(pane.CreatePane(&parent, CRect(0, 0, 200, 100), 100));
    struct Case {
        UINT message;
        WPARAM wParam;
        int maximised;
        WPARAM code;
    };
    // The first two rows send the same click; m_nMaximized alone decides whether it asks to
    // maximise or to restore.
    const Case cases[] = {
        {WM_FRAME_BUTTON_CLICK, FRAME_BUTTON_ID, 0, LAYOUT_MAXIMIZE},
        {WM_FRAME_BUTTON_CLICK, FRAME_BUTTON_ID, 1, LAYOUT_RESTORE},
        {WM_SKIN_BUTTON_CLICK, 0, 0, LAYOUT_CLOSE},
        {WM_COMMAND, ID_BW_CLOSE, 0, LAYOUT_CLOSE},
        {WM_COMMAND, ID_BW_SPLIT_HORZ, 0, LAYOUT_SPLIT_HORZ},
        {WM_COMMAND, ID_BW_SPLIT_VERT, 0, LAYOUT_SPLIT_VERT},
        {WM_COMMAND, ID_BW_QUOTE, 0, LAYOUT_QUOTE_WINDOW},
        {WM_COMMAND, ID_BW_KLINE, 0, LAYOUT_KLINE},
        {WM_COMMAND, ID_BW_TIMESHARE, 0, LAYOUT_TIMESHARE},
        {WM_COMMAND, ID_BW_TICK, 0, LAYOUT_TICK},
        {WM_COMMAND, ID_BW_33228, 0, LAYOUT_CMD_33228},
        {WM_KEYDOWN, VK_ESCAPE, 0, LAYOUT_BACK},
    };
    for (const Case& c : cases) {
        // Puts message and parameter into one number, since many rows share WM_COMMAND and the
        // message alone would not tell them apart.
        SCOPED_TRACE(c.message * 100000 + c.wParam);
        pane.m_nMaximized = c.maximised;
        parent.received.clear();
        pane.SendMessage(c.message, c.wParam, 0);
        PumpFor(10);
        ASSERT_EQ(parent.Count(WM_LAYOUT_REQUEST), 1);
        EXPECT_EQ(parent.received[0].wParam, c.code);
        // The request carries the pane's address, which tells the receiver which window is meant.
        EXPECT_EQ(parent.received[0].lParam, reinterpret_cast<LPARAM>(&pane));
    }
    // These two commands must raise no layout request. The queue is pumped before counting, so
    // that a posted one would be seen.
    parent.received.clear();
    pane.SendMessage(WM_COMMAND, ID_BW_NEW_TOP, 0);
    pane.SendMessage(WM_COMMAND, ID_BW_33237, 0);
    PumpFor(10);
    EXPECT_EQ(parent.Count(WM_LAYOUT_REQUEST), 0);
}

TEST(BusinessWnd, ActiveWindowIsClearedWhenDestroyed) {
    ViewHost host;
    IBusinessWnd* a = host.MakePane();
    IBusinessWnd* b = host.MakePane();
    // Each call returns the window that was active before, which is null at the start.
    EXPECT_EQ(IBusinessWnd::SetActiveBusinessWnd(a), nullptr);
    EXPECT_EQ(IBusinessWnd::SetActiveBusinessWnd(a), a); // already active, not a chart host: nothing
    EXPECT_EQ(IBusinessWnd::SetActiveBusinessWnd(b), a);
    // Destroying the active window leaves none active; the earlier one, a, does not come back. The
    // C++ objects outlive their windows and are deleted by the test.
    b->DestroyWindow();
    EXPECT_EQ(IBusinessWnd::GetActiveBusinessWnd(), nullptr);
    delete a;
    delete b;
}

} // namespace
