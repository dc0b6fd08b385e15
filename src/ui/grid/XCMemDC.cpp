#include "ui/grid/XCMemDC.h"

namespace {

// The box the memory DC covers: the target's clip box, or nothing over a printer.
CRect PaintBox(CDC* pDC, BOOL bPrinting) {
    CRect box(0, 0, 0, 0);
    if (pDC && !bPrinting && pDC->GetClipBox(&box) == RGN_ERROR)
        box.SetRectEmpty();
    return box;
}

} // namespace

XCMemDC::XCMemDC(CDC* pDC, BOOL bPrinting) : CKeptMemDC(pDC, PaintBox(pDC, bPrinting)), m_pDC(pDC) {
    if (!IsReady())
        return;
    const CRect box(PaintRect());
    SetWindowOrg(box.left, box.top);
    IntersectClipRect(&box);
    FillSolidRect(&box, pDC->GetBkColor());
}

XCMemDC::~XCMemDC() {
    if (IsReady())
        SetWindowOrg(0, 0); // the copy back reads the bitmap from its pixel (0, 0)
}
