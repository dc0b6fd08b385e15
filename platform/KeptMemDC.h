#pragma once

// CKeptMemDC: the off-screen DC of one paint whose bitmap is neither made nor cleared for the paint. Made over a
// target and a rectangle, it draws with the bitmap's pixel (0, 0) at the rectangle's top-left; when it ends the
// rectangle is copied to the target at the rectangle's top-left (SRCCOPY). The bitmap is either
// - one its window keeps between paints (the window's bitmap and the size it was made for): made again only when
//   the painted size changes; or
// - one of this paint alone, whose pixels come from the buffers that freed bitmaps left (GDI keeps the large ones
//   for the next bitmap that fits) and are left as they are.
// Only the part inside the target's clip box can reach the target, so the drawing is clipped to that part (and to
// the target's clip region, for a target without a mapping of its own) and only it is copied back. Nothing is cleared first: the caller fills the background. A null target or an empty
// rectangle paints nothing and copies nothing. Interface thread only (a kept bitmap belongs to its window).

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/Types.h"

class CKeptMemDC : public CDC {
public:
    // A bitmap of this paint alone.
    CKeptMemDC(CDC* pTarget, const RECT& rect);
    // The window's kept bitmap and the size it was made for.
    CKeptMemDC(CDC* pTarget, const RECT& rect, CBitmap& bitmap, CSize& size);
    ~CKeptMemDC() override;
    CKeptMemDC(const CKeptMemDC&) = delete;
    CKeptMemDC& operator=(const CKeptMemDC&) = delete;

    // False when nothing is painted (null target, empty rectangle, no memory).
    bool IsReady() const { return m_bReady; }

protected:
    // The rectangle painted, in the target's coordinates.
    const RECT& PaintRect() const { return m_rect; }

private:
    void Select(CBitmap& bitmap);

    CDC* m_pTarget = nullptr;
    CBitmap m_bmpOwn; // the bitmap of this paint alone
    CBitmap* m_pOldBitmap = nullptr;
    RECT m_rect{};
    CRect m_copy; // the part of m_rect inside the target's clip box: the part drawn and copied back
    bool m_bReady = false;
};
