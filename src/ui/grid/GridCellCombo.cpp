/*
 * Lets a cell be edited by choosing from a drop-down list and paints the button that shows it.
 * Edit lays a CInPlaceList over the cell and keeps only its window handle; EndEdit and GetEditWnd
 * find the list again through that handle, so no pointer to it is held. A further Edit while the
 * list is open just passes the key to it.
 */
#include "ui/grid/GridCellCombo.h"

#include <algorithm>

#include "platform/Controls.h"
#include "ui/grid/GridCtrl.h"
#include "ui/grid/InPlaceList.h"

namespace {

constexpr COLORREF kButtonColour = 0x2B2A2A;
constexpr COLORREF kArrowFill = 0xCDCDCD;
constexpr COLORREF kArrowFrame = 0x9B9B9B;

} // namespace

BOOL CGridCellCombo::Edit(int nRow, int nCol, CRect rect, CPoint, UINT nID, UINT nChar, UINT) {
    if (m_bEditing) {
        if (CWnd* pList = CWnd::FromHandle(m_hEditWnd)) {
            pList->SendMessage(WM_CHAR, nChar, 0);
            return TRUE;
        }
    }
    m_bEditing = TRUE;
    auto* pList = new CInPlaceList(nRow, nCol, GetTextClr(), GetBackClr());
    if (!pList->Start(GetGrid(), rect, m_dwStyle, nID, m_Strings, GetText(), nChar)) {
        delete pList; // never became a window
        return TRUE;
    }
    m_hEditWnd = pList->m_hWnd;
    if (m_pEditSettings) {
        pList->m_dMax = m_pEditSettings->dMax;
        pList->m_dMin = m_pEditSettings->dMin;
    }
    return TRUE;
}

void CGridCellCombo::EndEdit() {
    if (auto* pList = dynamic_cast<CInPlaceList*>(CWnd::FromHandle(m_hEditWnd)))
        pList->EndEdit();
}

CWnd* CGridCellCombo::GetEditWnd() const {
    auto* pList = dynamic_cast<CInPlaceList*>(CWnd::FromHandle(m_hEditWnd));
    // The low two bits of the style hold the combo box type; other style bits must not affect the
    // comparison.
    if (!pList || (m_dwStyle & 0x3) == CBS_DROPDOWNLIST)
        return nullptr;
    return pList->GetComboEdit();
}

CSize CGridCellCombo::GetCellExtent(CDC* pDC) {
    CSize size = CGridCell::GetCellExtent(pDC);
    size.cx += GetSystemMetrics(SM_CXVSCROLL);
    size.cy = std::max(static_cast<int>(size.cy), GetSystemMetrics(SM_CYHSCROLL));
    return size;
}

BOOL CGridCellCombo::Draw(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBkgnd) {
    CGridCtrl* pGrid = GetGrid();
    const int nScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
    if (pGrid && pDC && pGrid->IsCellEditable(nRow, nCol) && !IsEditing() && nScrollHeight < rect.Width() &&
        nScrollHeight < rect.Height()) {
        const int nButtonWidth = GetSystemMetrics(SM_CXVSCROLL);
        const CRect rcButton(rect.right - nButtonWidth, rect.top, rect.right, rect.bottom);
        pDC->FillSolidRect(&rcButton, kButtonColour);
        const int y = rect.top + rect.Height() / 2 - 2;
        // In a cell spanning x 100 to 160 and y 20 to 40, y is 28 and the arrow points down from
        // (148,28) and (156,28) to (152,32).
        const POINT arrow[3] = {{rect.right - 12, y}, {rect.right - 4, y}, {rect.right - 8, y + 4}};
        CPen pen(PS_SOLID, 1, kArrowFrame);
        CBrush brush(kArrowFill);
        CPen* pOldPen = pDC->SelectObject(&pen);
        CBrush* pOldBrush = pDC->SelectObject(&brush);
        pDC->Polygon(arrow, 3);
        pDC->SelectObject(pOldBrush);
        pDC->SelectObject(pOldPen);
        // The cell's own drawing gets the narrower rectangle, so its text stays clear of the
        // button.
        rect.right -= nButtonWidth;
    }
    if (!IsEditing())
        return CGridCell::Draw(pDC, nRow, nCol, rect, bEraseBkgnd);
    // The list covers the cell: its text is not drawn underneath.
    const CString text = m_strText;
    // Emptied for this one drawing only, because GetText must go on returning the real text while
    // the list is open.
    m_strText.Empty();
    const BOOL bResult = CGridCell::Draw(pDC, nRow, nCol, rect, bEraseBkgnd);
    m_strText = text;
    return bResult;
}
