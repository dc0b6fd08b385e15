/*
 * Paints one row per call, taking its state from the list itself and not from the draw request.
 * The background is filled before the cells, since a later fill would cover their text.
 */
#include "ui/skin/CustomListCtrl.h"

namespace {

constexpr COLORREF kOddText = RGB(0, 128, 255);
constexpr COLORREF kOddBack = RGB(227, 227, 227);
constexpr COLORREF kEvenText = RGB(128, 15, 12);
constexpr COLORREF kEvenBack = RGB(227, 241, 238);

} // namespace

void CCustomListCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (!lpDrawItemStruct)
        return;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (!pDC)
        return;
    const int row = static_cast<int>(lpDrawItemStruct->itemID);
    const UINT state = GetItemState(row, LVIS_FOCUSED | LVIS_SELECTED | LVIS_DROPHILITED);
    // A drop target is highlighted in any case, a selected row only while the list has the focus
    // or carries LVS_SHOWSELALWAYS; otherwise it keeps its stripe.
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
        CRect rcIcon;
        CRect rcLabel;
        // The loop runs to five whatever the list holds, so a column it cannot measure is passed
        // over. The icon rectangle serves only as this test.
        if (!GetSubItemRect(row, column, LVIR_ICON, rcIcon) || !GetSubItemRect(row, column, LVIR_LABEL, rcLabel))
            continue;
        rcLabel.right -= 1;
        pDC->DrawText(GetItemText(row, column), &rcLabel, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
}
