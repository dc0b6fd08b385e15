/*
 * Paints a radio-style control in layers: background, mark, then the window text centred over
 * both. Each paint reads the colours, bitmaps and checked flag afresh, so a change by the owner
 * shows only after the window is invalidated. The bitmaps must outlive their use here, as only
 * pointers are kept.
 */
#include "ui/skin/RadioEx.h"

#include "platform/WindowDC.h"
#include "ui/skin/MemDCLy.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr int kMarkSize = 12;
constexpr int kMarkLeft = 12;
constexpr int kDotLeft = 6;
constexpr int kRoundCorner = 2;

// The upper (unchecked) or lower (checked) half of the bitmap, stretched into rcDest, magenta left out.
void DrawHalf(CDC* pDC, CBitmap* pBitmap, const CRect& rcDest, BOOL bLower) {
    CDC srcDC;
    srcDC.CreateCompatibleDC(pDC);
    CBitmap* pOld = srcDC.SelectObject(pBitmap);
    // An odd height loses its last row: a bitmap 25 high gives two halves of 12.
    const int half = pBitmap->GetHeight() / 2;
    pDC->TransparentBlt(rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height(), &srcDC, 0, bLower ? half : 0,
                        pBitmap->GetWidth(), half, kMagenta);
    srcDC.SelectObject(pOld);
}

} // namespace

CRadioEx::~CRadioEx() {
    DestroyWindow();
}

// TRUE tells Windows the background is dealt with; OnPaint fills the whole client area itself,
// which avoids flicker.
BOOL CRadioEx::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CRadioEx::OnPaint() {
    CPaintDC paintDC(this);
    CRect rc;
    GetClientRect(&rc);
    CMemDCLy dc(&paintDC, rc);
    dc.FillSolidRect(&rc, m_clrBk);
    if (m_pBkBitmap && m_pBkBitmap->GetSafeHandle()) {
        DrawHalf(&dc, m_pBkBitmap, rc, m_bChecked);
    } else {
        CBrush brush(m_clrBk);
        CPen pen(PS_SOLID, 1, m_clrBk);
        CBrush* pOldBrush = dc.SelectObject(&brush);
        CPen* pOldPen = dc.SelectObject(&pen);
        dc.RoundRect(&rc, CPoint(kRoundCorner, kRoundCorner));
        dc.SelectObject(pOldPen);
        dc.SelectObject(pOldBrush);
    }
    // Centres the mark vertically: a client height of 20 gives top 4.
    const int top = rc.top + (rc.Height() - kMarkSize) / 2;
    if (m_pMarkBitmap && m_pMarkBitmap->GetSafeHandle())
        DrawHalf(&dc, m_pMarkBitmap, CRect(rc.left + kMarkLeft, top, rc.left + kMarkLeft + kMarkSize, top + kMarkSize),
                 m_bChecked);
    else if (m_bChecked)
        dc.Ellipse(rc.left + kDotLeft, top, rc.left + kDotLeft + kMarkSize, top + kMarkSize);

    CString strText;
    GetWindowText(strText);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_clrText);
    // Without a font of its own the window's text uses the one already in the DC.
    CFont* pOldFont = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
    dc.DrawText(strText, &rc, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    if (pOldFont)
        dc.SelectObject(pOldFont);
}
