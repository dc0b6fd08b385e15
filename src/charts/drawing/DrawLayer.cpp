#include "charts/drawing/DrawLayer.h"

#include <algorithm>
#include <cstdlib>

#include "charts/drawing/DrawTools.h"
#include "core/AppDir.h"
#include "core/Config.h"
#include "core/LogWriter.h"
#include "platform/Messages.h"
#include "textres/TextRes.h"
#include "ui/widgets/VirtualScreen.h"

bool g_bSnailCalendarShown = false;

namespace {

constexpr int kLayerDrawing = 1;
constexpr int kLayerDirect = -1;
constexpr COLORREF kInvertMask = 0xFFFFFF;
constexpr int kArrowHalfWidth = 8;
// How far the pointer goes with the button held before a press on an object or a handle counts as a drag.
constexpr int kDragDistance = 3;

bool Dragged(POINT now, POINT from) {
    return std::abs(now.x - from.x) > kDragDistance || std::abs(now.y - from.y) > kDragDistance;
}

} // namespace

CDrawLayer::CDrawLayer(DrawKindState& kind, std::unique_ptr<CFenShiDrawLine> pPainter)
    : m_kind(kind), m_pPainter(std::move(pPainter)), m_pStore(CDrawLineStore::Private()) {
    m_pStore->Attach(this);
    m_text.font.lfHeight = -12;
    m_text.font.lfWeight = FW_NORMAL;
    m_text.font.lfCharSet = 134;
    m_menu.CreatePopupMenu();
    m_menu.AppendMenu(MF_STRING, kDrawCmdDeleteSelected, u"");
    m_menu.AppendMenu(MF_STRING, kDrawCmdDeleteAll, u"");
    m_menu.AppendMenu(MF_SEPARATOR, 0, u"");
    m_menu.AppendMenu(MF_STRING, kDrawCmdProperties, u"");
}

CDrawLayer::~CDrawLayer() {
    m_pStore->Detach(this);
    ReleasePointerClip();
    m_menu.DestroyMenu();
}

void CDrawLayer::SetChartKind(CDrawChartKind* pKind, int nPane) {
    m_pKind = pKind;
    m_nPane = nPane;
    m_pPainter->SetChart(pKind, nPane);
}

CVirtualScreen* CDrawLayer::Screen() const {
    return m_pKind ? m_pKind->GetScreen() : nullptr;
}

CVirtualWnd* CDrawLayer::Widget() const {
    return m_pKind ? m_pKind->GetWidget() : nullptr;
}

RECT CDrawLayer::PlotRect() const {
    return m_pKind ? m_pKind->GetPlotRect(m_nPane) : RECT{};
}

void CDrawLayer::Invalidate() {
    if (CVirtualScreen* screen = Screen())
        screen->InvalidateWnd(kLayerDrawing, Widget(), nullptr);
}

// The plot in screen coordinates (its edges included) becomes the pointer clip, and the chart's screen window
// takes the capture: the platform clamps only what a capturing window receives.
void CDrawLayer::ClipPointer() {
    CVirtualScreen* screen = Screen();
    if (screen == nullptr || !screen->GetSafeHwnd())
        return;
    const RECT plot = PlotRect();
    const POINT tl = screen->WndToClient(Widget(), POINT{plot.left, plot.top});
    const POINT br = screen->WndToClient(Widget(), POINT{plot.right + 1, plot.bottom + 1});
    CRect rc(tl.x, tl.y, br.x, br.y);
    screen->ClientToScreen(&rc);
    ::ClipCursor(&rc);
    if (::GetCapture() != screen->GetSafeHwnd())
        screen->SetCapture();
    m_hClipScreen = screen->GetSafeHwnd();
}

void CDrawLayer::ReleasePointerClip() {
    if (!m_hClipScreen)
        return;
    const HWND clipScreen = m_hClipScreen;
    m_hClipScreen = nullptr;
    ::ClipCursor(nullptr);
    if (::GetCapture() == clipScreen)
        ::ReleaseCapture();
}

void CDrawLayer::EndPointerEdit() {
    if (m_bGhostShown && (m_bMoving || m_bResizing))
        Invalidate();
    m_bPlacing = FALSE;
    m_bMoving = FALSE;
    m_bResizing = FALSE;
    m_bGhostShown = FALSE;
    m_nPlaceClicks = m_nMoveClicks = m_nResizeClicks = 0;
    ReleasePointerClip();
}

bool CDrawLayer::CancelPointerEdit() {
    // A pointer resting on a handle holds the clip too (m_bResizing alone), but nothing is being edited yet.
    const bool editing = m_bPlacing || m_bMoving;
    const int placed = m_bPlacing && !m_bResizing ? Tool() : kDrawToolNone;
    const bool held = m_bMoving || m_bResizing || m_bHover;
    if (IsBusy() || m_hClipScreen != nullptr)
        EndPointerEdit();
    // The object put back is no longer under the pointer: its handles and tip go (a repaint draws handles while the
    // layer hovers, on this chart and on the next product's).
    if (held) {
        if (m_bHover)
            ShowTip(false, 0, 0);
        ForgetHover();
        Invalidate();
    }
    // A tool whose band is cancelled is spent as a used one: none is current, and the palette hears of it.
    if (placed >= 0 && placed <= kDrawToolEraser) {
        DropTool();
        PostToolCommand(placed);
    }
    return editing;
}

bool CDrawLayer::DropUnfinishedDrawing() {
    if (!m_bPlacing || m_bMoving || m_bResizing)
        return false;
    CancelPointerEdit();
    Invalidate();
    return true;
}

void CDrawLayer::ClipCursorToPane() {
    if (IsBusy())
        ClipPointer();
}

void CDrawLayer::PostToHost(UINT message, WPARAM wParam) {
    if (HWND host = m_pKind ? m_pKind->GetHostWnd() : nullptr)
        ::PostMessage(host, message, wParam, 0);
}

void CDrawLayer::PostToolCommand(int nType) {
    PostToHost(WM_DRAW_TOOL_DONE, DrawCommandOfTool(nType));
}

// The object the hot zone names, by the points this pane's last mapping gave it.
CDrawLineObject* CDrawLayer::FindSelected() {
    const CDrawLineHitZone& hot = HotZone();
    for (const Mapped& m : m_mapped)
        if (hot.pt1.x == m.pt1.x && hot.pt1.y == m.pt1.y && hot.pt2.x == m.pt2.x && hot.pt2.y == m.pt2.y &&
            Holds(m.pObject) && hot.nType == m.pObject->m_nToolType)
            return m.pObject;
    // A layer that alone shows its file: the objects' own points are its own, also those no mapping placed yet.
    if (m_pStore->LayerCount() == 1)
        for (auto& o : Objects())
            if (hot.SameAs(*o))
                return o.get();
    return nullptr;
}

void CDrawLayer::DropTool() {
    m_kind.nTool = kDrawToolNone;
    SetDrawToolOfEveryKind(kDrawToolNone);
}

void CDrawLayer::SetAnchorsFromPoints(CDrawLineObject& o) const {
    o.m_begin = m_pKind->AnchorOfPoint(o.m_pt1, m_nPane);
    o.m_end = m_pKind->AnchorOfPoint(o.m_pt2, m_nPane);
}

COLORREF CDrawLayer::DisplayColorOf(int nType, COLORREF crChosen) const {
    return IsXorMark(nType) ? XorColor(crChosen, DrawBackgroundColor()) : crChosen;
}

void CDrawLayer::Draw(CDC* pDC) {
    m_pPainter->SetPlotRect(PlotRect());
    m_pPainter->DrawAll(pDC);
}

void CDrawLayer::DrawRubberBand(CDC* pDC) {
    const CConfig* config = CConfig::GetInstance();
    const COLORREF band = config && config->IsWhiteTheme() ? m_crNew : (m_crNew ^ kInvertMask);
    m_pPainter->DrawSegment(pDC, m_ptBegin, m_ptEnd, band);
}

void CDrawLayer::DrawEditing(CDC* pDC) {
    m_pPainter->SetPlotRect(PlotRect());
    if (m_bGhostShown && (m_bMoving || m_bResizing)) {
        pDC->SetROP2(R2_NOTXORPEN);
        CDrawLineHitZone z = m_hoverZone;
        z.crColor = m_crNew;
        if (m_bMoving) {
            m_pPainter->MoveWithinPlot(z.pt1, z.pt2, m_ptBegin.x, m_ptBegin.y, m_ptEnd.x, m_ptEnd.y);
        } else {
            z.pt1 = m_ptEditBegin;
            z.pt2 = m_ptEditEnd;
        }
        m_pPainter->DrawZone(pDC, z);
        pDC->SetROP2(R2_COPYPEN);
    }
    if (m_bPlacing && Tool() != kDrawToolNone && !IsOneClickTool(Tool())) {
        pDC->SetROP2(R2_NOTXORPEN);
        DrawRubberBand(pDC);
        pDC->SetROP2(R2_COPYPEN);
    }
    if (m_bHover)
        m_pPainter->DrawHandlesXor(pDC, HotZone());
}

bool CDrawLayer::OnMouseMove(int x, int y) {
    CVirtualScreen* screen = Screen();
    CDC* pDC = screen ? screen->GetWndDC(kLayerDirect, Widget()) : nullptr;
    if (pDC == nullptr)
        return false;
    m_pPainter->SetPlotRect(PlotRect());
    const POINT pt{x, y};
    if (!m_bPlacing && !m_bMoving) {
        const BOOL wasOnHandle = m_bResizing;
        if (m_pPainter->HitTest(x, y)) {
            m_kind.nHotPane = m_nPane;
            m_hoverZone = HotZone();
            m_bHover = TRUE;
            m_bHandlesShown = TRUE;
            m_pPainter->DrawHandles(pDC, HotZone());
            int end = 0;
            m_bResizing = m_pPainter->HitTestHandles(HotZone(), pt, &end);
            if (m_bResizing) {
                m_nResizeEnd = end;
                m_bHover = FALSE;
                m_nResizeClicks = 0;
                ClipPointer();
                m_ptEditBegin = m_hoverZone.pt1;
                m_ptEditEnd = m_hoverZone.pt2;
            } else if (wasOnHandle) {
                ReleasePointerClip();
            }
            ShowTip(true, x, y);
        } else {
            if (m_bHover) {
                m_bHover = FALSE;
                ShowTip(false, x, y);
            }
            if (m_bResizing) {
                m_bResizing = FALSE;
                ReleasePointerClip();
            }
            if (m_bHandlesShown) {
                m_pPainter->DrawHandlesXor(pDC, m_hoverZone);
                Invalidate();
                m_bHandlesShown = FALSE;
            }
        }
    }
    if (m_bPlacing) {
        pDC->SetROP2(R2_NOTXORPEN);
        if (m_bResizing) {
            // The grabbed end follows the pointer: the previous image is drawn again to remove it.
            CDrawLineHitZone z = m_hoverZone;
            z.crColor = m_crNew;
            if (m_nResizeEnd == 0)
                z.pt1 = m_ptEditBegin;
            else
                z.pt2 = m_ptEditEnd;
            if (!m_bHandlesShown)
                m_pPainter->DrawZone(pDC, z);
            (m_nResizeEnd == 0 ? m_ptEditBegin : m_ptEditEnd) = pt;
            (m_nResizeEnd == 0 ? z.pt1 : z.pt2) = pt;
            m_pPainter->DrawZone(pDC, z);
            m_ptLastMouse = pt;
            pDC->SetROP2(R2_COPYPEN);
            if (m_bHandlesShown) {
                m_pPainter->DrawHandlesXor(pDC, m_hoverZone);
                m_bHandlesShown = FALSE;
            }
            screen->ReleaseWndDC(kLayerDirect, pDC);
            ShowTip(false, x, y);
            m_bGhostShown = TRUE;
            return true;
        }
        if (Tool() != kDrawToolNone && !IsOneClickTool(Tool())) {
            DrawRubberBand(pDC);
            m_ptEnd = pt;
            DrawRubberBand(pDC);
        }
        pDC->SetROP2(R2_COPYPEN);
    }
    if (m_bMoving) {
        pDC->SetROP2(R2_NOTXORPEN);
        CDrawLineHitZone z = m_hoverZone;
        z.crColor = m_crNew;
        if (!m_bHandlesShown) {
            m_pPainter->MoveWithinPlot(z.pt1, z.pt2, m_ptBegin.x, m_ptBegin.y, m_ptEnd.x, m_ptEnd.y);
            m_pPainter->DrawZone(pDC, z);
        }
        z.pt1 = m_hoverZone.pt1;
        z.pt2 = m_hoverZone.pt2;
        m_ptEnd = pt;
        m_pPainter->MoveWithinPlot(z.pt1, z.pt2, m_ptBegin.x, m_ptBegin.y, x, y);
        m_pPainter->DrawZone(pDC, z);
        pDC->SetROP2(R2_COPYPEN);
        if (m_bHandlesShown) {
            m_pPainter->DrawHandlesXor(pDC, m_hoverZone);
            m_bHandlesShown = FALSE;
        }
        ShowTip(false, x, y);
        m_bGhostShown = TRUE;
    }
    screen->ReleaseWndDC(kLayerDirect, pDC);
    m_ptLastMouse = pt;
    return m_bPlacing || m_bMoving || m_bResizing || m_bHover;
}

bool CDrawLayer::OnLButtonDown(int x, int y) {
    if (m_pKind == nullptr)
        return false;
    m_pPainter->SetPlotRect(PlotRect());
    const int tool = Tool();
    if (tool == kDrawToolNone && !m_bHover && !m_bResizing)
        return false;
    Invalidate();
    if (!m_bHover && !m_bResizing) {
        // Right of the last point x (the data's end where the chart's time axis ends with it) a first click is taken
        // there, where its anchor resolves.
        x = std::min(x, m_pKind->GetLastPointX());
        if (!m_pPainter->PtInPlot(x, y))
            return false;
    }
    if (IsOneClickTool(tool)) {
        m_ptBegin = POINT{m_pKind->SnapX(x), y};
        m_bPlacing = TRUE;
        if (tool == 22)
            PostToHost(WM_DRAW_INSERT_TEXT, static_cast<WPARAM>(m_nPane));
        else
            FinishPlacing();
        return true;
    }
    const int c = m_nPlaceClicks++;
    if (c % 2 == 0) {
        if (m_nPane != 0 && (tool == 11 || tool == 12 || tool == 13)) {
            m_nPlaceClicks = c;
            if (HWND host = m_pKind->GetHostWnd())
                PostMessageWithPayload(
                    host, WM_DRAW_SHOW_TEXT, 0,
                    std::make_unique<CString>(CTextRes::GetInstance()->LoadStringW(kTextMainPaneOnly)));
            return true;
        }
        m_bPlacing = TRUE;
        ClipPointer();
    } else if (!m_bHover) {
        FinishPlacing();
        return true;
    }
    m_ptBegin = m_ptEnd = POINT{x, y};
    if (!m_bHover)
        return true;
    const int m = m_nMoveClicks++;
    if (m % 2 == 0) {
        if (tool == kDrawToolEraser) {
            DeleteSelected();
            PostToHost(WM_DRAW_TOOL_DONE, kDrawCmdEraser);
            return false;
        }
        ClipPointer();
        m_ptEditBegin = POINT{x, y};
        m_bMoving = TRUE;
    } else if (!DropMoved(POINT{x, y})) {
        return false;
    }
    if (m_bPlacing)
        m_bPlacing = FALSE;
    return true;
}

// The drop of a picked-up object at pt: by whole slots, refused when it would take both points out of the plot
// (false; the object stays where it was).
bool CDrawLayer::DropMoved(POINT pt) {
    m_ptEditEnd = pt;
    m_ptEditBegin.x = m_pKind->SnapX(m_ptEditBegin.x);
    m_ptEditEnd.x = m_pKind->SnapX(m_ptEditEnd.x);
    CDrawLineHitZone z = m_hoverZone;
    m_pPainter->MoveWithinPlot(z.pt1, z.pt2, m_ptEditBegin.x, m_ptEditBegin.y, m_ptEditEnd.x, m_ptEditEnd.y);
    if (!m_pPainter->PtInPlot(z.pt1.x, z.pt1.y) && !m_pPainter->PtInPlot(z.pt2.x, z.pt2.y)) {
        m_bMoving = FALSE;
        m_bHover = FALSE;
        m_bPlacing = FALSE;
        m_bGhostShown = FALSE;
        ReleasePointerClip();
        return false;
    }
    if (m_pPainter->RemoveZone(HotZone())) {
        const int lastX = std::max(m_pKind->GetLastX(), m_pKind->GetLastPointX());
        if (z.pt1.x > lastX) {
            const int shift = z.pt1.x - lastX;
            z.pt1.x -= shift;
            z.pt2.x -= shift;
        }
        m_pPainter->AddZone(z.pt1, z.pt2, z.nType, m_hoverZone.crColor, &m_hoverZone.text);
    }
    if (CDrawLineObject* o = FindSelected()) {
        o->m_pt1 = z.pt1;
        o->m_pt2 = z.pt2;
        // An arrow's zone starts at its glyph's corner, left of the point it is anchored at.
        if (IsArrowTool(o->m_nToolType))
            o->m_pt1.x += kArrowHalfWidth;
        m_pKind->ClampToData(o->m_pt1, o->m_pt2, true, HotZone().nType);
        SetAnchorsFromPoints(*o);
        MapObjectsToPixels();
        SaveDrawLines();
    }
    m_bMoving = FALSE;
    m_bGhostShown = FALSE;
    ReleasePointerClip();
    m_bHover = FALSE;
    m_bHandlesShown = FALSE;
    return true;
}

void CDrawLayer::FinishPlacing() {
    CVirtualScreen* screen = Screen();
    CDC* pDC = screen ? screen->GetWndDC(kLayerDrawing, Widget()) : nullptr;
    if (pDC == nullptr)
        return;
    if (m_bPlacing) {
        const int tool = Tool();
        if (tool != kDrawToolNone && !IsOneClickTool(tool)) {
            m_ptBegin.x = m_pKind->SnapX(m_ptBegin.x);
            const int endX = m_pKind->SnapPlacedEndX(m_ptEnd.x);
            // The end's height on the line from the begin point through the pointer's last position.
            const POINT last = m_ptLastMouse;
            if (last.x != m_ptBegin.x && last.y != m_ptBegin.y) {
                POINT a = m_ptBegin, b = last;
                m_pPainter->m_nQueryX = endX;
                m_pPainter->ExtendToPlot(a, b, 0);
                m_ptEnd.y = m_pPainter->m_nQueryY;
            }
            m_ptEnd.x = endX;
        }
        // The eraser and no tool place nothing; neither does a tool value outside the catalogue's range.
        if (tool > kDrawToolLastShape || tool < 0) {
            if (tool == kDrawToolEraser)
                PostToHost(WM_DRAW_TOOL_DONE, kDrawCmdEraser);
            DropTool();
            m_bPlacing = FALSE;
            ReleasePointerClip();
            screen->ReleaseWndDC(kLayerDrawing, pDC);
            return;
        }
        auto o = std::make_unique<CDrawLineObject>();
        o->m_nToolType = tool;
        o->m_pt1 = m_ptBegin;
        o->m_pt2 = m_ptEnd;
        o->m_pt2.x = m_pKind->CapPlacedEndX(o->m_pt2.x);
        OrderPoints(*o);
        o->m_clr2 = m_crNew;
        if (tool == 22) {
            o->m_strText = m_text.text;
            o->m_font = m_text.font;
            o->m_clr2 = m_crText; // the colour chosen in the text entry
        }
        o->m_clr = DisplayColorOf(tool, o->m_clr2);
        SetAnchorsFromPoints(*o);
        Objects().push_back(std::move(o));
        MapObjectsToPixels();
        SaveDrawLines();
        PostToolCommand(tool);
        DropTool();
        m_bPlacing = FALSE;
        ReleasePointerClip();
    }
    if (!m_bMoving)
        Invalidate();
    screen->ReleaseWndDC(kLayerDrawing, pDC);
}

bool CDrawLayer::OnLButtonUp(int x, int y) {
    if (Tool() == kDrawToolNone && !m_bHover && !m_bResizing)
        return false;
    CVirtualScreen* screen = Screen();
    CDC* pDC = screen ? screen->GetWndDC(kLayerDrawing, Widget()) : nullptr;
    if (pDC == nullptr)
        return false;
    m_pPainter->SetPlotRect(PlotRect());
    // A two-point drawing begun by this press and dragged with the button held ends where the button is let go, as
    // the second click would end it (the band followed the pointer to there).
    const int tool = Tool();
    if (m_bPlacing && !m_bMoving && !m_bResizing && m_nPlaceClicks % 2 == 1 && tool >= 0 &&
        tool <= kDrawToolLastShape && !IsOneClickTool(tool) && Dragged(m_ptEnd, m_ptBegin)) {
        ++m_nPlaceClicks;
        screen->ReleaseWndDC(kLayerDrawing, pDC);
        FinishPlacing();
        return true;
    }
    // An object picked up by this press and dragged with the button held lands where the button is let go, as the
    // next click would drop it; a press let go where it was keeps the object picked up.
    if (m_bMoving && m_nMoveClicks % 2 == 1 && Dragged(POINT{x, y}, m_ptEditBegin)) {
        // The counts the dropping press would have taken: the next press is a first one.
        ++m_nMoveClicks;
        ++m_nPlaceClicks;
        DropMoved(POINT{x, y});
        m_bPlacing = FALSE;
    }
    if (m_bResizing) {
        int r = m_nResizeClicks++;
        // So does an end grabbed by this press and dragged: the release ends the resize, as the next click would.
        if (r % 2 == 0 && m_bPlacing && m_nPlaceClicks % 2 == 1 &&
            Dragged(m_nResizeEnd == 0 ? m_ptEditBegin : m_ptEditEnd,
                    m_nResizeEnd == 0 ? m_hoverZone.pt1 : m_hoverZone.pt2)) {
            ++m_nPlaceClicks;
            ++m_nResizeClicks;
            r = 1;
        }
        if (r % 2 == 1) {
            const int type = m_hoverZone.nType;
            const bool beginIn = m_pPainter->PtInPlot(m_ptEditBegin.x, m_ptEditBegin.y);
            const bool endIn = m_pPainter->PtInPlot(m_ptEditEnd.x, m_ptEditEnd.y);
            if ((!beginIn && !endIn) || ((type == 1 || type == 2) && !beginIn)) {
                m_bResizing = FALSE;
                m_bPlacing = FALSE;
                ReleasePointerClip();
                Invalidate();
                m_nResizeClicks = r;
                screen->ReleaseWndDC(kLayerDrawing, pDC);
                return false;
            }
            m_ptEditBegin.x = m_pKind->SnapX(m_ptEditBegin.x);
            m_ptEditEnd.x = m_pKind->SnapX(m_ptEditEnd.x);
            if (m_pPainter->RemoveZone(HotZone())) {
                m_ptEditBegin.x = std::min(m_ptEditBegin.x, std::max(m_pKind->GetLastX(), m_pKind->GetLastPointX()));
                m_pPainter->AddZone(m_ptEditBegin, m_ptEditEnd, type, m_hoverZone.crColor, &m_hoverZone.text);
            }
            m_bPlacing = FALSE;
            ReleasePointerClip();
            if (CDrawLineObject* o = FindSelected()) {
                o->m_pt1 = m_ptEditBegin;
                o->m_pt2 = m_ptEditEnd;
                m_pKind->ClampToData(o->m_pt1, o->m_pt2, false, HotZone().nType);
                SetAnchorsFromPoints(*o);
                MapObjectsToPixels();
                SaveDrawLines();
            }
            m_bResizing = FALSE;
            m_bGhostShown = FALSE;
        }
    }
    if (!m_bMoving)
        Invalidate();
    screen->ReleaseWndDC(kLayerDrawing, pDC);
    return true;
}

void CDrawLayer::OnDeleteKey() {
    if (!m_bHover && !m_bMoving && !m_bResizing)
        return;
    DeleteSelected();
    PostToHost(WM_DRAW_TOOL_DONE, kDrawCmdEraser);
}

void CDrawLayer::DeleteSelected() {
    ReleasePointerClip();
    m_bPlacing = FALSE;
    m_bMoving = FALSE;
    m_bResizing = FALSE;
    DropTool();
    m_nPlaceClicks = m_nMoveClicks = m_nResizeClicks = 0;
    m_pPainter->RemoveZone(HotZone());
    ShowTip(false, 0, 0);
    if (const CDrawLineObject* selected = FindSelected()) {
        auto& objects = Objects();
        objects.erase(std::find_if(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == selected; }));
    }
    ForgetHover();
    MapObjectsToPixels();
    SaveDrawLines();
    Invalidate();
}

// The deleted object's handles and tip go with it: the direct layer's repaint draws handles while the layer hovers.
void CDrawLayer::ForgetHover() {
    m_bHover = FALSE;
    m_bHandlesShown = FALSE;
    m_bGhostShown = FALSE;
}

void CDrawLayer::OnMouseLeave() {
    if (m_bPlacing || m_bMoving || (!m_bHover && !m_bResizing && !m_bHandlesShown))
        return;
    if (m_bResizing) {
        m_bResizing = FALSE;
        ReleasePointerClip();
    }
    if (m_bHover)
        ShowTip(false, 0, 0);
    ForgetHover();
    Invalidate();
}

void CDrawLayer::DeleteAll() {
    m_bPlacing = FALSE;
    m_bMoving = FALSE;
    ReleasePointerClip();
    DropTool();
    m_pPainter->ClearZones();
    if (ClearsSnailCalendar() && g_bSnailCalendarShown) {
        g_bSnailCalendarShown = false;
        SendSnailCalendarState(false);
    }
    Objects().clear();
    m_mapped.clear();
    m_bResizing = FALSE;
    if (m_bHover)
        ShowTip(false, 0, 0);
    ForgetHover();
    SaveDrawLines();
    Invalidate();
}

BOOL CDrawLayer::OnSetCursor() {
    int n = -1;
    if (m_bResizing)
        n = DrawKindState::kSelect;
    else if (Tool() == kDrawToolEraser && m_bHover)
        n = DrawKindState::kErase;
    else if (m_bMoving)
        n = DrawKindState::kMove;
    else if (m_bHover)
        n = DrawKindState::kHover;
    else if (Tool() >= 0 && Tool() <= kDrawToolLastShape)
        n = DrawKindState::kDraw;
    if (n < 0)
        return FALSE;
    LoadCursors(m_kind);
    ::SetCursor(m_kind.cursors[n]);
    return TRUE;
}

void CDrawLayer::LoadCursors(DrawKindState& kind) {
    if (kind.bCursorsLoaded)
        return;
    kind.bCursorsLoaded = true;
    const char16_t* const names[DrawKindState::kCursorCount] = {u"hover.cur", u"hmove.cur", u"hselect.cur",
                                                                u"herase.cur", u"hdraw.cur"};
    for (int i = 0; i < DrawKindState::kCursorCount; ++i) {
        kind.cursors[i] = LoadCursorFromFile(GetAppDir() + u"cursor/" + names[i]);
        if (kind.cursors[i] == nullptr) {
            WriteLog(2, u"drawing layer: cursor %s missing; the arrow is used", names[i]);
            kind.cursors[i] = ::LoadCursor(nullptr, IDC_ARROW);
        }
    }
}

void CDrawLayer::DestroyCursors(DrawKindState& kind) {
    if (!kind.bCursorsLoaded)
        return;
    for (HCURSOR& c : kind.cursors) {
        ::DestroyCursor(c);
        c = nullptr;
    }
    kind.bCursorsLoaded = false;
}
