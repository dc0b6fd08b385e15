// The grid's input: focus and selection, keys, mouse buttons, wheel, dividers, column and row drags, check
// toggling and the timers.

#include <algorithm>
#include <vector>

#include "core/Config.h"
#include "platform/WindowDC.h"
#include "ui/grid/GridCtrl.h"

namespace {
bool KeyDown(int nVirtKey) {
    // The high bit is set while the key is down. GetKeyState answers for the moment of the message
    // being handled, not for the present state of the keyboard.
    return (GetKeyState(nVirtKey) & 0x8000) != 0;
}
// The configuration's int setting that makes one wheel notch in row-scroll mode move a page.
constexpr int kWheelPageSetting = 19;
} // namespace

// ---- focus and selection ----

CCellID CGridCtrl::SetFocusCell(int nRow, int nCol) {
    // Returns the cell that had the focus before, or the current one when nothing changes. A fixed
    // cell cannot hold the focus: with one fixed row and one fixed column, row 0, column 0 becomes
    // row 1, column 1. A value of -1 passes unraised, as that is how callers take the focus away.
    CCellID cell(nRow, nCol);
    if (cell == m_idCurrentCell)
        return m_idCurrentCell;
    const CCellID prev = m_idCurrentCell;
    if (cell.row != -1 && cell.row < m_nFixedRows)
        cell.row = m_nFixedRows;
    if (cell.col != -1 && cell.col < m_nFixedCols)
        cell.col = m_nFixedCols;
    m_idCurrentCell = cell;
    // In row-scroll mode the rows show a window onto a longer list, and the focus is also kept as
    // a position in that list. With one fixed row and list item 100 in the first data row, focus
    // on row 4 gives 100 + 4 - 1 = 103.
    if (m_bRowScrollMode)
        m_nFocusListRow = m_nFirstListRow + cell.row - m_nFixedRows;
    // With focus tracking the header cells above and beside the focus cell are redrawn too. It is
    // called once for the cell left and once for the cell entered, and skips the direction in
    // which the two agree.
    auto trackRedraw = [this](const CCellID& id, const CCellID& other) {
        if (!m_bTrackFocusCell)
            return;
        if (id.col != other.col)
            for (int row = m_nHeaderMarkRow; row < m_nFixedRows; ++row)
                RedrawCell(row, id.col);
        if (id.row != other.row)
            for (int col = 0; col < m_nFixedCols; ++col)
                RedrawCell(id.row, col);
    };
    if (IsValid(prev)) {
        SetItemState(prev.row, prev.col, GetItemState(prev.row, prev.col) & ~GVIS_FOCUSED);
        if (m_bEnableSelection)
            RedrawCell(prev.row, prev.col);
        trackRedraw(prev, cell);
    }
    if (IsValid(cell)) {
        SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_FOCUSED);
        RedrawCell(cell.row, cell.col);
        trackRedraw(cell, prev);
    }
    return prev;
}

void CGridCtrl::SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, BOOL bForceRepaint,
                                 BOOL bSelectCells) {
    // With bSelectCells set, the former selection is taken off first and the new range is then put
    // on, so a range of -1 just clears. With it unset, the range is removed and the other cells
    // stay as they are.
    if (!m_bEnableSelection)
        return;
    // A forced repaint draws the cells at once through one shared device context; otherwise they
    // are invalidated. The context is released at the end, so no return may be placed in between.
    CDC* pDC = bForceRepaint && GetSafeHwnd() ? GetDC() : nullptr;
    auto redraw = [this, pDC](int row, int col) {
        if (pDC)
            RedrawCell(row, col, pDC);
        else
            InvalidateCellRect(row, col);
    };
    // The selection starts behind the fixed rows, so a bound inside them is moved to the first
    // data row. A bound of -1 is left alone, because it stands for no range.
    auto raiseRow = [this](int& r) {
        if (r >= 0 && r < m_nFixedRows)
            r = m_nFixedRows;
    };
    auto raiseCol = [this](int& c) {
        if (c >= 0 && c < m_nFixedCols)
            c = m_nFixedCols;
    };
    raiseRow(nMinRow);
    raiseRow(nMaxRow);
    raiseCol(nMinCol);
    raiseCol(nMaxCol);
    const CCellRange range(nMinRow, nMinCol, nMaxRow, nMaxCol);

    if (bSelectCells) {
        // The cells are copied out, because SetItemState takes a cell from the map when its bit
        // goes, which would disturb a loop over the map itself.
        std::vector<CCellID> previous;
        previous.reserve(m_SelectedCellMap.size());
        for (const auto& entry : m_SelectedCellMap)
            previous.push_back(entry.second);
        for (const CCellID& cell : previous) {
            // The row or column of this entry no longer exists, so there is no state to clear and
            // the entry is erased directly.
            if (!IsValid(cell)) {
                m_SelectedCellMap.erase(CellKey(cell.row, cell.col));
                continue;
            }
            SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) & ~GVIS_SELECTED);
            // Cells of the new range are not drawn here: the loop below selects them again and
            // redraws them then.
            if (!range.InRange(cell))
                redraw(cell.row, cell.col);
        }
        const bool bSingleRow = m_bListMode && m_bSingleRowSelection;
        // A press with Ctrl keeps the earlier selection in m_PrevSelectedCellMap, and its cells
        // come back here whatever the new range is. A call that clears with -1, or a list limited
        // to a single row, does not bring them back.
        if (!bSingleRow && nMinRow != -1 && nMinCol != -1 && nMaxRow != -1 && nMaxCol != -1) {
            for (const auto& entry : m_PrevSelectedCellMap) {
                const CCellID& cell = entry.second;
                if (!IsValid(cell))
                    continue;
                SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_SELECTED);
                redraw(cell.row, cell.col);
            }
        }
    }
    if (IsValid(range)) {
        for (int row = nMinRow; row <= nMaxRow; ++row)
            for (int col = nMinCol; col <= nMaxCol; ++col) {
                const BOOL bSelected = IsCellSelected(row, col);
                if (bSelected == bSelectCells)
                    continue;
                const UINT state = GetItemState(row, col);
                SetItemState(row, col, bSelectCells ? (state | GVIS_SELECTED) : (state & ~GVIS_SELECTED));
                redraw(row, col);
            }
    }
    if (pDC)
        ReleaseDC(pDC);
}

void CGridCtrl::ResetSelectedRange() {
    // Emptied so that a later range does not bring the cleared cells back.
    m_PrevSelectedCellMap.clear();
    SetSelectedRange(-1, -1, -1, -1);
    // RemapFocusRow can leave a focus row of -1 with a column still set; this resets the column as
    // well.
    if (m_idCurrentCell.row == -1)
        SetFocusCell(-1, -1);
    else
        SetFocusCell(m_idCurrentCell);
}

void CGridCtrl::SelectAllCells() {
    if (!m_bEnableSelection)
        return;
    SetSelectedRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1);
}

void CGridCtrl::SelectRows(CCellID currentCell, BOOL bForceRedraw, BOOL bSelectCells) {
    // Rows are selected from the anchor m_SelectionStartCell to the given row, in either
    // direction: anchor 7 and row 4 select 4 to 7. The caller has to set the anchor first. A list
    // limited to a single row ignores it and takes the given row alone.
    if (!m_bEnableSelection || currentCell.row < m_nFixedRows || currentCell.row >= m_nRows)
        return;
    const int nFirstCol = m_bAllowSelectRowInFixedCol ? 0 : m_nFixedCols;
    if (m_bListMode && m_bSingleRowSelection)
        SetSelectedRange(currentCell.row, nFirstCol, currentCell.row, m_nCols - 1, bForceRedraw, bSelectCells);
    else
        SetSelectedRange(std::min(m_SelectionStartCell.row, currentCell.row), nFirstCol,
                         std::max(m_SelectionStartCell.row, currentCell.row), m_nCols - 1, bForceRedraw, bSelectCells);
}

void CGridCtrl::SelectCells(CCellID currentCell, BOOL bForceRedraw, BOOL bSelectCells) {
    if (!m_bEnableSelection || !IsValid(currentCell) || currentCell.row < m_nFixedRows ||
        currentCell.col < m_nFixedCols)
        return;
    // The rectangle has the anchor and the given cell as opposite corners: anchor row 5, column 3
    // and cell row 2, column 6 select rows 2 to 5 and columns 3 to 6.
    SetSelectedRange(std::min(m_SelectionStartCell.row, currentCell.row),
                     std::min(m_SelectionStartCell.col, currentCell.col),
                     std::max(m_SelectionStartCell.row, currentCell.row),
                     std::max(m_SelectionStartCell.col, currentCell.col), bForceRedraw, bSelectCells);
}

void CGridCtrl::OnSelecting(const CCellID& currentCell) {
    if (!m_bEnableSelection)
        return;
    // What gets selected depends on m_MouseMode, which is why the keyboard code sets a mode for
    // the length of its call. MOUSE_SELECT_COL selects no cells here; it is the mode a column drag
    // starts from.
    switch (m_MouseMode) {
    case MOUSE_SELECT_ALL:
        SelectAllCells();
        break;
    case MOUSE_SELECT_ROW:
        SelectRows(currentCell, FALSE, TRUE);
        break;
    case MOUSE_SELECT_CELLS:
        SelectCells(currentCell, FALSE, TRUE);
        break;
    default:
        break;
    }
}

CCellRange CGridCtrl::GetSelectedCellRange() const {
    if (m_SelectedCellMap.empty())
        return CCellRange();
    // Starts inside out, with the minimum past the end and the maximum at -1, so the first cell
    // sets all four bounds. The result is the box around the selection and can hold cells that are
    // not selected; a caller that cares has to test GVIS_SELECTED, as the copy does.
    CCellRange range(m_nRows, m_nCols, -1, -1);
    for (const auto& entry : m_SelectedCellMap) {
        const CCellID& cell = entry.second;
        range.SetMinRow(std::min(range.GetMinRow(), cell.row));
        range.SetMinCol(std::min(range.GetMinCol(), cell.col));
        range.SetMaxRow(std::max(range.GetMaxRow(), cell.row));
        range.SetMaxCol(std::max(range.GetMaxCol(), cell.col));
    }
    return range;
}

void CGridCtrl::OnFixedRowClick(CCellID& cell) {
    if (!IsValid(cell) || !m_bFixedRowSelection)
        return;
    // The mode set here outlasts the call: OnMouseMove and OnLButtonUp go by it until the button
    // is released. In the corner, where fixed rows and columns meet, everything is selected.
    m_MouseMode = cell.col < m_nFixedCols ? MOUSE_SELECT_ALL : MOUSE_SELECT_COL;
    OnSelecting(cell);
}

void CGridCtrl::OnFixedColumnClick(CCellID& cell) {
    if (!IsValid(cell) || !m_bFixedColumnSelection)
        return;
    m_MouseMode = cell.row < m_nFixedRows ? MOUSE_SELECT_ALL : MOUSE_SELECT_ROW;
    OnSelecting(cell);
}

// ---- dividers ----

BOOL CGridCtrl::MouseOverColumnResizeArea(CPoint point) {
    // The header groups above are left out. A divider can be gripped from both sides: with a
    // capture range of 3, a column from x 100 to 180 answers for 100 to 102, the divider it shares
    // with its left neighbour, and for 178 and 179. Column 0 has no divider on its left.
    if (point.y >= GetFixedRowHeight() || point.y < GetHeaderGroupHeight())
        return FALSE;
    const CCellID cell = GetCellFromPt(point);
    CPoint start;
    if (!GetCellOrigin(cell.row, cell.col, &start))
        return FALSE;
    const int endx = start.x + GetColumnWidth(cell.col);
    if ((point.x - start.x < m_nResizeCaptureRange && cell.col != 0) || endx - point.x < m_nResizeCaptureRange)
        return TRUE;
    return FALSE;
}

BOOL CGridCtrl::MouseOverRowResizeArea(CPoint point) {
    if (point.x >= GetFixedColumnWidth())
        return FALSE;
    const CCellID cell = GetCellFromPt(point);
    CPoint start;
    if (!GetCellOrigin(cell.row, cell.col, &start))
        return FALSE;
    const int endy = start.y + GetRowHeight(cell.row);
    if ((point.y - start.y < m_nResizeCaptureRange && cell.row != 0) || endy - point.y < m_nResizeCaptureRange)
        return TRUE;
    return FALSE;
}

CPoint CGridCtrl::GetPointClicked(int nRow, int nCol, const CPoint& point) {
    // Turns a client point into one relative to the cell's top left corner. A cell without an
    // origin gives 0, 0, which a caller cannot tell from a hit on the corner itself.
    CPoint origin;
    if (!GetCellOrigin(nRow, nCol, &origin))
        return CPoint(0, 0);
    return CPoint(point.x - origin.x, point.y - origin.y);
}

// ---- check cells ----

void CGridCtrl::ToggleCheck(CGridCellBase* pCell, int nRow, int nCol) {
    // The pressed cell is flipped first and the rest follows from its new state. In the check
    // column a header cell hands its state to the data rows that have a check icon, while a data
    // cell makes UpdateHeaderCheck bring the header into line. Other columns change only the one
    // cell.
    const bool bChecked = !(pCell->GetState() & GVIS_CHECKED);
    pCell->ModifyState(GVIS_CHECKED, bChecked);
    // Where a single check is allowed, checking one row clears the others. Unchecking it leaves
    // them alone, so no row at all may be checked.
    if (bChecked && m_bSingleCheck && nCol == m_nCheckCol) {
        for (int row = m_nFixedRows; row < m_nRows; ++row) {
            if (row == nRow)
                continue;
            if (CGridCellBase* pOther = GetCell(row, nCol))
                if (pOther->GetCheckIcon())
                    pOther->ModifyState(GVIS_CHECKED, FALSE);
        }
        RedrawColumn(nCol);
    }
    RedrawCell(nRow, nCol);
    if (nCol != m_nCheckCol)
        return;
    if (nRow < m_nFixedRows) {
        for (int row = m_nFixedRows; row < m_nRows; ++row)
            if (CGridCellBase* pOther = GetCell(row, nCol))
                if (pOther->GetCheckIcon())
                    pOther->ModifyState(GVIS_CHECKED, bChecked);
        RedrawColumn(nCol);
    } else {
        UpdateHeaderCheck();
    }
}

// ---- keyboard ----

int CGridCtrl::NextShownRow(int nRow, int nStep) const {
    // The search starts one step beyond nRow, so the position just before the first data row is a
    // valid start for finding the first shown one. Rows of height 0 are hidden and skipped, and -1
    // means none is left in that direction. The step is 1 or -1; with 0 the loop could not move
    // on.
    for (int row = nRow + nStep; row >= m_nFixedRows && row < m_nRows; row += nStep)
        if (GetRowHeight(row) > 0)
            return row;
    return -1;
}

int CGridCtrl::NextShownCol(int nCol, int nStep) const {
    for (int col = nCol + nStep; col >= m_nFixedCols && col < m_nCols; col += nStep)
        if (GetColumnWidth(col) > 0)
            return col;
    return -1;
}

// ---- row-scroll mode ----

int CGridCtrl::GetLastFullyVisibleRow() {
    if (m_nRows <= m_nFixedRows)
        return m_nFixedRows - 1;
    // The count takes the data rows to be as high as the first one. The minimum of 1 keeps the
    // division below valid when that row is hidden.
    const int nRowHeight = std::max(GetRowHeight(m_nFixedRows), 1);
    const int nAvailable = GetClientAreaRect().Height() - GetFixedRowHeight();
    const int nRows = m_nRows - m_nFixedRows;
    if (nRows * nRowHeight <= nAvailable)
        return m_nRows - 1;
    // With one fixed row, 105 pixels left for data and rows of 20, five rows fit and the result is
    // 1 + 5 - 1 = row 5. When not even one fits, it is the row before the first data row.
    return m_nFixedRows + std::max(nAvailable, 0) / nRowHeight - 1;
}

BOOL CGridCtrl::SelectRow(int nRow) {
    if (m_nRows <= m_nFixedRows || nRow < m_nFixedRows)
        return FALSE;
    // A row past the end wraps round to the first data row instead of stopping at the last.
    if (nRow >= m_nRows)
        nRow = m_nFixedRows;
    SetFocusCell(nRow, 0);
    // SelectRows spans from the anchor to the given row, so the anchor has to be moved first to
    // get exactly one row.
    m_SelectionStartCell = CCellID(nRow, 0);
    SelectRows(CCellID(nRow, 0), TRUE, TRUE);
    return TRUE;
}

BOOL CGridCtrl::RemapFocusRow() {
    // Brings the focus row back into line with m_nFocusListRow after the shown part of the list
    // has moved. The old grid row may now show a different item, so its selection is taken off
    // before the row is worked out anew.
    const int nFocusRow = m_idCurrentCell.row;
    if (nFocusRow >= 0) {
        for (int col = 0; col < m_nCols; ++col) {
            if (GetItemState(nFocusRow, col) & GVIS_SELECTED) {
                SetItemState(nFocusRow, col, GetItemState(nFocusRow, col) & ~GVIS_SELECTED);
                RedrawCell(nFocusRow, col);
            }
        }
    }
    const int nShown = m_nRows - m_nFixedRows;
    // With one fixed row, item 100 on top and 20 rows shown, a focus on item 105 goes to row 1 +
    // 105 - 100 = 6. Item 130 lies outside 100 to 119, so no row gets the focus.
    if (m_nFocusListRow >= m_nFirstListRow && m_nFocusListRow < m_nFirstListRow + nShown) {
        SelectRow(m_nFixedRows + m_nFocusListRow - m_nFirstListRow);
        return TRUE;
    }
    // The focus item is scrolled out: the grid has no focus row, the list position is kept.
    if (IsValid(m_idCurrentCell)) {
        SetItemState(m_idCurrentCell.row, m_idCurrentCell.col,
                     GetItemState(m_idCurrentCell.row, m_idCurrentCell.col) & ~GVIS_FOCUSED);
        RedrawCell(m_idCurrentCell.row, m_idCurrentCell.col);
    }
    // Written directly, because SetFocusCell would also overwrite m_nFocusListRow, the position
    // that has to survive until the item is scrolled back in.
    m_idCurrentCell.row = -1;
    return FALSE;
}

void CGridCtrl::OnRowScrollKey(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Without a focus cell there is nothing to step from, so the key puts the selection on the
    // first data row.
    if (!IsValid(m_idCurrentCell)) {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        SelectRow(m_nFixedRows);
        return;
    }
    CCellID next = m_idCurrentCell;
    if (nChar == VK_UP) {
        if (!(next.row == m_nFixedRows && m_nFirstListRow == 1))
            --next.row;
    } else if (next.row + m_nFirstListRow < m_nFixedRows + m_nListRowCount) {
        ++next.row;
    }
    // Fit the row to the view; the data moves instead when it would leave it.
    int nScroll = 0;
    const int nLastFull = GetLastFullyVisibleRow();
    if (next.row > nLastFull) {
        next.row = nLastFull + m_nFirstListRow == m_nListRowCount ? nLastFull + 1 : nLastFull;
        nScroll = 1;
    } else if (next.row < m_nFixedRows) {
        next.row = m_nFixedRows;
        if (m_nFirstListRow > 0)
            nScroll = -1;
    }
    if (next == m_idCurrentCell && nScroll == 0)
        return;
    const bool bShift = KeyDown(VK_SHIFT);
    if (m_MouseMode == MOUSE_NOTHING) {
        m_PrevSelectedCellMap.clear();
        // OnSelecting goes by the mouse mode, so the key borrows one for the call and gives it
        // back afterwards. While a mouse selection is running, this block is skipped and the mode
        // is left as it is.
        m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
        if (!bShift)
            m_SelectionStartCell = next;
        SendMessageToParent(next.row, next.col, static_cast<int>(GVN_SELCHANGING));
        OnSelecting(next);
        SendMessageToParent(next.row, next.col, static_cast<int>(GVN_SELCHANGED));
        m_MouseMode = MOUSE_NOTHING;
    }
    if (nScroll != 0) {
        // Sent and not posted: the data must have moved before the row is selected again below.
        SendMessage(WM_VSCROLL, nScroll > 0 ? SB_LINEDOWN : SB_LINEUP, 0);
        // The scroll re-selected the old item's row; the new one is the key's.
        m_SelectionStartCell = next;
        const int nMode = m_MouseMode;
        m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
        OnSelecting(next);
        m_MouseMode = nMode;
    }
    SetFocusCell(next);
    if (nScroll != 0)
        SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
}

void CGridCtrl::OnRowScrollWheel(short zDelta) {
    const CCellRange visible = GetVisibleNonFixedCellRange();
    const int nVisibleRows = visible.IsValid() ? visible.GetMaxRow() - visible.GetMinRow() + 1 : 1;
    CConfig* pConfig = CConfig::GetInstance();
    const int k = pConfig && pConfig->m_nIntSettings[kWheelPageSetting] == 1 ? std::max(nVisibleRows - 1, 1) : 1;
    // WHEEL_DELTA is 120, so one notch towards the user gives -120 * 1 / 120 = -1, one row down.
    // In page mode with 20 visible rows k is 19 and the same notch moves 19 rows. Parts of a notch
    // are rounded towards 0.
    const int nSteps = zDelta * k / WHEEL_DELTA;
    const CCellRange selected = GetSelectedCellRange();
    // The wheel moves on from the lowest selected row, or from the first data row when nothing is
    // selected.
    const int nCurrent = selected.IsValid() ? selected.GetMaxRow() : m_nFixedRows;
    const int nTarget = nCurrent - nSteps;
    int nRow = nTarget;
    int nLines = 0;
    if (nSteps < 0) {
        const int nLastFull = GetLastFullyVisibleRow();
        // What does not fit into the view becomes line scrolls. With row 20 the last full one,
        // three rows down from 19 aim at 22: row 20 is selected and the list is scrolled by 2
        // lines.
        if (nTarget > nLastFull) {
            nRow = nLastFull;
            nLines = nTarget - nLastFull;
        }
    } else if (nTarget < m_nFixedRows) {
        nRow = m_nFixedRows;
        nLines = -(m_nFixedRows - nTarget);
    }
    auto selectRow = [this](int row) {
        if (row < m_nFixedRows || row >= m_nRows)
            return;
        m_SelectionStartCell = CCellID(row, 0);
        SelectRows(CCellID(row, 0), TRUE, TRUE);
        SetFocusCell(row, 0);
    };
    // Selected before the scrolling and once more after it, because a scroll selects the row of
    // the earlier list item again.
    selectRow(nRow);
    for (int i = 0; i < std::abs(nLines); ++i)
        SendMessage(WM_VSCROLL, nLines > 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    selectRow(nRow);
}

void CGridCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Up and Down have a path of their own in row-scroll mode, since there the data can move under
    // a row that stays where it is.
    if (m_bRowScrollMode && (nChar == VK_UP || nChar == VK_DOWN)) {
        OnRowScrollKey(nChar, nRepCnt, nFlags);
        return;
    }
    if (!IsValid(m_idCurrentCell)) {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    // The key first works out a target cell in next, in part by scrolling. Selecting it, moving
    // the focus and bringing it into view are done in one place after the switch.
    CCellID next = m_idCurrentCell;
    bool bChangeLine = false;
    bool bHorzScrollAction = false;
    bool bVertScrollAction = false;
    const bool bCtrl = KeyDown(VK_CONTROL);
    const bool bShift = KeyDown(VK_SHIFT);
    bool bTab = false;
    bool bShiftTab = false;

    if (bCtrl && nChar == VK_ADD) {
        AutoFitColumns();
        Invalidate();
    }
    // The clipboard keys.
    if (bCtrl && (nChar == 'C' || nChar == VK_INSERT)) {
        OnEditCopy();
        return;
    }
    if (bCtrl && nChar == 'X') {
        OnEditCut();
        return;
    }
    if ((bCtrl && nChar == 'V') || (bShift && nChar == VK_INSERT)) {
        OnEditPaste();
        return;
    }
    if (bCtrl && nChar == 'A') {
        OnEditSelectAll();
        return;
    }
    // Clears the selected texts without putting them on the clipboard; CutSelectedText itself
    // tests whether that is allowed.
    if (nChar == VK_DELETE) {
        CutSelectedText();
        return;
    }
    // With no shown column to the left, the cell stays, except for Tab, which goes on at the end
    // of the shown row above. bChangeLine then tells the scrolling below that the row has changed
    // as well.
    auto moveLeft = [&](bool bWithTab) {
        const int col = NextShownCol(next.col, -1);
        if (col >= 0) {
            next.col = col;
        } else if (bWithTab && next.row > m_nFixedRows) {
            const int row = NextShownRow(next.row, -1);
            if (row >= 0) {
                next.row = row;
                next.col = m_nCols - 1;
                bChangeLine = true;
            }
        }
    };
    // The mirror of moveLeft: Tab at the end of a row goes on at the first shown column of the
    // next shown row, and stays put on the last one.
    auto moveRight = [&](bool bWithTab) {
        const int col = NextShownCol(next.col, 1);
        if (col >= 0) {
            next.col = col;
        } else if (bWithTab) {
            const int row = NextShownRow(next.row, 1);
            if (row >= 0) {
                next.row = row;
                next.col = NextShownCol(m_nFixedCols - 1, 1) >= 0 ? NextShownCol(m_nFixedCols - 1, 1) : m_nFixedCols;
                bChangeLine = true;
            }
        }
    };
    switch (nChar) {
    case VK_TAB:
        if (!bShift) {
            if (m_bQuitFocusOnTab) {
                if (CWnd* pParent = GetParent())
                    pParent->SendMessage(0x0028 /* WM_NEXTDLGCTL */, 0, 0);
                return;
            }
            bTab = true;
            moveRight(true);
        } else {
            bShiftTab = true;
            moveLeft(true);
        }
        break;
    case VK_LEFT:
        moveLeft(false);
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        break;
    case VK_RIGHT:
        moveRight(false);
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        break;
    case VK_UP: {
        const int row = NextShownRow(next.row, -1);
        if (row >= 0)
            next.row = row;
        break;
    }
    case VK_DOWN: {
        const int row = NextShownRow(next.row, 1);
        if (row >= 0)
            next.row = row;
        break;
    }
    case VK_PRIOR:
    case VK_NEXT: {
        // The page is scrolled first and the target row is then shifted by as many rows as the
        // view has moved: a top row going from 10 to 30 takes row 12 to 32. If the top row did not
        // change, the view was already at its end, and the first or last row is taken instead.
        const CCellID before = GetTopleftNonFixedCell();
        SendMessage(WM_VSCROLL, nChar == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 0);
        bVertScrollAction = true;
        const CCellID after = GetTopleftNonFixedCell();
        if (after.row == before.row)
            next.row = nChar == VK_PRIOR ? m_nFixedRows : m_nRows - 1;
        else
            next.row = std::clamp(next.row + after.row - before.row, m_nFixedRows, m_nRows - 1);
        break;
    }
    case VK_END:
        if (bCtrl) {
            SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
            SendMessage(WM_HSCROLL, SB_BOTTOM, 0);
            next.row = m_nRows - 1;
            bVertScrollAction = true;
        } else {
            SendMessage(WM_HSCROLL, SB_BOTTOM, 0);
        }
        // Without Ctrl the row is kept and just the column goes to the end. The loops below step
        // back from hidden columns and rows, as a cell of size 0 would be no visible target.
        next.col = m_nCols - 1;
        bHorzScrollAction = true;
        while (next.col > m_nFixedCols + 1 && GetColumnWidth(next.col) == 0)
            --next.col;
        while (next.row > m_nFixedRows + 1 && GetRowHeight(next.row) == 0)
            --next.row;
        break;
    case VK_HOME:
        if (bCtrl) {
            SendMessage(WM_VSCROLL, SB_TOP, 0);
            SendMessage(WM_HSCROLL, SB_TOP, 0);
            next.row = m_nFixedRows;
            bVertScrollAction = true;
        } else {
            SendMessage(WM_HSCROLL, SB_TOP, 0);
        }
        next.col = m_nFixedCols;
        bHorzScrollAction = true;
        while (next.col < m_nCols - 2 && GetColumnWidth(next.col) == 0)
            ++next.col;
        while (next.row < m_nRows - 2 && GetRowHeight(next.row) == 0)
            ++next.row;
        break;
    case VK_F2:
        // VK_LBUTTON stands where OnChar passes the typed character, so the editor opens as it
        // does after a click.
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, CPoint(-1, -1), VK_LBUTTON);
        break;
    default:
        // Keys that do not move the cell leave here, so the code after the switch can rely on a
        // movement key.
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }

    if (next != m_idCurrentCell) {
        if (m_MouseMode == MOUSE_NOTHING) {
            m_PrevSelectedCellMap.clear();
            m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
            // Shift leaves the anchor where it is, and the selection grows from there to the new
            // cell. With Tab, Shift just means backwards, so the anchor moves along.
            if (!bShift || nChar == VK_TAB)
                m_SelectionStartCell = next;
            // The focus moves before the notifications, so a parent that asks for the focus cell
            // while handling them gets the new one.
            SetFocusCell(next);
            SendMessageToParent(next.row, next.col, static_cast<int>(GVN_SELCHANGING));
            OnSelecting(next);
            SendMessageToParent(next.row, next.col, static_cast<int>(GVN_SELCHANGED));
            m_MouseMode = MOUSE_NOTHING;
        }
        // Needed a second time: the parent's handlers may have moved the focus, and during a mouse
        // selection the block above did not run at all.
        SetFocusCell(next);
        if (!IsCellFullyVisible(next.row, next.col)) {
            if (bTab || bShiftTab) {
                if (bChangeLine) {
                    SendMessage(WM_VSCROLL, bTab ? SB_LINEDOWN : SB_LINEUP, 0);
                    // After a change of row the view jumps to the other side, to the left end for
                    // Tab and to the right end for Shift+Tab. The stored top left cell belongs to
                    // the former position and is therefore emptied.
                    SetScrollPos32(SB_HORZ, bShiftTab ? m_nHScrollMax : 0);
                    if (!m_bOwnHorzScrollBar)
                        m_nExternalHorzPos = bShiftTab ? m_nHScrollMax : 0;
                    m_idTopLeftCell = CCellID();
                } else {
                    SendMessage(WM_HSCROLL, bTab ? SB_LINERIGHT : SB_LINELEFT, 0);
                }
            } else if (nChar == VK_LEFT || nChar == VK_RIGHT) {
                SendMessage(WM_HSCROLL, nChar == VK_LEFT ? SB_LINELEFT : SB_LINERIGHT, 0);
                bHorzScrollAction = true;
            } else if (nChar == VK_UP || nChar == VK_DOWN) {
                SendMessage(WM_VSCROLL, nChar == VK_UP ? SB_LINEUP : SB_LINEDOWN, 0);
                bVertScrollAction = true;
            }
            EnsureVisible(next.row, next.col);
            Invalidate();
        }
        EnsureVisible(next.row, next.col);
    }
    // The end of the scroll is reported last, when focus and selection have reached their final
    // cell.
    if (bHorzScrollAction)
        SendMessage(WM_HSCROLL, SB_ENDSCROLL, 0);
    if (bVertScrollAction)
        SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
}

void CGridCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Typing opens the editor on the focus cell and hands it the character. Characters typed with
    // Ctrl are commands, Escape opens nothing, and Tab does not either while the grid uses it to
    // move between cells.
    if (!KeyDown(VK_CONTROL) && m_MouseMode == MOUSE_NOTHING && nChar != VK_ESCAPE &&
        !(nChar == VK_TAB && m_bHandleTabKey))
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, CPoint(-1, -1), nChar);
    CWnd::OnChar(nChar, nRepCnt, nFlags);
}

// ---- mouse ----

CRect CGridCtrl::GetSelectedRowScreenRect() {
    CRect rect = GetSelectedRowRect();
    ClientToScreen(&rect);
    return rect;
}

BOOL CGridCtrl::IsFixedCellPt(const CCellID& cell) const {
    // A position without a cell, with row or column -1, counts as fixed as well.
    return cell.row < m_nFixedRows || cell.col < m_nFixedCols;
}

void CGridCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
    SetFocus();
    m_ptLeftClickDown = point;
    m_bLMouseButtonDown = TRUE;
    // The press chooses m_MouseMode, and that mode decides what OnMouseMove and OnLButtonUp make
    // of the rest of the gesture. The tests go from the special to the general: editing, taking a
    // selected cell out with Ctrl, dividers, and then plain selection.
    m_LeftClickDownCell = GetCellFromPt(point);
    if (!IsValid(m_LeftClickDownCell))
        return;
    m_nClickRow = m_LeftClickDownCell.row;
    const bool bShift = (nFlags & MK_SHIFT) != 0;
    const bool bCtrl = (nFlags & MK_CONTROL) != 0;
    // With Shift the earlier anchor stays, so the press extends the selection; if there is none
    // yet, the focus cell serves. Without Shift the pressed cell becomes the new anchor.
    if (bShift) {
        if (!IsValid(m_SelectionStartCell))
            m_SelectionStartCell = m_idCurrentCell;
    } else {
        m_SelectionStartCell = m_LeftClickDownCell;
    }
    EndEditing();
    CGridCellBase* pCell = GetCell(m_LeftClickDownCell.row, m_LeftClickDownCell.col);
    if (!pCell)
        return;
    CRect rcCell;
    GetCellRect(m_LeftClickDownCell, &rcCell);
    pCell->OnClickDown(GetPointClicked(m_LeftClickDownCell.row, m_LeftClickDownCell.col, point), this, &rcCell);
    CRect rcText = rcCell;
    pCell->GetTextRect(&rcText);
    const bool bInTextArea = rcText.PtInRect(point) != 0;

    // A press on the text of an editable cell only prepares the edit: the cell is selected under a
    // borrowed mode, and OnLButtonUp opens the editor when it finds MOUSE_PREPARE_EDIT.
    if (!m_bEditOnDblClick && !bCtrl && bInTextArea &&
        IsCellEditable(m_LeftClickDownCell.row, m_LeftClickDownCell.col)) {
        SetFocusCell(m_LeftClickDownCell);
        m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
        OnSelecting(m_LeftClickDownCell);
        m_MouseMode = MOUSE_PREPARE_EDIT;
        return;
    }
    if (IsCellSelected(m_LeftClickDownCell.row, m_LeftClickDownCell.col)) {
        SetFocusCell(m_LeftClickDownCell);
        // Ctrl on a selected cell takes it out of the selection, or its whole row in list mode.
        // The return comes before the capture and the autoscroll timer, which this press does not
        // need.
        if (bCtrl) {
            if (m_bListMode)
                SetSelectedRange(m_LeftClickDownCell.row, m_nFixedCols, m_LeftClickDownCell.row, m_nCols - 1, TRUE,
                                 FALSE);
            else
                SetSelectedRange(m_LeftClickDownCell.row, m_LeftClickDownCell.col, m_LeftClickDownCell.row,
                                 m_LeftClickDownCell.col, TRUE, FALSE);
            return;
        }
    } else if (m_MouseMode != MOUSE_OVER_COL_DIVIDE && m_MouseMode != MOUSE_OVER_ROW_DIVIDE &&
               m_LeftClickDownCell.row < m_nFixedRows) {
        SetFocusCell(-1, -1);
    }

    SetCapture();
    // OnMouseMove has normally set the divider mode already; this covers a press that comes
    // without a move before it.
    if (m_MouseMode == MOUSE_NOTHING) {
        if (m_bAllowColumnResize && MouseOverColumnResizeArea(point)) {
            m_MouseMode = MOUSE_OVER_COL_DIVIDE;
            SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        } else if (m_bAllowRowResize && MouseOverRowResizeArea(point)) {
            m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
            SetCursor(LoadCursor(nullptr, IDC_SIZENS));
        }
    }
    CRect client = GetClientAreaRect();
    if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
        m_MouseMode = MOUSE_SIZING_COL;
        CRect visRect;
        GetVisibleNonFixedCellRange(&visRect);
        // A last column that is closed or nearly closed is too narrow to hit, so a press near the
        // right edge of the visible cells is taken to mean that column.
        if (GetColumnWidth(m_nCols - 1) < m_nResizeCaptureRange &&
            std::abs(point.x - static_cast<int>(visRect.right)) < m_nResizeCaptureRange)
            m_LeftClickDownCell.col = m_nCols - 1;
        CPoint start;
        if (!GetCellOrigin(0, m_LeftClickDownCell.col, &start))
            return;
        // Where hidden columns may not be pulled open, the press goes to the nearest shown column
        // on the left.
        if (!m_bHiddenColUnhide && m_LeftClickDownCell.col != m_nCols - 1) {
            int col = m_LeftClickDownCell.col;
            while (col >= 0 && GetColumnWidth(col) == 0)
                --col;
            if (col < 0)
                return;
            m_LeftClickDownCell.col = col;
        }
        CDC* pDC = GetDC();
        if (pDC) {
            CRect line(point.x, client.top, point.x + 2, client.bottom);
            // Inverting the same pixels twice restores them, so the sizing line needs no repaint.
            // Each inversion has to be matched by a second one at the same place, which
            // OnMouseMove and OnLButtonUp find in m_ptLastMouse.
            pDC->InvertRect(&line);
            ReleaseDC(pDC);
        }
        // Near its left edge a press means the divider of the column before: with column 3
        // starting at 200, a press at 201 sizes column 2. The start is fetched again, because the
        // limit for the pointer is measured from it.
        if (point.x - start.x < m_nResizeCaptureRange && m_LeftClickDownCell.col > 0 &&
            !(m_LeftClickDownCell.col == m_nCols - 1 && GetColumnWidth(m_nCols - 1) < m_nResizeCaptureRange)) {
            --m_LeftClickDownCell.col;
            GetCellOrigin(0, m_LeftClickDownCell.col, &start);
        }
        // The pointer is kept at least one pixel right of the column's start, so the width cannot
        // turn negative. ClipCursor works in screen coordinates and holds until OnLButtonUp lifts
        // it.
        CRect confine(start.x + 1, client.top, start.x + 1 + client.Width() - GetFixedColumnWidth(), client.bottom);
        ClientToScreen(&confine);
        ClipCursor(&confine);
    } else if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
        m_MouseMode = MOUSE_SIZING_ROW;
        CPoint start;
        if (!GetCellOrigin(m_LeftClickDownCell.row, 0, &start))
            return;
        if (!m_bHiddenRowUnhide) {
            int row = m_LeftClickDownCell.row;
            while (row >= 0 && GetRowHeight(row) == 0)
                --row;
            if (row < 0)
                return;
            m_LeftClickDownCell.row = row;
        }
        CDC* pDC = GetDC();
        if (pDC) {
            CRect line(client.left, point.y, client.right, point.y + 2);
            pDC->InvertRect(&line);
            ReleaseDC(pDC);
        }
        // As with columns, a press near the upper edge of a row sizes the row above it.
        if (point.y - start.y < m_nResizeCaptureRange && m_LeftClickDownCell.row > 0) {
            --m_LeftClickDownCell.row;
            GetCellOrigin(m_LeftClickDownCell.row, 0, &start);
        }
        CRect confine(client.left, start.y + 1, client.right, start.y + 1 + client.Height() - GetFixedRowHeight());
        ClientToScreen(&confine);
        ClipCursor(&confine);
    } else {
        SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, static_cast<int>(GVN_SELCHANGING));
        // With Ctrl the present selection is saved, and SetSelectedRange adds it again at each
        // step of the drag. Without Ctrl the map stays empty and the new range replaces the old
        // one.
        m_PrevSelectedCellMap.clear();
        if (bCtrl)
            m_PrevSelectedCellMap = m_SelectedCellMap;
        if (m_LeftClickDownCell.row < m_nFixedRows && m_LeftClickDownCell.row >= m_nHeaderMarkRow) {
            OnFixedRowClick(m_LeftClickDownCell);
            if (m_bHeaderClickClears && m_LeftClickDownCell.col >= m_nFixedCols)
                ResetSelectedRange();
        } else if (m_LeftClickDownCell.col < m_nFixedCols) {
            OnFixedColumnClick(m_LeftClickDownCell);
        } else {
            m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
            OnSelecting(m_LeftClickDownCell);
            // The timer goes on extending the selection while the pointer rests outside the data
            // cells and sends no moves.
            m_nTimerID = SetTimer(GRID_TIMER_AUTOSCROLL, static_cast<UINT>(m_nTimerInterval));
        }
    }

    // Column drag: armed by a press on the header-mark row while whole columns are selected.
    if (m_bLMouseButtonDown && m_MouseMode == MOUSE_SELECT_COL && m_bColumnDrag &&
        m_LeftClickDownCell.row == m_nHeaderMarkRow) {
        CPoint origin;
        GetCellOrigin(m_LeftClickDownCell.row, m_LeftClickDownCell.col, &origin);
        CPoint screen = point;
        ClientToScreen(&screen);
        m_wndColumnDrag.m_nGrabX = point.x - origin.x;
        m_wndColumnDrag.m_nGrabY = point.y - origin.y;
        m_wndColumnDrag.m_nPressX = m_wndColumnDrag.m_nLastX = screen.x;
        m_wndColumnDrag.m_nPressY = m_wndColumnDrag.m_nLastY = screen.y;
        // A press alone is no drag yet. OnMouseMove passes the movement on while m_bPressed is
        // set, and EndColumnDrag moves the column only if m_bStarted was reached.
        m_wndColumnDrag.m_bPressed = TRUE;
        m_wndColumnDrag.m_bStarted = FALSE;
        m_wndColumnDrag.m_bFirstMove = FALSE;
    }
    // Row drag inside the grid.
    if (m_MouseMode == MOUSE_SELECT_ROW && m_bRowDrag) {
        m_nRowDragFrom = m_nRowDragTo = m_SelectionStartCell.row;
        SetCursor(m_hRowDragCursor ? m_hRowDragCursor : LoadCursor(nullptr, IDC_SIZENS));
    }
    // Row drag out of the grid.
    if (m_pDragHandler && m_LeftClickDownCell.row >= m_nFixedRows) {
        // The press has selected the row: the drag carries that row, grabbed where it was pressed.
        const CRect row = GetSelectedRowScreenRect();
        CPoint screen = point;
        ClientToScreen(&screen);
        m_pDragHandler->BeginCellDrag(screen.x, screen.y, screen.x - row.left, screen.y - row.top);
    }
    // The next move erases the sizing line at this position, so it has to hold the point where the
    // line was drawn.
    m_ptLastMouse = point;
}

void CGridCtrl::StartColumnDragPicture() {
    CRect rcCell;
    if (!GetCellRect(m_LeftClickDownCell, &rcCell))
        return;
    const CRect client = GetClientAreaRect();
    CGridCellBase* pCell = GetCell(m_LeftClickDownCell.row, m_LeftClickDownCell.col);
    if (!pCell || client.IsRectEmpty())
        return;
    // The cell is drawn alone into a picture of the client area; the window takes the cell's part of it.
    CClientDC windowDC(this);
    CDC memDC;
    CBitmap bitmap;
    if (!memDC.CreateCompatibleDC(&windowDC) ||
        !bitmap.CreateCompatibleBitmap(&windowDC, client.Width(), client.Height()))
        return;
    CBitmap* pOld = memDC.SelectObject(&bitmap);
    memDC.FillSolidRect(&client, m_crGridBkColour);
    pCell->Draw(&memDC, m_LeftClickDownCell.row, m_LeftClickDownCell.col, rcCell, TRUE);
    CRect screen = rcCell;
    // Widened by one pixel, just as the rectangle given to SetImage is, so that the window and its
    // picture have the same size.
    screen.right++;
    screen.bottom++;
    ClientToScreen(&screen);
    m_wndColumnDrag.MoveTo(screen);
    m_wndColumnDrag.SetImage(&memDC, CRect(rcCell.left, rcCell.top, rcCell.right + 1, rcCell.bottom + 1));
    // The bitmap is destroyed before memDC, as locals go in reverse order, and must not be
    // selected into it at that moment.
    memDC.SelectObject(pOld);
}

void CGridCtrl::OnMouseMove(UINT nFlags, CPoint point) {
    // One request brings one leave message and is then used up. OnMouseLeave resets the flag, so
    // the next move into the grid asks again.
    if (!m_bMouseLeaveTracked) {
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&tme);
        m_bMouseLeaveTracked = TRUE;
    }
    CPoint screen = point;
    ClientToScreen(&screen);

    if (m_wndColumnDrag.m_bPressed) {
        CPoint press = m_ptLeftClickDown;
        ClientToScreen(&press);
        // The vertical position is that of the press, so the header picture slides sideways only.
        const BOOL bDragging = m_wndColumnDrag.DragTo(screen.x, press.y);
        if (m_wndColumnDrag.m_bFirstMove && IsValid(m_LeftClickDownCell))
            StartColumnDragPicture();
        if (bDragging) {
            m_ptLastMouse = point;
            return;
        }
    }
    if (m_pDragHandler && m_pDragHandler->IsCellDragging()) {
        const CRect row = GetSelectedRowScreenRect();
        // When the handler takes the move, the row is being dragged out of the grid. The
        // autoscroll timer is stopped, so that the grid does not scroll and extend the selection
        // meanwhile.
        if (m_pDragHandler->UpdateCellDrag(screen.x, screen.y, row.left, row.top, row.right, row.bottom)) {
            m_ptLastMouse = point;
            KillTimer(GRID_TIMER_AUTOSCROLL);
            return;
        }
    }
    // The press must have begun in this grid: a button that was already down when the pointer came
    // in is treated as plain hovering.
    if ((nFlags & MK_LBUTTON) && m_bLMouseButtonDown && m_MouseMode != MOUSE_NOTHING && IsValid(m_LeftClickDownCell)) {
        switch (m_MouseMode) {
        case MOUSE_SELECT_COL:
        case MOUSE_SELECT_ROW:
        case MOUSE_SELECT_CELLS: {
            const CCellID cell = GetCellFromPt(point);
            if (!IsValid(cell))
                return;
            if (cell != m_idCurrentCell) {
                // During a row drag the focus follows the pointer but the selection stays on the
                // dragged row.
                if (!m_bRowDrag)
                    OnSelecting(cell);
                // When single cells are selected, a fixed cell does not take the focus, as
                // SetFocusCell would turn it into the first data cell of that row or column.
                if (!IsFixedCellPt(cell) || m_MouseMode != MOUSE_SELECT_CELLS)
                    SetFocusCell(cell);
            }
            break;
        }
        case MOUSE_SIZING_COL: {
            CDC* pDC = GetDC();
            if (pDC) {
                const CRect client = GetClientAreaRect();
                // The first inversion removes the line at the last position and the second draws
                // it at the new one.
                CRect oldLine(m_ptLastMouse.x, client.top, m_ptLastMouse.x + 2, client.bottom);
                pDC->InvertRect(&oldLine);
                CRect newLine(point.x, client.top, point.x + 2, client.bottom);
                pDC->InvertRect(&newLine);
                ReleaseDC(pDC);
            }
            break;
        }
        case MOUSE_SIZING_ROW: {
            CDC* pDC = GetDC();
            if (pDC) {
                const CRect client = GetClientAreaRect();
                CRect oldLine(client.left, m_ptLastMouse.y, client.right, m_ptLastMouse.y + 2);
                pDC->InvertRect(&oldLine);
                CRect newLine(client.left, point.y, client.right, point.y + 2);
                pDC->InvertRect(&newLine);
                ReleaseDC(pDC);
            }
            break;
        }
        default:
            break;
        }
    } else {
        // With no gesture running the mode is worked out afresh on each move, so leaving a divider
        // brings MOUSE_NOTHING back. The cursor is set just when the mode changes.
        const int nOldMode = m_MouseMode;
        if (m_bAllowColumnResize && MouseOverColumnResizeArea(point))
            m_MouseMode = MOUSE_OVER_COL_DIVIDE;
        else if (m_bAllowRowResize && MouseOverRowResizeArea(point))
            m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
        else
            m_MouseMode = MOUSE_NOTHING;
        if (m_MouseMode != nOldMode)
            SetCursor(LoadCursor(nullptr, m_MouseMode == MOUSE_OVER_COL_DIVIDE   ? IDC_SIZEWE
                                          : m_MouseMode == MOUSE_OVER_ROW_DIVIDE ? IDC_SIZENS
                                                                                 : IDC_ARROW));
        if (m_MouseMode == MOUSE_NOTHING) {
            const CCellID last = GetCellFromPt(m_ptLastMouse);
            CGridCellBase* pLast = GetCell(last.row, last.col);
            if (pLast && pLast->GetTag() != 0)
                SetCursor(LoadCursor(nullptr, IDC_HAND));
            const CCellID cell = GetCellFromPt(point);
            // The old cell hears that the mouse has left before a new one hears that it has come.
            // The rectangle is passed as null when the cell has none at present.
            if (IsValid(m_idHotCell) && m_idHotCell != cell) {
                if (CGridCellBase* pHot = GetCell(m_idHotCell.row, m_idHotCell.col)) {
                    CRect rcHot;
                    const BOOL bRect = GetCellRect(m_idHotCell, &rcHot);
                    pHot->OnMouseLeave(this, bRect ? &rcHot : nullptr, 0);
                }
                m_idHotCell = CCellID();
            }
            CGridCellBase* pCell = GetCell(cell.row, cell.col);
            // Comparing with m_idHotCell lets a marked cell hear of the mouse once on entry and
            // not on each move inside it.
            if (pCell && pCell->GetFlashMark() && m_idHotCell != cell) {
                CRect rc;
                const BOOL bRect = GetCellRect(cell, &rc);
                pCell->OnMouseOver(this, bRect ? &rc : nullptr, 0);
                m_idHotCell = cell;
            }
            if (pCell && pCell->HasNote()) {
                CRect rc;
                // The rectangle of the last note is remembered, so the tip is not shown anew while
                // the mouse stays in the same cell.
                if (GetCellRect(cell, &rc) && rc != m_rectLastNote) {
                    m_rectLastNote = rc;
                    ShowNoteTip(pCell->GetNote(), rc);
                }
            }
            // The whole text of a cell that does not fit, over the cell's text.
            if (m_bTitleTips && pCell && !m_bRMouseButtonDown && !pCell->IsEditing()) {
                const CString tip = pCell->GetTipText();
                CRect rcText;
                if (!tip.IsEmpty() && GetCellRect(cell, &rcText) && pCell->GetTipTextRect(&rcText) &&
                    m_TitleTip.Create(this))
                    m_TitleTip.Show(tip, pCell->GetFont(), m_crTTipTextClr, m_crTTipBackClr, rcText);
            }
        }
    }
    m_ptLastMouse = point;
}

void CGridCtrl::EndColumnDrag(CPoint point) {
    if (!m_wndColumnDrag.m_bPressed)
        return;
    // Read before EndDrag, which closes the drag. The column moves only after a real drag and
    // while the mode is still MOUSE_SELECT_COL; OnCancelMode resets the mode to prevent the move.
    const BOOL bStarted = m_wndColumnDrag.m_bStarted;
    m_wndColumnDrag.EndDrag(point.x, point.y, this);
    if (m_MouseMode != MOUSE_SELECT_COL || !m_bColumnDrag || !bStarted)
        return;
    const CCellID target = GetCellFromPt(point);
    if (m_LeftClickDownCell.row < m_nFixedRows && IsValid(target) && target.col != m_LeftClickDownCell.col) {
        MoveColumn(m_LeftClickDownCell.col, target.col);
        if (m_bRowScrollMode)
            if (CWnd* pTarget = GetNotifyTarget())
                pTarget->SendMessage(WM_GRID_COLUMNMOVED, 0, 0);
    }
}

void CGridCtrl::MoveColumn(int nFrom, int nTo) {
    // The column travels by swaps with its neighbours, so those in between keep their order: from
    // 5 to 2 it swaps 5 with 4, 4 with 3 and 3 with 2, and each passed column moves one place to
    // the right. Leftwards it stops at the fixed columns.
    if (nTo < nFrom) {
        for (int col = nFrom; col > nTo; --col) {
            if (col <= 0 || col - 1 < m_nFixedCols || !m_bColumnDrag)
                break;
            SwapColumns(col, col - 1);
        }
    } else {
        for (int col = nFrom; col < nTo; ++col)
            SwapColumns(col, col + 1);
    }
}

BOOL CGridCtrl::SwapColumns(int nCol1, int nCol2) {
    ++m_nCellsVersion;
    ForgetStaleColumns();
    if (nCol1 >= m_nCols)
        return FALSE;
    if (nCol2 >= m_nCols || nCol1 == nCol2 || nCol1 < 0 || nCol2 < 0 || nCol2 < m_nFixedCols || !m_bColumnDrag)
        return nCol2;
    // Rows above the header-mark row keep their cells where they are. The cells themselves change
    // places and are told their new coordinates, so nothing has to be copied.
    for (int row = std::max(m_nHeaderMarkRow, 0); row < m_nRows; ++row) {
        auto& cells = m_RowData[static_cast<size_t>(row)];
        std::swap(cells[static_cast<size_t>(nCol1)], cells[static_cast<size_t>(nCol2)]);
        if (CGridCellBase* pCell = cells[static_cast<size_t>(nCol1)].get()) {
            pCell->SetCoords(row, nCol1);
            pCell->ModifyState(GVIS_FOCUSED, FALSE);
        }
        if (CGridCellBase* pCell = cells[static_cast<size_t>(nCol2)].get())
            pCell->SetCoords(row, nCol2);
    }
    // The selection map keys follow the cells.
    std::unordered_map<DWORD, CCellID> selected;
    for (const auto& entry : m_SelectedCellMap) {
        CCellID cell = entry.second;
        if (cell.row >= m_nHeaderMarkRow && (cell.col == nCol1 || cell.col == nCol2))
            cell.col = cell.col == nCol1 ? nCol2 : nCol1;
        // The key is built from row and column, so an entry whose column changed needs a new one.
        // A second map is filled because changing keys inside the map being walked is not
        // possible.
        selected[CellKey(cell.row, cell.col)] = cell;
    }
    m_SelectedCellMap.swap(selected);
    if (m_nEditCol == nCol1 || m_nEditCol == nCol2)
        m_nEditCol = m_nEditCol == nCol1 ? nCol2 : nCol1;
    // Whatever is stored by column number has to follow the cells, or widths, types, the edit
    // column and the sort mark would stay with the position instead of the content.
    std::swap(m_arColWidths[static_cast<size_t>(nCol1)], m_arColWidths[static_cast<size_t>(nCol2)]);
    std::swap(m_arColType[static_cast<size_t>(nCol1)], m_arColType[static_cast<size_t>(nCol2)]);
    if (m_nSortColumn == nCol1 || m_nSortColumn == nCol2)
        SetSortColumn(m_nSortColumn == nCol1 ? nCol2 : nCol1);
    ResetScrollBars();
    if (GetSafeHwnd() && m_bAllowDraw)
        Invalidate();
    return TRUE;
}

void CGridCtrl::OnLButtonUp(UINT, CPoint point) {
    // Lifts the limit that a divider press has put on the pointer.
    ClipCursor(nullptr);
    const CPoint relative = GetPointClicked(m_idCurrentCell.row, m_idCurrentCell.col, point);
    // Copied, so that the messages sent from here cannot change which branch ends the gesture.
    const int nMode = m_MouseMode;
    const bool bResizeOnRow0 = nMode == MOUSE_SIZING_COL && m_LeftClickDownCell.row == 0;
    const CRect client = GetClientAreaRect();

    if (nMode == MOUSE_PREPARE_EDIT) {
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, relative, VK_LBUTTON);
    } else if (nMode == MOUSE_SIZING_COL) {
        CDC* pDC = GetDC();
        if (pDC) {
            // Removes the last sizing line by inverting it once more.
            CRect line(m_ptLastMouse.x, client.top, m_ptLastMouse.x + 2, client.bottom);
            pDC->InvertRect(&line);
            ReleaseDC(pDC);
        }
        CPoint start;
        // A press and release at one point leaves the width alone, so a plain click on a divider
        // changes nothing.
        if (m_ptLeftClickDown != point && (point.x != 0 || point.y != 0) &&
            GetCellOrigin(0, m_LeftClickDownCell.col, &start)) {
            // A width of 0 would hide the column, so the minimum is 1 where hiding is not allowed.
            // A column starting at 100 and released at 95 gives -5 and is set to 1, or to 0 where
            // hiding is allowed. The row branch below follows the same rule.
            const int nMin = m_bAllowColHide ? 0 : 1;
            SetColumnWidth(m_LeftClickDownCell.col, std::max(static_cast<int>(point.x - start.x), nMin));
            if (m_bRowScrollMode)
                if (CWnd* pTarget = GetNotifyTarget())
                    pTarget->SendMessage(WM_GRID_COLUMNWIDTH, static_cast<WPARAM>(m_LeftClickDownCell.col), 0);
            ResetScrollBars();
            Invalidate();
        }
    } else if (nMode == MOUSE_SIZING_ROW) {
        CDC* pDC = GetDC();
        if (pDC) {
            CRect line(client.left, m_ptLastMouse.y, client.right, m_ptLastMouse.y + 2);
            pDC->InvertRect(&line);
            ReleaseDC(pDC);
        }
        CPoint start;
        if (m_ptLeftClickDown != point && (point.x != 0 || point.y != 0) &&
            GetCellOrigin(m_LeftClickDownCell.row, 0, &start)) {
            const int nMin = m_bAllowRowHide ? 0 : 1;
            SetRowHeight(m_LeftClickDownCell.row, std::max(static_cast<int>(point.y - start.y), nMin));
            ResetScrollBars();
            Invalidate();
        }
    } else {
        const CCellID cellUp = GetCellFromPt(point);
        // A click on the lowest fixed row of a sortable grid is reported here, and the return
        // keeps it from being reported a second time by the general code at the end.
        if (m_bSortOnClick && m_bLMouseButtonDown && cellUp == m_LeftClickDownCell && IsValid(cellUp) &&
            cellUp.row == m_nFixedRows - 1) {
            if (GetCapture() == this)
                ReleaseCapture();
            const BOOL bMoved = m_wndColumnDrag.m_bStarted;
            CGridCellBase* pKeyCell = GetCell(m_nHeaderMarkRow, cellUp.col);
            if (!bMoved && (!pKeyCell || pKeyCell->GetData() <= 26))
                SendMessageToParent(cellUp.row, cellUp.col, static_cast<int>(NM_CLICK));
            m_wndColumnDrag.EndDrag(point.x, point.y, this);
            m_MouseMode = MOUSE_NOTHING;
            m_bLMouseButtonDown = FALSE;
            return;
        }
        if (IsValid(m_LeftClickDownCell)) {
            if (m_LeftClickDownCell.row != 0) {
                SetFocusCell(m_LeftClickDownCell);
                SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, static_cast<int>(GVN_SELCHANGED));
            }
            CGridCellBase* pCell = GetCell(m_LeftClickDownCell.row, m_LeftClickDownCell.col);
            if (m_bCheckToggle && pCell && pCell->GetCheckIcon() && !pCell->GetCheckDisabled())
                ToggleCheck(pCell, m_LeftClickDownCell.row, m_LeftClickDownCell.col);
        }
    }

    // Row drag inside the grid.
    if (nMode == MOUSE_SELECT_ROW && m_bRowDrag) {
        // The grid does not move the row itself. It tells the target the old and the new row
        // number and then selects the row under the pointer.
        const CCellID cell = GetCellFromPt(point);
        m_nRowDragTo = cell.row;
        if (m_nRowDragTo != m_nRowDragFrom) {
            if (CWnd* pTarget = GetNotifyTarget())
                pTarget->SendMessage(WM_GRID_ROWDRAGGED, static_cast<WPARAM>(m_nRowDragFrom),
                                     static_cast<LPARAM>(m_nRowDragTo));
        }
        if (IsValid(cell)) {
            m_MouseMode = nMode;
            m_SelectionStartCell = cell;
            OnSelecting(cell);
        }
        m_nRowDragFrom = m_nRowDragTo = -1;
    }

    if (GetCapture() == this) {
        ReleaseCapture();
        KillTimer(GRID_TIMER_AUTOSCROLL);
        // The drags can also be ended through OnCaptureChanged, so both this call and the handler
        // below first ask whether one is still running.
        EndColumnDrag(point);
        if (m_pDragHandler && m_pDragHandler->IsCellDragging()) {
            CPoint screen = point;
            ClientToScreen(&screen);
            const CCellID cell = GetCellFromPt(point);
            const BOOL bDrop = nMode == MOUSE_SELECT_ROW && m_bRowDrag && IsValid(cell) && cell.row >= m_nFixedRows;
            m_pDragHandler->MoveCellDrag(screen.x, screen.y, bDrop);
        }
    }
    // Reset only after the drags have ended, because EndColumnDrag needs to find MOUSE_SELECT_COL
    // here to move the column.
    m_MouseMode = MOUSE_NOTHING;
    m_bLMouseButtonDown = FALSE;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (!IsValid(m_LeftClickDownCell))
        return;

    const CCellID cell = GetCellFromPt(point);
    // Both cells are fetched again, as the messages sent above may have changed the rows.
    CGridCellBase* pDownCell = GetCell(m_LeftClickDownCell.row, m_LeftClickDownCell.col);
    CGridCellBase* pUpCell = GetCell(cell.row, cell.col);
    DWORD dwValue = 0;
    // The click is reported when the cell under the pointer counts itself as pressed, along with
    // the value it gives. Releasing a column divider on row 0 is not a click.
    if (pUpCell && pUpCell->IsPressed(&dwValue) && !bResizeOnRow0)
        SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, static_cast<int>(NM_CLICK), dwValue);
    if (pDownCell) {
        CRect rc;
        const BOOL bRect = GetCellRect(m_LeftClickDownCell, &rc);
        pDownCell->OnClick(GetPointClicked(m_LeftClickDownCell.row, m_LeftClickDownCell.col, point), this,
                           bRect ? &rc : nullptr);
    }
    if (IsValid(cell))
        SetFocusCell(cell);
    // Posted, so the target acts on it after this release has been fully handled.
    if (CWnd* pTarget = GetNotifyTarget())
        pTarget->PostMessage(WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(m_hWnd));
}

void CGridCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
    const CCellID cell = GetCellFromPt(point);
    if (cell.row < 0 || cell.col < 0) {
        CWnd::OnLButtonDblClk(nFlags, point);
        return;
    }
    if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
        CPoint start;
        if (GetCellOrigin(0, cell.col, &start)) {
            // As for a drag, a hit near the left edge means the column before. Hidden columns are
            // passed over, so the nearest shown one on the left gets the size of its contents.
            int col = point.x - start.x < m_nResizeCaptureRange ? cell.col - 1 : cell.col;
            while (col >= 0 && GetColumnWidth(col) == 0)
                --col;
            if (col >= 0) {
                AutoSizeColumn(col, static_cast<UINT>(m_nAutoSizeColumnStyle));
                if (m_bRowScrollMode)
                    if (CWnd* pTarget = GetNotifyTarget())
                        pTarget->SendMessage(WM_GRID_COLUMNWIDTH, static_cast<WPARAM>(col), 0);
            }
        }
        Invalidate();
    } else if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
        CPoint start;
        if (GetCellOrigin(cell.row, 0, &start)) {
            int row = point.y - start.y < m_nResizeCaptureRange ? cell.row - 1 : cell.row;
            while (row >= 0 && GetRowHeight(row) == 0)
                --row;
            if (row >= 0)
                AutoSizeRow(row);
        }
        Invalidate();
    } else if (m_MouseMode == MOUSE_NOTHING) {
        CGridCellBase* pCell = GetCell(cell.row, cell.col);
        const CPoint relative = GetPointClicked(cell.row, cell.col, point);
        if (m_bEditOnDblClick && pCell) {
            CRect rcText;
            GetCellRect(cell, &rcText);
            pCell->GetTextRect(&rcText);
            const bool bNonFixed = cell.row >= m_nFixedRows && cell.col >= m_nFixedCols;
            // The editor opens only for a double click on the text itself. Fixed cells are left
            // out unless the grid is in list mode.
            if ((bNonFixed || m_bListMode) && IsValid(m_LeftClickDownCell) && rcText.PtInRect(point))
                OnEditCell(cell.row, cell.col, relative, VK_LBUTTON);
        }
        if (cell.row == m_nFixedRows - 1 && m_bSortOnClick) {
            CGridCellBase* pKeyCell = GetCell(m_nHeaderMarkRow, cell.col);
            const LPARAM key = pKeyCell ? pKeyCell->GetData() : -1;
            if (key != -1) {
                if (!(key == 26 && !m_bSortKey26)) {
                    HCURSOR hOld = SetCursor(LoadCursor(nullptr, IDC_WAIT));
                    // Each double click on the header turns the direction round, whichever column
                    // was sorted before. The wait cursor stays up for the length of the sort.
                    SortItems(cell.col, !m_bAscending, 0, TRUE);
                    SetCursor(hOld);
                    Invalidate();
                }
                if (m_bRowScrollMode)
                    if (CWnd* pTarget = GetNotifyTarget())
                        pTarget->SendMessage(WM_GRID_HEADERDBLCLK, 0, 0);
            }
        }
        if (pCell) {
            pCell->OnDblClick(relative);
            // A double click elsewhere in a data row flips the check of that row. The check cell
            // itself is left out, since its own clicks are handled in OnLButtonUp. Without a set
            // check column, column 0 is tried.
            if (!pCell->GetCheckIcon() && cell.row >= m_nFixedRows && m_bCheckToggle) {
                const int nCheckCol = m_nCheckCol >= 0 ? m_nCheckCol : 0;
                CGridCellBase* pCheck = GetCell(cell.row, nCheckCol);
                if (nCheckCol != cell.col && pCheck && pCheck->GetCheckIcon() && !pCheck->GetCheckDisabled())
                    ToggleCheck(pCheck, cell.row, nCheckCol);
            }
            SendMessageToParent(cell.row, cell.col, static_cast<int>(NM_DBLCLK));
        }
    }
    CWnd::OnLButtonDblClk(nFlags, point);
}

void CGridCtrl::OnRButtonDown(UINT nFlags, CPoint point) {
    CWnd::OnRButtonDown(nFlags, point);
    m_bRMouseButtonDown = TRUE;
    CCellID cell = GetCellFromPt(point);
    // The anchor is moved first, because a click on a fixed column can select rows starting from
    // it.
    m_SelectionStartCell = cell;
    if (cell.row <= 0)
        OnFixedRowClick(cell);
    else
        OnFixedColumnClick(cell);
}

void CGridCtrl::OnRButtonUp(UINT nFlags, CPoint point) {
    CWnd::OnRButtonUp(nFlags, point);
    m_bRMouseButtonDown = FALSE;
    EndEditing();
    const CCellID cell = GetCellFromPt(point);
    if (IsValid(cell)) {
        // Taking the focus away first makes the next call a real change even for the same cell;
        // SetFocusCell returns at once when the cell is equal.
        SetFocusCell(-1, -1);
        SetFocusCell(std::max(cell.row, m_nFixedRows), std::max(cell.col, m_nFixedCols));
        if (CGridCellBase* pCell = GetCell(cell.row, cell.col))
            pCell->OnRClick(GetPointClicked(cell.row, cell.col, point));
        SendMessageToParent(cell.row, cell.col, static_cast<int>(NM_RCLICK));
    } else {
        // A click beside the cells is reported too, with -1 for row and column, so the parent can
        // tell it from a click on a cell.
        SendMessageToParent(-1, -1, static_cast<int>(NM_RCLICK));
    }
}

BOOL CGridCtrl::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    if (m_bRowScrollMode) {
        OnRowScrollWheel(zDelta);
    } else if (m_nRowsPerWheelNotch == -1) {
        // Turning the wheel away from the user is positive and goes up: 120 gives one page up,
        // -240 two pages down. Less than a full notch gives 0 pages.
        const int nPages = zDelta / WHEEL_DELTA;
        for (int i = 0; i < std::abs(nPages); ++i)
            PostMessage(WM_VSCROLL, nPages > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
    } else {
        // With 3 rows per notch, 120 gives 3 lines up and 40 gives one. Multiplying before
        // dividing is what lets a part of a notch still count.
        const int nLines = zDelta * m_nRowsPerWheelNotch / WHEEL_DELTA;
        for (int i = 0; i < std::abs(nLines); ++i)
            PostMessage(WM_VSCROLL, nLines > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    }
    return CWnd::OnMouseWheel(nFlags, zDelta, pt);
}

BOOL CGridCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (nHitTest != HTCLIENT)
        return CWnd::OnSetCursor(pWnd, nHitTest, message);
    if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
        SetCursor(LoadCursor(nullptr, IDC_SIZENS));
        return TRUE;
    }
    if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
        SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return TRUE;
    }
    const DWORD pos = GetMessagePos();
    // The position comes as two signed 16-bit halves in screen coordinates. These macros keep the
    // sign, which matters on a screen to the left of or above the main one.
    CPoint point(GET_X_LPARAM(static_cast<LPARAM>(pos)), GET_Y_LPARAM(static_cast<LPARAM>(pos)));
    ScreenToClient(&point);
    const CCellID cell = GetCellFromPt(point);
    // Away from the dividers the cell under the pointer chooses the cursor; the arrow is for
    // places without a cell.
    if (CGridCellBase* pCell = GetCell(cell.row, cell.col))
        return pCell->OnSetCursor();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

void CGridCtrl::OnCaptureChanged(CWnd* pWnd) {
    // The grid itself still holds the capture, so nothing has ended.
    if (pWnd == this)
        return;
    KillTimer(GRID_TIMER_AUTOSCROLL);
    CPoint point;
    GetCursorPos(&point);
    // ScreenToClient changes the point in place, and the drag handler needs the screen position
    // later.
    const CPoint screen = point;
    ScreenToClient(&point);
    // Losing the capture ends a running drag like a release at the present pointer position.
    EndColumnDrag(point);
    if (m_bRowScrollMode && m_pDragHandler && m_pDragHandler->IsCellDragging()) {
        const CCellID cell = GetCellFromPt(point);
        const BOOL bDrop = m_MouseMode == MOUSE_SELECT_ROW && m_bRowDrag && IsValid(cell) && cell.row >= m_nFixedRows;
        m_pDragHandler->MoveCellDrag(screen.x, screen.y, bDrop);
    }
}

void CGridCtrl::OnCancelMode() {
    // With no mouse mode left, the capture's end (OnCaptureChanged) drops no drag where the pointer stands.
    KillTimer(GRID_TIMER_AUTOSCROLL);
    m_MouseMode = MOUSE_NOTHING;
    m_bLMouseButtonDown = FALSE;
    CWnd::OnCancelMode();
}

void CGridCtrl::OnMouseLeave() {
    // The leave message has used up the tracking request; the next move has to make a new one.
    m_bMouseLeaveTracked = FALSE;
    if (IsValid(m_idHotCell)) {
        if (CGridCellBase* pHot = GetCell(m_idHotCell.row, m_idHotCell.col)) {
            CRect rc;
            const BOOL bRect = GetCellRect(m_idHotCell, &rc);
            pHot->OnMouseLeave(this, bRect ? &rc : nullptr, 0);
        }
        m_idHotCell = CCellID();
    }
    if (m_pDragHandler && m_pDragHandler->IsCellDragging()) {
        if (GetCapture() == this)
            ReleaseCapture();
        KillTimer(GRID_TIMER_AUTOSCROLL);
        CPoint point;
        GetCursorPos(&point);
        const CPoint screen = point;
        ScreenToClient(&point);
        EndColumnDrag(point);
        const CCellID cell = GetCellFromPt(point);
        // A drop counts only for a row drag that ends on a data row. The handler is called either
        // way, so that it can finish the drag.
        const BOOL bDrop = m_MouseMode == MOUSE_SELECT_ROW && m_bRowDrag && IsValid(cell) && cell.row >= m_nFixedRows;
        m_pDragHandler->MoveCellDrag(screen.x, screen.y, bDrop);
    }
    CWnd::OnMouseLeave();
}

// ---- timers ----

void CGridCtrl::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
    case GRID_TIMER_CHANGEMARKS: {
        // The change-mark column is the one keyed 1; its marks live until the next tick.
        int nMarkCol = -1;
        for (int col = 0; col < m_nCols && nMarkCol < 0; ++col)
            if (GetItemData(m_nHeaderMarkRow, col) == 1)
                nMarkCol = col;
        if (nMarkCol < 0)
            return;
        for (int row = m_nFixedRows; row < m_nRows; ++row) {
            CGridCellBase* pCell = GetCell(row, nMarkCol);
            if (pCell && pCell->GetChangeMark()) {
                pCell->SetChangeMark(0);
                InvalidateCellRect(row, nMarkCol);
            }
        }
        return;
    }
    case GRID_TIMER_SCROLLREPORT:
    case GRID_TIMER_SIZEREPORT: {
        // Stopped at the first tick, so one start of the timer gives one report of the visible
        // rows.
        KillTimer(nIDEvent);
        m_rangeLastVisible = GetVisibleNonFixedCellRange();
        ReportVisibleRows(m_nFirstListRow, m_nRows - m_nFixedRows);
        return;
    }
    case GRID_TIMER_AUTOSCROLL:
        break;
    default:
        CWnd::OnTimer(nIDEvent);
        return;
    }

    CPoint pt;
    GetCursorPos(&pt);
    ScreenToClient(&pt);
    const CRect rect = GetClientAreaRect();
    const int nFixedHeight = GetFixedRowHeight();
    const int nFixedWidth = GetFixedColumnWidth();
    // Carries the selection on to the cell at the edge the pointer has crossed. The anchor is not
    // touched, so the selection grows from the pressed cell.
    auto extend = [this](CPoint at) {
        if (!m_bEnableSelection)
            return;
        const CCellID cell = GetCellFromPt(at);
        if (!IsValid(cell))
            return;
        if (m_MouseMode == MOUSE_SELECT_ALL)
            SelectAllCells();
        else if (m_MouseMode == MOUSE_SELECT_ROW)
            SelectRows(cell);
        else if (m_MouseMode == MOUSE_SELECT_CELLS)
            SelectCells(cell);
    };
    // Brought inside the client area, so that a pointer beyond a corner still finds a cell along
    // the other axis: in a width of 300, x 350 becomes 299. The inner max keeps the bounds in
    // order when the area is empty.
    const int x = std::clamp(static_cast<int>(pt.x), 0, std::max(static_cast<int>(rect.right) - 1, 0));
    const int y = std::clamp(static_cast<int>(pt.y), 0, std::max(static_cast<int>(rect.bottom) - 1, 0));
    if (pt.y > rect.bottom) {
        // Sent as a key, so the focus steps on and the view follows it. Outside row-scroll mode
        // OnKeyDown leaves the selection alone while a mouse mode is set, and extend takes care of
        // it.
        SendMessage(WM_KEYDOWN, VK_DOWN, 0);
        extend(CPoint(x, rect.bottom - 1));
    } else if (pt.y < nFixedHeight) {
        SendMessage(WM_KEYDOWN, VK_UP, 0);
        // One pixel below the fixed rows lies in the topmost data row shown, which the key press
        // has just brought into view.
        extend(CPoint(x, nFixedHeight + 1));
    }
    if (pt.x > rect.right) {
        SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
        extend(CPoint(rect.right - 1, y));
    } else if (pt.x < nFixedWidth) {
        SendMessage(WM_KEYDOWN, VK_LEFT, 0);
        extend(CPoint(nFixedWidth + 1, y));
    }
}
