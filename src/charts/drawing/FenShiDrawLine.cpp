/*
 * Keeps a list of drawn objects as zones, paints them clipped to the plot and finds the one under
 * the mouse. DrawAll hands each zone to DrawZone, which puts its points in order where the shape
 * needs it and then picks the drawing routine by type. HitTest works through a hot zone reached by
 * pointer, which painters can share, while the current zone belongs to one painter. DrawHandles
 * stores the handle rectangles that HitTestHandles reads, so it has to run first for the same
 * zone. The last methods work in plot coordinates, with y counted upwards from the bottom edge, to
 * cut lines at the plot border.
 */
#include "charts/drawing/FenShiDrawLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/drawing/DrawChartKind.h"
#include "charts/drawing/DrawTools.h"

CDrawLineHitZone CFenShiDrawLine::s_hotZone;
CDrawLineHitZone CTickDrawLine::s_hotZone;

namespace {

// Three pixels on either side of the end pixel make a handle 7 pixels wide.
constexpr int kHandleHalf = 3;

bool IsHandlelessMark(int nType) {
    return IsXorMark(nType);
}

} // namespace

CFenShiDrawLine::CFenShiDrawLine() : CFenShiDrawLine(&s_hotZone) {}

CFenShiDrawLine::CFenShiDrawLine(CDrawLineHitZone* pHotZone) : m_pHotZone(pHotZone) {
    // Fibonacci numbers 1, 1, 2, 3, 5 and so on, up to 6765 at index 19.
    m_fib[0] = 1;
    m_fib[1] = 1;
    for (int i = 2; i < 20; ++i)
        m_fib[i] = m_fib[i - 1] + m_fib[i - 2];
    // Arial 12, light, as the ratio tools' level labels are written.
    m_labelFont.lfHeight = 12;
    m_labelFont.lfWeight = FW_LIGHT;
    m_labelFont.lfCharSet = 136;
    m_labelFont.lfQuality = PROOF_QUALITY;
    m_labelFont.lfPitchAndFamily = FF_SWISS;
    const char16_t face[] = u"Arial";
    // The size of the array includes its terminating zero, so the copied face name is terminated
    // too.
    std::memcpy(m_labelFont.lfFaceName, face, sizeof(face));
}

void CFenShiDrawLine::AddZone(POINT pt1, POINT pt2, int nType, COLORREF crColor, const CDrawLineText* pText) {
    CDrawLineHitZone z;
    z.nType = nType;
    z.pt1 = pt1;
    z.pt2 = pt2;
    z.crColor = crColor;
    if (pText)
        z.text = *pText;
    m_zones.push_back(std::move(z));
}

// Removes the first matching zone only; a second one like it stays in the list. Returning at once
// matters, as erase makes the loop's iterator invalid.
bool CFenShiDrawLine::RemoveZone(const CDrawLineHitZone& zone) {
    for (auto it = m_zones.begin(); it != m_zones.end(); ++it)
        if (it->SameAs(zone)) {
            m_zones.erase(it);
            return true;
        }
    return false;
}

void CFenShiDrawLine::DrawAll(CDC* pDC) {
    // Texts and arrows are XOR blits: a second copy of a mark at the same spot (a file may hold one twice) would wipe
    // the first out, so a mark the same as one already drawn is left out.
    auto sameMark = [](const CDrawLineHitZone& a, const CDrawLineHitZone& b) {
        // Marks that differ in colour, text or font are different blits and do not cancel out, so
        // SameAs alone is not enough to leave one out.
        return a.SameAs(b) && a.crColor == b.crColor && a.text.text == b.text.text &&
               std::memcmp(&a.text.font, &b.text.font, sizeof(LOGFONTW)) == 0;
    };
    // Only the zones before z are searched, so the first of several equal marks is drawn and the
    // later ones are skipped. Other shapes are drawn however often they occur.
    for (auto z = m_zones.begin(); z != m_zones.end(); ++z)
        if (!IsXorMark(z->nType) ||
            std::none_of(m_zones.begin(), z, [&](const CDrawLineHitZone& o) { return sameMark(o, *z); }))
            DrawZone(pDC, *z);
}

void CFenShiDrawLine::DrawZone(CDC* pDC, const CDrawLineHitZone& zone) {
    if (pDC == nullptr)
        return;
    // The ordered copy goes through this method once more, so OrderForShape must return false for
    // a zone it has already put in order, or the recursion would not end.
    if (CDrawLineHitZone ordered; OrderForShape(zone, ordered)) {
        DrawZone(pDC, ordered);
        return;
    }
    // Fans start no further right than one slot past the data.
    if ((zone.nType == 5 || zone.nType == 7) && m_pChart && zone.pt1.x > m_pChart->GetFanLimitX())
        return;
    // The saved clip starts as the plot: a DC without a clip region stays clipped to the plot afterwards.
    CRgn saved;
    saved.CreateRectRgnIndirect(&m_rcPlot);
    pDC->GetClipRgn(&saved);
    pDC->IntersectClipRect(&m_rcPlot);
    const POINT p1 = zone.pt1, p2 = zone.pt2;
    const COLORREF c = zone.crColor;
    // One-click shapes are drawn from the first point alone. A type without a case draws nothing.
    switch (zone.nType) {
    case 0:
        DrawSegment(pDC, p1, p2, c);
        break;
    case 1:
        DrawHorizontalLine(pDC, PS_SOLID, c, p1);
        break;
    case 2:
        DrawVerticalLine(pDC, PS_SOLID, c, p1);
        break;
    case 3:
        DrawUp45(pDC, p1, c);
        break;
    case 4:
        DrawParallel(pDC, p1, p2, c);
        break;
    case 5:
        DrawSpeedLine(pDC, p1, p2, c);
        break;
    case 7:
        DrawGannFan(pDC, p1, p2, c);
        break;
    case 8:
        DrawFibonacciRetracement(pDC, p1, p2, c);
        break;
    case 10:
        DrawPercentage(pDC, p1, p2, c);
        break;
    case 11:
        DrawLinearRegression(pDC, p1, p2, c);
        break;
    case 12:
        DrawRegressionChannel(pDC, p1, p2, c);
        break;
    case 14:
        DrawCycleLine(pDC, p1, p2, c);
        break;
    case 15:
        DrawFibonacciCycle(pDC, p1, c);
        break;
    case 19:
        DrawUpArrow(pDC, p1, c);
        break;
    case 20:
        DrawDownArrow(pDC, p1, c);
        break;
    case 21:
        DrawRectangle(pDC, p1, p2, c);
        break;
    case 22:
        DrawXorText(pDC, p1, zone.text.text, &zone.text.font, c);
        break;
    case 24:
        DrawTrendLine(pDC, p1, p2, c);
        break;
    case 25:
        DrawDown45(pDC, p1, c);
        break;
    case 26:
        DrawSine(pDC, p1, p2, c);
        break;
    case 27:
        DrawArc(pDC, p1, p2, c);
        break;
    case 28:
        DrawComplexPercentage(pDC, p1, p2, c);
        break;
    case 29:
        DrawNorthEastArrow(pDC, p1, c);
        break;
    case 30:
        DrawNorthWestArrow(pDC, p1, c);
        break;
    case 31:
        DrawSouthEastArrow(pDC, p1, c);
        break;
    case 32:
        DrawSouthWestArrow(pDC, p1, c);
        break;
    default:
        break;
    }
    // Each case ends in break so that control gets here; a return from inside the switch would
    // leave the DC with the narrowed clip.
    pDC->SelectClipRgn(&saved);
}

// All four edges count as inside, whereas PtInRect leaves out the right and bottom ones.
bool CFenShiDrawLine::PtInPlot(int x, int y) const {
    return x >= m_rcPlot.left && x <= m_rcPlot.right && y >= m_rcPlot.top && y <= m_rcPlot.bottom;
}

// Outside the plot nothing changes. Inside, each zone in turn becomes the hot zone and is tested; the first hit
// also becomes the current zone. After a miss the hot zone is this painter's current zone again.
bool CFenShiDrawLine::HitTest(int x, int y) {
    if (!PtInPlot(x, y))
        return false;
    const POINT pt{x, y};
    // Zones are tested in list order, so where objects overlap the earlier one is hit, although
    // later ones are painted over it.
    for (const CDrawLineHitZone& z : m_zones) {
        *m_pHotZone = z;
        if (HitTestZone(z, pt)) {
            // Taken from the hot zone rather than from z, so anything the test changed there is
            // kept.
            m_curZone = *m_pHotZone;
            return true;
        }
    }
    *m_pHotZone = m_curZone;
    return false;
}

// Tests the rectangles stored by the last DrawHandles call; the zone passed in supplies only its
// type. Where both handles cover the point, the first end wins.
bool CFenShiDrawLine::HitTestHandles(const CDrawLineHitZone& zone, POINT pt, int* pEnd) const {
    if (IsHandlelessMark(zone.nType))
        return false;
    for (int i = 0; i < 2; ++i)
        if (CRect(m_rcHandle[i]).PtInRect(pt)) {
            if (pEnd)
                *pEnd = i;
            return true;
        }
    return false;
}

// Shifts both points by the mouse movement, then pushes them back together so that the object
// keeps its shape. With the plot's top at 50, points moved to y 40 and 35 are first shifted by 11
// to 51 and 46, then by 5 to 56 and 51. Only y is limited. If the object is taller than the plot,
// the second point's limit wins.
void CFenShiDrawLine::MoveWithinPlot(POINT& pt1, POINT& pt2, int x0, int y0, int x, int y) const {
    const int dx = x - x0, dy = y - y0;
    pt1.x += dx;
    pt1.y += dy;
    pt2.x += dx;
    pt2.y += dy;
    auto clamp = [this](POINT& lead, POINT& follow) {
        int shift = 0;
        if (lead.y < m_rcPlot.top + 1)
            shift = m_rcPlot.top + 1 - lead.y;
        else if (lead.y > m_rcPlot.bottom - 1)
            shift = m_rcPlot.bottom - 1 - lead.y;
        lead.y += shift;
        follow.y += shift;
    };
    clamp(pt1, pt2);
    // The second point of a one-click object does not limit the move. The type comes from the
    // current zone, so that must be the object being moved.
    if (!IsOneClickTool(m_curZone.nType))
        clamp(pt2, pt1);
}

void CFenShiDrawLine::DrawHandles(CDC* pDC, const CDrawLineHitZone& zone) {
    if (IsHandlelessMark(zone.nType))
        return;
    POINT p1 = zone.pt1, p2 = zone.pt2;
    if (zone.nType == 11 || zone.nType == 12) {
        // On the centre regression line; a span without a fit keeps the object's own points.
        float s = 0;
        int upper = 0, centre = 0, lower = 0;
        if (FitRegression(p1.x, p2.x, &s, &upper, &centre, &lower)) {
            // The fit is a slope and an offset in pixels: with slope 0.5 and centre 40, x 201
            // gives 100 + 40 = 140.
            p1.y = ClampPixel(std::trunc(static_cast<double>(p1.x) * s)) + centre;
            p2.y = ClampPixel(std::trunc(static_cast<double>(p2.x) * s)) + centre;
        }
    }
    // Centred on the end: a rectangle leaves out its right and bottom edge, so it reaches one pixel further there.
    m_rcHandle[0] = RECT{p1.x - kHandleHalf, p1.y - kHandleHalf, p1.x + kHandleHalf + 1, p1.y + kHandleHalf + 1};
    m_rcHandle[1] = RECT{p2.x - kHandleHalf, p2.y - kHandleHalf, p2.x + kHandleHalf + 1, p2.y + kHandleHalf + 1};
    // The rectangles are already stored here, so a call without a DC still prepares
    // HitTestHandles.
    if (pDC == nullptr)
        return;
    const bool beginOnly =
        zone.nType == 1 || zone.nType == 2 || zone.nType == 3 || zone.nType == 15 || zone.nType == 25;
    auto draw = [&](const RECT& r) {
        DrawRectangle(pDC, POINT{r.left, r.top}, POINT{r.right, r.bottom}, kDrawColourNotSet);
    };
    draw(m_rcHandle[0]);
    // Handles at the same spot are drawn once, because under DrawHandlesXor a second drawing would
    // wipe out the first.
    if (!beginOnly && (m_rcHandle[1].left != m_rcHandle[0].left || m_rcHandle[1].top != m_rcHandle[0].top))
        draw(m_rcHandle[1]);
}

// Drawing the same handles a second time restores the pixels beneath, so one call shows them and
// the next removes them. The DC is left in R2_COPYPEN, whatever mode it had before.
void CFenShiDrawLine::DrawHandlesXor(CDC* pDC, const CDrawLineHitZone& zone) {
    if (pDC == nullptr)
        return;
    pDC->SetROP2(R2_NOTXORPEN);
    DrawHandles(pDC, zone);
    pDC->SetROP2(R2_COPYPEN);
}

// Changes both points in place and returns the slope between them. With left 100 and bottom 300,
// (110, 280) and (130, 240) become (10, 20) and (30, 60), slope 2. A vertical pair also gives 0,
// so callers must tell it from a horizontal one themselves.
float CFenShiDrawLine::ToPlotCoords(POINT& pt1, POINT& pt2) const {
    pt1.x -= m_rcPlot.left;
    pt2.x -= m_rcPlot.left;
    pt1.y = m_rcPlot.bottom - pt1.y;
    pt2.y = m_rcPlot.bottom - pt2.y;
    if (pt1.x == pt2.x)
        return 0.0f;
    return static_cast<float>((static_cast<double>(pt2.y) - pt1.y) / (static_cast<double>(pt2.x) - pt1.x));
}

// Stretches a line to the plot border: mode 1 and -1 run through pt1 at a fixed slope of 1 or -1,
// other modes through both points. The vertical and horizontal shortcuts return before m_nQueryY
// is set, so it keeps its earlier value there.
void CFenShiDrawLine::ExtendToPlot(POINT& pt1, POINT& pt2, int nMode) {
    if (nMode == 0 && pt1.x == pt2.x) {
        pt1.y = m_rcPlot.top;
        pt2.y = m_rcPlot.bottom;
        return;
    }
    if (nMode == 0 && pt1.y == pt2.y) {
        pt1.x = m_rcPlot.left;
        pt2.x = m_rcPlot.right;
        return;
    }
    POINT a = pt1, b = pt2;
    const float slope = ToPlotCoords(a, b);
    const float k = nMode == 1 ? 1.0f : nMode == -1 ? -1.0f : slope;
    // With pt1 at (10, 20) in plot coordinates and slope 2, the intercept is 20 - 20 = 0. A query
    // 20 pixels right of the plot's left edge then gets the pixel y bottom - 40.
    const int intercept = a.y - ClampPixel(std::trunc(static_cast<double>(a.x) * k));
    const float qy = static_cast<float>(m_rcPlot.bottom) -
                     (static_cast<float>(m_nQueryX - m_rcPlot.left) * k + static_cast<float>(intercept));
    m_nQueryY = ClampPixel(std::trunc(qy));
    LineBorderPoints(k, intercept, pt1, pt2);
}

// Finds where y = k * x + b meets the plot border and returns two such points in pixels. In a plot
// 200 wide and 100 high, k = 1 and b = 20 meet the left edge at height 20 and the top edge at x
// 80; the right (220) and bottom (-20) candidates fall outside.
void CFenShiDrawLine::LineBorderPoints(float k, int b, POINT& pt1, POINT& pt2) const {
    const int w = m_rcPlot.right - m_rcPlot.left;
    const int h = m_rcPlot.bottom - m_rcPlot.top;
    // Candidates in plot coordinates: left, top, right, bottom; a candidate holds when its free coordinate lies
    // on the border (bounds included).
    POINT cand[4];
    bool valid[4] = {};
    cand[0] = POINT{0, b};
    valid[0] = b >= 0 && b <= h;
    cand[2] = POINT{w, ClampPixel(static_cast<double>(b) + std::trunc(static_cast<double>(w) * k))};
    valid[2] = cand[2].y >= 0 && cand[2].y <= h;
    // A level line does not cross the top or bottom edge at a single point, and k is the divisor
    // here.
    if (k != 0.0f) {
        cand[1] = POINT{ClampPixel(std::trunc((static_cast<double>(h) - b) / k)), h};
        valid[1] = cand[1].x >= 0 && cand[1].x <= w;
        cand[3] = POINT{ClampPixel(std::trunc(-static_cast<double>(b) / k)), 0};
        valid[3] = cand[3].x >= 0 && cand[3].x <= w;
    }
    auto toPixel = [this](int i, POINT c) {
        switch (i) {
        case 0:
            return POINT{m_rcPlot.left, m_rcPlot.bottom - c.y};
        case 1:
            return POINT{m_rcPlot.left + c.x, m_rcPlot.top};
        case 2:
            return POINT{m_rcPlot.right, m_rcPlot.bottom - c.y};
        default:
            return POINT{m_rcPlot.left + c.x, m_rcPlot.bottom};
        }
    };
    int found[4];
    int n = 0;
    for (int i = 0; i < 4; ++i)
        if (valid[i])
            found[n++] = i;
    // A line that misses the plot shrinks to a single point at the caller's pt1.
    if (n == 0) {
        pt2 = pt1;
        return;
    }
    pt1 = toPixel(found[0], cand[found[0]]);
    if (n == 1) {
        pt2 = pt1;
        return;
    }
    // With k = -0.5 and b = 100 in a 200 by 100 plot, the left and top candidates are both the
    // top-left corner, so the third one, on the right edge, becomes the far end.
    pt2 = toPixel(found[1], cand[found[1]]);
    // Through a corner two candidates coincide: take the third, unless the bottom-left corner is the one.
    if (n >= 3 && !(valid[3] && cand[3].x == 0))
        pt2 = toPixel(found[2], cand[found[2]]);
}
