// The grid's geometry, scrolling, painting and sizing to contents.

#include <algorithm>
#include <typeinfo>

#include "platform/WindowDC.h"
#include "ui/grid/GridCell.h"
#include "ui/grid/GridCellCombo.h"
#include "ui/grid/GridCtrl.h"
#include "ui/grid/XCMemDC.h"

namespace {
// PlaceScrollBars and GetScrollBarCorner both measure with this width, so the square left free by
// the two bars is the one that gets painted.
constexpr int kScrollBarWidth = 16;
// One WM_SIZE of any grid at a time (a size change handled inside another is dropped).
bool g_bInSize = false;

// Brings the position into the range in which a full page still fits. With nMin 0, nMax 999 and
// nPage 200 the highest position is 999 - 199 = 800, which shows pixels 800 to 999. With a page of
// 0 or 1 the whole range up to nMax can be reached. The outer max keeps the upper bound from
// falling below nMin when the page is larger than the range, as std::clamp needs its bounds in
// order.
void ClampScrollInfo(SCROLLINFO& si) {
    const int nTop = std::max(si.nMin, si.nMax - std::max(static_cast<int>(si.nPage) - 1, 0));
    si.nPos = std::clamp(si.nPos, si.nMin, nTop);
}

// Where a thumb message puts the thumb. The 16-bit position of the message cannot carry the pixel positions of
// long lists: the bar's 32-bit tracking position is used whenever the bar is there.
int ThumbPosition(CGridScrollBar* pBar, UINT nPos) {
    // The tracking position starts out as the message's own value, so that value is returned when
    // there is no bar window to ask.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, static_cast<int>(nPos)};
    if (pBar && pBar->GetSafeHwnd())
        pBar->GetScrollInfo(&si, SIF_TRACKPOS);
    return si.nTrackPos;
}

// Whether a cell's drawing, asked not to erase, still fills the whole of its rectangle and the lines right of and
// below it: CGridCellBase::Draw does so for a plain cell of its own background colour (a picture, the highlight and
// focus fills and the plain fill all take that area), except that the flash button's fill leaves out the lines. A
// drop-down cell draws as a plain one unless it can be edited (its button then leaves out the line right of it).
// Fixed cells (header bitmaps) and cells of other kinds are left to the grid's background.
bool FillsItsArea(const CGridCellBase& cell, const CGridCtrl& grid, int nRow, int nCol) {
    // typeid gives the exact class, so a class derived from one of the two kinds does not match
    // and is left to the background fill. A needless false only costs painting some pixels twice,
    // while a wrong true would leave pixels unpainted, since OnEraseBkgnd erases nothing.
    const std::type_info& kind = typeid(cell);
    if (kind == typeid(CGridCellCombo)) {
        if (grid.IsCellEditable(nRow, nCol))
            return false;
    } else if (kind != typeid(CGridCell)) {
        return false;
    }
    if (cell.IsFixed() || cell.GetBackClr() == GRID_CLR_DEFAULT || !cell.GetDefaultCell())
        return false;
    const auto shown = [](const CBitmap* p) { return p && p->GetSafeHandle(); };
    return !cell.GetFlashMark() || (!shown(cell.GetButtonImage()) && !shown(grid.m_pFlashBitmap));
}

// OnDraw's background of the non-fixed cells within the area (inside the clip box) in the default cell's colour,
// left out where a cell will fill its own area (most lists colour every cell): each pixel is written once. The rows
// and columns are walked as the drawing walks them; what lies right of the last column or below the last row is
// filled too.
void FillCellsBackground(const CGridCtrl& grid, CDC* pDC, const CRect& area, const CCellRange& visible, bool bSpareRow,
                         COLORREF crBack) {
    // Rectangles are cut to the area here, so the walk below may pass ones that start left of it,
    // reach past it or are empty.
    const auto fill = [pDC, &area, crBack](int left, int top, int right, int bottom) {
        CRect rect(left, top, right, bottom);
        if (rect.IntersectRect(&rect, &area))
            pDC->FillSolidRect(&rect, crBack);
    };
    int y = grid.GetFixedRowHeight();
    // A row above the area is still walked for its height, because the position of a row is known
    // only as the sum of the heights before it.
    for (int row = visible.GetMinRow(); row >= 0 && row <= visible.GetMaxRow() && y < area.bottom; ++row) {
        const int h = grid.GetRowHeight(row);
        if (h <= 0)
            continue;
        // The spare row past the list's end is filled in the grid's own background when drawn.
        if (y + h > area.top && !(bSpareRow && row == grid.GetRowCount() - 1)) {
            int x = grid.GetFixedColumnWidth();
            // Neighbouring cells that need the background are joined into one fill. With columns
            // 50 wide from x = 100, where only the middle one of three fills itself, the run 100
            // to 150 is filled on reaching the middle cell. A new run starts at 200 and is closed
            // after the loop, reaching to the right edge of the area.
            int runLeft = -1; // left edge of the run of cells still to fill
            for (int col = visible.GetMinCol(); col >= 0 && col <= visible.GetMaxCol() && x < area.right; ++col) {
                const int w = grid.GetColumnWidth(col);
                if (w <= 0)
                    continue;
                // A cell of one pixel across or down is not drawn at all.
                const CGridCellBase* pCell = x + w > area.left && w > 1 && h > 1 ? grid.GetCell(row, col) : nullptr;
                // A null pCell, which also stands for a cell left of the area or one too small to
                // be drawn, joins the run like a cell that does not fill itself.
                if (pCell && FillsItsArea(*pCell, grid, row, col)) {
                    if (runLeft >= 0)
                        fill(runLeft, y, x, y + h);
                    runLeft = -1;
                } else if (runLeft < 0) {
                    runLeft = x;
                }
                x += w;
            }
            // If the last cells fill themselves no run is open and only the space right of the
            // last column is left, starting at x. When the columns reach past the area, that
            // rectangle is empty and fill drops it.
            fill(runLeft >= 0 ? runLeft : x, y, area.right, y + h);
        }
        y += h;
    }
    // Here y is the lower edge of the last row walked. If the rows reach the bottom of the area
    // nothing is left to fill.
    fill(area.left, y, area.right, area.bottom);
}
} // namespace

CRect CGridCtrl::GetClientAreaRect() const {
    CRect rect;
    if (GetSafeHwnd())
        GetClientRect(&rect);
    return rect;
}

// Answers from the grid's own SCROLLINFO copy, not from the bar, so the position is known even
// when there is no bar window.
int CGridCtrl::GetScrollPos32(int nBar) const {
    if (nBar == SB_VERT)
        return m_siVert.nPos;
    return m_siHorz.nPos;
}

// Clamps to the range last set by ResetScrollRanges, stores the result and then moves the bar to
// it. The stored position may therefore differ from nPos, and callers read it back with
// GetScrollPos32. It neither drops the cached top-left cell nor repaints: the scroll handlers do
// both after the call.
BOOL CGridCtrl::SetScrollPos32(int nBar, int nPos) {
    SCROLLINFO& si = nBar == SB_VERT ? m_siVert : m_siHorz;
    si.nPos = nPos;
    ClampScrollInfo(si);
    CGridScrollBar* pBar = nBar == SB_VERT ? m_pVertScrollBar.get() : m_pHorzScrollBar.get();
    if (pBar && pBar->GetSafeHwnd())
        pBar->SetScrollPos(si.nPos);
    return TRUE;
}

// ---- cell positions ----

CCellID CGridCtrl::GetTopleftNonFixedCell(BOOL bForceRecalculation) {
    // The cell is cached because nearly all position arithmetic starts from it. Code that changes
    // the scroll position or the ranges has to assign CCellID() to m_idTopLeftCell, or cells would
    // go on being placed by the old position.
    if (m_idTopLeftCell.row >= 0 && m_idTopLeftCell.col >= 0 && !bForceRecalculation)
        return m_idTopLeftCell;
    // In row-scroll mode the grid's rows stay where they are and m_nFirstListRow tells which part
    // of the list they stand for. The top row is thus the first non-fixed one, and only the
    // columns move, counted in whole columns.
    if (m_bRowScrollMode) {
        m_idTopLeftCell = CCellID(m_nFixedRows, m_nFixedCols + m_nScrollColOffset);
        return m_idTopLeftCell;
    }
    const int nVertScroll = m_siVert.nPos;
    const int nHorzScroll = m_bOwnHorzScrollBar ? m_siHorz.nPos : m_nExternalHorzPos;
    int col = m_nFixedCols;
    int nRight = 0;
    // Finds the first column whose left edge is at or past the scroll position. With widths 50, 80
    // and 100 and position 60, the sums are 50 and 130, so the third non-fixed column comes first.
    // With an external bar the result is stepped back by one, giving the second column, in which
    // position 60 lies. The loop stops at the last column, so some column stays in view.
    if (nHorzScroll > 0) {
        while (nRight < nHorzScroll && col < m_nCols - 1)
            nRight += GetColumnWidth(col++);
        if (!m_bOwnHorzScrollBar && nRight >= nHorzScroll)
            col = std::max(col - 1, 0);
    }
    int row = m_nFixedRows;
    int nTop = 0;
    // Rows are rounded up in the same way: with rows 20 high, positions 21 to 40 all put the third
    // non-fixed row on top.
    while (nTop < nVertScroll && row < m_nRows - 1)
        nTop += GetRowHeight(row++);
    m_idTopLeftCell = CCellID(row, col);
    return m_idTopLeftCell;
}

// Walks from the top-left cell until the client is full. The last row and column may be partly cut
// off and still belong to the range. With a client 100 high, a header of 20 and rows of 30, the
// lower edges are 50, 80 and 110, so the third row is the last and pRect's bottom is cut to 100.
// If the cells end earlier, pRect ends with them, and OnDraw fills the rest.
CCellRange CGridCtrl::GetVisibleNonFixedCellRange(LPRECT pRect, BOOL bForceRecalculation) {
    const CRect rect = GetClientAreaRect();
    const CCellID idTopLeft = GetTopleftNonFixedCell(bForceRecalculation);
    int bottom = GetFixedRowHeight();
    int i = idTopLeft.row;
    for (; i < m_nRows; ++i) {
        bottom += GetRowHeight(i);
        if (bottom >= rect.bottom) {
            bottom = rect.bottom;
            break;
        }
    }
    // Without non-fixed rows the last row comes out smaller than the first, so loops over the
    // range run zero times.
    const int nMaxRow = std::min(i, m_nRows - 1);
    int right = GetFixedColumnWidth();
    i = idTopLeft.col;
    for (; i < m_nCols; ++i) {
        right += GetColumnWidth(i);
        if (right >= rect.right) {
            right = rect.right;
            break;
        }
    }
    const int nMaxCol = std::min(i, m_nCols - 1);
    if (pRect) {
        pRect->left = pRect->top = 0;
        pRect->right = right;
        pRect->bottom = bottom;
    }
    return CCellRange(idTopLeft.row, idTopLeft.col, nMaxRow, nMaxCol);
}

// Covers the fixed columns beside the rows in view. The fixed rows on top are not part of it.
CCellRange CGridCtrl::GetVisibleFixedCellRange() {
    const CCellRange visible = GetVisibleNonFixedCellRange();
    return CCellRange(visible.GetMinRow(), 0, visible.GetMaxRow(), m_nFixedCols - 1);
}

// Resolves column and row separately, each giving -1 when the point lies before the first or past
// the last one. With a fixed width of 40 and columns of 50 and 60, x = 95 is past 90 but short of
// 150 and falls in the second column. The strict comparison passes over hidden columns and rows,
// as they do not move the running edge.
CCellID CGridCtrl::GetCellFromPt(CPoint point, BOOL) {
    const CCellID idTopLeft = GetTopleftNonFixedCell();
    CCellID cell;
    const int nFixedWidth = GetFixedColumnWidth();
    if (point.x < 0) {
        cell.col = -1;
    } else if (point.x < nFixedWidth) {
        int xpos = 0;
        int col = 0;
        for (; col < m_nFixedCols; ++col) {
            xpos += GetColumnWidth(col);
            if (xpos > point.x)
                break;
        }
        cell.col = col < m_nFixedCols ? col : -1;
    } else {
        int xpos = nFixedWidth;
        int col = idTopLeft.col;
        for (; col < m_nCols; ++col) {
            xpos += GetColumnWidth(col);
            if (xpos > point.x)
                break;
        }
        cell.col = col < m_nCols ? col : -1;
    }
    const int nFixedHeight = GetFixedRowHeight();
    if (point.y < 0) {
        cell.row = -1;
    } else if (point.y < nFixedHeight) {
        int ypos = 0;
        int row = 0;
        for (; row < m_nFixedRows; ++row) {
            ypos += GetRowHeight(row);
            if (ypos > point.y)
                break;
        }
        cell.row = row < m_nFixedRows ? row : -1;
    } else {
        int ypos = nFixedHeight;
        int row = idTopLeft.row;
        for (; row < m_nRows; ++row) {
            ypos += GetRowHeight(row);
            if (ypos > point.y)
                break;
        }
        cell.row = row < m_nRows ? row : -1;
    }
    return cell;
}

// Gives the top-left corner of a cell in client coordinates. It fails for cells scrolled off to
// the left or above, but not for cells beyond the right or lower edge, so callers that care test
// those against the client themselves. The cost grows with the number of rows between the top row
// and nRow.
BOOL CGridCtrl::GetCellOrigin(int nRow, int nCol, LPPOINT p) {
    if (!IsValid(nRow, nCol) || !p)
        return FALSE;
    const CCellID idTopLeft = GetTopleftNonFixedCell();
    if ((nCol >= m_nFixedCols && nCol < idTopLeft.col) || (nRow >= m_nFixedRows && nRow < idTopLeft.row))
        return FALSE;
    p->x = 0;
    if (nCol < m_nFixedCols) {
        for (int i = 0; i < nCol; ++i)
            p->x += GetColumnWidth(i);
    } else {
        p->x = GetFixedColumnWidth();
        for (int i = idTopLeft.col; i < nCol; ++i)
            p->x += GetColumnWidth(i);
    }
    p->y = 0;
    if (nRow < m_nFixedRows) {
        for (int i = 0; i < nRow; ++i)
            p->y += GetRowHeight(i);
    } else {
        p->y = GetFixedRowHeight();
        for (int i = idTopLeft.row; i < nRow; ++i)
            p->y += GetRowHeight(i);
    }
    return TRUE;
}

// The right and bottom returned are the last pixels of the cell, not one past them: a cell at x =
// 100 with width 50 gives 100 to 149. Code that hands the rectangle to InvalidateRect must add one
// to each, or the pixels of the grid lines are missed.
BOOL CGridCtrl::GetCellRect(int nRow, int nCol, LPRECT pRect) {
    CPoint origin;
    if (!pRect || !GetCellOrigin(nRow, nCol, &origin))
        return FALSE;
    pRect->left = origin.x;
    pRect->top = origin.y;
    pRect->right = origin.x + GetColumnWidth(nCol) - 1;
    pRect->bottom = origin.y + GetRowHeight(nRow) - 1;
    return TRUE;
}

// True as soon as a part of the cell is in view. Only the right and lower edges need testing,
// because GetCellOrigin has already refused cells scrolled off on the other two sides. The scroll
// bars lying over the client are not taken off.
BOOL CGridCtrl::IsCellVisible(int nRow, int nCol) {
    if (!GetSafeHwnd())
        return FALSE;
    CPoint origin;
    if (!GetCellOrigin(nRow, nCol, &origin))
        return FALSE;
    const CRect rect = GetClientAreaRect();
    return origin.x < rect.right && origin.y < rect.bottom;
}

// As IsCellVisible, but the last pixel of the cell has to lie inside too: in a client 150 wide, a
// cell from 100 to 149 is fully visible and one from 101 to 150 is not.
BOOL CGridCtrl::IsCellFullyVisible(int nRow, int nCol) {
    if (!GetSafeHwnd())
        return FALSE;
    CPoint origin;
    if (!GetCellOrigin(nRow, nCol, &origin))
        return FALSE;
    const CRect rect = GetClientAreaRect();
    return origin.x + GetColumnWidth(nCol) - 1 < rect.right && origin.y + GetRowHeight(nRow) - 1 < rect.bottom;
}

BOOL CGridCtrl::InvalidateCellRect(int nRow, int nCol) {
    if (!GetSafeHwnd() || !m_bAllowDraw || !IsCellVisible(nRow, nCol))
        return FALSE;
    CRect rect;
    if (!GetCellRect(nRow, nCol, &rect))
        return FALSE;
    rect.right++;
    rect.bottom++;
    InvalidateRect(&rect, TRUE);
    return TRUE;
}

// Joins cells lying side by side in a row into one rectangle, so many changed cells cost few
// InvalidateRect calls. The list is taken by value because it is sorted here. Sorting by row and
// then column puts neighbours next to each other, and without it the joining test below would
// seldom succeed. It also lets unique remove duplicates.
void CGridCtrl::InvalidateCells(std::vector<CCellID> cells) {
    if (!GetSafeHwnd() || !m_bAllowDraw || cells.empty())
        return;
    std::sort(cells.begin(), cells.end(),
              [](const CCellID& a, const CCellID& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    // Cells scrolled out of view are passed over first: finding a cell's place walks the rows above it.
    const CCellRange visible = GetVisibleNonFixedCellRange();
    // Fixed rows and columns do not scroll, so an index below the fixed count is in view whatever
    // the range says.
    const auto inView = [](int index, int fixed, int first, int last) {
        return index < fixed || (index >= first && index <= last);
    };
    const CRect client = GetClientAreaRect();
    CRect run;
    bool bRun = false;
    for (const CCellID& cell : cells) {
        if (!inView(cell.row, m_nFixedRows, visible.GetMinRow(), visible.GetMaxRow()) ||
            !inView(cell.col, m_nFixedCols, visible.GetMinCol(), visible.GetMaxCol()))
            continue;
        CRect rect;
        if (!GetCellRect(cell.row, cell.col, &rect) || rect.left >= client.right || rect.top >= client.bottom)
            continue;
        // A cell's area takes in the lines on its right and bottom edge (as InvalidateCellRect).
        rect.right++;
        rect.bottom++;
        // The cell continues the run only if it starts exactly where the run ends. Cells in
        // columns 2, 3 and 5 give two rectangles if column 4 has a width. A hidden column yields
        // an empty rectangle at the same edge and does not break the run.
        if (bRun && rect.top == run.top && rect.bottom == run.bottom && rect.left == run.right) {
            run.right = rect.right;
            continue;
        }
        if (bRun)
            InvalidateRect(&run, TRUE);
        run = rect;
        bRun = true;
    }
    // The loop invalidates a run only when the next one starts, so the last run is still pending
    // here.
    if (bRun)
        InvalidateRect(&run, TRUE);
}

// Compares the present look of each cell in view with the one RememberPaintedLook stored when it
// was last drawn, and invalidates only those that differ. A cell without a stored look counts as
// changed. The result is the number of cells invalidated, which leaves out changed cells that
// InvalidateCellRect refuses.
int CGridCtrl::InvalidateChangedCells() {
    if (!GetSafeHwnd() || !m_bAllowDraw)
        return 0;
    int count = 0;
    auto check = [this, &count](int row, int col) {
        const CGridCellBase* pCell = GetCell(row, col);
        if (!pCell)
            return;
        const auto it = m_paintedLooks.find(CellKey(row, col));
        if (it != m_paintedLooks.end() && it->second == pCell->GetLook())
            return;
        count += InvalidateCellRect(row, col) ? 1 : 0;
    };
    const CCellRange visible = GetVisibleNonFixedCellRange();
    for (int row = 0; row < m_nFixedRows; ++row)
        for (int col = 0; col < m_nCols; ++col)
            check(row, col);
    for (int row = visible.GetMinRow(); row >= 0 && row <= visible.GetMaxRow(); ++row)
        for (int col = 0; col < m_nCols; ++col)
            if (col < m_nFixedCols || (col >= visible.GetMinCol() && col <= visible.GetMaxCol()))
                check(row, col);
    return count;
}

// Scrolls by sending the grid the same line messages that a scroll bar sends, so the handlers keep
// positions, caches and notifications in step. The first part brings the cell at least partly into
// view, one step for each column or row that is not hidden. The loops at the end then uncover a
// cell cut off at the right or lower edge.
void CGridCtrl::EnsureVisible(int nRow, int nCol) {
    if (!m_bAllowDraw || !GetSafeHwnd())
        return;
    CWnd* pFocus = GetFocus();
    // The window handle is kept instead of the CWnd pointer: the scroll handlers call EndEditing,
    // and the window that had the focus may be gone by the end, which IsWindow can tell from a
    // handle.
    const HWND hFocus = pFocus ? pFocus->GetSafeHwnd() : nullptr;
    const CCellRange visible = GetVisibleNonFixedCellRange();
    if (nCol > visible.GetMaxCol()) {
        for (int col = visible.GetMaxCol() + 1; col <= nCol && col < m_nCols; ++col)
            if (GetColumnWidth(col) > 0)
                SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    } else if (nCol < visible.GetMinCol()) {
        for (int col = visible.GetMinCol() - 1; col >= nCol && col >= 0; --col)
            if (GetColumnWidth(col) > 0)
                SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
    }
    if (nRow > visible.GetMaxRow()) {
        for (int row = visible.GetMaxRow() + 1; row <= nRow && row < m_nRows; ++row)
            if (GetRowHeight(row) > 0)
                SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    } else if (nRow < visible.GetMinRow()) {
        for (int row = visible.GetMinRow() - 1; row >= nRow && row >= 0; --row)
            if (GetRowHeight(row) > 0)
                SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    }
    const CRect client = GetClientAreaRect();
    CRect rect;
    // Each step scrolls by at least a pixel or leaves the loop, so the counts bound the loops.
    for (int n = 0; n < m_nCols && GetCellRect(nRow, nCol, &rect) && rect.right > client.right &&
                    rect.left > GetFixedColumnWidth() && (m_nBarState & 1);
         ++n) {
        const int nBefore = GetScrollPos32(SB_HORZ);
        SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
        // A position that did not move means the end of the range is reached, and further messages
        // would change nothing.
        if (GetScrollPos32(SB_HORZ) == nBefore)
            break;
    }
    for (int n = 0; n < m_nRows && GetCellRect(nRow, nCol, &rect) && rect.bottom > client.bottom &&
                    rect.top > GetFixedRowHeight() && (m_nBarState & 2);
         ++n) {
        const int nBefore = GetScrollPos32(SB_VERT);
        SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        if (GetScrollPos32(SB_VERT) == nBefore)
            break;
    }
    if (hFocus && ::IsWindow(hFocus))
        ::SetFocus(hFocus);
}

// ---- scroll bars ----

void CGridCtrl::ResetScrollBars() {
    // The ranges come first because they decide which bars are shown, and the placing leaves room
    // according to that.
    ResetScrollRanges();
    PlaceScrollBars();
}

// Works out from the client size and the contents which bars are needed, their ranges and pages,
// and clamps the positions kept so far. Call it after any change of sizes or counts. With drawing
// switched off or an empty client only the cached top-left cell is dropped, so the ranges remain
// old until the next call.
void CGridCtrl::ResetScrollRanges() {
    m_idTopLeftCell = CCellID();
    if (!m_bAllowDraw || !GetSafeHwnd())
        return;
    const CRect rect = GetClientAreaRect();
    if (rect.IsRectEmpty())
        return;
    // The horizontal bar is created on first need, hidden and without size. It is shown further
    // down if the columns do not fit, and PlaceScrollBars then gives it its place.
    if (m_bOwnHorzScrollBar && !m_pHorzScrollBar) {
        m_pHorzScrollBar = std::make_unique<CGridScrollBar>();
        m_pHorzScrollBar->Create(WS_CHILD | SBS_HORZ, CRect(0, 0, 0, 0), this, IDC_GRID_HSCROLL);
    }
    const int nFixedWidth = GetFixedColumnWidth();
    const int nFixedHeight = GetFixedRowHeight();
    CGridScrollBar* pVert = m_pVertScrollBar.get();
    CGridScrollBar* pHorz = m_pHorzScrollBar.get();
    auto showVert = [pVert](BOOL bShow) {
        if (pVert && pVert->GetSafeHwnd()) {
            pVert->EnableScrollBar(bShow);
            pVert->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
        }
    };

    if (m_bRowScrollMode) {
        // The range below counts the columns left over when the view starts at the first column,
        // so the offset has to be zero while it is measured. A reset thereby takes the view back
        // to the left, unless m_bHalfHorzScroll moves it to the middle.
        m_nScrollColOffset = 0;
        const int nNonFixed = m_nRows - m_nFixedRows;
        if (m_nListRowCount <= 0 || nNonFixed <= 0) {
            showVert(FALSE);
            // List rows are counted from 1. A value of zero or less is left as it is.
            if (m_nFirstListRow > 0)
                m_nFirstListRow = 1;
            return;
        }
        // The whole list is taken to have the height of the first non-fixed row. A hidden row
        // counts as one pixel, because the height is used as a divisor.
        int nRowHeight = GetRowHeight(m_nFixedRows);
        if (nRowHeight <= 0)
            nRowHeight = 1;
        const int nVisibleHeight = rect.Height() - nFixedHeight;
        int nVisibleWidth = rect.Width() - nFixedWidth;
        // When the view does not hold a whole number of rows, one more row is added so that the
        // last list row can be scrolled fully into view. With 100 rows of 20 and a view of 210,
        // the height is 2020 and the highest position 2019 - 209 = 1810, which is list row 91:
        // rows 91 to 100 fit and 10 pixels stay spare. Without the addition row 90 would be the
        // last first row, and row 100 would stay cut in half.
        const long nVirtualHeight = nVisibleHeight % nRowHeight != 0
                                        ? static_cast<long>(nRowHeight) * (m_nListRowCount + 1)
                                        : static_cast<long>(nRowHeight) * m_nListRowCount;
        if (nVirtualHeight > nVisibleHeight) {
            nVisibleWidth -= GetSystemMetrics(SM_CXVSCROLL);
            showVert(TRUE);
            m_nVScrollMax = static_cast<int>(nVirtualHeight) - 1;
        } else {
            showVert(FALSE);
            m_nVScrollMax = 0;
            if (m_nFirstListRow > 0)
                m_nFirstListRow = 1;
        }
        const long nVirtualWidth = GetVirtualWidth() - nFixedWidth;
        if (nVirtualWidth > nVisibleWidth) {
            // The top-left cell is recalculated for the offset of zero. With 12 columns and column
            // index 8 the last in view, the range is 12 - 8 = 4 columns.
            const CCellRange visible = GetVisibleNonFixedCellRange(nullptr, TRUE);
            m_nHScrollMax = m_nCols - visible.GetMaxCol();
            if (m_bOwnHorzScrollBar) {
                m_nBarState |= 1;
                if (pHorz && pHorz->GetSafeHwnd())
                    pHorz->ShowWindow(SW_SHOW);
            }
        } else {
            m_nHScrollMax = 0;
            if (m_bOwnHorzScrollBar) {
                m_nBarState &= ~1;
                if (pHorz && pHorz->GetSafeHwnd())
                    pHorz->ShowWindow(SW_HIDE);
            }
        }
        if (m_bHalfHorzScroll)
            m_nScrollColOffset = m_nHScrollMax / 2;
        // The offset may just have changed, after the range calculation above filled the cache
        // again.
        m_idTopLeftCell = CCellID();
        if (m_bOwnHorzScrollBar) {
            m_siHorz.nMin = 0;
            m_siHorz.nMax = m_nHScrollMax;
            // Positions are whole columns here, and a page of 1 lets ClampScrollInfo reach the
            // full range up to m_nHScrollMax.
            m_siHorz.nPage = 1;
            m_siHorz.nPos = m_nScrollColOffset;
            ClampScrollInfo(m_siHorz);
            if (pHorz && pHorz->GetSafeHwnd())
                pHorz->SetScrollInfo(&m_siHorz);
        } else if (CWnd* pTarget = GetNotifyTarget()) {
            // The structure lives on the stack and its address travels in the message, so it has
            // to be sent: a posted message would be read after the structure is gone.
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, std::max(0, m_nHScrollMax), 1, 0, 0};
            pTarget->SendMessage(WM_GRID_HSCROLLINFO, reinterpret_cast<WPARAM>(&si), 0);
        }
        m_siVert.nMin = 0;
        m_siVert.nMax = m_nVScrollMax;
        m_siVert.nPage = m_nVScrollMax > 0 ? static_cast<UINT>(nVisibleHeight) : 0;
        ClampScrollInfo(m_siVert);
        if (pVert && pVert->GetSafeHwnd())
            pVert->SetScrollInfo(&m_siVert);
        if (m_nVScrollMax > 0) {
            // The vertical position is in pixels of the whole list, and the division gives the row
            // at the top: 1810 / 20 + 1 = 91. A shorter list or a larger window can lower the
            // position through the clamp, so the first row is derived again here.
            const int nFirst = m_siVert.nPos / nRowHeight + 1;
            if (nFirst != m_nFirstListRow) {
                m_nFirstListRow = nFirst;
                // Posted, not sent, so the owner reacts after the ranges and bars are settled and
                // not in the middle of this calculation.
                if (CWnd* pTarget = GetNotifyTarget())
                    pTarget->PostMessage(WM_GRID_FIRSTROWCHANGED, 1, 0);
            }
        }
        return;
    }

    CRect visible(nFixedWidth, nFixedHeight, rect.right, rect.bottom);
    if (visible.IsRectEmpty()) {
        if (m_bOwnHorzScrollBar && pHorz && pHorz->GetSafeHwnd())
            pHorz->ShowWindow(SW_HIDE);
        if (pVert && pVert->GetSafeHwnd())
            pVert->EnableScrollBar(FALSE);
        return;
    }
    const long nVirtualHeight = GetVirtualHeight() - nFixedHeight;
    const long nVirtualWidth = GetVirtualWidth() - nFixedWidth;
    int nVisibleWidth = visible.Width();
    int nVisibleHeight = visible.Height();
    // The bars lie over the client, so each one takes room from the cells. The vertical need is
    // found first, since it can bring about the horizontal one: in a view of 300 by 200 with
    // contents of 290 by 250 and bars of 17, the width left is 283, so the second bar is needed
    // too and the height left is 183.
    if (m_bOwnHorzScrollBar) {
        if (nVirtualHeight > nVisibleHeight)
            nVisibleWidth -= GetSystemMetrics(SM_CXVSCROLL);
        if (nVirtualWidth > nVisibleWidth)
            nVisibleHeight -= GetSystemMetrics(SM_CYHSCROLL);
    }
    if (nVirtualHeight > nVisibleHeight) {
        showVert(TRUE);
        // A scroll range includes its last value, hence the minus one: 250 pixels give 0 to 249.
        // With a page of 183 the highest position becomes 67, where the last pixel row is just in
        // view.
        m_nVScrollMax = static_cast<int>(nVirtualHeight) - 1;
    } else {
        showVert(FALSE);
        m_nVScrollMax = 0;
    }
    if (nVirtualWidth > nVisibleWidth) {
        if (m_bOwnHorzScrollBar) {
            m_nBarState |= 1;
            if (pHorz && pHorz->GetSafeHwnd())
                pHorz->ShowWindow(SW_SHOW);
        }
        m_nHScrollMax = static_cast<int>(nVirtualWidth) - 1;
    } else {
        if (m_bOwnHorzScrollBar) {
            m_nBarState &= ~1;
            if (pHorz && pHorz->GetSafeHwnd())
                pHorz->ShowWindow(SW_HIDE);
        }
        m_nHScrollMax = 0;
    }
    if (m_bOwnHorzScrollBar) {
        m_siHorz.nMin = 0;
        m_siHorz.nMax = m_nHScrollMax;
        m_siHorz.nPage = m_nHScrollMax > 0 ? static_cast<UINT>(nVisibleWidth) : 0;
        ClampScrollInfo(m_siHorz);
        if (pHorz && pHorz->GetSafeHwnd())
            pHorz->SetScrollInfo(&m_siHorz);
    } else if (CWnd* pTarget = GetNotifyTarget()) {
        SCROLLINFO si{sizeof(SCROLLINFO),
                      SIF_RANGE | SIF_PAGE,
                      0,
                      std::max(0, m_nHScrollMax + nFixedWidth - static_cast<int>(visible.right) + 180),
                      100,
                      0,
                      0};
        pTarget->SendMessage(WM_GRID_HSCROLLINFO, reinterpret_cast<WPARAM>(&si), 0);
    }
    m_siVert.nMin = 0;
    m_siVert.nMax = m_nVScrollMax;
    m_siVert.nPage = m_nVScrollMax > 0 ? static_cast<UINT>(nVisibleHeight) : 0;
    // The position from before is kept and only clamped, so a resize does not throw the view back
    // to the top.
    ClampScrollInfo(m_siVert);
    if (pVert && pVert->GetSafeHwnd())
        pVert->SetScrollInfo(&m_siVert);
}

// The horizontal bar is judged by the state bit that ResetScrollRanges keeps, the vertical one by
// its window. IsWindowVisible is also false while a parent window is hidden.
bool CGridCtrl::IsOwnBarShown(int nBar) const {
    if (nBar == SB_HORZ)
        return m_pHorzScrollBar && m_pHorzScrollBar->GetSafeHwnd() && (m_nBarState & 1);
    return m_pVertScrollBar && m_pVertScrollBar->GetSafeHwnd() && m_pVertScrollBar->IsWindowVisible();
}

// The corner exists only while both bars are shown. On false the caller's rectangle is left
// untouched.
bool CGridCtrl::GetScrollBarCorner(CRect& corner) const {
    const CRect rect = GetClientAreaRect();
    if (rect.IsRectEmpty() || !IsOwnBarShown(SB_HORZ) || !IsOwnBarShown(SB_VERT))
        return false;
    corner = CRect(rect.right - kScrollBarWidth, rect.bottom - kScrollBarWidth, rect.right, rect.bottom);
    return true;
}

// Neither bar covers the square where they meet, so the grid fills it in the colour of the bars'
// track. It has to be drawn after the cells, which may reach under it.
void CGridCtrl::PaintScrollBarCorner(CDC* pDC) const {
    CRect corner;
    if (pDC && GetScrollBarCorner(corner))
        pDC->FillSolidRect(&corner, CGridScrollBar::TrackColour());
}

// In a client of 400 by 300 with both bars shown, the vertical one stands at x = 384 and ends at y
// = 284, and the horizontal one runs from 0 to 384. The vertical bar is moved even while hidden,
// the horizontal one only when shown.
void CGridCtrl::PlaceScrollBars() {
    const CRect rect = GetClientAreaRect();
    if (rect.IsRectEmpty())
        return;
    const bool bHorz = IsOwnBarShown(SB_HORZ);
    const bool bVert = IsOwnBarShown(SB_VERT);
    const int nHorzHeight = bHorz ? kScrollBarWidth : 0;
    if (m_pVertScrollBar && m_pVertScrollBar->GetSafeHwnd()) {
        const int nTop = rect.top + (m_bScrollBarFullHeight ? 0 : GetFixedRowHeight());
        // The height is held at zero for a client lower than its header, where the subtraction
        // would go negative.
        m_pVertScrollBar->MoveWindow(rect.right - kScrollBarWidth, nTop, kScrollBarWidth,
                                     std::max(static_cast<int>(rect.bottom) - nHorzHeight - nTop, 0));
    }
    if (bHorz)
        m_pHorzScrollBar->MoveWindow(0, rect.bottom - kScrollBarWidth, rect.Width() - (bVert ? kScrollBarWidth : 0),
                                     kScrollBarWidth);
}

void CGridCtrl::OnSize(UINT nType, int cx, int cy) {
    if (g_bInSize || !GetSafeHwnd())
        return;
    // The messages sent below can lead to another size change, which the flag turns away. It is
    // shared by the grids and cleared only at the end, so a return added in between would stop
    // every grid from handling sizes.
    g_bInSize = true;
    EndEditing();
    CWnd::OnSize(nType, cx, cy);
    // The owner is told before the ranges are calculated, so whatever it changes in the grid in
    // response is already counted in them.
    if (m_bRowScrollMode) {
        if (CWnd* pTarget = GetNotifyTarget())
            pTarget->SendMessage(WM_GRID_SIZED, static_cast<WPARAM>(GetDlgCtrlID()), 0);
    }
    ResetScrollBars();
    if (m_bRowScrollMode) {
        const CCellRange visible = GetVisibleNonFixedCellRange();
        // Setting a timer with the same id again restarts it, so a window being dragged to a new
        // size leads to one report, half a second after the last change.
        if (visible.IsValid() && visible != m_rangeLastVisible && visible.GetMinRow() != 0)
            SetTimer(GRID_TIMER_SIZEREPORT, 500);
    }
    g_bInSize = false;
}

// Turns a scroll code into a new position, stores it, and repaints only what moved. A message
// naming a bar other than the grid's own is ignored. One with a null handle is accepted, and
// m_nVScrollMax must be up to date from ResetScrollRanges.
void CGridCtrl::OnVScrollFrom(UINT nSBCode, UINT nPos, HWND hScrollBar) {
    if (hScrollBar && (!m_pVertScrollBar || hScrollBar != m_pVertScrollBar->GetSafeHwnd()))
        return;
    if (m_bRowScrollMode && m_nRows <= m_nFixedRows)
        return;
    EndEditing();
    const int scrollPos = GetScrollPos32(SB_VERT);
    const CCellID idTopLeft = GetTopleftNonFixedCell();
    const CRect rect = GetClientAreaRect();
    const int nFixedHeight = GetFixedRowHeight();
    // The fixed rows do not move vertically, so most steps repaint only the part below them.
    CRect below(rect.left, nFixedHeight, rect.right, rect.bottom);
    int nNewPos = scrollPos;
    bool bInvalidateBelow = false;
    bool bInvalidateAll = false;
    bool bThumb = false;
    switch (nSBCode) {
    case SB_LINEDOWN:
        if (scrollPos < m_nVScrollMax) {
            int nHeight = 0;
            if (m_bRowScrollMode) {
                nHeight = GetRowHeight(m_nFixedRows);
            } else {
                // Scrolls by the height of the topmost row that is not hidden. A hidden one would
                // give a step of zero and the view would never get past it.
                int row = idTopLeft.row;
                while (row < m_nRows && GetRowHeight(row) == 0)
                    ++row;
                nHeight = row < m_nRows ? GetRowHeight(row) : 0;
            }
            // This limit is the end of the range, not the last full page. SetScrollPos32 lowers
            // the position further, which is why the repaint test below looks at the stored
            // position and not at nNewPos.
            nNewPos = std::min(scrollPos + nHeight, m_nVScrollMax);
            bInvalidateBelow = true;
        }
        break;
    case SB_LINEUP:
        if (m_bRowScrollMode) {
            if (scrollPos > 0) {
                nNewPos = std::max(0, scrollPos - std::max(GetRowHeight(m_nFixedRows - 1), 0));
                bInvalidateBelow = true;
            }
        } else if (scrollPos > 0 && idTopLeft.row > m_nFixedRows) {
            // The step is the height of the row about to appear, so hidden rows directly above the
            // top row are passed over.
            int row = idTopLeft.row - 1;
            while (row > m_nFixedRows && GetRowHeight(row) == 0)
                --row;
            nNewPos = std::max(0, scrollPos - GetRowHeight(row));
            bInvalidateBelow = true;
        }
        break;
    case SB_PAGEDOWN:
        if (scrollPos < m_nVScrollMax) {
            // A page is the client height without the fixed rows, which cover part of it.
            nNewPos = std::min(m_nVScrollMax, scrollPos + static_cast<int>(rect.bottom) - nFixedHeight);
            bInvalidateBelow = true;
        }
        break;
    case SB_PAGEUP:
        if (scrollPos > 0) {
            nNewPos = std::max(0, scrollPos - (static_cast<int>(rect.bottom) - nFixedHeight));
            bInvalidateBelow = true;
        }
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        nNewPos = ThumbPosition(m_pVertScrollBar.get(), nPos);
        bThumb = true;
        break;
    case SB_TOP:
        if (scrollPos > 0) {
            nNewPos = 0;
            bInvalidateAll = true;
        }
        break;
    case SB_BOTTOM:
        if (scrollPos < m_nVScrollMax) {
            nNewPos = m_nVScrollMax;
            bInvalidateAll = true;
        }
        break;
    default:
        return;
    }
    // A thumb message goes on even at an unchanged position, so the bar is set to the clamped
    // value the grid works with.
    if (nNewPos != scrollPos || bThumb) {
        SetScrollPos32(SB_VERT, nNewPos);
        m_idTopLeftCell = CCellID();
        if (bInvalidateAll) {
            Invalidate();
        } else if (bThumb) {
            // Drawing starts at a whole row, so dragging the thumb by a few pixels often leaves
            // the picture as it was. With rows of 20, moving from 25 to 35 keeps the same top row
            // and repaints nothing. In row-scroll mode the top-left cell stays the same while the
            // list moves under it, so that test cannot be relied on and the area is repainted each
            // time.
            if (GetTopleftNonFixedCell() != idTopLeft || m_bRowScrollMode)
                InvalidateRect(&below, TRUE);
        } else if (bInvalidateBelow && GetScrollPos32(SB_VERT) != scrollPos) {
            InvalidateRect(&below, TRUE);
        }
    }
    if (m_bRowScrollMode) {
        const int nRowHeight = GetRowHeight(m_nFixedRows);
        const int nFirst = nRowHeight > 0 ? GetScrollPos32(SB_VERT) / nRowHeight + 1 : 1;
        if (nFirst != m_nFirstListRow) {
            m_nFirstListRow = nFirst;
            if (CWnd* pTarget = GetNotifyTarget())
                pTarget->PostMessage(WM_GRID_FIRSTROWCHANGED, 3, 0);
            // Every change of the first row restarts the timer, so the report waits until the list
            // has rested for a second.
            SetTimer(GRID_TIMER_SCROLLREPORT, 1000);
        }
        RemapFocusRow();
        return;
    }
    const CCellRange visible = GetVisibleNonFixedCellRange();
    if (visible.IsValid() && visible != m_rangeLastVisible)
        SetTimer(GRID_TIMER_SCROLLREPORT, 1000);
}

// The counterpart of OnVScrollFrom for the columns. Positions are pixels in the normal mode and
// numbers of columns in row-scroll mode, so one stored position means different things in the two
// modes.
void CGridCtrl::OnHScrollFrom(UINT nSBCode, UINT nPos, HWND hScrollBar) {
    if (hScrollBar && (!m_pHorzScrollBar || hScrollBar != m_pHorzScrollBar->GetSafeHwnd()))
        return;
    EndEditing();
    const int scrollPos = GetScrollPos32(SB_HORZ);
    const CCellID idTopLeft = GetTopleftNonFixedCell();
    const CRect rect = GetClientAreaRect();
    const int nFixedWidth = GetFixedColumnWidth();
    CRect right(nFixedWidth, rect.top, rect.right, rect.bottom);
    int nNewPos = scrollPos;
    bool bAll = false;
    bool bThumb = false;
    // The row-scroll mode moves by whole columns: a line or a page is one column.
    switch (nSBCode) {
    case SB_LINERIGHT:
        if (m_bRowScrollMode) {
            nNewPos = std::min(scrollPos + 1, m_nHScrollMax);
        } else if (scrollPos < m_nHScrollMax) {
            int col = idTopLeft.col;
            while (col < m_nCols && GetColumnWidth(col) == 0)
                ++col;
            // No upper limit is applied here, as SetScrollPos32 clamps the position to the range
            // below.
            nNewPos = scrollPos + (col < m_nCols ? GetColumnWidth(col) : 0);
        }
        break;
    case SB_LINELEFT:
        if (m_bRowScrollMode) {
            nNewPos = std::max(scrollPos - 1, 0);
        } else if (scrollPos > 0 && idTopLeft.col > m_nFixedCols) {
            int col = idTopLeft.col - 1;
            while (col > m_nFixedCols && GetColumnWidth(col) == 0)
                --col;
            nNewPos = std::max(0, scrollPos - GetColumnWidth(col));
        }
        break;
    case SB_PAGERIGHT:
        nNewPos = m_bRowScrollMode ? std::min(scrollPos + 1, m_nHScrollMax)
                                   : std::min(m_nHScrollMax, scrollPos + static_cast<int>(rect.right) - nFixedWidth);
        break;
    case SB_PAGELEFT:
        nNewPos = m_bRowScrollMode ? std::max(scrollPos - 1, 0)
                                   : std::max(0, scrollPos - (static_cast<int>(rect.right) - nFixedWidth));
        break;
    // The horizontal codes for the far left and right have the same values as the vertical ones,
    // so either name matches.
    case SB_TOP: // SB_LEFT
        nNewPos = 0;
        bAll = true;
        break;
    case SB_BOTTOM: // SB_RIGHT
        nNewPos = m_nHScrollMax;
        bAll = true;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        nNewPos = ThumbPosition(m_pHorzScrollBar.get(), nPos);
        bThumb = true;
        break;
    default:
        return;
    }
    SetScrollPos32(SB_HORZ, nNewPos);
    // Must come before the comparison below, or GetTopleftNonFixedCell would return the cached
    // cell and a thumb movement would never be seen as a change.
    m_idTopLeftCell = CCellID();
    if (m_bRowScrollMode) {
        // The offset is read back after clamping. Using nNewPos could start the view at a column
        // outside the range.
        m_nScrollColOffset = GetScrollPos32(SB_HORZ);
        Invalidate();
    } else if (bAll) {
        Invalidate();
    } else if (bThumb ? GetTopleftNonFixedCell() != idTopLeft : GetScrollPos32(SB_HORZ) != scrollPos) {
        InvalidateRect(&right, TRUE);
    }
}

// ---- painting ----

BOOL CGridCtrl::OnEraseBkgnd(CDC*) {
    // Reports the background as erased without touching it. OnDraw covers the whole client itself,
    // and erasing first would make the grid flicker.
    return TRUE;
}

// Rows marked stale are written only when they come into view, so a change to a long list costs no
// more than the rows shown. The range and version found in order are remembered, and a paint with
// neither changed returns early. Any code that marks cells stale has to change m_nCellsVersion
// too, or this shortcut would hide it.
void CGridCtrl::BringRowsInViewUpToDate() {
    if (!m_nStaleColumns)
        return;
    const CCellRange visible = GetVisibleNonFixedCellRange();
    if (visible == m_rangeRowsUpToDate && m_nCellsVersion == m_nRowsUpToDateVersion)
        return; // the rows found up to date last time, none of them marked since
    for (int row = visible.GetMinRow(); row >= 0 && row <= visible.GetMaxRow(); ++row)
        if (GetStaleColumns(row, m_nStaleColumns))
            BringRowUpToDate(row);
    // Writing them may have moved rows or changed heights: the rows in view are looked at again next time.
    if (GetVisibleNonFixedCellRange() == visible) {
        m_rangeRowsUpToDate = visible;
        m_nRowsUpToDateVersion = m_nCellsVersion;
    }
}

void CGridCtrl::OnPaint() {
    // Before the paint takes the area to draw: what bringing the rows up to date invalidates is drawn now.
    BringRowsInViewUpToDate();
    CPaintDC dc(this);
    if (m_bDoubleBuffer) {
        // OnDraw paints every pixel of the client (backgrounds, cells, the area past the last row and column).
        XCMemDC mem(&dc, FALSE, !m_bAllowDraw);
        OnDraw(mem.Target());
    } else {
        OnDraw(&dc);
    }
}

// Paints in layers: backgrounds, the fixed cells, the other cells, the grid lines, and the corner
// between the scroll bars. The order matters, since a cell may fill the line pixels on its right
// and lower edge, so the lines have to follow the cells. With drawing switched off nothing is
// painted.
void CGridCtrl::OnDraw(CDC* pDC) {
    if (!m_bAllowDraw || !pDC)
        return;
    // Cells, rows and grid lines wholly outside the clip box (a paint of a few cells) are passed over, and cells
    // outside the clip region too.
    CRect clip;
    if (pDC->GetClipBox(&clip) == RGN_ERROR)
        return;
    const CRect client = GetClientAreaRect();
    const int nFixedWidth = GetFixedColumnWidth();
    const int nFixedHeight = GetFixedRowHeight();
    CRect visRect;
    const CCellRange visible = GetVisibleNonFixedCellRange(&visRect);
    const int minVisibleRow = visible.GetMinRow();
    const int minVisibleCol = visible.GetMinCol();
    const int maxVisibleRow = visible.GetMaxRow();
    const int maxVisibleCol = visible.GetMaxCol();

    // In row-scroll mode the grid's last row may lie past the end of the list: it is left empty.
    const bool bSpareRow = m_bRowScrollMode && maxVisibleRow == m_nRows - 1 &&
                           m_nFirstListRow + (m_nRows - m_nFixedRows) - 1 > m_nListRowCount;

    // Background. A fill or a line wholly outside the clip box would draw nothing: it is not made (a paint of a few
    // cells). The box is taken a unit wider on each side, for a mapping mode that rounds it; a rectangle given
    // upside down counts as the DC draws it, turned the right way.
    const auto meetsClip = [&clip](int x1, int y1, int x2, int y2) {
        return std::min(x1, x2) <= clip.right && std::max(x1, x2) >= clip.left && std::min(y1, y2) <= clip.bottom &&
               std::max(y1, y2) >= clip.top;
    };
    const auto fill = [pDC, &meetsClip](int x, int y, int cx, int cy, COLORREF colour) {
        if (meetsClip(x, y, x + cx, y + cy))
            pDC->FillSolidRect(x, y, cx, cy, colour);
    };
    fill(0, 0, nFixedWidth, nFixedHeight, m_cellFixedRowColDef.GetBackClr());
    fill(0, nFixedHeight, nFixedWidth, visRect.bottom - nFixedHeight, m_cellFixedColDef.GetBackClr());
    fill(nFixedWidth, 0, visRect.right - nFixedWidth, nFixedHeight, m_cellFixedRowDef.GetBackClr());
    // visRect ends where the cells end or at the client's edge, and limiting the area to the clip
    // box as well spares a look at cells that need no painting.
    CRect cellsArea(nFixedWidth, nFixedHeight, visRect.right, visRect.bottom);
    cellsArea.IntersectRect(&cellsArea, &clip);
    if (!cellsArea.IsRectEmpty())
        FillCellsBackground(*this, pDC, cellsArea, visible, bSpareRow, m_cellDefault.GetBackClr());
    // The strip on the right takes the full client height and the one below stops at
    // visRect.right, so the two do not overlap.
    if (client.right > visRect.right)
        fill(visRect.right, 0, client.right - visRect.right, client.bottom, m_crGridBkColour);
    if (client.bottom > visRect.bottom)
        fill(0, visRect.bottom, visRect.right, client.bottom - visRect.bottom, m_crGridBkColour);

    auto drawCell = [this, pDC, &clip](int row, int col, const CRect& rect) {
        if (rect.right < clip.left || rect.bottom < clip.top || rect.left > clip.right || rect.top > clip.bottom)
            return;
        // A cell draws inside its rectangle and the lines on its right and bottom edge; inside the box it may still
        // lie outside the clip region (two changed cells far apart).
        const CRect drawn(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
        if (!pDC->RectVisible(&drawn))
            return;
        if (CGridCellBase* pCell = GetCell(row, col)) {
            pCell->SetCoords(row, col);
            pCell->Draw(pDC, row, col, rect, FALSE);
            DrawCellExtras(pDC, row, col, rect);
            // Recording the look at the moment of drawing is what lets InvalidateChangedCells find
            // cells that have changed since.
            RememberPaintedLook(row, col, *pCell);
        }
    };

    // a. fixed corner.
    int y = 0;
    for (int row = 0; row < m_nFixedRows; ++row) {
        const int h = GetRowHeight(row);
        if (h > 0) {
            if (y > clip.bottom)
                break;
            int x = 0;
            for (int col = 0; col < m_nFixedCols; ++col) {
                const int w = GetColumnWidth(col);
                if (w <= 0)
                    continue;
                if (x > clip.right)
                    break;
                if (x + w - 1 >= clip.left)
                    drawCell(row, col, CRect(x, y, x + w - 1, y + h - 1));
                x += w;
            }
        }
        y += std::max(h, 0);
    }

    // b. fixed columns of the visible rows.
    y = nFixedHeight;
    for (int row = minVisibleRow; row >= 0 && row <= maxVisibleRow; ++row) {
        const int h = GetRowHeight(row);
        if (h <= 0)
            continue;
        if (y > clip.bottom)
            break;
        // The row past the end of the list gets no fixed cells. Its whole width is filled with the
        // other cells below.
        if (!(bSpareRow && row == m_nRows - 1) && y + h - 1 >= clip.top) {
            int x = 0;
            for (int col = 0; col < m_nFixedCols; ++col) {
                const int w = GetColumnWidth(col);
                if (w <= 0)
                    continue;
                if (x > clip.right)
                    break;
                if (x + w - 1 >= clip.left)
                    drawCell(row, col, CRect(x, y, x + w - 1, y + h - 1));
                x += w;
            }
        }
        y += h;
    }

    // c. group-header rows: a cell covers the columns up to the one in its item data.
    y = 0;
    for (int row = 0; row < m_nHeaderMarkRow && row < m_nRows; ++row) {
        const int h = GetRowHeight(row);
        if (h <= 0)
            continue;
        // Each header cell starts where the one before ended. Without fixed columns or scrolling,
        // with columns of 50 and item data 2 and 4, the first covers columns 0 to 2 at x = 0 to
        // 149 and the second columns 3 and 4 at 150 to 249. With an offset of 2 the first keeps
        // only column 2, at 0 to 49. Cells with data of zero or less lie under a neighbour and are
        // passed over.
        int nPrevEnd = nFixedWidth - 1;
        int nPrevLast = m_nScrollColOffset - 1;
        for (int col = 0; col < m_nCols; ++col) {
            CGridCellBase* pCell = GetCell(row, col);
            if (!pCell || pCell->GetData() <= 0)
                continue;
            const int nLast = std::min(static_cast<int>(pCell->GetData()), m_nCols - 1);
            int w = 0;
            for (int c = nPrevLast + 1; c <= nLast; ++c)
                w += std::max(GetColumnWidth(c), 0);
            const CRect rect(nPrevEnd + 1, y, nPrevEnd + w, y + h - 1);
            if (w > 0)
                drawCell(row, col, rect);
            nPrevEnd = rect.right;
            nPrevLast = nLast;
        }
        y += h;
    }

    // d. fixed rows from the header-mark row on, over the visible columns.
    for (int row = m_nHeaderMarkRow; row < m_nFixedRows; ++row) {
        const int h = GetRowHeight(row);
        if (h <= 0)
            continue;
        if (y > clip.bottom)
            break;
        int x = nFixedWidth;
        for (int col = minVisibleCol; col >= 0 && col <= maxVisibleCol; ++col) {
            const int w = GetColumnWidth(col);
            if (w <= 0)
                continue;
            if (x > clip.right)
                break;
            if (x + w - 1 >= clip.left)
                drawCell(row, col, CRect(x, y, x + w - 1, y + h - 1));
            x += w;
        }
        y += h;
    }

    // e. the visible non-fixed cells.
    y = nFixedHeight;
    for (int row = minVisibleRow; row >= 0 && row <= maxVisibleRow; ++row) {
        const int h = GetRowHeight(row);
        if (h <= 0)
            continue;
        if (y > clip.bottom)
            break;
        if (bSpareRow && row == m_nRows - 1) {
            // Starts at x = 0 to cover the fixed columns as well, which were left out for this
            // row.
            pDC->FillSolidRect(0, y, visRect.right, h, m_crGridBkColour);
        } else if (y + h - 1 >= clip.top) {
            int x = nFixedWidth;
            for (int col = minVisibleCol; col >= 0 && col <= maxVisibleCol; ++col) {
                const int w = GetColumnWidth(col);
                if (w <= 0)
                    continue;
                if (x > clip.right)
                    break;
                if (x + w - 1 >= clip.left)
                    drawCell(row, col, CRect(x, y, x + w - 1, y + h - 1));
                x += w;
            }
        }
        y += h;
    }

    // Grid lines, one per row and column.
    const auto keptPen = [](CPen& pen, COLORREF& made, COLORREF colour) -> CPen& {
        // The pens are members kept from one paint to the next, and one is made anew only when its
        // colour has changed. The made colour must be updated with the pen, or the old pen would
        // be kept or a new one made on each paint.
        if (!pen.GetSafeHandle() || made != colour) {
            pen.DeleteObject();
            pen.CreatePen(PS_SOLID, 1, colour);
            made = colour;
        }
        return pen;
    };
    CPen& penGrid = keptPen(m_penGridLines, m_crPenGridLines, m_crGridLineColour);
    CPen& penHeader = keptPen(m_penHeaderLines, m_crPenHeaderLines, m_crHeaderLineColour);
    CPen* pOldPen = pDC->SelectObject(&penGrid);
    int nLinesBottom = visRect.bottom;
    // The vertical lines end above the spare row, which has to look like empty background.
    if (bSpareRow)
        nLinesBottom -= std::max(GetRowHeight(m_nRows - 1), 0);
    if (m_nGridLines & GVL_VERT) {
        if (meetsClip(0, 0, 1, nLinesBottom)) {
            pDC->MoveTo(0, 0);
            pDC->LineTo(0, nLinesBottom);
        }
        // A column's line takes the last pixel of its width: a column from 100 with width 50 has
        // its line at x = 149, the right edge that GetCellRect gives. These lines start below the
        // fixed rows.
        int x = nFixedWidth;
        for (int col = minVisibleCol; col >= 0 && col <= maxVisibleCol; ++col) {
            const int w = GetColumnWidth(col);
            if (w <= 0)
                continue;
            x += w;
            if (x - 1 >= clip.right)
                break;
            if (x - 1 < clip.left)
                continue;
            pDC->MoveTo(x - 1, nFixedHeight);
            pDC->LineTo(x - 1, nLinesBottom);
        }
    }
    // The lines of the fixed rows run over the full width, fixed columns included, in the header
    // colour. Those of the other rows start right of the fixed columns, with the grid pen selected
    // again.
    if (m_nGridLines & GVL_FIXEDHORZ) {
        pDC->SelectObject(&penHeader);
        int yy = 0;
        for (int row = 0; row < m_nFixedRows; ++row) {
            const int h = GetRowHeight(row);
            if (h <= 0)
                continue;
            yy += h;
            if (!meetsClip(0, yy - 1, visRect.right, yy))
                continue;
            pDC->MoveTo(0, yy - 1);
            pDC->LineTo(visRect.right, yy - 1);
        }
        pDC->SelectObject(&penGrid);
    }
    if (m_nGridLines & GVL_HORZ) {
        int yy = nFixedHeight;
        for (int row = minVisibleRow; row >= 0 && row <= maxVisibleRow; ++row) {
            const int h = GetRowHeight(row);
            if (h <= 0)
                continue;
            yy += h;
            if (yy - 1 >= clip.bottom)
                break;
            if (yy - 1 < clip.top)
                continue;
            pDC->MoveTo(nFixedWidth, yy - 1);
            pDC->LineTo(visRect.right, yy - 1);
        }
    }
    // The grid's pens must not stay selected in the DC: a later paint may delete them to change a
    // colour, and a pen still selected cannot be deleted properly.
    pDC->SelectObject(pOldPen);
    pDC->SelectStockObject(NULL_PEN);
    PaintScrollBarCorner(pDC);
}

// Draws one cell at once, without waiting for a paint message. The cell is asked to erase, unlike
// in OnDraw, because no background has been filled beforehand. A DC passed in stays the caller's
// to release. FALSE is returned for a cell out of view, so it does not always mean that drawing
// failed.
BOOL CGridCtrl::RedrawCell(int nRow, int nCol, CDC* pDC) {
    if (nRow == m_nRows - 1 && HasRowsPastList())
        return FALSE;
    if (!m_bAllowDraw || !IsCellVisible(nRow, nCol))
        return FALSE;
    CRect rect;
    if (!GetCellRect(nRow, nCol, &rect))
        return FALSE;
    CDC* pWindowDC = nullptr;
    // Without a DC the cell is left to the next paint instead, and that counts as success.
    if (!pDC) {
        pDC = pWindowDC = GetDC();
        if (!pDC) {
            rect.right++;
            rect.bottom++;
            InvalidateRect(&rect, TRUE);
            return TRUE;
        }
    }
    CGridCellBase* pCell = GetCell(nRow, nCol);
    BOOL bResult = FALSE;
    if (pCell) {
        pCell->SetCoords(nRow, nCol);
        bResult = pCell->Draw(pDC, nRow, nCol, rect, TRUE);
        DrawCellExtras(pDC, nRow, nCol, rect);
        RememberPaintedLook(nRow, nCol, *pCell);
        // Drawing the cell may have covered its lines, so the two on its own right and bottom
        // edges are drawn again. LineTo leaves out its end point, hence the plus one.
        if (nRow >= m_nFixedRows && nCol >= m_nFixedCols) {
            CPen pen(PS_SOLID, 1, m_crGridLineColour);
            CPen* pOldPen = pDC->SelectObject(&pen);
            if (m_nGridLines & GVL_HORZ) {
                pDC->MoveTo(rect.left, rect.bottom);
                pDC->LineTo(rect.right + 1, rect.bottom);
            }
            if (m_nGridLines & GVL_VERT) {
                pDC->MoveTo(rect.right, rect.top);
                pDC->LineTo(rect.right, rect.bottom + 1);
            }
            pDC->SelectObject(pOldPen);
        }
        PaintScrollBarCorner(pDC); // a cell partly under the corner leaves it alone
    }
    if (pWindowDC)
        ReleaseDC(pWindowDC);
    return bResult;
}

BOOL CGridCtrl::RedrawRow(int nRow) {
    if (nRow == m_nRows - 1 && HasRowsPastList())
        return FALSE;
    if (!m_bAllowDraw || !GetSafeHwnd() || nRow < 0 || nRow >= m_nRows)
        return FALSE;
    // One DC serves the whole row, so RedrawCell does not fetch and release one for every column.
    CDC* pDC = GetDC();
    BOOL bResult = TRUE;
    // The call stands left of the && so that each cell is drawn even after one has returned FALSE.
    // The result is FALSE as soon as one column is hidden from view by scrolling.
    for (int col = 0; col < m_nCols; ++col)
        bResult = RedrawCell(nRow, col, pDC) && bResult;
    if (pDC)
        ReleaseDC(pDC);
    return bResult;
}

BOOL CGridCtrl::RedrawColumn(int nCol) {
    if (!m_bAllowDraw || !GetSafeHwnd() || nCol < 0 || nCol >= m_nCols)
        return FALSE;
    CDC* pDC = GetDC();
    BOOL bResult = TRUE;
    // Goes through all rows, and RedrawCell turns away those out of view. As in RedrawRow, one
    // such cell makes the result FALSE.
    for (int row = 0; row < m_nRows; ++row)
        bResult = RedrawCell(row, nCol, pDC) && bResult;
    if (pDC)
        ReleaseDC(pDC);
    return bResult;
}

// ---- sizing to contents ----

BOOL CGridCtrl::AutoSizeColumn(int nCol, UINT nAutoSizeStyle, BOOL bResetScroll) {
    // A column of width zero is hidden and stays so: sizing it to its contents would bring it back
    // into view.
    if (nCol < 0 || nCol >= m_nCols || GetColumnWidth(nCol) == 0)
        return FALSE;
    const UINT nStyle = nAutoSizeStyle ? nAutoSizeStyle : static_cast<UINT>(m_nAutoSizeColumnStyle);
    // Texts are measured on a memory DC: a window's DC would copy and flush its surface for nothing drawn.
    CDC memDC;
    CDC* pDC = memDC.CreateCompatibleDC(nullptr) ? &memDC : nullptr;
    int nWidth = 0;
    // Style bit 1 takes in the fixed rows and bit 2 the rest. With 2 fixed rows out of 10, style 1
    // measures rows 0 to 1, style 2 rows 2 to 9 and style 3 all ten. With neither bit the end lies
    // before the start and nothing is measured.
    const int nStart = (nStyle & 1) ? 0 : m_nFixedRows;
    const int nEnd = (nStyle & 2) ? m_nRows - 1 : m_nFixedRows - 1;
    // Widths kept by the cells are used only where a logical unit is a pixel. In another mapping
    // mode each text is measured again.
    const bool bPixels = pDC && pDC->GetMapMode() == MM_TEXT;
    for (int row = nStart; row <= nEnd; ++row) {
        CGridCellBase* pCell = GetStoredCell(row, nCol);
        if (!pCell)
            continue;
        int w = 0;
        if (!bPixels || !pCell->KeptCellWidth(w)) // most cells' texts were measured at an earlier sizing
            w = pCell->GetCellExtent(pDC).cx;
        if (m_bSortOnClick && row == m_nHeaderMarkRow && nCol == m_nSortColumn)
            w += 5;
        // The width kept already includes a margin of 5, and a cell replaces it only by exceeding
        // that sum. Extents of 60, 63 and 70 give 65, still 65, and then 75.
        if (w > nWidth)
            nWidth = w + 5;
    }
    // Widths are stored under the number that m_arColOrder gives for the position nCol. Indexing
    // with nCol itself would size the wrong column once the columns have been rearranged.
    m_arColWidths[static_cast<size_t>(m_arColOrder[static_cast<size_t>(nCol)])] = nWidth;
    if (bResetScroll)
        ResetScrollBars();
    return TRUE;
}

BOOL CGridCtrl::AutoSizeRow(int nRow, BOOL bResetScroll) {
    if (nRow < 0 || nRow >= m_nRows || GetRowHeight(nRow) == 0)
        return FALSE;
    CDC memDC;
    // Measures on the window's DC if there is a window and on a memory DC otherwise. Only the
    // first has to be given back, which bWindowDC remembers.
    CDC* pDC = GetSafeHwnd() ? GetDC() : nullptr;
    const bool bWindowDC = pDC != nullptr;
    if (!pDC && memDC.CreateCompatibleDC(nullptr))
        pDC = &memDC;
    int nHeight = 0;
    for (int col = 0; col < m_nCols; ++col)
        if (CGridCellBase* pCell = GetCell(nRow, col))
            nHeight = std::max(nHeight, static_cast<int>(pCell->GetCellExtent(pDC).cy));
    for (int col = 0; col < m_nCols; ++col) {
        CGridCellBase* pCell = GetCell(nRow, col);
        CBitmap* pImage = pCell ? pCell->GetButtonImage() : nullptr;
        if (pImage && pImage->GetSafeHandle())
            nHeight = std::max(nHeight, pImage->GetHeight() / 3 + 2);
    }
    if (bWindowDC)
        ReleaseDC(pDC);
    m_arRowHeights[static_cast<size_t>(nRow)] = nHeight;
    if (bResetScroll)
        ResetScrollBars();
    return TRUE;
}

void CGridCtrl::AutoSizeRows() {
    // Hidden rows are left hidden. The scroll bars are reset once at the end and not after each
    // row, since every reset goes through the whole layout.
    for (int row = 0; row < m_nRows; ++row)
        if (GetRowHeight(row) > 0)
            AutoSizeRow(row, FALSE);
    ResetScrollBars();
}

void CGridCtrl::AutoFitColumns() {
    const int n = m_nCols;
    // Only in row-scroll mode is the owner told of the widths, one message for each column, hidden
    // ones included.
    CWnd* pTarget = m_bRowScrollMode ? GetNotifyTarget() : nullptr;
    for (int col = 0; col < n; ++col) {
        if (GetColumnWidth(col) > 0)
            AutoSizeColumn(col, 0, FALSE);
        if (pTarget)
            pTarget->SendMessage(WM_GRID_COLUMNWIDTH, static_cast<WPARAM>(col), 0);
    }
    long nTotal = 0;
    for (int col = 0; col < n; ++col)
        nTotal += std::max(GetColumnWidth(col), 0);
    const CRect rect = GetClientAreaRect();
    if (n > 0 && nTotal < rect.Width()) {
        // Shares out the free width among the columns. With a client of 500, a total of 380 and 4
        // columns, each grows by (500 - 380 - 20) / 4 + 1 = 26, which makes 484. Hidden columns
        // count in the division but do not grow, so the columns then fill less of the client.
        const int nGrow = static_cast<int>((rect.Width() - nTotal - 20) / n + 1);
        for (int col = 0; col < n; ++col) {
            if (GetColumnWidth(col) > 0)
                m_arColWidths[static_cast<size_t>(m_arColOrder[static_cast<size_t>(col)])] += nGrow;
            // The width reported in the first loop is out of date after growing, so the owner is
            // told again.
            if (pTarget)
                pTarget->SendMessage(WM_GRID_COLUMNWIDTH, static_cast<WPARAM>(col), 0);
        }
    }
    ResetScrollBars();
}
