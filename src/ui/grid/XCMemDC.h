#pragma once

// XCMemDC: the memory device context the grid paints through. Made over a target DC, it covers the target's clip
// box: a bitmap of this paint taken from the buffers freed bitmaps left (not cleared for it), clipped to the box,
// the window origin moved to the box's top-left (so the caller draws in the target's coordinates) and the box
// filled with the target's background colour. When it ends the box is copied back to the target. Over a printer
// DC, and over a window's paint DC (which draws into the window's surface, shown only when the paint ends), it draws
// straight into the target; over a paint DC the target's clip box is filled first. A caller that paints every pixel
// of the box itself asks for no fill.

#include "platform/DC.h"
#include "platform/KeptMemDC.h"

class XCMemDC : public CKeptMemDC {
public:
    explicit XCMemDC(CDC* pDC, BOOL bPrinting = FALSE, bool bFillBox = true);
    ~XCMemDC() override;
    // The DC to draw into: this one, or the target when it draws straight into it.
    CDC* Target() { return IsReady() ? this : m_pDC; }

private:
    CDC* m_pDC;
};
