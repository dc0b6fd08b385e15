#pragma once

// CMemDCLy: the off-screen device context every owner-drawn window paints through. A paint handler makes
// one on the stack over its paint DC and a rectangle, draws into it in the rectangle's coordinates (the
// bitmap's pixel (0, 0) is the rectangle's top-left), and the result reaches the target in one block copy
// when the object goes out of scope. Nothing is cleared first: the caller fills the background.

#include <memory>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/Types.h"

class CMemDCLy : public CDC {
public:
    // pTargetDC must not be null; the third argument is accepted for the callers that pass it and ignored.
    CMemDCLy(CDC* pTargetDC, const RECT& rect, BOOL bUnused = FALSE);
    // Copies the whole bitmap to the target at the rectangle's top-left (SRCCOPY), then releases everything.
    ~CMemDCLy() override;

private:
    std::unique_ptr<CBitmap> m_pBitmap; // the off-screen bitmap, owned
    CBitmap* m_pOldBitmap = nullptr;    // selected before m_pBitmap, put back on destruction
    CDC* m_pTargetDC = nullptr;         // receives the result; not owned
    RECT m_rect{};                      // the target area, in the target's coordinates
};
