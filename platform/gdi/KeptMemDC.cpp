#include "platform/KeptMemDC.h"

#include "platform/gdi/GdiInternal.h"

namespace {

CSize SizeOf(const RECT& rect) {
    return CSize(rect.right - rect.left, rect.bottom - rect.top);
}

} // namespace

CKeptMemDC::CKeptMemDC(CDC* pTarget, const RECT& rect) : m_pTarget(pTarget), m_rect(rect) {
    const CSize wanted = SizeOf(rect);
    if (!pTarget || wanted.cx <= 0 || wanted.cy <= 0 || !CreateCompatibleDC(pTarget))
        return;
    void* bits = nullptr;
    if (!m_bmpOwn.Attach(gdi::CreateUnfilledSection(wanted.cx, wanted.cy, &bits)))
        return;
    Select(m_bmpOwn);
}

CKeptMemDC::CKeptMemDC(CDC* pTarget, const RECT& rect, CBitmap& bitmap, CSize& size)
    : m_pTarget(pTarget), m_rect(rect) {
    const CSize wanted = SizeOf(rect);
    if (!pTarget || wanted.cx <= 0 || wanted.cy <= 0 || !CreateCompatibleDC(pTarget))
        return;
    if (!bitmap.GetSafeHandle() || size != wanted) {
        bitmap.DeleteObject();
        size = CSize(0, 0);
        if (!bitmap.CreateCompatibleBitmap(pTarget, wanted.cx, wanted.cy))
            return;
        size = wanted;
    }
    Select(bitmap);
}

void CKeptMemDC::Select(CBitmap& bitmap) {
    m_pOldBitmap = SelectObject(&bitmap);
    m_bReady = true;
}

CKeptMemDC::~CKeptMemDC() {
    if (!m_bReady)
        return;
    const CSize size = SizeOf(m_rect);
    m_pTarget->BitBlt(m_rect.left, m_rect.top, size.cx, size.cy, this, 0, 0, SRCCOPY);
    if (m_pOldBitmap)
        SelectObject(m_pOldBitmap);
}
