// CTickWnd: construction, the window of ticks and its anchor, zoom, value ranges, mapping, panes and indicators.

#include "charts/intraday/TickWnd.h"

#include <algorithm>
#include <cmath>

#include "charts/drawing/TickDrawLayer.h"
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

// The tick chart's kind in the usage habits.
constexpr int kHabitKind = 2;
// Names the one timer set in OnCreate. OnTimer ignores other timer ids, so a second timer needs
// its own id and its own branch there.
constexpr UINT kResizeTimer = 0;
// In milliseconds. It bounds how often a width drag can reload ticks: however many OnSize calls
// fall between two timer events, at most one reload follows.
constexpr UINT kResizePeriod = 500;

// A price that is set and does not round to zero at four decimals.
bool IsUsablePrice(float v) {
    return !wire::IsNoValue(v) && std::isfinite(v) && std::fabs(RoundByFormat(4, v) - RoundByFormat(4, 0.0f)) > 1e-5;
}

} // namespace

CTickWnd::CTickWnd() : CIntradayChart(kHabitKind) {
    m_dStep = 1.0;
    // Tick() and TickId() index the rows without a bounds check, so the page is sized up front. A
    // count of -1 is the mark for "nothing loaded" that HasTicks() tests.
    m_ticks.rows.assign(kPageRows, TickWindowRow{});
    m_ticks.nVisible = -1;
    MakeProofQualityFont(m_font, 20, u"微软雅黑");
    m_quote.m_aNumbers.fill(wire::kNoValueBits);
}

CTickWnd::~CTickWnd() {
    // A request can be pending only after a product was set and an id was handed out in
    // RequestData.
    if (m_bData && m_nRequestId != 0)
        CancelRequest();
}

// The panes must exist before ApplyLayout and the screen must be stored before the timer and the
// text measurement use it. OnSize relies on the same order: with an empty pane list it records the
// size and does nothing more.
void CTickWnd::OnCreate(CVirtualScreen* pScreen, int cx, int cy) {
    m_pScreen = pScreen;
    m_nWidth = cx;
    m_nHeight = cy;
    m_bActive = false;
    m_bData = false;
    m_nRequestId = 0;
    m_bLButtonDown = false;
    CreatePaneStack(4);
    m_bBand = m_bCrossHair = m_bDragging = false;
    ApplyLayout(nullptr, 0);
    m_bResizePending = false;
    if (m_pScreen)
        m_pScreen->SetWndTimer(this, kResizeTimer, kResizePeriod);
    MeasureAxisWidth();
}

void CTickWnd::OnSize(int cx, int cy) {
    const bool widthChanged = cx != m_nWidth;
    m_nWidth = cx;
    m_nHeight = cy;
    if (m_panes.empty())
        return;
    RecalcPaneLayout();
    // The width decides how many ticks fit, so only a width change needs other ticks. The reload
    // is left to OnTimer, while the layout is redone at once. A change of height needs just the
    // layout.
    if (m_bData && widthChanged)
        m_bResizePending = true;
    // Keeps two ticks in view when the window becomes narrower than the blank: with 15 slots and a
    // blank of 20, the blank falls to 13. Widening the window does not bring the old blank back
    // here.
    const int visible = GetVisibleTickCount();
    if (visible > 1 && visible <= m_nRightBlank)
        m_nRightBlank = visible - 2;
}

void CTickWnd::OnTimer(int nIDEvent) {
    if (nIDEvent != static_cast<int>(kResizeTimer) || !m_bResizePending)
        return;
    // Cleared before the reload, so a failed load is not retried on every timer event. The next
    // width change sets it again.
    m_bResizePending = false;
    if (RequestData(0, true))
        UpdateBarInfo();
    Invalidate();
}

void CTickWnd::MeasureAxisWidth() {
    // The width of a sample price stands for the label column. GetVisibleTickCount sets it aside
    // when the axis is on the left and the labels are on the right.
    TitleMeasure measure(m_pScreen, this, &m_font);
    m_nAxisTextWidth = measure.Width(CString(u"8888.88"));
}

// ---- helpers ---------------------------------------------------------------------------------------------------

bool CTickWnd::AxisRight() const {
    // Read from the settings on each call rather than cached, so the mapping methods follow a
    // changed setting at once. The plot and axis edges all derive from this answer.
    return CConfig::GetInstance()->m_nIntSettings[12] != 0;
}

bool CTickWnd::LabelsRight() const {
    return CConfig::GetInstance()->m_nIntSettings[8] != 0;
}

// ---- the product and its window -----------------------------------------------------------------------------------

void CTickWnd::SetActive(bool bActive) {
    // Set before the load below, because RequestData refuses to work while the chart is inactive.
    // Without a product only the flag changes, and SetSymbol loads later.
    m_bActive = bActive;
    if (!m_bData)
        return;
    if (bActive) {
        if (RequestData(0, true))
            UpdateBarInfo();
        Invalidate();
    } else {
        CancelRequest();
    }
}

void CTickWnd::SetSymbol(int nId) {
    // The pending request belongs to the old product. Setting the same product again keeps it, and
    // RequestData then passes its id on as the previous one.
    if (m_bData && nId != m_nId)
        CancelRequest();
    m_bData = true;
    m_nId = nId;
    m_nDigits = ChartProductDigits(nId);
    ReloadDrawings();
    // A tick id has meaning only within its product, so a new product starts by following its
    // newest tick.
    m_nAnchorId = -1;
    m_bExcludeAnchor = false;
    m_bForward = false;
    if (RequestData(0, true))
        UpdateBarInfo();
    Invalidate();
}

void CTickWnd::UpdateData(int nId, bool bRequest) {
    WriteLog(5, u"CTickWnd::UpdateData  nID=%d, bActive=%d, m_bData=%d, m_nId=%d", nId, m_bActive ? 1 : 0,
             m_bData ? 1 : 0, m_nId);
    // An id of -1 addresses whatever product is shown; any other id must match it.
    if (!m_bData || (nId != -1 && nId != m_nId))
        return;
    if (RequestData(0, bRequest))
        UpdateBarInfo();
    // Runs after the load, since a failed or inactive load leaves the count at -1. The flag
    // therefore stays unset until ticks have really arrived.
    if (!m_bIndicatorsPrimed && Count() > 0) {
        m_bIndicatorsPrimed = true;
        ComputeIndicatorsOnce();
    }
    Invalidate();
}

bool CTickWnd::RequestData(int nMode, bool bRequest) {
    if (!m_bActive) {
        // Drops the window too, so HasTicks() turns false and scrolling, zoom and indicator work
        // stop until the next successful load.
        m_ticks.nVisible = -1;
        return false;
    }
    // The ticks wanted are those that fit less the blank, but at least two: 599 slots with a blank
    // of 20 give 579. An excluded anchor comes back with the data and is removed below, so one
    // more is asked for, 580.
    int n = std::max(GetVisibleTickCount() - m_nRightBlank, 2);
    if (m_bExcludeAnchor)
        ++n;
    BarRequester request;
    // With bRequest false the previous id stays in force, so reading what is already stored does
    // not replace a request under way.
    if (bRequest) {
        request.nPrevId = m_nRequestId;
        request.nNewId = NextFeedRequestId();
        m_nRequestId = request.nNewId;
    }
    CData* data = CData::GetInstance();
    // The sign of the count carries the direction: positive reads from the anchor towards newer
    // ticks, negative towards older ones.
    if (!data->m_detail.GetOneDetail(m_nId, m_nAnchorId, m_bForward ? n : -n, &m_ticks, &request, bRequest, 0.0f,
                                     0.0f) ||
        m_ticks.nVisible <= 0) {
        m_ticks.nVisible = -1;
        return false;
    }
    m_bQuoteValid = data->m_market.GetOneMarket(m_nId, m_quote, nullptr, false);
    if (nMode == 0) {
        if (Count() < n && m_nAnchorId != -1) {
            // The store ran out in the asked direction: refill from the window's other end.
            m_nSavedAnchorId = m_nAnchorId;
            m_bSavedExclude = m_bExcludeAnchor;
            // Suppose 579 ticks are wanted before an anchor but only 150 exist. The oldest of the
            // 150 becomes the anchor and the window is read forward from it, which fills the plot.
            // Mode 1 skips this branch, so the recursion goes one level deep.
            m_nAnchorId = m_bForward ? TickId(First() + Count() - 1) : TickId(First());
            m_bExcludeAnchor = false;
            m_bForward = !m_bForward;
            return RequestData(1, false);
        }
        // The anchor lies at the end the read started from. Reading forward it is the first tick,
        // so the start moves on by one; reading backward it is the last, so a smaller count is
        // enough. A window holding just the anchor ends up empty and counts as a failed load.
        if (m_bExcludeAnchor) {
            if (m_bForward)
                ++m_ticks.nFirstVisible;
            if (--m_ticks.nVisible <= 0) {
                m_ticks.nVisible = -1;
                return false;
            }
        }
    } else {
        // The refill borrowed the anchor and flipped the direction. Both are put back so that
        // later reloads repeat the original query.
        m_nAnchorId = m_nSavedAnchorId;
        m_bExcludeAnchor = m_bSavedExclude;
        m_bForward = !m_bForward;
    }
    // A window that ends at the newest tick goes back to following, whatever scroll or zoom led
    // there. Later loads then move along with new ticks.
    if (static_cast<std::uint32_t>(TickId(First() + Count() - 1)) == m_ticks.nNewestIndex) {
        m_nAnchorId = -1;
        m_bExcludeAnchor = false;
        m_bForward = false;
    }
    const bool volumes = m_ticks.cType[2] != 4 && m_ticks.cType[2] != 8;
    bool first = true;
    for (int i = First(); i < First() + Count(); ++i) {
        const TickRow& t = Tick(i);
        // Skips the whole row, its volume included. The first finite price seeds both extremes,
        // since starting from zero would drag the low down to zero.
        if (!std::isfinite(t.fPrice))
            continue;
        if (first) {
            m_fHigh = m_fLow = t.fPrice;
            m_fMaxVolume = volumes && std::isfinite(t.fVolume) ? t.fVolume : 0.0f;
            first = false;
            continue;
        }
        m_fHigh = std::max(m_fHigh, t.fPrice);
        m_fLow = std::min(m_fLow, t.fPrice);
        if (volumes && std::isfinite(t.fVolume))
            m_fMaxVolume = std::max(m_fMaxVolume, t.fVolume);
    }
    if (first)
        m_fHigh = m_fLow = m_fMaxVolume = 0.0f;
    // The quoted price may lie beyond the last loaded tick, so it widens the range while the
    // newest ticks are in view. A window held in the past keeps its own range.
    if (IsFollowing() && m_bQuoteValid && IsUsablePrice(m_quote.NewPrice())) {
        m_fHigh = std::max(m_fHigh, m_quote.NewPrice());
        m_fLow = std::min(m_fLow, m_quote.NewPrice());
    }
    m_fRefPrice = m_bQuoteValid ? m_quote.PreClose() : 0.0f;
    // The series come before the ranges because CalcPaneRange reads their results, and the maximum
    // volume found above.
    for (int k = 1; k < kPaneCount; ++k)
        if (Pane(k).bVisible)
            ComputeSeries(*m_subSeries[static_cast<std::size_t>(k - 1)]);
    if (Count() > 0)
        for (int p = 0; p < kPaneCount; ++p)
            CalcPaneRange(p);
    return true;
}

void CTickWnd::ComputeSeries(CIndicatorSeries& s) {
    for (CIndicatorLine& line : s.m_result.lines)
        line.m_series.m_strName.Empty();
    // Without ticks, without a name or after a failed calculation the lines are freed, so values
    // of an earlier window cannot be drawn over the new ticks.
    if (Count() <= 0 || s.m_strName.IsEmpty() ||
        !CData::GetInstance()->m_detail.CalcIndicator(s.m_strName, &m_ticks, First(), First() + Count(),
                                                      &s.m_result))
        s.FreeLines();
    AssignDefaultLineColors(s.m_result);
}

bool CTickWnd::SetAnchor(int nId, bool bExclude, bool bForward) {
    // An unchanged anchor returns false just like a failed load, so callers refresh the bar
    // information only after ticks were really loaded.
    if (nId == m_nAnchorId && bExclude == m_bExcludeAnchor && bForward == m_bForward)
        return false;
    m_nAnchorId = nId;
    m_bExcludeAnchor = bExclude;
    m_bForward = bForward;
    return RequestData(0, true);
}

void CTickWnd::ScrollOlderPage() {
    if (!HasTicks() || m_nAnchorId == 0)
        return;
    // The oldest tick shown becomes an excluded anchor, so pages meet without overlap: a window of
    // ids 500 to 1078 is followed by one ending at 499. An anchor already at id 0 ends the
    // scrolling.
    if (SetAnchor(TickId(First()), true, false))
        UpdateBarInfo();
    Invalidate();
}

void CTickWnd::ScrollNewerPage() {
    if (!HasTicks() || IsFollowing())
        return;
    if (SetAnchor(TickId(First() + Count() - 1), true, true))
        UpdateBarInfo();
    Invalidate();
}

void CTickWnd::ZoomIn() {
    // The limit is tested before the step doubles, so the result may fall below it. With 599
    // pixels and a blank of 20, step 8 shows 54 ticks and passes, and step 16 then shows 17.
    if (!HasTicks() || GetVisibleTickCount() - m_nRightBlank <= kMinZoomTicks)
        return;
    RescaleStep(2.0);
}

void CTickWnd::ZoomOut() {
    if (!HasTicks() || GetVisibleTickCount() - m_nRightBlank >= kMaxZoomTicks)
        return;
    RescaleStep(0.5);
}

void CTickWnd::RescaleStep(double factor) {
    m_dStep *= factor;
    SaveLayout(nullptr);
    // Must be read before the anchor is replaced, because following is nothing more than an anchor
    // of -1.
    const bool following = IsFollowing();
    // The last tick shown stays at the right edge and the zoom adds or removes ticks on the left.
    // TickId still reads the old window here, as the reload comes after.
    m_nAnchorId = TickId(First() + Count() - 1);
    m_bExcludeAnchor = false;
    m_bForward = false;
    if (RequestData(0, true))
        UpdateBarInfo();
    // If newer ticks arrived meanwhile, the held anchor is no longer the newest and the load
    // leaves the chart not following. A chart that followed before is then anchored to the newest
    // again.
    if (following && !IsFollowing() && SetAnchor(-1, false, false))
        UpdateBarInfo();
    Invalidate();
}

void CTickWnd::SetRightBlankBars(int n) {
    bool changed = false;
    // With no blank and a window in the past, the call only returns to the newest tick and ignores
    // n. A further call is needed to open the blank.
    if (m_nRightBlank == 0 && !IsFollowing()) {
        m_nAnchorId = -1;
        m_bExcludeAnchor = false;
        m_bForward = false;
        changed = RequestData(0, true);
    } else if (m_nRightBlank == 0) {
        m_nRightBlank = n;
        // The blank is refused when too few ticks are loaded to fill the rest: 599 slots and n of
        // 20 need 579 ticks, so 300 loaded ticks set it back to 0.
        if (Count() < std::max(GetVisibleTickCount() - n, 1)) {
            m_nRightBlank = 0;
            return;
        }
        changed = RequestData(0, true);
    } else {
        m_nRightBlank = n;
        m_nAnchorId = -1;
        m_bExcludeAnchor = false;
        m_bForward = false;
        changed = RequestData(0, true);
    }
    if (changed)
        UpdateBarInfo();
    Invalidate();
}

// ---- value ranges -------------------------------------------------------------------------------------------------

float CTickWnd::RoundToDecimals(float v, int nDigits, int nMode) {
    // Negative digits round to the left of the decimal point: -2 gives a factor of 0.01, so the
    // unit is 100.
    const float P = nDigits >= 0 ? static_cast<float>(std::pow(10.0, nDigits))
                                 : 1.0f / static_cast<float>(std::pow(10.0, -nDigits));
    const double s = static_cast<double>(v) * P;
    long long k = static_cast<long long>(s);
    double f = s - static_cast<double>(k);
    // The cast cut towards zero, so float noise can leave a value just short of a unit. A
    // remainder within 0.01 of a whole unit is taken as whole: 1233.995 units become 1234, and the
    // next branch mirrors this for negatives.
    if (f - 1.0 > -0.01 && f - 1.0 < 0.01) {
        ++k;
        f = 0.0;
    } else if (f + 1.0 > -0.01 && f + 1.0 < 0.01) {
        --k;
        f = 0.0;
    } else if (f > -0.01 && f < 0.01) {
        f = 0.0;
    }
    // On top of the cut towards zero, mode 1 gives a ceiling, mode -1 a floor and mode 0 plain
    // truncation. At two digits 12.345 becomes 12.35, 12.34 and 12.34, while -12.345 becomes
    // -12.34, -12.35 and -12.34.
    if (nMode > 0 && f > 0.0)
        ++k;
    else if (nMode < 0 && f < 0.0)
        --k;
    return static_cast<float>(static_cast<double>(k) / P);
}

int CTickWnd::GetPaneDigits(int p) const {
    return PaneDigits(p);
}

void CTickWnd::CalcPaneRange(int p) {
    if (p < 0 || p >= kPaneCount || !Pane(p).bVisible)
        return;
    CChartPane& pane = Pane(p);
    const int d = GetPaneDigits(p);
    float lo = 0.0f;
    float hi = 0.0f;
    if (p == 0) {
        lo = RoundToDecimals(m_fLow, d, -1);
        hi = RoundToDecimals(m_fHigh, d, 1);
        // The span is raised to a whole multiple of 3 units of the last digit.
        const float span = RoundToDecimals(hi - lo, d, 1);
        const float P = static_cast<float>(std::pow(10.0, d));
        // The span counted in units of the last digit. For 10.00 to 10.10 at two digits k is 10,
        // which is raised to 12, so the top becomes 10.12. A flat price gives 0 and leaves top and
        // bottom equal.
        const int k = RoundToPixel(span * P);
        hi = k % 3 != 0 ? lo + static_cast<float>(k - k % 3 + 3) / P : lo + span;
    } else {
        // Pane 0 is the price, so the series of pane p is stored at p - 1.
        const CIndicatorSeries& s = *m_subSeries[static_cast<std::size_t>(p - 1)];
        const IndicatorResult& r = s.m_result;
        if (r.nLineCount > 0 && r.bHasRange) {
            lo = static_cast<float>(r.dMin);
            hi = static_cast<float>(r.dMax);
            const std::vector<float> lines = ReferenceLines(s.m_strName);
            // Taking the front as the lowest and the back as the highest relies on the reference
            // lines being in ascending order.
            if (!lines.empty()) {
                lo = std::min(lo, lines.front());
                hi = std::max(hi, lines.back());
            }
            // A line drawn from zero needs zero inside the range, or its base would fall outside
            // the pane.
            if (HasZeroBasedLine(r)) {
                lo = std::min(lo, 0.0f);
                hi = std::max(hi, 0.0f);
            }
        } else if (s.m_strName == u"VOL") {
            hi = m_fMaxVolume;
        }
        if (!std::isfinite(lo) || !std::isfinite(hi))
            lo = hi = 0.0f;
    }
    // Rounding the bottom down and the top up never cuts off a value at the pane's digits.
    pane.dMin = RoundToDecimals(lo, d, -1);
    pane.dMax = RoundToDecimals(hi, d, 1);
    // Pixel positions of drawn objects depend on the range just set, so they are mapped again
    // here. The layers may not be linked yet.
    if (m_pDrawLayers)
        m_pDrawLayers[p].MapObjectsToPixels();
}

void CTickWnd::ApplySkin() {
    const COLORREF c = CConfig::GetInstance()->IsWhiteTheme() ? RGB(26, 26, 26) : RGB(255, 255, 255);
    for (auto& pane : m_panes)
        if (pane->bVisible)
            pane->splitter.m_clrDrag = c;
}

// ---- mapping ------------------------------------------------------------------------------------------------------

int CTickWnd::GetPlotLeft() const {
    return AxisRight() ? 0 : kAxisWidth;
}

int CTickWnd::GetPlotRight() const {
    // At a width of 700 the plot covers 0 to 599 with the axis on the right and 101 to 700 with it
    // on the left, the right end excluded.
    return m_nWidth + GetPlotLeft() - kAxisWidth;
}

int CTickWnd::GetAxisLeft() const {
    return AxisRight() ? m_nWidth - kAxisWidth + 1 : 0;
}

int CTickWnd::GetAxisRight() const {
    return AxisRight() ? m_nWidth : kAxisWidth - 1;
}

int CTickWnd::GetVisibleTickCount() const {
    const int reserved = !AxisRight() && LabelsRight() ? m_nAxisTextWidth : 0;
    // Guards the division and a negative width. Callers can count on at least one tick.
    if (m_nWidth < reserved + kAxisWidth || m_dStep <= 0.0)
        return 1;
    const int n = static_cast<int>((m_nWidth - reserved - kAxisWidth) / m_dStep);
    return n == 0 ? 1 : n;
}

int CTickWnd::XToIndex(double x) const {
    if (m_dStep <= 0.0)
        return First();
    const float f = static_cast<float>((x - GetPlotLeft()) / m_dStep);
    int k = static_cast<int>(f);
    const float r = f - static_cast<float>(k);
    // Undoes float noise just below a whole index, so that an x produced by IndexToX finds its own
    // tick again.
    if (r - 1.0f > -0.01f && r - 1.0f < 0.01f)
        ++k;
    else if (r + 1.0f > -0.01f && r + 1.0f < 0.01f)
        --k;
    // Capped at one past the last row and not limited below, nor to the loaded window. Callers
    // must test the result before indexing, as GetPointsBetween does.
    return std::min(First() + k, static_cast<int>(m_ticks.rows.size()));
}

double CTickWnd::ValueToY(float v, int p) const {
    return PaneRowsOf(p)(v);
}

float CTickWnd::YToValue(double y, int p) const {
    const CChartPane& pane = Pane(p);
    // Inverts the pane's scale; 26 pixels of the height are not plot. With a height of 126 and a
    // range of 10 to 12, a point 50 pixels above the bottom reads 11. The height must differ from
    // 26.
    return static_cast<float>((GetPanePlotBottom(p) - y) / (pane.nHeight - 26) * (pane.dMax - pane.dMin) + pane.dMin);
}

int CTickWnd::GetPaneTop(int p) const {
    return Pane(p).Top();
}

bool CTickWnd::HitTest(int x, int y, int& nPane, int& nArea) const {
    if (x < 0 || x >= m_nWidth)
        return false;
    nPane = -1;
    for (int p = 0; p < kPaneCount; ++p)
        if (Pane(p).bVisible && y >= GetPaneTop(p) && y < GetPaneTop(p) + Pane(p).nHeight) {
            nPane = p;
            break;
        }
    if (nPane < 0)
        return false;
    // Areas are 0 for the axis, 1 for the strip above the plot and 2 for the plot. The axis is
    // tested first and so wins over its strip. One pixel column between axis and plot belongs to
    // neither. On false nPane may already have changed, so use it only after true.
    if (x >= GetAxisLeft() && x < GetAxisRight()) {
        nArea = 0;
        return true;
    }
    if (x < GetPlotLeft() || x >= GetPlotRight())
        return false;
    if (y < GetPanePlotTop(nPane)) {
        nArea = 1;
        return true;
    }
    if (y > GetPanePlotBottom(nPane))
        return false;
    nArea = 2;
    return true;
}

void CTickWnd::GetPointsBetween(int x1, int x2, int nKind, std::vector<POINT>& list) const {
    if (!m_bData || !Pane(0).bVisible || Count() <= 0)
        return;
    const int i = XToIndex(x1);
    const int j = XToIndex(x2);
    const int end = First() + Count();
    if (i < First() || i >= end || j < First() || j >= end)
        return;
    // The tick under x2 is left out, so equal or reversed positions add nothing. Points are
    // appended to what the list already holds.
    for (int k = i; k < j; ++k) {
        // Kinds 1 to 3 all read the price; any other kind yields points at value 0.
        const float v = nKind >= 1 && nKind <= 3 ? Tick(k).fPrice : 0.0f;
        if (std::isfinite(v))
            list.push_back(POINT{static_cast<int>(IndexToX(k)), RoundToPixel(static_cast<float>(ValueToY(v, 0)))});
    }
}

// ---- panes --------------------------------------------------------------------------------------------------------

void CTickWnd::RecalcPaneLayout() {
    std::vector<CChartPane*> panes;
    for (auto& pane : m_panes)
        panes.push_back(pane.get());
    // Heights must be settled first: the time axis, splitter limits, titles, grid counts and
    // drawings below are all placed from them.
    LayoutPaneStack(panes, m_nWidth, m_nHeight, kTimeBand, m_pScreen);
    m_nTimeAxisTop = GetPaneTop(0) + Pane(0).nHeight + 1;
    UpdateSplitterLimits();
    RelayoutSubPaneTitles();
    for (auto& pane : m_panes)
        if (pane->bVisible)
            pane->nGridCount = (pane->nHeight - 26) / 30;
    RemapDrawings(0);
}

void CTickWnd::OnPaneHeightsChanged() {
    // Keeps the time axis directly under the price pane when heights change without a full layout
    // pass.
    m_nTimeAxisTop = GetPaneTop(0) + Pane(0).nHeight + 1;
}

void CTickWnd::SetSubPaneCount(int n) {
    ShowPaneCount(std::clamp(n, 1, kPaneCount));
}

void CTickWnd::ShowPane(int k, bool bVisible) {
    if (SetPaneShown(k, bVisible))
        RecalcPaneLayout();
}

// ---- indicators ---------------------------------------------------------------------------------------------------

void CTickWnd::SelectIndicator(const CString& name) {
    {
        CKLineData& store = CData::GetInstance()->m_kline;
        // The definition is examined under the store's lock, and the inner scope frees it before
        // the calculation below. Unknown formulas and those meant for the main chart change
        // nothing.
        CMyLock lock(&store.m_lock);
        const CFormularContent* def = store.FindFormula(name);
        if (def == nullptr || def->m_bMainChart)
            return;
    }
    if (m_nActiveSubPane == -1) {
        m_nActiveSubPane = 1;
        ShowPane(1, true);
    }
    const int pane = m_nActiveSubPane;
    CIndicatorSeries& s = *m_subSeries[static_cast<std::size_t>(pane - 1)];
    if (s.m_strName != name) {
        s.FreeLines();
        s.m_strName = name;
    }
    SaveLayout(nullptr);
    if (m_nSlot > 0)
        CUserUsageHabit::GetInstance()->SetSubChartIndicator(kHabitKind, m_nSlot, pane, name);
    // Without ticks only the name is kept. RequestData computes the series of each visible pane
    // once ticks load.
    if (HasTicks()) {
        ComputeSeries(s);
        LayoutIndicatorTitle(&s, pane, false);
        CalcPaneRange(pane);
        m_ptMouse = POINT{-1, -1};
        m_crossX = m_crossY = -1.0;
        UpdateBarInfo();
    }
    Invalidate();
}

void CTickWnd::DeleteSelectedIndicator() {
    // Removing an indicator hides its pane; the series keeps its name here.
    if (m_pSelSeries != nullptr && m_nSelPane >= 1 && m_nSelPane < kPaneCount)
        ShowPane(m_nSelPane, false);
    Invalidate();
}

void CTickWnd::RecalcSelectedIndicator() {
    if (m_pSelSeries != nullptr && HasTicks()) {
        m_pSelSeries->FreeLines();
        ComputeSeries(*m_pSelSeries);
        if (m_nSelPane >= 0) {
            LayoutIndicatorTitle(m_pSelSeries, m_nSelPane, false);
            CalcPaneRange(m_nSelPane);
        }
    }
    Invalidate();
}

void CTickWnd::RefreshLineColors() {
    MeasureAxisWidth();
    UpdateBarInfo();
    // Only the colours are assigned anew; the computed values stay as they are.
    for (int k = 1; k < kPaneCount; ++k)
        if (Pane(k).bVisible)
            AssignDefaultLineColors(m_subSeries[static_cast<std::size_t>(k - 1)]->m_result);
    Invalidate();
}

void CTickWnd::OnFormulasChanged() {
    if (HasTicks()) {
        CKLineData& store = CData::GetInstance()->m_kline;
        for (int k = 1; k < kPaneCount; ++k) {
            if (!Pane(k).bVisible)
                continue;
            auto& s = *m_subSeries[static_cast<std::size_t>(k - 1)];
            bool known = false;
            {
                CMyLock lock(&store.m_lock);
                // Only the yes or no leaves the locked scope, never the pointer, since the formula
                // may change once the lock is released. A pane whose formula is gone is hidden.
                known = store.FindFormula(s.m_strName) != nullptr;
            }
            if (known) {
                s.FreeLines();
                ComputeSeries(s);
                LayoutIndicatorTitle(&s, k, false);
            } else {
                ShowPane(k, false);
            }
        }
        for (int p = 0; p < kPaneCount; ++p)
            CalcPaneRange(p);
    }
    Invalidate();
}

void CTickWnd::ComputeIndicatorsOnce() {
    if (HasTicks())
        RecomputeSubPanes();
}
