#include "trade/panes/GridRefresh.h"

#include <utility>

#include "ui/grid/GridCell.h"

CGridRefresh::CGridRefresh(CGridCtrl& grid)
    : m_grid(grid), m_bDrawBefore(grid.m_bAllowDraw), m_nRows(grid.GetRowCount()) {
    m_widths.reserve(static_cast<std::size_t>(grid.GetColumnCount()));
    for (int col = 0; col < grid.GetColumnCount(); ++col)
        m_widths.push_back(grid.GetColumnWidth(col));
    m_cells.reserve(32); // a push changes a few cells in each of its rows
    m_grid.m_bAllowDraw = FALSE;
}

CGridRefresh::~CGridRefresh() {
    m_grid.m_bAllowDraw = m_bDrawBefore;
    // Drawing was off already: whoever turned it off repaints.
    if (!m_bDrawBefore || !m_grid.GetSafeHwnd())
        return;
    bool bMoved = m_grid.GetRowCount() != m_nRows ||
                  m_grid.GetColumnCount() != static_cast<int>(m_widths.size());
    for (int col = 0; !bMoved && col < m_grid.GetColumnCount(); ++col)
        bMoved = m_grid.GetColumnWidth(col) != m_widths[static_cast<std::size_t>(col)];
    if (bMoved) {
        m_grid.ResetScrollBars();
        m_grid.Invalidate();
        return;
    }
    m_grid.InvalidateCells(std::move(m_cells));
}

void CGridRefresh::MarkChanged(int row, int col) {
    // Repeats are dropped when the cells are invalidated; the usual one (text, then colour) is not even kept.
    if (m_cells.empty() || m_cells.back() != CCellID(row, col))
        m_cells.emplace_back(row, col);
}

int CGridRefresh::Extent(CGridCellBase& cell) {
    if (!m_measureDC.GetSafeHdc())
        m_measureDC.CreateCompatibleDC(nullptr);
    return cell.GetCellExtent(m_measureDC.GetSafeHdc() ? &m_measureDC : nullptr).cx;
}

bool CGridRefresh::SetText(int row, int col, const CString& text) {
    CGridCellBase* cell = m_grid.GetCell(row, col);
    // The grid may rewrite a text as it stores it; such a text then counts as changed on every write.
    if (!cell || cell->HasText(text))
        return false;
    const std::uint64_t bit = col < 64 ? std::uint64_t{1} << col : 0;
    const bool bMeasure = bit && !(m_nSizeColumns & bit);
    const int before = bMeasure ? Extent(*cell) : 0;
    m_grid.SetItemText(row, col, text);
    if (bMeasure && Extent(*cell) != before)
        m_nSizeColumns |= bit;
    MarkChanged(row, col);
    return true;
}

void CGridRefresh::SetTextColour(int row, int col, COLORREF colour) {
    CGridCellBase* cell = m_grid.GetCell(row, col);
    if (!cell || cell->GetTextClr() == colour)
        return;
    cell->SetTextClr(colour);
    MarkChanged(row, col);
}

void CGridRefresh::SetBackColour(int row, int col, COLORREF colour) {
    CGridCellBase* cell = m_grid.GetCell(row, col);
    if (!cell || cell->GetBackClr() == colour)
        return;
    cell->SetBackClr(colour);
    MarkChanged(row, col);
}

void CGridRefresh::SetSelectedBackColour(int row, int col, COLORREF colour) {
    CGridCellBase* cell = m_grid.GetCell(row, col);
    if (!cell || cell->GetSelBackClr() == colour)
        return;
    cell->SetSelBackClr(colour);
    MarkChanged(row, col);
}
