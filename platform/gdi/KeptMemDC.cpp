#include "platform/KeptMemDC.h"

#include "platform/gdi/GdiInternal.h"

namespace {

CSize SizeOf(const RECT& rect) {
    return CSize(rect.right - rect.left, rect.bottom - rect.top);
}

// True when the DC's logical coordinates are its device's (a paint DC as the window layer makes it).
bool MapsPlainly(const CDC* pDC) {
    CRect probe(0, 0, 1, 1);
    pDC->LPtoDP(&probe);
    return pDC->GetMapMode() == MM_TEXT && probe == CRect(0, 0, 1, 1);
}

} // namespace

CKeptMemDC::CKeptMemDC(CDC* pTarget, const RECT& rect) : m_pTarget(pTarget), m_rect(rect), m_copy(rect) {
    const CSize wanted = SizeOf(rect);
    if (!pTarget || wanted.cx <= 0 || wanted.cy <= 0 || !CreateCompatibleDC(pTarget))
        return;
    void* bits = nullptr;
    if (!m_bmpOwn.Attach(gdi::CreateUnfilledSection(wanted.cx, wanted.cy, &bits)))
        return;
    Select(m_bmpOwn);
}

CKeptMemDC::CKeptMemDC(CDC* pTarget, const RECT& rect, CBitmap& bitmap, CSize& size)
    : m_pTarget(pTarget), m_rect(rect), m_copy(rect) {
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
    // Only the target's clip box can reach the target (a paint of a few cells of a large window): the drawing is
    // clipped to it, and to the target's clip region where the target's coordinates are its device's, and only the
    // box is copied back.
    CRect box;
    if (m_pTarget->GetClipBox(&box) == RGN_ERROR)
        return;
    m_copy.IntersectRect(&m_copy, &box);
    CRect clip = m_copy;
    clip.OffsetRect(-m_rect.left, -m_rect.top);
    // This DC's coordinates are still its device's: the clip is set in device pixels, in one step.
    gdi::DCImpl* d = gdi::ImplOf(this);
    const gdi::DCImpl* target = gdi::ImplOf(m_pTarget);
    if (MapsPlainly(m_pTarget) && target->s.hasClip)
        d->s.clip = gdi::RegionCombine(gdi::RegionOffset(target->s.clip, -m_rect.left, -m_rect.top),
                                       gdi::RegionFromRect(clip), RGN_AND);
    else
        d->s.clip = gdi::RegionFromRect(clip);
    d->s.hasClip = true;
    d->Invalidate();
}

CKeptMemDC::~CKeptMemDC() {
    if (!m_bReady)
        return;
    if (!m_copy.IsRectEmpty())
        m_pTarget->BitBlt(m_copy.left, m_copy.top, m_copy.Width(), m_copy.Height(), this, m_copy.left - m_rect.left,
                          m_copy.top - m_rect.top, SRCCOPY);
    if (m_pOldBitmap)
        SelectObject(m_pOldBitmap);
}
