/*
 * Translates between a tick chart's pixels and the drawing engine's anchors. AnchorOfPoint counts
 * slots from the first visible tick, NormalizeAnchor folds that count, and AnchorToPoint finds the
 * tick again and gives its pixel. Positions are read from the chart through m_pChart on every
 * call, so a scroll or zoom needs no update here. SetChart must supply a chart before the
 * conversions that use m_pChart directly are called.
 */
#include "charts/drawing/TickDrawLayer.h"

#include <algorithm>

#include "charts/drawing/DrawLineFile.h"
#include "charts/intraday/TickWnd.h"

namespace {

// The new-object colour of a fresh layer.
constexpr COLORREF kNewObjectColour = RGB(255, 0, 255);

} // namespace

// ---- the chart kind ----------------------------------------------------------------------------------------

int CTickChartKind::GetPriceDigits(int nPane) const {
    return m_pChart && nPane == 0 ? m_pChart->m_nDigits : -1;
}

int CTickChartKind::First() const {
    return m_pChart->First();
}

int CTickChartKind::Count() const {
    return m_pChart ? m_pChart->Count() : 0;
}

DWORD CTickChartKind::TickTime(int i) const {
    return m_pChart->Tick(i).dwTime;
}

RECT CTickChartKind::GetPlotRect(int nPane) const {
    if (m_pChart == nullptr)
        return RECT{};
    const int left = m_pChart->GetPlotLeft();
    const int top = m_pChart->GetPanePlotTop(nPane);
    // The bottom is the pane's top + 16 + its height - 26.
    return RECT{left, top, left + m_pChart->m_nWidth - CTickWnd::kAxisWidth, m_pChart->GetPanePlotBottom(nPane)};
}

bool CTickChartKind::HasData() const {
    return m_pChart != nullptr && m_pChart->HasTicks();
}

// The step is multiplied before the result becomes a whole pixel, so a fractional step does not
// add up errors: from a left edge of 10 with step 2.5, slots 0 to 3 lie at 10, 12, 15 and 17.
int CTickChartKind::SlotX(int k) const {
    return ClampPixel(m_pChart->GetPlotLeft() + m_pChart->m_dStep * k);
}

int CTickChartKind::NearestSlot(int x) const {
    if (m_pChart->m_dStep <= 0.0)
        return 0;
    // The index under x is only the starting guess. With left edge 10 and step 2.5, slot 1 is
    // drawn at 12, yet 2 / 2.5 = 0.8 still falls in slot 0, so the neighbours' drawn positions
    // decide.
    return NearestSlotAround(m_pChart->XToIndex(x) - First(), x, [this](int k) { return SlotX(k); });
}

int CTickChartKind::SnapX(int x) const {
    return ClampPixel(m_pChart->IndexToX(m_pChart->XToIndex(x)));
}

int CTickChartKind::GetLastX() const {
    return ClampPixel(m_pChart->IndexToX(First() + Count()));
}

int CTickChartKind::GetLastSlotX() const {
    return ClampPixel(m_pChart->IndexToX(First() + Count() - 1));
}

double CTickChartKind::GetSlotWidth() const {
    return m_pChart ? m_pChart->m_dStep : 0.0;
}

int CTickChartKind::GetFirstX() const {
    return ClampPixel(m_pChart->IndexToX(First()));
}

float CTickChartKind::PriceAtY(int y, int nPane) const {
    return m_pChart ? m_pChart->YToValue(y, nPane) : 0.0f;
}

void CTickChartKind::GetPointsBetween(int x1, int x2, int nKind, std::vector<POINT>& points) const {
    if (m_pChart)
        m_pChart->GetPointsBetween(x1, x2, nKind, points);
}

// The time is that of the first visible tick wherever the point lies; the slot count carries the
// distance. A point on visible slot 7 gives offset 7. Needs a chart with a visible tick.
DrawLineAnchor CTickChartKind::AnchorOfPoint(POINT pt, int nPane) const {
    return DrawLineAnchor{TickTime(First()), static_cast<double>(NearestSlot(pt.x)), m_pChart->YToValue(pt.y, nPane)};
}

bool CTickChartKind::NormalizeAnchor(DrawLineAnchor& a) const {
    return FoldSlotOffset(a);
}

bool CTickChartKind::AnchorToPoint(const DrawLineAnchor& a, int nPane, POINT& pt) const {
    // With no visible ticks both bounds are 0, so any real time is refused here. Each refusal
    // leaves pt untouched.
    if (a.dwTime < GetFirstTime() || a.dwTime > GetLastTime())
        return false;
    const int k = CountSteps(GetFirstTime(), a.dwTime);
    // The time is not before the first visible tick's, so a negative count is no distance: it
    // means the time has no slot.
    if (k < 0)
        return false;
    // The offset is added in pixels, so an anchor that has not been folded is placed too: offset 2
    // at step 2.5 adds 5 pixels.
    pt.x = ClampPixel(m_pChart->IndexToX(First() + k) + m_pChart->m_dStep * a.dOffset);
    const double y = m_pChart->ValueToY(a.fPrice, nPane);
    pt.y = MappedPixelY(y);
    return true;
}

// Over the visible ticks' x, keeping the width.
void CTickChartKind::ClampToData(POINT& ptBegin, POINT& ptEnd, bool, int nHotType) const {
    CDrawChartKind::ClampToData(ptBegin, ptEnd, true, nHotType);
}

DWORD CTickChartKind::GetFirstTime() const {
    return Count() > 0 ? TickTime(First()) : 0;
}

DWORD CTickChartKind::GetLastTime() const {
    return Count() > 0 ? TickTime(First() + Count() - 1) : 0;
}

bool CTickChartKind::IsSlotTime(DWORD t) const {
    // Relies on the count from a time to itself being 0 only when a visible tick has that time.
    return CountSteps(t, t) == 0;
}

int CTickChartKind::CountSteps(DWORD a, DWORD b) const {
    return CountSlotSteps(First(), First() + Count(), [this](int i) { return TickTime(i); }, a, b);
}

// Steps count rows, not seconds, from the oldest visible tick stamped t. A t that no visible tick
// has gives 0.
DWORD CTickChartKind::StepTime(DWORD t, int n) const {
    const int first = First(), end = First() + Count();
    for (int i = first; i < end; ++i) {
        if (TickTime(i) != t)
            continue;
        // Forward steps stop at the newest visible tick, backward ones past the oldest give 0.
        // With ticks 100 to 109 visible and t at 107, n = 5 gives tick 109 and n = -8 gives 0.
        if (n > 0)
            return TickTime(std::min(i + n, end - 1));
        return i + n >= first ? TickTime(i + n) : 0;
    }
    return 0;
}

CVirtualScreen* CTickChartKind::GetScreen() const {
    return m_pChart ? m_pChart->m_pScreen : nullptr;
}

CVirtualWnd* CTickChartKind::GetWidget() const {
    return m_pChart;
}

CString CTickChartKind::GetFilePath(int nPane) const {
    if (m_pChart == nullptr || m_pChart->m_nId == 0)
        return CString();
    return TickDrawLineFile(m_pChart->m_nId, nPane);
}

// ---- the layer ---------------------------------------------------------------------------------------------

DrawKindState CTickDrawLayer::s_kind{g_nTickDrawTool};

CTickDrawLayer::CTickDrawLayer() : CDrawLayer(s_kind, std::make_unique<CTickDrawLine>()) {
    m_crNew = kNewObjectColour;
}

// The chart kind is a member, built after the base class, so it is handed over here and not in the
// constructor. Its pointer is set first, so the base sees the new chart; without a chart the base
// gets no kind at all.
void CTickDrawLayer::SetChart(CTickWnd* pChart, int nPane) {
    m_chartKind.m_pChart = pChart;
    SetChartKind(pChart ? &m_chartKind : nullptr, nPane);
}
