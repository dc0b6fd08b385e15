// CFenShiWnd: the layout blob, the keys and the mouse.
//
// The blob is a run of typed sections (see core/GlobalTables.h): 0 pane (16 bytes: index, visible, weight), 1 flags
// (8: cross-hair mode, several overlays), 2 price-pane indicator (4 + name), 3 sub-pane indicator (8 + name), 4
// drawn object (144 + text). Integers are 32-bit little-endian, texts UTF-16LE with a closing 0. The reader is
// bounded: a section whose lengths, type, pane or text do not fit ends the read with a log line, keeping what was
// read before it.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/kline/ChartPaint.h"
#include "charts/drawing/FenShiDrawLayer.h"
#include "charts/host/KLineView.h"
#include "charts/intraday/FenShiWnd.h"
#include "charts/intraday/LayoutBytes.h"
#include "core/GlobalTables.h"
#include "platform/Messages.h"
#include "platform/wnd/Cursor.h"
#include "ui/widgets/VirtualScreen.h"

using namespace layoutbytes;

namespace {

constexpr int kFlagsSection = 8;

std::vector<BYTE>& Template() {
    static std::vector<BYTE> buffer;
    return buffer;
}

} // namespace

// ---- layout blob --------------------------------------------------------------------------------------------------

const std::vector<BYTE>& CFenShiWnd::LayoutTemplate() {
    return Template();
}

void CFenShiWnd::ClearLayoutTemplate() {
    Template().clear();
}

int CFenShiWnd::GetLayoutSize(bool bWithDrawings) const {
    int size = 248;
    for (const auto& s : m_overlays)
        size += 2 * s->m_strName.GetLength() + 18;
    for (const auto& s : m_subSeries)
        size += 2 * s->m_strName.GetLength();
    if (bWithDrawings)
        size += DrawnObjectBytes();
    return size;
}

void CFenShiWnd::SaveLayout(std::vector<BYTE>* pTarget) {
    std::vector<BYTE> out;
    out.reserve(static_cast<std::size_t>(GetLayoutSize(pTarget != nullptr)));
    for (int p = 0; p < kPaneCount; ++p)
        AppendPaneSection(out, 0, p, Pane(p).bVisible != 0, Pane(p).dWeight);
    BYTE flags[kFlagsSection];
    PutInt(flags, m_bCrossHair);
    PutInt(flags + 4, m_bMultiOverlay);
    AppendStateSection(out, 1, flags, kFlagsSection);
    for (const auto& s : m_overlays)
        AppendNameSection(out, 2, s->m_strName);
    for (int i = 0; i < kPaneCount - 1; ++i)
        AppendSubSeriesSection(out, 3, i, m_subSeries[static_cast<std::size_t>(i)]->m_strName);
    if (pTarget == nullptr) {
        Template() = std::move(out);
        return;
    }
    AppendDrawnObjects(out, 4);
    *pTarget = std::move(out);
}

bool CFenShiWnd::ReadLayoutSections(const BYTE* pBlob, int nSize) {
    auto apply = [&](int index, BYTE* b, const BYTE* trailing, int nTrailing) {
        switch (index) {
        case 0:
            // Which sub-panes show comes from the host and the usage habits, not from the blob.
            ResetPaneStack(m_panes);
            break;
        case 1:
            m_bCrossHair = GetInt(b) != 0 ? 1 : 0;
            m_bMultiOverlay = GetInt(b + 4) != 0 ? 1 : 0;
            break;
        case 2: {
            auto s = std::make_unique<CIndicatorSeries>();
            if (GetInt(b) > 0)
                s->m_strName = BytesText(trailing, std::min(GetInt(b), nTrailing));
            m_overlays.push_back(std::move(s));
            break;
        }
        default: // type 3: the sub-pane indicators come from the usage habits; type 4, a drawn object: the drawing
                 // file is the one the chart shows
            break;
        }
    };
    // What a section may say: a known type, texts inside the section, a drawn object's pane.
    auto check = [](int index, const BYTE* payload, int nPayload, const BYTE*, int nTrailing) {
        if (index < 0 || index >= FENSHI_STATE_SECTIONS)
            return false;
        if (index == 2 && nPayload >= 4)
            return GetInt(payload) >= 0 && GetInt(payload) <= nTrailing;
        if (index == 3 && nPayload >= 8)
            return GetInt(payload + 4) >= 0 && GetInt(payload + 4) <= nTrailing;
        if (index == 4)
            return DrawnObjectSectionFits(payload, nPayload, nTrailing, kPaneCount);
        return true;
    };
    return RestoreStateSections(pBlob, nSize, g_fenShiStateSections, FENSHI_STATE_SECTIONS, apply, check);
}

void CFenShiWnd::ApplyLayout(const BYTE* pBlob, int nSize) {
    if (pBlob != nullptr && nSize > 0) {
        ReadLayoutSections(pBlob, nSize);
    } else if (!Template().empty()) {
        const std::vector<BYTE> copy = Template();
        ReadLayoutSections(copy.data(), static_cast<int>(copy.size()));
    } else {
        m_bCrossHair = 0;
        m_bMultiOverlay = 0;
        ResetPaneStack(m_panes);
        SaveLayout(nullptr);
    }
    ShowSplitters();
    FirstVisibleSubPane();
    RecalcPaneLayout();
}

void CFenShiWnd::RestoreLayout(const BYTE* pBlob, int nSize) {
    if (m_nSelPane == 0)
        ClearSelectionOn(0);
    m_overlays.clear();
    ApplyLayout(pBlob, nSize);
    SaveLayout(nullptr);
}

// ---- keys ---------------------------------------------------------------------------------------------------------

void CFenShiWnd::OnKeyDown(UINT nChar) {
    switch (nChar) {
    case VK_UP:
        FewerDays();
        break;
    case VK_DOWN:
        MoreDays();
        break;
    case VK_ESCAPE:
        // Out of cross-hair mode Esc is the host view's way back.
        if (m_bData && m_bCrossHair) {
            m_bCrossHair = 0;
            SaveLayout(nullptr);
            UpdateBarInfo();
            Invalidate(2);
        } else if (m_pHost) {
            m_pHost->OnEnterEscKey(0);
        }
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (HasPoints())
            StepCrossHair(nChar == VK_LEFT);
        break;
    default:
        OnHostKey(nChar, FENSHI_CMD_DELETE_INDICATOR);
        break;
    }
}

void CFenShiWnd::StepCrossHair(bool bLeft) {
    const int n = PointCount();
    int i = 0;
    if (m_bCrossHair) {
        i = XToIndex(m_crossX, false);
        if (i < 0 || i > n - 1)
            i = n - 1;
        else if (bLeft && i > 0)
            --i;
        else if (!bLeft && i < n - 1)
            ++i;
    } else {
        m_bCrossHair = 1;
        i = bLeft ? n - 1 : 0;
    }
    std::vector<RECT> rects;
    CollectMouseRects(rects);
    const float price = m_points[static_cast<std::size_t>(i)]->fPrice;
    m_crossX = IndexToX(i);
    const double y = std::isfinite(price) ? ValueToY(0, price) : GetPanePlotTop(0);
    m_crossY = std::isfinite(y) ? y : GetPanePlotTop(0);
    m_ptMouse = POINT{static_cast<int>(m_crossX), static_cast<int>(m_crossY)};
    UpdateBarInfo();
    CollectMouseRects(rects);
    if (m_pScreen)
        for (const RECT& rc : rects)
            m_pScreen->InvalidateWnd(2, this, &rc);
    WarpCursorToMouse();
}

// ---- mouse --------------------------------------------------------------------------------------------------------

void CFenShiWnd::CollectMouseRects(std::vector<RECT>& list) {
    if (m_ptMouse.x < 0 && m_ptMouse.y < 0)
        return;
    const int x = m_ptMouse.x;
    const int y = m_ptMouse.y;
    // The cross-hair lines with the value label beside the axis, the time label on the time axis.
    list.push_back(RECT{0, y - 40, m_nWidth, y + 40});
    list.push_back(RECT{x - 2, 0, x + 3, m_nTimeAxisTop});
    list.push_back(RECT{0, m_nTimeAxisTop, m_nWidth, m_nHeight});
    // The hover box on either side (it may jump) and the title bands with their values.
    const int rows = static_cast<int>(m_infoItems.size()) * 24 + 2;
    const int top = GetPanePlotTop(0);
    list.push_back(RECT{kAxisWidth, top, kAxisWidth + kInfoWidth + 1, top + rows});
    list.push_back(RECT{m_nWidth - 2 * kInfoWidth - 1, top, m_nWidth - kInfoWidth, top + rows});
    for (int p = 0; p < kPaneCount; ++p)
        if (Pane(p).bVisible)
            list.push_back(RECT{0, GetPaneTop(p) - 2, m_nWidth, GetPanePlotTop(p)});
}

void CFenShiWnd::OnMouseMove(int x, int y) {
    if (!HasPoints() || (x == m_ptMouse.x && y == m_ptMouse.y))
        return;
    TrackPointer(x, y);
}

void CFenShiWnd::OnMouseEnter() {
    m_bMouseInside = 1;
    ClipPointerToLayers();
}

void CFenShiWnd::OnMouseLeave() {
    m_bMouseInside = 0;
    ClipCursor(nullptr);
    if (!PointerOverWnd(m_pScreen, this)) {
        LeaveDrawLayers();
        // The cross-hair and its axis labels follow the pointer out of cross-hair mode: they go with it.
        if (!m_bCrossHair)
            ForgetPointer();
    }
    Invalidate(2);
}

void CFenShiWnd::OnLButtonDblClk(int x, int y) {
    m_bCrossHair = m_bCrossHair ? 0 : 1;
    SaveLayout(nullptr);
    UpdateBarInfo();
    m_nSelPane = -1;
    m_pSelSeries = nullptr;
    int pane = -1;
    int area = -1;
    if (HasPoints() && HitTestArea(m_ptMouse.x, m_ptMouse.y, pane, area)) {
        CIndicatorSeries* hit = nullptr;
        if (pane == 0 && area == 1) {
            HitPriceTitle(hit, x, y);
        } else if (pane == 0 && area == 2) {
            for (auto& s : m_overlays)
                if (HitIndicatorCurve(s.get(), 0, x, y)) {
                    hit = s.get();
                    break;
                }
        } else if (pane > 0) {
            CIndicatorSeries* s = m_subSeries[static_cast<std::size_t>(pane - 1)].get();
            if (HitIndicatorCurve(s, pane, x, y))
                hit = s;
            SetActiveSubPane(pane);
        }
        if (hit != nullptr) {
            m_nSelPane = pane;
            m_pSelSeries = hit;
            PostToHost(FENSHI_CMD_INDICATOR_SELECTED);
        }
    }
    Invalidate();
}

void CFenShiWnd::OnLButtonDown(int x, int y) {
    if (!HasPoints())
        return;
    SelectAt(x, y);
    const bool taken = PressDrawLayers(x, y);
    PressTitleButtons(x, y, FENSHI_CMD_INDICATOR_SELECTED);
    if (!taken)
        Invalidate(0);
}

void CFenShiWnd::OnLButtonUp(int x, int y) {
    if (HasPoints())
        ReleaseDrawLayers(x, y);
}

void CFenShiWnd::OnRButtonDown(int x, int y) {
    DropUnfinishedDrawings();
    SelectAt(x, y);
    Invalidate(0);
}

void CFenShiWnd::OnRButtonUp(int x, int y) {
    OpenContextMenu(x, y, HasPoints());
}

BOOL CFenShiWnd::OnSetCursor(int, int) {
    return SetLayerCursor();
}

CDrawLayer* CFenShiWnd::PaneDrawLayer(int p) const {
    return m_pDrawLayers ? &m_pDrawLayers[p] : nullptr;
}
