/*
 * Draws each drop-down row and turns a click at its right end into a delete request. DrawItem and
 * OnItemClick agree on one strip, the last kCloseMarkWidth pixels of the row, so the mark that is
 * painted is the mark that reacts. The box does not remove the row on a click: it passes the index
 * and itself to the callback, and DeleteOneItem is there to do the removal.
 */
#include "ui/skin/NewComboBox.h"

#include <memory>

#include "platform/DC.h"
#include "platform/GdiPlus.h"

namespace {

constexpr COLORREF kItemText = RGB(0x2B, 0x3A, 0x4A);
constexpr COLORREF kItemBack = RGB(255, 255, 255);
constexpr COLORREF kSelectedBack = RGB(0xE2, 0xE6, 0xEA);
constexpr COLORREF kMarkInk = RGB(0x9A, 0xA5, 0xB1);
constexpr int kTextIndent = 6;

} // namespace

CNewComboBox::CNewComboBox() = default;

CNewComboBox::~CNewComboBox() = default;

void CNewComboBox::SetDeleteItemCallback(CWnd* pOwner, DeleteItemCallback pfn) {
    m_pDeleteOwner = pOwner;
    m_pfnDelete = pfn;
}

void CNewComboBox::DeleteOneItem(int nIndex) {
    if (nIndex >= 0 && nIndex < GetCount())
        DeleteString(static_cast<UINT>(nIndex));
}

BOOL CNewComboBox::OnItemClick(int nIndex, int x, int nWidth) {
    // The strip is half open: in a row 200 wide, x from 182 to 199 hits the mark and 200 misses.
    if (nIndex < 0 || nIndex >= GetCount() || x < nWidth - kCloseMarkWidth || x >= nWidth)
        return FALSE;
    // Without a callback or a live owner window nothing runs, yet the click still counts as taken.
    if (m_pfnDelete && m_pDeleteOwner && m_pDeleteOwner->m_hWnd)
        m_pfnDelete(m_pDeleteOwner, nIndex, this);
    return TRUE;
}

void CNewComboBox::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    lpMeasureItemStruct->itemHeight = kItemHeight;
}

void CNewComboBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (!pDC)
        return;
    CRect rc(lpDrawItemStruct->rcItem);
    const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    pDC->FillSolidRect(&rc, selected ? kSelectedBack : kItemBack);
    const int index = static_cast<int>(lpDrawItemStruct->itemID);
    // An empty box can be drawn with itemID -1; it gets its background and no text.
    if (index < 0 || index >= GetCount())
        return;
    CString text;
    GetLBText(index, text);
    CRect rcText(rc.left + kTextIndent, rc.top, rc.right - kCloseMarkWidth, rc.bottom);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(kItemText);
    pDC->DrawText(text, &rcText, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The close mark: the new skin's image, else a small cross.
    const CRect rcMark(rc.right - kCloseMarkWidth, rc.top, rc.right, rc.bottom);
    if (!m_strClosePng.IsEmpty()) {
        std::unique_ptr<Gdiplus::Image> image(Gdiplus::Image::FromFile(m_strClosePng.GetString()));
        // An image that failed to load reports width 0, which leads to the cross below.
        if (image && image->GetWidth() > 0) {
            Gdiplus::Graphics g(pDC->GetSafeHdc());
            const int w = static_cast<int>(image->GetWidth()), h = static_cast<int>(image->GetHeight());
            g.DrawImage(image.get(), rcMark.left + (rcMark.Width() - w) / 2, rcMark.top + (rcMark.Height() - h) / 2);
            return;
        }
    }
    CPen pen(PS_SOLID, 1, kMarkInk);
    CPen* pOld = pDC->SelectObject(&pen);
    const CPoint c = rcMark.CenterPoint();
    pDC->MoveTo(c.x - 4, c.y - 4);
    // LineTo leaves out its end point, so +5 makes the stroke end at +4, matching the start at -4.
    pDC->LineTo(c.x + 5, c.y + 5);
    pDC->MoveTo(c.x + 4, c.y - 4);
    pDC->LineTo(c.x - 5, c.y + 5);
    pDC->SelectObject(pOld);
}
