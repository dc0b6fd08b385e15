#pragma once

// The small records and numbers shared by the grid control, its cells and the windows that host grids:
// cell ids and ranges, the cell description of SetItem, the cell state bits, the notification records and
// codes, and the private messages the grid sends to its owner.

#include "platform/Gdi.h"
#include "platform/Messages.h"
#include "platform/String.h"
#include "platform/Types.h"

// One cell: row and column; -1, -1 is no cell.
class CCellID {
public:
    int row = -1;
    int col = -1;

    CCellID() = default;
    CCellID(int nRow, int nCol) : row(nRow), col(nCol) {}
    // Inside the grid is the grid's business; this only says both parts are set.
    bool IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const CCellID& o) const { return row == o.row && col == o.col; }
    bool operator!=(const CCellID& o) const { return !(*this == o); }
};

// A rectangle of cells by minimum and maximum row and column; -1, -1, -1, -1 is no range.
class CCellRange {
public:
    CCellRange(int nMinRow = -1, int nMinCol = -1, int nMaxRow = -1, int nMaxCol = -1) {
        Set(nMinRow, nMinCol, nMaxRow, nMaxCol);
    }
    void Set(int nMinRow = -1, int nMinCol = -1, int nMaxRow = -1, int nMaxCol = -1) {
        m_nMinRow = nMinRow;
        m_nMinCol = nMinCol;
        m_nMaxRow = nMaxRow;
        m_nMaxCol = nMaxCol;
    }
    bool IsValid() const {
        return m_nMinRow >= 0 && m_nMinCol >= 0 && m_nMaxRow >= 0 && m_nMaxCol >= 0 && m_nMinRow <= m_nMaxRow &&
               m_nMinCol <= m_nMaxCol;
    }
    bool InRange(int row, int col) const {
        return m_nMinRow <= row && row <= m_nMaxRow && m_nMinCol <= col && col <= m_nMaxCol;
    }
    bool InRange(const CCellID& cell) const { return InRange(cell.row, cell.col); }
    int GetMinRow() const { return m_nMinRow; }
    int GetMinCol() const { return m_nMinCol; }
    int GetMaxRow() const { return m_nMaxRow; }
    int GetMaxCol() const { return m_nMaxCol; }
    void SetMinRow(int n) { m_nMinRow = n; }
    void SetMinCol(int n) { m_nMinCol = n; }
    void SetMaxRow(int n) { m_nMaxRow = n; }
    void SetMaxCol(int n) { m_nMaxCol = n; }
    int Count() const { return IsValid() ? (m_nMaxRow - m_nMinRow + 1) * (m_nMaxCol - m_nMinCol + 1) : 0; }
    bool operator==(const CCellRange& o) const {
        return m_nMinRow == o.m_nMinRow && m_nMinCol == o.m_nMinCol && m_nMaxRow == o.m_nMaxRow &&
               m_nMaxCol == o.m_nMaxCol;
    }
    bool operator!=(const CCellRange& o) const { return !(*this == o); }

private:
    int m_nMinRow = -1;
    int m_nMinCol = -1;
    int m_nMaxRow = -1;
    int m_nMaxCol = -1;
};

// Mask bits of GV_ITEM: which fields SetItem applies.
constexpr UINT GVIF_TEXT = 0x0001;
constexpr UINT GVIF_IMAGE = 0x0002;
constexpr UINT GVIF_PARAM = 0x0004;
constexpr UINT GVIF_STATE = 0x0008;
constexpr UINT GVIF_BKCLR = 0x0010;
constexpr UINT GVIF_FGCLR = 0x0020;
constexpr UINT GVIF_FORMAT = 0x0040;
constexpr UINT GVIF_FONT = 0x0080;
constexpr UINT GVIF_MARGIN = 0x0100;

// Cell state bits.
constexpr UINT GVIS_FOCUSED = 0x0001;
constexpr UINT GVIS_SELECTED = 0x0002;
constexpr UINT GVIS_DROPHILITED = 0x0004;
constexpr UINT GVIS_READONLY = 0x0008;
constexpr UINT GVIS_FIXED = 0x0010;
constexpr UINT GVIS_FIXEDROW = 0x0020;
constexpr UINT GVIS_FIXEDCOL = 0x0040;
constexpr UINT GVIS_MODIFIED = 0x0080;
constexpr UINT GVIS_CHECKED = 0x0100;
constexpr UINT GVIS_FOURSTATE = 0x0200;
constexpr UINT GVIS_BTNDISABLED = 0x0400;
constexpr UINT GVIS_HASNOTE = 0x0800;
constexpr UINT GVIS_FLAGGED = 0x1000;

// Grid-line bits (m_nGridLines): 1 lines under the fixed rows, 4 lines under the other rows, 8 lines right
// of the non-fixed columns. A fixed cell reads 1/2 (fixed-row cells) and 4/8 (other fixed cells) as its own
// horizontal/vertical border lines.
constexpr int GVL_NONE = 0;
constexpr int GVL_FIXEDHORZ = 1;
constexpr int GVL_FIXEDVERT = 2;
constexpr int GVL_HORZ = 4;
constexpr int GVL_VERT = 8;
constexpr int GVL_BOTH = 15;

// The "no colour of its own" marker of cells: the default cell's colour applies.
constexpr COLORREF GRID_CLR_DEFAULT = 0xFF000000u;

// The cell description callers fill for SetItem.
struct GV_ITEM {
    int row = 0;
    int col = 0;
    UINT mask = 0;
    UINT nState = 0;
    UINT nFormat = 0;
    int iImage = -1;
    COLORREF crBkClr = GRID_CLR_DEFAULT;
    COLORREF crFgClr = GRID_CLR_DEFAULT;
    LPARAM lParam = 0;
    LOGFONTW lfFont{};
    UINT nMargin = 0;
    CString strText;
};

// WM_NOTIFY records.
struct NM_GRIDVIEW {
    NMHDR hdr;
    int iRow;
    int iColumn;
    DWORD dwValue;
};
struct GV_DISPINFO {
    NMHDR hdr;
    GV_ITEM item;
};

// Notification codes (besides NM_CLICK -2, NM_DBLCLK -3 and NM_RCLICK -5).
constexpr UINT GVN_SELCHANGING = 0u - 100u;
constexpr UINT GVN_SELCHANGED = 0u - 101u;
constexpr UINT GVN_BEGINLABELEDIT = 0u - 175u;
constexpr UINT GVN_ENDLABELEDIT = 0u - 176u;
constexpr UINT GVN_NUMERICEDIT = 0u - 199u;
// A cell's check image was toggled by a click (value: the new checked state).
constexpr UINT GVN_CHECKIMAGE = 1753;

// Private messages to the owner (or parent).
constexpr UINT WM_GRID_FIRSTROWCHANGED = WM_USER + 1; // wParam 1 or 3: the first list row changed
constexpr UINT WM_GRID_SIZED = WM_USER + 105;         // wParam the control id, row-scroll mode
constexpr UINT WM_GRID_HEADERDBLCLK = WM_USER + 993;  // header double-click in row-scroll mode
constexpr UINT WM_GRID_ROWDRAGGED = WM_USER + 994;    // wParam from row, lParam to row
constexpr UINT WM_GRID_COLUMNMOVED = WM_USER + 995;   // columns reordered in row-scroll mode
constexpr UINT WM_GRID_COLUMNWIDTH = WM_USER + 996;   // wParam the column whose width changed
constexpr UINT WM_GRID_HSCROLLINFO = WM_USER + 998;   // wParam points to the horizontal SCROLLINFO
constexpr UINT WM_GRID_VISIBLEROWS = WM_USER + 999;   // wParam points to the visible-row record

// Child control ids inside the grid.
constexpr UINT IDC_GRID_VSCROLL = 5678;
constexpr UINT IDC_GRID_HSCROLL = 5679; // the grid's own horizontal bar (m_bOwnHorzScrollBar)
constexpr UINT IDC_GRID_INPLACE_EDIT = 8;

// Timers of the grid.
// The edit commands the grid handles.
constexpr UINT ID_EDIT_COPY = 57634;
constexpr UINT ID_EDIT_CUT = 57635;
constexpr UINT ID_EDIT_PASTE = 57637;
constexpr UINT ID_EDIT_SELECT_ALL = 57642;

constexpr UINT_PTR GRID_TIMER_CHANGEMARKS = 123;
constexpr UINT_PTR GRID_TIMER_SCROLLREPORT = 124;
constexpr UINT_PTR GRID_TIMER_SIZEREPORT = 125;
constexpr UINT_PTR GRID_TIMER_AUTOSCROLL = 513;
