// CFenShiWnd: construction, loading the minutes, the minute axis, value ranges, mapping, panes and indicators.

#include "charts/intraday/FenShiWnd.h"

#include <algorithm>
#include <cmath>

#include "charts/drawing/FenShiDrawLayer.h"
#include "charts/intraday/ChartGeometry.h"
#include "core/Config.h"
#include "core/GlobalTables.h"
#include "core/LogWriter.h"
#include "core/Rounding.h"
#include "core/UserUsageHabit.h"
#include "formula/FormularContent.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "platform/Messages.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

// Sessions used when the product's are not known: 24 hours from 03:00.
constexpr FenShiSession kWholeDay{3, 0, 27, 0};
// The time-share chart's kind in the usage habits.
constexpr int kHabitKind = 1;
// The rows of the time axis's words.
constexpr int kTimeAxisRows = 15;

// v x P split into a whole part k and a fraction f, snapped to the neighbouring whole within 0.02.
void SplitScaled(double x, long long& k, double& f) {
    // The cast drops the fraction toward zero, so f carries the sign of x. 12.99 gives k 12 and f
    // 0.99, which snaps to 13 and 0; -3.99 gives k -3 and f -0.99, which snaps to -4 and 0. The
    // snap absorbs binary noise that would otherwise push a whole tick up or down by one.
    k = static_cast<long long>(x);
    f = x - static_cast<double>(k);
    if (std::fabs(f - 1.0) < 0.02) {
        ++k;
        f = 0.0;
    } else if (std::fabs(f + 1.0) < 0.02) {
        --k;
        f = 0.0;
    } else if (std::fabs(f) < 0.02) {
        f = 0.0;
    }
}

// Computed in double and narrowed to float. A negative d gives a fraction, though RoundToDigits
// asks for the positive power and divides instead.
float Power10(int d) {
    return static_cast<float>(std::pow(10.0, d));
}

} // namespace

CFenShiWnd::CFenShiWnd() : CIntradayChart(kHabitKind) {
    // The rows get their full size here because m_points later holds pointers into them. Resizing
    // a row vector while the index is in use would leave those pointers dangling.
    for (TimeShareDay& day : m_days.days) {
        MinuteRow empty;
        empty.nVolume = -1;
        day.rows.assign(kUptrendDaySlots, empty);
    }
    MakeProofQualityFont(m_font, 20, u"微软雅黑");
    // Until the first quote arrives, the numbers read as missing rather than as zero prices.
    m_quote.m_aNumbers.fill(wire::kNoValueBits);
}

CFenShiWnd::~CFenShiWnd() {
    if (m_bData)
        CancelRequest();
}

// The panes must exist before ApplyLayout works on them, and the timer starts last, once the state
// it reads has been set.
void CFenShiWnd::OnCreate(CVirtualScreen* pScreen, int cx, int cy) {
    m_pScreen = pScreen;
    m_nWidth = cx;
    m_nHeight = cy;
    m_bActive = 0;
    m_bData = 0;
    m_nRequestId = 0;
    m_nDayTime = 0;
    m_nDays = 1;
    CreatePaneStack(5);
    m_bMouseInside = 0;
    ApplyLayout(nullptr, 0);
    if (m_pScreen)
        m_pScreen->SetWndTimer(this, kTimerId, kTimerPeriod);
}

// A size can arrive before OnCreate has built the panes; then only the dimensions are kept. The
// minute step depends on the width and is derived again, while the value ranges do not depend on
// the size and stay as they are.
void CFenShiWnd::OnSize(int cx, int cy) {
    m_nWidth = cx;
    m_nHeight = cy;
    if (m_panes.empty())
        return;
    RecalcPaneLayout();
    if (m_bData && m_nDayCount != -1) {
        ComputeMinuteStep();
        BuildMinuteIndex();
    }
}

// The timer refreshes the current product once a minute; passing m_nId satisfies the product check
// in UpdateData.
void CFenShiWnd::OnTimer(int nIDEvent) {
    if (nIDEvent == static_cast<int>(kTimerId))
        UpdateData(m_nId, 0);
}

// ---- helpers ---------------------------------------------------------------------------------------------------

CFont* CFenShiWnd::ChartFont() {
    MakeChartConfigFont(m_chartFont, 2);
    return &m_chartFont;
}

// A chart with nothing loaded counts as live too, and the first test keeps day 0 from being read
// in that case.
bool CFenShiWnd::IsLive() const {
    return m_nDayCount <= 0 || m_days.days[0].nKept[2] == 0;
}

// ---- the product and its minutes --------------------------------------------------------------------------------

void CFenShiWnd::SetSymbol(int nId) {
    // Setting the same product again keeps its request and only reloads. The digits must be known
    // before RequestData, which rounds the reference price and the pane ranges with them.
    if (m_bData && nId != m_nId)
        CancelRequest();
    m_bData = 1;
    m_nId = nId;
    m_nDigits = ChartProductDigits(nId);
    // Another product's minutes lie elsewhere: a cross-hair left from the last pointer position would name them.
    if (!m_bCrossHair)
        ForgetPointer();
    ReloadDrawings();
    if (RequestData(true, true))
        UpdateBarInfo();
    Invalidate();
}

void CFenShiWnd::SetActive(bool bActive) {
    // The flag is set before loading because RequestData refuses to load while the chart is
    // inactive. Without a product only the flag is kept.
    m_bActive = bActive ? 1 : 0;
    if (!m_bData)
        return;
    if (bActive) {
        if (RequestData(true, true))
            UpdateBarInfo();
        Invalidate();
    } else {
        CancelRequest();
        // The chart goes from the screen (another chart or tab comes): it comes back without the pointer's marks.
        if (!m_bCrossHair)
            ForgetPointer();
    }
}

// An nId of -1 addresses whichever product is shown; another product's id is ignored. The refresh
// runs under the existing request id. On an inactive chart RequestData empties the minutes, and
// SetActive(true) loads them again.
void CFenShiWnd::UpdateData(int nId, int) {
    WriteLog(5, u"CFenShiWnd::UpdateData  nID=%d, bActive=%d, m_bData=%d, m_nId=%d", nId, m_bActive, m_bData, m_nId);
    if (!m_bData || (nId != -1 && nId != m_nId))
        return;
    if (RequestData(false, false))
        UpdateBarInfo();
    // This is tried again on each update until a visible indicator pane has produced lines,
    // because the first minutes may not be enough for a formula.
    if (!m_bIndicatorsPrimed && !m_points.empty())
        ComputeIndicatorsOnce();
    Invalidate();
}

// The count is stored unchecked; MoreDays and FewerDays keep it within one to kMaxDays before they
// call.
void CFenShiWnd::SetDays(int n) {
    m_nDays = n;
    if (RequestData(true, false))
        UpdateBarInfo();
    Invalidate();
}

// Loads the minutes and derives everything that depends on them. On failure m_nDayCount becomes -1
// and m_points is emptied, which is how the other methods recognise that nothing is loaded. A new
// request gets a fresh id and names the previous one; a refresh passes the requester with its
// defaults.
bool CFenShiWnd::RequestData(bool bNewRequest, bool bCurrentDay) {
    if (!m_bActive) {
        m_nDayCount = -1;
        m_points.clear();
        return false;
    }
    BarRequester request;
    if (bNewRequest) {
        request.nPrevId = m_nRequestId;
        request.nNewId = NextFeedRequestId();
        m_nRequestId = request.nNewId;
    }
    CData* data = CData::GetInstance();
    const bool ok = data->m_uptrend.GetUptrend(m_nId, m_nDayTime, -m_nDays, &m_days, &request, bNewRequest,
                                               bCurrentDay);
    if (!ok || m_days.summary.nDays <= 0) {
        m_nDayCount = -1;
        m_points.clear();
        return false;
    }
    // The count is capped at the number of day buffers, since later loops index m_days.days with
    // it.
    m_nDayCount = std::min(m_days.summary.nDays, kUptrendMaxDays);
    m_fRefPrice = m_days.summary.fClose;
    m_fHigh = m_days.summary.fHigh;
    m_fLow = m_days.summary.fLow;
    m_fMaxVolume = m_days.summary.fMaxVolume;
    // Values from the server that are not numbers never reach a range.
    if (!std::isfinite(m_fRefPrice))
        m_fRefPrice = 0.0f;
    // One bad bound discards both, so the range collapses onto the reference price. That price
    // must therefore be made finite first.
    if (!std::isfinite(m_fHigh) || !std::isfinite(m_fLow)) {
        m_fHigh = m_fLow = m_fRefPrice;
    }
    if (!std::isfinite(m_fMaxVolume))
        m_fMaxVolume = 1.0f;
    m_bQuoteValid = data->m_market.GetOneMarket(m_nId, m_quote, nullptr, false) ? 1 : 0;
    // In live mode the newest quote can lie outside the high and low of the loaded minutes, so it
    // widens them. A price that is missing, not finite or zero at four decimals is left out, as a
    // zero would drag the low down to 0.
    if (m_nDayCount > 0 && m_days.days[0].nKept[2] == 0 && m_bQuoteValid) {
        const float price = m_quote.NewPrice();
        if (!wire::IsNoValue(price) && std::isfinite(price) &&
            std::fabs(RoundByFormat(4, price) - RoundByFormat(4, 0.0f)) > 1e-5) {
            m_fLow = std::min(m_fLow, price);
            m_fHigh = std::max(m_fHigh, price);
        }
    }
    // Mode 0 drops digits beyond the product's own, so the range is centred on a whole tick.
    m_fRefPrice = RoundToDigits(m_fRefPrice, m_nDigits, 0);
    // The order matters: the step needs the sessions, and the ranges come last because they read
    // the results of the indicator panes and the overlays.
    BuildSessionList();
    ComputeMinuteStep();
    BuildMinuteIndex();
    for (int k = 1; k < kPaneCount; ++k)
        if (Pane(k).bVisible)
            ComputeSeries(*m_subSeries[static_cast<std::size_t>(k - 1)]);
    for (auto& s : m_overlays)
        ComputeSeries(*s);
    if (m_nDayCount > 0)
        for (int p = 0; p < kPaneCount; ++p)
            CalcPaneRange(p);
    return true;
}

void CFenShiWnd::ComputeSeries(CIndicatorSeries& s) {
    // The store keeps a line's name when it has one: names of an earlier formula must not carry over.
    for (CIndicatorLine& line : s.m_result.lines)
        line.m_series.m_strName.Empty();
    // Without a name or a successful calculation the old lines are freed, so that curves of
    // earlier data do not stay on the chart.
    if (s.m_strName.IsEmpty() || !CData::GetInstance()->m_uptrend.CalcIndicator(s.m_strName, &m_days, &s.m_result))
        s.FreeLines();
    AssignDefaultLineColors(s.m_result);
}

// Uses the sessions valid on the newest loaded day, or the whole-day session when none are found,
// so the list is never empty.
void CFenShiWnd::BuildSessionList() {
    m_sessions.clear();
    TradeSessionRecord record;
    const DWORD day = m_nDayCount > 0 ? m_days.days[0].dwDay : 0;
    if (CData::GetInstance()->GetTradeSessionsAt(m_nId, &record, day) && record.nCount > 0) {
        for (int i = 0; i < record.nCount && i < kMaxTradeSessions; ++i) {
            const TradeSession& s = record.sessions[i];
            FenShiSession out{s.nStartHour, s.nStartMinute, s.nEndHour, s.nEndMinute};
            // An end at or before the start means the session runs past midnight. 21:00 to 02:30
            // is kept as ending at 26:30, so Minutes() gives 330. Equal times become a full 24
            // hours.
            if (out.nEndHour * 60 + out.nEndMinute <= out.nStartHour * 60 + out.nStartMinute)
                out.nEndHour += 24;
            m_sessions.push_back(out);
        }
    } else {
        m_sessions.push_back(kWholeDay);
    }
}

// Works out the pixels per minute. The newest day reserves its full session length, so the curve
// grows into free space, while older days take only the minutes they have. With a width of 802,
// the plot is 600 pixels; sessions of 240 minutes give 241 slots and a step of about 2.49. A chart
// narrower than both axis columns gets step 0, which XToIndex tests before dividing.
void CFenShiWnd::ComputeMinuteStep() {
    long long slots = 1;
    for (const FenShiSession& s : m_sessions)
        slots += s.Minutes();
    for (int d = 1; d < m_nDayCount; ++d)
        slots += std::max(m_days.days[d].nCount, 0);
    m_dStep = slots > 0 && m_nWidth >= 2 * kAxisWidth
                  ? static_cast<double>(m_nWidth - 2 * kAxisWidth) / static_cast<double>(slots)
                  : 0.0;
}

// The days are stored newest first, so walking them backwards puts the oldest minute at index 0.
// The mean is unweighted and carries on from one day to the next: prices 10, 12, not a number, 14
// give averages 10, 11, 11, 12. Before the first usable price the average is marked as missing.
void CFenShiWnd::BuildMinuteIndex() {
    m_points.clear();
    double sum = 0.0;
    long long count = 0;
    for (int d = m_nDayCount - 1; d >= 0; --d) {
        TimeShareDay& day = m_days.days[d];
        const int n = std::min(day.nCount, static_cast<int>(day.rows.size()));
        for (int i = 0; i < n; ++i) {
            MinuteRow& row = day.rows[static_cast<std::size_t>(i)];
            // A price that is not a number leaves the running mean where it was.
            if (std::isfinite(row.fPrice)) {
                sum += row.fPrice;
                ++count;
            }
            row.fAverage = count > 0 ? static_cast<float>(sum / static_cast<double>(count)) : wire::kNoValue;
            m_points.push_back(&row);
        }
    }
}

float CFenShiWnd::RoundToDigits(float v, int nDigits, int nMode) {
    const float P = nDigits >= 0 ? Power10(nDigits) : 1.0f / Power10(-nDigits);
    long long k = 0;
    double f = 0.0;
    SplitScaled(static_cast<double>(v) * P, k, f);
    if (nMode > 0 && f > 0.0)
        ++k;
    else if (nMode < 0 && f < 0.0)
        --k;
    return static_cast<float>(static_cast<double>(k) / P);
}

int CFenShiWnd::GetPaneDigits(int p) const {
    return PaneDigits(p);
}

// Sets a visible pane's dMin and dMax from results computed earlier, so ComputeSeries has to run
// before it. Hidden panes keep their old range.
void CFenShiWnd::CalcPaneRange(int p) {
    if (p < 0 || p >= kPaneCount || !Pane(p).bVisible)
        return;
    CChartPane& pane = Pane(p);
    double lo = 0.0;
    double hi = 0.0;
    if (p == 0) {
        lo = m_fLow;
        hi = m_fHigh;
        for (const auto& s : m_overlays) {
            const IndicatorResult& r = s->m_result;
            if (r.nLineCount <= 0)
                continue;
            if (r.bHasRange && std::isfinite(r.dMin) && std::isfinite(r.dMax)) {
                lo = std::min(lo, r.dMin);
                hi = std::max(hi, r.dMax);
            }
            if (HasZeroBasedLine(r)) {
                lo = std::min(lo, 0.0);
                hi = std::max(hi, 0.0);
            }
        }
        // Symmetric about the reference, in whole ticks raised to a multiple of 5.
        const double ref = m_fRefPrice;
        // The larger distance from the reference sets both halves. With reference 10.00, high
        // 10.23, low 9.90 and two digits, the distance is 23 ticks, raised to 25, and the pane
        // runs from 9.75 to 10.25. When every price equals the reference, n stays 0 and both
        // bounds are the same.
        const double D = std::max(std::fabs(hi - ref), std::fabs(lo - ref));
        const float P = Power10(m_nDigits);
        long long n = 0;
        double f = 0.0;
        SplitScaled(D * P, n, f);
        if (f > 0.0)
            ++n;
        if (n % 5 != 0)
            n = n / 5 * 5 + 5;
        const double half = static_cast<double>(n) / P;
        lo = ref - half;
        hi = ref + half;
    } else {
        const CIndicatorSeries& s = *m_subSeries[static_cast<std::size_t>(p - 1)];
        const IndicatorResult& r = s.m_result;
        if (r.nLineCount > 0) {
            lo = r.bHasRange && std::isfinite(r.dMin) ? r.dMin : 0.0;
            hi = r.bHasRange && std::isfinite(r.dMax) ? r.dMax : 0.0;
            // Only the first and the last reference line widen the range, so the list has to be in
            // ascending order.
            const std::vector<float> lines = ReferenceLines(s.m_strName);
            if (!lines.empty()) {
                lo = std::min(lo, static_cast<double>(lines.front()));
                hi = std::max(hi, static_cast<double>(lines.back()));
            }
            if (HasZeroBasedLine(r)) {
                lo = std::min(lo, 0.0);
                hi = std::max(hi, 0.0);
            }
        } else if (s.m_strName == u"VOL") {
            lo = 0.0;
            hi = m_fMaxVolume;
        }
    }
    const int d = GetPaneDigits(p);
    // The low bound is rounded down and the high bound up, so rounding to the pane's digits does
    // not cut off the curve.
    pane.dMin = RoundToDigits(static_cast<float>(lo), d, -1);
    pane.dMax = RoundToDigits(static_cast<float>(hi), d, 1);
    // Drawn objects are placed by value, so their pixels must be worked out again whenever the
    // range changes.
    if (m_pDrawLayers)
        m_pDrawLayers[p].MapObjectsToPixels();
}

// ---- days -------------------------------------------------------------------------------------------------------

void CFenShiWnd::MoreDays() {
    // While day 0 names a day to step to, the chart moves to that single day instead of adding
    // one. In live mode it asks for one day more than are loaded, up to kMaxDays.
    if (!m_bData || m_nDayCount == -1)
        return;
    if (m_days.days[0].nKept[2] != 0) {
        m_nDayTime = m_days.days[0].nKept[2];
        m_nDays = 1;
        if (RequestData(true, false))
            UpdateBarInfo();
        Invalidate();
    } else if (m_nDayCount < kMaxDays) {
        SetDays(m_nDayCount + 1);
    }
}

void CFenShiWnd::FewerDays() {
    if (!m_bData || m_nDayCount == -1)
        return;
    // The counterpart of MoreDays: it steps with nKept[1] instead of nKept[2], and in live mode it
    // stops at one day.
    if (m_days.days[0].nKept[2] != 0) {
        m_nDayTime = m_days.days[0].nKept[1];
        m_nDays = 1;
        if (RequestData(true, false))
            UpdateBarInfo();
        Invalidate();
    } else if (m_nDayCount > 1) {
        SetDays(m_nDayCount - 1);
    }
}

void CFenShiWnd::OnMouseWheel(int nDelta) {
    if (nDelta > 0)
        FewerDays();
    else if (nDelta < 0)
        MoreDays();
}

void CFenShiWnd::ApplySkin() {
    // Dark lines on light charts and white ones on dark charts, as on the K-line and tick charts.
    const COLORREF c = CConfig::GetInstance()->IsWhiteTheme() ? RGB(26, 26, 26) : RGB(255, 255, 255);
    for (auto& pane : m_panes)
        if (pane->bVisible)
            pane->splitter.m_clrDrag = c;
}

// ---- mapping ----------------------------------------------------------------------------------------------------

int CFenShiWnd::GetPaneTop(int p) const {
    return Pane(p).bHasSplitter ? Pane(p).nSplitterY + 1 : 0;
}

// Inverts IndexToX. An x that came from an index can land just short of it after the float
// division: 4.995 is cut to 4 and the 0.01 snap restores 5. Clamped, the result may still equal
// PointCount(), one past the last minute, so callers must check before indexing; unclamped, it may
// be negative.
int CFenShiWnd::XToIndex(double x, bool bClamp) const {
    if (m_dStep == 0.0)
        return 0;
    const float t = static_cast<float>((x - kAxisWidth) / m_dStep);
    int i = static_cast<int>(t);
    const float f = t - static_cast<float>(i);
    if (f - 1.0f > -0.01f && f - 1.0f < 0.01f)
        ++i;
    else if (f + 1.0f > -0.01f && f + 1.0f < 0.01f)
        --i;
    // Compared unsigned: a negative index becomes the count as well.
    if (bClamp && static_cast<unsigned>(i) > static_cast<unsigned>(PointCount()))
        i = PointCount();
    return i;
}

double CFenShiWnd::ValueToY(int p, double v) const {
    return PaneRowsOf(p)(v);
}

// The inverse of the value mapping: the plot's bottom row gives dMin, and nHeight - 26 rows above
// it gives dMax. In a pane 126 high ranging from 9.75 to 10.25, a y 50 rows above the bottom gives
// 10.00.
float CFenShiWnd::YToValue(int p, int y) const {
    const CChartPane& pane = Pane(p);
    return static_cast<float>(static_cast<double>(GetPanePlotBottom(p) - y) / (pane.nHeight - 26) *
                                  (pane.dMax - pane.dMin) +
                              pane.dMin);
}

void CFenShiWnd::GetPointsBetween(int x1, int x2, int, std::vector<POINT>& list) const {
    if (!m_bData || !Pane(0).bVisible || m_nDayCount <= 0)
        return;
    // Both ends must fall on loaded minutes and x1 must lie left of x2, otherwise nothing is
    // added. The minute at x2 itself is left out, and points are appended without clearing the
    // list.
    const int i = XToIndex(x1, false);
    const int j = XToIndex(x2, false);
    if (i < 0 || i >= j || j >= PointCount())
        return;
    for (int k = i; k < j; ++k) {
        const float price = m_points[static_cast<std::size_t>(k)]->fPrice;
        if (!std::isfinite(price))
            continue;
        list.push_back(POINT{static_cast<int>(IndexToX(k)), RoundToPixel(static_cast<float>(ValueToY(0, price)))});
    }
}

// Area 0 is a value axis column, 1 the title band and 2 the plot. The single pixel column between
// each axis and the plot belongs to neither and gives false, as do rows below the plot. nPane can
// change even when the result is false; nArea is set only with true.
bool CFenShiWnd::HitTestArea(int x, int y, int& nPane, int& nArea) const {
    if (x < 0 || x >= m_nWidth)
        return false;
    nPane = -1;
    for (int p = 0; p < kPaneCount; ++p)
        if (Pane(p).bVisible && GetPaneTop(p) <= y && y < GetPaneTop(p) + Pane(p).nHeight) {
            nPane = p;
            break;
        }
    if (nPane < 0)
        return false;
    if (x < kAxisWidth - 1 || x >= m_nWidth - kAxisWidth + 1) {
        nArea = 0;
        return true;
    }
    if (x < kAxisWidth || x >= m_nWidth - kAxisWidth)
        return false;
    if (y < GetPanePlotTop(nPane)) {
        nArea = 1;
        return true;
    }
    if (y <= GetPanePlotBottom(nPane)) {
        nArea = 2;
        return true;
    }
    return false;
}

// ---- panes ------------------------------------------------------------------------------------------------------

void CFenShiWnd::RecalcPaneLayout() {
    std::vector<CChartPane*> panes;
    for (auto& pane : m_panes)
        panes.push_back(pane.get());
    LayoutPaneStack(panes, m_nWidth, m_nHeight, 0, m_pScreen);
    int last = 0; // the time axis follows the lowest pane laid out inside the chart, over its blank rows at worst
    for (int p = 0; p < kPaneCount; ++p)
        if (Pane(p).bVisible && GetPaneTop(p) < m_nHeight)
            last = p;
    // The axis position reads the pane tops, so it has to follow LayoutPaneStack. Taking the
    // maximum last keeps it at 0 when the chart is lower than the axis rows.
    m_nTimeAxisTop = std::max(0, std::min(Pane(last).nHeight + GetPaneTop(last) + 1, m_nHeight - kTimeAxisRows));
    UpdateSplitterLimits();
    RelayoutSubPaneTitles();
    RemapDrawings(0);
}

void CFenShiWnd::SetSubPaneCount(int n) {
    ShowPaneCount(n);
}

void CFenShiWnd::ShowPane(int k, bool bVisible) {
    if (SetPaneShown(k, bVisible))
        RecalcPaneLayout();
}

// ---- indicators -------------------------------------------------------------------------------------------------

void CFenShiWnd::SelectIndicator(const CString& name) {
    bool mainChart = false;
    {
        CKLineData& store = CData::GetInstance()->m_kline;
        // The definition is used only while the store is locked; the one flag needed later is
        // copied out. An unknown name changes nothing.
        CMyLock lock(&store.m_lock);
        const CFormularContent* def = store.FindFormula(name);
        if (def == nullptr)
            return;
        mainChart = def->m_bMainChart != 0;
    }
    CIndicatorSeries* series = nullptr;
    int pane = 0;
    if (mainChart) {
        for (const auto& s : m_overlays)
            if (s->m_strName == name)
                return;
        // In single-overlay mode the new indicator replaces the old one. The selection has to be
        // cleared before the list, because m_pSelSeries may point to a series that is about to be
        // destroyed.
        if (!m_bMultiOverlay) {
            if (m_nSelPane == 0)
                ClearSelectionOn(0);
            m_overlays.clear();
        }
        m_overlays.push_back(std::make_unique<CIndicatorSeries>(name));
        series = m_overlays.back().get();
        SaveLayout(nullptr);
    } else {
        // With no active indicator pane, the first one is opened for the indicator. Panes count
        // from 1 below the price pane, while m_subSeries counts from 0.
        if (m_nActiveSubPane == -1) {
            m_nActiveSubPane = 1;
            ShowPane(1, true);
        }
        pane = m_nActiveSubPane;
        series = m_subSeries[static_cast<std::size_t>(pane - 1)].get();
        if (series->m_strName != name) {
            series->FreeLines();
            series->m_strName = name;
        }
        SaveLayout(nullptr);
        if (m_nSlot > 0)
            CUserUsageHabit::GetInstance()->SetSubChartIndicator(kHabitKind, m_nSlot, pane, name);
    }
    // Without minutes only the name is stored, and the next successful RequestData computes the
    // series if its pane is visible.
    if (m_bData && m_nDayCount > 0) {
        ComputeSeries(*series);
        if (pane == 0) {
            CalcPaneRange(0);
        } else {
            CalcPaneRange(pane);
            LayoutIndicatorTitle(series, pane, false);
        }
        m_ptMouse = POINT{-1, -1};
        m_crossX = m_crossY = -1.0;
        UpdateBarInfo();
    }
    Invalidate();
}

void CFenShiWnd::SetMultiOverlay(int bOn) {
    if ((m_bMultiOverlay != 0) == (bOn != 0))
        return;
    m_bMultiOverlay = bOn ? 1 : 0;
    if (!bOn)
        while (m_overlays.size() > 1) {
            if (m_pSelSeries == m_overlays.back().get())
                ClearSelectionOn(0);
            m_overlays.pop_back();
        }
    SaveLayout(nullptr);
    if (m_bData && m_nDayCount > 0)
        CalcPaneRange(0);
    Invalidate();
}

void CFenShiWnd::RemoveOverlay(const CString& name) {
    auto it = std::find_if(m_overlays.begin(), m_overlays.end(), [&](const auto& s) { return s->m_strName == name; });
    if (it == m_overlays.end())
        return;
    if (m_pSelSeries == it->get())
        ClearSelectionOn(0);
    m_overlays.erase(it);
    SaveLayout(nullptr);
    if (m_bData && m_nDayCount > 0)
        CalcPaneRange(0);
    Invalidate();
}

void CFenShiWnd::DeleteSelectedIndicator() {
    if (m_pSelSeries == nullptr)
        return;
    if (m_nSelPane == 0) {
        // The pointer is copied before the selection is cleared and afterwards only compared, so
        // the right overlay is removed whatever ClearSelectionOn does to m_pSelSeries.
        const CIndicatorSeries* selected = m_pSelSeries;
        ClearSelectionOn(0);
        m_overlays.erase(std::remove_if(m_overlays.begin(), m_overlays.end(),
                                        [&](const auto& s) { return s.get() == selected; }),
                         m_overlays.end());
        SaveLayout(nullptr);
        if (m_bData && m_nDayCount > 0)
            CalcPaneRange(0);
    } else if (m_nSelPane > 0) {
        // An indicator pane is only hidden; its series object stays in m_subSeries for the next
        // time the pane is shown.
        ShowPane(m_nSelPane, false);
    }
    Invalidate();
}

// Frees and recomputes the selected series, then derives the range from the new result. Only
// indicator panes have their title laid out here.
void CFenShiWnd::RecalcSelectedIndicator() {
    if (m_pSelSeries == nullptr)
        return;
    if (m_bData && m_nDayCount > 0) {
        m_pSelSeries->FreeLines();
        ComputeSeries(*m_pSelSeries);
        if (m_nSelPane > 0)
            LayoutIndicatorTitle(m_pSelSeries, m_nSelPane, false);
        if (m_nSelPane >= 0)
            CalcPaneRange(m_nSelPane);
    }
    Invalidate();
}

void CFenShiWnd::OnFormulasChanged() {
    if (m_bData && m_nDayCount > 0) {
        CKLineData& store = CData::GetInstance()->m_kline;
        // The lock covers just the lookup and is released before ComputeSeries calls into the
        // store again.
        auto known = [&](const CString& name) {
            CMyLock lock(&store.m_lock);
            return store.FindFormula(name) != nullptr;
        };
        for (int k = 1; k < kPaneCount; ++k) {
            if (!Pane(k).bVisible)
                continue;
            auto& s = *m_subSeries[static_cast<std::size_t>(k - 1)];
            if (known(s.m_strName)) {
                s.FreeLines();
                ComputeSeries(s);
                LayoutIndicatorTitle(&s, k, false);
            } else {
                ShowPane(k, false);
            }
        }
        // Erasing returns the next element, so the iterator advances only when the overlay is
        // kept. Ranges follow after the loop, since a removed overlay may have been stretching the
        // price pane.
        for (auto it = m_overlays.begin(); it != m_overlays.end();) {
            if (known((*it)->m_strName)) {
                (*it)->FreeLines();
                ComputeSeries(**it);
                ++it;
            } else {
                if (m_pSelSeries == it->get())
                    ClearSelectionOn(0);
                it = m_overlays.erase(it);
                SaveLayout(nullptr);
            }
        }
        for (int p = 0; p < kPaneCount; ++p)
            CalcPaneRange(p);
    }
    Invalidate();
}

void CFenShiWnd::RefreshLineColors() {
    UpdateBarInfo();
    for (int k = 1; k < kPaneCount; ++k)
        if (Pane(k).bVisible)
            AssignDefaultLineColors(m_subSeries[static_cast<std::size_t>(k - 1)]->m_result);
    for (auto& s : m_overlays)
        AssignDefaultLineColors(s->m_result);
    Invalidate();
}

// The flag is set only when a visible pane really yields lines; until then UpdateData calls this
// again.
void CFenShiWnd::ComputeIndicatorsOnce() {
    if (!m_bData || m_nDayCount <= 0)
        return;
    for (int k = 1; k < kPaneCount; ++k) {
        if (!Pane(k).bVisible)
            continue;
        auto& s = *m_subSeries[static_cast<std::size_t>(k - 1)];
        ComputeSeries(s);
        if (s.m_result.nLineCount > 0)
            m_bIndicatorsPrimed = 1;
        LayoutIndicatorTitle(&s, k, false);
    }
}

void CFenShiWnd::SelectAt(int x, int y) {
    // The selection is dropped first, so a click that hits nothing deselects.
    m_nSelPane = -1;
    m_pSelSeries = nullptr;
    if (!HasPoints())
        return;
    int pane = -1;
    int area = -1;
    if (!HitTestArea(m_ptMouse.x, m_ptMouse.y, pane, area))
        return;
    if (pane == 0) {
        if (area == 1) {
            CIndicatorSeries* s = nullptr;
            if (HitPriceTitle(s, x, y)) {
                m_nSelPane = 0;
                m_pSelSeries = s;
            }
        } else if (area == 2) {
            // Where overlay curves cross, the first one in the list wins.
            for (auto& s : m_overlays)
                if (HitIndicatorCurve(s.get(), 0, x, y)) {
                    m_nSelPane = 0;
                    m_pSelSeries = s.get();
                    break;
                }
        }
        return;
    }
    CIndicatorSeries* s = m_subSeries[static_cast<std::size_t>(pane - 1)].get();
    if (HitIndicatorCurve(s, pane, x, y)) {
        m_nSelPane = pane;
        m_pSelSeries = s;
    }
    // A click anywhere in an indicator pane's title or plot makes it the active one, even if it
    // misses the curve, and SelectIndicator then puts its next indicator there.
    SetActiveSubPane(pane);
}
