/*
 * Scales a bitmap part in two passes through off-screen work bitmaps, so that its border keeps its
 * thickness while the middle stretches. The first pass sets the widths at the source's height, the
 * second takes that result and sets the heights, and only the finished picture reaches the target
 * DC. Empty rectangles or a work DC or bitmap that cannot be made end the call before anything is
 * drawn.
 */
#include "core/BitmapHelpers.h"

#include <algorithm>

void DrawTransparentBitmap(CDC* pDC, CBitmap* pBitmap, const CRect& rcDest, const CRect& rcSrc, BOOL bAlpha,
                           int nHorzEdge, int nVertEdge, BOOL bTransparent, COLORREF crTransparent) {
    if (!pDC || !pBitmap || !pBitmap->GetSafeHandle())
        return;
    const int dw = rcDest.Width(), dh = rcDest.Height(), sw = rcSrc.Width(), sh = rcSrc.Height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    // Halving the smaller side keeps the two edges from overlapping: 10 source columns drawn into
    // 6 with an edge of 4 give min(10, 6) / 2 = 3, which leaves a middle of 0 destination columns
    // for the lambda to skip.
    const int ex = std::clamp(nHorzEdge, 0, std::min(sw, dw) / 2);
    const int ey = std::clamp(nVertEdge, 0, std::min(sh, dh) / 2);

    CDC srcDC, horzDC, fullDC;
    CBitmap horzBitmap, fullBitmap;
    if (!srcDC.CreateCompatibleDC(pDC) || !horzDC.CreateCompatibleDC(pDC) || !fullDC.CreateCompatibleDC(pDC))
        return;
    // Work bitmaps keep the source's alpha (zeroed sections), so the alpha blend below sees it.
    if (!horzBitmap.CreateDIBSection(dw, sh) || !fullBitmap.CreateDIBSection(dw, dh))
        return;
    CBitmap* oldSrc = srcDC.SelectObject(pBitmap);
    CBitmap* oldHorz = horzDC.SelectObject(&horzBitmap);
    CBitmap* oldFull = fullDC.SelectObject(&fullBitmap);

    // Horizontal pass into destination width x source height: edge columns 1:1, the middle stretched.
    auto horz = [&](int d, int dl, int s, int sl) {
        if (dl > 0 && sl > 0)
            horzDC.StretchBlt(d, 0, dl, sh, &srcDC, rcSrc.left + s, rcSrc.top, sl, sh, SRCCOPY);
    };
    horz(0, ex, 0, ex);
    horz(ex, dw - 2 * ex, ex, sw - 2 * ex);
    horz(dw - ex, ex, sw - ex, ex);
    // Vertical pass into the destination size: edge rows 1:1, the middle stretched.
    auto vert = [&](int d, int dl, int s, int sl) {
        if (dl > 0 && sl > 0)
            fullDC.StretchBlt(0, d, dw, dl, &horzDC, 0, s, dw, sl, SRCCOPY);
    };
    vert(0, ey, 0, ey);
    vert(ey, dh - 2 * ey, ey, sh - 2 * ey);
    vert(dh - ey, ey, sh - ey, ey);

    if (bTransparent) {
        pDC->TransparentBlt(rcDest.left, rcDest.top, dw, dh, &fullDC, 0, 0, dw, dh, crTransparent);
    } else if (bAlpha) {
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        if (!pDC->AlphaBlend(rcDest.left, rcDest.top, dw, dh, &fullDC, 0, 0, dw, dh, blend))
            pDC->StretchBlt(rcDest.left, rcDest.top, dw, dh, &fullDC, 0, 0, dw, dh, SRCCOPY);
    } else {
        pDC->StretchBlt(rcDest.left, rcDest.top, dw, dh, &fullDC, 0, 0, dw, dh, SRCCOPY);
    }

    // The work bitmaps are destroyed before the DCs, being declared after them, and the caller's
    // bitmap outlives this call, so all three are deselected first.
    srcDC.SelectObject(oldSrc);
    horzDC.SelectObject(oldHorz);
    fullDC.SelectObject(oldFull);
}
