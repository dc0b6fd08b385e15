#include "trade/panes/GridRefresh.h"

#include "ui/grid/GridCell.h"

CGridRefresh::CGridRefresh(CGridCtrl& grid)
    : m_grid(grid), m_bDrawBefore(grid.m_bAllowDraw), m_nRows(grid.GetRowCount()) {
    m_widths.reserve(static_cast<std::size_t>(grid.GetColumnCount()));
    for (int col = 0; col < grid.GetColumnCount(); ++col)
        m_widths.push_back(grid.GetColumnWidth(col));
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
    for (const CCellID& cell : m_cells)
        m_grid.InvalidateCellRect(cell.row, cell.col);
}

void CGridRefresh::MarkChanged(int row, int col) {
    // A cell marked twice is invalidated twice, which does no harm; the usual repeat (text, then colour) is caught.
    if (m_cells.empty() || m_cells.back() != CCellID(row, col))
        m_cells.emplace_back(row, col);
}

bool CGridRefresh::SetText(int row, int col, const CString& text) {
    const CGridCellBase* cell = m_grid.GetCell(row, col);
    // The grid may rewrite a text as it stores it; such a text then counts as changed on every write.
    if (!cell || cell->GetText() == text)
        return false;
    m_grid.SetItemText(row, col, text);
    if (col < 64)
        m_nTextColumns |= std::uint64_t{1} << col;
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
