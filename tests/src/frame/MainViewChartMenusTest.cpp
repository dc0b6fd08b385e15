#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "platform/Resources.h"
#include "support/Pump.h"
#include "frame/MainFrame.h"

namespace {

constexpr int kPaneCountMenu = 9;

// A shown frame with its view holding a chart host beside an empty pane.
struct FrameWithChart {
    CMainFrame* frame = nullptr;
    HWND hFrame = nullptr;
    CMainView* view = nullptr;
    CKLineView* chart = nullptr;
    IBusinessWnd* pane = nullptr;
    FrameWithChart() {
        UseProgramTexts();
        RegisterResourceImages();
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CMainView);
        frame = new CMainFrame; // deletes itself with its window
        EXPECT_TRUE(frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1200, 760), nullptr,
                                  &context));
        hFrame = frame->m_hWnd;
        view = frame->GetMainView();
        CBusinessWndTree& tree = view->GetTree();
        chart = tree.CreateKLineView(0, FALSE, 0, 1);
        pane = new IBusinessWnd; // owned by the tree once placed
        pane->CreatePane(view, CRect(0, 0, 10, 10), 100);
        tree.m_pRoot = chart;
        tree.SplitNode(chart, pane, 2, 0.5);
        tree.RecalcLayout(nullptr);
    }
    ~FrameWithChart() { DestroyWindow(hFrame); }
    CMenu* Main() { return CMenu::FromHandle(view->GetMainMenu()); }
    CMenu* ChartPopup() {
        return view->GetChartPopupPos() >= 0 ? Main()->GetSubMenu(view->GetChartPopupPos()) : nullptr;
    }
};

std::vector<UINT> ItemIds(CMenu* menu) {
    std::vector<UINT> out;
    for (int i = 0; i < menu->GetMenuItemCount(); ++i)
        out.push_back(menu->GetMenuItemID(i));
    return out;
}

} // namespace

TEST(MainViewChartMenus, TheChartPopUpFollowsTheActiveWindowWithThePaneCountsOfItsChart) {
    FrameWithChart f;
    const int tradeBefore = f.view->GetTradePopupPos();

    struct Case {
        const char* what;
        int chartKind;
        std::vector<UINT> counts; // the pane-count sub-menu's commands
        bool mainGreyed;
    } cases[] = {
        {"K-line chart", 0, {33324, 33325, 33326, 33327, 33328}, false},
        {"time-share chart", 1, {}, true},
        {"K-line chart again", 0, {33324, 33325, 33326, 33327, 33328}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.chart->SwitchChart(c.chartKind);
        IBusinessWnd::SetActiveBusinessWnd(f.chart);
        ASSERT_NE(f.ChartPopup(), nullptr);
        EXPECT_EQ(f.view->GetChartPopupPos(), 2);
        EXPECT_EQ(f.view->GetTradePopupPos(), tradeBefore + 1);
        EXPECT_EQ(f.view->m_nChartMenuKind, c.chartKind);
        CMenu* counts = f.ChartPopup()->GetSubMenu(kPaneCountMenu);
        ASSERT_NE(counts, nullptr);
        const int panes = f.chart->GetPaneCount();
        if (c.chartKind == 0) {
            EXPECT_EQ(ItemIds(counts), c.counts);
            ASSERT_GE(panes, 1);
            for (int i = 0; i < counts->GetMenuItemCount(); ++i)
                EXPECT_EQ((counts->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0, i == panes - 1)
                    << i;
        } else {
            // Two items stay; a chart of three or five panes gets the items up to its count.
            EXPECT_EQ(counts->GetMenuItemCount(), panes == 3 || panes == 5 ? panes : 2);
        }
        EXPECT_EQ((f.ChartPopup()->GetMenuState(4, MF_BYPOSITION) & MF_GRAYED) != 0, c.mainGreyed);
    }

    // Another window: the pop-up goes and the trade pop-up is back in its place.
    IBusinessWnd::SetActiveBusinessWnd(f.pane);
    EXPECT_EQ(f.view->GetChartPopupPos(), -1);
    EXPECT_EQ(f.view->GetTradePopupPos(), tradeBefore);
    EXPECT_EQ(f.view->m_nChartMenuKind, -1);
    EXPECT_NE(f.Main()->GetSubMenu(tradeBefore)->GetMenuState(33763, MF_BYCOMMAND), static_cast<UINT>(-1));
}
