#pragma once

// CtrlDll::CGridCtrl2: the trade controls library's grid, a thin class over the program's grid control.
// The trade panes and tickets size it, fill it with SetItem (format 0x8025), colour and font its cells, and
// style it with the theme (GridSkin.h). Beside the cells it keeps the trade lists' cell extras (a picture, the
// pair of arrow pictures with their selector, the mouse-over picture, the click frame, two user numbers); they
// travel with their cell when rows move and go with it. Interface thread only.
//
// How the extras show, drawn over the cell after its text:
// - the cell picture (SetCellImage: picture resource, frames in its strip, frame shown counted from 1) centred in
//   the cell; while the mouse is over the cell a strip of three frames or more shows its third (hover) frame;
// - the arrow pair (SetCellTextLeftRightImage) at the cell's right end: the first picture while the selector
//   (SetCellProductStatusEnable) is 1, the second while it is 0, none before it is set;
// - while the mouse is over the cell: the grid's bitmap (m_pBitmap, magenta keyed) at the cell's right end when
//   the cell shows the mouse-over picture, and a one-pixel frame in the cell's click-frame colour.
// The cell of the last column of a data row is the row's button: a click on it (button down and up on that
// cell) also sends GVN_CELLBUTTON with the row and column, after NM_CLICK.
// Cell tips: while the mouse moves into a cell inside an enabled entry of m_listCellTips the grid posts
// WM_GRID_CELLTIP_ENTER to its parent, and WM_GRID_CELLTIP_LEAVE when it leaves that range or the grid.

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Gdi.h"
#include "tradectrl/ImageObj.h"
#include "ui/grid/GridCtrl.h"

namespace CtrlDll {

typedef GV_ITEM _GV_ITEM;

// Notification of a cell button (the trade lists' cancel and close buttons), sent like NM_CLICK.
constexpr int GVN_CELLBUTTON = 2126;
// Posted to the parent when the mouse enters or leaves the cells of an enabled cell tip (wParam, lParam 0).
constexpr UINT WM_GRID_CELLTIP_ENTER = WM_USER + 1110;
constexpr UINT WM_GRID_CELLTIP_LEAVE = WM_USER + 1111;

// One entry of a grid's cell-tip list: the rows and columns it covers (a last row or column of -1: the grid's
// last) and its text.
struct GridCellTip {
    BOOL bEnable = TRUE;
    int nRowFrom = 1, nRowTo = -1;
    int nColFrom = 0, nColTo = -1;
    CString strText;
};

// The trade lists' extras of one cell.
struct GridCellExtras {
    UINT nImage = 0; // picture resource of SetCellImage, 0 none
    int nImageArg1 = 0;
    int nImageArg2 = 0;
    UINT nLeftImage = 0; // the arrow pair of SetCellTextLeftRightImage, 0 none
    UINT nRightImage = 0;
    int nStatusEnable = -1; // which arrow the pair shows: 1 or 0; -1 never set
    int nMouseMoveShowPic = 0;
    COLORREF crFrame = GRID_CLR_DEFAULT; // mouse-on-and-click frame, default none
    int nUserData[2] = {0, 0};
    bool bUserData = false;
};

class CGridCtrl2 : public CGridCtrl {
public:
    // The trade lists' owners keep no horizontal scroll bar of their own: columns wider than the grid are reached
    // through the grid's own bar, shown along its bottom while they do not fit. The lists repaint the cells their
    // refreshes mark (CGridRefresh), never by comparing painted looks: their paints keep none.
    CGridCtrl2(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0)
        : CGridCtrl(nRows, nCols, nFixedRows, nFixedCols) {
        m_bOwnHorzScrollBar = TRUE;
        SetKeepPaintedLooks(false);
    }

    // Sizes every shown column to its contents (the rows chosen by the style, 0 for the grid's own), then
    // gives each nExtra more pixels.
    void AutoSizeColumns(UINT nAutoSizeStyle = 0, int nExtra = 0);
    // The same for the columns whose bit is set in nColumns (bit c for column c; the columns from 64 on are
    // always sized).
    void AutoSizeColumns(UINT nAutoSizeStyle, int nExtra, std::uint64_t nColumns);
    // Searches from the item's row (0: the first row) for a row whose cell in the item's column has the item's
    // text: TRUE with item->row set to it, FALSE when none has.
    BOOL FindItem(_GV_ITEM* pItem) const;
    // Drawing off or on; turning it on with bResetScrollBars also lays the scroll bars out again and repaints.
    void SetRedraw(BOOL bAllowDraw, BOOL bResetScrollBars = FALSE);
    BOOL SetCellImage(int nRow, int nCol, UINT nImage, int nArg1, int nArg2);
    BOOL SetCellTextLeftRightImage(int nRow, int nCol, UINT nLeftImage, UINT nRightImage, UINT nThirdImage = 0);
    BOOL SetCellProductStatusEnable(int nRow, int nCol, int nEnable);
    BOOL SetCellMouseMoveShowPic(int nRow, int nCol, int nShow);
    BOOL SetItemMouseOnAndClickFrame(int nRow, int nCol, COLORREF crFrame);
    BOOL SetItemUserData(int nRow, int nCol, int nData1, int nData2);
    // The cell's text colour (0 without a cell).
    COLORREF GetItemFgColour(int nRow, int nCol) const;
    // The extras of a cell, or null when it has none.
    const GridCellExtras* GetCellExtras(int nRow, int nCol) const;

    // The cell under the mouse (row and column -1 when none).
    CCellID GetHoverCell() const { return m_cellHover; }
    // The cell-tip entry covering a cell, or -1.
    int FindCellTip(int nRow, int nCol) const;

    // The bitmap the owner gives the grid for its theme (not owned): the mouse-over picture.
    CBitmap* m_pBitmap = nullptr;
    // The cell tips (see the top of this file).
    std::vector<GridCellTip> m_listCellTips;

    ~CGridCtrl2() override;

protected:
    void DestroyCell(int nRow, int nCol) override;
    void DrawCellExtras(CDC* pDC, int nRow, int nCol, const CRect& rect) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;

private:
    GridCellExtras* Extras(int nRow, int nCol);
    // A picture resource cut into nFrames, loaded once.
    CImageObj* Picture(UINT nImage, int nFrames);
    void SetHoverCell(const CCellID& cell);
    std::unordered_map<const CGridCellBase*, GridCellExtras> m_mapExtras;
    std::map<std::pair<UINT, int>, std::unique_ptr<CImageObj>> m_mapPictures;
    CCellID m_cellHover;
    int m_nTipShown = -1; // the cell-tip entry the mouse is in, -1 none
};

} // namespace CtrlDll
