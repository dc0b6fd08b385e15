#pragma once

// CtrlDll::CGridCtrl2: the trade controls library's grid, a thin class over the program's grid control.
// The trade panes and tickets size it, fill it with SetItem (format 0x8025), colour and font its cells, and
// style it with the theme (GridSkin.h).

#include "ui/grid/GridCtrl.h"

namespace CtrlDll {

typedef GV_ITEM _GV_ITEM;

class CGridCtrl2 : public CGridCtrl {
public:
    CGridCtrl2(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0)
        : CGridCtrl(nRows, nCols, nFixedRows, nFixedCols) {}

    // Sizes every shown column to its contents (the rows chosen by the style, 0 for the grid's own), then
    // gives each nExtra more pixels.
    void AutoSizeColumns(UINT nAutoSizeStyle = 0, int nExtra = 0);
};

} // namespace CtrlDll
