// The grid's data model: creation, counts, rows, items, default cells, options and notifications.

#include "ui/grid/GridCtrl.h"

#include <algorithm>
#include <bit>
#include <new>

#include "core/LogWriter.h"
#include "platform/Locale.h"
#include "platform/WindowDC.h"
#include "tradectrl/TypedNumber.h"
#include "ui/grid/InPlaceEdit.h"

namespace {
constexpr char16_t kGridClassName[] = u"MFCGridCtrl";
// The brand code that replaces the maker prefix "QD" in texts set with SetItemText.
constexpr char16_t kMakerPrefix[] = u"QD";
constexpr char16_t kBrandCode[] = u"RL";

// Guards the re-sizing that PreSubclassWindow does against nesting.
bool g_bInPreSubclass = false;

} // namespace

// System colours and default cells are set up before any cell is made, and the counts go through
// the ordinary setters, so the grid holds data before it has a window. A fixed count above the
// total raises the total: 1 row with 2 fixed rows gives 2 rows.
CGridCtrl::CGridCtrl(int nRows, int nCols, int nFixedRows, int nFixedCols) : m_pRtcDefault(&MakeGridCell<CGridCell>) {
    RegisterGridClass();
    m_crWindowText = GetSysColor(COLOR_WINDOWTEXT);
    m_crWindowColour = GetSysColor(COLOR_WINDOW);
    m_cr3DFace = GetSysColor(COLOR_3DFACE);
    m_crShadow = GetSysColor(COLOR_3DSHADOW);
    m_crGridBkColour = m_crShadow;
    UINT nLines = 3;
    // Windows reports 0xFFFFFFFF when a wheel notch should scroll a whole page, kept here as -1; a
    // setting of 3 is kept as 3.
    if (SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &nLines, 0))
        m_nRowsPerWheelNotch = nLines == 0xFFFFFFFFu ? -1 : static_cast<int>(nLines);
    // This has to precede the counts: SetRowCount takes new row heights from m_cellDefault, and
    // CreateCell takes each cell's format from the default cell of its area.
    SetupDefaultCells();
    SetRowCount(nRows);
    SetColumnCount(nCols);
    SetFixedRowCount(nFixedRows);
    SetFixedColumnCount(nFixedCols);
    m_rangeLastVisible.Set(0, 0, m_nRows - 1, m_nCols - 1);
}

// The cells go first, while the window and the scroll bars still exist, because DeleteAllItems
// also resets the scroll bars. The scroll bar objects are released after DestroyWindow, which
// takes their child windows down with the grid's own.
CGridCtrl::~CGridCtrl() {
    DeleteAllItems();
    if (m_bTitleTips && m_TitleTip.GetSafeHwnd())
        m_TitleTip.DestroyWindow();
    if (GetSafeHwnd())
        DestroyWindow();
    m_pVertScrollBar.reset();
    m_pHorzScrollBar.reset();
    m_pVisibleRowInfo.reset();
    if (m_wndColumnDrag.GetSafeHwnd())
        m_wndColumnDrag.DestroyWindow();
}

void CGridCtrl::RegisterGridClass() {
    WNDCLASS wc{};
    if (GetClassInfo(nullptr, kGridClassName, &wc))
        return;
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_3DFACE + 1));
    wc.lpszClassName = kGridClassName;
    RegisterClass(&wc);
}

void CGridCtrl::SetupDefaultCells() {
    CGridDefaultCell* cells[] = {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef};
    for (CGridDefaultCell* pCell : cells) {
        pCell->SetGrid(this);
        pCell->SetTextClr(m_crWindowText);
        pCell->SetBackClr(pCell == &m_cellDefault ? m_crWindowColour : m_cr3DFace);
    }
}

// The style argument is ignored. Heights and widths set before this call are overwritten with the
// default cell's sizes, so individual sizes have to be set afterwards.
BOOL CGridCtrl::Create(const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD) {
    if (!CWnd::Create(kGridClassName, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP,
                      rect, pParentWnd, nID))
        return FALSE;
    try {
        m_arRowHeights.assign(static_cast<size_t>(m_nRows), m_cellDefault.GetHeight());
        m_arColWidths.assign(static_cast<size_t>(m_nCols), m_cellDefault.GetWidth());
    } catch (const std::bad_alloc&) {
        WriteLog(1, u"Grid %d: out of memory while sizing", static_cast<int>(nID));
        return FALSE;
    }
    m_pVertScrollBar = std::make_unique<CGridScrollBar>();
    m_pVertScrollBar->Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 0, 0), this, IDC_GRID_VSCROLL);
    SetTimer(GRID_TIMER_CHANGEMARKS, 2000);
    if (m_wndColumnDrag.Create(this))
        m_wndColumnDrag.SetLayeredWindowAttributes(0, 178, LWA_ALPHA);
    ResetScrollBars();
    return TRUE;
}

// Grows the window by one pixel on each side and puts it straight back, so it goes through a size
// change but ends as it was: 100 x 50 at (10,10) becomes 102 x 52 at (9,9) and returns. The guard
// flag is shared by all grids, so a call nested in another, even for a different grid, skips this.
void CGridCtrl::PreSubclassWindow() {
    CWnd::PreSubclassWindow();
    if (g_bInPreSubclass || !GetSafeHwnd())
        return;
    g_bInPreSubclass = true;
    CRect rc;
    GetWindowRect(&rc);
    if (CWnd* pParent = GetParent())
        pParent->ScreenToClient(&rc);
    MoveWindow(rc.left - 1, rc.top - 1, rc.Width() + 2, rc.Height() + 2, FALSE);
    MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), FALSE);
    g_bInPreSubclass = false;
}

// ---- counts ----

BOOL CGridCtrl::SetRowCount(int nRows) {
    // Counted up before the checks, so the version also changes when the call is refused or
    // changes nothing. A new version means that cells may have changed, not that they have.
    ++m_nCellsVersion;
    if (nRows < 0)
        return FALSE;
    if (nRows == m_nRows)
        return TRUE;
    BOOL bResult = TRUE;
    m_idTopLeftCell = CCellID();
    if (m_nFixedRows > nRows)
        m_nFixedRows = nRows;
    if (m_idCurrentCell.row >= nRows)
        SetFocusCell(-1, -1);
    const int nOld = m_nRows;
    if (nRows < nOld) {
        for (int row = nRows; row < nOld; ++row)
            for (int col = 0; col < m_nCols; ++col)
                DestroyCell(row, col);
        m_RowData.resize(static_cast<size_t>(nRows));
        m_nRows = nRows;
        m_arRowHeights.resize(static_cast<size_t>(nRows));
        m_arRowStripe.resize(static_cast<size_t>(nRows));
    } else {
        try {
            // Space is reserved first, so appending to the three arrays needs no further
            // allocation; what can still fail is making a row's cells.
            m_arRowHeights.reserve(static_cast<size_t>(nRows));
            m_arRowStripe.reserve(static_cast<size_t>(nRows));
            m_RowData.reserve(static_cast<size_t>(nRows));
            for (int row = nOld; row < nRows; ++row) {
                std::vector<std::unique_ptr<CGridCellBase>> cells(static_cast<size_t>(m_nCols));
                m_RowData.push_back(std::move(cells));
                m_arRowHeights.push_back(m_cellDefault.GetHeight());
                m_arRowStripe.push_back(1);
                for (int col = 0; col < m_nCols; ++col)
                    m_RowData[static_cast<size_t>(row)][static_cast<size_t>(col)].reset(CreateCell(row, col));
                // The count goes up only once a row has its cells. If memory runs out in the
                // eighth row added to a grid of 10, m_nRows is 17 and the handler cuts the arrays
                // back to those 17 complete rows.
                m_nRows = row + 1;
            }
        } catch (const std::bad_alloc&) {
            WriteLog(1, u"Grid: out of memory while adding rows");
            m_RowData.resize(static_cast<size_t>(m_nRows));
            m_arRowHeights.resize(static_cast<size_t>(m_nRows));
            m_arRowStripe.resize(static_cast<size_t>(m_nRows));
            bResult = FALSE;
        }
    }
    SetModified();
    ResetScrollBars();
    if (GetSafeHwnd() && m_bAllowDraw)
        Invalidate();
    return bResult;
}

BOOL CGridCtrl::SetColumnCount(int nCols) {
    ForgetStaleColumns();
    ++m_nCellsVersion;
    if (nCols < 0)
        return FALSE;
    if (nCols == m_nCols)
        return TRUE;
    BOOL bResult = TRUE;
    m_idTopLeftCell = CCellID();
    if (m_nFixedCols > nCols)
        m_nFixedCols = nCols;
    if (m_idCurrentCell.col >= nCols)
        SetFocusCell(-1, -1);
    const int nOld = m_nCols;
    if (nCols < nOld) {
        for (int row = 0; row < m_nRows; ++row)
            for (int col = nCols; col < nOld; ++col)
                DestroyCell(row, col);
    }
    try {
        m_arColWidths.resize(static_cast<size_t>(nCols), m_cellFixedColDef.GetWidth());
        m_arColType.resize(static_cast<size_t>(nCols), GV_COL_TEXT);
        for (int row = 0; row < m_nRows; ++row) {
            auto& cells = m_RowData[static_cast<size_t>(row)];
            cells.resize(static_cast<size_t>(nCols));
            for (int col = nOld; col < nCols; ++col)
                cells[static_cast<size_t>(col)].reset(CreateCell(row, col));
        }
    } catch (const std::bad_alloc&) {
        WriteLog(1, u"Grid: out of memory while adding columns");
        bResult = FALSE;
    }
    // Changing the count drops any rearrangement of the columns: order 2, 0, 1 with a fourth
    // column added becomes 0, 1, 2, 3.
    m_arColOrder.resize(m_arColWidths.size());
    for (size_t i = 0; i < m_arColOrder.size(); ++i)
        m_arColOrder[i] = static_cast<int>(i);
    // After a failure only columns that each row is sure to have are counted: going from 5 to 8
    // falls back to 5, and the arrays are cut to match.
    m_nCols = bResult ? nCols : std::min(nOld, nCols);
    if (!bResult) {
        m_arColWidths.resize(static_cast<size_t>(m_nCols));
        m_arColType.resize(static_cast<size_t>(m_nCols));
        m_arColOrder.resize(static_cast<size_t>(m_nCols));
        for (auto& cells : m_RowData)
            cells.resize(static_cast<size_t>(m_nCols));
    }
    SetModified();
    ResetScrollBars();
    if (GetSafeHwnd() && m_bAllowDraw)
        Invalidate();
    return bResult;
}

// Only rows between the old and the new count change kind: from 1 to 3, rows 1 and 2 become fixed
// and lose their own colours. The grid grows first if it has too few rows, and a focus in what
// becomes the fixed area is dropped.
BOOL CGridCtrl::SetFixedRowCount(int nFixedRows) {
    if (nFixedRows < 0)
        return FALSE;
    if (nFixedRows == m_nFixedRows)
        return TRUE;
    ResetSelectedRange();
    m_idTopLeftCell = CCellID();
    if (nFixedRows > m_nRows && !SetRowCount(nFixedRows))
        return FALSE;
    if (m_idCurrentCell.row < nFixedRows)
        SetFocusCell(-1, -1);
    if (nFixedRows > m_nFixedRows) {
        for (int row = m_nFixedRows; row < nFixedRows; ++row)
            for (int col = 0; col < m_nCols; ++col) {
                SetItemState(row, col, GetItemState(row, col) | GVIS_FIXED | GVIS_FIXEDROW);
                SetItemBkColour(row, col, GRID_CLR_DEFAULT);
                SetItemFgColour(row, col, GRID_CLR_DEFAULT);
            }
    } else {
        for (int row = nFixedRows; row < m_nFixedRows; ++row)
            for (int col = 0; col < m_nCols; ++col) {
                // A cell that is also in a fixed column stays fixed and loses only the row bit.
                // With one fixed column and the count going from 2 to 1, cell (1,0) keeps its
                // colours as a fixed-column cell, while (1,3) becomes ordinary.
                if (col < m_nFixedCols) {
                    SetItemState(row, col, GetItemState(row, col) & ~GVIS_FIXEDROW);
                } else {
                    SetItemState(row, col, GetItemState(row, col) & ~(GVIS_FIXED | GVIS_FIXEDROW));
                    SetItemBkColour(row, col, GRID_CLR_DEFAULT);
                    SetItemFgColour(row, col, GRID_CLR_DEFAULT);
                }
            }
    }
    m_nFixedRows = nFixedRows;
    ResetScrollBars();
    if (GetSafeHwnd() && m_bAllowDraw)
        Invalidate();
    return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int nFixedCols) {
    if (nFixedCols < 0)
        return FALSE;
    if (nFixedCols == m_nFixedCols)
        return TRUE;
    ResetSelectedRange();
    m_idTopLeftCell = CCellID();
    if (nFixedCols > m_nCols && !SetColumnCount(nFixedCols))
        return FALSE;
    if (m_idCurrentCell.col < nFixedCols)
        SetFocusCell(-1, -1);
    // Columns become fixed or stop being fixed the way rows do.
    for (int row = 0; row < m_nRows; ++row) {
        // The two counts bound the columns that change kind, in either direction: 3 to 1 and 1 to
        // 3 both visit columns 1 and 2.
        for (int col = std::min(nFixedCols, m_nFixedCols); col < std::max(nFixedCols, m_nFixedCols); ++col) {
            if (nFixedCols > m_nFixedCols) {
                SetItemState(row, col, GetItemState(row, col) | GVIS_FIXED | GVIS_FIXEDCOL);
                SetItemBkColour(row, col, GRID_CLR_DEFAULT);
                SetItemFgColour(row, col, GRID_CLR_DEFAULT);
            } else if (row < m_nFixedRows) {
                SetItemState(row, col, GetItemState(row, col) & ~GVIS_FIXEDCOL);
            } else {
                SetItemState(row, col, GetItemState(row, col) & ~(GVIS_FIXED | GVIS_FIXEDCOL));
                SetItemBkColour(row, col, GRID_CLR_DEFAULT);
                SetItemFgColour(row, col, GRID_CLR_DEFAULT);
            }
        }
    }
    m_nFixedCols = nFixedCols;
    ResetScrollBars();
    if (GetSafeHwnd() && m_bAllowDraw)
        Invalidate();
    return TRUE;
}

int CGridCtrl::GetRowHeight(int nRow) const {
    if (nRow < 0 || nRow >= m_nRows)
        return -1;
    return m_arRowHeights[static_cast<size_t>(nRow)];
}

// Widths are stored by place, and m_arColOrder turns a column number into that place. With order
// 0, 2, 1, column 1 reads the width at place 2. SetColumnWidth uses the same map.
int CGridCtrl::GetColumnWidth(int nCol) const {
    if (nCol < 0 || nCol >= m_nCols)
        return -1;
    return m_arColWidths[static_cast<size_t>(m_arColOrder[static_cast<size_t>(nCol)])];
}

BOOL CGridCtrl::SetRowHeight(int nRow, int nHeight) {
    if (nRow < 0 || nRow >= m_nRows || nHeight < 0)
        return FALSE;
    m_arRowHeights[static_cast<size_t>(nRow)] = nHeight;
    ResetScrollBars();
    return TRUE;
}

BOOL CGridCtrl::SetColumnWidth(int nCol, int nWidth) {
    if (nCol < 0 || nCol >= m_nCols || nWidth < 0)
        return FALSE;
    m_arColWidths[static_cast<size_t>(m_arColOrder[static_cast<size_t>(nCol)])] = nWidth;
    ResetScrollBars();
    return TRUE;
}

int CGridCtrl::GetFixedRowHeight() const {
    int nHeight = 0;
    for (int i = 0; i < m_nFixedRows; ++i)
        nHeight += GetRowHeight(i);
    return nHeight;
}

int CGridCtrl::GetFixedColumnWidth() const {
    int nWidth = 0;
    for (int i = 0; i < m_nFixedCols; ++i)
        nWidth += GetColumnWidth(i);
    return nWidth;
}

// Height of the rows above the one that carries the sort mark: with m_nHeaderMarkRow at 1 it is
// the height of row 0.
int CGridCtrl::GetHeaderGroupHeight() const {
    int nHeight = 0;
    for (int i = 0; i < m_nHeaderMarkRow; ++i)
        nHeight += GetRowHeight(i);
    return nHeight;
}

long CGridCtrl::GetVirtualWidth() const {
    long nWidth = 0;
    for (int i = 0; i < m_nCols; ++i)
        nWidth += GetColumnWidth(i);
    return nWidth;
}

long CGridCtrl::GetVirtualHeight() const {
    long nHeight = 0;
    for (int i = 0; i < m_nRows; ++i)
        nHeight += m_arRowHeights[static_cast<size_t>(i)];
    return nHeight;
}

// ---- rows ----

int CGridCtrl::InsertRow(LPCTSTR strHeading, int nRow) {
    // A negative row appends; any other must lie between the first ordinary row and the end. With
    // 10 rows, 1 of them fixed, 1 to 10 are accepted while 0 and 11 give -1. The result is the new
    // row's number.
    ++m_nCellsVersion;
    if (nRow >= 0 && (nRow < m_nFixedRows || nRow > m_nRows))
        return -1;
    m_idTopLeftCell = CCellID();
    ResetSelectedRange();
    if (m_nCols < 1)
        SetColumnCount(1);
    const bool bAppend = nRow < 0;
    if (bAppend)
        nRow = m_nRows;
    try {
        std::vector<std::unique_ptr<CGridCellBase>> cells(static_cast<size_t>(m_nCols));
        m_arRowHeights.insert(m_arRowHeights.begin() + nRow, 0);
        m_arRowStripe.insert(m_arRowStripe.begin() + nRow, 1);
        m_RowData.insert(m_RowData.begin() + nRow, std::move(cells));
    } catch (const std::bad_alloc&) {
        WriteLog(1, u"Grid: out of memory while inserting a row");
        return -1;
    }
    ++m_nRows;
    for (int col = 0; col < m_nCols; ++col)
        m_RowData[static_cast<size_t>(nRow)][static_cast<size_t>(col)].reset(CreateCell(nRow, col));
    // Cells below keep their own coordinates in step.
    for (int row = nRow + 1; row < m_nRows; ++row)
        for (int col = 0; col < m_nCols; ++col)
            if (CGridCellBase* pCell = m_RowData[static_cast<size_t>(row)][static_cast<size_t>(col)].get())
                pCell->SetCoords(row, col);
    SetItemText(nRow, 0, strHeading);
    CString heading(strHeading ? strHeading : u"");
    // The height comes from the heading as passed in, measured by the new cell; a null or empty
    // heading takes the fixed-row default cell's height.
    if (!heading.IsEmpty()) {
        CGridCellBase* pCell = GetCell(nRow, 0);
        m_arRowHeights[static_cast<size_t>(nRow)] =
            pCell ? static_cast<int>(pCell->GetTextExtent(heading).cy) : m_cellFixedRowDef.GetHeight();
    } else {
        m_arRowHeights[static_cast<size_t>(nRow)] = m_cellFixedRowDef.GetHeight();
    }
    // A focus below the new row moves along with its cell: inserting at 3 with the focus on row 5
    // makes it row 6.
    if (m_idCurrentCell.row != -1 && nRow < m_idCurrentCell.row)
        m_idCurrentCell.row++;
    if (m_nCheckCol >= 0 && nRow >= m_nFixedRows) {
        if (CGridCellBase* pCell = GetCell(nRow, m_nCheckCol)) {
            pCell->SetCheckIcon(1);
            pCell->ModifyState(GVIS_CHECKED, FALSE);
            SetModified(TRUE, nRow, m_nCheckCol);
        }
    }
    // The new cell becomes editable as plain text, without settings or a numeric range, and only
    // if the grid is editable at this moment.
    if (m_nEditCol >= 0 && m_bEditable) {
        if (CGridCellBase* pCell = GetCell(nRow, m_nEditCol))
            pCell->SetNumericEdit(1, nullptr, 0, nullptr);
    }
    // An appended row changes no other row's parity, so it alone is coloured; a row inserted
    // higher up shifts the rows below between odd and even, and the whole grid is coloured again.
    if (m_bStripeRows)
        ApplyStripes(bAppend ? nRow : -1);
    ResetScrollBars();
    SetModified();
    return nRow;
}

BOOL CGridCtrl::DeleteColumn(int nCol) {
    ++m_nCellsVersion;
    ForgetStaleColumns();
    if (nCol < 0 || nCol >= m_nCols)
        return FALSE;
    ResetSelectedRange();
    // Cells and widths lie in storage order, which differs from the column number once columns
    // have been moved. With order 0, 2, 1, deleting column 1 removes what is stored at place 2.
    const int physical = m_arColOrder[static_cast<size_t>(nCol)];
    for (int row = 0; row < m_nRows; ++row) {
        DestroyCell(row, physical);
        auto& cells = m_RowData[static_cast<size_t>(row)];
        if (physical < static_cast<int>(cells.size()))
            cells.erase(cells.begin() + physical);
    }
    m_arColWidths.erase(m_arColWidths.begin() + physical);
    if (nCol < static_cast<int>(m_arColType.size()))
        m_arColType.erase(m_arColType.begin() + nCol);
    m_arColOrder.erase(m_arColOrder.begin() + nCol);
    // Places behind the removed one move down by one. Deleting column 2 of order 0, 2, 1 leaves 0,
    // 2, and since place 1 is gone this becomes 0, 1.
    for (int& index : m_arColOrder)
        if (index > physical)
            --index;
    --m_nCols;
    if (nCol < m_nFixedCols)
        --m_nFixedCols;
    for (int row = 0; row < m_nRows; ++row)
        for (int col = 0; col < m_nCols; ++col)
            if (CGridCellBase* pCell = GetStoredCell(row, col))
                pCell->SetCoords(row, col);
    if (m_idCurrentCell.col == nCol)
        m_idCurrentCell = CCellID();
    else if (m_idCurrentCell.col > nCol)
        m_idCurrentCell.col--;
    m_idTopLeftCell = CCellID();
    SetModified();
    ResetScrollBars();
    if (GetSafeHwnd() && m_bAllowDraw)
        Invalidate();
    return TRUE;
}

// The row's cells, height and stripe flag go together, and the rows below are renumbered; pointers
// to the deleted cells are invalid afterwards. Deleting a fixed row also shrinks the fixed area.
BOOL CGridCtrl::DeleteRow(int nRow) {
    ++m_nCellsVersion;
    if (nRow < 0 || nRow >= m_nRows)
        return FALSE;
    ResetSelectedRange();
    for (int col = 0; col < m_nCols; ++col)
        DestroyCell(nRow, col);
    m_RowData.erase(m_RowData.begin() + nRow);
    m_arRowHeights.erase(m_arRowHeights.begin() + nRow);
    m_arRowStripe.erase(m_arRowStripe.begin() + nRow);
    --m_nRows;
    if (nRow < m_nFixedRows)
        --m_nFixedRows;
    for (int row = nRow; row < m_nRows; ++row)
        for (int col = 0; col < m_nCols; ++col)
            if (CGridCellBase* pCell = m_RowData[static_cast<size_t>(row)][static_cast<size_t>(col)].get())
                pCell->SetCoords(row, col);
    if (m_idCurrentCell.row == nRow)
        m_idCurrentCell = CCellID();
    else if (m_idCurrentCell.row > nRow)
        m_idCurrentCell.row--;
    m_idTopLeftCell = CCellID();
    // The deleted row may have been the only unchecked one, so the header's check is worked out
    // again.
    if (m_bCheckToggle)
        UpdateHeaderCheck();
    if (m_bStripeRows)
        ApplyStripes(-1);
    ResetScrollBars();
    SetSortColumn(m_nSortColumn);
    return TRUE;
}

// Works from the bottom up, so no row below needs new coordinates and the numbers still to come
// stay valid. Stripes are off meanwhile, because DeleteRow would otherwise colour the whole grid
// again after each row.
BOOL CGridCtrl::DeleteNonFixedRows() {
    ResetSelectedRange();
    const BYTE bStripes = m_bStripeRows;
    m_bStripeRows = 0;
    for (int row = m_nRows - 1; row >= m_nFixedRows; --row)
        DeleteRow(row);
    m_bStripeRows = bStripes;
    return TRUE;
}

// Takes the fixed rows and all columns too, so headings and widths have to be set up again
// afterwards, unlike after DeleteNonFixedRows.
BOOL CGridCtrl::DeleteAllItems() {
    ++m_nCellsVersion;
    ResetSelectedRange();
    for (int row = 0; row < static_cast<int>(m_RowData.size()); ++row)
        for (int col = 0; col < static_cast<int>(m_RowData[static_cast<size_t>(row)].size()); ++col)
            DestroyCell(row, col);
    m_RowData.clear();
    m_arColWidths.clear();
    m_arColOrder.clear();
    m_arColType.clear();
    m_arRowHeights.clear();
    m_arRowStripe.clear();
    m_idCurrentCell = CCellID();
    m_idTopLeftCell = CCellID();
    m_nRows = m_nFixedRows = m_nCols = m_nFixedCols = 0;
    m_nHeaderMarkRow = 0;
    ResetScrollBars();
    SetModified();
    return TRUE;
}

// ---- cells ----

CGridCellBase* CGridCtrl::CreateCell(int nRow, int nCol) {
    // The caller owns the new cell. Without a factory, or when the factory gives nothing, the
    // place in the row stays null, so code that looks cells up has to allow for that.
    if (!m_pRtcDefault)
        return nullptr;
    CGridCellBase* pCell = m_pRtcDefault();
    if (!pCell)
        return nullptr;
    pCell->SetGrid(this);
    pCell->SetCoords(nRow, nCol);
    // The state bits come before the format, because GetDefaultCell picks the default cell of the
    // area the cell is in. A cell in both fixed areas ends with GVIS_FIXED, GVIS_FIXEDCOL and
    // GVIS_FIXEDROW.
    if (nCol < m_nFixedCols)
        pCell->SetState(pCell->GetState() | GVIS_FIXED | GVIS_FIXEDCOL);
    if (nRow < m_nFixedRows)
        pCell->SetState(pCell->GetState() | GVIS_FIXED | GVIS_FIXEDROW);
    pCell->SetFormat(pCell->GetDefaultCell()->GetFormat());
    return pCell;
}

// Deletes the cell but leaves a null in its place; the caller then shrinks or erases the row. The
// bounds are those of the stored rows rather than the counts.
void CGridCtrl::DestroyCell(int nRow, int nCol) {
    ++m_nCellsVersion;
    if (nRow < 0 || nRow >= static_cast<int>(m_RowData.size()))
        return;
    auto& cells = m_RowData[static_cast<size_t>(nRow)];
    if (nCol < 0 || nCol >= static_cast<int>(cells.size()))
        return;
    if (CGridCellBase* pCell = cells[static_cast<size_t>(nCol)].get()) {
        if (pCell->IsStale()) {
            pCell->SetStale(false); // a cell on its way out is not brought up to date
            ++m_nStaleMarksCleared;
        }
        // This goes through SetItemState so that a selected cell also leaves m_SelectedCellMap.
        SetItemState(nRow, nCol, 0);
    }
    cells[static_cast<size_t>(nCol)].reset();
}

// nColumns holds one bit per column number, so 0b10110 marks columns 1, 2 and 4, and only columns
// 0 to 63 can be marked. This just records the marks; BringRowUpToDate later has the contents
// written.
void CGridCtrl::MarkRowStale(int nRow, std::uint64_t nColumns) {
    // A push marks most rows of a product: the row's cells are looked up once.
    if (nRow < 0 || nRow >= m_nRows || static_cast<size_t>(nRow) >= m_RowData.size())
        return;
    // The remembered range of up-to-date rows no longer holds once a row inside it is marked, so
    // the whole range is dropped.
    if (nRow >= m_rangeRowsUpToDate.GetMinRow() && nRow <= m_rangeRowsUpToDate.GetMaxRow())
        m_rangeRowsUpToDate = CCellRange(-1, -1, -1, -1);
    const auto& cells = m_RowData[static_cast<size_t>(nRow)];
    // Each turn takes the lowest bit still set and clears it: 0b0110 gives column 1, then 0b0100
    // gives column 2. As the numbers only rise, the first one past the last column ends the loop.
    for (std::uint64_t left = nColumns; left; left &= left - 1) {
        const int col = std::countr_zero(left);
        if (col >= m_nCols || static_cast<size_t>(col) >= m_arColOrder.size())
            break;
        const size_t index = static_cast<size_t>(m_arColOrder[static_cast<size_t>(col)]);
        if (index < cells.size() && cells[index]) {
            cells[index]->SetStale(true);
            m_nStaleColumns |= std::uint64_t{1} << col;
        }
    }
}

std::uint64_t CGridCtrl::GetStaleColumns(int nRow, std::uint64_t nColumns) const {
    if (nRow < 0 || nRow >= m_nRows || static_cast<size_t>(nRow) >= m_RowData.size())
        return 0;
    const auto& cells = m_RowData[static_cast<size_t>(nRow)];
    std::uint64_t columns = 0;
    for (std::uint64_t left = nColumns; left; left &= left - 1) {
        const int col = std::countr_zero(left);
        if (col >= m_nCols || static_cast<size_t>(col) >= m_arColOrder.size())
            break;
        const size_t index = static_cast<size_t>(m_arColOrder[static_cast<size_t>(col)]);
        if (index < cells.size() && cells[index] && cells[index]->IsStale())
            columns |= std::uint64_t{1} << col;
    }
    return columns;
}

// Passes the updater the row and the bits of its marked columns. Without an updater the marks are
// cleared all the same.
void CGridCtrl::BringRowUpToDate(int nRow) const {
    // The marks go first: what the updater asks of the row's cells is handed out as it stands.
    const std::uint64_t columns = GetStaleColumns(nRow);
    if (!columns)
        return;
    // GetStaleColumns reports a column only where a cell exists, so the pointer needs no check.
    for (std::uint64_t left = columns; left; left &= left - 1)
        GetStoredCell(nRow, std::countr_zero(left))->SetStale(false);
    // Goes up once per row here but once per cell in DestroyCell: the counter tells that marks
    // went, not how many.
    ++m_nStaleMarksCleared;
    if (m_fnRowUpdater)
        m_fnRowUpdater(nRow, columns);
}

// On TRUE the grid owns pCell and the replaced cell is deleted; on FALSE the caller still owns
// pCell. Only the coordinates are set here, so the grid pointer, state and format stay as the
// caller left them.
BOOL CGridCtrl::SetCell(int nRow, int nCol, CGridCellBase* pCell) {
    ++m_nCellsVersion;
    if (nRow < 0 || nRow >= m_nRows || nCol < 0 || nCol >= m_nCols || !pCell ||
        static_cast<size_t>(nCol) >= m_arColOrder.size())
        return FALSE;
    auto& cells = m_RowData[static_cast<size_t>(nRow)];
    // The cell in the column's place, as GetStoredCell finds it (columns may have been moved).
    const size_t index = static_cast<size_t>(m_arColOrder[static_cast<size_t>(nCol)]);
    if (index >= cells.size())
        return FALSE;
    // A marked cell replaced takes its mark with it: the row's marks changed.
    if (cells[index] && cells[index]->IsStale())
        ++m_nStaleMarksCleared;
    pCell->SetCoords(nRow, nCol);
    cells[index].reset(pCell);
    return TRUE;
}

BOOL CGridCtrl::IsValid(int nRow, int nCol) const {
    return nRow >= 0 && nRow < m_nRows && nCol >= 0 && nCol < m_nCols;
}

BOOL CGridCtrl::IsValid(const CCellRange& range) const {
    return range.GetMinRow() >= 0 && range.GetMinCol() >= 0 && range.GetMaxRow() >= 0 && range.GetMaxCol() >= 0 &&
           range.GetMaxRow() < m_nRows && range.GetMaxCol() < m_nCols && range.GetMinRow() <= range.GetMaxRow() &&
           range.GetMinCol() <= range.GetMaxCol();
}

// Writes only the parts named in the mask. The text goes in as given, without the prefix
// replacement of SetItemText.
BOOL CGridCtrl::SetItem(const GV_ITEM* pItem) {
    ++m_nCellsVersion;
    if (!pItem)
        return FALSE;
    CGridCellBase* pCell = GetCell(pItem->row, pItem->col);
    if (!pCell)
        return FALSE;
    SetModified(TRUE, pItem->row, pItem->col);
    if (pItem->mask & GVIF_TEXT)
        pCell->SetText(pItem->strText);
    if (pItem->mask & GVIF_PARAM)
        pCell->SetData(pItem->lParam);
    if (pItem->mask & GVIF_IMAGE)
        pCell->SetImage(pItem->iImage);
    // SetItemState keeps the selection map in step. nState is the whole new state word, so it also
    // replaces the modified bit set above.
    if (pItem->mask & GVIF_STATE)
        SetItemState(pItem->row, pItem->col, pItem->nState);
    if (pItem->mask & GVIF_FORMAT)
        pCell->SetFormat(pItem->nFormat);
    if (pItem->mask & GVIF_BKCLR)
        pCell->SetBackClr(pItem->crBkClr);
    if (pItem->mask & GVIF_FGCLR)
        pCell->SetTextClr(pItem->crFgClr);
    if (pItem->mask & GVIF_FONT)
        pCell->SetFont(&pItem->lfFont);
    if (pItem->mask & GVIF_MARGIN)
        pCell->SetMargin(pItem->nMargin);
    return TRUE;
}

// The prefix is replaced wherever it stands, not only at the start: "XQD5" is stored as "XRL5", so
// the text read back can differ from the one passed in. A null string is stored as an empty one.
BOOL CGridCtrl::SetItemText(int nRow, int nCol, LPCTSTR str) {
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell)
        return FALSE;
    const char16_t* text = str ? str : u"";
    // Most texts hold no maker prefix and are stored as given, without a copy.
    const auto holdsPrefix = [](const char16_t* p) {
        for (; *p; ++p)
            if (p[0] == kMakerPrefix[0] && p[1] == kMakerPrefix[1]) // p[1] is at most the terminating zero
                return true;
        return false;
    };
    if (!holdsPrefix(text)) {
        pCell->SetText(text);
    } else {
        CString replaced(text);
        replaced.Replace(kMakerPrefix, kBrandCode);
        pCell->SetText(replaced);
    }
    SetModified(TRUE, nRow, nCol);
    return TRUE;
}

CString CGridCtrl::GetItemText(int nRow, int nCol) const {
    CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->GetText() : CString();
}

BOOL CGridCtrl::SetItemData(int nRow, int nCol, LPARAM lParam) {
    ++m_nCellsVersion;
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell)
        return FALSE;
    pCell->SetData(lParam);
    SetModified(TRUE, nRow, nCol);
    return TRUE;
}

LPARAM CGridCtrl::GetItemData(int nRow, int nCol) const {
    CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->GetData() : 0;
}

// Selection is held both in the cell's state and in m_SelectedCellMap, and this method keeps the
// two in step, so changing the bit through the cell alone would part them. The map is touched only
// when the bit really changes.
BOOL CGridCtrl::SetItemState(int nRow, int nCol, UINT state) {
    CGridCellBase* pCell = GetCell(nRow, nCol);
    const bool bSelected = pCell && pCell->IsSelected();
    const DWORD key = CellKey(nRow, nCol);
    if ((state & GVIS_SELECTED) && !bSelected && pCell)
        m_SelectedCellMap[key] = CCellID(nRow, nCol);
    else if (!(state & GVIS_SELECTED) && bSelected)
        m_SelectedCellMap.erase(key);
    if (!pCell)
        return FALSE;
    pCell->SetState(state);
    return TRUE;
}

UINT CGridCtrl::GetItemState(int nRow, int nCol) const {
    CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->GetState() : 0;
}

// A negative column colours the whole row. A missing cell ends the loop with FALSE, and the cells
// before it stay changed. Repainting is left to the caller, as ApplyStripes does.
BOOL CGridCtrl::SetItemBkColour(int nRow, int nCol, COLORREF cr) {
    if (nCol >= 0) {
        CGridCellBase* pCell = GetCell(nRow, nCol);
        if (!pCell)
            return FALSE;
        pCell->SetBackClr(cr);
        return TRUE;
    }
    if (nRow < 0 || nRow >= m_nRows)
        return FALSE;
    for (int col = 0; col < m_nCols; ++col) {
        CGridCellBase* pCell = GetCell(nRow, col);
        if (!pCell)
            return FALSE;
        pCell->SetBackClr(cr);
    }
    return TRUE;
}

BOOL CGridCtrl::SetItemFgColour(int nRow, int nCol, COLORREF cr) {
    if (nCol >= 0) {
        CGridCellBase* pCell = GetCell(nRow, nCol);
        if (!pCell)
            return FALSE;
        pCell->SetTextClr(cr);
        return TRUE;
    }
    if (nRow < 0 || nRow >= m_nRows)
        return FALSE;
    for (int col = 0; col < m_nCols; ++col) {
        CGridCellBase* pCell = GetCell(nRow, col);
        if (!pCell)
            return FALSE;
        pCell->SetTextClr(cr);
    }
    return TRUE;
}

BOOL CGridCtrl::SetItemSelectedBkColour(int nRow, int nCol, COLORREF cr) {
    if (nRow < 0 || nRow >= m_nRows)
        return FALSE;
    const int nFirst = nCol >= 0 ? nCol : 0;
    const int nLast = nCol >= 0 ? nCol : m_nCols - 1;
    for (int col = nFirst; col <= nLast; ++col) {
        CGridCellBase* pCell = GetCell(nRow, col);
        if (!pCell)
            return FALSE;
        pCell->SetSelBackClr(cr);
    }
    return TRUE;
}

// A missing cell gives 0, which is also black, and a cell without its own colour gives
// GRID_CLR_DEFAULT rather than a drawable colour.
COLORREF CGridCtrl::GetItemBkColour(int nRow, int nCol) const {
    CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->GetBackClr() : 0;
}

BOOL CGridCtrl::SetItemFont(int nRow, int nCol, const LOGFONTW* plf) {
    if (nCol >= 0) {
        CGridCellBase* pCell = GetCell(nRow, nCol);
        if (!pCell)
            return FALSE;
        pCell->SetFont(plf);
        return TRUE;
    }
    if (nRow < 0 || nRow >= m_nRows)
        return FALSE;
    for (int col = 0; col < m_nCols; ++col) {
        CGridCellBase* pCell = GetCell(nRow, col);
        if (!pCell)
            return FALSE;
        pCell->SetFont(plf);
    }
    return TRUE;
}

// The sort column's cell in row m_nHeaderMarkRow keeps its sort mark as item data. A value of -1
// there leaves m_nSortMark as it was.
void CGridCtrl::MarkSortColumn() {
    if (m_nSortColumn >= 0)
        InvalidateCellRect(0, m_nSortColumn);
    CGridCellBase* pCell = GetCell(m_nHeaderMarkRow, m_nSortColumn);
    if (pCell && pCell->GetData() != -1)
        m_nSortMark = static_cast<int>(pCell->GetData());
}

// The first argument is ignored: the modified bit is only set here, never cleared. A negative
// column names no cell, and then just the sort mark is read again. The cell's SetState can be
// called directly because the selection bit stays the same.
void CGridCtrl::SetModified(BOOL, int nRow, int nCol) {
    if (nCol < 0) {
        MarkSortColumn();
        return;
    }
    if (CGridCellBase* pCell = GetCell(nRow, nCol))
        pCell->SetState(pCell->GetState() | GVIS_MODIFIED);
}

// Three conditions have to agree: the cell's own setting, the grid's setting, and no read-only
// bit. OnEditCell and the drop button of CGridCellCombo both rely on this.
BOOL CGridCtrl::IsCellEditable(int nRow, int nCol) const {
    CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell && pCell->IsEditable() && m_bEditable && !(pCell->GetState() & GVIS_READONLY);
}

BOOL CGridCtrl::IsCellSelected(int nRow, int nCol) const {
    if (!m_bEnableSelection)
        return FALSE;
    CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell && (pCell->GetState() & GVIS_SELECTED);
}

// The corner test comes first, since a cell in both fixed areas would otherwise get the fixed-row
// default cell. The result can be changed even through a const grid, and a change reaches the
// cells that read their values from it.
CGridDefaultCell* CGridCtrl::GetDefaultCell(BOOL bFixedRow, BOOL bFixedCol) const {
    CGridCtrl* self = const_cast<CGridCtrl*>(this);
    if (bFixedRow && bFixedCol)
        return &self->m_cellFixedRowColDef;
    if (bFixedRow)
        return &self->m_cellFixedRowDef;
    if (bFixedCol)
        return &self->m_cellFixedColDef;
    return &self->m_cellDefault;
}

// ---- options ----

void CGridCtrl::SetListMode(BOOL bEnableListMode) {
    // Switching list mode on or off starts afresh either way: no selection, column 0 as the sort
    // column, and no fixed-column selection.
    ResetSelectedRange();
    if (m_nSortColumn >= 0)
        InvalidateCellRect(0, m_nSortColumn);
    m_nSortColumn = 0;
    InvalidateCellRect(0, 0);
    CGridCellBase* pCell = GetCell(m_nHeaderMarkRow, 0);
    if (pCell && pCell->GetData() != -1)
        m_nSortMark = static_cast<int>(pCell->GetData());
    m_bListMode = bEnableListMode;
    m_bFixedColumnSelection = FALSE;
    ResetScrollBars();
    if (GetSafeHwnd() && m_bAllowDraw)
        Invalidate();
}

void CGridCtrl::SetGridLines(int nWhichLines) {
    m_nGridLines = nWhichLines;
    ResetScrollBars();
    if (GetSafeHwnd() && m_bAllowDraw)
        Invalidate();
}

// A negative row colours the grid from row 1 on, skipping rows whose stripe flag is 0: row 3 gets
// the odd colour, row 4 the even one. A single row is coloured whatever its flag. The cells'
// earlier back colours are overwritten.
void CGridCtrl::ApplyStripes(int nRow) {
    if (!m_bStripeRows)
        return;
    if (nRow < 0) {
        for (int row = 1; row < m_nRows; ++row)
            if (m_arRowStripe[static_cast<size_t>(row)])
                SetItemBkColour(row, -1, (row % 2) ? m_crStripeOdd : m_crStripeEven);
        ResetScrollBars();
        if (GetSafeHwnd() && m_bAllowDraw)
            Invalidate();
    } else if (nRow < m_nRows) {
        SetItemBkColour(nRow, -1, (nRow % 2) ? m_crStripeOdd : m_crStripeEven);
        RedrawRow(nRow);
    }
}

// The check in the last fixed row is set when no enabled check box below it is unchecked. Rows
// that are checked, disabled and checked give a checked header; a grid without ordinary rows gives
// an unchecked one.
void CGridCtrl::UpdateHeaderCheck() {
    if (m_nCheckCol < 0 || m_nFixedRows < 1)
        return;
    CGridCellBase* pHeader = GetCell(m_nFixedRows - 1, m_nCheckCol);
    if (!pHeader || !pHeader->GetCheckIcon())
        return;
    bool bAll = m_nRows > m_nFixedRows;
    for (int row = m_nFixedRows; row < m_nRows && bAll; ++row) {
        CGridCellBase* pCell = GetCell(row, m_nCheckCol);
        if (pCell && pCell->GetCheckIcon() && !pCell->GetCheckDisabled() && !(pCell->GetState() & GVIS_CHECKED))
            bAll = false;
    }
    pHeader->ModifyState(GVIS_CHECKED, bAll);
    RedrawCell(m_nFixedRows - 1, m_nCheckCol);
}

// ---- notifications ----

CWnd* CGridCtrl::GetNotifyTarget() const {
    CWnd* pOwner = GetOwner();
    return pOwner ? pOwner : GetParent();
}

// Waits for the owner's answer, and the owner may change the grid meanwhile, so cell pointers must
// not be kept across this call. Without a window or target the answer is 0, which the edit code
// takes as consent: only a negative answer refuses.
LRESULT CGridCtrl::SendMessageToParent(int nRow, int nCol, int nMessage, DWORD dwValue) const {
    if (!GetSafeHwnd())
        return 0;
    CWnd* pTarget = GetNotifyTarget();
    if (!pTarget || !pTarget->GetSafeHwnd())
        return 0;
    NM_GRIDVIEW nmgv{};
    nmgv.hdr.hwndFrom = m_hWnd;
    nmgv.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nmgv.hdr.code = static_cast<UINT>(nMessage);
    nmgv.iRow = nRow;
    nmgv.iColumn = nCol;
    nmgv.dwValue = dwValue;
    return pTarget->SendMessage(WM_NOTIFY, nmgv.hdr.idFrom, reinterpret_cast<LPARAM>(&nmgv));
}

// ---- editing ----

namespace {

// The edited text read as one number and nothing else ("12.5" yes; "12.5 t", "" and "abc" no).
bool ReadsAsOneNumber(const CString& text, float& value) {
    // The end pointer must have moved and must stand on the terminating zero, which rejects a
    // trailing unit as well as a text with no number. "1e3" is accepted and reads as 1000.
    if (text.IsEmpty())
        return false;
    char16_t* pEnd = nullptr;
    const double d = _tcstod(text.GetString(), &pEnd);
    if (!pEnd || pEnd == text.GetString() || *pEnd != 0)
        return false;
    value = static_cast<float>(d);
    return true;
}

// The comparison of numeric edits: values within a ten-thousandth are equal.
constexpr float kNumericTolerance = 0.0001f;

} // namespace

// The cell is scrolled into view before its rectangle is read, because the editor is laid over
// that rectangle. The owner is asked last and can stop the edit with a negative answer.
void CGridCtrl::OnEditCell(int nRow, int nCol, CPoint point, UINT nChar) {
    m_TitleTip.Hide();
    if (!IsValid(nRow, nCol) || !IsCellEditable(nRow, nCol))
        return;
    EnsureVisible(nRow, nCol);
    if (!IsCellVisible(nRow, nCol))
        return;
    CRect rect;
    if (!GetCellRect(nRow, nCol, &rect))
        return;
    if (SendMessageToParent(nRow, nCol, static_cast<int>(GVN_BEGINLABELEDIT)) < 0)
        return;
    // The owner's answer may have changed the grid: the cell is looked up again.
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell || !GetSafeHwnd())
        return;
    if (pCell->Edit(nRow, nCol, rect, point, IDC_GRID_INPLACE_EDIT, nChar, IDC_GRID_INPLACE_SPIN)) {
        m_idEditCell = CCellID(nRow, nCol);
        m_bEditingCell = 1;
    }
}

// The new text is stored before it is judged, so the owner can read it from the cell while
// handling GVN_ENDLABELEDIT; a refusal puts the old text back. An unchanged text skips all this
// but still ends the edit.
void CGridCtrl::OnEndEditCell(int nRow, int nCol, CString str) {
    if (GetCell(nRow, nCol)) {
        const CString old = GetItemText(nRow, nCol);
        if (old != str) {
            // A number outside the owner's range keeps the old text; other texts are not range-checked.
            float value = 0.0f;
            // With a maximum of 100, 100.00005 is within the tolerance and passes, while "250"
            // gives way to the old text. The owner is still notified then, with the old text in
            // the cell.
            if (ReadsAsOneNumber(str, value) &&
                (value - m_fNumericMax > kNumericTolerance || value - m_fNumericMin < -kNumericTolerance))
                str = old;
            SetItemText(nRow, nCol, str);
            if (ValidateEdit(nRow, nCol, str) &&
                SendMessageToParent(nRow, nCol, static_cast<int>(GVN_ENDLABELEDIT)) >= 0) {
                SetModified(TRUE, nRow, nCol);
                RedrawCell(nRow, nCol);
            } else {
                SetItemText(nRow, nCol, old);
            }
        }
        // The owner's answer may have replaced the cell.
        if (CGridCellBase* pNow = GetCell(nRow, nCol))
            pNow->OnEndEdit();
    }
    // Cleared even when the cell no longer exists, so the grid does not stay in its editing state.
    m_idEditCell = CCellID();
    m_bEditingCell = 0;
}

BOOL CGridCtrl::ValidateEdit(int nRow, int nCol, LPCTSTR str) {
    CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->ValidateEdit(str) : TRUE;
}

// Acts on the focused cell. The text does not come back from this call: an editor reports it in a
// WM_NOTIFY, which WindowProc hands to OnInPlaceEditEnd.
void CGridCtrl::EndEditing() {
    CGridCellBase* pCell = GetCell(m_idCurrentCell.row, m_idCurrentCell.col);
    if (pCell)
        pCell->EndEdit();
}

// ---- message routing ----

LRESULT CGridCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFONT: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        LOGFONTW lf{};
        // The font's description goes to the four default cells, so cells without a font of their
        // own follow. A null handle leaves the default cells as they are.
        if (wParam && GetObject(reinterpret_cast<HGDIOBJ>(wParam), sizeof(lf), &lf)) {
            m_cellDefault.SetFont(&lf);
            m_cellFixedColDef.SetFont(&lf);
            m_cellFixedRowDef.SetFont(&lf);
            m_cellFixedRowColDef.SetFont(&lf);
            ResetScrollBars();
            if (m_bAllowDraw)
                Invalidate();
        }
        return result;
    }
    case WM_GETFONT: {
        CFont* pFont = m_cellDefault.GetFontObject();
        return pFont ? reinterpret_cast<LRESULT>(pFont->GetSafeHandle()) : 0;
    }
    case WM_SYSCOLORCHANGE: {
        const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        const COLORREF crText = GetSysColor(COLOR_WINDOWTEXT);
        const COLORREF crWindow = GetSysColor(COLOR_WINDOW);
        CGridDefaultCell* cells[] = {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef};
        for (CGridDefaultCell* pCell : cells) {
            // The members still hold the old system colours here. A default cell's colour equal to
            // the remembered one is replaced by the new one, and any other is kept, so the members
            // may be renewed only after these comparisons.
            if (pCell->GetTextClr() == m_crWindowText)
                pCell->SetTextClr(crText);
            if (pCell->GetBackClr() == m_crWindowColour)
                pCell->SetBackClr(crWindow);
        }
        if (m_crGridBkColour == m_crShadow)
            m_crGridBkColour = GetSysColor(COLOR_3DSHADOW);
        m_crWindowText = crText;
        m_crWindowColour = crWindow;
        m_cr3DFace = GetSysColor(COLOR_3DFACE);
        m_crShadow = GetSysColor(COLOR_3DSHADOW);
        return result;
    }
    case WM_GETDLGCODE: {
        // In a dialog the grid keeps arrow keys and characters for itself. Tab is claimed only
        // without Ctrl, which leaves Ctrl+Tab to the dialog.
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        if (m_bHandleTabKey && !(GetKeyState(VK_CONTROL) & 0x8000))
            code |= DLGC_WANTTAB;
        return code;
    }
    case WM_VSCROLL:
        OnVScrollFrom(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_HSCROLL:
        OnHScrollFrom(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_NOTIFY:
        // The structure is read as GV_DISPINFO only after both the editor's id and one of its two
        // codes match, since other notifications carry other structures. The handler's result goes
        // back to the editor as its answer.
        if (const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam); pHdr && pHdr->idFrom == IDC_GRID_INPLACE_EDIT) {
            if (pHdr->code == GVN_ENDLABELEDIT)
                return OnInPlaceEditEnd(*reinterpret_cast<const GV_DISPINFO*>(lParam));
            if (pHdr->code == GVN_NUMERICEDIT)
                return OnInPlaceNumericEnd(*reinterpret_cast<const GV_DISPINFO*>(lParam));
        }
        return CWnd::WindowProc(message, wParam, lParam);
    case WM_IME_CHAR:
        // A character from an input method starts editing the focused cell. The message is not
        // passed on, because default handling would turn it into WM_CHAR and the character would
        // arrive again.
        if (!(GetKeyState(VK_CONTROL) & 0x8000) && m_MouseMode == MOUSE_NOTHING && wParam != VK_ESCAPE)
            OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, CPoint(-1, -1), static_cast<UINT>(wParam));
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

// ---- ends of in-place edits ----

LRESULT CGridCtrl::OnInPlaceEditEnd(const GV_DISPINFO& info) {
    if (!GetSafeHwnd())
        return 0;
    OnEndEditCell(info.item.row, info.item.col, info.item.strText);
    // The key that ended the edit moves on and edits the next cell.
    switch (static_cast<UINT>(info.item.lParam)) {
    case VK_TAB:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        // OnKeyDown moves the focus, so it has to run before OnEditCell, which then opens the cell
        // moved to. If that cell is not editable, OnEditCell returns and no new edit starts. A key
        // not listed, such as Enter, ends the edit without moving on.
        OnKeyDown(static_cast<UINT>(info.item.lParam), 0, 0);
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, CPoint(-1, -1), static_cast<UINT>(info.item.lParam));
        break;
    default:
        break;
    }
    return 0;
}

// Unlike OnEndEditCell this leaves m_idEditCell and the cell's editing flag alone. The editor's
// answer is 1 when the text was accepted, 0 when it is unchanged or the cell is missing, and -1
// when the old text was put back.
LRESULT CGridCtrl::OnInPlaceNumericEnd(const GV_DISPINFO& info) {
    const int nRow = info.item.row;
    const int nCol = info.item.col;
    CGridCellBase* pCell = GetCell(nRow, nCol);
    if (!pCell)
        return 0;
    const CString old = pCell->GetText();
    CString text = info.item.strText;
    if (text == old)
        return 0;
    // A number outside the range keeps the old text; a text that is no number goes on to the owner, whose check
    // refuses it by name (a prefix of it is never taken for the number).
    double value = 0;
    // The limits are compared exactly here, without the tolerance of OnEndEditCell. With limits 1
    // and 100, a typed 250 gives way to the old text, which is then stored and put to the owner as
    // usual, so the answer can be 1 although the number was not taken.
    if (ReadTypedNumber(text, kTypedNumberAnyDecimals, true, &value) &&
        (value > m_fNumericMax || value < m_fNumericMin))
        text = old;
    SetItemText(nRow, nCol, text);
    if (ValidateEdit(nRow, nCol, text) && SendMessageToParent(nRow, nCol, static_cast<int>(GVN_NUMERICEDIT)) >= 0) {
        SetModified(TRUE, nRow, nCol);
        RedrawCell(nRow, nCol);
        return 1;
    }
    SetItemText(nRow, nCol, old);
    return -1;
}
