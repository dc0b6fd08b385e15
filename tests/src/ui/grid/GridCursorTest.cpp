// The row-drag cursor shipped in the program folder, and the grid using it while a row is dragged.

#include <gtest/gtest.h>

#include "GridTestSupport.h"

namespace {

TEST(GridCursorTest, ShippedRowDragCursorLoadsWithItsHotSpot) {
    const CString path = CString(TESSERA_APP_DIR) + u"/cursor/hGridMove.cur";
    HCURSOR cursor = LoadCursorFromFile(path);
    ASSERT_NE(cursor, nullptr);
    POINT hot{};
    EXPECT_TRUE(GetCursorHotSpot(cursor, &hot));
    EXPECT_EQ(hot.x, 15);
    EXPECT_EQ(hot.y, 15);

    GridHost host;
    ASSERT_TRUE(host.CreateHost(300, 200));
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(CRect(0, 0, 300, 200), &host, 3));
    FillPriceGrid(grid, 6, 3);
    grid.SetListMode(TRUE);
    grid.m_bRowDrag = TRUE;
    grid.m_hRowDragCursor = cursor;
    // Press on row 2, release on row 4: the owner hears of the move, the selection follows.
    grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, XY(20, 24 + 20 + 5));
    EXPECT_EQ(GetCursor(), cursor);
    EXPECT_EQ(grid.m_nRowDragFrom, 2);
    grid.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, XY(20, 24 + 60 + 5));
    grid.SendMessage(WM_LBUTTONUP, 0, XY(20, 24 + 60 + 5));
    const GridEvent* e = host.Last(WM_GRID_ROWDRAGGED);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->wParam, 2u);
    EXPECT_EQ(e->lParam, 4);
    EXPECT_EQ(grid.m_nRowDragFrom, -1);
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(4, 0, 4, 2));
    DestroyCursor(cursor);
}

} // namespace
