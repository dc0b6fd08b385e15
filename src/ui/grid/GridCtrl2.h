#pragma once

// CtrlDll::CGridCtrl2: the trade controls library's grid, a thin class over the program's grid control.
// The trade panes and tickets size it, fill it with SetItem (format 0x8025), colour and font its cells, and
// style it with the theme (GridSkin.h). Beside the cells it keeps the trade lists' cell extras (a picture, the
// pair of arrow pictures with their selector, the mouse-over picture, the click frame, two user numbers); they
// travel with their cell when rows move and go with it. Interface thread only.

#include <unordered_map>

#include "platform/Gdi.h"
#include "ui/grid/GridCtrl.h"

namespace CtrlDll {

typedef GV_ITEM _GV_ITEM;

// Notification of a cell button (the trade lists' cancel and close buttons), sent like NM_CLICK.
constexpr int GVN_CELLBUTTON = 2126;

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
    CGridCtrl2(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0)
        : CGridCtrl(nRows, nCols, nFixedRows, nFixedCols) {}

    // Sizes every shown column to its contents (the rows chosen by the style, 0 for the grid's own), then
    // gives each nExtra more pixels.
    void AutoSizeColumns(UINT nAutoSizeStyle = 0, int nExtra = 0);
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

    // The bitmap the owner gives the grid for its theme (not owned).
    CBitmap* m_pBitmap = nullptr;

protected:
    void DestroyCell(int nRow, int nCol) override;

private:
    GridCellExtras* Extras(int nRow, int nCol);
    std::unordered_map<const CGridCellBase*, GridCellExtras> m_mapExtras;
};

} // namespace CtrlDll
