/*
 * Dresses grids in the colours of the current theme, with row 0 as the header throughout.
 * SetupGrid and SetupGridColumns size a grid, load its header texts and colour it, while the two
 * ApplyGridSkin functions only recolour what is already there. Colours are looked up on each call
 * and handed over as plain values, so after a theme change the recolouring has to be called again.
 */
#include "ui/grid/GridSkin.h"

#include "textres/TextRes.h"
#include "ui/skin/BaseSkinDialog.h"
#include "core/ColorManager.h"

namespace {
// Theme entries of the styled grids.
constexpr int kGridBack = 94;
constexpr int kHeaderBack = 95;
constexpr int kHeaderText = 96;
constexpr int kOddRowBack = 97;
constexpr int kBodyText = 98;
constexpr int kGridLines = 99;
constexpr int kSelectedBack = 100;
constexpr int kSetupBodyText = 101;
constexpr UINT kHeaderFormat = 0x8025; // centred, single line, vertically centred, end ellipsis
constexpr int kSetupRowHeight = 30;
constexpr int kAutoSizeExtra = 20;

COLORREF Theme(int nIndex) {
    CColorManager* pColors = CColorManager::GetInstance();
    // Without a colour manager each entry comes out as 0, which is black.
    return pColors ? pColors->GetColor(nIndex) : 0;
}

// The option members a styled grid starts with: a read-only list whose rows keep their height.
void SetListOptions(CtrlDll::CGridCtrl2* pGrid) {
    pGrid->m_bEditable = FALSE;
    pGrid->m_bAllowRowResize = FALSE;
    pGrid->m_bTitleTips = FALSE;
    pGrid->m_crGridBkColour = Theme(kGridBack);
}

// Stops at the first step the grid refuses. The header is one of the nRows rows, so a body of five
// rows needs nRows 6.
BOOL SizeGrid(CtrlDll::CGridCtrl2* pGrid, int nRows, int nCols) {
    return pGrid->SetRowCount(nRows) && pGrid->SetColumnCount(nCols) && pGrid->SetFixedRowCount(1) &&
           pGrid->SetFixedColumnCount(0);
}

void SetHeader(CtrlDll::CGridCtrl2* pGrid, int nCol, UINT nTextId) {
    CtrlDll::_GV_ITEM item;
    item.row = 0;
    item.col = nCol;
    item.mask = GVIF_TEXT | GVIF_FORMAT;
    item.nFormat = kHeaderFormat;
    item.strText = CTextRes::GetInstance()->LoadStringW(nTextId);
    pGrid->SetItem(&item);
}

// Colours all cells again. nKeepTextCol names a column whose body cells keep their text colour,
// though they still get background, font and selection colour; -1 matches no column.
void Recolour(CtrlDll::CGridCtrl2* pGrid, int nKeepTextCol) {
    pGrid->m_crGridBkColour = Theme(kGridBack);
    for (int row = 0; row < pGrid->GetRowCount(); ++row) {
        for (int col = 0; col < pGrid->GetColumnCount(); ++col) {
            if (row == 0) {
                pGrid->SetItemBkColour(row, col, Theme(kHeaderBack));
                pGrid->SetItemFgColour(row, col, Theme(kHeaderText));
                continue;
            }
            // Body rows alternate: rows 1, 3 and 5 take the odd-row colour, rows 2, 4 and 6 share
            // the header's background.
            pGrid->SetItemBkColour(row, col, Theme(row % 2 == 0 ? kHeaderBack : kOddRowBack));
            pGrid->SetItemFont(row, col, &GetSkinGdiObjects().cellLogFont);
            pGrid->SetItemSelectedBkColour(row, col, Theme(kSelectedBack));
            if (col != nKeepTextCol)
                pGrid->SetItemFgColour(row, col, Theme(kBodyText));
        }
    }
    pGrid->m_crGridLineColour = Theme(kGridLines);
    pGrid->AutoSizeColumns(0, kAutoSizeExtra);
    if (pGrid->GetSafeHwnd())
        pGrid->Invalidate();
}
} // namespace

void SetupGrid(CtrlDll::CGridCtrl2* pGrid, int nRows, int nCols, UINT nFirstTextId) {
    if (!pGrid)
        return;
    SetListOptions(pGrid);
    // A refused size leaves the options changed but the grid without header texts.
    if (!SizeGrid(pGrid, nRows, nCols))
        return;
    // Text ids go up in steps of three: a first id of 100 gives 100, 103 and 106 for three
    // columns.
    for (int col = 0; col < nCols; ++col)
        SetHeader(pGrid, col, nFirstTextId + 3 * static_cast<UINT>(col));
    for (int row = 0; row < pGrid->GetRowCount(); ++row) {
        for (int col = 0; col < nCols; ++col) {
            if (row == 0) {
                pGrid->SetItemBkColour(row, col, Theme(kHeaderBack));
                pGrid->SetItemFgColour(row, col, Theme(kHeaderText));
            } else {
                // All body rows start with one background; the alternating colours come only with
                // Recolour.
                pGrid->SetItemBkColour(row, col, Theme(kOddRowBack));
                pGrid->SetItemFgColour(row, col, Theme(kSetupBodyText));
            }
            pGrid->SetItemFont(row, col, &GetSkinGdiObjects().cellLogFont);
        }
        pGrid->SetRowHeight(row, kSetupRowHeight);
    }
    pGrid->m_crGridLineColour = Theme(kGridLines);
    // Comes after texts and fonts, on which the column widths depend.
    pGrid->AutoSizeColumns(0, kAutoSizeExtra);
}

// For headers whose text ids follow no fixed step: pTextIds must hold nCols entries and may be
// null only when there are no columns. Just the header row is styled, as the body is still empty.
void SetupGridColumns(CtrlDll::CGridCtrl2* pGrid, int nCols, const UINT* pTextIds) {
    if (!pGrid || (nCols > 0 && !pTextIds))
        return;
    SetListOptions(pGrid);
    if (!SizeGrid(pGrid, 0, nCols))
        return;
    for (int col = 0; col < nCols; ++col)
        SetHeader(pGrid, col, pTextIds[col]);
    for (int col = 0; col < nCols; ++col) {
        pGrid->SetItemBkColour(0, col, Theme(kHeaderBack));
        pGrid->SetItemFgColour(0, col, Theme(kHeaderText));
        pGrid->SetItemFont(0, col, &GetSkinGdiObjects().cellLogFont);
    }
    pGrid->SetRowHeight(0, kSetupRowHeight);
    pGrid->m_crGridLineColour = Theme(kGridLines);
    pGrid->AutoSizeColumns(0, kAutoSizeExtra);
    if (pGrid->GetSafeHwnd())
        pGrid->Invalidate();
}

void ApplyGridSkin(CtrlDll::CGridCtrl2* pGrid, int nFlag) {
    // A non-zero flag keeps the text colour of column 4, the fifth column; zero recolours the text
    // of all columns.
    if (pGrid)
        Recolour(pGrid, nFlag ? 4 : -1);
}

void ApplyGridSkinExceptColumn(CtrlDll::CGridCtrl2* pGrid, int nCol) {
    if (pGrid)
        Recolour(pGrid, nCol);
}
