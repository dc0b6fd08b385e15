#pragma once

// CGridRefresh: one refresh of a live grid (a quote push, a summary recount) after which only what it changed is
// painted again. While it lasts the grid draws nothing. Texts and colours written through it are compared with what
// the cell holds; a change marks the cell. When it ends drawing is back on (as it was before) and the marked cells
// are invalidated; when a column's width changed, what lies from that column's left edge rightwards moved and is
// invalidated too; the whole grid when the number of rows or columns changed or the grid scrolled. A cell whose look
// did not change is left alone. Interface thread only.

#include <cstdint>
#include <vector>

#include "platform/DC.h"
#include "ui/grid/GridCtrl.h"

class CGridRefresh {
public:
    explicit CGridRefresh(CGridCtrl& grid);
    ~CGridRefresh();
    CGridRefresh(const CGridRefresh&) = delete;
    CGridRefresh& operator=(const CGridRefresh&) = delete;

    // The cell's text (as SetItemText writes it); true when it changed.
    bool SetText(int row, int col, const CString& text);
    void SetTextColour(int row, int col, COLORREF colour);
    void SetBackColour(int row, int col, COLORREF colour);
    void SetSelectedBackColour(int row, int col, COLORREF colour);
    // A cell changed by other means.
    void MarkChanged(int row, int col);
    // The columns (bit c for column c) in which a changed text measures otherwise than the text it replaced: the
    // only ones whose width a sizing could change, since a column's width follows from its cells' extents. From
    // column 64 on none is marked (a sizing of chosen columns sizes those always).
    std::uint64_t ColumnsToSize() const { return m_nSizeColumns; }

private:
    // The cell's extent as a sizing of its column measures it.
    int Extent(CGridCellBase& cell);
    // True when the text replacing the cell's differs from it only in digits at the same places and the cell's font
    // draws every digit, alone and beside another, as wide as any other: the extent stays, nothing to measure (a
    // price or a profit that moved by a few points).
    bool SameExtentByDigits(CGridCellBase& cell, const CString& text);
    bool DigitsOfOneWidth(CFont& font, const LOGFONTW& logFont);

    CGridCtrl& m_grid;
    BOOL m_bDrawBefore;
    int m_nRows;
    std::vector<int> m_widths;
    CRect m_client;      // the grid's client area when the refresh began
    CCellID m_firstCell; // the top-left visible non-fixed cell then (moves when the grid scrolls)
    std::vector<CCellID> m_cells;
    std::uint64_t m_nSizeColumns = 0;
    CDC m_measureDC; // made at the first measure
    HFONT m_hDigitsFont = nullptr; // the font last asked whether its digits are of one width, and the answer
    bool m_bDigitsOneWidth = false;
};
