// CKLineWnd: bars and values to pixels, zoom and scroll. Every formula is integer arithmetic on the widget's
// fields where it says so; divisions truncate toward zero.

#include <algorithm>
#include <cmath>

#include "charts/drawing/KlineDrawLayer.h"
#include "charts/kline/KLineWnd.h"
#include "core/Config.h"
#include "core/GlobalTables.h"
#include "marketdata/Data.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

// The right blank takes at most one slot in this many.
constexpr int kRightBlankShare = 5;

// Setting 12 picks the side of the value axis for the whole chart: any nonzero value puts it on
// the right, 0 on the left.
bool AxisOnRight() {
    return CConfig::GetInstance()->m_nIntSettings[12] != 0;
}
bool TagsOnRight() {
    return CConfig::GetInstance()->m_nIntSettings[8] != 0;
}

// Outward rounding of a range to d decimals.
void RoundRangeOutward(double& lo, double& hi, int d) {
    // A negative d rounds to tens or hundreds: d = -2 gives f = 0.01. With d = 2, lo = 1.234
    // becomes 123.4, truncates to 123 and ends as 1.23; lo = -1.234 leaves a rest of -0.4 and goes
    // down to -1.24.
    const double f = d >= 0 ? std::pow(10.0, d) : 1.0 / std::pow(10.0, -d);
    const double a = lo * f;
    double m = std::trunc(a);
    double rest = a - m;
    // A rest within 0.01 of a whole unit is taken as floating-point noise: 122.995 counts as 123,
    // and 123.005 stays 123.
    if (std::fabs(rest - 1.0) < 0.01)
        m += 1;
    else if (std::fabs(rest + 1.0) < 0.01 || (std::fabs(rest) > 0.01 && rest < 0))
        m -= 1;
    lo = m / f;
    const double b = hi * f;
    double M = std::trunc(b);
    rest = b - M;
    // Truncation already moves a negative hi upward, so only a positive rest adds a unit: 123.4
    // becomes 124, while -123.4 stays at -123.
    if (std::fabs(rest - 1.0) < 0.01)
        M += 1;
    else if (std::fabs(rest + 1.0) < 0.01)
        M -= 1;
    else if (std::fabs(rest) > 0.01 && rest > 0)
        M += 1;
    hi = M / f;
}

} // namespace

int CKLineWnd::GetPlotLeft() const {
    return AxisOnRight() ? 0 : kAxisWidth;
}

int CKLineWnd::GetPlotRight() const {
    return m_nWidth + GetPlotLeft() - kAxisWidth;
}

int CKLineWnd::GetAxisLeft() const {
    return AxisOnRight() ? m_nWidth - 80 : 0;
}

int CKLineWnd::GetAxisRight() const {
    return AxisOnRight() ? m_nWidth : 80;
}

// Returns the bar's left edge. Width 5 and half gap 2 make a pitch of 7, so the fourth visible bar
// starts 21 pixels right of the plot's edge.
int CKLineWnd::IndexToX(int i) const {
    return GetPlotLeft() + (m_nBarWidth + m_nHalfGap) * (i - First());
}

int CKLineWnd::XToIndex(int x, BOOL bClamp) const {
    // The gap after a bar belongs to that bar. As the division truncates toward zero, at a pitch
    // of 7 the six pixels left of the plot also give slot 0, and the seventh gives -1.
    int slot = (x - GetPlotLeft()) / (m_nBarWidth + m_nHalfGap);
    // Only the upper end is held, at the last slot before the right blank; a negative slot passes
    // through and gives an index below First().
    if (bClamp) {
        const int limit = GetVisibleBarCount() - KeptRightBlank();
        if (slot >= limit)
            slot = limit - 1;
    }
    return slot + First();
}

// m_nRightBlank is the blank asked for, this is the part in use: of 100 slots, a wish for 30 gives
// 20 and a wish for 8 gives 8. The field must not be negative, as std::clamp needs ordered bounds.
int CKLineWnd::KeptRightBlank() const {
    return std::clamp(GetVisibleBarCount() / kRightBlankShare, 0, m_nRightBlank);
}

int CKLineWnd::GetVisibleBarCount() const {
    const int extra = !AxisOnRight() && TagsOnRight() ? m_nAxisTextWidth : 0;
    if (m_nWidth < extra + kAxisWidth)
        return 1;
    // The last bar needs no gap after it, so one half gap is added back: 100 free pixels at width
    // 5 and half gap 2 give 102 / 7 = 14 bars, which take 96 pixels.
    const int n = (m_nWidth - kAxisWidth - extra + m_nHalfGap) / (m_nBarWidth + m_nHalfGap);
    return n == 0 ? 1 : n;
}

void CKLineWnd::GetBarsBetween(int x1, int x2, int nWhich, std::vector<POINT>& list) const {
    if (!m_bData || !Pane(0).bVisible || Count() < 1)
        return;
    const int i1 = XToIndex(x1);
    const int i2 = XToIndex(x2);
    const int end = First() + Count();
    if (i1 < First() || i1 >= end || i2 < First() || i2 >= end)
        return;
    double v = 0.0;
    // The range is half open: the bar under x2 is left out, so x1 and x2 on the same bar add
    // nothing. Points are appended; the list is not cleared first.
    for (int i = i1; i < i2; ++i) {
        const BarRow& r = Row(i);
        if (nWhich == 1)
            v = r.m_fClose;
        else if (nWhich == 2)
            v = r.m_fHigh;
        else if (nWhich == 3)
            v = r.m_fLow;
        list.push_back(POINT{IndexToX(i) + m_nHalfGap / 2, SnapToInteger(ValueToY(ToAxisValue(v, 0, -1), 0))});
    }
}

int CKLineWnd::GetPaneTop(int p) const {
    return Pane(p).Top();
}

int CKLineWnd::GetPaneBottom(int p) const {
    return Pane(p).Top() + Pane(p).nHeight;
}

int CKLineWnd::GetPanePlotTop(int p) const {
    return Pane(p).Top() + 16 + PlotInset(p);
}

int CKLineWnd::GetPanePlotBottom(int p) const {
    return Pane(p).Top() + Pane(p).nHeight - 10;
}

// The 26 is the 16 title rows plus the 10 rows below the plot, so GetPanePlotTop plus this height
// equals GetPanePlotBottom. Change the three together.
int CKLineWnd::GetPanePlotHeight(int p) const {
    return Pane(p).nHeight - 26 - PlotInset(p);
}

float CKLineWnd::YToAxisValue(int y, int p) const {
    const CChartPane& pane = Pane(p);
    const int b = PlotInset(p);
    const int T = pane.Top();
    const int h = pane.nHeight;
    // The distance between the plot's first and last rows, one less than its height. With h = 127
    // and b = 0 it is 100: row T + 116 gives dMin and row T + 16 gives dMax.
    const double S = h - 27 - b;
    if (S == 0)
        return static_cast<float>(pane.dMin);
    // The main pane turns over with m_bCoordinateReverse alone; the other panes need
    // m_bFuTuCoordinateReverse as well.
    const bool reversed = m_bCoordinateReverse && (p == 0 || m_bFuTuCoordinateReverse);
    const double span = pane.dMax - pane.dMin;
    if (!reversed)
        return static_cast<float>(((T + h - 11) - y) / S * span + pane.dMin);
    return static_cast<float>((y - (T + 16 + b)) / S * span + pane.dMin);
}

float CKLineWnd::YToValue(int y, int p) const {
    const float v = YToAxisValue(y, p);
    if (p != 0)
        return v;
    // Percent axis: the base is the open of the first visible bar, so it changes as the chart
    // scrolls. An axis value of 5 over an open of 200 gives 210.
    if (m_nCoordinateType == 1 && Count() >= 1)
        return (v / 100.0f + 1.0f) * Row(First()).m_fOpen;
    if (m_nCoordinateType == 2)
        return static_cast<float>(std::pow(10.0, v));
    return v;
}

double CKLineWnd::ScaledAxisValue(double v, int nOverlay) const {
    if (m_nCoordinateType == 2)
        return std::log10(v);
    if (m_nCoordinateType != 1)
        return 0.0;
    if (Count() < 1)
        return 0.0;
    double base = Row(First()).m_fOpen;
    if (nOverlay >= 0 && nOverlay < static_cast<int>(m_overlays.size())) {
        const BarWindow& o = m_overlays[static_cast<std::size_t>(nOverlay)]->bars;
        if (o.nVisible < 1)
            return 0.0;
        int i = First();
        int j = o.nFirstVisible;
        const int iEnd = First() + Count();
        const int jEnd = o.nFirstVisible + o.nVisible;
        int last = j;
        // Walks both time-ordered windows together to the first overlay bar that shares its time
        // with a visible chart bar; its open becomes the base, so both percent curves start from
        // the same moment. Without a match the last overlay bar compared is used.
        while (i < iEnd && j < jEnd) {
            last = j;
            const int c = CompareBarTimes(o.rows[static_cast<std::size_t>(j)].m_dwTime, Row(i).m_dwTime);
            if (c == 0)
                break;
            if (c < 0)
                ++j;
            else
                ++i;
        }
        base = o.rows[static_cast<std::size_t>(last)].m_fOpen;
    }
    return (v / base - 1.0) * 100.0;
}

int CKLineWnd::CompareBarTimes(DWORD t1, DWORD t2) const {
    // Yearly and monthly bars match by local calendar period, so two codes whose bars carry
    // different days of the same month still line up. Year * 12 + month keeps the months in order
    // across a year's end.
    if (m_nPeriod == PERIOD_YEAR || m_nPeriod == PERIOD_MONTH) {
        TimeParts a;
        TimeParts b;
        ServerTimeToLocal(t1, &a);
        ServerTimeToLocal(t2, &b);
        int ka = a.nYear;
        int kb = b.nYear;
        if (m_nPeriod == PERIOD_MONTH) {
            ka = ka * 12 + a.nMonth;
            kb = kb * 12 + b.nMonth;
        }
        return ka < kb ? -1 : (ka > kb ? 1 : 0);
    }
    return t1 < t2 ? -1 : (t1 > t2 ? 1 : 0);
}

BOOL CKLineWnd::HitTest(int x, int y, int& nPane, int& nArea) const {
    if (x < 0 || x >= m_nWidth)
        return FALSE;
    int found = -1;
    for (int p = 0; p < kPaneCount; ++p) {
        const CChartPane& pane = Pane(p);
        if (pane.bVisible && y >= pane.Top() && y < pane.Top() + pane.nHeight) {
            found = p;
            break;
        }
    }
    if (found < 0)
        return FALSE;
    // nPane is written before the area is known, so it may have changed even when the result is
    // FALSE.
    nPane = found;
    const int T = Pane(found).Top();
    if (x >= GetAxisLeft() && x < GetAxisRight()) {
        nArea = 0;
        return TRUE;
    }
    if (x < GetPlotLeft() || x >= GetPlotRight())
        return FALSE;
    if (y < T + 16) {
        nArea = 1;
        return TRUE;
    }
    if (y >= T + 25 + Pane(found).nTitleExtra && y < GetPanePlotBottom(found)) {
        nArea = 3;
        return TRUE;
    }
    if (y >= T + Pane(found).nHeight)
        return FALSE;
    // What is left of the plot: the rows between the title and the curve area, and the rows below
    // the plot's bottom.
    nArea = 2;
    return TRUE;
}

void CKLineWnd::ZoomIn() {
    if (!m_bData || m_nBarWidth >= 65 || GetVisibleBarCount() <= 10)
        return;
    // Steps of 2 keep the width odd, which gives each bar a true centre column. The half gap
    // follows the width: 5 to 7 moves it from 2 to 3 and the pitch from 7 to 10. Both must be set
    // before RequestData.
    m_nBarWidth += 2;
    m_nHalfGap = m_nBarWidth / 2;
    SaveLayout(nullptr);
    RequestData(0, TRUE, TRUE, TRUE);
    UpdateBarInfo();
    Redraw();
}

void CKLineWnd::ZoomOut() {
    if (!m_bData || m_nBarWidth <= 1)
        return;
    m_nBarWidth -= 2;
    m_nHalfGap = m_nBarWidth / 2;
    SaveLayout(nullptr);
    RequestData(0, TRUE, TRUE, TRUE);
    UpdateBarInfo();
    Redraw();
}

// Returns FALSE without a request when time and flags equal the stored anchor. The flags are
// compared as truth values, because a BOOL may hold any nonzero number.
BOOL CKLineWnd::MoveToTime(DWORD t, BOOL bInclude, BOOL bForward) {
    if (t == m_nAnchorTime && (bInclude != 0) == (m_bIncludeAnchor != 0) && (bForward != 0) == (m_bForward != 0))
        return FALSE;
    MarkLinkedSync();
    m_bAlignAnchor = FALSE;
    m_nAnchorTime = t;
    m_bIncludeAnchor = bInclude;
    m_bForward = bForward;
    return RequestData(0, TRUE, TRUE, FALSE);
}

void CKLineWnd::ScrollHalfPageLeft() {
    if (!HasBars())
        return;
    // The middle bar becomes the anchor; ScrollHalfPageRight uses the same bar with bForward on.
    if (MoveToTime(Row(First() + Count() / 2).m_dwTime, TRUE, FALSE))
        UpdateBarInfo();
    Redraw();
}

void CKLineWnd::ScrollHalfPageRight() {
    if (!HasBars() || m_bars.bNewest)
        return;
    if (MoveToTime(Row(First() + Count() / 2).m_dwTime, TRUE, TRUE))
        UpdateBarInfo();
    Redraw();
}

void CKLineWnd::ScrollPageLeft() {
    if (!HasBars())
        return;
    if (MoveToTime(Row(First()).m_dwTime, TRUE, FALSE))
        UpdateBarInfo();
    Redraw();
}

void CKLineWnd::ScrollPageRight() {
    if (!HasBars() || m_bars.bNewest)
        return;
    if (MoveToTime(Row(First() + Count() - 1).m_dwTime, TRUE, TRUE))
        UpdateBarInfo();
    Redraw();
}

void CKLineWnd::SetRightBlankBars(int n) {
    const int b = m_nRightBlank;
    BOOL moved = FALSE;
    if (b == 0) {
        if (!HasBars())
            return;
        if (!m_bars.bNewest) {
            moved = MoveToTime(0, FALSE, FALSE);
        } else {
            m_nRightBlank = n;
            // Uses the m_nRightBlank set just above, so the order matters. With 100 slots and n =
            // 30 the kept blank is 20 and c is 80; of 100 bars, the one 20 after the first becomes
            // the anchor. With fewer than c bars the blank is dropped again.
            const int c = std::max(1, GetVisibleBarCount() - KeptRightBlank());
            if (Count() < c) {
                m_nRightBlank = 0;
                return;
            }
            moved = MoveToTime(Row(First() + Count() - c).m_dwTime, FALSE, TRUE);
        }
    } else if (n < b) {
        m_nRightBlank = n;
        if (HasBars())
            moved = MoveToTime(Row(First() + Count() - 1).m_dwTime, FALSE, FALSE);
    } else {
        // A blank at least as wide as the current one: the newest bar stays in view.
        m_nRightBlank = std::min(n, std::max(0, GetVisibleBarCount() - 1));
        if (HasBars())
            moved = MoveToTime(0, FALSE, FALSE);
    }
    if (moved)
        UpdateBarInfo();
}

void CKLineWnd::MeasureAxisWidth() {
    CDC* pDC = m_pScreen ? m_pScreen->GetWndDC(2, this) : nullptr;
    if (pDC == nullptr) {
        m_nAxisTextWidth = 7 * 7;
        return;
    }
    CFont* old = pDC->SelectObject(ChartFont());
    m_nAxisTextWidth = pDC->GetTextExtent(CString(u"8888.88")).cx;
    pDC->SelectObject(old);
    m_pScreen->ReleaseWndDC(2, pDC);
}

void CKLineWnd::RecalcPaneRange(int p) {
    CChartPane& pane = Pane(p);
    if (!pane.bVisible)
        return;
    double lo = 0.0;
    double hi = 0.0;
    int d = m_nDigits;
    // Values that are not finite are ignored, since one of them would spoil the whole range.
    auto widen = [&](double v) {
        if (!std::isfinite(v))
            return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    if (p == 0) {
        lo = ToAxisValue(m_bars.fLow, 0, -1);
        hi = ToAxisValue(m_bars.fHigh, 0, -1);
        if (!std::isfinite(lo) || !std::isfinite(hi)) {
            LogBadValue(u"price range");
            lo = hi = 0.0;
        }
        // DrawMainPane paints either the indicator series or the overlays, and the range follows
        // the same choice.
        if (m_overlays.empty()) {
            for (const auto& s : m_mainSeries) {
                if (s->m_result.nLineCount <= 0 || !s->m_result.bHasRange)
                    continue;
                widen(ToAxisValue(s->m_result.dMin, 0, -1));
                widen(ToAxisValue(s->m_result.dMax, 0, -1));
                if (HasZeroBasedLine(s->m_result))
                    widen(ToAxisValue(0.0, 0, -1));
            }
        } else {
            for (std::size_t k = 0; k < m_overlays.size(); ++k) {
                const BarWindow& o = m_overlays[k]->bars;
                if (o.nVisible < 1)
                    continue;
                widen(ToAxisValue(o.fLow, 0, static_cast<int>(k)));
                widen(ToAxisValue(o.fHigh, 0, static_cast<int>(k)));
            }
        }
        if (m_nCoordinateType == 1)
            d = 2;
    } else {
        const CIndicatorSeries& s = *m_subSeries[static_cast<std::size_t>(p - 1)];
        const IndicatorDisplayInfo* info = FindIndicatorInfo(s.m_strName);
        if (s.m_result.nLineCount > 0) {
            lo = s.m_result.bHasRange ? s.m_result.dMin : 0.0;
            hi = s.m_result.bHasRange ? s.m_result.dMax : 0.0;
            if (info && info->refLineCount > 0) {
                // Only the first and last reference values count; one between them in the list but
                // outside both would not widen the range.
                widen(info->refLineValues[0]);
                widen(info->refLineValues[info->refLineCount - 1]);
            } else if (const CFormularContent* def = CData::GetInstance()->m_kline.FindFormula(s.m_strName)) {
                int n = 0;
                // At most seven lines are stored, and a value below -1e20 ends the list early.
                while (n < 7 && def->m_fHorizLine[n] >= -1e20f)
                    ++n;
                if (n > 0) {
                    widen(def->m_fHorizLine[0]);
                    widen(def->m_fHorizLine[n - 1]);
                }
            }
            if (HasZeroBasedLine(s.m_result))
                widen(0.0);
        } else if (s.m_strName == u"VOL") {
            lo = 0.0;
            hi = m_bars.fMaxVolume;
        } else if (s.m_strName == u"AMOUNT") {
            lo = 0.0;
            hi = m_bars.fMaxAmount;
        }
        if (info)
            d = info->axisDigits == -2 || info->axisDigits == -3 ? 0
                : info->axisDigits == -1                         ? m_nDigits
                                                                 : info->axisDigits;
    }
    if (!std::isfinite(lo) || !std::isfinite(hi))
        lo = hi = 0.0;
    RoundRangeOutward(lo, hi, d);
    pane.dMin = lo;
    pane.dMax = hi;
    if (p == 0) {
        // One interval for each full 30 rows: a height of 215 gives n = 6 and seven grid lines.
        const int n = (pane.nHeight - 35) / 30;
        if (n <= 0) {
            // Too low for a grid interval: no grid and no value labels.
            pane.nGridCount = 0;
            pane.dGridStep = 0.0;
            pane.dFirstGrid = lo;
        } else {
            const double step = (hi - lo) / n;
            double k = 0.0;
            if (step > 0.0) {
                // Grid values are multiples of the step. lo = 101 and hi = 131 with n = 6 give a
                // step of 5 and q = 20.2, so the first line is at 100, just below the range.
                const double q = lo / step;
                k = std::trunc(q);
                if (std::fabs(q - k - 1.0) < 0.01)
                    k += 1;
                else if (std::fabs(q - k + 1.0) < 0.01)
                    k -= 1;
            }
            pane.nGridCount = n + 1;
            pane.dFirstGrid = k * step;
            pane.dGridStep = step;
        }
    }
    // The pane's drawn objects follow its new value range and bar window.
    if (m_pDrawLayers)
        m_pDrawLayers[p].MapObjectsToPixels();
}

void CKLineWnd::DragScroll(int x) {
    const int pitch = m_nBarWidth + m_nHalfGap;
    const int steps = (x - m_nDragX) / pitch;
    if (steps == 0 || !HasBars())
        return;
    // Only whole bars are used up: at a pitch of 7, a move of 17 pixels scrolls two bars and
    // leaves 3 pixels for the next call.
    m_nDragX += steps * pitch;
    const BOOL right = steps > 0;
    const std::int64_t firstTime = Row(First()).m_dwTime;
    // If the first bar is still the one seen at the last step in this direction, the window has
    // not moved since, and asking again is pointless. -1 stands for no earlier step.
    if (m_nDragFirstTime != -1 && right == m_bDragRight && firstTime == m_nDragFirstTime)
        return;
    m_bDragRight = right;
    m_nDragFirstTime = firstTime;
    BOOL moved = FALSE;
    if (steps > 0) {
        if (m_nRightBlank == 0) {
            if (steps >= Count()) {
                ScrollPageLeft();
                return;
            }
            moved = MoveToTime(Row(First() + Count() - steps - 1).m_dwTime, FALSE, FALSE);
        } else {
            m_nRightBlank = std::max(0, KeptRightBlank() - steps);
            moved = MoveToTime(Row(First() + Count() - 1).m_dwTime, FALSE, FALSE);
            // MoveToTime also returns FALSE for an unchanged anchor, although the blank has just
            // shrunk; the anchor at time 0 then brings the window up to date.
            if (!moved)
                moved = MoveToTime(0, FALSE, FALSE);
        }
    } else {
        const int n = -steps;
        if (m_bars.bNewest) {
            // The blank grows up to its share of the slots.
            const int most = GetVisibleBarCount() / kRightBlankShare;
            // Grows from the blank in use, not the one asked for, so the first step already shows.
            m_nRightBlank = KeptRightBlank() + n;
            if (m_nRightBlank >= most) {
                m_nRightBlank = most;
                if (MoveToTime(0, FALSE, FALSE))
                    UpdateBarInfo();
                Redraw();
                return;
            }
            const int at = std::min(First() + n, First() + Count() - 1);
            moved = MoveToTime(Row(at).m_dwTime, FALSE, TRUE);
            if (!moved)
                moved = MoveToTime(0, FALSE, FALSE);
        } else {
            if (n >= Count()) {
                ScrollPageRight();
                return;
            }
            moved = MoveToTime(Row(First() + n).m_dwTime, FALSE, TRUE);
        }
    }
    if (moved)
        UpdateBarInfo();
    Redraw();
}
