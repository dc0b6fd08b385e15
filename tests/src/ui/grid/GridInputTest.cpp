// The grid driven as a user drives it: clicks, drags, keys and the wheel through the layer's input path,
// with what the grid then tells its parent.

#include <gtest/gtest.h>

#include "GridTestSupport.h"

namespace {

// Gives each test a host window with a 400 x 280 grid of 40 data rows and 5 columns below a fixed
// header row 0. Tests send input in the grid's client coordinates, then read the grid's state and
// the messages the host recorded. Since the sizes are fixed, positions can be worked out by hand:
// data row r starts at 24 + (r - 1) x 20 and column c at c x 72, as long as nothing is scrolled or
// resized.
class GridInputTest : public GridUserTest<> {
protected:
    // The host must exist first because it is the grid's parent. A failed ASSERT here keeps the
    // test body from running on a missing window.
    void SetUp() override {
        ASSERT_TRUE(host.CreateHost(420, 300));
        ASSERT_TRUE(grid.Create(CRect(10, 10, 410, 290), &host, 42));
        FillPriceGrid(grid, 40, 5); // header 24, rows of 20, columns of 72
        PumpFor(20);
        // Creating and filling the grid may already have notified the host, so the log is emptied
        // after the pump and each test counts from zero.
        host.events.clear();
    }
};

TEST_F(GridInputTest, ClickSelectsTheCellAndTellsTheParent) {
    const CPoint p = Centre(3, 2);
    Click(p.x, p.y);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 2));
    EXPECT_TRUE(grid.IsCellSelected(3, 2));
    EXPECT_EQ(grid.GetSelectedCount(), 1);
    EXPECT_EQ(host.Count(WM_NOTIFY, GVN_SELCHANGING), 1);
    EXPECT_GE(host.Count(WM_NOTIFY, GVN_SELCHANGED), 1);
    const GridEvent* click = host.Last(WM_NOTIFY, NM_CLICK);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->row, 3);
    EXPECT_EQ(click->col, 2);
    // For a WM_NOTIFY, wParam carries the control id, here the 42 passed to Create.
    EXPECT_EQ(click->wParam, 42u);
    // Pumping before the count lets a command that arrives through the message queue be counted as
    // well.
    PumpFor(10);
    EXPECT_EQ(host.Count(WM_COMMAND), 1);
    // A second click elsewhere moves the selection.
    const CPoint q = Centre(5, 1);
    Click(q.x, q.y);
    EXPECT_FALSE(grid.IsCellSelected(3, 2));
    EXPECT_TRUE(grid.IsCellSelected(5, 1));
}

TEST_F(GridInputTest, ListModeSelectsRowsAndCtrlClickDeselectsOnlyThatRow) {
    grid.SetListMode(TRUE);
    const CPoint a = Centre(2, 1);
    Click(a.x, a.y);
    const CPoint b = Centre(4, 3);
    Click(b.x, b.y, MK_SHIFT);
    // The clicks hit columns 1 and 3, yet the range runs from column 0 to 4: in list mode Shift
    // extends by whole rows.
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(2, 0, 4, 4));
    const CPoint c = Centre(3, 2);
    // Taking row 3 out leaves a hole between rows 2 and 4, so the test checks single cells; a
    // bounding range could not show the gap.
    Click(c.x, c.y, MK_CONTROL);
    EXPECT_FALSE(grid.IsCellSelected(3, 0));
    EXPECT_FALSE(grid.IsCellSelected(3, 4));
    EXPECT_TRUE(grid.IsCellSelected(2, 0));
    EXPECT_TRUE(grid.IsCellSelected(4, 4));
}

TEST_F(GridInputTest, HeaderClickGivesNmClickWithoutCommand) {
    grid.m_bSortOnClick = TRUE;
    // The header cell's item data acts as its key and decides how a click is treated: 20 is
    // reported to the parent, while 40 further down is not.
    grid.SetItemData(0, 1, 20);
    const CPoint p = Centre(0, 1);
    Click(p.x, p.y);
    PumpFor(10);
    const GridEvent* click = host.Last(WM_NOTIFY, NM_CLICK);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->row, 0);
    EXPECT_EQ(click->col, 1);
    EXPECT_EQ(host.Count(WM_COMMAND), 0);
    // A key above 26 is not reported.
    host.events.clear();
    grid.SetItemData(0, 2, 40);
    const CPoint q = Centre(0, 2);
    Click(q.x, q.y);
    EXPECT_EQ(host.Count(WM_NOTIFY, NM_CLICK), 0);
}

TEST_F(GridInputTest, HeaderDoubleClickSortsKey26OnlyWhenAllowed) {
    grid.m_bSortOnClick = TRUE;
    grid.SetItemData(0, 2, 26);
    grid.SetItemData(0, 3, 5);
    // Windows replaces the second button-down of a double click with WM_LBUTTONDBLCLK, so the full
    // sequence is down, up, double click, up.
    auto doubleClick = [this](CPoint p) {
        Mouse(WM_LBUTTONDOWN, p.x, p.y);
        Mouse(WM_LBUTTONUP, p.x, p.y);
        Mouse(WM_LBUTTONDBLCLK, p.x, p.y);
        Mouse(WM_LBUTTONUP, p.x, p.y);
    };
    doubleClick(Centre(0, 2));
    // Key 26 is refused while m_bSortKey26 is off, and -1 means that no column is sorted.
    EXPECT_EQ(grid.GetSortColumn(), -1);
    doubleClick(Centre(0, 3));
    EXPECT_EQ(grid.GetSortColumn(), 3);
    // The first sort is descending. The next one, on column 2, comes out ascending although it is
    // a different column, so the direction is expected to change between the two sorts.
    EXPECT_FALSE(grid.GetSortAscending());
    EXPECT_EQ(grid.m_nSortMark, 5);
    grid.m_bSortKey26 = TRUE;
    doubleClick(Centre(0, 2));
    EXPECT_EQ(grid.GetSortColumn(), 2);
    EXPECT_TRUE(grid.GetSortAscending());
    EXPECT_EQ(grid.m_nSortMark, 26);
}

TEST_F(GridInputTest, TabOnTheLastColumnGoesToTheNextRowAndScrolls) {
    // Row 12 is the last fully shown row (24 + 12 x 20 = 264 < 280); row 13 is cut.
    const CPoint p = Centre(12, 4);
    Click(p.x, p.y);
    ASSERT_EQ(grid.GetFocusCell(), CCellID(12, 4));
    Key(VK_TAB);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(13, 0));
    // Row 13 spans 264 to 284 and misses the 280 limit by 4 pixels, but the view moves by a whole
    // row of 20, which puts the row at 244 to 264.
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), 20);
    EXPECT_TRUE(grid.IsCellFullyVisible(13, 0));
    EXPECT_TRUE(grid.IsCellSelected(13, 0));
    // Shift+Tab at the first column goes back to the last column of the row above.
    Key(VK_TAB, MK_SHIFT);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(12, 4));
}

TEST_F(GridInputTest, ArrowsMoveAndShiftDownExtendsFromTheSelectionStart) {
    const CPoint p = Centre(2, 1);
    Click(p.x, p.y);
    Key(VK_DOWN, MK_SHIFT);
    Key(VK_DOWN, MK_SHIFT);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(4, 1));
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(2, 1, 4, 1));
    // Without Shift the range collapses to the new focus cell, one column right of where the
    // extension ended.
    Key(VK_RIGHT);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(4, 2));
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(4, 2, 4, 2));
    // From row 4 three presses reach row 1, and the fourth must change nothing because row 0 is
    // fixed.
    Key(VK_UP);
    Key(VK_UP);
    Key(VK_UP);
    Key(VK_UP); // the fixed row stops it
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 2));
    Key(VK_END, MK_CONTROL);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(40, 4));
    // The furthest position a Windows scroll bar reaches is its maximum less the page plus one;
    // the page here is the 256 pixels below the header.
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), grid.m_nVScrollMax - (280 - 24) + 1);
    Key(VK_HOME, MK_CONTROL);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(1, 0));
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), 0);
}

TEST_F(GridInputTest, RightClickSelectsTheRowUnlessInListMode) {
    const CPoint p = Centre(6, 3);
    Mouse(WM_RBUTTONDOWN, p.x, p.y);
    Mouse(WM_RBUTTONUP, p.x, p.y);
    // The whole row is selected, but the focus stays on the cell that was hit, column 3.
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(6, 0, 6, 4));
    EXPECT_EQ(grid.GetFocusCell(), CCellID(6, 3));
    const GridEvent* e = host.Last(WM_NOTIFY, NM_RCLICK);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->row, 6);
    grid.SetListMode(TRUE); // list mode switches fixed-column selection off
    const CPoint q = Centre(8, 3);
    Mouse(WM_RBUTTONDOWN, q.x, q.y);
    Mouse(WM_RBUTTONUP, q.x, q.y);
    // Row 8 is not selected, and the earlier selection of row 6 is gone as well.
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    // Five columns of 72 end at x = 360, so 370 hits no cell and the notification carries -1 for
    // both row and column.
    Mouse(WM_RBUTTONDOWN, 370, 275); // right of the last column: outside the cells
    Mouse(WM_RBUTTONUP, 370, 275);
    e = host.Last(WM_NOTIFY, NM_RCLICK);
    EXPECT_EQ(e->row, -1);
    EXPECT_EQ(e->col, -1);
}

TEST_F(GridInputTest, SingleCheckKeepsOneRowChecked) {
    grid.m_nCheckCol = 0;
    grid.m_bSingleCheck = TRUE;
    for (int row = 1; row <= 40; ++row)
        grid.GetCell(row, 0)->SetCheckIcon(1);
    // The header cell gets a check icon too, so that its state can show whether the grid takes
    // every row as checked.
    grid.GetCell(0, 0)->SetCheckIcon(1);
    const CPoint a = Centre(2, 0);
    Click(a.x, a.y);
    EXPECT_TRUE(grid.GetItemState(2, 0) & GVIS_CHECKED);
    const CPoint b = Centre(5, 0);
    // Checking row 5 must clear row 2, since single check allows one checked row at a time.
    Click(b.x, b.y);
    EXPECT_TRUE(grid.GetItemState(5, 0) & GVIS_CHECKED);
    EXPECT_FALSE(grid.GetItemState(2, 0) & GVIS_CHECKED);
    EXPECT_FALSE(grid.GetItemState(0, 0) & GVIS_CHECKED); // not every row is checked
    // A disabled check cell does not toggle.
    grid.GetCell(7, 0)->SetCheckDisabled(1);
    const CPoint c = Centre(7, 0);
    Click(c.x, c.y);
    EXPECT_FALSE(grid.GetItemState(7, 0) & GVIS_CHECKED);
}

TEST_F(GridInputTest, DraggingAColumnDividerResizesIt) {
    // The divider between columns 1 and 2 lies at x = 144.
    Mouse(WM_MOUSEMOVE, 143, 10);
    EXPECT_EQ(grid.m_MouseMode, CGridCtrl::MOUSE_OVER_COL_DIVIDE);
    Mouse(WM_LBUTTONDOWN, 143, 10);
    EXPECT_EQ(grid.m_MouseMode, CGridCtrl::MOUSE_SIZING_COL);
    Mouse(WM_MOUSEMOVE, 180, 10, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 180, 10);
    // Column 1 starts at x = 72, so its new width is the drop position less that origin: 108.
    EXPECT_EQ(grid.GetColumnWidth(1), 180 - 72);
    // The cursor is confined: a drag far to the left stops one pixel past the column's origin.
    Mouse(WM_MOUSEMOVE, 179, 10);
    // The right edge now lies at 180, so the divider is grabbed one pixel before it.
    Mouse(WM_LBUTTONDOWN, 179, 10);
    Mouse(WM_MOUSEMOVE, 20, 10, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 20, 10);
    EXPECT_EQ(grid.GetColumnWidth(1), 1);
}

TEST_F(GridInputTest, ReleaseLeftOfTheOriginHidesTheColumnUnlessHidingIsForbidden) {
    for (BOOL bAllowHide : {TRUE, FALSE}) {
        // The first pass leaves the column at width 0, so the width is restored to put the divider
        // back at 144 for the second pass.
        grid.SetColumnWidth(1, 72);
        grid.m_bAllowColHide = bAllowHide;
        grid.SendMessage(WM_MOUSEMOVE, 0, XY(143, 10));
        grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, XY(143, 10));
        // The release is sent straight to the grid at x = 50, left of the column's origin at 72,
        // with no move before it. A confined cursor could not get there, as the previous test
        // shows.
        grid.SendMessage(WM_LBUTTONUP, 0, XY(50, 10));
        // The confinement of the cursor is system-wide, so it is lifted by hand before the next
        // pass.
        ClipCursor(nullptr);
        EXPECT_EQ(grid.GetColumnWidth(1), bAllowHide ? 0 : 1);
    }
}

TEST_F(GridInputTest, WheelScrollsByTheSystemLinesPerNotch) {
    grid.m_nRowsPerWheelNotch = 3;
    // WM_MOUSEWHEEL carries screen coordinates, unlike the button and move messages, hence the
    // conversion.
    const CPoint at = Screen(100, 100);
    // The signed distance travels in the high word of wParam; a negative value turns the wheel
    // towards the user and scrolls down.
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), XY(at.x, at.y));
    PumpFor(20);
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), 3 * 20);
    // Three rows have left the view, so row 4 is the first one below the header.
    EXPECT_EQ(grid.GetTopleftNonFixedCell(), CCellID(4, 0));
    grid.m_nRowsPerWheelNotch = -1; // a page per notch
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(WHEEL_DELTA)), XY(at.x, at.y));
    PumpFor(20);
    EXPECT_EQ(grid.GetScrollPos32(SB_VERT), 0);
}

TEST_F(GridInputTest, DraggingAHeaderCellMovesTheColumn) {
    grid.m_bColumnDrag = TRUE;
    const CPoint p = Centre(0, 1);
    Mouse(WM_MOUSEMOVE, p.x, p.y);
    Mouse(WM_LBUTTONDOWN, p.x, p.y);
    EXPECT_TRUE(grid.m_wndColumnDrag.m_bPressed);
    Mouse(WM_MOUSEMOVE, p.x + 3, p.y, MK_LBUTTON); // inside the start box: still a click
    EXPECT_FALSE(grid.m_wndColumnDrag.m_bStarted);
    const CPoint target = Centre(0, 3);
    Mouse(WM_MOUSEMOVE, target.x - 20, p.y, MK_LBUTTON);
    // The pointer also drifts 4 pixels down, to prove that the dragged window ignores vertical
    // movement.
    Mouse(WM_MOUSEMOVE, target.x, p.y + 4, MK_LBUTTON);
    EXPECT_TRUE(grid.m_wndColumnDrag.IsWindowVisible());
    CRect dragRect;
    grid.m_wndColumnDrag.GetWindowRect(&dragRect);
    const CPoint press = Screen(p.x, p.y);
    EXPECT_EQ(dragRect.top, press.y - grid.m_wndColumnDrag.m_nGrabY); // slides along the header row only
    EXPECT_EQ(dragRect.Width(), 72);
    Mouse(WM_LBUTTONUP, target.x, p.y);
    EXPECT_FALSE(grid.m_wndColumnDrag.IsWindowVisible());
    // Column 1 is dropped on position 3, and the columns between close the gap to the left, so the
    // former column 2 now stands at 1.
    EXPECT_EQ(grid.GetItemText(0, 3), CString(u"Col 1"));
    EXPECT_EQ(grid.GetItemText(0, 1), CString(u"Col 2"));
    EXPECT_EQ(grid.GetItemText(5, 3), PriceText(5, 1));
    // Moving the cells is not enough: each cell stores its own column number, which must match its
    // new place.
    EXPECT_EQ(grid.GetCell(5, 3)->GetCol(), 3);
}

} // namespace

namespace {

// A row-scroll grid: 10 grid rows of 20 pixels (9 fully shown) over a list of 100 items.
class GridRowScrollTest : public GridUserTest<> {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.CreateHost(420, 300));
        grid.m_bRowScrollMode = TRUE;
        // The 190 pixels below the header hold nine rows of 20 and half of the tenth.
        ASSERT_TRUE(grid.Create(CRect(10, 10, 410, 10 + 24 + 190), &host, 5));
        FillPriceGrid(grid, 10, 4);
        grid.SetListMode(TRUE);
        grid.m_nListRowCount = 100;
        grid.m_nFirstListRow = 1;
        grid.ResetScrollBars();
        grid.SetFocus();
        // Selecting row 1 gives the key and wheel tests a known starting row without a click.
        grid.SelectRow(1);
        PumpFor(10);
        host.events.clear();
    }
};

TEST_F(GridRowScrollTest, DownOnTheLastShownRowMovesTheDataInstead) {
    EXPECT_EQ(grid.GetLastFullyVisibleRow(), 9);
    // Eight presses lead from row 1 to row 9 and leave the list where it was.
    for (int i = 0; i < 8; ++i)
        Key(VK_DOWN);
    EXPECT_EQ(grid.GetFocusCell().row, 9);
    EXPECT_EQ(grid.m_nFirstListRow, 1);
    Key(VK_DOWN);
    EXPECT_EQ(grid.GetFocusCell().row, 9); // the row stays, the list moves under it
    EXPECT_EQ(grid.m_nFirstListRow, 2);
    // The list row under the focus is the first shown list row plus the grid row less one: 2 + 9 -
    // 1 = 10.
    EXPECT_EQ(grid.m_nFocusListRow, 10);
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(9, 0, 9, 3));
    PumpFor(20);
    const GridEvent* e = host.Last(WM_GRID_FIRSTROWCHANGED);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->wParam, 3u);
    // Up on the first row scrolls back while the list is not at its start.
    for (int i = 0; i < 8; ++i)
        Key(VK_UP);
    EXPECT_EQ(grid.GetFocusCell().row, 1);
    Key(VK_UP);
    EXPECT_EQ(grid.GetFocusCell().row, 1);
    EXPECT_EQ(grid.m_nFirstListRow, 1);
    Key(VK_UP); // the start of the list: nothing moves
    EXPECT_EQ(grid.m_nFirstListRow, 1);
    EXPECT_EQ(grid.m_nFocusListRow, 1);
}

TEST_F(GridRowScrollTest, WheelMovesTheSelectionThenTheData) {
    const CPoint at(100, 100);
    // One notch moves one row here, so three notches take the selection from row 1 to row 4
    // without moving the list.
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-3 * WHEEL_DELTA)), XY(at.x, at.y));
    EXPECT_EQ(grid.GetSelectedCellRange().GetMinRow(), 4);
    EXPECT_EQ(grid.m_nFirstListRow, 1);
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-8 * WHEEL_DELTA)), XY(at.x, at.y));
    EXPECT_EQ(grid.GetSelectedCellRange().GetMinRow(), 9);
    EXPECT_EQ(grid.m_nFirstListRow, 4); // 4 + 8 = 12: three rows past the last shown one
    // With list row 4 on top and the selection on grid row 9, the list row is 4 + 9 - 1 = 12.
    EXPECT_EQ(grid.m_nFocusListRow, 12);
}

} // namespace

namespace {

// What the in-place editor (control id 8) sends its grid when an edit ends.
GV_DISPINFO EditorEnd(CGridCtrl& grid, UINT code, int row, int col, const char16_t* text, UINT key) {
    GV_DISPINFO info{};
    info.hdr.hwndFrom = grid.m_hWnd;
    info.hdr.idFrom = IDC_GRID_INPLACE_EDIT;
    info.hdr.code = code;
    info.item.row = row;
    info.item.col = col;
    info.item.strText = text;
    // The key that ended the edit travels in lParam; 0 stands for no key.
    info.item.lParam = key;
    return info;
}

TEST_F(GridInputTest, EditorEndStoresTheTextAndMovesOnWithItsKey) {
    const CPoint p = Centre(2, 1);
    Click(p.x, p.y);
    GV_DISPINFO info = EditorEnd(grid, GVN_ENDLABELEDIT, 2, 1, u"QD 1.5", VK_DOWN);
    EXPECT_EQ(grid.SendMessage(WM_NOTIFY, IDC_GRID_INPLACE_EDIT, reinterpret_cast<LPARAM>(&info)), 0);
    // The stored text is not the text that was sent: the prefix QD reads back as RL, while the
    // number stays as it was.
    EXPECT_EQ(grid.GetItemText(2, 1), CString(u"RL 1.5"));
    EXPECT_EQ(host.Count(WM_NOTIFY, GVN_ENDLABELEDIT), 1);
    // VK_DOWN ended the edit, so the focus goes on from row 2 to row 3 in the same column.
    EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 1));
    // The parent refuses the next change: the old text comes back.
    host.notifyResult = -1;
    info = EditorEnd(grid, GVN_ENDLABELEDIT, 3, 1, u"nope", VK_RETURN);
    grid.SendMessage(WM_NOTIFY, IDC_GRID_INPLACE_EDIT, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(grid.GetItemText(3, 1), PriceText(3, 1));
    EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 1));
}

TEST_F(GridInputTest, NumericEditorEndChecksTheRange) {
    grid.m_fNumericMin = 0.0f;
    grid.m_fNumericMax = 100.0f;
    GV_DISPINFO info = EditorEnd(grid, GVN_NUMERICEDIT, 4, 2, u"12.5", 0);
    // The result tells the outcomes apart: 1 for a stored change, 0 for the same text again and -1
    // when the parent refuses.
    EXPECT_EQ(grid.SendMessage(WM_NOTIFY, IDC_GRID_INPLACE_EDIT, reinterpret_cast<LPARAM>(&info)), 1);
    EXPECT_EQ(grid.GetItemText(4, 2), CString(u"12.5"));
    EXPECT_TRUE(grid.GetItemState(4, 2) & GVIS_MODIFIED);
    EXPECT_EQ(grid.SendMessage(WM_NOTIFY, IDC_GRID_INPLACE_EDIT, reinterpret_cast<LPARAM>(&info)), 0); // unchanged
    info = EditorEnd(grid, GVN_NUMERICEDIT, 4, 2, u"250", 0); // out of range: the old text stays
    grid.SendMessage(WM_NOTIFY, IDC_GRID_INPLACE_EDIT, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(grid.GetItemText(4, 2), CString(u"12.5"));
    host.notifyResult = -1;
    // 50 lies within 0 to 100 and differs from 12.5, so the refusal can come only from the
    // parent's answer.
    info = EditorEnd(grid, GVN_NUMERICEDIT, 4, 2, u"50", 0);
    EXPECT_EQ(grid.SendMessage(WM_NOTIFY, IDC_GRID_INPLACE_EDIT, reinterpret_cast<LPARAM>(&info)), -1);
    EXPECT_EQ(grid.GetItemText(4, 2), CString(u"12.5"));
}

} // namespace
