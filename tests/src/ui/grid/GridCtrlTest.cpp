// The grid's data model and geometry: rows, items, counts, default cells, scroll ranges and sizing.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "GridTestSupport.h"

namespace {

class GridModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.CreateHost(420, 300));
        ASSERT_TRUE(grid.Create(CRect(0, 0, 400, 270), &host, 7, WS_BORDER));
    }
    GridHost host;
    CGridCtrl grid;
};

TEST_F(GridModelTest, CreateAlwaysMakesATabStopChildWithItsScrollBar) {
    const DWORD style = grid.GetStyle();
    EXPECT_TRUE(style & WS_TABSTOP);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & WS_BORDER);
    EXPECT_EQ(grid.GetClassName(), CString(u"MFCGridCtrl"));
    EXPECT_NE(grid.GetDlgItem(IDC_GRID_VSCROLL), nullptr);
}

TEST_F(GridModelTest, InsertRowPositions) {
    grid.SetColumnCount(3);
    grid.SetRowCount(3);
    grid.SetFixedRowCount(1);
    grid.m_bStripeRows = 1;
    grid.m_crStripeOdd = RGB(1, 1, 1);
    grid.m_crStripeEven = RGB(2, 2, 2);

    // -1 appends and recolours only the new row.
    EXPECT_EQ(grid.InsertRow(u"a", -1), 3);
    EXPECT_EQ(grid.GetItemBkColour(3, 0), RGB(1, 1, 1));
    EXPECT_EQ(grid.GetItemBkColour(2, 0), GRID_CLR_DEFAULT);
    // The row count itself adds after the last row and recolours every row.
    EXPECT_EQ(grid.InsertRow(u"b", 4), 4);
    EXPECT_EQ(grid.GetRowCount(), 5);
    EXPECT_EQ(grid.GetItemText(4, 0), CString(u"b"));
    EXPECT_EQ(grid.GetItemBkColour(2, 1), RGB(2, 2, 2));
    // Beyond the count and inside the fixed rows: refused.
    EXPECT_EQ(grid.InsertRow(u"c", 6), -1);
    EXPECT_EQ(grid.InsertRow(u"c", 0), -1);
    EXPECT_EQ(grid.GetRowCount(), 5);
    // Inserting moves the later rows down, their cells keep up.
    grid.SetItemText(2, 1, u"was row 2");
    EXPECT_EQ(grid.InsertRow(u"", 2), 2);
    EXPECT_EQ(grid.GetItemText(3, 1), CString(u"was row 2"));
    EXPECT_EQ(grid.GetCell(3, 1)->GetRow(), 3);
    // A heading-less row takes the fixed-row default height.
    EXPECT_EQ(grid.GetRowHeight(2), grid.GetDefaultCell(TRUE, FALSE)->GetHeight());
}

TEST_F(GridModelTest, InsertRowIntoAGridWithoutColumnsMakesOne) {
    EXPECT_EQ(grid.InsertRow(u"only", -1), 0);
    EXPECT_EQ(grid.GetColumnCount(), 1);
    EXPECT_EQ(grid.GetItemText(0, 0), CString(u"only"));
}

TEST_F(GridModelTest, SetItemTextSubstitutesTheBrandButSetItemDoesNot) {
    grid.SetColumnCount(2);
    grid.SetRowCount(2);
    EXPECT_TRUE(grid.SetItemText(1, 0, u"QD gold QD"));
    EXPECT_EQ(grid.GetItemText(1, 0), CString(u"RL gold RL"));
    EXPECT_TRUE(grid.GetItemState(1, 0) & GVIS_MODIFIED);
    GV_ITEM item;
    item.row = 1;
    item.col = 1;
    item.mask = GVIF_TEXT | GVIF_FORMAT | GVIF_FGCLR;
    item.strText = u"QD gold";
    item.nFormat = 0x8025;
    item.crFgClr = RGB(9, 8, 7);
    EXPECT_TRUE(grid.SetItem(&item));
    EXPECT_EQ(grid.GetItemText(1, 1), CString(u"QD gold"));
    EXPECT_EQ(grid.GetCell(1, 1)->GetFormat(), 0x8025u);
    EXPECT_EQ(grid.GetCell(1, 1)->GetTextClr(), RGB(9, 8, 7));
    item.row = 5;
    EXPECT_FALSE(grid.SetItem(&item));
    EXPECT_FALSE(grid.SetItemText(1, 2, u"x"));
}

// A cell class whose third cell cannot be made, so that a row has a missing cell.
int g_nCellsMade = 0;
CGridCellBase* MakeCellExceptThird() {
    return ++g_nCellsMade == 3 ? nullptr : new CGridCell;
}

TEST_F(GridModelTest, RowWideColourStopsAtAMissingCell) {
    g_nCellsMade = 0;
    grid.SetDefaultCellType(&MakeCellExceptThird);
    grid.SetColumnCount(4);
    grid.SetRowCount(1);
    ASSERT_EQ(grid.GetCell(0, 2), nullptr);
    EXPECT_FALSE(grid.SetItemBkColour(0, -1, RGB(5, 5, 5)));
    EXPECT_EQ(grid.GetItemBkColour(0, 0), RGB(5, 5, 5));
    EXPECT_EQ(grid.GetItemBkColour(0, 1), RGB(5, 5, 5));
    EXPECT_EQ(grid.GetItemBkColour(0, 3), GRID_CLR_DEFAULT);
    EXPECT_FALSE(grid.SetItemBkColour(3, -1, RGB(5, 5, 5)));
}

TEST_F(GridModelTest, DeletingRowsMovesOrClearsTheFocus) {
    FillPriceGrid(grid, 10, 3);
    grid.SetFocusCell(5, 1);
    EXPECT_TRUE(grid.DeleteRow(2));
    EXPECT_EQ(grid.GetFocusCell(), CCellID(4, 1));
    EXPECT_TRUE(grid.DeleteRow(4));
    EXPECT_EQ(grid.GetFocusCell(), CCellID(-1, -1));
    EXPECT_FALSE(grid.DeleteRow(50));
    EXPECT_TRUE(grid.DeleteRow(0)); // a fixed row takes the fixed count down with it
    EXPECT_EQ(grid.GetFixedRowCount(), 0);
    grid.m_nHeaderMarkRow = 1;
    EXPECT_TRUE(grid.DeleteAllItems());
    EXPECT_EQ(grid.m_nHeaderMarkRow, 0);
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_EQ(grid.GetColumnCount(), 0);
}

TEST_F(GridModelTest, DeletingAColumnMovesTheLaterOnesLeft) {
    FillPriceGrid(grid, 4, 4);
    for (int col = 0; col < 4; ++col) {
        grid.SetItemText(2, col, CString(std::to_string(col).c_str()));
        grid.SetColumnWidth(col, 50 + col);
        grid.SetItemData(0, col, 100 + col);
    }
    grid.SetFocusCell(2, 3);
    EXPECT_TRUE(grid.DeleteColumn(1));
    EXPECT_EQ(grid.GetColumnCount(), 3);
    const char16_t* texts[] = {u"0", u"2", u"3"};
    for (int col = 0; col < 3; ++col) {
        EXPECT_EQ(grid.GetItemText(2, col), CString(texts[col]));
        EXPECT_EQ(grid.GetItemData(0, col), col == 0 ? 100 : 101 + col);
        EXPECT_EQ(grid.GetColumnWidth(col), col == 0 ? 50 : 51 + col);
    }
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 2));
    EXPECT_TRUE(grid.DeleteColumn(2)); // the focused column: the focus goes
    EXPECT_EQ(grid.GetFocusCell(), CCellID(-1, -1));
    EXPECT_FALSE(grid.DeleteColumn(5));
    EXPECT_FALSE(grid.DeleteColumn(-1));
    // A column appended after a deletion is a fresh one.
    EXPECT_TRUE(grid.SetColumnCount(3));
    EXPECT_EQ(grid.GetItemText(2, 2), CString());
    EXPECT_EQ(grid.GetItemText(2, 1), CString(u"2"));
}

TEST_F(GridModelTest, TheCellsVersionMovesWhenACellComesGoesMovesOrTakesDataAndOnlyThen) {
    FillPriceGrid(grid, 6, 4);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool moves;
    } steps[] = {
        {"text", [&] { grid.SetItemText(2, 1, u"9.99"); }, false},
        {"colour", [&] { grid.SetItemFgColour(2, 1, RGB(1, 2, 3)); }, false},
        {"format", [&] { grid.GetCell(2, 1)->SetFormat(DT_RIGHT); }, false},
        {"width", [&] { grid.SetColumnWidth(1, 90); }, false},
        {"item data", [&] { grid.SetItemData(3, 0, 42); }, true},
        {"a cell's own data", [&] { grid.GetCell(4, 0)->SetData(43); }, true},
        {"sort", [&] { grid.SortItems(0, FALSE); }, true},
        {"insert row", [&] { grid.InsertRow(u"x", 2); }, true},
        {"delete row", [&] { grid.DeleteRow(2); }, true},
        {"row count", [&] { grid.SetRowCount(5); }, true},
        {"column count", [&] { grid.SetColumnCount(5); }, true},
        {"delete column", [&] { grid.DeleteColumn(4); }, true},
        {"cell replaced", [&] { grid.SetCell(1, 1, new CGridCell); }, true},
        {"clear", [&] { grid.DeleteAllItems(); }, true},
    };
    for (const Step& step : steps) {
        const std::uint64_t before = grid.GetCellsVersion();
        step.act();
        EXPECT_EQ(grid.GetCellsVersion() != before, step.moves) << step.what;
    }
}

TEST_F(GridModelTest, FixedRowsAreMadeWhenMissingAndMarkTheirCells) {
    grid.SetColumnCount(2);
    EXPECT_TRUE(grid.SetFixedRowCount(3));
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetItemState(2, 1) & (GVIS_FIXED | GVIS_FIXEDROW), GVIS_FIXED | GVIS_FIXEDROW);
    grid.SetItemBkColour(2, 1, RGB(1, 2, 3));
    EXPECT_TRUE(grid.SetFixedRowCount(1));
    EXPECT_EQ(grid.GetItemState(2, 1) & (GVIS_FIXED | GVIS_FIXEDROW), 0u);
    EXPECT_EQ(grid.GetItemBkColour(2, 1), GRID_CLR_DEFAULT);
}

TEST_F(GridModelTest, SystemColourChangeKeepsUserColours) {
    CGridDefaultCell* cell = grid.GetDefaultCell(FALSE, FALSE);
    cell->SetBackClr(RGB(10, 20, 30));
    grid.SendMessage(WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(cell->GetBackClr(), RGB(10, 20, 30));
    EXPECT_EQ(cell->GetTextClr(), GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(GridModelTest, HorizontalRangeGoesToTheParentEvenWhenColumnsFit) {
    FillPriceGrid(grid, 5, 2); // 2 x 72 pixels fit in 400
    host.events.clear();
    grid.ResetScrollBars();
    const GridEvent* e = host.Last(WM_GRID_HSCROLLINFO);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(grid.m_nHScrollMax, 0);
    EXPECT_EQ(e->scrollMax, 0); // max(0, 0 + 0 - 400 + 180)
    grid.SetColumnCount(10);
    for (int col = 0; col < 10; ++col)
        grid.SetColumnWidth(col, 72);
    e = host.Last(WM_GRID_HSCROLLINFO);
    EXPECT_EQ(grid.m_nHScrollMax, 720 - 1);
    EXPECT_EQ(e->scrollMax, 719 - 400 + 180);
}

TEST_F(GridModelTest, PageDownStopsAtTheMaximumAndLineUpAtTheTop) {
    FillPriceGrid(grid, 100, 3); // 24 + 100 x 20 pixels in 270
    const int nMax = grid.m_nVScrollMax;
    EXPECT_EQ(nMax, 100 * 20 - 1);
    grid.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), 0);
    for (int i = 0; i < 20; ++i)
        grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    const int nPage = 270 - 24;
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), nMax - nPage + 1); // the last page shows the last row
    EXPECT_EQ(grid.GetVisibleNonFixedCellRange().GetMaxRow(), 100);
    grid.SendMessage(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(grid.GetTopleftNonFixedCell(), CCellID(1, 0));
    // A message from some other scroll bar is not the grid's.
    GridHost other;
    ASSERT_TRUE(other.CreateHost(10, 10));
    grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(other.m_hWnd));
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), 0);
}

// Horizontal scrolling on the grid's own bar: by pixels in the normal mode (a line is the next column's width, a
// page the data area's), by one column a step in the row-scroll mode; both stop at the ends of the bar's range.
TEST_F(GridModelTest, HorizontalScrollStepsInBothModes) {
    grid.m_bOwnHorzScrollBar = TRUE;
    FillPriceGrid(grid, 5, 20); // 20 x 72 pixels in 400
    ASSERT_EQ(grid.m_nHScrollMax, 1440 - 1);
    grid.SendMessage(WM_HSCROLL, SB_PAGERIGHT, 0);
    const int nPage = grid.GetScrollPos32(SB_HORZ); // the data area's width
    const int nLast = 1440 - nPage;                 // the bar's range ends a page before the last pixel
    ASSERT_GT(nPage, 144);
    ASSERT_GT(nLast, 72 + nPage);

    grid.m_bRowScrollMode = TRUE;
    grid.m_nListRowCount = 5;
    grid.ResetScrollBars();
    const int nLastColumn = grid.m_nHScrollMax; // columns that can scroll out at the left
    ASSERT_GE(nLastColumn, 3);

    struct Step {
        UINT code;
        int normal;
        int rowScroll;
    };
    const Step steps[] = {
        {SB_LINELEFT, 0, 0}, // already at the left end
        {SB_LINERIGHT, 72, 1},
        {SB_LINERIGHT, 144, 2},
        {SB_LINELEFT, 72, 1},
        {SB_PAGERIGHT, 72 + nPage, 2},
        {SB_BOTTOM, nLast, nLastColumn},
        {SB_LINERIGHT, nLast, nLastColumn}, // already at the right end
        {SB_PAGELEFT, nLast - nPage, nLastColumn - 1},
        {SB_TOP, 0, 0},
        {SB_ENDSCROLL, 0, 0}, // not a move
    };
    for (const BOOL rowScroll : {FALSE, TRUE}) {
        grid.m_bRowScrollMode = rowScroll;
        grid.ResetScrollBars();
        grid.SendMessage(WM_HSCROLL, SB_TOP, 0);
        for (const Step& s : steps) {
            grid.SendMessage(WM_HSCROLL, s.code, 0);
            const int expected = rowScroll ? s.rowScroll : s.normal;
            EXPECT_EQ(grid.GetScrollPos32(SB_HORZ), expected) << "row scroll " << rowScroll << " code " << s.code;
            if (rowScroll) {
                EXPECT_EQ(grid.m_nScrollColOffset, expected) << "code " << s.code;
            }
        }
    }
}

TEST_F(GridModelTest, RowScrollVirtualHeightRoundsUpToAWholeRow) {
    // 8 non-fixed rows of 30 in a data area of 245 (not a multiple of 30) over a list of 10.
    grid.m_bRowScrollMode = TRUE;
    grid.SetColumnCount(3);
    grid.SetRowCount(9);
    grid.SetFixedRowCount(1);
    grid.SetRowHeight(0, 25);
    for (int row = 1; row < 9; ++row)
        grid.SetRowHeight(row, 30);
    grid.m_nListRowCount = 10;
    grid.MoveWindow(0, 0, 400, 25 + 245);
    grid.ResetScrollBars();
    EXPECT_EQ(grid.m_nVScrollMax, 330 - 1);
    grid.MoveWindow(0, 0, 400, 25 + 240); // a whole multiple: no spare row
    grid.ResetScrollBars();
    EXPECT_EQ(grid.m_nVScrollMax, 300 - 1);
    // Scrolling by a line moves the first list row and tells the owner.
    host.events.clear();
    grid.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(grid.m_nFirstListRow, 2);
    PumpFor(20);
    const GridEvent* e = host.Last(WM_GRID_FIRSTROWCHANGED);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->wParam, 3u);
}

TEST_F(GridModelTest, AutoFitSpreadsTheSpareWidth) {
    grid.SetColumnCount(5);
    grid.SetRowCount(2);
    grid.SetFixedRowCount(1);
    const char16_t* texts[] = {u"a", u"bbbb", u"cc", u"dddddd", u"e"};
    for (int col = 0; col < 5; ++col)
        grid.SetItemText(1, col, texts[col]);
    grid.SetColumnWidth(3, 0); // hidden: stays hidden, still counts in the division
    int sized[5];
    for (int col = 0; col < 5; ++col) {
        grid.AutoSizeColumn(col, 0, FALSE);
        sized[col] = grid.GetColumnWidth(col);
    }
    EXPECT_EQ(sized[3], 0);
    EXPECT_FALSE(grid.AutoSizeColumn(3));
    const int total = sized[0] + sized[1] + sized[2] + sized[4];
    ASSERT_LT(total, 400);
    grid.AutoFitColumns();
    const int grow = (400 - total - 20) / 5 + 1;
    for (int col : {0, 1, 2, 4})
        EXPECT_EQ(grid.GetColumnWidth(col), sized[col] + grow) << col;
    EXPECT_EQ(grid.GetColumnWidth(3), 0);
    // The longer text makes the wider column.
    EXPECT_GT(sized[1], sized[0]);
}

TEST_F(GridModelTest, CellGeometryFollowsTheScrollPosition) {
    FillPriceGrid(grid, 50, 4);
    CRect rc;
    ASSERT_TRUE(grid.GetCellRect(3, 2, &rc));
    EXPECT_EQ(rc, CRect(144, 24 + 40, 144 + 71, 24 + 59));
    EXPECT_EQ(grid.GetCellFromPt(CPoint(150, 70)), CCellID(3, 2));
    EXPECT_EQ(grid.GetCellFromPt(CPoint(399, 5)), CCellID(0, -1));
    grid.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(grid.GetCellFromPt(CPoint(150, 70)), CCellID(4, 2));
    EXPECT_FALSE(grid.GetCellRect(1, 2, &rc)); // scrolled out at the top
    EXPECT_TRUE(grid.GetCellRect(0, 2, &rc));  // fixed rows stay
    EXPECT_TRUE(grid.IsCellVisible(14, 0));
    EXPECT_FALSE(grid.IsCellFullyVisible(14, 0)); // cut by the bottom edge
    EXPECT_TRUE(grid.IsCellFullyVisible(13, 0));
}

} // namespace
