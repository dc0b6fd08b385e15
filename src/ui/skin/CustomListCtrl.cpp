#include "ui/skin/CustomListCtrl.h"

namespace {

constexpr COLORREF kOddText = RGB(0, 128, 255);
constexpr COLORREF kOddBack = RGB(227, 227, 227);
constexpr COLORREF kEvenText = RGB(128, 15, 12);
constexpr COLORREF kEvenBack = RGB(227, 241, 238);
constexpr UINT LVIS_DROPHILITED = 0x0008;

} // namespace

BOOL CCustomListCtrl::GetCellRects(const RECT& rcRow, int nColumn, RECT& rcIcon, RECT& rcLabel) const {
    if (nColumn < 0 || nColumn >= GetColumnCount())
        return FALSE;
    int left = rcRow.left;
    for (int c = 0; c < nColumn; ++c)
        left += GetColumnWidth(c);
    rcIcon = RECT{left, rcRow.top, left, rcRow.bottom};
    rcLabel = RECT{left, rcRow.top, left + GetColumnWidth(nColumn), rcRow.bottom};
    return TRUE;
}

void CCustomListCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (!lpDrawItemStruct)
        return;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (!pDC)
        return;
    const int row = static_cast<int>(lpDrawItemStruct->itemID);
    const UINT state = GetItemState(row, LVIS_FOCUSED | LVIS_SELECTED | LVIS_DROPHILITED);
    const bool highlighted = (state & LVIS_DROPHILITED) ||
                             ((state & LVIS_SELECTED) && (GetFocus() == this || (GetStyle() & LVS_SHOWSELALWAYS)));
    const CRect rcRow(lpDrawItemStruct->rcItem);
    pDC->SetBkMode(TRANSPARENT);
    if (highlighted) {
        pDC->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        pDC->SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
        pDC->FillSolidRect(&rcRow, GetSysColor(COLOR_HIGHLIGHT));
    } else {
        const bool odd = (row % 2) != 0;
        pDC->SetTextColor(odd ? kOddText : kEvenText);
        pDC->SetBkColor(odd ? kOddBack : kEvenBack);
        pDC->FillSolidRect(&rcRow, odd ? kOddBack : kEvenBack);
    }
    if (!(lpDrawItemStruct->itemAction & ODA_DRAWENTIRE))
        return;
    for (int column = 0; column < kMaxDrawnColumns; ++column) {
        RECT rcIcon{};
        RECT rcLabel{};
        if (!GetCellRects(rcRow, column, rcIcon, rcLabel))
            continue;
        rcLabel.right -= 1;
        pDC->DrawText(GetItemText(row, column), &rcLabel, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}
