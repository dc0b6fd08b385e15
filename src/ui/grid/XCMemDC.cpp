#include "ui/grid/XCMemDC.h"

#include <algorithm>

namespace {
// The bitmap the grids paint through, kept between paints (interface thread only): made again only when a paint
// needs more room than it has, so a paint neither allocates nor clears a bitmap of its own. A paint that finds it
// in use makes its own bitmap.
struct SpareBitmap {
    CBitmap bitmap;
    CSize size{0, 0};
    bool bInUse = false;
};
SpareBitmap& Spare() {
    static SpareBitmap* s_spare = new SpareBitmap(); // lives until the process ends
    return *s_spare;
}
} // namespace

XCMemDC::XCMemDC(CDC* pDC, BOOL bPrinting) : m_pDC(pDC) {
    if (!pDC || bPrinting)
        return;
    pDC->GetClipBox(&m_rect);
    if (m_rect.IsRectEmpty() || !CreateCompatibleDC(pDC))
        return;
    SpareBitmap& spare = Spare();
    CBitmap* pBitmap = &m_bitmap;
    if (!spare.bInUse) {
        if (spare.size.cx < m_rect.Width() || spare.size.cy < m_rect.Height()) {
            const CSize wanted(std::max<int>(spare.size.cx, m_rect.Width()),
                               std::max<int>(spare.size.cy, m_rect.Height()));
            spare.bitmap.DeleteObject();
            spare.size = spare.bitmap.CreateCompatibleBitmap(pDC, wanted.cx, wanted.cy) ? wanted : CSize(0, 0);
        }
        if (spare.bitmap.GetSafeHandle()) {
            pBitmap = &spare.bitmap;
            spare.bInUse = true;
        }
    }
    if (pBitmap == &m_bitmap && !m_bitmap.CreateCompatibleBitmap(pDC, m_rect.Width(), m_rect.Height())) {
        DeleteDC();
        return;
    }
    m_pOldBitmap = SelectObject(pBitmap);
    SetWindowOrg(m_rect.left, m_rect.top);
    IntersectClipRect(&m_rect); // the target's clip box, also on the larger kept bitmap
    FillSolidRect(&m_rect, pDC->GetBkColor());
    m_bMemDC = true;
}

XCMemDC::~XCMemDC() {
    if (!m_bMemDC)
        return;
    m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
    SelectObject(m_pOldBitmap);
    if (!m_bitmap.GetSafeHandle()) // painted through the kept bitmap
        Spare().bInUse = false;
}
