#include "ui/grid/XCMemDC.h"

#include "platform/WindowDC.h"

namespace {

// Over a printer, and over a window's paint DC, the grid draws straight into the target: a paint DC draws into the
// window's surface, which reaches the screen only when the paint ends, so it is a double buffer already and a second
// one would only be filled and copied back for nothing.
bool DrawsStraightIn(CDC* pDC, BOOL bPrinting) {
    return bPrinting || dynamic_cast<CPaintDC*>(pDC) != nullptr;
}

// The box the memory DC covers: the target's clip box, or nothing when it draws straight into the target.
CRect PaintBox(CDC* pDC, BOOL bPrinting) {
    CRect box(0, 0, 0, 0);
    if (pDC && !DrawsStraightIn(pDC, bPrinting) && pDC->GetClipBox(&box) == RGN_ERROR)
        box.SetRectEmpty();
    return box;
}

} // namespace

XCMemDC::XCMemDC(CDC* pDC, BOOL bPrinting, bool bFillBox) : CKeptMemDC(pDC, PaintBox(pDC, bPrinting)), m_pDC(pDC) {
    if (!IsReady()) {
        // Straight into a window's paint DC: its box is filled as the buffer's would have been.
        CRect box;
        if (bFillBox && pDC && !bPrinting && pDC->GetClipBox(&box) > NULLREGION)
            pDC->FillSolidRect(&box, pDC->GetBkColor());
        return;
    }
    const CRect box(PaintRect());
    SetWindowOrg(box.left, box.top);
    IntersectClipRect(&box);
    if (bFillBox)
        FillSolidRect(&box, pDC->GetBkColor());
}

XCMemDC::~XCMemDC() {
    if (IsReady())
        SetWindowOrg(0, 0); // the copy back reads the bitmap from its pixel (0, 0)
}
