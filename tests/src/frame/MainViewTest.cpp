#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "charts/intraday/FenbiView.h"
#include "frame/ToolsView.h"

namespace {

// The business windows of a kind in the view's tree.
std::vector<IBusinessWnd*> OfType(CMainView& view, int type) {
    std::vector<IBusinessWnd*> out;
    CBusinessWndTree::CollectWndsOfType(view.GetRoot(), type, out);
    return out;
}

} // namespace

TEST(MainViewTest, TheDefaultPageHoldsTheListTheMainChartTheTickViewAndTheStrip) {
    ViewHost host(1400, 800);
    host.view.InitDefaultPage();
    ASSERT_NE(host.view.GetRoot(), nullptr);
    const auto reports = OfType(host.view, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_GE(reports[0]->m_nFixedWidth, CMainView::kMinLeftWidth);
    EXPECT_EQ(static_cast<CReportView*>(reports[0])->m_nListMode, 1);
    const auto ticks = OfType(host.view, 12);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0]->m_nFixedWidth, CMainView::kTickViewWidth);
    EXPECT_NE(static_cast<CFenbiView*>(ticks[0])->GetSymbol(), 0);
    const auto strips = OfType(host.view, 13);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0]->m_nFixedHeight, CToolsView::kFixedHeight);
    EXPECT_EQ(host.view.m_pToolsView, strips[0]);
    EXPECT_GE(OfType(host.view, 2).size(), 1u);
    // The main chart host shows the first product and follows the linked products.
    CKLineView* main = host.Tree().m_pMainKLineView;
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_nCodeId, static_cast<CFenbiView*>(ticks[0])->GetSymbol());
    EXPECT_EQ(main->m_nStateWord, 1);
    EXPECT_EQ(host.Tree().GetLinkedViews().count(main->GetSafeHwnd()), 1u);

    // Clearing forgets the strip, so nothing points at a destroyed window.
    host.view.ClearLayout();
    EXPECT_EQ(host.view.m_pToolsView, nullptr);
}

TEST(MainViewTest, TheSecondArrangementPutsTheListOverFourChartHosts) {
    ViewHost host(1400, 800);
    host.view.InitDefaultPage(); // a main chart host that the second arrangement's clearing removes
    host.view.InitDefaultPage2();
    auto* root = dynamic_cast<CSeparateBar*>(host.view.GetRoot());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_nDirection, 1);
    ASSERT_TRUE(root->m_pFirst->IsLeaf());
    EXPECT_EQ(dynamic_cast<IBusinessWnd*>(root->m_pFirst)->GetType(), 1);
    std::vector<IBusinessWnd*> charts;
    CBusinessWndTree::CollectWndsOfType(root->m_pSecond, 2, charts);
    ASSERT_EQ(charts.size(), 4u);
    for (IBusinessWnd* chart : charts)
        EXPECT_TRUE(IsWindow(chart->GetSafeHwnd()));
    CKLineView* main = host.Tree().m_pMainKLineView;
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_nStateWord, 1);
    EXPECT_NE(main->m_nCodeId, 0);
    EXPECT_EQ(host.Tree().GetLinkedViews().count(main->GetSafeHwnd()), 1u);
}

TEST(MainViewTest, LinkedChartHostsFollowAProductOnASavedPageWithoutATickView) {
    ViewHost host(1200, 700);
    auto* report = host.MakePane<CReportView>();
    auto* linked = host.MakePane<CKLineView>();
    auto* unlinked = host.MakePane<CKLineView>();
    auto* fresh = host.MakePane<CKLineView>();
    linked->m_nStateWord = 1;
    linked->m_nCodeId = 11;
    unlinked->m_nCodeId = 22;
    report->m_cTabType[0] = 7;
    CRect rc(3, 3, 1197, 697);
    auto* right =
        new CSeparateBar(rc, 1, linked, new CSeparateBar(rc, 1, unlinked, fresh, nullptr, 0, 0.5), nullptr, 0, 0.5);
    host.Tree().m_pRoot = new CSeparateBar(rc, 2, report, right, nullptr, 0, 0.3);
    ASSERT_TRUE(OfType(host.view, 12).empty());

    host.view.ShowSymbol(4242, 0);
    EXPECT_EQ(report->m_nSelectedCode, 4242);
    EXPECT_EQ(linked->m_nCodeId, 4242);
    EXPECT_EQ(linked->m_cMarket[0], 7); // the quote list's category bytes
    EXPECT_EQ(fresh->m_nCodeId, 4242);  // it showed no product yet
    EXPECT_EQ(unlinked->m_nCodeId, 22);

    host.view.ShowSymbol(5151, 1); // the list keeps its selection
    EXPECT_EQ(report->m_nSelectedCode, 4242);
    EXPECT_EQ(linked->m_nCodeId, 5151);
    host.view.ClearLayout();
}

// The quote list's own picks (a new dictionary's first row, its remembered row three seconds later) reach a linked
// chart only while it shows what the view last gave it and the trader has chosen nothing in it since: a product the
// trader chose in the chart stays (the one it showed too), and the trader's next click in the list is followed again.
TEST(MainViewTest, TheQuoteListsOwnPickLeavesAProductTheTraderChoseInTheChart) {
    ViewHost host(1200, 700);
    auto* report = host.MakePane<CReportView>();
    auto* chart = host.MakePane<CKLineView>();
    chart->m_nStateWord = 1;
    chart->m_nCodeId = 11;
    CRect rc(3, 3, 1197, 697);
    host.Tree().m_pRoot = new CSeparateBar(rc, 2, report, chart, nullptr, 0, 0.3);

    host.view.ShowSymbol(4242, IMainView::kShowListPick); // the first dictionary's first row
    EXPECT_EQ(chart->m_nCodeId, 4242);
    host.view.ShowSymbol(4343, IMainView::kShowListPick); // the list's remembered row
    EXPECT_EQ(chart->m_nCodeId, 4343);

    chart->SelectProduct(777, nullptr); // the trader's choice in the chart
    host.view.ShowSymbol(5151, IMainView::kShowListPick);
    EXPECT_EQ(chart->m_nCodeId, 777) << "the list's own pick replaced the trader's choice";

    host.view.ShowSymbol(6262, 1); // a click on a row of the list
    EXPECT_EQ(chart->m_nCodeId, 6262);
    host.view.ShowSymbol(7373, IMainView::kShowListPick);
    EXPECT_EQ(chart->m_nCodeId, 7373);

    // A choice of the product the chart already shows is the trader's choice all the same.
    chart->SelectProduct(7373, nullptr);
    host.view.ShowSymbol(8484, IMainView::kShowListPick);
    EXPECT_EQ(chart->m_nCodeId, 7373) << "the list's own pick replaced the trader's choice of the product shown";
    host.view.ShowSymbol(9595, 1);
    EXPECT_EQ(chart->m_nCodeId, 9595);
    host.view.ClearLayout();
}

TEST(MainViewTest, AStartupPageThatCannotBeShownFallsBackToABuiltInPage) {
    ViewHost host(1200, 700);
    CLayoutInfoList pages;
    _LayoutInfo page;
    page.strName = u"no such page";
    page.nId = 1;
    page.nExtra = 1; // the default page, but the database holds no blob for it
    pages.push_back(page);
    host.view.SetPageList(pages);
    host.view.LoadStartupPage();
    ASSERT_NE(host.view.GetRoot(), nullptr) << "start-up left the view empty";
    EXPECT_EQ(OfType(host.view, 1).size(), 1u);
    EXPECT_FALSE(host.view.m_snapshot.empty());
}
