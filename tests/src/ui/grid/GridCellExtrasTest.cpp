// The trade lists' cell extras as the user meets them: pictures drawn over the cells, the frame and picture that
// follow the mouse, the cell tips' enter and leave messages, and the row button of the last column.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "GridTestSupport.h"
#include "platform/Resources.h"
#include "ui/grid/GridCtrl2.h"

namespace {

constexpr UINT kUpArrow = 678, kDownArrow = 679, kPicture = 653, kKeyedBitmap = 582;
constexpr COLORREF kFrame = RGB(255, 0, 0);

class GridCellExtrasTest : public GridUserTest<CtrlDll::CGridCtrl2> {
protected:
    CBitmap bitmap;

    void SetUp() override {
        RegisterResourceImages();
        ASSERT_TRUE(host.CreateHost(460, 200));
        ASSERT_TRUE(grid.Create(CRect(10, 10, 450, 190), &host, 42));
        FillPriceGrid(grid, 6, 6); // header 24, rows of 20, columns of 72
        for (int row = 1; row <= 6; ++row)
            grid.SetItemText(row, 2, u""); // column 2 keeps its pictures apart from text ink
        PumpFor(20);
        host.events.clear();
    }

    // Pixels of the host (the grid at 10, 10) in a cell's rectangle, as 0xRRGGBB.
    std::vector<std::uint32_t> CellPixels(int row, int col, CRect* pRect = nullptr) {
        grid.Invalidate();
        PumpFor(20);
        std::vector<std::uint32_t> pixels, cell;
        int width = 0, height = 0;
        EXPECT_TRUE(CaptureWindowPixels(host.m_hWnd, pixels, width, height));
        CRect rc;
        EXPECT_TRUE(grid.GetCellRect(row, col, &rc));
        rc.OffsetRect(10, 10);
        if (pRect)
            *pRect = rc;
        for (int y = rc.top; y < rc.bottom && y < height; ++y)
            for (int x = rc.left; x < rc.right && x < width; ++x)
                cell.push_back(pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF);
        return cell;
    }
    static int Count(const std::vector<std::uint32_t>& pixels, std::uint32_t rgb) {
        int n = 0;
        for (std::uint32_t p : pixels)
            n += p == rgb;
        return n;
    }
    // Pixels that differ from the cell's background (its most common colour).
    static int Ink(const std::vector<std::uint32_t>& pixels) {
        std::map<std::uint32_t, int> counts;
        for (std::uint32_t p : pixels)
            ++counts[p];
        int most = 0;
        for (const auto& [rgb, n] : counts)
            most = std::max(most, n);
        return static_cast<int>(pixels.size()) - most;
    }
};

TEST_F(GridCellExtrasTest, PicturesDrawnOverTheirCells) {
    const int bare = Ink(CellPixels(1, 2));
    EXPECT_EQ(bare, 0);
    const struct {
        const char* name;
        int selector; // -1: the arrow pair's selector never set
        bool ink;
    } arrows[] = {{"no selector yet", -1, false}, {"first picture", 1, true}, {"second picture", 0, true}};
    ASSERT_TRUE(grid.SetCellTextLeftRightImage(2, 2, kUpArrow, kDownArrow));
    std::vector<std::uint32_t> shown[2];
    for (const auto& a : arrows) {
        SCOPED_TRACE(a.name);
        if (a.selector >= 0) {
            ASSERT_TRUE(grid.SetCellProductStatusEnable(2, 2, a.selector));
        }
        const std::vector<std::uint32_t> pixels = CellPixels(2, 2);
        EXPECT_EQ(Ink(pixels) > 10, a.ink);
        if (a.selector >= 0)
            shown[a.selector] = pixels;
    }
    EXPECT_NE(shown[0], shown[1]); // the two arrows differ
    // The cell picture: ink in its cell, the cell below untouched.
    ASSERT_TRUE(grid.SetCellImage(3, 2, kPicture, 4, 1));
    EXPECT_GT(Ink(CellPixels(3, 2)), 10);
    EXPECT_EQ(Ink(CellPixels(4, 2)), 0);
    SaveGridWindow(host, "grid_cell_extras");
}

TEST_F(GridCellExtrasTest, FrameAndMouseOverPictureFollowTheMouse) {
    ASSERT_TRUE(bitmap.LoadBitmap(kKeyedBitmap));
    grid.m_pBitmap = &bitmap;
    ASSERT_TRUE(grid.SetItemMouseOnAndClickFrame(2, 3, kFrame));
    ASSERT_TRUE(grid.SetCellMouseMoveShowPic(2, 2, 1));
    EXPECT_EQ(Count(CellPixels(2, 3), 0xFF0000), 0);
    const int plain = Ink(CellPixels(2, 2));

    const CPoint framed = Centre(2, 3), pictured = Centre(2, 2);
    Mouse(WM_MOUSEMOVE, framed.x, framed.y);
    EXPECT_EQ(grid.GetHoverCell().row, 2);
    EXPECT_EQ(grid.GetHoverCell().col, 3);
    CRect rc;
    const std::vector<std::uint32_t> hovered = CellPixels(2, 3, &rc);
    // A one-pixel frame round the cell: its perimeter, less nothing.
    EXPECT_GE(Count(hovered, 0xFF0000), 2 * (rc.Width() + rc.Height()) - 8);

    Mouse(WM_MOUSEMOVE, pictured.x, pictured.y);
    EXPECT_EQ(Count(CellPixels(2, 3), 0xFF0000), 0); // the frame went with the mouse
    const std::vector<std::uint32_t> withPicture = CellPixels(2, 2);
    EXPECT_GT(Ink(withPicture), plain + 10);
    EXPECT_EQ(Count(withPicture, 0xFF00FF), 0); // the key colour never shows
    SaveGridWindow(host, "grid_cell_mouse_over");

    host.SendMessage(WM_MOUSEMOVE, 0, XY(5, 5)); // the mouse leaves the grid
    grid.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(grid.GetHoverCell().IsValid());
    EXPECT_EQ(Ink(CellPixels(2, 2)), plain);
}

TEST_F(GridCellExtrasTest, CellTipsReportEnteringAndLeavingTheirCells) {
    CtrlDll::GridCellTip tip;
    tip.nRowFrom = 1;
    tip.nRowTo = -1;
    tip.nColFrom = 4;
    tip.nColTo = 4;
    grid.m_listCellTips.push_back(tip);
    const struct {
        const char* name;
        int row, col;
        int enters, leaves; // totals so far
    } moves[] = {
        {"outside the tip's column", 2, 1, 0, 0}, {"into the column", 2, 4, 1, 0}, {"along it", 5, 4, 1, 0},
        {"header row is outside", 0, 4, 1, 1},    {"back in", 6, 4, 2, 1},         {"out again", 6, 5, 2, 2},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        const CPoint p = Centre(m.row, m.col);
        Mouse(WM_MOUSEMOVE, p.x, p.y);
        EXPECT_EQ(host.Count(CtrlDll::WM_GRID_CELLTIP_ENTER), m.enters);
        EXPECT_EQ(host.Count(CtrlDll::WM_GRID_CELLTIP_LEAVE), m.leaves);
    }
    // A disabled entry reports nothing.
    grid.m_listCellTips[0].bEnable = FALSE;
    host.events.clear();
    for (int row : {2, 3}) {
        const CPoint p = Centre(row, 4);
        Mouse(WM_MOUSEMOVE, p.x, p.y);
    }
    EXPECT_EQ(host.Count(CtrlDll::WM_GRID_CELLTIP_ENTER), 0);
}

TEST_F(GridCellExtrasTest, LastColumnOfADataRowIsTheRowsButton) {
    const struct {
        const char* name;
        int row, col;
        int buttons;
    } clicks[] = {{"last column of a data row", 3, 5, 1},
                  {"another column", 3, 4, 0},
                  {"the header", 0, 5, 0}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.name);
        host.events.clear();
        Click(Centre(c.row, c.col));
        EXPECT_EQ(host.Count(WM_NOTIFY, static_cast<UINT>(CtrlDll::GVN_CELLBUTTON)), c.buttons);
        if (const GridEvent* e = host.Last(WM_NOTIFY, static_cast<UINT>(CtrlDll::GVN_CELLBUTTON))) {
            EXPECT_EQ(e->row, c.row);
            EXPECT_EQ(e->col, c.col);
        }
    }
    // Pressed on one row's button and released on another's: no button.
    host.events.clear();
    const CPoint down = Centre(2, 5), up = Centre(4, 5);
    Mouse(WM_MOUSEMOVE, down.x, down.y);
    Mouse(WM_LBUTTONDOWN, down.x, down.y);
    Mouse(WM_MOUSEMOVE, up.x, up.y, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, up.x, up.y);
    EXPECT_EQ(host.Count(WM_NOTIFY, static_cast<UINT>(CtrlDll::GVN_CELLBUTTON)), 0);
}

} // namespace
