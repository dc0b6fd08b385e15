#pragma once

// CGridRefresh: one refresh of a live grid (a quote push, a summary recount) after which only what it changed is
// painted again. While it lasts the grid draws nothing. Texts and colours written through it are compared with what
// the cell holds; a change marks the cell. When it ends drawing is back on (as it was before) and the marked cells
// are invalidated, or the whole grid when the refresh changed the number of rows or a column's width, since then
// cells moved. A cell whose look did not change is left alone. Interface thread only.

#include <cstdint>
#include <vector>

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
    // The columns whose texts changed (bit c for column c; from column 64 on none is marked): the ones to size again.
    std::uint64_t ChangedTextColumns() const { return m_nTextColumns; }

private:
    CGridCtrl& m_grid;
    BOOL m_bDrawBefore;
    int m_nRows;
    std::vector<int> m_widths;
    std::vector<CCellID> m_cells;
    std::uint64_t m_nTextColumns = 0;
};
