#pragma once

// Styling of the trade controls' grids with the colours of the current theme: a titled grid with its header
// row, a header-only grid, and re-colouring after a theme switch. Body cells take the shared skin objects'
// cell font (InitSkinGdiObjects).

#include "platform/Types.h"
#include "ui/grid/GridCtrl2.h"

// Rows x columns with one header row whose texts are the text numbers nFirstTextId, +3, +6, ...
void SetupGrid(CtrlDll::CGridCtrl2* pGrid, int nRows, int nCols, UINT nFirstTextId);
// A header row only, its texts from the numbers of pTextIds (nCols of them).
void SetupGridColumns(CtrlDll::CGridCtrl2* pGrid, int nCols, const UINT* pTextIds);
// Re-colours the grid; with nFlag set the text colour of column 4 is left alone.
void ApplyGridSkin(CtrlDll::CGridCtrl2* pGrid, int nFlag);
// The same, leaving the text colour of the column alone.
void ApplyGridSkinExceptColumn(CtrlDll::CGridCtrl2* pGrid, int nCol);
