// CTickWnd: the layout blob, the hit tests' callers, the mouse and the keys.
//
// The blob is a run of typed sections (see core/GlobalTables.h): 0 view (16 bytes: reserved, cross-hair mode,
// tick step), 1 pane (16, one per pane), 2 indicator (8 + name, one per sub-pane), 3 drawn object (144 + text). The
// pane and indicator sections only bring back the default panes (the host sets the pane count and the sub-pane
// indicators from the usage habits). The reader is bounded: a section whose lengths, type, pane or text do not fit
// ends the read with a log line, keeping what was read before it.

#include <algorithm>
#include <cmath>

#include "charts/kline/ChartPaint.h"
#include "charts/drawing/TickDrawLayer.h"
#include "charts/host/KLineView.h"
#include "charts/intraday/LayoutBytes.h"
#include "charts/intraday/TickWnd.h"
#include "core/GlobalTables.h"
#include "platform/Messages.h"
#include "platform/wnd/Cursor.h"
#include "ui/widgets/VirtualScreen.h"

using namespace layoutbytes;

namespace {

constexpr int kViewSection = 16;

// One buffer serves every tick chart; as a function-local static it is made on first use, so it
// needs no start-up order.
std::vector<BYTE>& Template() {
    static std::vector<BYTE> buffer;
    return buffer;
}

} // namespace

// ---- layout blob --------------------------------------------------------------------------------------------------

const std::vector<BYTE>& CTickWnd::LayoutTemplate() {
    // The reference stays bound to the shared buffer, so a later SaveLayout(nullptr) or
    // ClearLayoutTemplate changes what the caller sees through it.
    return Template();
}

// With the template empty, the next ApplyLayout that gets no blob takes the built-in defaults and
// saves them as the new template.
void CTickWnd::ClearLayoutTemplate() {
    Template().clear();
}

// An estimate that SaveLayout uses only to reserve space: 256 bytes for the fixed parts plus two
// per character of each indicator name, so "MACD" adds 8.
int CTickWnd::GetLayoutSize(bool bWithDrawings) const {
    int size = 256;
    for (const auto& s : m_subSeries)
        size += 2 * s->m_strName.GetLength();
    if (bWithDrawings)
        size += DrawnObjectBytes();
    return size;
}

// A null target replaces the shared template and leaves the drawn objects out; a given target
// receives the same sections plus the drawn objects and leaves the template alone.
void CTickWnd::SaveLayout(std::vector<BYTE>* pTarget) {
    std::vector<BYTE> out;
    out.reserve(static_cast<std::size_t>(GetLayoutSize(pTarget != nullptr)));
    // The first four bytes stay zero: they are the reserved field, and the reader skips them.
    BYTE view[kViewSection] = {};
    PutInt(view + 4, m_bCrossHair ? 1 : 0);
    PutDouble(view + 8, m_dStep);
    AppendStateSection(out, 0, view, kViewSection);
    for (int p = 0; p < kPaneCount; ++p)
        AppendPaneSection(out, 1, p, Pane(p).bVisible != 0, Pane(p).dWeight);
    for (int i = 0; i < kPaneCount - 1; ++i)
        AppendSubSeriesSection(out, 2, i, m_subSeries[static_cast<std::size_t>(i)]->m_strName);
    if (pTarget == nullptr) {
        Template() = std::move(out);
        return;
    }
    AppendDrawnObjects(out, 3);
    *pTarget = std::move(out);
}

bool CTickWnd::ReadLayoutSections(const BYTE* pBlob, int nSize) {
    auto apply = [&](int index, BYTE* b, const BYTE* trailing, int nTrailing) {
        switch (index) {
        case 0: {
            m_bCrossHair = GetInt(b + 4) != 0;
            const double step = GetDouble(b + 8);
            // A step that is not a positive number would map every tick nowhere.
            if (std::isfinite(step) && step > 0.0)
                m_dStep = step;
            break;
        }
        // The stored index, visibility and weight are not read; each pane section just resets the
        // whole stack. Pane sections are written before indicator sections, so the reset cannot
        // undo the showing of pane 1 below.
        case 1:
            ResetPaneStack(m_panes);
            break;
        case 2:
            Pane(1).bVisible = TRUE;
            // The computed lines belong to the old name, so they are freed before the name
            // changes; a series already named MACD keeps its lines.
            if (m_subSeries[0]->m_strName != u"MACD") {
                m_subSeries[0]->FreeLines();
                m_subSeries[0]->m_strName = u"MACD";
            }
            break;
        default: // type 3, a drawn object: the drawing file is the one the chart shows
            break;
        }
    };
    // Judges a section by its lengths before its fields are used. The type must be an index into
    // the section table, and a text's byte count must be neither negative nor more than the
    // trailing bytes: a count of 12 with 10 bytes left is refused.
    auto check = [](int index, const BYTE* payload, int nPayload, const BYTE*, int nTrailing) {
        if (index < 0 || index >= TICK_STATE_SECTIONS)
            return false;
        if (index == 2 && nPayload >= 8)
            return GetInt(payload + 4) >= 0 && GetInt(payload + 4) <= nTrailing;
        if (index == 3)
            return DrawnObjectSectionFits(payload, nPayload, nTrailing, kPaneCount);
        return true;
    };
    return RestoreStateSections(pBlob, nSize, g_tickStateSections, TICK_STATE_SECTIONS, apply, check);
}

// Takes the layout from the first source there is: the given blob, the shared template, or the
// defaults (price pane and one MACD pane). The three calls at the end run in every case, since
// each source may change which panes show.
void CTickWnd::ApplyLayout(const BYTE* pBlob, int nSize) {
    if (pBlob != nullptr && nSize > 0) {
        ReadLayoutSections(pBlob, nSize);
    } else if (!Template().empty()) {
        // Reading from a copy keeps the bytes valid even if the template is replaced meanwhile.
        const std::vector<BYTE> copy = Template();
        ReadLayoutSections(copy.data(), static_cast<int>(copy.size()));
    } else {
        m_dStep = 1.0;
        m_bCrossHair = false;
        for (int p = 0; p < kPaneCount; ++p) {
            Pane(p).bVisible = p <= 1;
            Pane(p).dWeight = p == 0 ? 3.0 : 0.8;
        }
        m_subSeries[0]->m_strName = u"MACD";
        SaveLayout(nullptr);
    }
    ShowSplitters();
    FirstVisibleSubPane();
    RecalcPaneLayout();
}

// ---- mouse --------------------------------------------------------------------------------------------------------

BOOL CTickWnd::OnSetCursor(int x, int y) {
    const bool onBand = y >= m_nTimeAxisTop && y < m_nTimeAxisTop + kTimeBand && x >= GetPlotLeft() &&
                        x < GetPlotRight();
    // During an axis drag the cursor stays horizontal wherever the pointer goes. A button held for
    // something else does not get it when crossing the time band.
    if ((!m_bLButtonDown && onBand) || (m_bLButtonDown && m_bDragging)) {
        ::SetCursor(HorizontalDragCursor());
        return TRUE;
    }
    return SetLayerCursor();
}

CDrawLayer* CTickWnd::PaneDrawLayer(int p) const {
    return m_pDrawLayers ? &m_pDrawLayers[p] : nullptr;
}

void CTickWnd::OnMouseEnter() {
    m_bMouseInside = true;
    ClipPointerToLayers();
}

void CTickWnd::OnMouseLeave() {
    m_bMouseInside = false;
    // The clip set for a layer is system-wide, so it has to be released here or the pointer would
    // stay confined.
    ClipCursor(nullptr);
    if (!PointerOverWnd(m_pScreen, this))
        LeaveDrawLayers();
    Invalidate(2);
}

// The rectangles follow from m_ptMouse and m_infoItems as they are now, so a caller that changes
// either must collect once before and once after to cover both the old and the new overlays.
void CTickWnd::CollectMouseRects(std::vector<RECT>& list) {
    if (!m_bMouseInside && m_ptMouse.x < 0)
        return;
    const int x = m_ptMouse.x;
    const int y = m_ptMouse.y;
    const int L = GetPlotLeft();
    int left = AxisRight() ? (LabelsRight() ? GetAxisLeft() : L) : (LabelsRight() ? GetPlotRight() - 100 : GetAxisRight() - 107);
    list.push_back(RECT{left, y - 100, left + 100 + 6, y + 40});
    list.push_back(RECT{L, y, L + m_nWidth - kAxisWidth, y + 1});
    list.push_back(RECT{L, m_nTimeAxisTop - 3, L + m_nWidth - kAxisWidth + 6, m_nTimeAxisTop + 97});
    list.push_back(RECT{x, 0, x + 1, m_nHeight});
    // Each info item takes 24 rows plus 2 for the box, so five items give 122. Both upper corners
    // of the price pane are listed.
    const int rows = static_cast<int>(m_infoItems.size()) * 24 + 2;
    list.push_back(RECT{L, GetPaneTop(0), L + kInfoWidth + 1, GetPaneTop(0) + rows});
    list.push_back(RECT{GetPlotRight() - kInfoWidth, GetPaneTop(0), GetPlotRight() + 1, GetPaneTop(0) + rows});
    for (int k = 1; k < kPaneCount; ++k)
        if (Pane(k).bVisible)
            for (const TitleLabel& zone : Pane(k).titleButtons)
                list.push_back(zone.rect);
}

// Repaints just the four one-pixel edges of the band. The +1 is there because a RECT excludes its
// right and bottom: a band from (50, 80) to (20, 100) gives l 20, r 51, t 80, b 101.
void CTickWnd::InvalidateBandEdges() {
    if (m_pScreen == nullptr)
        return;
    const int l = std::min(m_ptBandStart.x, m_ptBandEnd.x);
    const int r = std::max(m_ptBandStart.x, m_ptBandEnd.x) + 1;
    const int t = std::min(m_ptBandStart.y, m_ptBandEnd.y);
    const int b = std::max(m_ptBandStart.y, m_ptBandEnd.y) + 1;
    for (const RECT& rc : {RECT{l, t, r, t + 1}, RECT{l, b - 1, r, b}, RECT{l, t, l + 1, b}, RECT{r - 1, t, r, b}})
        m_pScreen->InvalidateWnd(2, this, &rc);
}

// Turns pointer travel into whole ticks: to the right shows older ticks, to the left newer ones.
// Blank space right of the newest tick is used up first when going right, and grows when going
// left while the chart follows.
void CTickWnd::DragTimeAxis(int x) {
    const int n = static_cast<int>((x - m_nDragX) / m_dStep);
    // m_nDragTickId holds the first tick as it was before the previous step. If it is still first
    // after a leftward step, that step moved nothing and further ones are ignored.
    if (n == 0 || (n < 0 && !m_bDragRight && m_nDragTickId == TickId(First())))
        return;
    // Only the pixels used are taken off, so slow drags add up: with a step of 4, a move of 10
    // pixels scrolls 2 ticks, advances the start by 8 and leaves 2 for the next move.
    m_nDragX += static_cast<int>(n * m_dStep);
    m_bDragRight = n > 0;
    m_nDragTickId = TickId(First());
    bool changed = false;
    if (n > 0) {
        if (m_nRightBlank > 0) {
            m_nRightBlank = std::max(0, m_nRightBlank - n);
            if (First() >= n) {
                changed = SetAnchor(TickId(First() - n), false, true);
                if (!changed)
                    changed = SetAnchor(-1, false, false);
            } else {
                changed = SetAnchor(-1, false, false);
            }
        } else if (n >= Count()) {
            ScrollOlderPage();
            return;
        } else {
            // The new last tick is the anchor here, while the calls passing true last name the new
            // first tick. With First() 100, Count() 50 and n 3, the window's last tick goes from
            // 149 to 146.
            changed = SetAnchor(TickId(First() + Count() - 1 - n), false, false);
        }
    } else if (IsFollowing()) {
        m_nRightBlank += -n;
        if (m_nRightBlank >= GetVisibleTickCount()) {
            m_nRightBlank = GetVisibleTickCount() - 2;
            return;
        }
        if (First() - n < static_cast<int>(m_ticks.rows.size()) && First() - n < First() + Count()) {
            changed = SetAnchor(TickId(First() - n), false, true);
            if (!changed)
                changed = SetAnchor(-1, false, false);
        } else {
            changed = SetAnchor(-1, false, false);
        }
    } else if (-n >= Count()) {
        ScrollNewerPage();
        return;
    } else {
        changed = SetAnchor(TickId(First() - n), false, true);
    }
    if (changed)
        UpdateBarInfo();
    Invalidate();
}

void CTickWnd::OnMouseMove(int x, int y) {
    if (!HasTicks() || (x == m_ptMouse.x && y == m_ptMouse.y))
        return;
    if (m_bDragging) {
        DragTimeAxis(x);
        return;
    }
    if (m_bBand) {
        // Called before and after the end point changes, so the old edges are erased and the new
        // ones drawn.
        InvalidateBandEdges();
        m_ptBandEnd = POINT{x, y};
        InvalidateBandEdges();
        return;
    }
    TrackPointer(x, y);
}

void CTickWnd::OnMouseWheel(int nDelta) {
    if (nDelta > 0)
        ZoomIn();
    else if (nDelta < 0)
        ZoomOut();
}

void CTickWnd::OnLButtonDblClk(int x, int y) {
    m_bCrossHair = !m_bCrossHair;
    SaveLayout(nullptr);
    UpdateBarInfo();
    // The old selection is dropped before the hit test, so a double-click that hits no curve
    // leaves nothing selected.
    m_nSelPane = -1;
    m_pSelSeries = nullptr;
    int p = -1;
    int area = -1;
    if (!HasTicks() || !HitTest(m_ptMouse.x, m_ptMouse.y, p, area))
        return;
    if (p >= 1) {
        // Pane 0 is the price pane and has no entry in m_subSeries, hence p - 1.
        CIndicatorSeries* s = m_subSeries[static_cast<std::size_t>(p - 1)].get();
        if (HitIndicatorCurve(s, p, x, y)) {
            m_nSelPane = p;
            m_pSelSeries = s;
            PostToHost(TICK_CMD_INDICATOR_SELECTED);
        }
        SetActiveSubPane(p);
    }
    Invalidate();
}

void CTickWnd::OnLButtonDown(int x, int y) {
    m_bLButtonDown = true;
    if (!HasTicks())
        return;
    if (y >= m_nTimeAxisTop && y < m_nTimeAxisTop + kTimeBand && x >= GetPlotLeft() && x < GetPlotRight()) {
        m_bDragging = true;
        m_nDragX = x;
        m_nDragTickId = 0;
        return;
    }
    SelectAt(x, y);
    // A rubber band starts only if no layer took the press; OnLButtonUp relies on this to choose
    // between ending the band and releasing the layers.
    const bool taken = PressDrawLayers(x, y);
    PressTitleButtons(x, y, TICK_CMD_INDICATOR_SELECTED);
    if (!taken) {
        m_bBand = true;
        m_ptBandStart = m_ptBandEnd = POINT{x, y};
        Invalidate(0);
    }
}

void CTickWnd::OnLButtonUp(int x, int y) {
    m_bLButtonDown = false;
    // The drag ends before the data check, so it cannot stay on when the ticks are gone by the
    // time of release.
    if (m_bDragging) {
        m_bDragging = false;
        Invalidate();
    }
    if (!HasTicks())
        return;
    if (m_bBand) {
        InvalidateBandEdges();
        m_bBand = false;
    } else {
        ReleaseDrawLayers(x, y);
    }
}

void CTickWnd::OnRButtonDown(int x, int y) {
    DropUnfinishedDrawings();
    SelectAt(x, y);
    Invalidate();
}

void CTickWnd::OnRButtonUp(int x, int y) {
    OpenContextMenu(x, y, HasTicks());
}

// ---- keys ---------------------------------------------------------------------------------------------------------

void CTickWnd::OnKeyDown(UINT nChar) {
    switch (nChar) {
    case VK_ESCAPE:
        // Out of cross-hair mode Esc is the host view's way back.
        if (m_bData && m_bCrossHair) {
            m_bCrossHair = false;
            SaveLayout(nullptr);
            UpdateBarInfo();
            Invalidate(2);
        } else if (m_pHost) {
            m_pHost->OnEnterEscKey(0);
        }
        break;
    case VK_UP:
        ZoomIn();
        break;
    case VK_DOWN:
        ZoomOut();
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (HasTicks())
            StepCrossHair(nChar == VK_LEFT);
        break;
    default:
        OnHostKey(nChar, TICK_CMD_DELETE_INDICATOR);
        break;
    }
}

// Moves the cross-hair one tick, scrolling the window by one at its edges. With First() 100 and
// Count() 50, switching the mode on starts at 149 for Left and at 100 for Right; Left at 100 makes
// 148 the last tick, and Right at 149 makes 101 the first.
void CTickWnd::StepCrossHair(bool bLeft) {
    int c = 0;
    if (!m_bCrossHair) {
        m_bCrossHair = true;
        SaveLayout(nullptr);
        c = bLeft ? First() + Count() - 1 : First();
    } else {
        c = XToIndex(m_crossX);
        if (c < First() || c >= First() + Count())
            c = First() + Count() - 1;
        if (bLeft && c == First()) {
            if (m_nAnchorId == 0)
                return;
            const bool moved = Count() > 1 ? SetAnchor(TickId(First() + Count() - 2), false, false)
                                           : SetAnchor(TickId(First()), true, false);
            if (!moved)
                return;
            // First() is read again because SetAnchor has moved the window.
            c = First();
        } else if (bLeft) {
            --c;
        } else if (c == First() + Count() - 1) {
            if (IsFollowing())
                return;
            const bool moved =
                Count() > 1 ? SetAnchor(TickId(First() + 1), false, true) : SetAnchor(TickId(First()), true, true);
            if (!moved)
                return;
            c = First() + Count() - 1;
        } else {
            ++c;
        }
    }
    if (!HasTicks())
        return;
    m_crossX = IndexToX(c);
    // A tick without a finite price puts the cross-hair at the top of the plot; converting a
    // non-finite value to int below would be undefined.
    const double y = std::isfinite(Tick(c).fPrice) ? ValueToY(Tick(c).fPrice, 0) : GetPanePlotTop(0);
    m_crossY = std::isfinite(y) ? y : GetPanePlotTop(0);
    // Set before the pointer is warped, so a mouse move reporting this same point is ignored by
    // OnMouseMove.
    m_ptMouse = POINT{static_cast<int>(m_crossX), static_cast<int>(m_crossY)};
    UpdateBarInfo();
    Invalidate();
    WarpCursorToMouse();
}
