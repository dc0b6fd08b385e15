#pragma once

// CKeptMemDC: the off-screen DC of one paint over a bitmap its window keeps between paints. The window's bitmap is
// made again only when the painted size changes, so a paint neither allocates nor clears a bitmap of its client;
// when the object ends the rectangle is copied to the target at the rectangle's top-left, as CMemDCLy does.
// Nothing is cleared first: the caller fills the background. Interface thread only.

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/Types.h"

class CKeptMemDC : public CDC {
public:
    // pTarget must not be null; bitmap and size are the window's kept bitmap and the size it was made for.
    CKeptMemDC(CDC* pTarget, const RECT& rect, CBitmap& bitmap, CSize& size);
    ~CKeptMemDC() override;
    CKeptMemDC(const CKeptMemDC&) = delete;
    CKeptMemDC& operator=(const CKeptMemDC&) = delete;

private:
    CDC* m_pTarget = nullptr;
    CBitmap* m_pOldBitmap = nullptr;
    RECT m_rect{};
    bool m_bReady = false;
};
