// CKLineWnd: mouse, keys, the cross-hair and the hover information. Each event goes first to the drawing layers
// of the visible panes; what they do not take drives the cross-hair, the date-axis drag, zoom and selection.
// The keys that act on the host view (Enter, Esc's way back, Page Up/Down) and the context menu are the host
// view's: they do nothing here.

#include <algorithm>
#include <cmath>

#include "charts/kline/ChartPaint.h"
#include "charts/drawing/KlineDrawLayer.h"
#include "charts/drawing/KlineDrawLine.h"
#include "charts/host/KLineView.h"
#include "charts/kline/KLineTradeLines.h"
#include "charts/kline/KLineWnd.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "ui/widgets/VirtualScreen.h"
#include "core/ColorManager.h"
#include "ui/skin/HoverLabelColour.h"

namespace {

// Picks out the period codes whose bars are told apart by time of day. UpdateBarInfo uses it to
// choose month/day plus hour:minute; a code not listed here falls through to a date without a
// time, so a new intraday period has to be added.
bool Intraday(int period) {
    return (period >= 1 && period <= 4) || period == 16 || period == 17 || (period >= 35 && period <= 38);
}

} // namespace

// The tests run left to right for a reason: Pane(0) is indexed only after the pane list is known
// not to be empty. The trade lines belong to the main pane, so hiding it also stops them receiving
// input.
bool CKLineWnd::TradeLinesLive() const {
    return m_pTradeLines && !m_panes.empty() && Pane(0).bVisible;
}

// Returns TRUE when a cursor was chosen here or by a layer. During a date-axis drag the drag
// cursor stays wherever the pointer is; with the button up it shows only inside the axis band,
// whose right and bottom edges are exclusive.
BOOL CKLineWnd::OnSetCursor(int x, int y) {
    if (m_bButtonDown) {
        if (m_bDateDrag) {
            SetCursor(HorizontalDragCursor());
            return TRUE;
        }
        // While a selection band is being pulled, neither the drawings nor the trade lines may
        // change the cursor.
        if (m_bHold)
            return FALSE;
    } else if (y >= m_nDateAxisTop && y < m_nDateAxisTop + kDateBand && x >= GetPlotLeft() && x < GetPlotRight()) {
        SetCursor(HorizontalDragCursor());
        return TRUE;
    }
    BOOL set = FALSE;
    // The loop does not stop at the first layer that sets a cursor, so each visible one is asked.
    // The trade lines are asked only if none of them answered.
    if (m_pDrawLayers)
        for (int p = 0; p < kPaneCount; ++p)
            if (Pane(p).bVisible && m_pDrawLayers[p].OnSetCursor())
                set = TRUE;
    if (!set && TradeLinesLive() && m_pTradeLines->OnSetCursor())
        set = TRUE;
    return set;
}

// Counterpart of OnMouseLeave, which lifts the cursor clip: on re-entry the visible layers are
// asked to set their clip again.
void CKLineWnd::OnMouseEnter() {
    m_bMouseInside = TRUE;
    if (m_pDrawLayers)
        for (int p = 0; p < kPaneCount; ++p)
            if (Pane(p).bVisible)
                m_pDrawLayers[p].ClipCursorToPane();
    if (TradeLinesLive())
        m_pTradeLines->OnMouseEnter();
}

void CKLineWnd::OnUserMessage(UINT message, WPARAM, LPARAM) {
    // A box is coming over the program: a trade line held on the pointer goes back.
    if (message == WM_CANCELMODE && TradeLinesLive() && m_pTradeLines->IsPickedUp())
        m_pTradeLines->CancelPickUp();
}

void CKLineWnd::OnMouseLeave() {
    m_bMouseInside = FALSE;
    // The clip is system-wide, so it is released before anything else is decided; otherwise the
    // pointer could stay confined after leaving the chart.
    ClipCursor(nullptr);
    // A leave can arrive while the pointer is still over this window. The layers are told only
    // when PointerOverWnd says it has really gone.
    if (m_pDrawLayers && !PointerOverWnd(m_pScreen, this))
        for (int p = 0; p < kPaneCount; ++p)
            if (Pane(p).bVisible)
                m_pDrawLayers[p].OnMouseLeave();
    if (TradeLinesLive())
        m_pTradeLines->ClearButtonHover();
    if (m_pScreen)
        m_pScreen->AddDirtyRect(2, m_pScreen->GetVisibleRect(this));
}

// Routes a move by mode: a date drag scrolls, a held button stretches the band, and otherwise the
// layers, title labels, trade lines and cross-hair follow in turn. The two drag modes return
// early, so the stored pointer position does not change during them.
void CKLineWnd::OnMouseMove(int x, int y) {
    // A repeated message for the same point is dropped, which spares the repaint and the
    // rebuilding of the hover list. The drag modes are exempt and handle each message.
    if (!HasBars() || (x == m_nMouseX && y == m_nMouseY && !m_bDateDrag && !m_bHold))
        return;
    if (m_bDateDrag) {
        DragScroll(x);
        return;
    }
    if (m_bHold) {
        std::vector<RECT> rects;
        // The band's rectangles are taken on both sides of the change to m_ptHoldNow. The old
        // place must be repainted as well as the new one, or the earlier outline would stay on
        // screen.
        GetBandRects(rects);
        m_ptHoldNow = POINT{x, y};
        GetBandRects(rects);
        if (m_pScreen)
            for (const RECT& rc : rects)
                m_pScreen->InvalidateWnd(2, this, &rc);
        return;
    }
    if (m_pDrawLayers)
        for (int p = 0; p < kPaneCount; ++p)
            if (Pane(p).bVisible)
                m_pDrawLayers[p].OnMouseMove(x, y);
    // Updates the hot flag of each label and repaints only those whose flag changed, so moving
    // about inside one label costs nothing.
    auto hover = [&](std::vector<TitleLabel>& labels) {
        for (TitleLabel& label : labels) {
            const BYTE hot =
                x >= label.rect.left && x < label.rect.right && y >= label.rect.top && y < label.rect.bottom ? 1 : 0;
            if (hot != label.bHot) {
                label.bHot = hot;
                if (m_pScreen)
                    m_pScreen->InvalidateWnd(2, this, &label.rect);
            }
        }
    };
    // Starts at pane 1 because the main pane's labels are kept apart in m_titleLabels, one group
    // per indicator.
    for (int p = 1; p < kPaneCount; ++p)
        if (Pane(p).bVisible)
            hover(Pane(p).titleButtons);
    for (auto& group : m_titleLabels)
        hover(group);
    if (TradeLinesLive())
        m_pTradeLines->OnMouseMove(x, y);
    // Called before the position changes and again after it: the first call covers the
    // cross-hair's old place, the second its new one together with the fresh hover items.
    InvalidateOverlays();
    m_nMouseX = x;
    m_nMouseY = y;
    m_dCursorValue = y;
    UpdateBarInfo();
    InvalidateOverlays();
}

void CKLineWnd::OnMouseWheel(int nDelta) {
    // The cast to short restores the sign when the delta arrives as an unsigned 16-bit value:
    // 65416 becomes -120 and zooms out. A delta of 0 does nothing.
    const auto delta = static_cast<short>(nDelta);
    if (delta > 0)
        ZoomIn();
    else if (delta < 0)
        ZoomOut();
}

// Toggles the cross-hair, then selects the indicator under the pointer. SaveLayout(nullptr) puts
// the new cross-hair state into the shared layout, from which a chart without a stored one starts.
void CKLineWnd::OnLButtonDblClk(int x, int y) {
    m_bCrossHair = !m_bCrossHair;
    SaveLayout(nullptr);
    UpdateBarInfo();
    g_tSnailCalendarBase = 0; // the calendar counts from today again
    // The old selection is dropped before the hit tests, so a double-click that finds no indicator
    // leaves nothing selected.
    m_pSelOverlay = nullptr;
    m_nSelPane = -1;
    m_pSelSeries = nullptr;
    int pane = -1;
    int area = -1;
    if (HasBars() && HitTest(m_nMouseX, m_nMouseY, pane, area)) {
        // In the main pane, area 1 is tested against the title and area 3 against the curves. Both
        // need an empty overlay list: while other products are laid over the chart, a double-click
        // selects no main-pane indicator.
        if (pane == 0 && area == 1 && m_overlays.empty()) {
            if (CIndicatorSeries* s = HitTestMainTitle(x, y)) {
                m_nSelPane = 0;
                m_pSelSeries = s;
            }
        } else if (pane == 0 && area == 3 && m_overlays.empty()) {
            for (auto& s : m_mainSeries)
                if (HitTestSeriesCurves(s.get(), 0, x, y)) {
                    m_nSelPane = 0;
                    m_pSelSeries = s.get();
                    break;
                }
        } else if (pane >= 1) {
            // Sub-pane series are stored one place lower than their pane: pane 1 uses
            // m_subSeries[0]. The pane >= 1 test above keeps the index from going below zero.
            CIndicatorSeries* s = m_subSeries[static_cast<std::size_t>(pane - 1)].get();
            if (HitTestSeriesCurves(s, pane, x, y) || HitTestSubPaneTitle(s, pane, x, y)) {
                m_nSelPane = pane;
                m_pSelSeries = s;
            }
            SetActiveSubPane(pane);
        }
        if (m_pSelSeries != nullptr)
            PostToHost(KLINE_CMD_INDICATOR_SELECTED);
    }
    Redraw();
}

// Offers the press in a fixed order: date axis, drawing layers, selection, title labels, trade
// lines. If neither a layer nor a trade line takes it, it starts a selection band. The button flag
// is set even with no bars, because OnSetCursor reads it.
void CKLineWnd::OnLButtonDown(int x, int y) {
    m_bButtonDown = TRUE;
    if (!HasBars())
        return;
    if (y >= m_nDateAxisTop && y < m_nDateAxisTop + kDateBand && x >= GetPlotLeft() && x < GetPlotRight()) {
        m_bDateDrag = TRUE;
        m_nDragX = x;
        m_nDragFirstTime = -1;
        if (m_pScreen) {
            // The cursor stays over the plot while it drags; released at every end of the drag.
            RECT clip = m_pScreen->GetVisibleRect(this);
            // The right edge is set while the rectangle is still in client coordinates;
            // ClientToScreen then converts the finished rectangle, which is what ClipCursor
            // expects.
            clip.right = clip.left + GetPlotRight();
            m_pScreen->ClientToScreen(&clip);
            ClipCursor(&clip);
        }
        Redraw();
        return;
    }
    // Each visible layer sees the press, even after another has taken it. One taker is enough to
    // keep the selection, the trade lines and the band from acting on it.
    bool taken = false;
    if (m_pDrawLayers)
        for (int p = 0; p < kPaneCount; ++p)
            if (Pane(p).bVisible && m_pDrawLayers[p].OnLButtonDown(x, y))
                taken = true;
    if (!taken)
        HitTestSelection(x, y);
    // A label either names its indicator or switches something. The name selects the series and
    // tells the host; any other label flips bShown and has the window redrawn.
    auto click = [&](std::vector<TitleLabel>& labels, int pane, CIndicatorSeries* series) {
        for (TitleLabel& label : labels) {
            if (!(x >= label.rect.left && x < label.rect.right && y >= label.rect.top && y < label.rect.bottom))
                continue;
            if (label.bIsName) {
                m_nSelPane = pane;
                m_pSelSeries = series;
                PostToHost(KLINE_CMD_INDICATOR_SELECTED);
                return;
            }
            label.bShown = label.bShown ? 0 : 1;
            if (m_pScreen) {
                m_pScreen->InvalidateWnd(2, this, &label.rect);
                m_pScreen->InvalidateWnd(0, this, nullptr);
            }
            Redraw();
        }
    };
    for (int p = 1; p < kPaneCount; ++p)
        if (Pane(p).bVisible)
            click(Pane(p).titleButtons, p, m_subSeries[static_cast<std::size_t>(p - 1)].get());
    // Label group k belongs to main series k. The loop is bounded by both sizes, so a list that is
    // shorter for the moment is not read past its end.
    for (std::size_t k = 0; k < m_titleLabels.size() && k < m_mainSeries.size(); ++k)
        click(m_titleLabels[k], 0, m_mainSeries[k].get());
    // The trade lines are tried only if no drawing layer took the press, so one click cannot move
    // a drawing and a trade line together.
    if (taken || (TradeLinesLive() && m_pTradeLines->OnLButtonDown(x, y)))
        return;
    m_bHold = TRUE;
    // Both corners start at the press point, so the band is empty until OnMouseMove moves the
    // second one.
    m_ptHoldStart = m_ptHoldNow = POINT{x, y};
    Redraw();
}

// Ends whichever mode the press began. A date drag or a band finishes here and returns; only a
// release outside both is passed on to the layers and the trade lines.
void CKLineWnd::OnLButtonUp(int x, int y) {
    m_bButtonDown = FALSE;
    if (m_bDateDrag) {
        m_bDateDrag = FALSE;
        ClipCursor(nullptr);
        Redraw();
        return;
    }
    if (m_bHold) {
        std::vector<RECT> rects;
        // The rectangles are collected while m_bHold is still set and both corners are valid, then
        // repainted once the flag is cleared, which removes the band.
        GetBandRects(rects);
        m_bHold = FALSE;
        if (m_pScreen)
            for (const RECT& rc : rects)
                m_pScreen->InvalidateWnd(2, this, &rc);
        // A smooth curve drawn while the button was held is drawn smooth again.
        Redraw();
        return;
    }
    if (HasBars() && m_pDrawLayers)
        for (int p = 0; p < kPaneCount; ++p)
            if (Pane(p).bVisible)
                m_pDrawLayers[p].OnLButtonUp(x, y);
    if (HasBars() && TradeLinesLive())
        m_pTradeLines->OnLButtonUp(x, y);
}

void CKLineWnd::OnRButtonDown(int x, int y) {
    // A drawing begun and not finished is dropped: the right-click never becomes its end.
    if (m_pDrawLayers)
        for (int p = 0; p < kPaneCount; ++p)
            if (Pane(p).bVisible)
                m_pDrawLayers[p].DropUnfinishedDrawing();
    HitTestSelection(x, y);
    Redraw();
}

// The first taker wins: a visible drawing layer with an object menu at the point, then the trade
// lines, and last the host's general menu.
void CKLineWnd::OnRButtonUp(int x, int y) {
    if (HasBars() && m_pDrawLayers)
        for (int p = 0; p < kPaneCount; ++p)
            if (Pane(p).bVisible && m_pDrawLayers[p].ShowObjectMenu(x, y))
                return;
    if (HasBars() && TradeLinesLive() && m_pTradeLines->OnRButtonUp(x, y))
        return;
    if (m_pHost)
        m_pHost->ShowContextMenu();
}

// Moves the cross-hair one bar and scrolls when it stands at the edge. If it was off, it is
// switched on at the far end: the last visible bar for a left step, the first for a right step.
void CKLineWnd::StepCrossHair(bool bLeft) {
    if (!HasBars())
        return;
    int bar = 0;
    bool scrolled = false;
    if (!m_bCrossHair) {
        m_bCrossHair = TRUE;
        SaveLayout(nullptr);
        bar = bLeft ? First() + Count() - 1 : First();
    } else {
        bar = XToIndex(m_nMouseX);
        const int last = First() + Count() - 1;
        // A pointer that is not over a visible bar has no neighbour to step to, so the cross-hair
        // goes to the last one.
        if (bar < First() || bar > last) {
            bar = last;
        } else if (bLeft && bar == First()) {
            BOOL moved = FALSE;
            // The scroll target is a bar already on show. With bars 100 to 149 visible, a left
            // step from 100 passes the time of bar 148, and a right step from 149 passes that of
            // bar 101. A single visible bar uses its own time and the other flag.
            if (Count() >= 2)
                moved = MoveToTime(Row(last - 1).m_dwTime, FALSE, FALSE);
            else
                moved = MoveToTime(Row(last).m_dwTime, TRUE, FALSE);
            scrolled = moved != FALSE;
            // First() is read again because MoveToTime may have changed the visible range; an
            // index worked out before the call would be stale.
            bar = First();
        } else if (!bLeft && bar == last) {
            // At the newest bar there is nothing further right to fetch, so the cross-hair stays
            // on the last visible bar.
            if (!m_bars.bNewest) {
                BOOL moved = FALSE;
                if (Count() >= 2)
                    moved = MoveToTime(Row(First() + 1).m_dwTime, FALSE, TRUE);
                else
                    moved = MoveToTime(Row(First()).m_dwTime, TRUE, TRUE);
                scrolled = moved != FALSE;
            }
            bar = First() + Count() - 1;
        } else {
            bar += bLeft ? -1 : 1;
        }
    }
    // Checked a second time because MoveToTime has run since the first test, and both the clamp
    // and Row(bar) need at least one bar.
    if (!HasBars())
        return;
    bar = std::clamp(bar, First(), First() + Count() - 1);
    // Without a scroll the old cross-hair place has to be invalidated now, before the position
    // below overwrites it. After a scroll the whole chart is redrawn instead.
    if (!scrolled)
        InvalidateOverlays();
    m_dCursorValue = ValueToY(ToAxisValue(Row(bar).m_fClose, 0, -1), 0);
    // Half the bar width puts the line in the middle of the bar: a width of 5 adds 2 pixels.
    m_nMouseX = IndexToX(bar) + m_nBarWidth / 2;
    // Converting a non-finite double to int is undefined, so a close with no place on the axis
    // puts the cross-hair at the top of the main plot.
    m_nMouseY = std::isfinite(m_dCursorValue) ? static_cast<int>(m_dCursorValue) : GetPanePlotTop(0);
    UpdateBarInfo();
    if (scrolled)
        Redraw();
    else
        InvalidateOverlays();
    // The real pointer is moved onto the bar, so the next mouse move continues from there. A move
    // message reporting this same point is ignored by the first test in OnMouseMove.
    if (m_pScreen) {
        POINT pt = m_pScreen->WndToClient(this, POINT{m_nMouseX, m_nMouseY});
        m_pScreen->ClientToScreen(&pt);
        SetCursorPos(pt.x, pt.y);
    }
}

void CKLineWnd::OnKeyDown(UINT nChar) {
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    switch (nChar) {
    case VK_RETURN:
        if (m_pHost)
            m_pHost->OnEnterEscKey(1);
        break;
    case VK_ESCAPE:
        // Escape undoes one thing at a time: first whatever the trade lines give up, then the
        // cross-hair, and only then does the host get the key.
        if (TradeLinesLive() && m_pTradeLines->OnEscape())
            break;
        if (m_bData && m_bCrossHair) {
            m_bCrossHair = FALSE;
            SaveLayout(nullptr);
            UpdateBarInfo();
            g_tSnailCalendarBase = 0;
            Redraw();
        } else if (m_pHost) {
            m_pHost->OnEnterEscKey(0);
        }
        break;
    case VK_PRIOR:
    case VK_NEXT:
        if (m_pHost)
            m_pHost->NextSymbol(nChar == VK_NEXT ? 1 : 0);
        break;
    case VK_LEFT:
        if (ctrl)
            ScrollPageLeft();
        else
            StepCrossHair(true);
        break;
    case VK_RIGHT:
        if (ctrl)
            ScrollPageRight();
        else
            StepCrossHair(false);
        break;
    case VK_UP:
        ZoomIn();
        break;
    case VK_DOWN:
        ZoomOut();
        break;
    case VK_DELETE:
        // Delete goes to the selected overlay first. The drawing layers get the key only when no
        // indicator is selected; with one selected, the host is asked to delete it.
        if (m_pSelOverlay != nullptr) {
            RemoveSelectedOverlay();
        } else if (m_pSelSeries == nullptr) {
            if (m_pDrawLayers)
                for (int p = 0; p < kPaneCount; ++p)
                    if (Pane(p).bVisible)
                        m_pDrawLayers[p].OnDeleteKey();
        } else {
            PostToHost(KLINE_CMD_DELETE_INDICATOR);
        }
        break;
    default:
        break;
    }
}

// Gives the time of the bar under the cross-hair for day, week and month charts. 0 means there is
// none: another period, no cross-hair, or a pointer outside the plot or the visible bars.
DWORD CKLineWnd::GetCursorDayTime() const {
    if (m_nPeriod != PERIOD_DAY && m_nPeriod != PERIOD_WEEK && m_nPeriod != PERIOD_MONTH)
        return 0;
    int pane = -1;
    int area = -1;
    if (!HasBars() || !m_bCrossHair || !HitTest(m_nMouseX, m_nMouseY, pane, area) || area != 3)
        return 0;
    const int bar = XToIndex(m_nMouseX);
    if (bar < First() || bar >= First() + Count())
        return 0;
    return Row(bar).m_dwTime;
}

// Compares with a tolerance of a tenth of the last displayed digit, so float noise does not colour
// an unchanged price. With 2 digits it is 0.001: 10.0004 against 10 stays neutral, 10.01 counts as
// up. A NaN fails both comparisons and also gets the neutral colour.
COLORREF CKLineWnd::GetChangeColor(float value, float reference) const {
    SymbolInfo info;
    const int d = CData::GetInstance()->m_dict.GetCodeInfo(m_nId, info) ? info.nDigits : 3;
    const double tolerance = std::pow(10.0, -(d + 1));
    const double diff = static_cast<double>(value) - reference;
    if (diff > tolerance)
        return UpColor();
    if (diff < -tolerance)
        return DownColor();
    return CConfig::GetInstance()->m_clrScheme[36];
}

void CKLineWnd::UpdateBarInfo() {
    // Cleared before the tests, so each early return leaves an empty list and no text from a bar
    // the cross-hair has left.
    m_hoverItems.clear();
    int pane = -1;
    int area = -1;
    if (!HasBars() || !m_bCrossHair || !HitTest(m_nMouseX, m_nMouseY, pane, area) || area != 3)
        return;
    const int i = XToIndex(m_nMouseX);
    if (i < First() || i >= First() + Count())
        return;
    const BarRow& bar = Row(i);
    // The base is compared first, so the calendar box is repainted when the bar changes and not on
    // each mouse move within it.
    if (g_bSnailCalendarShown && g_tSnailCalendarBase != static_cast<std::int64_t>(bar.m_dwTime)) {
        // The calendar box counts from the bar under the cross-hair.
        g_tSnailCalendarBase = bar.m_dwTime;
        if (m_pScreen) {
            const int top = GetPanePlotTop(0);
            const RECT box{GetPlotLeft(), top, GetPlotLeft() + CKlineDrawLine::kCalendarWidth,
                           top + CKlineDrawLine::kCalendarHeight};
            m_pScreen->InvalidateWnd(1, this, &box);
        }
    }
    // The previous row may be used only if it is already filled. Without one, the bar's own open
    // is the reference for the other prices, and the open itself is shown in the neutral colour.
    const bool havePrev = i - 1 >= m_bars.nFirstFilled;
    const float r = havePrev ? Row(i - 1).m_fClose : bar.m_fOpen;
    CColorManager* colours = CColorManager::GetInstance();
    const COLORREF label = colours->GetColor(53);
    const COLORREF dateColour = colours->GetColor(56);
    TimeParts t;
    ServerTimeToLocal(bar.m_dwTime, &t);
    CString date;
    if (Intraday(m_nPeriod))
        date.Format(u"%d/%d %02d:%02d", t.nMonth, t.nDay, t.nHour, t.nMinute);
    else if (m_nPeriod == PERIOD_YEAR)
        date.Format(u"%d", t.nYear);
    else
        date.Format(u"%d%02d%02d", t.nYear, t.nMonth, t.nDay);
    auto add = [&](const CString& text, COLORREF clr) { m_hoverItems.push_back(HoverInfoItem{text, clr}); };
    auto price = [&](float v) {
        CString text;
        FormatPriceText(text, m_nDigits, v, false);
        return text;
    };
    add(date, dateColour);
    add(LoadLangText(6000), label);
    add(price(bar.m_fOpen),
        havePrev ? GetChangeColor(bar.m_fOpen, Row(i - 1).m_fClose) : CConfig::GetInstance()->m_clrScheme[36]);
    add(LoadLangText(6001), label);
    add(price(bar.m_fHigh), GetChangeColor(bar.m_fHigh, r));
    add(LoadLangText(6002), label);
    add(price(bar.m_fLow), GetChangeColor(bar.m_fLow, r));
    add(LoadLangText(6003), label);
    add(price(bar.m_fClose), GetChangeColor(bar.m_fClose, r));
    add(LoadLangText(6099), label);
    CString change;
    CString format;
    // Builds the format string from the digit count: 2 digits give "%+0.2f", which prints 1.5 as
    // +1.50. The clamp keeps the precision between 0 and 10.
    format.Format(u"%%+0.%df", std::clamp(m_nDigits, 0, 10));
    const bool usable = std::isfinite(r) && std::isfinite(bar.m_fClose);
    if (usable)
        change.Format(format.GetString(), static_cast<double>(bar.m_fClose) - r);
    else
        change = u"---";
    add(change, GetChangeColor(bar.m_fClose, r));
    add(LoadLangText(6100), label);
    // A reference price of 0 (or none) has no ratio.
    const bool ratio = usable && r != 0.0f;
    CString percent = u"---";
    // With a reference of 10, a close of 11 gives 10.00%. The swing below divides the whole range
    // by the same reference: a high of 12 and a low of 9 give 30.00%.
    if (ratio)
        percent.Format(u"%.2f%%", (static_cast<double>(bar.m_fClose) - r) * 100.0 / r);
    add(percent, GetChangeColor(bar.m_fClose, r));
    add(LoadLangText(6101), HoverAmberLabel());
    CString swing = u"---";
    if (ratio && std::isfinite(bar.m_fHigh) && std::isfinite(bar.m_fLow))
        swing.Format(u"%.2f%%", (static_cast<double>(bar.m_fHigh) - bar.m_fLow) * 100.0 / r);
    add(swing, label);
    // Kinds 4 and 8 end the list here, without volume or amount. Kinds 2 and 3 show the volume,
    // then another label with a fixed 0 in place of the amount.
    const int kind = m_bars.cType[2];
    if (kind == 4 || kind == 8)
        return;
    CString volume;
    FormatVolumeText(volume, bar.m_fVolume);
    add(LoadLangText(6004), label);
    add(volume, label);
    add(LoadLangText(kind == 2 || kind == 3 ? 6102 : 6005), label);
    if (kind == 2 || kind == 3) {
        add(CString(u"0"), label);
    } else {
        CString amount;
        FormatVolumeTextOrDash(amount, bar.m_fAmount);
        add(amount, label);
    }
}
