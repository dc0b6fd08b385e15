#pragma once

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/Types.h"

// Draws the part rcSrc of the bitmap into rcDest of the DC as an edge-preserving (nine-part) stretch: the
// nHorzEdge leftmost and rightmost columns and the nVertEdge top and bottom rows keep their size, the middle is
// stretched. The result goes on the DC with crTransparent left out (bTransparent), else alpha-blended with the
// bitmap's per-pixel alpha (bAlpha; an opaque stretched copy when the blend fails), else as an opaque copy.
// Nothing is drawn without a DC or a bitmap. Edges larger than half the source or destination are reduced
// to that half, so a destination smaller than both edges still shows the corners, cut in the middle.
void DrawTransparentBitmap(CDC* pDC, CBitmap* pBitmap, const CRect& rcDest, const CRect& rcSrc, BOOL bAlpha,
                           int nHorzEdge, int nVertEdge, BOOL bTransparent, COLORREF crTransparent);
