// Pictures of grids as the user sees them, in both themes, and the painting rules that can be read back
// from the pixels.

#include <gtest/gtest.h>

#include <algorithm>

#include "GridTestSupport.h"
#include "platform/wnd/ShownPixels.h"
#include "support/Contrast.h"
#include "support/Picture.h"
#include "core/ColorManager.h"
#include "ui/grid/GridCellCombo.h"
#include "ui/grid/GridCtrl2.h"
#include "ui/grid/GridSkin.h"
#include "ui/skin/BaseSkinDialog.h"

namespace {

COLORREF PixelAt(CWnd& wnd, int x, int y) {
    PumpFor(20);
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (!CaptureWindowPixels(wnd.m_hWnd, pixels, width, height) || x >= width || y >= height)
        return CLR_INVALID;
    const std::uint32_t p = pixels[static_cast<size_t>(y) * width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

class GridPaintTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        m_nOldTheme = CColorManager::GetInstance()->m_nTheme;
        CColorManager::GetInstance()->m_nTheme = GetParam();
        InitSkinGdiObjects();
        ASSERT_TRUE(host.CreateHost(640, 300));
    }
    void TearDown() override { CColorManager::GetInstance()->m_nTheme = m_nOldTheme; }
    GridHost host;
    int m_nOldTheme = 0;
};

TEST_P(GridPaintTest, StyledTradeListInTheTheme) {
    CtrlDll::CGridCtrl2 grid;
    ASSERT_TRUE(grid.Create(CRect(10, 10, 630, 290), &host, 100));
    SetupGrid(&grid, 12, 6, 1);
    const char16_t* titles[] = {u"Order", u"Symbol", u"Side", u"Lots", u"Price", u"Profit"};
    for (int col = 0; col < 6; ++col)
        grid.SetItemText(0, col, titles[col]);
    for (int row = 1; row < 12; ++row)
        for (int col = 0; col < 6; ++col)
            grid.SetItemText(row, col, col == 1 ? CString(u"XAUUSD") : PriceText(row, col));
    // The profit column keeps its own rise/fall colours through a re-skin.
    for (int row = 1; row < 12; ++row)
        grid.SetItemFgColour(row, 4, row % 2 ? RGB(220, 40, 40) : RGB(30, 170, 80));
    ApplyGridSkin(&grid, 1);
    grid.m_SelectionStartCell = CCellID(3, 1);
    grid.SetFocusCell(3, 1);
    grid.SelectRows(CCellID(3, 1));
    grid.Invalidate();
    const std::string theme = GetParam() == 1 ? "light" : "dark";
    EXPECT_FALSE(SaveGridWindow(host, "grid_tradelist_" + theme).empty());

    CColorManager* colors = CColorManager::GetInstance();
    // Column 4 kept its colours; the others took entry 98; the header entry 96 on entry 95.
    EXPECT_EQ(grid.GetCell(1, 4)->GetTextClr(), RGB(220, 40, 40));
    EXPECT_EQ(grid.GetCell(2, 4)->GetTextClr(), RGB(30, 170, 80));
    EXPECT_EQ(grid.GetCell(1, 3)->GetTextClr(), colors->GetColor(98));
    EXPECT_EQ(grid.GetCell(0, 2)->GetBackClr(), colors->GetColor(95));
    EXPECT_EQ(grid.GetCell(0, 2)->GetTextClr(), colors->GetColor(96));
    // Body rows alternate entries 95 and 97; the selected row shows entry 100.
    CRect rc;
    ASSERT_TRUE(grid.GetCellRect(5, 3, &rc));
    EXPECT_EQ(PixelAt(host, 10 + rc.left + 2, 10 + rc.top + 2), colors->GetColor(97));
    ASSERT_TRUE(grid.GetCellRect(4, 3, &rc));
    EXPECT_EQ(PixelAt(host, 10 + rc.left + 2, 10 + rc.top + 2), colors->GetColor(95));
    ASSERT_TRUE(grid.GetCellRect(3, 3, &rc));
    EXPECT_EQ(PixelAt(host, 10 + rc.left + 2, 10 + rc.top + 2), colors->GetColor(100));
}

TEST_P(GridPaintTest, PriceListWithScrollBarAndSortArrow) {
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(CRect(10, 10, 630, 290), &host, 101));
    CColorManager* colors = CColorManager::GetInstance();
    FillPriceGrid(grid, 200, 10);
    grid.SetGridLines(GVL_HORZ | GVL_VERT);
    grid.m_crGridLineColour = colors->GetColor(99);
    grid.m_crGridBkColour = colors->GetColor(94);
    grid.GetDefaultCell(FALSE, FALSE)->SetBackClr(colors->GetColor(95));
    grid.GetDefaultCell(TRUE, FALSE)->SetBackClr(colors->GetColor(97));
    grid.GetDefaultCell(TRUE, FALSE)->SetTextClr(colors->GetColor(96));
    grid.GetDefaultCell(FALSE, FALSE)->SetSelBackClr(colors->GetColor(100));
    grid.m_bSortOnClick = TRUE;
    grid.SortItems(2, FALSE);
    // A change mark tints cells that are erased, which cells with their own background always are.
    grid.SetItemBkColour(4, 3, colors->GetColor(95));
    grid.GetCell(4, 3)->SetChangeMark(1);
    grid.m_SelectionStartCell = CCellID(6, 2);
    grid.SetFocusCell(6, 2);
    grid.SelectRows(CCellID(6, 2));
    grid.Invalidate();
    const std::string theme = GetParam() == 1 ? "light" : "dark";
    EXPECT_FALSE(SaveGridWindow(host, "grid_prices_" + theme).empty());

    // The scroll bar (child 5678) lies over the rightmost 16 pixels below the header.
    CWnd* bar = grid.GetDlgItem(IDC_GRID_VSCROLL);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsWindowVisible());
    CRect barRect;
    bar->GetWindowRect(&barRect);
    grid.ScreenToClient(&barRect);
    EXPECT_EQ(barRect.left, 620 - 16);
    EXPECT_EQ(barRect.top, 24);
    EXPECT_EQ(barRect.right, 620);
    EXPECT_EQ(barRect.bottom, 280);
    // The change mark tints its cell.
    CRect rc;
    ASSERT_TRUE(grid.GetCellRect(4, 3, &rc));
    EXPECT_EQ(PixelAt(host, 10 + rc.left + 2, 10 + rc.top + 2), grid.m_crChangeMarkColour);
    // Grid lines at the right edge of a column and the bottom of a row.
    ASSERT_TRUE(grid.GetCellRect(2, 1, &rc));
    EXPECT_EQ(PixelAt(host, 10 + rc.right, 10 + rc.top + 5), colors->GetColor(99));
    EXPECT_EQ(PixelAt(host, 10 + rc.left + 5, 10 + rc.bottom), colors->GetColor(99));
}

// Cells of their own colour fill their own area when drawn, so the grid fills its background only where no cell
// will, and the window's paint fills nothing first. Whatever the mix of cells, no pixel of the client is left
// unpainted, painted whole, through a clip box or through the window's paint, and where the background fill was left
// out or kept the right colours show.
TEST_P(GridPaintTest, NoPixelIsLeftUnpaintedWhereTheBackgroundFillIsLeftOut) {
    CtrlDll::CGridCtrl2 grid;
    ASSERT_TRUE(grid.Create(CRect(10, 10, 630, 290), &host, 102));
    SetupGrid(&grid, 8, 6, 1);
    for (int row = 1; row < 8; ++row)
        for (int col = 0; col < 6; ++col)
            grid.SetItemText(row, col, PriceText(row, col));
    ApplyGridSkin(&grid, 1);
    CColorManager* colors = CColorManager::GetInstance();
    grid.SetGridLines(GVL_BOTH);
    grid.m_crGridBkColour = colors->GetColor(94);
    grid.GetDefaultCell(FALSE, FALSE)->SetBackClr(RGB(12, 200, 140)); // unlike every row colour
    // Row 2 without colours of its own; a drop-down cell of its own colour (its button leaves the line right of
    // it), a flash-marked cell with its button picture (its fill leaves out its lines), a column one pixel wide
    // (not drawn at all) and a selected row.
    for (int col = 0; col < 6; ++col)
        grid.SetItemBkColour(2, col, GRID_CLR_DEFAULT);
    auto* pCombo = new CGridCellCombo;
    pCombo->SetGrid(&grid);
    pCombo->SetText(u"Buy");
    pCombo->SetBackClr(colors->GetColor(95));
    ASSERT_TRUE(grid.SetCell(4, 2, pCombo));
    CBitmap button;
    ASSERT_TRUE(button.CreateBitmap(12, 36, 1, 32, nullptr));
    grid.GetCell(5, 3)->SetButtonImage(&button, FALSE, FALSE);
    grid.GetCell(5, 3)->SetFlashMark(1);
    grid.SetColumnWidth(4, 1);
    grid.m_SelectionStartCell = CCellID(6, 1);
    grid.SetFocusCell(6, 1);
    grid.SelectRows(CCellID(6, 1));
    CRect client;
    grid.GetClientRect(&client);
    CRect cells;
    grid.GetVisibleNonFixedCellRange(&cells);
    ASSERT_LT(cells.right, client.right - 20); // room right of the columns and below the rows
    ASSERT_LT(cells.bottom, client.bottom - 20);

    constexpr std::uint32_t kUnpainted = 0xFF00FFu;
    const auto unpainted = [&](const std::uint32_t* bits, int stride, const CRect& box) {
        int n = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                n += (bits[static_cast<std::size_t>(y) * stride + x] & 0xFFFFFFu) == kUnpainted;
        return n;
    };
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(client.Width(), client.Height(), 1, 32, nullptr));
    CBitmap* old = dc.SelectObject(&bitmap);
    const std::uint32_t* bits = bitmap.GetBits();
    for (const CRect& box : {client, CRect(60, 30, 300, 120), CRect(cells.right - 30, 0, client.right, 90),
                             CRect(0, cells.bottom - 10, 200, client.bottom)}) {
        SCOPED_TRACE(testing::Message() << box.left << "," << box.top << " " << box.right << "," << box.bottom);
        dc.SelectClipRgn(nullptr);
        dc.FillSolidRect(&client, RGB(255, 0, 255));
        dc.IntersectClipRect(&box);
        grid.OnDraw(&dc);
        EXPECT_EQ(unpainted(bits, client.Width(), box), 0);
    }
    // Where the fill was kept: the default row and past the columns and rows; where it was left out: the cells'
    // own colours.
    dc.SelectClipRgn(nullptr);
    grid.OnDraw(&dc);
    CRect rc;
    ASSERT_TRUE(grid.GetCellRect(2, 1, &rc));
    EXPECT_EQ(dc.GetPixel(rc.left + 1, rc.bottom - 2), RGB(12, 200, 140));
    ASSERT_TRUE(grid.GetCellRect(3, 1, &rc));
    EXPECT_EQ(dc.GetPixel(rc.left + 1, rc.bottom - 2), grid.GetCell(3, 1)->GetBackClr());
    EXPECT_EQ(dc.GetPixel(cells.right + 5, cells.top + 40), colors->GetColor(94));
    EXPECT_EQ(dc.GetPixel(cells.left + 5, cells.bottom + 5), colors->GetColor(94));
    dc.SelectObject(old);

    // The window's paint over a surface painted full of the unpainted colour.
    grid.Invalidate();
    PumpFor(20);
    {
        CClientDC surface(&grid);
        surface.FillSolidRect(&client, RGB(255, 0, 255));
    }
    grid.Invalidate();
    PumpFor(20);
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(CaptureWindowPixels(grid.m_hWnd, pixels, width, height));
    ASSERT_EQ(width, client.Width());
    EXPECT_EQ(unpainted(pixels.data(), width, client), 0);
    const std::string theme = GetParam() == 1 ? "light" : "dark";
    EXPECT_FALSE(SaveGridWindow(host, "grid_background_" + theme).empty());
}

INSTANTIATE_TEST_SUITE_P(Themes, GridPaintTest, ::testing::Values(0, 1));

std::vector<std::uint32_t> WindowPixels(CWnd& wnd) {
    PumpFor(30);
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    CaptureWindowPixels(wnd.m_hWnd, pixels, width, height);
    return pixels;
}

// A live list's refresh repaints only the cells whose look changed, and what it leaves on the screen is what a
// whole repaint draws.
TEST(GridChangedCellsTest, ARefreshRepaintsOnlyChangedCellsAndLeavesTheWholeRepaintsPixels) {
    InitSkinGdiObjects();
    GridHost host;
    ASSERT_TRUE(host.CreateHost(640, 300));
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(CRect(10, 10, 630, 290), &host, 102));
    FillPriceGrid(grid, 60, 12);
    const std::vector<std::uint32_t> before = WindowPixels(host);
    ASSERT_FALSE(before.empty());

    // Painted once: nothing has changed since, and writing the same values again changes nothing.
    EXPECT_EQ(grid.InvalidateChangedCells(), 0);
    grid.SetItemText(3, 2, grid.GetItemText(3, 2));
    grid.SetItemFgColour(4, 1, grid.GetCell(4, 1)->GetTextClr());
    EXPECT_EQ(grid.InvalidateChangedCells(), 0);

    // A new price, a new colour, a change mark and a new font: four cells. Cells out of sight (row 50, column
    // 11) wait until they are scrolled in.
    grid.SetItemText(3, 2, u"1234.56");
    grid.SetItemFgColour(5, 4, RGB(250, 250, 0));
    grid.SetItemChangeMark(6, 0);
    LOGFONTW bold = *grid.GetCell(7, 3)->GetFont();
    bold.lfWeight = FW_BOLD;
    grid.SetItemFont(7, 3, &bold);
    grid.SetItemText(50, 1, u"9999.99");
    grid.SetItemText(2, 11, u"9999.99");
    EXPECT_EQ(grid.InvalidateChangedCells(), 4);
    const std::vector<std::uint32_t> partial = WindowPixels(host);
    EXPECT_NE(partial, before);
    EXPECT_EQ(grid.InvalidateChangedCells(), 0) << "the repaint remembers what it drew";

    grid.Invalidate();
    EXPECT_EQ(WindowPixels(host), partial) << "a whole repaint draws what the partial one left";
}

// A list that writes one row, sizes its columns to their contents and repaints that row (as the positions page does
// after a stop-loss change) leaves on the screen what a whole repaint draws: the cells right of a column that grew
// are drawn in their new places, none is left at its old place beside them.
TEST(GridChangedCellsTest, AColumnSizedToANewTextRepaintsTheCellsThatMoved) {
    InitSkinGdiObjects();
    GridHost host;
    ASSERT_TRUE(host.CreateHost(640, 300));
    CtrlDll::CGridCtrl2 grid;
    ASSERT_TRUE(grid.Create(CRect(10, 10, 630, 290), &host, 108));
    FillPriceGrid(grid, 10, 5);
    grid.AutoSizeColumns(0, 6);
    PumpFor(30);
    const int width = grid.GetColumnWidth(1);
    grid.SetItemText(2, 1, u"19770.60 / 19770.60");
    grid.AutoSizeColumns(0, 6);
    ASSERT_GT(grid.GetColumnWidth(1), width);
    grid.RedrawRow(2);
    PumpFor(30);
    Picture shown;
    ASSERT_TRUE(CaptureShownPixels(host.m_hWnd, shown.pixels, shown.width, shown.height));
    SaveSnapshot("grid-column-grown-shown", shown.width, shown.height, shown.pixels.data(), shown.width * 4);
    grid.Invalidate();
    PumpFor(30);
    Picture whole;
    ASSERT_TRUE(CaptureShownPixels(host.m_hWnd, whole.pixels, whole.width, whole.height));
    SaveSnapshot("grid-column-grown-whole", whole.width, whole.height, whole.pixels.data(), whole.width * 4);
    EXPECT_EQ(DifferingBoxes(shown, whole), "") << "cells left in their old places";
}

// A grid that keeps no painted looks (the trade lists' grid, whose refreshes name their cells) paints the same
// pixels; asked for its changed cells it errs towards painting: every cell in view counts as changed. Turned on
// again, the next paint keeps the looks once more.
TEST(GridChangedCellsTest, AGridKeepingNoLooksFindsEveryCellChanged) {
    InitSkinGdiObjects();
    GridHost host;
    ASSERT_TRUE(host.CreateHost(640, 300));
    CGridCtrl keeping;
    keeping.m_bOwnHorzScrollBar = TRUE; // as the trade lists' grid has
    ASSERT_TRUE(keeping.Create(CRect(10, 10, 630, 290), &host, 105));
    FillPriceGrid(keeping, 60, 12);
    const std::vector<std::uint32_t> kept = WindowPixels(host);
    ASSERT_EQ(keeping.InvalidateChangedCells(), 0);
    keeping.DestroyWindow();

    CtrlDll::CGridCtrl2 grid;
    ASSERT_TRUE(grid.Create(CRect(10, 10, 630, 290), &host, 106));
    FillPriceGrid(grid, 60, 12);
    EXPECT_EQ(WindowPixels(host), kept) << "the same cells, the same pixels";
    const int all = grid.InvalidateChangedCells();
    EXPECT_GT(all, 12 * 5) << "every cell of the rows in view";
    WindowPixels(host);
    EXPECT_EQ(grid.InvalidateChangedCells(), all);

    grid.SetKeepPaintedLooks(true);
    grid.Invalidate();
    EXPECT_EQ(WindowPixels(host), kept);
    EXPECT_EQ(grid.InvalidateChangedCells(), 0);
    grid.SetItemText(3, 2, u"1234.56");
    EXPECT_EQ(grid.InvalidateChangedCells(), 1);
}

// A paint of small boxes on the grid's edges and lines (the left edge, the header's line, a column's line, the
// fixed column, the corner, the ground past the last column and below the last row) draws in each box what a whole
// repaint draws there, and nothing outside them: the fills and lines a box does not reach are passed over, the ones
// it reaches are drawn.
TEST(GridPartialPaintTest, BoxesOnEdgesAndLinesMatchAWholeRepaint) {
    InitSkinGdiObjects();
    GridHost host;
    ASSERT_TRUE(host.CreateHost(640, 300));
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(CRect(10, 10, 630, 290), &host, 107));
    FillPriceGrid(grid, 10, 5); // five columns of 72 and ten rows of 20 under a header of 24: ground right and below
    grid.SetFixedColumnCount(1);
    grid.SetGridLines(GVL_BOTH);
    grid.Invalidate();
    const std::vector<std::uint32_t> before = WindowPixels(host);
    ASSERT_FALSE(before.empty());

    // New colours for every line and ground, then only the boxes painted.
    grid.m_crGridLineColour = RGB(250, 20, 20);
    grid.m_crHeaderLineColour = RGB(20, 250, 20);
    grid.SetGridBkColor(RGB(20, 20, 250));
    grid.GetDefaultCell(TRUE, TRUE)->SetBackClr(RGB(200, 200, 0));
    grid.GetDefaultCell(FALSE, TRUE)->SetBackClr(RGB(0, 200, 200));
    const CRect boxes[] = {
        {0, 100, 4, 106},     // the left edge's line, in the fixed column
        {200, 20, 206, 27},   // the header's line
        {212, 100, 218, 106}, // the line between the third and the fourth column
        {2, 2, 8, 8},         // the fixed corner
        {500, 100, 506, 106}, // past the last column
        {100, 250, 106, 256}, // below the last row
    };
    for (const CRect& box : boxes)
        grid.InvalidateRect(&box, FALSE);
    const std::vector<std::uint32_t> partial = WindowPixels(host);
    grid.Invalidate();
    const std::vector<std::uint32_t> whole = WindowPixels(host);
    ASSERT_EQ(partial.size(), before.size());
    ASSERT_EQ(whole.size(), before.size());
    constexpr int kHostWidth = 640, kGridLeft = 10, kGridTop = 10;
    int inBoxes = 0, changedInBoxes = 0, wrongInBoxes = 0, wrongOutside = 0;
    for (std::size_t i = 0; i < partial.size(); ++i) {
        const CPoint at(static_cast<int>(i % kHostWidth) - kGridLeft, static_cast<int>(i / kHostWidth) - kGridTop);
        const bool bBox =
            std::any_of(std::begin(boxes), std::end(boxes), [&](const CRect& b) { return b.PtInRect(at); });
        if (bBox) {
            ++inBoxes;
            changedInBoxes += (whole[i] & 0xFFFFFF) != (before[i] & 0xFFFFFF) ? 1 : 0;
            wrongInBoxes += (partial[i] & 0xFFFFFF) != (whole[i] & 0xFFFFFF) ? 1 : 0;
        } else {
            wrongOutside += (partial[i] & 0xFFFFFF) != (before[i] & 0xFFFFFF) ? 1 : 0;
        }
    }
    EXPECT_EQ(inBoxes, static_cast<int>(std::size(boxes)) * 36 - 6); // the left edge's box is 4 wide
    EXPECT_GT(changedInBoxes, inBoxes / 2) << "the new colours show in the boxes";
    EXPECT_EQ(wrongInBoxes, 0);
    EXPECT_EQ(wrongOutside, 0);
    EXPECT_FALSE(SaveGridWindow(host, "grid_partial_edges").empty());
}

// Cells invalidated together (runs side by side merged into one rectangle) repaint exactly themselves: the
// picture equals a whole repaint, except a cell changed without being named, which keeps its old pixels.
TEST(GridInvalidateCellsTest, NamedCellsRepaintAndOthersKeepTheirPixels) {
    InitSkinGdiObjects();
    GridHost host;
    ASSERT_TRUE(host.CreateHost(640, 300));
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(CRect(10, 10, 630, 290), &host, 104));
    FillPriceGrid(grid, 40, 12);
    grid.SetFixedColumnCount(1);
    grid.SetColumnWidth(9, 0); // hidden: columns 8 and 10 meet
    grid.Invalidate();
    WindowPixels(host);

    const std::vector<CCellID> named = {
        {3, 2},  {3, 4},  {3, 3},  {3, 3}, // a run given out of order, one cell twice
        {5, 7},  {5, 10},                  // apart, with an unnamed change between them
        {6, 0},  {6, 1},                   // a fixed cell and its neighbour
        {0, 5},                            // the header
        {4, 8},  {4, 10},                  // side by side across the hidden column
        {35, 2}, {2, 11}, {-1, 3},         // out of view, and no cell at all
    };
    grid.m_bAllowDraw = FALSE;
    for (const CCellID& cell : named)
        if (grid.IsValid(cell))
            grid.SetItemText(cell.row, cell.col, u"7777.77");
    const CString unnamedText = grid.GetItemText(5, 8);
    grid.SetItemText(5, 8, u"7777.77");
    grid.m_bAllowDraw = TRUE;
    grid.InvalidateCells(named);
    const std::vector<std::uint32_t> partial = WindowPixels(host);
    EXPECT_FALSE(SaveGridWindow(host, "grid_invalidate_cells").empty());

    grid.SetItemText(5, 8, unnamedText);
    grid.Invalidate();
    const std::vector<std::uint32_t> whole = WindowPixels(host);
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(partial, whole);
}

// The grid lines' pens are kept from paint to paint: a line colour changed between two paints is the one drawn.
TEST(GridLinesTest, ALineColourChangedBetweenPaintsIsDrawn) {
    InitSkinGdiObjects();
    GridHost host;
    ASSERT_TRUE(host.CreateHost(640, 300));
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(CRect(10, 10, 630, 290), &host, 105));
    FillPriceGrid(grid, 20, 6);
    grid.SetGridLines(GVL_BOTH);
    CRect cell;
    ASSERT_TRUE(grid.GetCellRect(3, 1, &cell));
    const CPoint vertical(10 + cell.right, 10 + cell.top + cell.Height() / 2);             // the line right of the cell
    const CPoint header(10 + cell.left + cell.Width() / 2, 10 + grid.GetRowHeight(0) - 1); // under the header row
    const struct {
        COLORREF grid;
        COLORREF header;
    } colours[] = {{RGB(200, 30, 30), RGB(30, 30, 200)}, {RGB(20, 160, 40), RGB(180, 170, 0)}};
    for (const auto& c : colours) {
        grid.m_crGridLineColour = c.grid;
        grid.m_crHeaderLineColour = c.header;
        grid.Invalidate();
        const std::vector<std::uint32_t> pixels = WindowPixels(host);
        ASSERT_EQ(pixels.size(), 640u * 300u);
        const auto at = [&pixels](CPoint p) {
            const std::uint32_t v = pixels[static_cast<size_t>(p.y) * 640 + static_cast<size_t>(p.x)];
            return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        };
        EXPECT_EQ(at(vertical), c.grid);
        EXPECT_EQ(at(header), c.header);
    }
}

// A paint of part of the grid (a few cells changed) draws inside its clip box exactly what a whole paint draws
// there, whichever cells, grid lines and fixed cells the box cuts, and nothing outside it.
TEST(GridClipPaintTest, APaintOfAClipBoxDrawsWhatAWholePaintDrawsThere) {
    InitSkinGdiObjects();
    GridHost host;
    ASSERT_TRUE(host.CreateHost(640, 300));
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(CRect(10, 10, 630, 290), &host, 103));
    FillPriceGrid(grid, 30, 12);
    grid.SetFixedColumnCount(1);
    grid.SetGridLines(GVL_BOTH);
    grid.SetItemChangeMark(3, 2);
    CRect client;
    grid.GetClientRect(&client);

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(client.Width(), client.Height(), 1, 32, nullptr));
    CBitmap* old = dc.SelectObject(&bitmap);
    const std::uint32_t* bits = bitmap.GetBits();
    const std::size_t count = static_cast<std::size_t>(client.Width()) * client.Height();
    dc.FillSolidRect(&client, RGB(255, 0, 255));
    grid.OnDraw(&dc);
    const std::vector<std::uint32_t> whole(bits, bits + count);

    // Columns are 72 pixels wide (lines at x 71, 143, ...), rows 20 high under a 24-pixel header (lines at y 23,
    // 43, ...).
    const struct {
        const char* name;
        CRect box;
    } boxes[] = {
        {"inside one cell", CRect(100, 50, 120, 60)},
        {"one cell exactly, with its lines", CRect(144, 44, 216, 64)},
        {"across a column line", CRect(140, 30, 150, 45)},
        {"the column line alone", CRect(143, 30, 144, 100)},
        {"across a row line", CRect(200, 40, 230, 50)},
        {"the row line alone", CRect(80, 43, 300, 44)},
        {"the header row", CRect(150, 0, 260, 24)},
        {"the fixed column", CRect(0, 60, 72, 120)},
        {"the changed cell and its neighbours", CRect(130, 60, 300, 110)},
        {"the right and bottom edges", CRect(client.right - 40, client.bottom - 50, client.right, client.bottom)},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        dc.SelectClipRgn(nullptr);
        dc.FillSolidRect(&client, RGB(255, 0, 255));
        dc.IntersectClipRect(&b.box);
        grid.OnDraw(&dc);
        int wrong = 0;
        for (int y = 0; y < client.Height(); ++y)
            for (int x = 0; x < client.Width(); ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * client.Width() + x;
                const std::uint32_t want = b.box.PtInRect(CPoint(x, y)) ? whole[i] & 0xFFFFFF : 0xFF00FFu;
                if ((bits[i] & 0xFFFFFF) != want && ++wrong <= 3)
                    ADD_FAILURE() << x << "," << y << ": " << std::hex << (bits[i] & 0xFFFFFF) << " instead of "
                                  << want;
            }
        EXPECT_EQ(wrong, 0);
    }

    // A clip region of two cells far apart: its box holds many cells that lie outside it.
    const CRect first(80, 50, 100, 60), second(500, 200, 560, 230);
    CRgn region, part;
    region.CreateRectRgnIndirect(&first);
    part.CreateRectRgnIndirect(&second);
    region.CombineRgn(&region, &part, RGN_OR);
    dc.SelectClipRgn(nullptr);
    dc.FillSolidRect(&client, RGB(255, 0, 255));
    dc.SelectClipRgn(&region);
    grid.OnDraw(&dc);
    int wrong = 0;
    for (int y = 0; y < client.Height(); ++y)
        for (int x = 0; x < client.Width(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * client.Width() + x;
            const bool inside = first.PtInRect(CPoint(x, y)) || second.PtInRect(CPoint(x, y));
            wrong += (bits[i] & 0xFFFFFF) != (inside ? whole[i] & 0xFFFFFF : 0xFF00FFu) ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0);
    dc.SelectClipRgn(nullptr);
    dc.SelectObject(old);
}

} // namespace

// Headings drawn on a header picture: a header text colour that falls short of 4.5:1 on the picture (the themes'
// header colours were chosen for plain fills) is lightened or darkened until it reads against every row of the
// picture; a colour that reads is drawn as it is.
TEST(GridHeaderPictureTest, HeadingsReadOnThePicture) {
    constexpr COLORREF kDarkTop = RGB(0x50, 0x5A, 0x66), kDarkBottom = RGB(0x26, 0x2C, 0x35);
    constexpr COLORREF kLightTop = RGB(0xF0, 0xF0, 0xF0), kLightBottom = RGB(0xD0, 0xD0, 0xD0);
    const struct {
        const char* name;
        COLORREF top, bottom, text;
        bool kept; // the text colour already reads and is drawn unchanged
    } cases[] = {
        {"light-theme-text-on-dark", kDarkTop, kDarkBottom, 0x333333, false},
        {"dark-theme-text-on-dark", kDarkTop, kDarkBottom, 0x7C7677, false},
        {"white-on-dark", kDarkTop, kDarkBottom, RGB(255, 255, 255), true},
        {"grey-on-light", kLightTop, kLightBottom, 0x7C7677, false},
        {"black-on-light", kLightTop, kLightBottom, RGB(0, 0, 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A 103 x 75 picture in two bands, with an edge line in its bottom row (drawn under the borders).
        std::vector<std::uint32_t> bits(103 * 75);
        for (int y = 0; y < 75; ++y) {
            const COLORREF band = y == 74 ? RGB(255, 0, 0) : y < 37 ? c.top : c.bottom;
            std::fill_n(bits.begin() + y * 103, 103,
                        0xFF000000u | GetRValue(band) << 16 | GetGValue(band) << 8 | GetBValue(band));
        }
        CBitmap picture;
        ASSERT_TRUE(picture.CreateBitmap(103, 75, 1, 32, bits.data()));
        GridHost host;
        ASSERT_TRUE(host.CreateHost(320, 120));
        CGridCtrl grid;
        ASSERT_TRUE(grid.Create(CRect(0, 0, 300, 100), &host, 100));
        grid.SetColumnCount(2);
        grid.SetFixedRowCount(1);
        grid.SetRowCount(3);
        grid.SetRowHeight(0, 25);
        grid.SetColumnWidth(0, 140);
        grid.SetColumnWidth(1, 140);
        grid.SetItemText(0, 0, u"Name");
        grid.SetItemText(0, 1, u"Value");
        grid.SetItemFgColour(0, -1, c.text);
        grid.m_pHeaderBackBitmap = &picture;
        grid.Invalidate();
        PumpFor(30);
        Picture shown;
        ASSERT_TRUE(shown.Take(grid.m_hWnd, std::string("grid_header_picture_") + c.name));
        for (int col = 0; col < 2; ++col) {
            CRect heading;
            ASSERT_TRUE(grid.GetCellRect(0, col, &heading));
            heading.DeflateRect(2, 2);
            double worst = 1.0; // the ink's contrast against the band it reads worst on
            shown.Count(heading, [&](COLORREF px) {
                worst = std::max(worst, std::min(Contrast::Ratio(px, c.top), Contrast::Ratio(px, c.bottom)));
                return false;
            });
            EXPECT_GE(worst, Contrast::kFigure) << "heading " << col;
            if (c.kept) {
                EXPECT_GT(shown.Count(heading, c.text), 0) << "heading " << col << " keeps its colour";
            }
        }
    }
}
