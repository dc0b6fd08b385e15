/*
 * Borrows the window's kept bitmap for one paint, and copies it to the target on destruction only
 * if the constructor got as far as selecting it.
 */
#include "ui/skin/KeptMemDC.h"

CKeptMemDC::CKeptMemDC(CDC* pTarget, const RECT& rect, CBitmap& bitmap, CSize& size)
    : m_pTarget(pTarget), m_rect(rect) {
    const CSize wanted(rect.right - rect.left, rect.bottom - rect.top);
    if (wanted.cx <= 0 || wanted.cy <= 0 || !CreateCompatibleDC(pTarget))
        return;
    if (!bitmap.GetSafeHandle() || size != wanted) {
        bitmap.DeleteObject();
        // Zeroed before the new bitmap is tried, so after a failure the next paint tries again.
        size = CSize(0, 0);
        if (!bitmap.CreateCompatibleBitmap(pTarget, wanted.cx, wanted.cy))
            return;
        size = wanted;
    }
    m_pOldBitmap = SelectObject(&bitmap);
    m_bReady = true;
}

CKeptMemDC::~CKeptMemDC() {
    if (m_bReady) {
        m_pTarget->BitBlt(m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, this, 0, 0,
                          SRCCOPY);
        if (m_pOldBitmap)
            SelectObject(m_pOldBitmap);
    }
}
