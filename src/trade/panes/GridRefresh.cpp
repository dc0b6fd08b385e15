#include "trade/panes/GridRefresh.h"

#include <utility>
#include <vector>

#include "ui/grid/GridCell.h"

CGridRefresh::CGridRefresh(CGridCtrl& grid)
    : m_grid(grid), m_bDrawBefore(grid.m_bAllowDraw), m_nRows(grid.GetRowCount()) {
    m_widths.reserve(static_cast<std::size_t>(grid.GetColumnCount()));
    for (int col = 0; col < grid.GetColumnCount(); ++col)
        m_widths.push_back(grid.GetColumnWidth(col));
    m_cells.reserve(32); // a push changes a few cells in each of its rows
    if (grid.GetSafeHwnd()) {
        grid.GetClientRect(&m_client);
        m_firstCell = grid.GetTopleftNonFixedCell(TRUE);
    }
    m_grid.m_bAllowDraw = FALSE;
}

CGridRefresh::~CGridRefresh() {
    m_grid.m_bAllowDraw = m_bDrawBefore;
    // Drawing was off already: whoever turned it off repaints.
    if (!m_bDrawBefore || !m_grid.GetSafeHwnd())
        return;
    if (m_grid.GetRowCount() != m_nRows || m_grid.GetColumnCount() != static_cast<int>(m_widths.size())) {
        m_grid.ResetScrollBars();
        m_grid.Invalidate();
        return;
    }
    int firstMoved = -1; // the first column whose width changed
    for (int col = 0; firstMoved < 0 && col < m_grid.GetColumnCount(); ++col)
        if (m_grid.GetColumnWidth(col) != m_widths[static_cast<std::size_t>(col)])
            firstMoved = col;
    if (firstMoved >= 0) {
        m_grid.ResetScrollBars();
        // The columns left of it kept their places unless the grid scrolled or its client area changed (a scroll bar
        // came or went); a group-header cell may span the column's edge: then the whole grid.
        CRect client;
        m_grid.GetClientRect(&client);
        CRect column;
        const int row = m_grid.GetFixedRowCount() > 0 ? 0 : m_firstCell.row;
        if (client != m_client || m_grid.GetTopleftNonFixedCell(TRUE) != m_firstCell || m_grid.m_nHeaderMarkRow > 0 ||
            !m_grid.GetCellRect(row, firstMoved, &column)) {
            m_grid.Invalidate();
            return;
        }
        const CRect moved(column.left, client.top, client.right, client.bottom);
        m_grid.InvalidateRect(&moved, TRUE);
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

namespace {

bool SameFont(const LOGFONTW& a, const LOGFONTW& b) {
    if (a.lfHeight != b.lfHeight || a.lfWidth != b.lfWidth || a.lfEscapement != b.lfEscapement ||
        a.lfWeight != b.lfWeight || a.lfItalic != b.lfItalic)
        return false;
    for (int i = 0; i < LF_FACESIZE; ++i) {
        if (a.lfFaceName[i] != b.lfFaceName[i])
            return false;
        if (a.lfFaceName[i] == u'\0')
            break;
    }
    return true;
}

} // namespace

bool CGridRefresh::DigitsOfOneWidth(CFont& font, const LOGFONTW& logFont) {
    // Measured once for each font the grids use, over the program's run (a handful of fonts).
    static std::vector<std::pair<LOGFONTW, bool>> s_fonts;
    for (const auto& [known, bOneWidth] : s_fonts)
        if (SameFont(known, logFont))
            return bOneWidth;
    if (!m_measureDC.GetSafeHdc())
        m_measureDC.CreateCompatibleDC(nullptr);
    if (!m_measureDC.GetSafeHdc())
        return false; // measured another time
    CFont* old = m_measureDC.SelectObject(&font);
    const LONG one = m_measureDC.GetTextExtent(u"0", 1).cx;
    bool bOneWidth = one > 0;
    for (char16_t a = u'0'; bOneWidth && a <= u'9'; ++a)
        for (char16_t b = u'0'; bOneWidth && b <= u'9'; ++b) {
            const char16_t pair[] = {a, b};
            bOneWidth = m_measureDC.GetTextExtent(&a, 1).cx == one && m_measureDC.GetTextExtent(pair, 2).cx == 2 * one;
        }
    m_measureDC.SelectObject(old);
    s_fonts.emplace_back(logFont, bOneWidth);
    return bOneWidth;
}

bool CGridRefresh::SameExtentByDigits(CGridCellBase& cell, const CString& text) {
    if (!cell.DiffersOnlyInDigits(text))
        return false;
    CFont* font = cell.GetFontObject();
    if (!font || !font->GetSafeHandle())
        return false;
    // The cells of a refresh mostly share one font: its answer is kept for the refresh (a handle names one font while
    // it lives, and the grid's fonts outlive the refresh).
    if (font->GetSafeHandle() == m_hDigitsFont)
        return m_bDigitsOneWidth;
    const LOGFONTW* logFont = cell.GetFont();
    if (!logFont)
        return false;
    const bool bOneWidth = DigitsOfOneWidth(*font, *logFont);
    m_hDigitsFont = static_cast<HFONT>(font->GetSafeHandle());
    m_bDigitsOneWidth = bOneWidth;
    return bOneWidth;
}

bool CGridRefresh::SetText(int row, int col, const CString& text) {
    CGridCellBase* cell = m_grid.GetCell(row, col);
    // The grid may rewrite a text as it stores it; such a text then counts as changed on every write.
    if (!cell || cell->HasText(text))
        return false;
    const std::uint64_t bit = col < 64 ? std::uint64_t{1} << col : 0;
    // A text measuring as the one it replaces keeps that one's measure: the next sizing of its column need not
    // measure it again.
    const bool bSameExtent = SameExtentByDigits(*cell, text);
    const bool bMeasure = bit && !(m_nSizeColumns & bit) && !bSameExtent;
    const int before = bMeasure ? Extent(*cell) : 0;
    const CGridCellBase::KeptTextExtent kept = cell->GetKeptTextExtent();
    m_grid.SetItemText(row, col, text);
    if (bSameExtent && cell->HasText(text))
        cell->SetKeptTextExtent(kept);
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
