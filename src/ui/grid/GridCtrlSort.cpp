// Sorting of the grid's non-fixed rows by a column: the built-in comparisons by column data type, the
// caller's comparison, and sorting that only marks the column and leaves the rows to the parent.

#include <cmath>
#include <utility>

#include "platform/Locale.h"
#include "ui/grid/GridCtrl.h"

namespace {

// Subtracts the first pair of code units that differ, so digits compare as characters: "10"
// against "9" gives 0x31 - 0x39 = -8 and sorts first. As in the other built-in comparisons, a
// missing cell ties with everything.
int CompareText(const CGridCellBase* p1, const CGridCellBase* p2, LPARAM) {
    if (!p1 || !p2)
        return 0;
    // The local strings keep the buffers alive that s1 and s2 walk through.
    const CString a = p1->GetText();
    const CString b = p2->GetText();
    const char16_t* s1 = a.GetString();
    const char16_t* s2 = b.GetString();
    // Code unit by code unit as unsigned 16-bit values: no locale, case-sensitive.
    while (*s1 && *s1 == *s2) {
        ++s1;
        ++s2;
    }
    // The terminating zero takes part, so a prefix sorts first: "ab" against "abc" gives 0 - 0x63
    // = -99.
    return static_cast<int>(static_cast<unsigned>(*s1)) - static_cast<int>(static_cast<unsigned>(*s2));
}

int CompareInteger(const CGridCellBase* p1, const CGridCellBase* p2, LPARAM) {
    if (!p1 || !p2)
        return 0;
    // Only the leading number counts: "12 MB" reads as 12, and text without a number reads as 0.
    const long long a = _wtoi64(p1->GetText().GetString());
    const long long b = _wtoi64(p2->GetText().GetString());
    // Compared rather than subtracted, because a 64-bit difference may not fit the int result.
    return a < b ? -1 : (a > b ? 1 : 0);
}

int CompareDecimal(const CGridCellBase* p1, const CGridCellBase* p2, LPARAM) {
    if (!p1 || !p2)
        return 0;
    const float a = static_cast<float>(_wtof(p1->GetText().GetString()));
    const float b = static_cast<float>(_wtof(p2->GetText().GetString()));
    // Differences of up to 0.0001 either way count as a tie, so 1.0 and 1.00005 are equal here.
    const float diff = a - b;
    if (diff > 0.0001f)
        return 1;
    if (diff < -0.0001f)
        return -1;
    return 0;
}

int CompareItemData(const CGridCellBase* p1, const CGridCellBase* p2, LPARAM) {
    if (!p1 || !p2)
        return 0;
    // The data is compared as unsigned 32-bit numbers, so an item data of -1 becomes 4294967295
    // and comes last in ascending order.
    const auto a = static_cast<unsigned int>(p1->GetData());
    const auto b = static_cast<unsigned int>(p2->GetData());
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

// A null result means the type has no built-in comparison; the SortItems overload that takes only
// a column then returns FALSE.
GRID_COMPARE CGridCtrl::GetCompareFunction(DWORD nType) {
    switch (nType) {
    case GV_COL_TEXT:
        return CompareText;
    case GV_COL_INTEGER:
        return CompareInteger;
    case GV_COL_DECIMAL:
        return CompareDecimal;
    case GV_COL_ITEMDATA:
        return CompareItemData;
    default:
        return nullptr;
    }
}

// A column must lie within both m_nCols and the type array; otherwise the answer is 0, the same
// value a column could have stored.
DWORD CGridCtrl::GetColumnDataType(int nCol) const {
    if (nCol < 0 || nCol >= m_nCols || static_cast<size_t>(nCol) >= m_arColType.size())
        return 0;
    return m_arColType[static_cast<size_t>(nCol)];
}

BOOL CGridCtrl::SetColumnDataType(int nCol, DWORD nType) {
    if (nCol < 0 || nCol >= m_nCols || static_cast<size_t>(nCol) >= m_arColType.size())
        return FALSE;
    // The type is stored unchecked and nothing is sorted again; it takes effect at the next
    // SortItems on this column.
    m_arColType[static_cast<size_t>(nCol)] = nType;
    return TRUE;
}

// The set of unsortable keys counts only in row-scroll mode; outside it every key passes.
BOOL CGridCtrl::IsSortableKey(int nKey) const {
    return !(m_bRowScrollMode && m_setUnsortableIds.count(nKey));
}

BOOL CGridCtrl::IsLocalSortKey(int nKey) const {
    return nKey != -1 && m_setLocalSortIds.count(nKey) != 0;
}

void CGridCtrl::SetSortColumn(int nCol, BOOL bReport) {
    // The old header cell has to be invalidated before m_nSortColumn is overwritten, as nothing
    // else remembers which column it was.
    if (m_nSortColumn >= 0)
        InvalidateCellRect(0, m_nSortColumn);
    m_nSortColumn = nCol;
    MarkSortColumn();
    if (nCol == -1 || !bReport)
        return;
    if (m_bRowScrollMode) {
        // Row-scroll mode reports from the first list row with the count of all non-fixed rows;
        // the other mode reports just the rows in view.
        ReportVisibleRows(m_nFirstListRow, m_nRows - m_nFixedRows);
    } else {
        const CCellRange visible = GetVisibleNonFixedCellRange();
        // The range includes both ends, hence the + 1: rows 5 to 14 go out as first row 5, count
        // 10.
        if (visible.IsValid())
            ReportVisibleRows(visible.GetMinRow(), visible.GetMaxRow() - visible.GetMinRow() + 1);
    }
}

// Finds the column by the key in its header data, so the mark can follow a key whose column has
// moved. The key stays in m_nSortMark even if no column carries it; m_nSortColumn is then -1.
void CGridCtrl::SetSortColumnByKey(int nKey) {
    if (!IsSortableKey(nKey))
        return;
    m_nSortMark = nKey;
    if (m_nSortColumn >= 0)
        InvalidateCellRect(0, m_nSortColumn);
    m_nSortColumn = -1;
    for (int col = 0; col < m_nCols; ++col) {
        CGridCellBase* pCell = GetCell(m_nHeaderMarkRow, col);
        const LPARAM key = pCell ? pCell->GetData() : -1;
        if (key == nKey) {
            m_nSortColumn = col;
            break;
        }
    }
    if (m_nSortColumn >= 0)
        InvalidateCellRect(0, m_nSortColumn);
}

// Entry point for sorting by column number. It either leaves the order to the parent and only
// marks the column, or picks the comparison for the column's data type and sorts the rows here.
BOOL CGridCtrl::SortItems(int nCol, BOOL bAscending, LPARAM data, BOOL bReport) {
    if (nCol >= 0 && nCol < m_nCols) {
        const auto* pHeader = dynamic_cast<const CGridCell*>(GetCell(0, nCol));
        // A non-zero extra value in the header cell bars the column from sorting, before any state
        // has changed.
        if (pHeader && pHeader->GetExtra() != 0)
            return FALSE;
    }
    if (m_bSortById) {
        CGridCellBase* pMark = GetCell(m_nHeaderMarkRow, nCol);
        const int nKey = pMark ? static_cast<int>(pMark->GetData()) : -1;
        if (!IsSortableKey(nKey))
            return FALSE;
        if (!m_setLocalSortIds.count(nKey)) {
            // The parent sorts its own list: the grid only shows the mark and the direction.
            m_bAscending = bAscending;
            // The direction is set before this call because ReportVisibleRows, reached from it,
            // sends m_bAscending along.
            SetSortColumn(nCol, bReport);
            ResetSelectedRange();
            SetFocusCell(-1, -1);
            return TRUE;
        }
        // Rows with a local sort key are ordered here, so the parent gets no report.
        bReport = FALSE;
    }
    const GRID_COMPARE pfnCompare = GetCompareFunction(GetColumnDataType(nCol));
    if (!pfnCompare) {
        ApplyStripes(-1);
        return FALSE;
    }
    const BOOL bResult = SortItems(pfnCompare, nCol, bAscending, data, bReport);
    // SwapRows carries each stripe entry along with its row, so the stripes are applied again once
    // the order is final.
    ApplyStripes(-1);
    return bResult;
}

BOOL CGridCtrl::SortItems(GRID_COMPARE pfnCompare, int nCol, BOOL bAscending, LPARAM data, BOOL bReport) {
    m_bAscending = bAscending;
    SetSortColumn(nCol, bReport);
    // Selection and focus are tied to positions, not to rows, so both are dropped before rows
    // start to move.
    ResetSelectedRange();
    SetFocusCell(-1, -1);
    // Starts below the fixed rows; -1 stands for the last row.
    return SortItems(pfnCompare, nCol, bAscending, data, GetFixedRowCount(), -1);
}

// Exchanges two rows with their heights and stripes. The indices are not checked, so the caller
// must pass rows that exist in all three arrays.
void CGridCtrl::SwapRows(int nRow1, int nRow2) {
    ++m_nCellsVersion;
    const auto r1 = static_cast<size_t>(nRow1);
    const auto r2 = static_cast<size_t>(nRow2);
    std::swap(m_RowData[r1], m_RowData[r2]);
    std::swap(m_arRowHeights[r1], m_arRowHeights[r2]);
    std::swap(m_arRowStripe[r1], m_arRowStripe[r2]);
    // Cells hold their own coordinates, so those of both rows must be set anew after the exchange.
    for (int col = 0; col < m_nCols; ++col) {
        if (CGridCellBase* pCell = GetStoredCell(nRow1, col))
            pCell->SetCoords(nRow1, col);
        if (CGridCellBase* pCell = GetStoredCell(nRow2, col))
            pCell->SetCoords(nRow2, col);
    }
}

// In-place quicksort of rows low to high, both included. It is not stable: rows that compare equal
// may change their relative order.
BOOL CGridCtrl::SortItems(GRID_COMPARE pfnCompare, int nCol, BOOL bAscending, LPARAM data, int low, int high) {
    if (nCol >= m_nCols || !pfnCompare)
        return FALSE;
    if (high == -1)
        high = m_nRows - 1;
    if (low < 0 || high >= m_nRows || high >= static_cast<int>(m_RowData.size()))
        return FALSE;
    // Covers a range of one row and a grid with nothing but fixed rows, where low is already past
    // high.
    if (low >= high)
        return TRUE;
    // The pivot cell moves with its row; its text is what the partition compares against.
    CGridCellBase* pPivot = GetCell((low + high) / 2, nCol);
    int lo = low;
    int hi = high;
    while (lo <= hi) {
        // Descending order swaps the two tests instead of reversing the finished rows. The strict
        // comparisons stop at rows equal to the pivot, and the bounds keep both indices inside the
        // range.
        if (bAscending) {
            while (lo < high && pfnCompare(GetCell(lo, nCol), pPivot, data) < 0)
                ++lo;
            while (hi > low && pfnCompare(GetCell(hi, nCol), pPivot, data) > 0)
                --hi;
        } else {
            while (lo < high && pfnCompare(GetCell(lo, nCol), pPivot, data) > 0)
                ++lo;
            while (hi > low && pfnCompare(GetCell(hi, nCol), pPivot, data) < 0)
                --hi;
        }
        if (lo <= hi) {
            // Equal rows stay where they are, but both indices still step on, or the loop would
            // not end.
            if (pfnCompare(GetCell(lo, nCol), GetCell(hi, nCol), data) != 0)
                SwapRows(lo, hi);
            ++lo;
            --hi;
        }
    }
    // The indices have crossed, so each side can be sorted alone. With 3, 1, 2 in rows 1 to 3 the
    // pivot is 1: rows 1 and 2 swap, lo is 2 and hi is 1, and only rows 2 to 3 remain to be
    // sorted.
    if (low < hi)
        SortItems(pfnCompare, nCol, bAscending, data, low, hi);
    if (lo < high)
        SortItems(pfnCompare, nCol, bAscending, data, lo, high);
    return TRUE;
}

void CGridCtrl::ReportVisibleRows(int nFirst, int nCount) {
    if (!GetSafeHwnd())
        return;
    CWnd* pTarget = GetNotifyTarget();
    if (!pTarget || !pTarget->GetSafeHwnd())
        return;
    // One record is reused for all reports, so a receiver that needs the values later has to copy
    // them.
    if (!m_pVisibleRowInfo)
        m_pVisibleRowInfo = std::make_unique<GRID_VISIBLE_ROWS>();
    *m_pVisibleRowInfo = {nFirst, nCount, m_nSortMark, m_bAscending ? 1 : 2};
    // Without a sort key the record is still brought up to date, but no message goes out.
    if (m_nSortMark == -1)
        return;
    pTarget->SendMessage(WM_GRID_VISIBLEROWS, reinterpret_cast<WPARAM>(m_pVisibleRowInfo.get()), 0);
}
