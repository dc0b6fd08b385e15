/*
 * Binds the drawing layer to the K-line chart by converting between pixels, bar slots and anchors
 * (a bar time, an offset in bars and a price). Points become anchors relative to the first visible
 * bar, and the mapping pass turns anchors back into pixels by counting stored bars, so that
 * objects follow their bars when the chart scrolls or zooms. Each paint first puts the cycle tools
 * back on the bar grid and maps the objects again, and only then draws. Most chart kind methods
 * use the chart pointer unchecked, so a chart must be set before they are called.
 */
#include "charts/drawing/KlineDrawLayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "charts/drawing/DrawLineFile.h"
#include "charts/kline/KLineWnd.h"
#include "core/MySyncObject.h"
#include "marketdata/Data.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

constexpr int kLayerDrawing = 1;
// The new-object colour of a fresh K-line layer.
constexpr COLORREF kNewObjectColour = RGB(255, 0, 255);
// The period lengths the properties dialog steps a free time by.
constexpr int kMinute = 60;
constexpr int kHour = 3600;
constexpr int kDay = 86400;
// Bounds the search in SnapTimeToSeries across a gap without bars: 1000 steps of a minute reach 16
// hours 40 minutes.
constexpr int kSnapSteps = 1000;

CKLineData& Store() {
    return CData::GetInstance()->m_kline;
}

// A whole number of bars from an anchor offset (truncated toward zero, held to the int range).
int WholeBars(double dOffset) {
    // Casting a double beyond the int range is undefined, hence the limits. The negated test also
    // catches NaN, which then fails both comparisons and gives 0.
    if (!(dOffset > -2e9 && dOffset < 2e9))
        return dOffset > 0 ? 2000000000 : (dOffset < 0 ? -2000000000 : 0);
    return static_cast<int>(dOffset);
}

bool IsCycleTool(int nType) {
    return nType == 14 || nType == 15;
}

// a / b rounded toward minus infinity (b > 0): a point left of the first visible bar lies in a slot before it.
// Truncation would move it one slot right, and a cycle tool re-gridded on every paint would creep.
int FloorDiv(int a, int b) {
    // With b = 8, a = -3 gives q = 0, and 0 > -3 lowers it to -1; a = -16 divides evenly and stays
    // -2.
    const int q = a / b;
    return q * b > a ? q - 1 : q;
}

} // namespace

// ---- the chart kind ----------------------------------------------------------------------------------------

int CKlineChartKind::Pitch() const {
    // Never below 1, because the slot arithmetic divides by it.
    const int p = m_pChart->m_nBarWidth + m_pChart->m_nHalfGap;
    return p > 0 ? p : 1;
}

int CKlineChartKind::SlotX(int i) const {
    return m_pChart->IndexToX(i) + m_pChart->m_nHalfGap / 2;
}

DWORD CKlineChartKind::BarTime(int i) const {
    const auto& rows = m_pChart->m_bars.rows;
    return i >= 0 && i < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(i)].m_dwTime : 0;
}

RECT CKlineChartKind::GetPlotRect(int nPane) const {
    if (m_pChart == nullptr)
        return RECT{};
    const int left = m_pChart->GetPlotLeft();
    const int top = m_pChart->GetPanePlotTop(nPane);
    return RECT{left, top, left + m_pChart->m_nWidth - CKLineWnd::kAxisWidth, top + m_pChart->GetPanePlotHeight(nPane)};
}

// The whole visible window must lie within the loaded rows: first 90 with 10 visible passes for
// 100 rows, 11 visible does not. Otherwise the first bar's time could read as 0 and anchors taken
// from it would be meaningless.
bool CKlineChartKind::HasData() const {
    if (m_pChart == nullptr)
        return false;
    const BarWindow& bars = m_pChart->m_bars;
    return bars.nVisible >= 1 && bars.nFirstVisible >= 0 &&
           bars.nFirstVisible + bars.nVisible <= static_cast<int>(bars.rows.size());
}

// The result may lie outside the loaded rows, on either side. With the first visible bar at x 100
// and a pitch of 8, x 97 gives the bar before it.
int CKlineChartKind::IndexAtX(int x) const {
    const int first = m_pChart->m_bars.nFirstVisible;
    return first + FloorDiv(x - m_pChart->IndexToX(first), Pitch());
}

// Takes the slot that x lies in, not the nearest slot point: with bar width 4, half gap 4 and a
// slot starting at 100, x 107 goes to 102 although the next point, 110, is closer.
int CKlineChartKind::SnapX(int x) const {
    return SlotX(IndexAtX(x));
}

int CKlineChartKind::GetLastX() const {
    const BarWindow& bars = m_pChart->m_bars;
    return m_pChart->IndexToX(bars.nFirstVisible + bars.nVisible) - m_pChart->m_nHalfGap;
}

int CKlineChartKind::GetLastSlotX() const {
    const BarWindow& bars = m_pChart->m_bars;
    return SlotX(bars.nFirstVisible + bars.nVisible - 1);
}

// The last slot point inside the plot, whether or not a bar stands there. The slot under the right
// edge may have its point beyond that edge, and then the slot before it is taken. Pane 0 serves
// for all panes, since the left and right edges do not depend on the pane.
int CKlineChartKind::GetLastPointX() const {
    const int right = GetPlotRect(0).right;
    const int i = IndexAtX(right);
    return SlotX(SlotX(i) > right ? i - 1 : i);
}

double CKlineChartKind::GetSlotWidth() const {
    return Pitch();
}

int CKlineChartKind::GetFirstX() const {
    return m_pChart->IndexToX(m_pChart->m_bars.nFirstVisible);
}

float CKlineChartKind::PriceAtY(int y, int nPane) const {
    return m_pChart ? m_pChart->YToValue(y, nPane) : 0.0f;
}

void CKlineChartKind::GetPointsBetween(int x1, int x2, int nKind, std::vector<POINT>& points) const {
    if (m_pChart)
        m_pChart->GetBarsBetween(x1, x2, nKind, points);
}

// The offset is a whole number of slots, negative left of the first visible bar; the position
// within the slot is dropped. With that bar at x 100 and a pitch of 8, x 125 gives offset 3.
DrawLineAnchor CKlineChartKind::AnchorOfPoint(POINT pt, int nPane) const {
    const int first = m_pChart->m_bars.nFirstVisible;
    const int bars = FloorDiv(pt.x - m_pChart->IndexToX(first), Pitch());
    return DrawLineAnchor{BarTime(first), static_cast<double>(bars), m_pChart->YToValue(pt.y, nPane)};
}

// The bar steps stop at the newest stored bar: the bars still to come stay in the offset, so that a point placed in
// the blank right of the bars keeps its place there and lands on the bar that comes to it.
bool CKlineChartKind::NormalizeAnchor(DrawLineAnchor& a) const {
    if (a.dOffset != 0.0) {
        const int n = WholeBars(a.dOffset);
        const int code = m_pChart->m_nId, period = m_pChart->m_nPeriod, custom = m_pChart->GetCustomN();
        const DWORD t = Store().GetTimeByBarOffset(code, period, a.dwTime, n, custom);
        // Counts how many of the n steps found a bar. With offset 5 and two bars stored after the
        // anchor, the time moves two bars and offset 3 remains. Steps to the left, and a failed
        // count, leave no remainder.
        const int stepped = n > 0 ? Store().CountBarsBetween(code, period, a.dwTime, t, custom) : -1;
        a.dwTime = t;
        a.dOffset = stepped >= 0 && stepped < n ? static_cast<double>(n - stepped) : 0.0;
    }
    return true;
}

bool CKlineChartKind::AnchorToPoint(const DrawLineAnchor& a, int nPane, POINT& pt) const {
    const int first = m_pChart->m_bars.nFirstVisible;
    const DWORD tFirst = BarTime(first);
    const int code = m_pChart->m_nId, period = m_pChart->m_nPeriod, n = m_pChart->GetCustomN();
    int index = first;
    // The store is asked with the earlier time first in both branches, and the sign is applied to
    // the index afterwards. A negative count means the anchor cannot be placed, and pt is left
    // untouched.
    if (a.dwTime >= tFirst) {
        const int k = Store().CountBarsBetween(code, period, tFirst, a.dwTime, n);
        if (k < 0)
            return false;
        index = first + k;
    } else {
        const int k = Store().CountBarsBetween(code, period, a.dwTime, tFirst, n);
        if (k < 0)
            return false;
        index = first - k;
    }
    // Computed in double and clamped, since a large offset times the pitch can exceed the int
    // range. A bar at x 100 with pitch 8 and offset 2.5 gives 120.
    pt.x = ClampPixel(std::trunc(static_cast<double>(m_pChart->IndexToX(index)) + Pitch() * a.dOffset));
    pt.y = CKLineWnd::SnapToInteger(m_pChart->ValueToY(m_pChart->ToAxisValue(a.fPrice, nPane, -1), nPane));
    return true;
}

// With bKeepWidth both points shift together, otherwise only the point that went over moves. With
// right at 500, points 400 and 520 become 380 and 500, or 400 and 500 without it. The right edge
// is tested first, and the left one only when the end is within it. One-click tools have only
// their begin point held.
void CKlineChartKind::ClampToData(POINT& ptBegin, POINT& ptEnd, bool bKeepWidth, int nHotType) const {
    const int left = m_pChart->IndexToX(m_pChart->m_bars.nFirstVisible);
    const int right = GetLastPointX() - m_pChart->m_nHalfGap / 2;
    if (IsOneClickTool(nHotType)) {
        ptBegin.x = std::max(left, std::min(ptBegin.x, right));
        return;
    }
    if (ptEnd.x > right) {
        const int shift = ptEnd.x - right;
        ptEnd.x = right;
        if (bKeepWidth)
            ptBegin.x -= shift;
    } else if (ptBegin.x < left) {
        const int shift = left - ptBegin.x;
        ptBegin.x = left;
        if (bKeepWidth)
            ptEnd.x += shift;
    }
}

DWORD CKlineChartKind::GetFirstTime() const {
    return BarTime(m_pChart->m_bars.nFirstVisible);
}

DWORD CKlineChartKind::GetLastTime() const {
    return BarTime(m_pChart->m_bars.nFirstVisible + m_pChart->m_bars.nVisible - 1);
}

// Relies on the count from a time to itself being 0 only for a stored bar.
bool CKlineChartKind::IsSlotTime(DWORD t) const {
    return CountSteps(t, t) == 0;
}

int CKlineChartKind::CountSteps(DWORD a, DWORD b) const {
    return Store().CountBarsBetween(m_pChart->m_nId, m_pChart->m_nPeriod, a, b, m_pChart->GetCustomN());
}

DWORD CKlineChartKind::StepTime(DWORD t, int n) const {
    return Store().GetTimeByBarOffset(m_pChart->m_nId, m_pChart->m_nPeriod, t, n, m_pChart->GetCustomN());
}

// The bar the anchor stands on, as the signed bar count from T(F) plus the offset; a time that is no stored
// bar's is shown as it is.
std::int64_t CKlineChartKind::DialogTimeOf(const DrawLineAnchor& a) const {
    const DWORD first = GetFirstTime();
    int c = 0;
    if (a.dwTime >= first) {
        c = CountSteps(first, a.dwTime);
    } else {
        c = CountSteps(a.dwTime, first);
        c = c < 0 ? -1 : -c;
    }
    // Here -1 can mean one bar left of the first visible bar or a failed count; the slot test
    // tells the two apart.
    if (c == -1 && !IsSlotTime(a.dwTime))
        return a.dwTime;
    // An anchor 4 bars before the first visible bar with offset 6 gives -4 + 6, the second bar
    // after it.
    return StepTime(first, c + WholeBars(a.dOffset));
}

// A search step rather than the length of a bar: weeks and months are searched day by day. For
// other periods the 0 keeps SnapTimeToSeries from searching at all.
int CKlineChartKind::GetSlotSeconds() const {
    switch (m_pChart->m_nPeriod) {
    case 1:
    case 2:
    case 3:
    case 4:
    case PERIOD_NMINUTES:
    case PERIOD_MIN1:
    case PERIOD_MIN3:
        return kMinute;
    case PERIOD_NHOURS:
    case PERIOD_HOUR2:
    case PERIOD_HOUR4:
        return kHour;
    case PERIOD_DAY:
    case PERIOD_WEEK:
    case PERIOD_MONTH:
    case PERIOD_NDAYS:
        return kDay;
    default:
        return 0;
    }
}

void CKlineChartKind::SnapTimeToSeries(std::int64_t& t) const {
    // Widened to 64 bits so that a negative t compares correctly with the unsigned bar times.
    const std::int64_t first = GetFirstTime(), last = GetLastTime();
    if (t > last) {
        t = last;
        return;
    }
    if (t < first) {
        t = first;
        return;
    }
    const int step = GetSlotSeconds();
    for (int i = 0; i < kSnapSteps && step > 0; ++i) {
        t += step;
        if (t > last || IsSlotTime(static_cast<DWORD>(t)))
            return;
    }
}

int CKlineChartKind::GetPriceDigits(int nPane) const {
    return m_pChart && nPane == 0 ? m_pChart->m_nDigits : -1;
}

int CKlineChartKind::GetPeriodCode() const {
    return m_pChart ? m_pChart->m_nPeriod : PERIOD_DAY;
}

CVirtualScreen* CKlineChartKind::GetScreen() const {
    return m_pChart ? m_pChart->m_pScreen : nullptr;
}

CVirtualWnd* CKlineChartKind::GetWidget() const {
    return m_pChart;
}

CString CKlineChartKind::GetFilePath(int nPane) const {
    if (m_pChart == nullptr || m_pChart->m_nId == 0)
        return CString();
    return KlineDrawLineFile(m_pChart->m_nId, m_pChart->m_nPeriod, nPane);
}

// ---- the layer ---------------------------------------------------------------------------------------------

DrawKindState CKlineDrawLayer::s_kind{g_nKlineDrawTool};

CKlineDrawLayer::CKlineDrawLayer() : CDrawLayer(s_kind, std::make_unique<CKlineDrawLine>()) {
    m_crNew = kNewObjectColour;
}

void CKlineDrawLayer::SetChart(CKLineWnd* pChart, int nPane) {
    m_chartKind.m_pChart = pChart;
    SetChartKind(pChart ? &m_chartKind : nullptr, nPane);
}

COLORREF CKlineDrawLayer::DisplayColorOf(int nType, COLORREF crChosen) const {
    return IsArrowTool(nType) ? XorColor(crChosen, DrawBackgroundColor()) : crChosen;
}

void CKlineDrawLayer::OrderPoints(CDrawLineObject& o) const {
    const int t = o.m_nToolType;
    // Only the pixel points are exchanged; m_begin and m_end stay as they are, so anchors must be
    // taken from the points after this call.
    if ((t == 5 || t == 7 || t == 11 || t == 12 || t == 14) && o.m_pt1.x > o.m_pt2.x)
        std::swap(o.m_pt1, o.m_pt2);
}

int CKlineDrawLayer::SnapToBarSlot(int x, bool bClamp) const {
    if (GetChart() == nullptr)
        return x;
    return bClamp ? m_chartKind.SnapPlacedEndX(x) : m_chartKind.SnapX(x);
}

void CKlineDrawLayer::MapObjectsToPixels() {
    if (GetChart() == nullptr)
        return;
    // Held over the whole pass, because placing each anchor reads the bar store and all objects
    // should be placed against the same bars.
    CMyLock lock(&Store().m_lock);
    CDrawLayer::MapObjectsToPixels();
}

// The zones are rebuilt from the objects by the mapping pass; the hot zone is re-gridded with them, so that it
// still names the selected object.
void CKlineDrawLayer::RegridCycleTools() {
    if (!m_chartKind.HasData())
        return;
    const int pitch = m_chartKind.Pitch();
    auto regrid = [&](POINT& p1, POINT& p2) {
        // The slot count is taken before p1 moves, so that snapping cannot change it. Points 27
        // pixels apart at pitch 8 are 3 slots apart, and p2 ends 24 pixels right of the snapped
        // p1.
        const int n = FloorDiv(p2.x - p1.x, pitch);
        p1.x = SnapToBarSlot(p1.x);
        p2.x = p1.x + pitch * n;
    };
    if (IsCycleTool(HotZone().nType))
        regrid(HotZone().pt1, HotZone().pt2);
    // Only objects that the last pass placed on this pane, from the points it gave them: the pixels of an object
    // whose bar is not loaded are stale, and anchors taken from them would move the object for good.
    for (const Mapped& m : m_mapped) {
        CDrawLineObject* o = m.pObject;
        if (!IsCycleTool(o->m_nToolType))
            continue;
        o->m_pt1 = m.pt1;
        o->m_pt2 = m.pt2;
        regrid(o->m_pt1, o->m_pt2);
        o->m_begin = m_chartKind.AnchorOfPoint(o->m_pt1, m_nPane);
        o->m_end = m_chartKind.AnchorOfPoint(o->m_pt2, m_nPane);
    }
    // Maps again from the new anchors so that the zones match them. It has to follow the loop,
    // since the pass also renews m_mapped.
    MapObjectsToPixels();
    Painter().m_dSlotWidth = pitch;
}

void CKlineDrawLayer::Draw(CDC* pDC) {
    // Must come before the base class draws, or the cycle tools would be painted from zones that
    // miss the current bar grid.
    RegridCycleTools();
    CDrawLayer::Draw(pDC);
}

void CKlineDrawLayer::ShowSnailCalendar() {
    CVirtualScreen* screen = Screen();
    if (g_bSnailCalendarShown) {
        g_bSnailCalendarShown = false;
        SendSnailCalendarState(false);
        if (screen)
            screen->InvalidateWnd(kLayerDrawing, Widget(), nullptr);
        return;
    }
    CDC* pDC = screen ? screen->GetWndDC(kLayerDrawing, Widget()) : nullptr;
    // Leaves before the flag is set or a state is sent, so the calendar still counts as hidden and
    // the next call tries again.
    if (pDC == nullptr)
        return;
    screen->InvalidateWnd(kLayerDrawing, Widget(), nullptr);
    // This draws outside the normal paint, so the painter needs its plot rectangle set here as
    // well.
    Painter().SetPlotRect(PlotRect());
    Painter().DrawSnailCalendar(pDC, 0, CKlineDrawLine::CalendarColor());
    screen->ReleaseWndDC(kLayerDrawing, pDC);
    g_bSnailCalendarShown = true;
    g_tSnailCalendarBase = 0;
    SendSnailCalendarState(true);
}
