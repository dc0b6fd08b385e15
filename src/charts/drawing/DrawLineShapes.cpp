// The line tools of the drawing engine: segment, trend line, horizontal and vertical lines, the 45-degree rays,
// parallel lines, speed lines, Gann fan, rectangle, sine and arc, with the hit rule of every shape type.

#include <cmath>
#include <cstdlib>
#include <vector>

#include "charts/drawing/DrawChartKind.h"
#include "charts/drawing/DrawTools.h"
#include "charts/drawing/FenShiDrawLine.h"

namespace {

// The lengths of both ratio tables are written out as 3 and 9 in the draw methods and again in
// HitTestZone, so a change of size has to reach both places.
constexpr float kSpeedRatios[] = {0.333f, 0.667f, 1.0f};
constexpr float kGannRatios[] = {0.125f, 0.25f, 0.33f, 0.5f, 1.0f, 2.0f, 3.03f, 4.0f, 8.0f};
// A quarter turn between the points makes the sine reach its full height exactly at point 2.
constexpr float kQuarterTurn = 3.14159f * 0.5f;

bool Between(int v, int a, int b) {
    return v >= std::min(a, b) && v <= std::max(a, b);
}

// Selects a 1-pixel pen of the style and colour for the life of the object; dotted pens draw transparent gaps.
class PenScope {
public:
    PenScope(CDC* pDC, int nStyle, COLORREF cr) : m_pDC(pDC), m_pen(nStyle, 1, cr) {
        m_pOld = pDC->SelectObject(&m_pen);
        // SetBkMode returns the previous mode, which is never zero on success, so zero in m_nOldBk
        // means the mode was left alone.
        if (nStyle != PS_SOLID)
            m_nOldBk = pDC->SetBkMode(TRANSPARENT);
    }
    // The old pen goes back before m_pen is destroyed, as members are destroyed after this body; a
    // pen still selected into a DC must not be deleted.
    ~PenScope() {
        m_pDC->SelectObject(m_pOld);
        if (m_nOldBk != 0)
            m_pDC->SetBkMode(m_nOldBk);
    }
    // A copy would restore the DC a second time, possibly over a pen selected since.
    PenScope(const PenScope&) = delete;
    PenScope& operator=(const PenScope&) = delete;

private:
    CDC* m_pDC;
    CPen m_pen;
    CPen* m_pOld = nullptr;
    int m_nOldBk = 0;
};

// LineTo leaves out the end pixel itself, so b is not painted.
void Line(CDC* pDC, POINT a, POINT b) {
    pDC->MoveTo(a.x, a.y);
    pDC->LineTo(b.x, b.y);
}

} // namespace

// At least one end has to lie in the plot for anything to be drawn; with one end outside, the line
// is cut at the border.
void CFenShiDrawLine::DrawSegment(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr, int nPenStyle) {
    if (pt1.x == pt2.x && pt1.y == pt2.y)
        return;
    const bool in1 = PtInPlot(pt1.x, pt1.y), in2 = PtInPlot(pt2.x, pt2.y);
    if (!in1 && !in2)
        return;
    PenScope pen(pDC, nPenStyle, cr);
    if (in1 && in2) {
        Line(pDC, pt1, pt2);
        return;
    }
    // From the inside end to the border point that lies between the two ends.
    POINT a = pt1, b = pt2;
    ExtendToPlot(a, b, 0);
    const POINT inside = in1 ? pt1 : pt2;
    auto between = [&](POINT p) { return Between(p.x, pt1.x, pt2.x) && Between(p.y, pt1.y, pt2.y); };
    // ExtendToPlot has replaced a and b with the border points of the whole line. In a plot from 0
    // to 200, a segment from x = 50 to x = 250 has borders near 0 and 200, and only the second
    // lies between its ends. If a does not qualify, b is taken without a test.
    const POINT border = between(a) ? a : b;
    Line(pDC, inside, border);
}

void CFenShiDrawLine::DrawTrendLine(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr) {
    if (pt1.x == pt2.x && pt1.y == pt2.y)
        return;
    ExtendToPlot(pt1, pt2, 0);
    PenScope pen(pDC, PS_SOLID, cr);
    Line(pDC, pt1, pt2);
}

// Only the row of pt is used. The plot's edge rows are accepted here, so callers that want them
// left out, such as DrawLevels, test for that themselves.
void CFenShiDrawLine::DrawHorizontalLine(CDC* pDC, int nPenStyle, COLORREF cr, POINT pt) {
    if (pt.y < m_rcPlot.top || pt.y > m_rcPlot.bottom)
        return;
    PenScope pen(pDC, nPenStyle, cr);
    Line(pDC, POINT{m_rcPlot.left, pt.y}, POINT{m_rcPlot.right, pt.y});
}

void CFenShiDrawLine::DrawVerticalLine(CDC* pDC, int nPenStyle, COLORREF cr, POINT pt) {
    if (pt.x < m_rcPlot.left || pt.x > m_rcPlot.right)
        return;
    PenScope pen(pDC, nPenStyle, cr);
    Line(pDC, POINT{pt.x, m_rcPlot.top}, POINT{pt.x, m_rcPlot.bottom});
}

// A ray from point 1 to one of the line's border points b1, b2: nSide 1 the upper, 2 the lower, 3 the
// right-hand one. A point 1 outside the plot draws the whole line.
void CFenShiDrawLine::DrawRay(CDC* pDC, POINT pt1, POINT b1, POINT b2, int nSide, COLORREF cr, int nPenStyle) {
    PenScope pen(pDC, nPenStyle, cr);
    if (!PtInPlot(pt1.x, pt1.y)) {
        Line(pDC, b1, b2);
        return;
    }
    POINT target;
    if (nSide == 1)
        target = b1.y <= b2.y ? b1 : b2;
    else if (nSide == 2)
        target = b1.y >= b2.y ? b1 : b2;
    else
        target = b1.x >= b2.x ? b1 : b2;
    Line(pDC, pt1, target);
}

void CFenShiDrawLine::DrawUp45(CDC* pDC, POINT pt1, COLORREF cr) {
    // Both points start out equal, so the direction comes from the last argument of ExtendToPlot
    // and not from the points.
    POINT a = pt1, b = pt1;
    ExtendToPlot(a, b, 1);
    DrawRay(pDC, pt1, a, b, 1, cr, PS_SOLID);
}

void CFenShiDrawLine::DrawDown45(CDC* pDC, POINT pt1, COLORREF cr) {
    POINT a = pt1, b = pt1;
    ExtendToPlot(a, b, -1);
    DrawRay(pDC, pt1, a, b, 2, cr, PS_SOLID);
}

void CFenShiDrawLine::DrawParallel(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr) {
    if (pt1.x == pt2.x)
        return;
    POINT a = pt1, b = pt2;
    const float k = ToPlotCoords(a, b);
    // The first line runs through both points, the other two through the remaining corners of the
    // box they span. In plot coordinates, points (0,0) and (10,20) give a slope of 2 and
    // intercepts 0, 20 and -20, so the outer lines lie equally far from the middle one.
    const int intercepts[3] = {a.y - ClampPixel(std::trunc(a.x * static_cast<double>(k))),
                               b.y - ClampPixel(std::trunc(a.x * static_cast<double>(k))),
                               a.y - ClampPixel(std::trunc(b.x * static_cast<double>(k)))};
    PenScope pen(pDC, PS_SOLID, cr);
    for (int intercept : intercepts) {
        POINT p, q;
        LineBorderPoints(k, intercept, p, q);
        Line(pDC, p, q);
    }
}

void CFenShiDrawLine::DrawFan(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr, const float* pRatios, int nCount) {
    if (pt1.x >= pt2.x)
        return;
    POINT a = pt1, b = pt2;
    const float k = ToPlotCoords(a, b);
    // The rays leave point 1 towards point 2: up when point 2 is higher on the screen, down when
    // it is lower. On equal rows each slope is zero, so the rays coincide and run to the right.
    const int side = pt2.y < pt1.y ? 1 : pt2.y > pt1.y ? 2 : 3;
    for (int i = 0; i < nCount; ++i) {
        const float c = pRatios[i] * k;
        // Each ratio scales the slope, and the intercept is chosen so that the line still passes
        // through point 1. A slope of 0.25 through (40,100) gives 100 - 10 = 90.
        const int intercept = a.y - ClampPixel(std::trunc(static_cast<double>(c) * a.x));
        POINT p, q;
        LineBorderPoints(c, intercept, p, q);
        DrawRay(pDC, pt1, p, q, side, cr, pRatios[i] == 1.0f ? PS_SOLID : PS_DOT);
    }
}

void CFenShiDrawLine::DrawSpeedLine(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr) {
    DrawFan(pDC, pt1, pt2, cr, kSpeedRatios, 3);
}

void CFenShiDrawLine::DrawGannFan(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr) {
    DrawFan(pDC, pt1, pt2, cr, kGannRatios, 9);
}

void CFenShiDrawLine::DrawRectangle(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr) {
    if (pt1.x == pt2.x && pt1.y == pt2.y)
        return;
    PenScope pen(pDC, PS_SOLID, cr);
    // The null brush keeps the inside unfilled, so the chart stays visible through the rectangle.
    CBrush* oldBrush = static_cast<CBrush*>(pDC->SelectStockObject(NULL_BRUSH));
    if (PtInPlot(pt1.x, pt1.y) && PtInPlot(pt2.x, pt2.y)) {
        pDC->Rectangle(pt1.x, pt1.y, pt2.x, pt2.y);
    } else {
        // Dragging may have gone in any direction, so the corners are sorted before the
        // intersection. The cut rectangle is drawn as a closed outline, with a side along the plot
        // edge where it was cut.
        const RECT r{std::min(pt1.x, pt2.x), std::min(pt1.y, pt2.y), std::max(pt1.x, pt2.x), std::max(pt1.y, pt2.y)};
        CRect cut;
        if (cut.IntersectRect(&r, &m_rcPlot))
            pDC->Rectangle(&cut);
    }
    pDC->SelectObject(oldBrush);
}

// The curve covers the whole plot width with one point per column, not just the stretch between
// the two points. With pt1 = (100,200) and pt2 = (150,100) it is at row 100 at x = 150, back at
// 200 at x = 200 and at 300 at x = 250.
void CFenShiDrawLine::DrawSine(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr) {
    if (m_rcPlot.right - m_rcPlot.left < 1)
        return;
    std::vector<POINT> points;
    points.reserve(static_cast<std::size_t>(m_rcPlot.right - m_rcPlot.left));
    for (int x = m_rcPlot.left; x < m_rcPlot.right; ++x) {
        const float phase = pt1.x == pt2.x ? 0.0f : static_cast<float>(x - pt1.x) / static_cast<float>(pt2.x - pt1.x);
        const float y = static_cast<float>(pt1.y) + static_cast<float>(pt2.y - pt1.y) * std::sin(phase * kQuarterTurn);
        points.push_back(POINT{x, ClampPixel(y)});
    }
    PenScope pen(pDC, PS_SOLID, cr);
    pDC->Polyline(points.data(), static_cast<int>(points.size()));
}

namespace {

// The half ellipse of an arc: bounding rectangle, end point and the x range of the drawn half.
struct ArcShape {
    RECT rc;
    POINT end;
    int xFrom, xTo;
};

// Point 1 is one end of the half ellipse and point 2 the middle of its curve. The four cases rely
// on the DC's default counterclockwise arc direction to pick the half through point 2. For
// (100,200) and (130,160) the rectangle is 70,120 to 130,200, the end point is (100,120) and the
// right half spans x 100 to 130.
ArcShape ArcOf(POINT p1, POINT p2) {
    const int dx = std::abs(p1.x - p2.x), dy = std::abs(p1.y - p2.y);
    if (p1.y >= p2.y && p2.x >= p1.x)
        return {{p1.x - dx, p1.y - 2 * dy, p1.x + dx, p1.y}, {p1.x, p1.y - 2 * dy}, p1.x, p2.x};
    if (p1.y >= p2.y)
        return {{p1.x - 2 * dx, p1.y - dy, p1.x, p1.y + dy}, {p1.x - 2 * dx, p1.y}, p1.x - 2 * dx, p1.x};
    if (p1.x >= p2.x)
        return {{p1.x - dx, p1.y, p1.x + dx, p1.y + 2 * dy}, {p1.x, p1.y + 2 * dy}, p2.x, p1.x};
    return {{p1.x, p1.y - dy, p1.x + 2 * dx, p1.y + dy}, {p1.x + 2 * dx, p1.y}, p1.x, p1.x + 2 * dx};
}

} // namespace

void CFenShiDrawLine::DrawArc(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr) {
    // Without both a width and a height there is no ellipse; HitArc refuses the same points.
    if (pt1.x == pt2.x || pt1.y == pt2.y)
        return;
    const ArcShape a = ArcOf(pt1, pt2);
    PenScope pen(pDC, PS_SOLID, cr);
    pDC->Arc(&a.rc, pt1, a.end);
}

bool CFenShiDrawLine::HitArc(const CDrawLineHitZone& z, POINT m) const {
    const int dx = std::abs(z.pt1.x - z.pt2.x), dy = std::abs(z.pt1.y - z.pt2.y);
    if (dx == 0 || dy == 0)
        return false;
    const ArcShape a = ArcOf(z.pt1, z.pt2);
    if (m.x < a.xFrom || m.x > a.xTo)
        return false;
    // The ellipse as drawn: the arc keeps inside its bounding rectangle less the right and bottom edge.
    const double cx = (a.rc.left + a.rc.right - 1) / 2.0, cy = (a.rc.top + a.rc.bottom - 1) / 2.0;
    const double rx = (a.rc.right - a.rc.left - 1) / 2.0, ry = (a.rc.bottom - a.rc.top - 1) / 2.0;
    const double u = rx > 0 ? (static_cast<double>(m.x) - cx) / rx : 0.0;
    // At the outermost columns u can pass 1, because the radius is half a pixel short of the
    // rectangle; the test keeps the root from going negative and puts the curve on the centre row
    // there.
    const double half = u * u >= 1.0 ? 0.0 : ry * std::sqrt(1.0 - u * u);
    double y = cy;
    if (m.y < cy)
        y -= half;
    else if (m.y > cy)
        y += half;
    return std::abs(m.y - y) < kDrawHitBand + 0.5; // rows within the band of the curve's nearest row
}

bool CFenShiDrawLine::HitFan(const CDrawLineHitZone& z, POINT m, const float* pRatios, int nCount) const {
    if (z.pt1.x == z.pt2.x)
        return std::abs(m.x - z.pt1.x) <= kDrawHitBand;
    POINT a = z.pt1, b = z.pt2, mp = m, unused = m;
    const float k = ToPlotCoords(a, b);
    // The function converts two points at once, so a spare copy of the mouse point fills the
    // second place. The raw m stays in pane pixels for the comparison with the zone's points.
    ToPlotCoords(mp, unused);
    if (m.x <= std::min(z.pt1.x, z.pt2.x))
        return false;
    for (int i = 0; i < nCount; ++i) {
        const float c = pRatios[i] * k;
        const int intercept = a.y - ClampPixel(std::trunc(static_cast<double>(a.x) * c));
        // The distance is taken along y for shallow lines and along x for steep ones. At slope 8 a
        // mouse 2 pixels beside the line is 16 rows away from it, so a row test would make steep
        // rays hard to hit. The division is reached only when the slope exceeds 1 in size, so
        // never with zero.
        const int d = std::abs(c) <= 1.0f ? mp.y - (intercept + ClampPixel(std::trunc(static_cast<double>(mp.x) * c)))
                                          : mp.x - ClampPixel(std::trunc((mp.y - intercept) / static_cast<double>(c)));
        if (std::abs(d) <= kDrawHitBand)
            return true;
    }
    return false;
}

bool CFenShiDrawLine::HitTestZone(const CDrawLineHitZone& z, POINT m) {
    // Shapes whose points need a certain order are tested through a reordered copy. The recursion
    // ends only because OrderForShape must return false for a zone that is already in order.
    if (CDrawLineHitZone ordered; OrderForShape(z, ordered))
        return HitTestZone(ordered, m);
    const int x1 = z.pt1.x, y1 = z.pt1.y, x2 = z.pt2.x, y2 = z.pt2.y;
    POINT a = z.pt1, b = z.pt2, mp = m, unused = m;
    switch (z.nType) {
    case 0:
    case 24: {
        if (x1 == x2)
            return std::abs(m.x - x1) <= kDrawHitBand;
        const float k = ToPlotCoords(a, b);
        ToPlotCoords(mp, unused);
        const int intercept = a.y - ClampPixel(std::trunc(static_cast<double>(a.x) * k));
        const int d = std::abs(k) <= 1.0f ? mp.y - (ClampPixel(std::trunc(static_cast<double>(mp.x) * k)) + intercept)
                                          : mp.x - ClampPixel(std::trunc((mp.y - intercept) / static_cast<double>(k)));
        // Types 0 and 24 share the line test, but type 0 is limited to the columns between its two
        // ends.
        return std::abs(d) <= kDrawHitBand && (z.nType == 24 || Between(m.x, x1, x2));
    }
    case 1:
        return std::abs(m.y - y1) <= kDrawHitBand;
    case 2:
        return std::abs(m.x - x1) <= kDrawHitBand;
    case 3:
    case 25: {
        ToPlotCoords(mp, a);
        const int x1p = x1 - m_rcPlot.left, y1p = m_rcPlot.bottom - y1;
        // Plot rows count upwards from the bottom edge, so type 3 gains one row per column to the
        // right and type 25 loses one. From plot point (100,100), the line at x = 150 is at 150
        // for type 3 and at 50 for type 25.
        const int rise = z.nType == 3 ? mp.x - x1p : x1p - mp.x;
        return m.x > x1 && std::abs(mp.y - (y1p + rise)) <= kDrawHitBand;
    }
    case 4: {
        const float k = ToPlotCoords(a, b);
        ToPlotCoords(mp, unused);
        const int shift = ClampPixel(std::trunc(static_cast<double>(a.x) * k));
        // These have to stay the same three intercepts as in DrawParallel, or the hits drift off
        // the drawn lines.
        const int intercepts[3] = {a.y - shift, b.y - shift,
                                   a.y - ClampPixel(std::trunc(static_cast<double>(b.x) * k))};
        const int onLine = ClampPixel(std::trunc(static_cast<double>(mp.x) * k));
        for (int intercept : intercepts)
            if (std::abs(mp.y - (onLine + intercept)) <= kDrawHitBand)
                return true;
        return false;
    }
    case 5:
        return HitFan(z, m, kSpeedRatios, 3);
    case 7:
        return HitFan(z, m, kGannRatios, 9);
    case 8:
    case 10:
    case 28:
        return HitLevels(z, m, z.nType);
    case 11:
        return HitRegression(z, m, false);
    case 12:
        return HitRegression(z, m, true);
    case 14: {
        const int u = std::abs(x1 - x2);
        if (u == 0)
            return std::abs(m.x - x1) <= kDrawHitBand;
        // The nearest repeats at or beyond x1, up to the plot's right edge.
        const long long n0 = (static_cast<long long>(m.x) - x1) / u;
        // The division truncates, so the neighbours on both sides are tried too. With x1 = 100, a
        // pitch of 50 and the mouse at 198, n0 is 1 and the repeats 100, 150 and 200 are tested;
        // 200 is 2 pixels away. Negative n is skipped because repeats run only to the right.
        for (long long n = n0 - 1; n <= n0 + 1; ++n) {
            if (n < 0)
                continue;
            const long long x = x1 + n * u;
            if (x <= m_rcPlot.right && std::llabs(m.x - x) <= kDrawHitBand)
                return true;
        }
        return false;
    }
    case 15: {
        if (std::abs(m.x - x1) <= kDrawHitBand)
            return true;
        for (int i = 1; i < 20; ++i)
            if (std::abs(m.x - ClampPixel(m_fib[i] * m_dSlotWidth + x1)) <= kDrawHitBand)
                return true;
        return false;
    }
    case 19:
    case 20:
    case 29:
    case 30:
    case 31:
    case 32:
        // The box matches the 16 by 16 bitmap that DrawArrow blits with its top left corner at the
        // point.
        return m.x > x1 && m.x < x1 + 16 && m.y > y1 && m.y < y1 + 16;
    case 21: {
        // The sides as drawn: a rectangle leaves out its right and bottom edge.
        const int l = std::min(x1, x2), r = std::max(x1, x2) - 1, t = std::min(y1, y2), btm = std::max(y1, y2) - 1;
        // Only the outline counts, not the inside. Corners (10,10) and (50,40) give sides at x =
        // 10 and 49 and at y = 10 and 39.
        if (m.x >= l && m.x <= r && (std::abs(m.y - t) <= kDrawHitBand || std::abs(m.y - btm) <= kDrawHitBand))
            return true;
        return m.y >= t && m.y <= btm && (std::abs(m.x - l) <= kDrawHitBand || std::abs(m.x - r) <= kDrawHitBand);
    }
    case 22:
        return HitText(z, m);
    case 26: {
        // The same curve as in DrawSine, worked out for the mouse's column alone; equal columns
        // give the flat line at y1 there as well.
        const float phase = x1 == x2 ? 0.0f : static_cast<float>(m.x - x1) / static_cast<float>(x2 - x1);
        const int h = ClampPixel(std::sin(phase * kQuarterTurn) * static_cast<float>(y2 - y1) + static_cast<float>(y1));
        return std::abs(m.y - h) <= kDrawHitBand;
    }
    case 27:
        return HitArc(z, m);
    default:
        return false;
    }
}
