// The grid's own scroll bar used with the mouse: arrows, the track and the thumb, on a long list.

#include <gtest/gtest.h>

#include "GridTestSupport.h"
#include "ui/grid/GridCtrl2.h"

namespace {

class GridScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.CreateHost(420, 300));
        ASSERT_TRUE(grid.Create(CRect(10, 10, 410, 290), &host, 9));
        FillPriceGrid(grid, 10000, 4); // 200,000 pixels of rows: more than a 16-bit position holds
        bar = grid.GetVertScrollBar();
        ASSERT_NE(bar, nullptr);
        PumpFor(20);
    }
    void BarMouse(UINT message, int x, int y, UINT flags = 0) {
        CPoint pt(x, y);
        bar->ClientToScreen(&pt);
        SimulateMouseInput(message, pt, flags);
        PumpFor(5);
    }
    GridHost host;
    CGridCtrl grid;
    CGridScrollBar* bar = nullptr;
};

TEST_F(GridScrollBarTest, ArrowsAndTrackStepTheGrid) {
    CRect rc;
    bar->GetClientRect(&rc);
    ASSERT_EQ(rc.Width(), 16);
    BarMouse(WM_LBUTTONDOWN, 8, rc.bottom - 4); // down arrow
    BarMouse(WM_LBUTTONUP, 8, rc.bottom - 4);
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), 20);
    EXPECT_EQ(grid.GetTopleftNonFixedCell(), CCellID(2, 0));
    BarMouse(WM_LBUTTONDOWN, 8, rc.bottom - 30); // the track below the thumb
    BarMouse(WM_LBUTTONUP, 8, rc.bottom - 30);
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), 20 + (280 - 24));
    EXPECT_EQ(bar->GetScrollPos(), grid.GetScrollPos32(SB_VERT));
    BarMouse(WM_LBUTTONDOWN, 8, 4); // up arrow
    BarMouse(WM_LBUTTONUP, 8, 4);
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), 256);
}

TEST_F(GridScrollBarTest, DraggingTheThumbToTheEndReachesTheLastRow) {
    CRect rc;
    bar->GetClientRect(&rc);
    // The thumb starts just below the up arrow.
    BarMouse(WM_LBUTTONDOWN, 8, 16 + 3);
    BarMouse(WM_MOUSEMOVE, 8, rc.Height() / 2, MK_LBUTTON);
    const int middle = grid.GetScrollPos32(SB_VERT);
    EXPECT_GT(middle, 65535);
    EXPECT_LT(middle, grid.m_nVScrollMax);
    BarMouse(WM_MOUSEMOVE, 8, rc.bottom + 40, MK_LBUTTON);
    BarMouse(WM_LBUTTONUP, 8, rc.bottom + 40);
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), grid.m_nVScrollMax - (280 - 24) + 1);
    EXPECT_EQ(grid.GetVisibleNonFixedCellRange().GetMaxRow(), 10000);
    EXPECT_FALSE(SaveGridWindow(host, "grid_scrolled_to_end").empty());
}

} // namespace

namespace {

TEST(GridOwnHorzScrollBarTest, WideColumnsShowTheGridsOwnBarWhichScrollsByColumns) {
    GridHost host;
    ASSERT_TRUE(host.CreateHost(420, 300));
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(CRect(10, 10, 410, 290), &host, 12));
    grid.m_bOwnHorzScrollBar = TRUE;
    host.events.clear();
    FillPriceGrid(grid, 30, 12); // 12 x 72 = 864 pixels of columns in 400
    CGridScrollBar* bar = grid.GetHorzScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_TRUE(grid.m_nBarState & 1);
    EXPECT_EQ(host.Count(WM_GRID_HSCROLLINFO), 0); // the parent keeps no bar for this grid
    CRect rc;
    bar->GetWindowRect(&rc);
    grid.ScreenToClient(&rc);
    EXPECT_EQ(rc.bottom, 280);
    EXPECT_EQ(rc.right, 400 - 16); // short of the vertical bar
    // The right arrow.
    CRect barClient;
    bar->GetClientRect(&barClient);
    CPoint right(barClient.right - 4, 8);
    bar->ClientToScreen(&right);
    SimulateMouseInput(WM_LBUTTONDOWN, right);
    SimulateMouseInput(WM_LBUTTONUP, right);
    PumpFor(10);
    EXPECT_EQ(grid.GetScrollPos32(SB_HORZ), 72);
    EXPECT_EQ(grid.GetTopleftNonFixedCell().col, 1);
    EXPECT_FALSE(SaveGridWindow(host, "grid_own_horizontal_bar").empty());

    // The square where the two bars meet shows the bars' track colour, not the cells under it, also after the
    // cell under it alone is drawn again.
    auto cornerPixel = [&grid] {
        PumpFor(10);
        std::vector<std::uint32_t> pixels;
        int w = 0, h = 0;
        if (!CaptureWindowPixels(grid.m_hWnd, pixels, w, h) || w < 400 || h < 280)
            return COLORREF(0x01020304);
        const std::uint32_t p = pixels[static_cast<size_t>(280 - 8) * w + (400 - 8)];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    };
    EXPECT_EQ(cornerPixel(), CGridScrollBar::TrackColour());
    const CCellRange visible = grid.GetVisibleNonFixedCellRange();
    grid.SetItemBkColour(visible.GetMaxRow(), visible.GetMaxCol(), RGB(250, 0, 250));
    grid.RedrawCell(visible.GetMaxRow(), visible.GetMaxCol());
    EXPECT_EQ(cornerPixel(), CGridScrollBar::TrackColour());
}

// The trade library's grid keeps its own horizontal bar (its owners keep none): columns wider than the grid show it
// and tell the parent no scroll range, its end brings the last column into view, and columns that fit hide it.
TEST(GridOwnHorzScrollBarTest, TradeGridShowsItsOwnBarWhileItsColumnsDoNotFit) {
    GridHost host;
    ASSERT_TRUE(host.CreateHost(420, 300));
    CtrlDll::CGridCtrl2 grid;
    ASSERT_TRUE(grid.Create(CRect(10, 10, 410, 290), &host, 13));
    host.events.clear();
    FillPriceGrid(grid, 3, 12); // 12 x 72 = 864 pixels of columns in 400
    CGridScrollBar* bar = grid.GetHorzScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_TRUE(grid.m_nBarState & 1);
    EXPECT_EQ(host.Count(WM_GRID_HSCROLLINFO), 0);
    EXPECT_FALSE(grid.IsCellVisible(0, 11));
    grid.SendMessage(WM_HSCROLL, SB_BOTTOM, 0); // the horizontal code of SB_BOTTOM: to the right end
    EXPECT_EQ(grid.GetScrollPos32(SB_HORZ), 864 - 400);
    EXPECT_TRUE(grid.IsCellFullyVisible(0, 11));
    EXPECT_FALSE(SaveGridWindow(host, "trade_grid_own_horizontal_bar").empty());
    for (int col = 0; col < 12; ++col)
        grid.SetColumnWidth(col, 30); // 360 pixels in 400
    EXPECT_FALSE(grid.m_nBarState & 1);
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_EQ(grid.GetScrollPos32(SB_HORZ), 0);
    EXPECT_TRUE(grid.IsCellFullyVisible(0, 11));
}

} // namespace
