// The operations of the grid that live lists use: the edit column, marks on cells, check columns, notes,
// stripes, and the visible-row report of row-scroll mode.

#include "platform/ControlStyles.h"
#include "platform/WindowDC.h"
#include "ui/grid/GridCtrl.h"
#include "ui/grid/XCMemDC.h"

// Cell operations fetch their target with GetCell and write state on the cell object; some also
// pass the cell to SetModified. In row-scroll mode m_nFirstListRow holds the list row shown first:
// ScrollToRow moves it and announces the change, while GetVisibleRowInfo and HasRowsPastList
// compute from it. SetItemNote stores the note and one delay for the whole grid, which ShowNoteTip
// applies to the tip window that PreTranslateMessage feeds. For a dragged row,
// DrawSelectedRowPicture paints the grid off screen and copies out the rectangle from
// GetSelectedRowRect.
BOOL CGridCtrl::SetEditColumn(int nCol) {
    if (!m_bEditable || nCol < 0 || nCol >= m_nCols)
        return FALSE;
    m_nEditCol = nCol;
    // Converts the non-fixed rows that exist now; the loop does nothing for rows added later.
    for (int row = m_nFixedRows; row < m_nRows; ++row)
        if (CGridCellBase* pCell = GetCell(row, nCol))
            pCell->SetNumericEdit(1, nullptr, 0, nullptr);
    return TRUE;
}

// ---- marks ----

BOOL CGridCtrl::SetItemFlashMark(int nRow, int nCol) {
    if (!m_bChangeMarks)
        return FALSE;
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell)
        return FALSE;
    pCell->SetFlashMark(1);
    SetModified(TRUE, nRow, nCol);
    return TRUE;
}

BOOL CGridCtrl::SetItemChangeMark(int nRow, int nCol) {
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell)
        return FALSE;
    pCell->SetChangeMark(1);
    return TRUE;
}

BOOL CGridCtrl::ClearItemHighlight(int nRow, int nCol) {
    // Column -1 clears the whole row: missing cells are skipped, and the result is TRUE for any
    // row in range.
    if (nCol == -1) {
        if (nRow < 0 || nRow >= m_nRows)
            return FALSE;
        for (int col = 0; col < m_nCols; ++col)
            if (CGridCellBase* pCell = GetCell(nRow, col))
                pCell->SetHighlight(0);
        return TRUE;
    }
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell)
        return FALSE;
    pCell->SetHighlight(0);
    SetModified(TRUE, nRow, nCol);
    return TRUE;
}

BOOL CGridCtrl::SetItemNote(int nRow, int nCol, BOOL bHasNote, LPCTSTR lpszNote, int nDelay) {
    // Row -1 stands for all non-fixed rows. The first missing cell ends the call with FALSE: rows
    // before it keep the new note, and the delay is not stored.
    const int nFirst = nRow == -1 ? m_nFixedRows : nRow;
    const int nLast = nRow == -1 ? m_nRows - 1 : nRow;
    for (int row = nFirst; row <= nLast; ++row) {
        CGridCellBase* pCell = GetCell(row, nCol);
        if (!pCell)
            return FALSE;
        pCell->SetHasNote(bHasNote);
        pCell->SetNote(lpszNote);
    }
    m_nNoteTipTime = nDelay;
    return TRUE;
}

// ---- check columns ----

BOOL CGridCtrl::SetItemChecked(int nRow, int nCol, BOOL bChecked) {
    CGridCellBase* pCell = GetCell(nRow, nCol);
    // A cell without a check icon refuses the state, so MakeCheckColumn has to come first for a
    // plain column.
    if (!pCell || !pCell->GetCheckIcon())
        return FALSE;
    pCell->ModifyState(GVIS_CHECKED, bChecked);
    SetModified(TRUE, nRow, nCol);
    return TRUE;
}

BOOL CGridCtrl::IsItemChecked(int nRow, int nCol) const {
    CGridCellBase* pCell = GetCell(nRow, nCol);
    // A disabled check reads as unchecked even while GVIS_CHECKED is set.
    return pCell && pCell->GetCheckIcon() && !pCell->GetCheckDisabled() && (pCell->GetState() & GVIS_CHECKED);
}

void CGridCtrl::MakeCheckColumn(int nCol) {
    m_bSingleCheck = TRUE;
    for (int row = m_nFixedRows; row < m_nRows; ++row) {
        CGridCellBase* pCell = GetCell(row, nCol);
        if (!pCell)
            continue;
        pCell->SetCheckIcon(1);
        // Ticks are cleared too, so calling this again on a column in use loses them.
        pCell->ModifyState(GVIS_CHECKED, FALSE);
        SetModified(TRUE, row, nCol);
    }
}

// Disabled checks are left out of the count, but a missing cell or one without a check icon gives
// FALSE. Two ticked rows and one disabled row give nCounted 2 and TRUE; with nothing but disabled
// rows nCounted stays 0 and the answer is FALSE.
BOOL CGridCtrl::AreAllChecked() const {
    const int nCol = m_nCheckCol < 0 ? 0 : m_nCheckCol;
    int nCounted = 0;
    for (int row = m_nFixedRows; row < m_nRows; ++row) {
        CGridCellBase* pCell = GetCell(row, nCol);
        if (pCell && pCell->GetCheckDisabled())
            continue;
        if (!pCell || !pCell->GetCheckIcon() || !(pCell->GetState() & GVIS_CHECKED))
            return FALSE;
        ++nCounted;
    }
    return nCounted > 0;
}

// ---- sorting again ----

void CGridCtrl::Resort() {
    if (!m_bSortOnClick)
        return;
    int nCol = 0;
    // The first column whose header data is 26 wins; without one, column 0 is sorted.
    if (m_bSortKey26) {
        for (int col = 0; col < m_nCols; ++col) {
            if (GetItemData(m_nHeaderMarkRow, col) == 26) {
                nCol = col;
                break;
            }
        }
    }
    CGridCellBase* pHeader = GetCell(m_nHeaderMarkRow, nCol);
    // Header data of -1 keeps a column from being sorted here.
    if (!pHeader || pHeader->GetData() == -1)
        return;
    SortItems(nCol, TRUE);
    if (GetSafeHwnd() && m_bAllowDraw)
        Invalidate();
}

// ---- row-scroll mode ----

const GRID_VISIBLE_ROWS* CGridCtrl::GetVisibleRowInfo() {
    // The grid owns the record and reuses it, so the next query overwrites what an earlier pointer
    // shows.
    const bool bCreated = !m_pVisibleRowInfo;
    if (bCreated)
        m_pVisibleRowInfo = std::make_unique<GRID_VISIBLE_ROWS>();
    GRID_VISIBLE_ROWS& info = *m_pVisibleRowInfo;
    const int nDirection = m_bAscending ? 1 : 2;
    if (m_bRowScrollMode) {
        if (m_nFirstListRow <= 0)
            info = {1, 64, 0, 1};
        else
            info = {m_nFirstListRow, m_nRows - m_nFixedRows, IsLocalSortKey(m_nSortMark) ? 0 : m_nSortMark, nDirection};
    } else {
        // A record made by this query answers the defaults once; later queries answer the visible range.
        const CCellRange visible = GetVisibleNonFixedCellRange();
        if (!bCreated && visible.IsValid())
            info = {visible.GetMinRow(), visible.GetMaxRow() - visible.GetMinRow() + 1, m_nSortMark, nDirection};
        else
            info = {1, 64, 0, 1};
    }
    // Applies to both modes: key 26 is passed on only while m_bSortKey26 is set.
    if (info.nSortKey == -1 || (info.nSortKey == 26 && !m_bSortKey26))
        info.nSortKey = 0;
    return m_pVisibleRowInfo.get();
}

void CGridCtrl::ScrollToRow(int nIndex) {
    if (!m_bEnableSelection || nIndex < m_nFixedRows)
        return;
    // An index past the end of the list goes back to row 1.
    if (nIndex > m_nListRowCount)
        nIndex = 1;
    const int nVisible = GetLastFullyVisibleRow();
    if (nVisible < 1)
        return;
    const int nFirst = m_nFirstListRow;
    int nNewFirst = nFirst;
    // With nFirst 10 and nVisible 20, index 35 gives 15, index 5 gives 5, and 10 to 30 leave the
    // first row alone.
    if (nIndex > nFirst + nVisible)
        nNewFirst = nIndex - nVisible;
    else if (nIndex < nFirst)
        nNewFirst = nIndex;
    m_idTopLeftCell = CCellID();
    const int nRowHeight = m_nRows > m_nFixedRows ? GetRowHeight(m_nFixedRows) : 0;
    // The position is in pixels and takes the first non-fixed row's height for every row: height
    // 18 and first row 15 give 18 * 14 = 252.
    SetScrollPos32(SB_VERT, nRowHeight * (nNewFirst - 1));
    SetFocusCell(nIndex, 0);
    SelectRows(CCellID(nIndex, 0), TRUE, TRUE);
    if (nNewFirst != nFirst) {
        // Stored before the message is posted, so its handler already finds the new row. Setting a
        // timer again under the same id restarts it, so quick successive scrolls push the report
        // back.
        m_nFirstListRow = nNewFirst;
        if (CWnd* pTarget = GetNotifyTarget())
            pTarget->PostMessage(WM_GRID_FIRSTROWCHANGED, 1, 0);
        SetTimer(GRID_TIMER_SCROLLREPORT, 1000);
    }
}

BOOL CGridCtrl::HasRowsPastList() const {
    // The right side is the last list row the grid has room for: 31 rows, 1 of them fixed,
    // starting at list row 41 reach row 70, so a list of 65 gives TRUE.
    return m_bRowScrollMode && m_nListRowCount < m_nRows + m_nFirstListRow - m_nFixedRows - 1;
}

// ---- note tool tips ----

void CGridCtrl::ShowNoteTip(LPCTSTR lpszText, const CRect& rect) {
    if (m_wndNoteTip.GetSafeHwnd()) {
        m_wndNoteTip.UpdateTipText(lpszText, this);
        // Tool id 0 is the one AddTool uses below when no id is given.
        m_wndNoteTip.SetToolRect(this, 0, &rect);
    } else {
        if (!m_wndNoteTip.Create(this, TTS_ALWAYSTIP | WS_POPUP))
            return;
        m_wndNoteTip.AddTool(this, lpszText, &rect);
        // A maximum width also lets the tip break long text into several lines.
        m_wndNoteTip.SetMaxTipWidth(200);
        m_wndNoteTip.Activate(TRUE);
    }
    m_wndNoteTip.SetDelayTime(TTDT_AUTOMATIC, m_nNoteTipTime);
}

BOOL CGridCtrl::PreTranslateMessage(MSG* pMsg) {
    if (pMsg && m_wndNoteTip.GetSafeHwnd()) {
        CPoint pt;
        GetCursorPos(&pt);
        ScreenToClient(&pt);
        const CCellID cell = GetCellFromPt(pt);
        CGridCellBase* pCell = GetCell(cell.row, cell.col);
        // The test uses the cursor's present position, not the message's. Without a note under it
        // the tip window gets no event, but the message still goes on to CWnd.
        if (pCell && pCell->HasNote() && !pCell->GetNote().IsEmpty())
            m_wndNoteTip.RelayEvent(pMsg);
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// ---- the picture of a dragged row ----

CRect CGridCtrl::GetSelectedRowRect() {
    const CCellRange selected = GetSelectedCellRange();
    const CCellRange visible = GetVisibleNonFixedCellRange();
    if (!selected.IsValid() || !visible.IsValid())
        return CRect(0, 0, 0, 0);
    const int s = selected.GetMinRow();
    const int v = visible.GetMinRow();
    const int h = GetRowHeight(s);
    // Assumes the rows between share the selected row's height. With a fixed height of 20,
    // selected row 7, first visible row 5 and height 18, top is 56 and the rectangle runs from 55
    // to 74.
    const int top = GetFixedRowHeight() + (s - v) * h;
    CRect client;
    GetClientRect(&client);
    int nWidth = GetFixedColumnWidth();
    for (int col = visible.GetMinCol(); col <= visible.GetMaxCol(); ++col)
        nWidth += GetColumnWidth(col);
    int right = client.right;
    // Columns narrower than the window end the picture at the last column; otherwise it reaches
    // the client edge, less a visible vertical scroll bar.
    if (nWidth < client.Width()) {
        right = nWidth;
    } else if (m_pVertScrollBar && m_pVertScrollBar->GetSafeHwnd() && m_pVertScrollBar->IsWindowVisible()) {
        CRect bar;
        m_pVertScrollBar->GetWindowRect(&bar);
        right -= bar.Width();
    }
    return CRect(client.left, top - 1, right, top + h);
}

BOOL CGridCtrl::DrawSelectedRowPicture(CDC* pDC) {
    const CRect rect = GetSelectedRowRect();
    if (!pDC || rect.IsRectEmpty() || !GetSafeHwnd())
        return FALSE;
    CClientDC dc(this);
    XCMemDC memDC(&dc);
    OnDraw(memDC.Target());
    // The row lands at 0,0 of pDC, so the target needs only the rectangle's size.
    return pDC->BitBlt(0, 0, rect.Width(), rect.Height(), memDC.Target(), rect.left, rect.top, SRCCOPY);
}
