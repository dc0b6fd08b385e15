#include "ui/grid/GridCtrl2.h"

namespace CtrlDll {

void CGridCtrl2::AutoSizeColumns(UINT nAutoSizeStyle, int nExtra) {
    for (int col = 0; col < GetColumnCount(); ++col) {
        if (GetColumnWidth(col) <= 0)
            continue;
        AutoSizeColumn(col, nAutoSizeStyle, FALSE);
        SetColumnWidth(col, GetColumnWidth(col) + nExtra);
    }
    ResetScrollBars();
}

BOOL CGridCtrl2::FindItem(_GV_ITEM* pItem) const {
    if (!pItem || pItem->col < 0 || pItem->col >= GetColumnCount())
        return FALSE;
    for (int row = pItem->row < 0 ? 0 : pItem->row; row < GetRowCount(); ++row) {
        if (GetItemText(row, pItem->col) == pItem->strText) {
            pItem->row = row;
            return TRUE;
        }
    }
    return FALSE;
}

void CGridCtrl2::SetRedraw(BOOL bAllowDraw, BOOL bResetScrollBars) {
    m_bAllowDraw = bAllowDraw;
    if (!bAllowDraw || !GetSafeHwnd())
        return;
    if (bResetScrollBars)
        ResetScrollBars();
    Invalidate();
}

GridCellExtras* CGridCtrl2::Extras(int nRow, int nCol) {
    const CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? &m_mapExtras[pCell] : nullptr;
}

COLORREF CGridCtrl2::GetItemFgColour(int nRow, int nCol) const {
    const CGridCellBase* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->GetTextClr() : 0;
}

const GridCellExtras* CGridCtrl2::GetCellExtras(int nRow, int nCol) const {
    const auto it = m_mapExtras.find(GetCell(nRow, nCol));
    return it == m_mapExtras.end() ? nullptr : &it->second;
}

BOOL CGridCtrl2::SetCellImage(int nRow, int nCol, UINT nImage, int nArg1, int nArg2) {
    GridCellExtras* pExtras = Extras(nRow, nCol);
    if (!pExtras)
        return FALSE;
    pExtras->nImage = nImage;
    pExtras->nImageArg1 = nArg1;
    pExtras->nImageArg2 = nArg2;
    return TRUE;
}

BOOL CGridCtrl2::SetCellTextLeftRightImage(int nRow, int nCol, UINT nLeftImage, UINT nRightImage, UINT) {
    GridCellExtras* pExtras = Extras(nRow, nCol);
    if (!pExtras)
        return FALSE;
    pExtras->nLeftImage = nLeftImage;
    pExtras->nRightImage = nRightImage;
    return TRUE;
}

BOOL CGridCtrl2::SetCellProductStatusEnable(int nRow, int nCol, int nEnable) {
    GridCellExtras* pExtras = Extras(nRow, nCol);
    if (!pExtras)
        return FALSE;
    pExtras->nStatusEnable = nEnable;
    return TRUE;
}

BOOL CGridCtrl2::SetCellMouseMoveShowPic(int nRow, int nCol, int nShow) {
    GridCellExtras* pExtras = Extras(nRow, nCol);
    if (!pExtras)
        return FALSE;
    pExtras->nMouseMoveShowPic = nShow;
    return TRUE;
}

BOOL CGridCtrl2::SetItemMouseOnAndClickFrame(int nRow, int nCol, COLORREF crFrame) {
    GridCellExtras* pExtras = Extras(nRow, nCol);
    if (!pExtras)
        return FALSE;
    pExtras->crFrame = crFrame;
    return TRUE;
}

BOOL CGridCtrl2::SetItemUserData(int nRow, int nCol, int nData1, int nData2) {
    GridCellExtras* pExtras = Extras(nRow, nCol);
    if (!pExtras)
        return FALSE;
    pExtras->nUserData[0] = nData1;
    pExtras->nUserData[1] = nData2;
    pExtras->bUserData = true;
    return TRUE;
}

void CGridCtrl2::DestroyCell(int nRow, int nCol) {
    m_mapExtras.erase(GetCell(nRow, nCol));
    CGridCtrl::DestroyCell(nRow, nCol);
}

} // namespace CtrlDll
