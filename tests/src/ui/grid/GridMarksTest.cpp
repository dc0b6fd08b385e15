// Marks, check columns, notes and the row-scroll mode's report of the visible list rows.

#include <gtest/gtest.h>

#include "GridTestSupport.h"
#include "platform/Locale.h"

namespace {

// Drives a small price grid through direct calls and reads back its cell states, message counts
// and painted pixels. A fresh host and grid are built before each test, so nothing set in one test
// reaches the next. The host records the messages the grid sends it, and the scroll test counts
// them. The grid is declared after the host and so is destroyed before its parent. Row numbers in
// the tests count from the header, row 0, so data rows run from 1 to 13.
class GridMarksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.CreateHost(420, 300));
        ASSERT_TRUE(grid.Create(CRect(10, 10, 410, 290), &host, 42));
        FillPriceGrid(grid, 13, 3); // header 24 + 13 rows of 20 in 280 pixels: 12 rows wholly shown
        PumpFor(10);
        // Drops what creating and filling the grid sent, so later counts start from zero.
        host.events.clear();
    }
    GridHost host;
    CGridCtrl grid;
};

TEST_F(GridMarksTest, FlashAndChangeMarks) {
    // A refused mark also leaves the cell untouched: its flash mark is still 0.
    EXPECT_FALSE(grid.SetItemFlashMark(2, 1)); // only with change marks on
    EXPECT_EQ(grid.GetCell(2, 1)->GetFlashMark(), 0);
    grid.m_bChangeMarks = TRUE;
    EXPECT_TRUE(grid.SetItemFlashMark(2, 1));
    EXPECT_EQ(grid.GetCell(2, 1)->GetFlashMark(), 1);
    EXPECT_TRUE(grid.GetItemState(2, 1) & GVIS_MODIFIED);
    EXPECT_FALSE(grid.SetItemFlashMark(99, 1));

    // Timer 123 clears the marks of the column keyed 1 only, and nothing when no column carries key 1.
    grid.SetItemData(0, 0, 7);
    ASSERT_TRUE(grid.SetItemChangeMark(3, 0));
    // The handler is called directly, so no real timer has to elapse. Column 0 carries key 7 here,
    // so the mark at (3, 0) stays.
    grid.OnTimer(GRID_TIMER_CHANGEMARKS);
    EXPECT_EQ(grid.GetCell(3, 0)->GetChangeMark(), 1);
    // The data of a header cell is its column's key. With key 1 on column 0 the next tick clears
    // (3, 0) and leaves (4, 1).
    grid.SetItemData(0, 0, 1);
    grid.SetItemChangeMark(4, 1);
    grid.OnTimer(GRID_TIMER_CHANGEMARKS);
    EXPECT_EQ(grid.GetCell(3, 0)->GetChangeMark(), 0);
    EXPECT_EQ(grid.GetCell(4, 1)->GetChangeMark(), 1);
}

TEST_F(GridMarksTest, CheckColumn) {
    EXPECT_FALSE(grid.AreAllChecked()); // no check icons yet
    EXPECT_FALSE(grid.SetItemChecked(1, 0, TRUE));
    grid.MakeCheckColumn(0);
    EXPECT_TRUE(grid.m_bSingleCheck);
    EXPECT_FALSE(grid.AreAllChecked());
    // Rows 1 to 12 of 13 are checked, so row 13 alone keeps AreAllChecked false until its check is
    // disabled.
    for (int row = 1; row <= 12; ++row)
        EXPECT_TRUE(grid.SetItemChecked(row, 0, TRUE));
    EXPECT_FALSE(grid.AreAllChecked());
    grid.GetCell(13, 0)->SetCheckDisabled(1); // disabled cells are skipped
    EXPECT_TRUE(grid.AreAllChecked());
    EXPECT_TRUE(grid.IsItemChecked(1, 0));
    EXPECT_FALSE(grid.IsItemChecked(1, 1));
    grid.SetItemChecked(13, 0, TRUE);
    EXPECT_FALSE(grid.IsItemChecked(13, 0)); // check-disabled
    grid.SetItemChecked(5, 0, FALSE);
    EXPECT_FALSE(grid.AreAllChecked());
}

TEST_F(GridMarksTest, EditColumnHighlightAndNotes) {
    // The grid has columns 0 to 2, so 3 is refused.
    EXPECT_FALSE(grid.SetEditColumn(3));
    EXPECT_TRUE(grid.SetEditColumn(2));
    EXPECT_EQ(grid.m_nEditCol, 2);
    EXPECT_TRUE(grid.IsCellEditable(5, 2));
    EXPECT_FALSE(grid.IsCellEditable(5, 1));
    // The header row stays uneditable even in the edit column.
    EXPECT_FALSE(grid.IsCellEditable(0, 2));
    // A grid that is not editable refuses a new edit column and keeps the old one, 2.
    grid.m_bEditable = FALSE;
    EXPECT_FALSE(grid.SetEditColumn(1));
    EXPECT_EQ(grid.m_nEditCol, 2);

    // Column -1 stands for the whole row. Row 4 still shows 1, the value cells have here without
    // being set.
    EXPECT_TRUE(grid.ClearItemHighlight(3, -1));
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(grid.GetCell(3, col)->GetHighlight(), 0);
    EXPECT_EQ(grid.GetCell(4, 0)->GetHighlight(), 1);

    // Row -1 stands for the column's data rows; the header cell gets no note. The delay is kept
    // once for the grid, not per cell.
    EXPECT_TRUE(grid.SetItemNote(-1, 1, TRUE, u"note", 800));
    for (int row = 1; row <= 13; ++row) {
        EXPECT_TRUE(grid.GetCell(row, 1)->HasNote());
        EXPECT_EQ(grid.GetCell(row, 1)->GetNote(), u"note");
    }
    EXPECT_FALSE(grid.GetCell(0, 1)->HasNote());
    EXPECT_EQ(grid.m_nNoteTipTime, 800);
    EXPECT_FALSE(grid.SetItemNote(2, 9, TRUE, u"x", 100)); // missing cell: the delay stays
    EXPECT_EQ(grid.m_nNoteTipTime, 800);
}

TEST_F(GridMarksTest, AMouseOverANotedCellShowsItsNoteTip) {
    grid.SetItemNote(2, 1, TRUE, u"limit order", 300);
    grid.SetItemNote(3, 1, TRUE, u"stop order", 300);
    CRect rc;
    ASSERT_TRUE(grid.GetCellRect(1, 1, &rc));
    // SendMessage returns only after the grid has handled the move, so the tip can be checked at
    // once without pumping.
    grid.SendMessage(WM_MOUSEMOVE, 0, XY(rc.CenterPoint().x, rc.CenterPoint().y));
    EXPECT_FALSE(grid.m_wndNoteTip.GetSafeHwnd()); // no note there
    ASSERT_TRUE(grid.GetCellRect(2, 1, &rc));
    grid.SendMessage(WM_MOUSEMOVE, 0, XY(rc.CenterPoint().x, rc.CenterPoint().y));
    ASSERT_TRUE(grid.m_wndNoteTip.GetSafeHwnd());
    EXPECT_EQ(grid.m_wndNoteTip.GetToolCount(), 1);
    EXPECT_EQ(grid.m_rectLastNote, rc);
    ASSERT_TRUE(grid.GetCellRect(3, 1, &rc));
    grid.SendMessage(WM_MOUSEMOVE, 0, XY(rc.CenterPoint().x, rc.CenterPoint().y));
    EXPECT_EQ(grid.m_wndNoteTip.GetToolCount(), 1); // one tool, moved
    EXPECT_EQ(grid.m_rectLastNote, rc);
}

TEST_F(GridMarksTest, ThePictureOfTheSelectedRow) {
    EXPECT_TRUE(grid.GetSelectedRowRect().IsRectEmpty()); // nothing selected
    grid.SetFocusCell(3, 0);
    grid.SetSelectedRange(3, 0, 3, 2);
    const CRect rect = grid.GetSelectedRowRect();
    // Columns narrower than the client area: the row ends with the last column.
    EXPECT_EQ(rect.left, 0);
    // Row 3 starts at 24 + 2 * 20 = 64, and the picture takes in the pixel line above it: 63 to
    // 84, 21 pixels high.
    EXPECT_EQ(rect.top, 24 + 2 * 20 - 1);
    EXPECT_EQ(rect.right, 3 * 72);
    EXPECT_EQ(rect.bottom, 24 + 3 * 20);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, rect.Width(), rect.Height());
    CBitmap* pOld = dc.SelectObject(&bitmap);
    // A colour the row does not use, so a pixel left unpainted can be counted afterwards as
    // 0x010203.
    dc.FillSolidRect(0, 0, rect.Width(), rect.Height(), RGB(1, 2, 3));
    EXPECT_TRUE(grid.DrawSelectedRowPicture(&dc));
    // The bitmap is destroyed before the DC, being declared after it, so it must be deselected
    // first.
    dc.SelectObject(pOld);
    SaveSnapshot("grid-selected-row-picture", rect.Width(), rect.Height(), bitmap.GetBits(), rect.Width() * 4);
    // The whole picture is painted, and row 3's first cell shows its red price text there.
    int nRedText = 0;
    int nCanvas = 0;
    for (int y = 0; y < rect.Height(); ++y) {
        for (int x = 0; x < rect.Width(); ++x) {
            const std::uint32_t p = bitmap.GetBits()[static_cast<size_t>(y * rect.Width() + x)] & 0xFFFFFF;
            // Only column 0, 72 pixels wide, is searched, and only pixels of exactly the text
            // colour count, not blended glyph edges.
            nRedText += x < 72 && p == 0xE63232u;
            nCanvas += p == 0x010203u;
        }
    }
    EXPECT_GT(nRedText, 10);
    EXPECT_EQ(nCanvas, 0);
}

TEST_F(GridMarksTest, VisibleRowInfo) {
    struct Case {
        BOOL rowScroll;
        int firstListRow;
        int sortMark;
        BOOL key26;
        std::set<int> local;
        GRID_VISIBLE_ROWS expected;
    };
    // In row-scroll mode a first row of 0 gives the defaults, 1 and 64, with no sort key. From row
    // 30 the count is 13, the cut-off row included. The key is 0 when it is in the local set, is
    // -1, or is 26 without its flag. Outside the mode the local set is ignored, so key 5 is
    // reported. That last case needs an earlier query on the same grid, since a first one outside
    // the mode answers the defaults.
    const std::vector<Case> cases = {
        {TRUE, 0, 5, FALSE, {}, {1, 64, 0, 1}},    {TRUE, 30, 5, FALSE, {}, {30, 13, 5, 2}},
        {TRUE, 30, 5, FALSE, {5}, {30, 13, 0, 2}}, {TRUE, 30, 26, FALSE, {}, {30, 13, 0, 2}},
        {TRUE, 30, 26, TRUE, {}, {30, 13, 26, 2}}, {TRUE, 30, -1, FALSE, {}, {30, 13, 0, 2}},
        {FALSE, 0, 5, FALSE, {5}, {1, 13, 5, 2}},
    };
    // Descending is reported as direction 2; the first case still expects 1, the default.
    grid.m_bAscending = FALSE;
    for (const Case& c : cases) {
        grid.m_bRowScrollMode = c.rowScroll;
        grid.m_nFirstListRow = c.firstListRow;
        grid.m_nSortMark = c.sortMark;
        grid.m_bSortKey26 = c.key26;
        grid.m_setLocalSortIds = c.local;
        const GRID_VISIBLE_ROWS* info = grid.GetVisibleRowInfo();
        EXPECT_EQ(info->nFirst, c.expected.nFirst);
        EXPECT_EQ(info->nCount, c.expected.nCount);
        EXPECT_EQ(info->nSortKey, c.expected.nSortKey);
        EXPECT_EQ(info->nDirection, c.expected.nDirection);
    }
}

TEST_F(GridMarksTest, TheFirstQueryOutsideRowScrollModeAnswersTheDefaults) {
    const GRID_VISIBLE_ROWS* info = grid.GetVisibleRowInfo();
    EXPECT_EQ(info->nFirst, 1);
    EXPECT_EQ(info->nCount, 64);
    info = grid.GetVisibleRowInfo();
    EXPECT_EQ(info->nCount, 13);
}

TEST_F(GridMarksTest, ScrollToRowReportsOnceASecondAfterTheLastScroll) {
    grid.m_bRowScrollMode = TRUE;
    grid.m_nListRowCount = 100;
    grid.m_nFirstListRow = 1;
    grid.m_nSortMark = 4;
    grid.ResetScrollBars();
    ASSERT_EQ(grid.GetLastFullyVisibleRow(), 12);
    grid.ScrollToRow(5); // shown already
    EXPECT_EQ(grid.m_nFirstListRow, 1);
    // Row 40 lies below the view, so the first row becomes 40 - 12 = 28. Row 20 later lies above
    // it and becomes the first row itself.
    grid.ScrollToRow(40);
    EXPECT_EQ(grid.m_nFirstListRow, 28);
    PumpFor(500);
    grid.ScrollToRow(20);
    EXPECT_EQ(grid.m_nFirstListRow, 20);
    // Now 1100 ms have passed since the first scroll but only 600 since the second, which
    // restarted the wait, so no report is due yet.
    PumpFor(600);
    EXPECT_EQ(host.Count(WM_GRID_VISIBLEROWS), 0);
    // The scroll to row 5 moved nothing and sent nothing; the other two sent one message each.
    EXPECT_EQ(host.Count(WM_GRID_FIRSTROWCHANGED), 2);
    EXPECT_EQ(host.Last(WM_GRID_FIRSTROWCHANGED)->wParam, 1u);
    PumpFor(900);
    ASSERT_EQ(host.Count(WM_GRID_VISIBLEROWS), 1);
    // The message carries a pointer, read here long after it was sent, so the struct must outlive
    // the message.
    const auto* info = reinterpret_cast<const GRID_VISIBLE_ROWS*>(host.Last(WM_GRID_VISIBLEROWS)->wParam);
    EXPECT_EQ(info->nFirst, 20);
    EXPECT_EQ(info->nCount, 13);
    EXPECT_EQ(info->nSortKey, 4);
    // Past the list's end: the first item.
    grid.ScrollToRow(500);
    EXPECT_EQ(grid.m_nFirstListRow, 1);
    EXPECT_EQ(grid.GetFocusCell().row, 1);

    // Ten list rows leave three of the 13 grid rows over; 13 fill them exactly.
    grid.m_nListRowCount = 10;
    EXPECT_TRUE(grid.HasRowsPastList());
    grid.m_nListRowCount = 13;
    EXPECT_FALSE(grid.HasRowsPastList());
}

TEST_F(GridMarksTest, ResortAndStripes) {
    // As integers 9 comes before 10; as text the order would be reversed.
    grid.SetItemText(1, 0, u"9");
    grid.SetItemText(2, 0, u"10");
    grid.SetColumnDataType(0, GV_COL_INTEGER);
    grid.Resort(); // sorting on click is off
    EXPECT_EQ(grid.GetItemText(1, 0), u"9");
    grid.m_bSortOnClick = TRUE;
    grid.m_bSortKey26 = TRUE;
    // With the key 26 flag on, Resort picks the column whose header data is 26, here column 2;
    // with it off, it sorts column 0.
    grid.SetItemData(0, 2, 26);
    grid.SetColumnDataType(2, GV_COL_TEXT);
    grid.Resort();
    EXPECT_EQ(grid.GetSortColumn(), 2);
    grid.m_bSortKey26 = FALSE;
    grid.Resort();
    EXPECT_EQ(grid.GetSortColumn(), 0);
    // Lower than the values expected, so row 1 passes; equal neighbours pass too.
    int prev = -1;
    for (int row = 1; row <= 13; ++row) {
        const int value = _wtoi(grid.GetItemText(row, 0).GetString());
        EXPECT_LE(prev, value);
        prev = value;
    }

    grid.m_bStripeRows = 1;
    grid.m_crStripeOdd = RGB(1, 2, 3);
    grid.m_crStripeEven = RGB(4, 5, 6);
    // The colours are written into the cells: row 1 takes the odd colour, row 2 the even one.
    grid.ApplyStripes(-1);
    EXPECT_EQ(grid.GetItemBkColour(1, 2), RGB(1, 2, 3));
    EXPECT_EQ(grid.GetItemBkColour(2, 0), RGB(4, 5, 6));
}

} // namespace
