/*
 * Supplies the default rules for keeping drawn points inside the data and for turning anchors into
 * slot times. The class holds no data of its own here: each result comes from the virtual slot
 * operations, so overriding one, such as GetLastPointX or StepTime, also changes the methods here
 * that call it.
 */
#include "charts/drawing/DrawChartKind.h"

#include <algorithm>
#include <cmath>

#include "charts/drawing/DrawTools.h"
#include "charts/intraday/ChartGeometry.h"
#include "ui/widgets/VirtualScreen.h"

// One-click objects keep their point between the data's first x and the last point x; other objects pull the end
// that passed it back onto it, the other end following when the width is kept.
void CDrawChartKind::ClampToData(POINT& ptBegin, POINT& ptEnd, bool bKeepWidth, int nHotType) const {
    const int first = GetFirstX();
    const int last = GetLastPointX();
    if (IsOneClickTool(nHotType)) {
        if (ptBegin.x < first)
            ptBegin.x = first;
        if (ptBegin.x > last)
            ptBegin.x = last;
        return;
    }
    // One side is corrected per call, the right one first. With last at 300, ends 250 and 320
    // become 230 and 300 when the width is kept.
    if (ptEnd.x > last) {
        const int shift = ptEnd.x - last;
        ptEnd.x = last;
        if (bKeepWidth)
            ptBegin.x -= shift;
    } else if (ptBegin.x < first) {
        const int shift = first - ptBegin.x;
        ptBegin.x = first;
        if (bKeepWidth)
            ptEnd.x += shift;
    }
}

int CDrawChartKind::SnapPlacedEndX(int x) const {
    // The end may stay one slot right of the data: the layer takes the line's height at this x
    // before CapPlacedEndX limits x alone.
    return std::min(SnapX(x), std::max(GetLastX(), GetLastPointX()));
}

int CDrawChartKind::CapPlacedEndX(int x) const {
    return std::min(x, GetLastPointX());
}

std::int64_t CDrawChartKind::DialogTimeOf(const DrawLineAnchor& a) const {
    const DWORD first = GetFirstTime();
    // The cast drops the fraction: 2 steps plus an offset of 1.9 gives slot 3.
    const int n = CountSteps(first, a.dwTime) + static_cast<int>(a.dOffset);
    return static_cast<std::int64_t>(n == 0 ? first : StepTime(first, n));
}

void CDrawChartKind::SnapTimeToSeries(std::int64_t& t) const {
    const std::int64_t first = GetFirstTime(), last = GetLastTime();
    if (t > last) {
        t = last;
        return;
    }
    if (t < first) {
        t = first;
        return;
    }
    for (int i = 0; i < 1001; ++i) {
        t += GetSlotSeconds();
        // Testing t > last first keeps the narrowing to DWORD in range.
        if (t > last || IsSlotTime(static_cast<DWORD>(t)))
            return;
    }
}

HWND CDrawChartKind::GetHostWnd() const {
    CVirtualScreen* screen = GetScreen();
    if (screen == nullptr)
        return nullptr;
    CWnd* parent = screen->GetParent();
    return parent ? parent->GetSafeHwnd() : nullptr;
}

bool CDrawChartKind::FoldSlotOffset(DrawLineAnchor& a) const {
    if (a.dOffset == 0.0)
        return true;
    // NaN and offsets too large for an int count as zero slots, as converting them would be
    // undefined.
    const int n = a.dOffset > -2e9 && a.dOffset < 2e9 ? static_cast<int>(a.dOffset) : 0;
    if (n != 0) {
        const DWORD t = StepTime(a.dwTime, n);
        // Failure leaves time and offset untouched, so the anchor stays consistent.
        if (t == 0)
            return false;
        a.dwTime = t;
    }
    a.dOffset = 0.0;
    return true;
}

int CDrawChartKind::MappedPixelY(double y) {
    // NaN fails the comparison and goes to ClampPixel, never to the rounding.
    return std::fabs(y) < 1e8 ? RoundToPixel(static_cast<float>(y)) : ClampPixel(y);
}
