// The ratio, regression and cycle tools of the drawing engine: Fibonacci retracements, percentage and complex
// percentage lines with their labels, the linear regression band and channel, cycle lines and the Fibonacci
// cycle, with their hit rules.

#include <cmath>
#include <cstdlib>
#include <vector>

#include "charts/drawing/DrawChartKind.h"
#include "charts/drawing/DrawTools.h"
#include "charts/drawing/FenShiDrawLine.h"

namespace {

// A level is a fraction of the vertical distance between the two points, which DrawLevels measures
// back from point 2. The loops go by the count LevelsOf hands out, so a new table entry needs that
// count raised too.
struct Level {
    double dRatio;
    const char16_t* pszLabel; // the fraction of the way from point 1, or null for the Fibonacci "%.1f%%"
};

// Ratios above 1 land beyond point 1: with 1000 rows between the points, 1.618 steps about 1618
// rows from point 2, some 618 past point 1.
constexpr Level kFibonacci[] = {{0.236, nullptr}, {0.382, nullptr}, {0.5, nullptr},  {0.618, nullptr},
                                {0.809, nullptr}, {1.618, nullptr}, {2.618, nullptr}};
// A level at ratio r from point 2 lies the fraction 1 - r of the way from point 1: its label.
constexpr Level kPercentage[] = {{0.25, u"75%"}, {0.5, u"50%"}, {0.75, u"25%"}};
// Both percentage tables are symmetric about 0.5 (0.125 with 0.875, 0.333 with 0.667). DrawLevels
// steps from point 2 and HitLevels from point 1, so a ratio added without its partner would be
// drawn on one row and hit on another.
constexpr Level kComplex[] = {{0.125, u"87.5%"}, {0.25, u"75%"},    {0.333, u"66.7%"}, {0.375, u"62.5%"}, {0.5, u"50%"},
                              {0.625, u"37.5%"}, {0.667, u"33.3%"}, {0.75, u"25%"},    {0.875, u"12.5%"}};

// The kind is the tool type number, the same one HitTestZone switches on. Any number but 8 and 10
// gets the nine-entry table.
const Level* LevelsOf(int nKind, int* pCount) {
    switch (nKind) {
    case 8:
        *pCount = 7;
        return kFibonacci;
    case 10:
        *pCount = 3;
        return kPercentage;
    default:
        *pCount = 9;
        return kComplex;
    }
}

} // namespace

// An index outside the table of the type gives an empty text, for which DrawXorText draws nothing.
// Fibonacci entries store no label, so it is made from the ratio: 0.618 becomes 61.8%.
CString CFenShiDrawLine::LevelLabel(int nType, int nLevel) {
    int count = 0;
    const Level* levels = LevelsOf(nType, &count);
    if (nLevel < 0 || nLevel >= count)
        return CString();
    if (levels[nLevel].pszLabel)
        return CString(levels[nLevel].pszLabel);
    CString text;
    text.Format(u"%.1f%%", levels[nLevel].dRatio * 100.0);
    return text;
}

// DrawXorText blits with SRCINVERT, so the background is mixed into the ink beforehand; the blit
// cancels it and the label comes out in the wanted colour.
COLORREF CFenShiDrawLine::LabelColor(COLORREF cr) const {
    return XorColor(cr, DrawBackgroundColor());
}

// The text starts 100 pixels left of the plot's right edge and one row below y, so it sits just
// under its own line.
void CFenShiDrawLine::PriceLabel(CDC* pDC, int y, COLORREF crLabel) {
    if (m_pChart == nullptr)
        return;
    CString text;
    text.Format(u"%.3f", static_cast<double>(m_pChart->PriceAtY(y, m_nPane)));
    DrawXorText(pDC, POINT{m_rcPlot.right - 100, y + 1}, text, &m_labelFont, crLabel);
}

void CFenShiDrawLine::DrawLevels(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr, int nKind) {
    auto strictlyInside = [this](int y) { return y > m_rcPlot.top && y < m_rcPlot.bottom; };
    if (strictlyInside(pt1.y))
        DrawHorizontalLine(pDC, PS_SOLID, cr, pt1);
    if (strictlyInside(pt2.y))
        DrawHorizontalLine(pDC, PS_SOLID, cr, pt2);
    // With both points on one row the distance is zero and every level would fall on that same
    // row.
    if (pt1.y == pt2.y)
        return;
    int count = 0;
    const Level* levels = LevelsOf(nKind, &count);
    const int d = std::abs(pt2.y - pt1.y);
    std::vector<int> ys;
    for (int i = 0; i < count; ++i) {
        // With pt1.y = 100, pt2.y = 300 and ratio 0.25, the step is 50 and the level lies on row
        // 250, three quarters of the way from point 1, hence its label 75%.
        const int step = ClampPixel(levels[i].dRatio * d);
        ys.push_back(pt1.y < pt2.y ? pt2.y - step : pt2.y + step);
    }
    const COLORREF label = LabelColor(cr);
    // The left-hand labels all go down before the first dotted line, so none of them is XORed over
    // a dotted level.
    for (int i = 0; i < count; ++i)
        if (strictlyInside(ys[i]))
            DrawXorText(pDC, POINT{m_rcPlot.left, ys[i] + 1}, LevelLabel(nKind, i), &m_labelFont, label);
    for (int i = 0; i < count; ++i) {
        if (!strictlyInside(ys[i]))
            continue;
        PriceLabel(pDC, ys[i], label);
        DrawHorizontalLine(pDC, PS_DOT, cr, POINT{m_rcPlot.left, ys[i]});
    }
}

// Only the row is compared, because the lines span the whole plot width. The rows of the two
// points come first: they are drawn as solid lines but are not in the tables.
bool CFenShiDrawLine::HitLevels(const CDrawLineHitZone& z, POINT m, int nKind) const {
    const int y1 = z.pt1.y, y2 = z.pt2.y;
    if (std::abs(m.y - y1) <= kDrawHitBand || std::abs(m.y - y2) <= kDrawHitBand)
        return true;
    int count = 0;
    const Level* levels = LevelsOf(nKind, &count);
    const int g = std::abs(y1 - y2);
    for (int i = 0; i < count; ++i) {
        const int step = ClampPixel(levels[i].dRatio * g);
        // The retracement measures from point 2, the percentage tools from point 1.
        int y;
        if (nKind == 8)
            y = y1 <= y2 ? y2 - step : y2 + step;
        else
            y = y1 <= y2 ? y1 + step : y1 - step;
        if (std::abs(m.y - y) <= kDrawHitBand)
            return true;
    }
    return false;
}

void CFenShiDrawLine::DrawFibonacciRetracement(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr) {
    DrawLevels(pDC, pt1, pt2, cr, 8);
}

void CFenShiDrawLine::DrawPercentage(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr) {
    DrawLevels(pDC, pt1, pt2, cr, 10);
}

void CFenShiDrawLine::DrawComplexPercentage(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr) {
    DrawLevels(pDC, pt1, pt2, cr, 28);
}

// Least-squares line through the close points in pane pixels, as a slope and three intercepts. The
// outputs are written only on success, which needs a chart and at least two close points.
bool CFenShiDrawLine::FitRegression(int x1, int x2, float* pSlope, int* pUpper, int* pCentre, int* pLower) const {
    if (m_pChart == nullptr)
        return false;
    std::vector<POINT> close, high, low;
    m_pChart->GetPointsBetween(x1, x2, 1, close);
    if (close.size() < 2)
        return false;
    m_pChart->GetPointsBetween(x1, x2, 2, high);
    m_pChart->GetPointsBetween(x1, x2, 3, low);
    long long sx = 0, sy = 0;
    for (const POINT& p : close) {
        sx += p.x;
        sy += p.y;
    }
    const double n = static_cast<double>(close.size());
    const double mx = static_cast<double>(sx) / n, my = static_cast<double>(sy) / n;
    double num = 0, den = 0;
    for (const POINT& p : close) {
        num += (p.y - my) * (p.x - mx);
        den += (p.x - mx) * (p.x - mx);
    }
    // For (0,10), (10,20), (20,30) num and den are both 200, so the slope is 1 and the intercept
    // 20 - 1 * 10 = 10. Points sharing one x make den zero and get a flat line.
    const double s = den == 0 ? 0.0 : num / den;
    const double a = my - s * mx;
    // Rows grow downwards, so the upper line takes the smallest intercept of the highs and the
    // lower line the largest of the lows. Starting both at the centre keeps upper <= centre <=
    // lower even when no highs or lows come back.
    double upper = a, lower = a;
    for (const POINT& p : high)
        upper = std::min(upper, p.y - s * p.x);
    for (const POINT& p : low)
        lower = std::max(lower, p.y - s * p.x);
    *pSlope = static_cast<float>(s);
    *pUpper = ClampPixel(upper);
    *pCentre = ClampPixel(a);
    *pLower = ClampPixel(lower);
    return true;
}

void CFenShiDrawLine::DrawRegression(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr, bool bChannel) {
    if ((pt1.x == pt2.x && pt1.y == pt2.y) || pt2.x < pt1.x)
        return;
    float s = 0;
    int intercepts[3];
    if (!FitRegression(pt1.x, pt2.x, &s, &intercepts[0], &intercepts[1], &intercepts[2]))
        return;
    for (int intercept : intercepts) {
        // The slope term is truncated before the intercept is added; HitRegression rounds the same
        // way, so the two must change together.
        auto yAt = [&](int x) { return ClampPixel(std::trunc(static_cast<double>(x) * s) + intercept); };
        const POINT a{pt1.x, yAt(pt1.x)}, b{pt2.x, yAt(pt2.x)};
        DrawSegment(pDC, a, b, cr);
        // The channel runs on, dotted, from its end to the plot's right edge.
        if (bChannel && PtInPlot(b.x, b.y) && b.x < m_rcPlot.right)
            DrawSegment(pDC, b, POINT{m_rcPlot.right, yAt(m_rcPlot.right)}, cr, PS_DOT);
    }
}

// The fit is repeated from the chart's points on each test, so nothing is cached from drawing. The
// band ends at point 2, while the channel can be hit to the right of it as well.
bool CFenShiDrawLine::HitRegression(const CDrawLineHitZone& z, POINT m, bool bChannel) const {
    if (m.x <= z.pt1.x || (!bChannel && m.x >= z.pt2.x))
        return false;
    float s = 0;
    int intercepts[3];
    if (!FitRegression(z.pt1.x, z.pt2.x, &s, &intercepts[0], &intercepts[1], &intercepts[2]))
        return false;
    const int onLine = ClampPixel(std::trunc(static_cast<double>(m.x) * s));
    for (int intercept : intercepts)
        if (std::abs(m.y - (onLine + intercept)) <= kDrawHitBand)
            return true;
    return false;
}

void CFenShiDrawLine::DrawLinearRegression(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr) {
    DrawRegression(pDC, pt1, pt2, cr, false);
}

void CFenShiDrawLine::DrawRegressionChannel(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr) {
    DrawRegression(pDC, pt1, pt2, cr, true);
}

void CFenShiDrawLine::DrawCycleLine(CDC* pDC, POINT pt1, POINT pt2, COLORREF cr) {
    if ((pt1.x == pt2.x && pt1.y == pt2.y) || pt2.x < pt1.x)
        return;
    const int d = pt2.x - pt1.x;
    // Points on one column but different rows have no pitch to repeat, and a zero step would never
    // end the loop below.
    if (d == 0) {
        if (pt1.x > m_rcPlot.left && pt1.x < m_rcPlot.right)
            DrawVerticalLine(pDC, PS_SOLID, cr, pt1);
        return;
    }
    if (pt1.x > m_rcPlot.right)
        return;
    // Repeats left of the plot are skipped without walking them.
    long long n = pt1.x < m_rcPlot.left ? (static_cast<long long>(m_rcPlot.left) - pt1.x) / d : 0;
    // With pt1.x = -95, a pitch of 10 and the plot's left edge at 0, n is 9 and the walk starts at
    // -5. The 64-bit x cannot wrap round when a large pitch is added near the end of the int
    // range.
    for (long long x = pt1.x + n * d; x <= m_rcPlot.right; x += d)
        if (x > m_rcPlot.left && x < m_rcPlot.right)
            DrawVerticalLine(pDC, PS_SOLID, cr, POINT{static_cast<int>(x), pt1.y});
}

void CFenShiDrawLine::DrawFibonacciCycle(CDC* pDC, POINT pt1, COLORREF cr) {
    LOGFONTW font{};
    font.lfHeight = -12;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = 134;
    // The slot width is kept in the member because HitTestZone places the cycle's lines with it; a
    // hit test therefore uses the width of the last drawing.
    if (m_pChart)
        m_dSlotWidth = m_pChart->GetSlotWidth();
    const COLORREF label = LabelColor(cr);
    if (pt1.x > m_rcPlot.left && pt1.x < m_rcPlot.right) {
        DrawVerticalLine(pDC, PS_SOLID, cr, pt1);
        DrawXorText(pDC, POINT{pt1.x, m_rcPlot.top + 1}, CString(u"0"), &font, label);
    }
    if (pt1.x > m_rcPlot.right)
        return;
    for (int i = 1; i < 20; ++i) {
        const double x = m_fib[i] * m_dSlotWidth + pt1.x;
        if (!(x > m_rcPlot.left && x < m_rcPlot.right))
            continue;
        const int xi = ClampPixel(x);
        DrawVerticalLine(pDC, PS_DOT, cr, POINT{xi, pt1.y});
        CString text;
        text.Format(u"%d", m_fib[i]);
        DrawXorText(pDC, POINT{xi, m_rcPlot.top + 1}, text, &font, label);
    }
}
