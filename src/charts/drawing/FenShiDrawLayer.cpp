/*
 * Converts between pixels and time anchors on the minute series of an intraday chart, on behalf of
 * the drawing engine. A pixel becomes the first minute's time plus a count of slots;
 * NormalizeAnchor folds that count into the time of the minute itself, and AnchorToPoint turns the
 * result back into a pixel. The data is read from the chart handed over by SetChart, so answers
 * follow the series as it grows. The general queries give empty values without a chart, while the
 * slot and anchor conversions need one.
 */
#include "charts/drawing/FenShiDrawLayer.h"

#include <cmath>

#include "charts/drawing/DrawLineFile.h"
#include "charts/intraday/ChartGeometry.h"
#include "charts/intraday/FenShiWnd.h"

namespace {

// The new-object colour of a fresh layer.
constexpr COLORREF kNewObjectColour = RGB(255, 0, 255);

} // namespace

// ---- the chart kind ----------------------------------------------------------------------------------------

int CFenShiChartKind::GetPriceDigits(int nPane) const {
    return m_pChart && nPane == 0 ? m_pChart->m_nDigits : -1;
}

int CFenShiChartKind::MinuteCount() const {
    return m_pChart ? m_pChart->PointCount() : 0;
}

// The index must lie in 0..MinuteCount() - 1; it is not checked here.
DWORD CFenShiChartKind::MinuteTime(int i) const {
    return m_pChart->m_points[static_cast<std::size_t>(i)]->dwTime;
}

RECT CFenShiChartKind::GetPlotRect(int nPane) const {
    if (m_pChart == nullptr)
        return RECT{};
    return RECT{kPlotLeft, m_pChart->GetPanePlotTop(nPane), m_pChart->m_nWidth - kPlotLeft,
                m_pChart->GetPanePlotBottom(nPane)};
}

bool CFenShiChartKind::HasData() const {
    return m_pChart != nullptr && m_pChart->HasPoints();
}

int CFenShiChartKind::SlotIndex(int x) const {
    const double s = m_pChart->m_dStep;
    if (s == 0.0)
        return 0;
    const double f = (x - kPlotLeft) / s;
    // Keeps the quotient within int range before it is converted. The negated comparison also
    // catches NaN, which ends up at -100000000.
    if (!(std::fabs(f) < 1e8))
        return f > 0 ? 100000000 : -100000000;
    return RoundToPixel(static_cast<float>(f));
}

int CFenShiChartKind::SlotX(int i) const {
    return ClampPixel(i * m_pChart->m_dStep + kPlotLeft);
}

// With a step of 0.7, slot 3 is drawn at 101 + 2.1, truncated to 103. Counting back from 103 gives
// 2.857, so slot 2; comparing the x of the slots around it finds slot 3 again.
int CFenShiChartKind::NearestSlot(int x) const {
    if (m_pChart->m_dStep == 0.0)
        return 0;
    return NearestSlotAround(SlotIndex(x), x, [this](int i) { return SlotX(i); });
}

int CFenShiChartKind::SnapX(int x) const {
    return SlotX(SlotIndex(x));
}

int CFenShiChartKind::GetLastX() const {
    return SlotX(MinuteCount());
}

int CFenShiChartKind::GetLastSlotX() const {
    return SlotX(MinuteCount() - 1);
}

int CFenShiChartKind::GetLastPointX() const {
    const int right = GetPlotRect(0).right;
    if (m_pChart->m_dStep <= 0.0)
        return kPlotLeft;
    // SlotIndex moves up to the next slot when x is within 0.01 of it, so with wide slots the
    // result can lie right of the edge. The loop steps back until it fits, but not below slot 0.
    int i = SlotIndex(right);
    while (i > 0 && SlotX(i) > right)
        --i;
    return SlotX(i);
}

double CFenShiChartKind::GetSlotWidth() const {
    return m_pChart ? m_pChart->m_dStep : 0.0;
}

float CFenShiChartKind::PriceAtY(int y, int nPane) const {
    return m_pChart ? m_pChart->YToValue(nPane, y) : 0.0f;
}

void CFenShiChartKind::GetPointsBetween(int x1, int x2, int nKind, std::vector<POINT>& points) const {
    if (m_pChart)
        m_pChart->GetPointsBetween(x1, x2, nKind, points);
}

DrawLineAnchor CFenShiChartKind::AnchorOfPoint(POINT pt, int nPane) const {
    const DWORD first = MinuteCount() > 0 ? MinuteTime(0) : 0;
    return DrawLineAnchor{first, static_cast<double>(NearestSlot(pt.x)), m_pChart->YToValue(nPane, pt.y)};
}

// Minutes right of the last one are the day's minutes still to come: they stay in the offset (the anchor folds onto
// the last minute), so that a point placed there keeps its place and lands on the minute that comes to it.
bool CFenShiChartKind::NormalizeAnchor(DrawLineAnchor& a) const {
    // The range test keeps the cast within int; an offset outside it counts as 0 and goes straight
    // to FoldSlotOffset. A fraction of a slot is dropped for the test.
    const int n = a.dOffset > 0.0 && a.dOffset < 2e9 ? static_cast<int>(a.dOffset) : 0;
    if (n > 0 && StepTime(a.dwTime, n) == 0) {
        // StepTime also gives 0 for a time that is not in the series, so the index is checked
        // before the anchor is moved. With 100 minutes, an anchor at index 90 with offset 15
        // becomes the last minute, index 99, with offset 15 - 9 = 6.
        const int index = CountSteps(GetFirstTime(), a.dwTime);
        if (index >= 0) {
            a.dOffset = static_cast<double>(n - (MinuteCount() - 1 - index));
            a.dwTime = GetLastTime();
            return true;
        }
    }
    return FoldSlotOffset(a);
}

bool CFenShiChartKind::AnchorToPoint(const DrawLineAnchor& a, int nPane, POINT& pt) const {
    const int index = CountSteps(GetFirstTime(), a.dwTime);
    // A time that cannot be counted from the first minute has no place on the chart, and pt is
    // left as it was.
    if (index < 0)
        return false;
    const double s = m_pChart->m_dStep;
    pt.x = ClampPixel(index * s + kPlotLeft + a.dOffset * s);
    const double y = m_pChart->ValueToY(nPane, a.fPrice);
    pt.y = MappedPixelY(y);
    return true;
}

DWORD CFenShiChartKind::GetFirstTime() const {
    return MinuteCount() > 0 ? MinuteTime(0) : 0;
}

DWORD CFenShiChartKind::GetLastTime() const {
    return MinuteCount() > 0 ? MinuteTime(MinuteCount() - 1) : 0;
}

bool CFenShiChartKind::IsSlotTime(DWORD t) const {
    for (int i = 0; i < MinuteCount(); ++i)
        if (MinuteTime(i) == t)
            return true;
    return false;
}

int CFenShiChartKind::CountSteps(DWORD a, DWORD b) const {
    return CountSlotSteps(0, MinuteCount(), [this](int i) { return MinuteTime(i); }, a, b);
}

// Steps by position in the series, not by clock time, and gives 0 when t is not in it or the step
// leaves either end. A time held twice is stepped forward from its first entry and backward from
// its last.
DWORD CFenShiChartKind::StepTime(DWORD t, int n) const {
    const int count = MinuteCount();
    if (n > 0) {
        for (int i = 0; i < count; ++i)
            if (MinuteTime(i) == t)
                return i + n < count ? MinuteTime(i + n) : 0;
        return 0;
    }
    for (int i = count - 1; i >= 0; --i)
        if (MinuteTime(i) == t)
            return i + n >= 0 ? MinuteTime(i + n) : 0;
    return 0;
}

CVirtualScreen* CFenShiChartKind::GetScreen() const {
    return m_pChart ? m_pChart->m_pScreen : nullptr;
}

CVirtualWnd* CFenShiChartKind::GetWidget() const {
    return m_pChart;
}

CString CFenShiChartKind::GetFilePath(int nPane) const {
    // Without a chart or an id the path is empty, and CDrawLineStore::Open answers an empty path
    // with a store that has no file.
    if (m_pChart == nullptr || m_pChart->m_nId == 0)
        return CString();
    return FenShiDrawLineFile(m_pChart->m_nId, nPane);
}

// ---- the layer ---------------------------------------------------------------------------------------------

DrawKindState CFenShiDrawLayer::s_kind{g_nFenShiDrawTool};

CFenShiDrawLayer::CFenShiDrawLayer() : CDrawLayer(s_kind, std::make_unique<CFenShiDrawLine>()) {
    m_crNew = kNewObjectColour;
}

void CFenShiDrawLayer::SetChart(CFenShiWnd* pChart, int nPane) {
    m_chartKind.m_pChart = pChart;
    // The base layer gets the chart kind only while there is a chart, because the slot methods use
    // the chart pointer without checking it.
    SetChartKind(pChart ? &m_chartKind : nullptr, nPane);
}
