// CKLineWnd: construction, lifecycle, the product, period and style setters and the merge of arriving data.

#include "charts/kline/KLineWnd.h"

#include <algorithm>
#include <cmath>

#include "charts/drawing/KlineDrawLayer.h"
#include "charts/host/TitleWnd.h"
#include "charts/kline/KLineTradeLines.h"
#include "core/AppDir.h"
#include "core/Config.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "platform/Messages.h"
#include "tradedata/TradeData.h"
#include "ui/widgets/VirtualScreen.h"
#include "core/ColorManager.h"
#include "ui/skin/KBWizard.h"

// Keeps a chart's state and turns changes of it into bar requests and repaints. A setter stores
// its value, then as needed saves the layout, asks RequestData for bars and calls UpdateBarInfo
// when that succeeds. It ends in Redraw, which only marks panes and invalidates, so painting comes
// later through OnDraw. Arriving bars enter at UpdateData, which tries to repaint just the newest
// bars and otherwise redraws everything. OnCreate must run before the setters because it builds
// the panes they index. It also enters the widget in the shared instance list, which OnDestroy and
// the destructor both leave.
std::vector<CKLineWnd*>& CKLineWnd::Instances() {
    static std::vector<CKLineWnd*> list;
    return list;
}

CKLineWnd::CKLineWnd() {
    MakeProofQualityFont(m_font, 20, u"微软雅黑");
    m_quote.m_aNumbers.fill(0xFFFFFFFFu);
}

CKLineWnd::~CKLineWnd() {
    m_gif.Stop();
    // A widget that never got a product has nothing to cancel; CancelRequest itself also returns
    // when the request id is 0.
    if (m_bData)
        CancelRequest();
    // OnDestroy may have removed the entry already, or OnCreate may never have added it; erase
    // then gets an empty range and does nothing.
    auto& list = Instances();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void CKLineWnd::OnCreate(CVirtualScreen* pScreen, int cx, int cy) {
    m_pScreen = pScreen;
    m_nWidth = cx;
    m_nHeight = cy;
    m_bActive = FALSE;
    m_bData = FALSE;
    m_bLinked = FALSE;
    m_bSyncPending = FALSE;
    m_nRequestId = 0;
    m_pSelOverlay = nullptr;
    m_nSubPaneCount = 0;
    // A count below 1 means no bars yet: HasBars is false, and once a product is set timer 1 keeps
    // the busy animation repainting.
    m_bars.nVisible = -1;
    // The panes must exist before the next line and LoadLayout, since Pane() dereferences its
    // entry without a check.
    MakePaneStack(m_panes, m_subSeries, kPaneCount, 4, this, this, m_pScreen);
    Pane(0).dWeight = 3.0;
    m_nMouseX = m_nMouseY = -1;
    m_dCursorValue = -1.0;
    m_nSelPane = -1;
    m_pSelSeries = nullptr;
    LoadLayout(nullptr, 0);
    // Timer 0 (500 ms) serves the request a resize left pending; timer 1 (100 ms) repaints the
    // busy animation while bars are awaited.
    if (m_pScreen) {
        m_pScreen->SetWndTimer(this, 0, 500);
        m_pScreen->SetWndTimer(this, 1, 100);
    }
    m_gif.LoadFile(GetAppDir() + u"load.gif");
    // The screen window is the animation's target: its frames go to the busy rectangle there.
    if (m_pScreen && m_pScreen->GetSafeHwnd() && m_gif.m_arrTargets.empty())
        m_gif.m_arrTargets.push_back(GifTarget{m_pScreen->GetSafeHwnd(), RECT{0, 0, 0, 0}});
    MeasureAxisWidth();
    Instances().push_back(this);
    ApplySplitterTheme();
}

void CKLineWnd::OnDestroy() {
    auto& list = Instances();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void CKLineWnd::OnSize(int cx, int cy) {
    const bool widthChanged = cx != m_nWidth;
    m_nWidth = cx;
    m_nHeight = cy;
    // A size that comes before OnCreate is only stored, as there are no panes to lay out yet.
    if (m_panes.empty())
        return;
    LayoutPanes();
    // Only a width change asks for bars again. The request waits for timer 0, so dragging the
    // window edge causes at most one per tick instead of one per size message.
    if (m_bData && widthChanged)
        m_bResizePending = TRUE;
    for (auto& pane : m_panes)
        if (pane->bVisible)
            pane->nRepaintFrom = kPaneRepaintAll;
    // At least one slot must stay free for a bar: with 20 blank slots and room for 12, the blank
    // becomes 11. It is not raised again here when the chart grows.
    const int visible = GetVisibleBarCount();
    if (visible > 1 && m_nRightBlank >= visible)
        m_nRightBlank = visible - 1;
}

void CKLineWnd::OnTimer(int nIDEvent) {
    if (nIDEvent == 0) {
        if (!m_bResizePending)
            return;
        m_bResizePending = FALSE;
        if (RequestData(0, TRUE, TRUE, FALSE))
            UpdateBarInfo();
        Redraw();
    } else if (nIDEvent == 1) {
        // The animation is centred by integer division, so a picture 32 wide in a chart 400 wide
        // covers x 184 to 216. Just that rectangle of layer 2 is invalidated, which leaves the
        // body alone.
        if (m_bData && m_bars.nVisible < 1 && m_pScreen) {
            const CSize size = m_gif.GetSize();
            const int x = (m_nWidth - size.cx) / 2;
            const int y = (m_nHeight - size.cy) / 2;
            const RECT rc{x, y, x + size.cx, y + size.cy};
            m_pScreen->InvalidateWnd(2, this, &rc);
        }
    }
}

// ---- helpers ---------------------------------------------------------------------------------------------------

bool CKLineWnd::IsDayBased() const {
    return m_nPeriod == PERIOD_DAY || m_nPeriod == PERIOD_WEEK || m_nPeriod == PERIOD_MONTH ||
           m_nPeriod == PERIOD_YEAR || m_nPeriod == PERIOD_NDAYS;
}

int CKLineWnd::GetCustomN() const {
    if (m_nPeriod == PERIOD_NMINUTES)
        return m_nCustomMinutes;
    if (m_nPeriod == PERIOD_NHOURS)
        return m_nCustomHours;
    if (m_nPeriod == PERIOD_NDAYS)
        return m_nCustomDays;
    // Fixed periods have no N.
    return 0;
}

void CKLineWnd::CancelRequest() {
    if (m_nRequestId == 0)
        return;
    SymbolInfo info;
    int key = 0;
    // The key packs cType0 into the low byte, cType1 from bit 8 and cMarketKind from bit 16: 1, 2
    // and 3 give 0x030201. For an unknown code the key stays 0 and the cancel is still passed on
    // with the code and request id.
    if (CData::GetInstance()->m_dict.GetCodeInfo(m_nId, info))
        key = info.cType0 | (info.cType1 << 8) | (info.cMarketKind << 16);
    CDataInterface::GetInstance()->CancelMarketRequest({key, m_nId, m_nRequestId});
}

void CKLineWnd::WriteSlotInt(const char16_t* key, int value) const {
    CUserUsageHabit::GetInstance()->SetChartSlotInt(m_nSlot, key, value);
}

void CKLineWnd::WriteSlotBool(const char16_t* key, BOOL value) const {
    CUserUsageHabit::GetInstance()->SetChartSlotBool(m_nSlot, key, value != 0);
}

void CKLineWnd::PostToHost(UINT nCommand) const {
    // Posting rather than sending lets the chart's own handler return before the host acts on the
    // command, which matters when that command changes the chart.
    if (m_hNotify != nullptr)
        ::PostMessage(m_hNotify, WM_COMMAND, nCommand, 0);
}

void CKLineWnd::LogBadValue(const char16_t* what) {
    // One line is enough until SetProduct changes the product or SetPeriod runs; without the flag
    // each repaint of a bad value could add another.
    if (m_bBadValueLogged)
        return;
    m_bBadValueLogged = TRUE;
    WriteLog(2, u"CKLineWnd: %s of code %d, period %d is not a number; left out", what, m_nId, m_nPeriod);
}

COLORREF CKLineWnd::UpColor() const {
    return ChartUpColor();
}

COLORREF CKLineWnd::DownColor() const {
    return ChartDownColor();
}

CFont* CKLineWnd::ChartFont() {
    MakeChartConfigFont(m_chartFont, 2);
    return &m_chartFont;
}

CFont* CKLineWnd::TitleFont() {
    MakeChartConfigFont(m_titleFont, 3);
    return &m_titleFont;
}

// ---- setters ---------------------------------------------------------------------------------------------------

void CKLineWnd::SetActive(BOOL bActive) {
    m_bActive = bActive;
    // Deactivating drops the outstanding request, so activating again has to ask for the bars
    // anew.
    if (!bActive) {
        m_gif.Stop();
        if (m_bData)
            CancelRequest();
        return;
    }
    if (!m_bData)
        return;
    if (RequestData(0, TRUE, TRUE, FALSE))
        UpdateBarInfo();
    Redraw();
}

void CKLineWnd::SetProduct(int nId) {
    if (m_bData && nId != m_nId)
        m_bBadValueLogged = FALSE;
    m_bData = TRUE;
    m_nId = nId;
    m_nDigits = ChartProductDigits(nId);
    // A product can't be overlaid on itself, so an overlay of the new main product is dropped. The
    // selection is cleared before the erase because erasing destroys the entry it points to, and
    // the loop stops there because the iterator is no longer valid.
    for (auto it = m_overlays.begin(); it != m_overlays.end(); ++it) {
        if ((*it)->nCodeId != nId)
            continue;
        if (m_pSelOverlay == it->get())
            m_pSelOverlay = nullptr;
        m_overlays.erase(it);
        if (m_overlays.empty())
            m_nCoordinateType = 0;
        break;
    }
    if (m_pDrawLayers)
        for (int p = 0; p < kPaneCount; ++p)
            m_pDrawLayers[p].LoadDrawLines();
    LoadReferenceLines();
    // The old anchor time must go before RequestData, or the new product's window would still be
    // tied to it.
    ResetAnchor();
    if (RequestData(0, TRUE, TRUE, FALSE))
        UpdateBarInfo();
    if (m_pTradeLines)
        m_pTradeLines->Rebuild(static_cast<std::uint32_t>(nId));
    Redraw();
}

void CKLineWnd::SetOverlayProduct(int nId) {
    if (!m_bData || nId == m_nId)
        return;
    // One overlay is kept at a time: the previous one goes and the selection with it, since it may
    // point into the cleared list. The axis switches to percent (type 1), so that products at
    // different price levels can be compared.
    m_overlays.clear();
    m_pSelOverlay = nullptr;
    m_nCoordinateType = 1;
    auto entry = std::make_unique<OverlayEntry>();
    entry->nCodeId = nId;
    entry->bars.nVisible = -1;
    m_overlays.push_back(std::move(entry));
    LoadOverlayBars(nId, TRUE);
    if (HasBars())
        RecalcPaneRange(0);
    Redraw();
    WriteSlotInt(u"OverlayID", nId);
}

void CKLineWnd::RemoveSelectedOverlay() {
    if (m_pSelOverlay == nullptr)
        return;
    // The match is by address, not by product code; the selection pointer is used only for
    // comparison and is cleared after the entry is gone.
    for (auto it = m_overlays.begin(); it != m_overlays.end(); ++it)
        if (it->get() == m_pSelOverlay) {
            m_overlays.erase(it);
            break;
        }
    m_pSelOverlay = nullptr;
    if (m_overlays.empty())
        m_nCoordinateType = 0;
    if (HasBars())
        RecalcPaneRange(0);
    Redraw();
}

void CKLineWnd::RemoveAllOverlays() {
    if (m_overlays.empty())
        return;
    m_overlays.clear();
    m_pSelOverlay = nullptr;
    m_nCoordinateType = 0;
    if (HasBars())
        RecalcPaneRange(0);
    Redraw();
    WriteSlotInt(u"OverlayID", 0);
}

void CKLineWnd::SetPeriod(int nPeriod, BOOL bUseConfig) {
    // The custom periods pass even when the code is unchanged, because their N may differ: going
    // from 7 to 10 minutes keeps PERIOD_NMINUTES.
    if (nPeriod == m_nPeriod && nPeriod != PERIOD_NDAYS && nPeriod != PERIOD_NMINUTES && nPeriod != PERIOD_NHOURS)
        return;
    m_nPeriod = nPeriod;
    m_bBadValueLogged = FALSE;
    // Without bUseConfig the current N stays in force for the request, while the title is given 0
    // in its place.
    if (bUseConfig) {
        const CConfig* config = CConfig::GetInstance();
        if (nPeriod == PERIOD_NMINUTES)
            m_nCustomMinutes = config->m_nPeriodN16;
        else if (nPeriod == PERIOD_NHOURS)
            m_nCustomHours = config->m_nPeriodN17;
        else if (nPeriod == PERIOD_NDAYS)
            m_nCustomDays = config->m_nPeriodN15;
    }
    SaveLayout(nullptr);
    if (m_pTitle)
        m_pTitle->SetKLinePeriodLabel(nPeriod, bUseConfig ? GetCustomN() : 0);
    if (m_pDrawLayers)
        for (int p = 0; p < kPaneCount; ++p)
            m_pDrawLayers[p].LoadDrawLines();
    ResetAnchor();
    if (RequestData(0, TRUE, TRUE, FALSE))
        UpdateBarInfo();
    Redraw();
}

void CKLineWnd::SetKlineType(int n) {
    m_nKlineType = n;
    SaveLayout(nullptr);
    Redraw();
    // Any value is stored and drawn with, but only the seven known styles reach the slot's habits.
    if (n >= 0 && n <= 6)
        WriteSlotInt(u"KlineType", n);
}

void CKLineWnd::SetCoordinateType(int n) {
    m_nCoordinateType = n;
    SaveLayout(nullptr);
    if (HasBars())
        RecalcPaneRange(0);
    Redraw();
    // The log10 axis (type 2) takes effect on the chart but is not written to the slot.
    if (n == 0 || n == 1)
        WriteSlotInt(u"CoordinateType", n);
}

void CKLineWnd::SetCoordinateReverse(BOOL b) {
    m_bCoordinateReverse = b;
    SaveLayout(nullptr);
    if (m_pDrawLayers)
        m_pDrawLayers[0].MapObjectsToPixels();
    Redraw();
    WriteSlotBool(u"CoordinateReverse", b);
}

// This flag has no effect alone: ValueToY turns a sub-pane upside down only when
// m_bCoordinateReverse is set too.
void CKLineWnd::SetSubPaneReverse(BOOL b) {
    m_bFuTuCoordinateReverse = b;
    SaveLayout(nullptr);
    Redraw();
    WriteSlotBool(u"FuTuCoordinateReverse", b);
}

void CKLineWnd::ResetAnchor() {
    if (m_bLinked)
        m_bSyncPending = FALSE;
    m_bAlignAnchor = FALSE;
    m_nAnchorTime = 0;
    m_bIncludeAnchor = FALSE;
    m_bForward = FALSE;
}

void CKLineWnd::OnConfigChanged() {
    MeasureAxisWidth();
    if (!m_bData)
        return;
    if (RequestData(0, TRUE, TRUE, FALSE))
        UpdateBarInfo();
    Redraw();
}

void CKLineWnd::Redraw() {
    // Invalidating alone is not enough: nRepaintFrom tells how much of a pane is stale, so each
    // visible pane is marked whole first.
    for (auto& pane : m_panes)
        if (pane->bVisible)
            pane->nRepaintFrom = kPaneRepaintAll;
    if (m_pScreen)
        m_pScreen->InvalidateWnd(0, this, nullptr);
}

void CKLineWnd::OnTabStripState(int n) {
    if (n == m_nTabStripState)
        return;
    m_nTabStripState = n;
    Redraw();
}

void CKLineWnd::OnUsageHabitChanged() {
    if (m_pTradeLines)
        m_pTradeLines->Rebuild(static_cast<std::uint32_t>(m_nId));
    Redraw();
}

// ---- arriving data ---------------------------------------------------------------------------------------------

void CKLineWnd::UpdateData(int nID, BOOL bActive) {
    WriteLog(5, u"CKLineWnd::UpdateData  nID=%d, bActive=%d, m_bData=%d, m_nId=%d", nID, bActive, m_bData, m_nId);
    // -1 names no particular product, so it skips the product checks below and always redraws in
    // full.
    if (nID == -1) {
        if (RequestData(0, bActive, FALSE, FALSE))
            UpdateBarInfo();
        Redraw();
        return;
    }
    OverlayEntry* overlay = nullptr;
    for (auto& o : m_overlays)
        if (o->nCodeId == nID)
            overlay = o.get();
    if (!m_bData || (nID != m_nId && overlay == nullptr))
        return;
    // New overlay bars leave the main bars as they are but can stretch the price range, so pane 0
    // is measured again and everything is redrawn.
    if (nID != m_nId) {
        LoadOverlayBars(nID, bActive);
        if (HasBars())
            RecalcPaneRange(0);
        Redraw();
        return;
    }
    // The narrow repaint further down is tried only without overlays. What it compares, the first
    // bar's time and the pane ranges, has to be taken before RequestData replaces it.
    const bool plain = m_overlays.empty();
    const int c0 = m_bars.nVisible;
    const DWORD firstTime = c0 > 1 ? Row(First()).m_dwTime : 0;
    double oldMin[kPaneCount];
    double oldMax[kPaneCount];
    std::vector<RECT> rects0;
    std::vector<RECT> rects2;
    // Runs once before the request and once after it, adding to the same list, so a label that
    // moved is repainted at both its old and its new place.
    auto collect = [&]() {
        GetHoverBoxRect(rects2);
        GetPriceMarkRects(rects2);
        GetCrossHairLabelRects(rects2);
        GetHighLowLabelRects(rects2);
        GetMainTitleRects(rects2);
    };
    if (plain) {
        for (int p = 0; p < kPaneCount; ++p) {
            oldMin[p] = Pane(p).dMin;
            oldMax[p] = Pane(p).dMax;
        }
        collect();
    }
    if (RequestData(0, bActive, TRUE, FALSE))
        UpdateBarInfo();
    // The first bars to arrive make the indicators computable; their curves are new across the
    // whole width, so the narrow repaint doesn't apply.
    if (!m_bIndicatorsReady && m_bars.nVisible > 0) {
        m_bIndicatorsReady = 1;
        RecalcAllIndicators();
        Redraw();
        return;
    }
    // The old picture can be reused only if the same bar is still leftmost; after a scroll every
    // bar has another x.
    if (!(plain && c0 > 1 && HasBars() && Row(First()).m_dwTime == firstTime)) {
        Redraw();
        return;
    }
    // Range changes below a hundredth of the last shown decimal are ignored: 3 digits give
    // 0.00001, and the percent axis with its 2 decimals gives 0.0001.
    const int d = m_nCoordinateType == 1 ? 2 : m_nDigits;
    const double tolerance = std::pow(10.0, -(d + 2));
    // The strip starts half a bar width past the second-last old bar, so the last old bar, which
    // may have changed, is covered along with new ones. With First() 40, 100 old bars and 101 now,
    // it runs from bar 138 to slot 141.
    const int stripLeft = IndexToX(First() + c0 - 2) + m_nBarWidth / 2;
    const int stripRight = IndexToX(First() + Count());
    for (int p = 0; p < kPaneCount; ++p) {
        CChartPane& pane = Pane(p);
        if (!pane.bVisible)
            continue;
        // A moved range shifts the y of every value in the pane, so the whole pane has to be
        // painted again.
        bool whole = std::fabs(pane.dMin - oldMin[p]) > tolerance || std::fabs(pane.dMax - oldMax[p]) > tolerance;
        auto extraData = [](const CIndicatorSeries& s) {
            for (int j = 0; j < s.m_result.nLineCount; ++j)
                if (s.m_result.lines[j].m_series.m_nWord2 != 0)
                    return true;
            return false;
        };
        if (p == 0) {
            for (const auto& s : m_mainSeries)
                whole = whole || extraData(*s);
        } else {
            // Sub-pane p holds series p - 1, because pane 0 is the main pane with its own list.
            whole = whole || extraData(*m_subSeries[static_cast<std::size_t>(p - 1)]);
        }
        if (whole) {
            const RECT rc{0, pane.Top(), m_nWidth, pane.Top() + pane.nHeight};
            pane.nRepaintFrom = kPaneRepaintAll;
            if (m_pScreen)
                m_pScreen->InvalidateWnd(0, this, &rc);
        } else {
            const RECT rc{stripLeft, GetPanePlotTop(p), stripRight, GetPanePlotTop(p) + GetPanePlotHeight(p)};
            // A mark still waiting to be painted is kept, so a pending full repaint isn't
            // narrowed. The index counts from the first visible bar, unlike the strip's: 100 old
            // bars give 98.
            if (pane.nRepaintFrom == kPaneClean)
                pane.nRepaintFrom = std::max(0, c0 - 2);
            if (m_pScreen)
                m_pScreen->InvalidateWnd(0, this, &rc);
        }
    }
    collect();
    if (m_pScreen) {
        for (const RECT& rc : rects0)
            m_pScreen->InvalidateWnd(0, this, &rc);
        for (const RECT& rc : rects2)
            m_pScreen->InvalidateWnd(2, this, &rc);
    }
}
