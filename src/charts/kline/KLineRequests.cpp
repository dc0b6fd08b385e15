// CKLineWnd: bar requests around the anchor, overlay products, linked scrolling and indicator computation.

#include <algorithm>
#include <cmath>

#include "charts/kline/KLineWnd.h"
#include "core/Rounding.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "ui/widgets/VirtualScreen.h"

// Fetches the bars a K-line window shows and brings what depends on them up to date: indicator
// lines, overlay products, pane ranges and linked windows. RequestData drives this: it asks the
// data store for bars around the anchor, turns round once if too few arrive, then computes the
// series, loads the overlays and measures the panes. MarkLinkedSync picks the window whose next
// successful request scrolls its linked siblings. The remaining methods choose, recompute or
// reload indicators over bars already held. An nVisible of -1 marks a window or overlay that has
// no bars.
BOOL CKLineWnd::RequestData(int nMode, BOOL bNewRequest, BOOL bOverlayNew, BOOL bLocalOnly) {
    if (!m_bActive || !m_bData) {
        m_bars.nVisible = -1;
        return FALSE;
    }
    int n = std::max(1, GetVisibleBarCount() - KeptRightBlank());
    // The anchor bar is cut off again further down, so one more is asked for: 100 wanted bars
    // become 101, and 100 remain.
    if (m_bIncludeAnchor)
        ++n;
    BarRequester requester;
    if (bNewRequest) {
        requester.nPrevId = m_nRequestId;
        requester.nNewId = NextFeedRequestId();
        m_nRequestId = requester.nNewId;
    }
    CData* data = CData::GetInstance();
    // The sign of the count carries the direction: n bars forward from the anchor, or -n bars back
    // from it.
    const bool ok = data->m_kline.GetOneKLine(m_nId, m_nPeriod, m_nAnchorTime, m_bForward ? n : -n, &m_bars, &requester,
                                              bNewRequest != 0, GetCustomN(), bLocalOnly, m_bAlignAnchor != 0);
    if (!ok) {
        m_bars.nVisible = -1;
        const CSize size = m_gif.GetSize();
        // The busy picture is centred over this window in the coordinates of the shared screen: in
        // a window 800 wide, a picture 40 wide starts 380 to the right of the origin.
        if (m_pScreen) {
            const POINT origin = m_pScreen->GetWndOrigin(this);
            const int x = origin.x + (m_nWidth - size.cx) / 2;
            const int y = origin.y + (m_nHeight - size.cy) / 2;
            m_rcBusy = RECT{x, y, x + size.cx, y + size.cy};
            m_gif.SetTargetRect(m_pScreen->GetSafeHwnd(), m_rcBusy);
        }
        m_gif.Play();
        return FALSE;
    }
    RequestSlot slot;
    // Clearing the flag keeps a stale price from stretching the high and low below.
    if (!data->m_market.GetOneMarket(m_nId, m_quote, &slot, false))
        m_quote.m_bValid = 0;

    if (nMode == 0) {
        // Too few bars lay on the requested side, so the window is filled from the other side. If
        // 40 of 100 bars came forward, the last of those 40 becomes the anchor and 100 are asked
        // for backwards from it. Mode 1 skips this branch, so the turn happens at most once, and
        // the nested call does the rest of the work.
        if (m_bars.nVisible < n && m_nAnchorTime != 0 && m_bars.nVisible > 0) {
            m_bSavedAlign = m_bAlignAnchor;
            m_nSavedAnchor = m_nAnchorTime;
            m_bSavedInclude = m_bIncludeAnchor;
            m_bAlignAnchor = FALSE;
            m_nAnchorTime = m_bForward ? Row(First() + Count() - 1).m_dwTime : Row(First()).m_dwTime;
            m_bIncludeAnchor = FALSE;
            m_bForward = !m_bForward;
            return RequestData(1, FALSE, TRUE, bLocalOnly);
        }
        // Drops the extra anchor bar. Going forward it is the first bar, so the window start moves
        // up by one; going backward it is the last, and the smaller count is enough.
        if (m_bIncludeAnchor && m_bars.nVisible > 0) {
            if (m_bForward) {
                ++m_bars.nFirstVisible;
                m_bars.dwFirstTime = m_bars.nVisible > 1 ? Row(First()).m_dwTime : m_bars.dwFirstTime;
            }
            --m_bars.nVisible;
            --m_bars.nFilled;
        }
    } else {
        // Second pass: the caller's anchor settings come back from the saved copies. The direction
        // was only inverted, so inverting it again restores it.
        m_bAlignAnchor = m_bSavedAlign;
        m_nAnchorTime = m_nSavedAnchor;
        m_bIncludeAnchor = m_bSavedInclude;
        m_bForward = !m_bForward;
    }

    // Once the newest bar is in view the window lets go of its anchor, so a later request counts
    // backward from time 0 instead of a fixed bar.
    if (m_bars.bNewest) {
        m_bAlignAnchor = FALSE;
        m_nAnchorTime = 0;
        m_bIncludeAnchor = FALSE;
        m_bForward = FALSE;
        const float last = m_quote.NewPrice();
        if (m_bars.nVisible > 0 && m_quote.m_bValid && std::isfinite(last)) {
            const float rounded = RoundByFormat(4, last);
            // A price that rounds to practically zero is left out, since it would pull the low
            // down to zero and flatten the chart.
            if (std::fabs(rounded) >= 1e-5f) {
                m_bars.fHigh = std::max(m_bars.fHigh, rounded);
                m_bars.fLow = std::min(m_bars.fLow, rounded);
            }
        }
    }

    // Pane 0 is the main chart, so the series of sub pane p sits at index p - 1. Hidden sub panes
    // are not computed here.
    for (int p = 1; p < kPaneCount; ++p)
        if (Pane(p).bVisible)
            ComputeSeries(*m_subSeries[static_cast<std::size_t>(p - 1)]);
    for (auto& s : m_mainSeries)
        ComputeSeries(*s);
    if (m_bars.nVisible >= 1)
        for (int p = 0; p < kPaneCount; ++p)
            RecalcPaneRange(p);
    for (auto& o : m_overlays)
        LoadOverlayBars(o->nCodeId, o->nCodeId == m_nId ? FALSE : bOverlayNew);
    // Pane 0 is measured a second time because the overlay bars were loaded after the first pass.
    if (m_bars.nVisible >= 1)
        RecalcPaneRange(0);
    m_gif.Stop();

    // Scrolls the linked windows of the same product so that they start at this window's first
    // bar. MarkLinkedSync has cleared the pending flag on those siblings, which keeps their nested
    // requests from pushing back to this one.
    if (m_bLinked && m_bSyncPending && m_bars.nVisible >= 1) {
        const DWORD firstTime = Row(First()).m_dwTime;
        for (CKLineWnd* u : Instances()) {
            if (u == this || !u->m_bLinked || !u->m_bData || u->m_nId != m_nId || u->m_nAnchorTime == firstTime ||
                u->IsDayBased())
                continue;
            // Windows with another bar length may have no bar at exactly this time, so they are
            // asked to align to it. Custom lengths matter only when both use the same custom
            // period.
            const bool differ = u->m_nPeriod != m_nPeriod ||
                                (u->m_nPeriod == PERIOD_NMINUTES && u->m_nCustomMinutes != m_nCustomMinutes) ||
                                (u->m_nPeriod == PERIOD_NHOURS && u->m_nCustomHours != m_nCustomHours);
            u->m_bAlignAnchor = differ;
            u->m_nAnchorTime = firstTime;
            u->m_bIncludeAnchor = FALSE;
            u->m_bForward = TRUE;
            if (u->RequestData(0, TRUE, TRUE, FALSE))
                u->UpdateBarInfo();
            u->Redraw();
        }
        m_bSyncPending = FALSE;
    }
    return TRUE;
}

// Loads an overlay's bars for the time span of the main bars, which must already be loaded.
// Returns FALSE with nVisible at -1 when no attempt succeeds.
BOOL CKLineWnd::LoadOverlayBars(int nId, BOOL bNewRequest) {
    OverlayEntry* entry = nullptr;
    for (auto& o : m_overlays)
        if (o->nCodeId == nId)
            entry = o.get();
    if (entry == nullptr)
        return FALSE;
    if (!m_bActive || !HasBars()) {
        entry->bars.nVisible = -1;
        return FALSE;
    }
    // Approximate bar length in seconds. Months count as 28 days and years as 365, the shortest
    // cases, so the estimate does not come out low. Custom lengths are raised to at least 1, which
    // also avoids dividing by zero.
    DWORD d = 86400;
    switch (m_nPeriod) {
    case PERIOD_MIN5:
        d = 300;
        break;
    case PERIOD_MIN15:
        d = 900;
        break;
    case PERIOD_MIN30:
        d = 1800;
        break;
    case PERIOD_MIN60:
        d = 3600;
        break;
    case PERIOD_DAY:
        d = 86400;
        break;
    case PERIOD_WEEK:
        d = 604800;
        break;
    case PERIOD_MONTH:
        d = 2419200;
        break;
    case PERIOD_YEAR:
        d = 31536000;
        break;
    case PERIOD_NDAYS:
        d = static_cast<DWORD>(std::max(1, m_nCustomDays)) * 86400;
        break;
    case PERIOD_NMINUTES:
        d = static_cast<DWORD>(std::max(1, m_nCustomMinutes)) * 60;
        break;
    case PERIOD_NHOURS:
        d = static_cast<DWORD>(std::max(1, m_nCustomHours)) * 3600;
        break;
    case PERIOD_MIN1:
        d = 60;
        break;
    case PERIOD_MIN3:
        d = 180;
        break;
    case PERIOD_HOUR2:
        d = 7200;
        break;
    case PERIOD_HOUR4:
        d = 14400;
        break;
    default:
        break;
    }
    // Estimates how many bars the span can hold. For 5-minute bars an hour apart, 3600 / 300 gives
    // 12, and adding 2 gives 14: the 13 bars from end to end and one spare.
    int k = static_cast<int>(Row(First() + Count() - 1).m_dwTime / d) - static_cast<int>(Row(First()).m_dwTime / d) + 2;
    BarRequester requester;
    if (bNewRequest) {
        requester.nPrevId = entry->nRequestId;
        requester.nNewId = NextFeedRequestId();
        entry->nRequestId = requester.nNewId;
    }
    CKLineData& store = CData::GetInstance()->m_kline;
    // The overlay may have no data at the last main bar, so each failure steps one main bar back
    // and asks for one bar fewer: 14 from the last bar, then 13 from the one before.
    for (int i = First() + Count() - 1; k > 0 && i >= First(); --i, --k) {
        if (store.GetOneKLine(nId, m_nPeriod, Row(i).m_dwTime, -k, &entry->bars, &requester, bNewRequest != 0,
                              GetCustomN(), 0, false))
            return TRUE;
    }
    entry->bars.nVisible = -1;
    return FALSE;
}

// Leaves one pending window per linked product, so that two windows do not scroll each other in
// turn. Day-based windows do not start a sync.
void CKLineWnd::MarkLinkedSync() {
    if (!m_bLinked || IsDayBased())
        return;
    m_bSyncPending = TRUE;
    for (CKLineWnd* u : Instances())
        if (u != this && u->m_bLinked && u->m_bData && u->m_nId == m_nId)
            u->m_bSyncPending = FALSE;
}

// Frees the lines when there are no bars or no name, so results from earlier bars do not stay on
// the chart.
void CKLineWnd::ComputeSeries(CIndicatorSeries& s) {
    if (!HasBars() || s.m_strName.IsEmpty()) {
        s.FreeLines();
        return;
    }
    s.Compute(m_nId, m_nPeriod, GetCustomN(), m_bars);
}

// Passes TRUE to the title layout so that lines the user has hidden stay hidden. Pane ranges and
// the redraw are left to the caller.
void CKLineWnd::RecalcAllIndicators() {
    if (!HasBars())
        return;
    for (int p = 1; p < kPaneCount; ++p) {
        if (!Pane(p).bVisible)
            continue;
        auto& s = *m_subSeries[static_cast<std::size_t>(p - 1)];
        ComputeSeries(s);
        LayoutSubPaneTitles(s.m_strName, p, TRUE);
    }
    for (auto& s : m_mainSeries)
        ComputeSeries(*s);
    LayoutMainTitles(TRUE);
}

// Puts a formula on the main chart or into the active sub pane, depending on the formula itself.
// Unknown names and main indicators already present change nothing. The choice is saved even when
// no bars are loaded.
void CKLineWnd::SelectIndicator(const CString& name) {
    CKLineData& store = CData::GetInstance()->m_kline;
    const CFormularContent* def = store.FindFormula(name);
    if (def == nullptr)
        return;
    int pane = 0;
    CIndicatorSeries* target = nullptr;
    if (def->m_bMainChart) {
        for (const auto& s : m_mainSeries)
            if (s->m_strName == name)
                return;
        if (!m_bZhiBiaoOverlay) {
            // The selection is a raw pointer into this list, so it must be dropped before clear()
            // destroys the series it points to.
            for (const auto& s : m_mainSeries)
                if (m_pSelSeries == s.get()) {
                    m_pSelSeries = nullptr;
                    m_nSelPane = -1;
                }
            m_mainSeries.clear();
        }
        m_mainSeries.push_back(std::make_unique<CIndicatorSeries>(name));
        target = m_mainSeries.back().get();
        SaveMainIndicatorHabit();
        SaveLayout(nullptr);
    } else {
        if (m_nActiveSubPane < 1) {
            m_nActiveSubPane = 1;
            ShowPane(1, TRUE);
        }
        pane = m_nActiveSubPane;
        target = m_subSeries[static_cast<std::size_t>(pane - 1)].get();
        // The sub pane keeps its series object and only changes its name, so pointers to it stay
        // valid.
        target->FreeLines();
        target->m_strName = name;
        SaveLayout(nullptr);
        CUserUsageHabit::GetInstance()->SetSubChartIndicator(0, m_nSlot, pane, name);
    }
    if (HasBars()) {
        ComputeSeries(*target);
        if (pane == 0) {
            RecalcPaneRange(0);
            LayoutMainTitles(FALSE);
        } else {
            RecalcPaneRange(pane);
            LayoutSubPaneTitles(name, pane, FALSE);
        }
        // With no mouse position, TitleValueBar falls back to the last bar.
        m_nMouseX = m_nMouseY = -1;
        UpdateBarInfo();
    }
    Redraw();
}

void CKLineWnd::RecalcSelectedIndicator() {
    if (m_pSelSeries == nullptr)
        return;
    if (HasBars()) {
        m_pSelSeries->FreeLines();
        ComputeSeries(*m_pSelSeries);
        if (m_nSelPane == 0)
            LayoutMainTitles(TRUE);
        else
            LayoutSubPaneTitles(m_pSelSeries->m_strName, m_nSelPane, TRUE);
        RecalcPaneRange(m_nSelPane);
    }
    Redraw();
}

// Sub panes whose formula no longer exists are hidden, while main series without one are erased.
// Series that remain are recomputed, because their definition may have changed.
void CKLineWnd::OnFormulasChanged() {
    if (HasBars()) {
        CKLineData& store = CData::GetInstance()->m_kline;
        for (int p = 1; p < kPaneCount; ++p) {
            if (!Pane(p).bVisible)
                continue;
            auto& s = *m_subSeries[static_cast<std::size_t>(p - 1)];
            if (store.FindFormula(s.m_strName) == nullptr) {
                ShowPane(p, FALSE);
                continue;
            }
            ComputeSeries(s);
            LayoutSubPaneTitles(s.m_strName, p, TRUE);
        }
        bool removed = false;
        for (auto it = m_mainSeries.begin(); it != m_mainSeries.end();) {
            if (store.FindFormula((*it)->m_strName) != nullptr) {
                ComputeSeries(**it);
                ++it;
                continue;
            }
            // Must come before the erase, which destroys the series and would leave the selection
            // dangling.
            if (m_pSelSeries == it->get()) {
                m_pSelSeries = nullptr;
                m_nSelPane = -1;
            }
            it = m_mainSeries.erase(it);
            removed = true;
        }
        if (removed) {
            SaveLayout(nullptr);
            SaveMainIndicatorHabit();
        }
        LayoutMainTitles(TRUE);
        for (int p = 0; p < kPaneCount; ++p)
            RecalcPaneRange(p);
    }
    Redraw();
}

// Replaces the main series with the saved ones; with no saved entry the current ones stay. The
// series are created without lines and need ComputeSeries afterwards.
void CKLineWnd::LoadMainIndicatorHabit() {
    CUserUsageHabit* habits = CUserUsageHabit::GetInstance();
    if (!habits->HasMainChartIndicator(m_nSlot))
        return;
    m_mainSeries.clear();
    m_pSelSeries = m_nSelPane == 0 ? nullptr : m_pSelSeries;
    const CString value = habits->GetMainChartIndicator(m_nSlot);
    CKLineData& store = CData::GetInstance()->m_kline;
    int start = 0;
    // Names are separated by three colons. For "MA:::BOLL" the first pass takes "MA" and moves to
    // 5, the second finds no separator and takes "BOLL" up to 9, then 12 ends the loop. Empty
    // parts and unknown formulas are skipped.
    while (start <= value.GetLength()) {
        int at = value.Find(u":::", start);
        if (at < 0)
            at = value.GetLength();
        const CString part = value.Mid(start, at - start);
        if (!part.IsEmpty() && store.FindFormula(part) != nullptr)
            m_mainSeries.push_back(std::make_unique<CIndicatorSeries>(part));
        start = at + 3;
    }
}

// A pane with no saved name, or whose saved formula is gone, keeps its present indicator.
void CKLineWnd::LoadSubIndicatorHabit() {
    CUserUsageHabit* habits = CUserUsageHabit::GetInstance();
    CKLineData& store = CData::GetInstance()->m_kline;
    for (int p = 1; p < kPaneCount; ++p) {
        if (!habits->HasSubChartIndicator(0, m_nSlot, p))
            continue;
        const CString name = habits->GetSubChartIndicator(0, m_nSlot, p);
        if (store.FindFormula(name) == nullptr)
            continue;
        auto& s = *m_subSeries[static_cast<std::size_t>(p - 1)];
        s.FreeLines();
        s.m_strName = name;
    }
}
