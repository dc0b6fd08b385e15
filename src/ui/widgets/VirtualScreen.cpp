/*
 * Hosts a tree of widgets inside one real window. Layers are kept in rising number order, and a
 * change marks its layer and those above it dirty; OnPaint then rebuilds them from the bottom up,
 * each starting from a copy of the one below. With two or more layers the top one draws straight
 * onto the window's surface. Pointer events are hit-tested against the tree and passed on in
 * widget coordinates, while keys and the wheel go to the focus widget. Timers, messages and hosted
 * controls are routed back to their widgets through maps of numbers.
 */
#include "ui/widgets/VirtualScreen.h"

#include <algorithm>

#include "platform/WindowDC.h"

namespace {

RECT Intersect(const RECT& a, const RECT& b) {
    CRect r;
    r.IntersectRect(&a, &b);
    return r;
}

// Right and bottom edges are exclusive: 0..10 and 10..20 do not meet, as the larger left, 10, is
// not below the smaller right, 10. An empty rectangle meets nothing.
bool Meets(const RECT& a, const RECT& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

RECT Offset(RECT r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

bool Contains(const RECT& r, POINT pt) {
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

} // namespace

CVirtualScreen::CVirtualScreen() = default;

CVirtualScreen::~CVirtualScreen() {
    // Destroyed here, while this class's overrides still receive the window's messages, so that
    // OnDestroy can take down the two tips.
    if (GetSafeHwnd())
        DestroyWindow();
}

// ---- geometry ----------------------------------------------------------------------------------------------

_WndNode* CVirtualScreen::FindNode(CVirtualWnd* pWnd) const {
    auto it = m_nodeMap.find(pWnd);
    return it == m_nodeMap.end() ? nullptr : it->second;
}

_LayerInfo* CVirtualScreen::FindLayer(int nLayer) const {
    for (const auto& layer : m_layers)
        if (layer->nLayer == nLayer)
            return layer.get();
    return nullptr;
}

// A node counts as shown when it and all its ancestors are visible; a null node is not shown.
BOOL CVirtualScreen::IsShown(const _WndNode* pNode) {
    for (const _WndNode* n = pNode; n; n = n->pParent)
        if (!n->bVisible)
            return FALSE;
    return pNode != nullptr;
}

// Node rectangles are relative to the parent, so the origin is the sum up to the root: a child at
// (5, 5) in a parent at (10, 20) starts at client (15, 25). Null gives (0, 0), which lets callers
// pass the parent of a root.
POINT CVirtualScreen::NodeOrigin(const _WndNode* pNode) {
    POINT pt{0, 0};
    for (const _WndNode* n = pNode; n; n = n->pParent) {
        pt.x += n->rect.left;
        pt.y += n->rect.top;
    }
    return pt;
}

RECT CVirtualScreen::ClientRect() const {
    CRect rc(0, 0, 0, 0);
    if (GetSafeHwnd())
        GetClientRect(&rc);
    return rc;
}

// Clips the node by each ancestor and by the client area: a child spanning 80..150 in a parent 100
// wide keeps 80..100. The visible flags are not looked at, so callers test IsShown themselves.
// Without a window the client area, and so the result, is empty.
RECT CVirtualScreen::NodeVisibleRect(const _WndNode* pNode) const {
    if (!pNode)
        return RECT{0, 0, 0, 0};
    POINT parentOrigin = NodeOrigin(pNode->pParent);
    RECT r = Offset(pNode->rect, parentOrigin.x, parentOrigin.y);
    for (const _WndNode* a = pNode->pParent; a; a = a->pParent) {
        const POINT o = NodeOrigin(a->pParent);
        r = Intersect(r, Offset(a->rect, o.x, o.y));
    }
    return Intersect(r, ClientRect());
}

// No part means the whole visible rectangle; a given part is cut to it, so a widget cannot mark
// pixels outside its own area.
RECT CVirtualScreen::PartRect(const _WndNode* pNode, const RECT* pPart) const {
    const RECT vis = NodeVisibleRect(pNode);
    if (!pPart)
        return vis;
    return Intersect(Offset(*pPart, vis.left, vis.top), vis);
}

RECT CVirtualScreen::GetWndRect(CVirtualWnd* pWnd) {
    const _WndNode* node = FindNode(pWnd);
    return node ? node->rect : RECT{0, 0, 0, 0};
}

// An unknown widget gives (0, 0), so the two conversions below then return the point unchanged.
POINT CVirtualScreen::GetWndOrigin(CVirtualWnd* pWnd) {
    return NodeOrigin(FindNode(pWnd));
}

RECT CVirtualScreen::GetVisibleRect(CVirtualWnd* pWnd) {
    return NodeVisibleRect(FindNode(pWnd));
}

POINT CVirtualScreen::WndToClient(CVirtualWnd* pWnd, POINT pt) {
    const POINT o = GetWndOrigin(pWnd);
    return POINT{pt.x + o.x, pt.y + o.y};
}

POINT CVirtualScreen::ClientToWnd(CVirtualWnd* pWnd, POINT pt) {
    const POINT o = GetWndOrigin(pWnd);
    return POINT{pt.x - o.x, pt.y - o.y};
}

CVirtualWnd* CVirtualScreen::GetFocusWnd() const {
    return m_pFocus ? m_pFocus->pWnd : nullptr;
}
CVirtualWnd* CVirtualScreen::GetPressedWnd() const {
    return m_pPressed ? m_pPressed->pWnd : nullptr;
}
CVirtualWnd* CVirtualScreen::GetHoverWnd() const {
    return m_pHover ? m_pHover->pWnd : nullptr;
}

// ---- widgets -----------------------------------------------------------------------------------------------

void CVirtualScreen::AddWnd(CVirtualWnd* pWnd, CVirtualWnd* pParent, BOOL bVisible, RECT rect) {
    // Adding a widget twice changes nothing; its place and parent stay as they were.
    if (!pWnd || FindNode(pWnd))
        return;
    auto node = std::make_unique<_WndNode>();
    node->pWnd = pWnd;
    // A parent that was not added before its child is not found, and the child becomes a root.
    node->pParent = pParent ? FindNode(pParent) : nullptr;
    node->rect = rect;
    node->bVisible = bVisible;
    _WndNode* raw = node.get();
    m_allNodes.push_back(std::move(node));
    m_nodeMap[pWnd] = raw;
    (raw->pParent ? raw->pParent->children : m_roots).push_back(raw);
    // The node is already in the map and the tree here, so the widget can call back into the
    // screen from OnCreate, for example to start a timer or add children.
    pWnd->OnCreate(this, rect.right - rect.left, rect.bottom - rect.top);
    if (IsShown(raw))
        AddDirtyRect(0, NodeVisibleRect(raw));
}

void CVirtualScreen::MoveWnd(CVirtualWnd* pWnd, RECT rect) {
    _WndNode* node = FindNode(pWnd);
    if (!node)
        return;
    // Taken before the rectangle changes: the area the widget leaves must be repainted as well as
    // the one it enters.
    const RECT oldRect = NodeVisibleRect(node);
    node->rect = rect;
    const RECT newRect = NodeVisibleRect(node);
    pWnd->OnSize(rect.right - rect.left, rect.bottom - rect.top);
    if (IsShown(node)) {
        AddDirtyRect(0, oldRect);
        AddDirtyRect(0, newRect);
    }
    // Hosted controls are real windows placed in client coordinates, so they do not follow the
    // widget unless moved.
    MoveControls(node);
}

void CVirtualScreen::ShowWnd(CVirtualWnd* pWnd, BOOL bShow) {
    _WndNode* node = FindNode(pWnd);
    if (!node)
        return;
    const BOOL wasShown = IsShown(node);
    node->bVisible = bShow;
    if (!bShow) {
        // A widget that is no longer shown must not go on receiving input. IsShown looks at the
        // ancestors, so hiding a parent also drops a pressed, focused or hovered descendant. The
        // widgets are not told: no OnMouseLeave or release is sent.
        for (_WndNode** held : {&m_pPressed, &m_pLastReleased, &m_pFocus, &m_pHover})
            if (*held && !IsShown(*held))
                *held = nullptr;
    }
    // Under a hidden parent the flag changes but nothing on screen does, so nothing is marked.
    if (IsShown(node) != wasShown)
        AddDirtyRect(0, NodeVisibleRect(node));
    ShowControls(node);
}

void CVirtualScreen::SetFocusWnd(CVirtualWnd* pWnd) {
    // Gives an initial focus and does not replace one already held; after that the focus moves by
    // pressing a focusable widget.
    if (!m_pFocus)
        m_pFocus = FindNode(pWnd);
}

// ---- layers and dirty marking ------------------------------------------------------------------------------

std::unique_ptr<_LayerInfo> CVirtualScreen::MakeLayer(int nLayer, bool bOnWindow) const {
    auto layer = std::make_unique<_LayerInfo>();
    layer->nLayer = nLayer;
    layer->bOnWindow = bOnWindow;
    layer->dc.CreateCompatibleDC(nullptr);
    const RECT client = ClientRect();
    void* bits = nullptr;
    // A layer on the window gets no bitmap, since AttachSurface lends it the window's own. With an
    // empty client area a buffered layer has none either, and its pBits stays null.
    if (!bOnWindow && client.right > 0 && client.bottom > 0 &&
        layer->bitmap.CreateDIBSection(client.right, client.bottom, &bits)) {
        layer->pBits = static_cast<std::uint32_t*>(bits);
        layer->dc.SelectObject(&layer->bitmap);
    }
    return layer;
}

_LayerInfo* CVirtualScreen::TopOnWindow() const {
    return m_layers.size() >= 2 ? m_layers.back().get() : nullptr;
}

// Keeps the rule that the last of two or more layers draws on the window and the others into
// buffers. With layers 0 and 5, layer 5 is on the window; adding 9 turns 5 back into a buffer and
// puts 9 there.
void CVirtualScreen::FitLayerBuffers() {
    bool attach = false;
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        const bool onWindow = m_layers.size() >= 2 && i + 1 == m_layers.size();
        if (m_layers[i]->bOnWindow == onWindow)
            continue;
        const int n = m_layers[i]->nLayer;
        m_layers[i] = MakeLayer(n, onWindow);
        attach = attach || onWindow;
        // The rebuilt layer has lost both its pixels and its dirty marks, so all of it is marked
        // again.
        AddDirtyRect(n, ClientRect());
    }
    if (attach)
        AttachSurfaceNow();
}

void CVirtualScreen::AttachSurface(_LayerInfo* pTop, CDC* pWindowDC) const {
    CBitmap* surface = pWindowDC ? pWindowDC->GetCurrentBitmap() : nullptr;
    BITMAP bm{};
    const RECT client = ClientRect();
    // GetLayerBits reports the client size along with the bits, so a surface of other dimensions
    // would make a caller step through the rows wrongly.
    if (!surface || !surface->GetBitmap(&bm) || bm.bmWidth != client.right || bm.bmHeight != client.bottom) {
        pTop->pBits = nullptr; // a surface of another size than the client: wait for the next paint
        return;
    }
    // The surface is selected again just when its bits have moved; an unchanged one is already in
    // the layer's DC.
    if (pTop->pBits != bm.bmBits) {
        pTop->dc.SelectObject(surface);
        pTop->pBits = static_cast<std::uint32_t*>(bm.bmBits);
    }
}

// Makes the top layer's pixels available at once, without waiting for a paint to attach them.
void CVirtualScreen::AttachSurfaceNow() {
    _LayerInfo* top = TopOnWindow();
    if (!top || !GetSafeHwnd())
        return;
    if (CDC* pDC = GetDC()) {
        AttachSurface(top, pDC);
        ReleaseDC(pDC);
    }
}

void CVirtualScreen::AddLayer(int nLayer) {
    if (FindLayer(nLayer))
        return;
    // Inserting before the first higher number keeps the list sorted, which AddDirtyRect, OnPaint
    // and TopOnWindow all rely on.
    auto pos = std::find_if(m_layers.begin(), m_layers.end(),
                            [nLayer](const std::unique_ptr<_LayerInfo>& l) { return l->nLayer > nLayer; });
    m_layers.insert(pos, MakeLayer(nLayer, false));
    // The new layer was made as a buffer; this rebuilds it if it turned out to be the top one, and
    // gives the former top layer a buffer.
    FitLayerBuffers();
    AddDirtyRect(nLayer, ClientRect());
}

std::vector<int> CVirtualScreen::GetLayerNumbers() const {
    std::vector<int> out;
    for (const auto& layer : m_layers)
        out.push_back(layer->nLayer);
    return out;
}

void CVirtualScreen::AddDirtyRect(int nLayer, RECT rect) {
    auto it = std::find_if(m_layers.begin(), m_layers.end(),
                           [nLayer](const std::unique_ptr<_LayerInfo>& l) { return l->nLayer == nLayer; });
    if (it == m_layers.end())
        return;
    // OnPaint starts from this number; -1 means no layer is dirty.
    m_nLowestDirty = m_nLowestDirty == -1 ? nLayer : std::min(m_nLowestDirty, nLayer);
    // Higher layers contain a copy of the lower ones, so a change on layer 0 makes the same area
    // stale on each layer above it. The region later clips the drawing, while the list of
    // rectangles gives the quick tests of whether a widget is touched.
    for (; it != m_layers.end(); ++it) {
        _LayerInfo* layer = it->get();
        if (!layer->pDirtyRgn) {
            layer->pDirtyRgn = std::make_unique<CRgn>();
            layer->pDirtyRgn->CreateRectRgnIndirect(&rect);
        } else {
            CRgn add;
            add.CreateRectRgnIndirect(&rect);
            layer->pDirtyRgn->CombineRgn(layer->pDirtyRgn.get(), &add, RGN_OR);
        }
        layer->dirtyRects.push_back(rect);
    }
    if (GetSafeHwnd())
        InvalidateRect(&rect, TRUE);
}

void CVirtualScreen::InvalidateWnd(int nLayer, CVirtualWnd* pWnd, const RECT* pPart) {
    const _WndNode* node = FindNode(pWnd);
    if (!node || !IsShown(node))
        return;
    AddDirtyRect(nLayer, PartRect(node, pPart));
}

BOOL CVirtualScreen::IsNodeDirty(const _LayerInfo* pLayer, const _WndNode* pNode) const {
    if (!pLayer)
        return FALSE;
    // An empty list counts as everything dirty, not as nothing.
    if (pLayer->dirtyRects.empty())
        return TRUE;
    const RECT r = NodeVisibleRect(pNode);
    for (const RECT& d : pLayer->dirtyRects)
        if (Meets(r, d))
            return TRUE;
    return FALSE;
}

BOOL CVirtualScreen::IsWndDirty(int nLayer, CVirtualWnd* pWnd, const RECT* pPart) {
    const _WndNode* node = FindNode(pWnd);
    if (!node || !IsShown(node))
        return FALSE;
    const _LayerInfo* layer = FindLayer(nLayer);
    if (!layer)
        return FALSE;
    if (layer->dirtyRects.empty())
        return TRUE;
    const RECT r = PartRect(node, pPart);
    for (const RECT& d : layer->dirtyRects)
        if (Meets(r, d))
            return TRUE;
    return FALSE;
}

// The pointer and the two sizes go together: a layer that is unknown or has no pixels gives null,
// 0 and 0. The bits belong to the layer and are replaced when it is rebuilt, as on a resize, so
// they must be fetched again after that.
void CVirtualScreen::GetLayerBits(int nLayer, LayerBits* pBits) {
    if (!pBits)
        return;
    const _LayerInfo* layer = FindLayer(nLayer);
    const RECT client = ClientRect();
    pBits->pBits = layer ? layer->pBits : nullptr;
    pBits->nWidth = layer && layer->pBits ? client.right : 0;
    pBits->nHeight = layer && layer->pBits ? client.bottom : 0;
}

// ---- painting ----------------------------------------------------------------------------------------------

void CVirtualScreen::PaintNodes(const std::vector<_WndNode*>& nodes, _LayerInfo* pLayer, CDC* pDC, int nLayer) {
    for (_WndNode* node : nodes) {
        if (!node->bVisible)
            continue;
        // Skipping a node skips its children too, which loses nothing: their visible rectangles
        // lie inside this one, so they do not meet the dirty area either.
        if (pLayer && !IsNodeDirty(pLayer, node))
            continue;
        const RECT vis = NodeVisibleRect(node);
        const POINT origin = NodeOrigin(node);
        if (pLayer) {
            CRgn clip;
            clip.CreateRectRgnIndirect(&vis);
            if (pLayer->pDirtyRgn)
                clip.CombineRgn(&clip, pLayer->pDirtyRgn.get(), RGN_AND);
            pDC->SelectClipRgn(&clip);
            // The origin moves after the clip is set and is undone before the next widget, so each
            // OnDraw can draw from its own (0, 0).
            pDC->SetViewportOrg(origin.x, origin.y);
            node->pWnd->OnDraw(nLayer, pDC);
            pDC->SetViewportOrg(0, 0);
            pDC->SelectClipRgn(nullptr);
        } else {
            // The paint DC keeps its own clip (the invalid part): the widget's is added to it.
            const int saved = pDC->SaveDC();
            // Must come before the origin moves: IntersectClipRect takes logical coordinates, and
            // vis is in client coordinates.
            pDC->IntersectClipRect(&vis);
            pDC->SetViewportOrg(origin.x, origin.y);
            node->pWnd->OnDraw(nLayer, pDC);
            pDC->RestoreDC(saved);
        }
        PaintNodes(node->children, pLayer, pDC, nLayer);
    }
}

// Works in three steps: areas the system invalidated are added to the top layer's dirty part, the
// dirty layers are rebuilt from the bottom up, and the widgets are asked to draw once more, as
// layer -1, directly on the paint DC.
void CVirtualScreen::OnPaint() {
    CPaintDC dc(this);
    const RECT client = ClientRect();
    if (_LayerInfo* top = TopOnWindow()) {
        AttachSurface(top, &dc);
        // Every part the window repaints is repainted on the top layer, the window's own pixels, also a part the
        // system invalidated without any layer being dirty there.
        CRgn invalid;
        // GetClipRgn returns 1 when the DC has a clip region; otherwise the whole client area is
        // taken as invalid.
        if (dc.GetClipRgn(&invalid) != 1)
            invalid.CreateRectRgnIndirect(&client);
        CRgn extra;
        extra.CreateRectRgn(0, 0, 0, 0);
        // Just the part not yet dirty is added, so an ordinary repaint caused by AddDirtyRect does
        // not list the same area twice.
        if (top->pDirtyRgn)
            extra.CombineRgn(&invalid, top->pDirtyRgn.get(), RGN_DIFF);
        else
            extra.CopyRgn(&invalid);
        RECT box{};
        if (extra.GetRgnBox(&box) != NULLREGION && box.right > box.left && box.bottom > box.top) {
            if (!top->pDirtyRgn) {
                top->pDirtyRgn = std::make_unique<CRgn>();
                top->pDirtyRgn->CreateRectRgn(0, 0, 0, 0);
            }
            top->pDirtyRgn->CombineRgn(top->pDirtyRgn.get(), &extra, RGN_OR);
            top->dirtyRects.push_back(box);
            m_nLowestDirty = m_nLowestDirty == -1 ? top->nLayer : std::min(m_nLowestDirty, top->nLayer);
        }
    }
    if (m_nLowestDirty != -1) {
        for (std::size_t i = 0; i < m_layers.size(); ++i) {
            _LayerInfo* layer = m_layers[i].get();
            // Layers below the lowest dirty one still hold valid pixels and serve as the source
            // for the copy.
            if (layer->nLayer < m_nLowestDirty)
                continue;
            if (i > 0) {
                _LayerInfo* below = m_layers[i - 1].get();
                if (layer->pDirtyRgn)
                    layer->dc.SelectClipRgn(layer->pDirtyRgn.get());
                // The copy wipes what this layer drew before and is clipped to the dirty region,
                // so pixels outside it, which PaintNodes will not redraw, are kept.
                layer->dc.BitBlt(0, 0, client.right, client.bottom, &below->dc, 0, 0, SRCCOPY);
                layer->dc.SelectClipRgn(nullptr);
            }
            PaintNodes(m_roots, layer, &layer->dc, layer->nLayer);
        }
        for (const auto& layer : m_layers) {
            layer->pDirtyRgn.reset();
            layer->dirtyRects.clear();
        }
        m_nLowestDirty = -1;
    }
    // A single layer is a buffer and has to be copied to the window; with more, the top layer has
    // already drawn on the window's surface.
    if (m_layers.size() == 1)
        dc.BitBlt(0, 0, client.right, client.bottom, &m_layers.back()->dc, 0, 0, SRCCOPY);
    // This pass runs at each paint, dirty layers or not, because what widgets draw here is kept in
    // no buffer.
    PaintNodes(m_roots, nullptr, &dc, -1);
}

void CVirtualScreen::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // The buffers have the size of the client area, so each layer is made anew and loses its
    // pixels. Marking layer 0 over the whole area then also marks the layers above it.
    for (auto& layer : m_layers)
        layer = MakeLayer(layer->nLayer, layer->bOnWindow);
    AttachSurfaceNow();
    AddDirtyRect(0, RECT{0, 0, cx, cy});
}

// Lends a DC clipped to the widget and with its origin at the widget's corner, for drawing outside
// OnDraw. Layer -1 is the window itself. Each DC obtained must go back through ReleaseWndDC with
// the same layer number.
CDC* CVirtualScreen::GetWndDC(int nLayer, CVirtualWnd* pWnd) {
    const _WndNode* node = FindNode(pWnd);
    const RECT vis = NodeVisibleRect(node);
    const POINT origin = NodeOrigin(node);
    if (nLayer == -1) {
        CDC* pDC = GetDC();
        if (!pDC)
            return nullptr;
        CRgn clip;
        clip.CreateRectRgnIndirect(&vis);
        pDC->SelectClipRgn(&clip);
        pDC->SetViewportOrg(origin.x, origin.y);
        return pDC;
    }
    _LayerInfo* layer = FindLayer(nLayer);
    if (!layer)
        return nullptr;
    // The first use sets the clip and the origin; a nested request shares them, and they are
    // cleared when the count returns to 0.
    if (layer->nDcUses == 0) {
        CRgn clip;
        clip.CreateRectRgnIndirect(&vis);
        layer->dc.SelectClipRgn(&clip);
        layer->dc.SetViewportOrg(origin.x, origin.y);
    }
    ++layer->nDcUses;
    return &layer->dc;
}

void CVirtualScreen::ReleaseWndDC(int nLayer, CDC* pDC) {
    if (nLayer == -1) {
        if (pDC)
            ReleaseDC(pDC);
        return;
    }
    _LayerInfo* layer = FindLayer(nLayer);
    // A release without a matching GetWndDC is ignored, so the count cannot fall below 0.
    if (!layer || layer->nDcUses == 0)
        return;
    if (--layer->nDcUses == 0) {
        layer->dc.SelectClipRgn(nullptr);
        layer->dc.SetViewportOrg(0, 0);
    }
}

// ---- pointer -----------------------------------------------------------------------------------------------

_WndNode* CVirtualScreen::HitTest(const std::vector<_WndNode*>& nodes, POINT pt) const {
    for (_WndNode* node : nodes) {
        if (!node->bVisible)
            continue;
        // Children are asked before the node itself, so the innermost widget wins. Their
        // rectangles are clipped to the parent, so a child is not hit where it sticks out of it.
        if (_WndNode* child = HitTest(node->children, pt))
            return child;
        if (Contains(NodeVisibleRect(node), pt))
            return node;
    }
    return nullptr;
}

void CVirtualScreen::UpdateCursor() {
    POINT pt{0, 0};
    GetCursorPos(&pt);
    ScreenToClient(&pt);
    // While a button is held the pressed widget decides the cursor, wherever the pointer is.
    _WndNode* target = (m_bLeftDown || m_bRightDown) ? m_pPressed : HitTest(m_roots, pt);
    // A widget that returns FALSE leaves the choice to its parent; if none up to the root sets a
    // cursor, the arrow is used.
    for (_WndNode* n = target; n; n = n->pParent) {
        const POINT o = NodeOrigin(n);
        if (n->pWnd->OnSetCursor(pt.x - o.x, pt.y - o.y))
            return;
    }
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void CVirtualScreen::OnMouseMove(UINT nFlags, CPoint point) {
    // The system reports the leave once per request, so tracking is requested again on the first
    // move after each OnMouseLeave.
    if (!m_bTrackingLeave) {
        TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
        TrackMouseEvent(&tme);
        m_bTrackingLeave = TRUE;
    }
    const BOOL inClient = Contains(ClientRect(), point);
    if (!m_bInside) {
        if (!inClient) {
            UpdateCursor();
            CWnd::OnMouseMove(nFlags, point);
            return;
        }
        m_bInside = TRUE;
        // No point inside the client area equals (-1, -1), so the first move after entering is
        // passed on even at the position last seen.
        m_nLastX = -1;
        m_nLastY = -1;
    }
    _WndNode* hit = HitTest(m_roots, point);
    if (hit != m_pHover) {
        _WndNode* old = m_pHover;
        // Changed before the two calls because SetTipText looks at m_pHover. The old widget leaves
        // before the new one enters, so a button's clearing of the tip text cannot erase the text
        // its neighbour sets.
        m_pHover = hit;
        if (old)
            old->pWnd->OnMouseLeave();
        if (hit)
            hit->pWnd->OnMouseEnter();
    }
    if (point.x != m_nLastX || point.y != m_nLastY) {
        // A drag stays with the pressed widget, whose coordinates may then be negative or beyond
        // its size.
        _WndNode* target = (m_bLeftDown || m_bRightDown) ? m_pPressed : m_pHover;
        if (target) {
            const POINT o = NodeOrigin(target);
            target->pWnd->OnMouseMove(point.x - o.x, point.y - o.y);
        }
        m_nLastX = point.x;
        m_nLastY = point.y;
    }
    // A held button keeps the screen inside, so that a drag can go past the edge; the release
    // handlers clear the flag afterwards.
    if (!inClient && !m_bLeftDown && !m_bRightDown)
        m_bInside = FALSE;
    UpdateCursor();
    CWnd::OnMouseMove(nFlags, point);
}

void CVirtualScreen::OnLButtonDown(UINT nFlags, CPoint point) {
    SetFocus();
    // One press at a time: a second button pressed during the first is ignored, so m_pPressed
    // stays with the widget that got the first.
    if (!m_bLeftDown && !m_bRightDown) {
        m_bLeftDown = TRUE;
        m_pPressed = HitTest(m_roots, point);
        if (_WndNode* pressed = m_pPressed) {
            // Pressing a widget that refuses the focus leaves it where it was, so keys still go to
            // the earlier widget. The focus moves before the press is reported.
            if (pressed->pWnd->CanFocus())
                m_pFocus = pressed;
            const POINT o = NodeOrigin(pressed);
            pressed->pWnd->OnLButtonDown(point.x - o.x, point.y - o.y);
        }
    }
    UpdateCursor();
    CWnd::OnLButtonDown(nFlags, point);
}

void CVirtualScreen::OnRButtonDown(UINT nFlags, CPoint point) {
    // Unlike the left button, the right one needs an earlier mouse move that set m_bInside, and it
    // does not take the window's keyboard focus.
    if (m_bInside && !m_bLeftDown && !m_bRightDown) {
        m_bRightDown = TRUE;
        m_pPressed = HitTest(m_roots, point);
        if (_WndNode* pressed = m_pPressed) {
            if (pressed->pWnd->CanFocus())
                m_pFocus = pressed;
            const POINT o = NodeOrigin(pressed);
            pressed->pWnd->OnRButtonDown(point.x - o.x, point.y - o.y);
        }
    }
    UpdateCursor();
    CWnd::OnRButtonDown(nFlags, point);
}

void CVirtualScreen::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_bLeftDown) {
        m_bLeftDown = FALSE;
        _WndNode* pressed = m_pPressed;
        m_pLastReleased = pressed;
        // Cleared before the widget is called, so that inside OnLButtonUp the screen already
        // reports no pressed widget. The release goes to the widget that was pressed even if the
        // pointer is now over another.
        m_pPressed = nullptr;
        if (pressed) {
            const POINT o = NodeOrigin(pressed);
            pressed->pWnd->OnLButtonUp(point.x - o.x, point.y - o.y);
        }
        if (!Contains(ClientRect(), point) && !m_bRightDown)
            m_bInside = FALSE;
    }
    UpdateCursor();
    CWnd::OnLButtonUp(nFlags, point);
}

void CVirtualScreen::OnRButtonUp(UINT nFlags, CPoint point) {
    if (m_bRightDown) {
        m_bRightDown = FALSE;
        _WndNode* pressed = m_pPressed;
        m_pLastReleased = pressed;
        m_pPressed = nullptr;
        if (pressed) {
            const POINT o = NodeOrigin(pressed);
            pressed->pWnd->OnRButtonUp(point.x - o.x, point.y - o.y);
        }
        if (!Contains(ClientRect(), point) && !m_bLeftDown)
            m_bInside = FALSE;
    }
    UpdateCursor();
    CWnd::OnRButtonUp(nFlags, point);
}

void CVirtualScreen::OnLButtonDblClk(UINT nFlags, CPoint point) {
    // Windows sends the second press of a double click as this message instead of another
    // button-down, so it goes to the widget last released, without a new hit test. No press is
    // recorded, and the release that follows is not passed on.
    if (_WndNode* last = m_pLastReleased) {
        const POINT o = NodeOrigin(last);
        last->pWnd->OnLButtonDblClk(point.x - o.x, point.y - o.y);
    }
    CWnd::OnLButtonDblClk(nFlags, point);
}

// Ends a press and a hover the pointer can no longer finish. Each member is cleared before its
// widget is called, so a widget that calls back finds the screen already idle.
void CVirtualScreen::CancelPointer() {
    m_bInside = FALSE;
    if (m_bLeftDown || m_bRightDown) {
        const BOOL left = m_bLeftDown;
        m_bLeftDown = FALSE;
        m_bRightDown = FALSE;
        _WndNode* pressed = m_pPressed;
        m_pLastReleased = pressed;
        m_pPressed = nullptr;
        if (pressed) {
            if (left)
                pressed->pWnd->OnLButtonUp(-1, -1);
            else
                pressed->pWnd->OnRButtonUp(-1, -1);
        }
    }
    if (_WndNode* hover = m_pHover) {
        m_pHover = nullptr;
        hover->pWnd->OnMouseLeave();
    }
}

void CVirtualScreen::OnMouseLeave() {
    m_bTrackingLeave = FALSE;
    // Leaving and losing the capture can follow each other; the first clears m_bInside, and the
    // second then does nothing.
    if (m_bInside)
        CancelPointer();
}

void CVirtualScreen::OnCaptureChanged(CWnd* pWnd) {
    if (m_bInside)
        CancelPointer();
    CWnd::OnCaptureChanged(pWnd);
}

// ---- keys, wheel, timers, messages -------------------------------------------------------------------------

BOOL CVirtualScreen::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
    // The wheel goes to the focus widget, not to the one under the pointer.
    if (m_pFocus)
        m_pFocus->pWnd->OnMouseWheel(zDelta);
    return CWnd::OnMouseWheel(nFlags, zDelta, pt);
}

void CVirtualScreen::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (m_pFocus)
        m_pFocus->pWnd->OnKeyUp(nChar);
    CWnd::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CVirtualScreen::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (m_pFocus)
        m_pFocus->pWnd->OnChar(nChar);
    CWnd::OnChar(nChar, nRepCnt, nFlags);
}

// Widgets number their timers independently, so each gets a number unique on the screen. If two
// widgets both start timer 1, they receive two screen numbers, and OnTimer turns each back into 1
// for its owner. The return value is what SetTimer gives, 0 on failure, while KillWndTimer expects
// the widget's own number.
UINT CVirtualScreen::SetWndTimer(CVirtualWnd* pWnd, int nID, UINT nElapse) {
    _WndNode* node = FindNode(pWnd);
    if (!node)
        return 0;
    UINT screenId = 0;
    auto running = node->timerIds.find(nID);
    if (running != node->timerIds.end()) {
        screenId = running->second; // restarting keeps the window timer: one tick per period
    } else if (!m_freeTimerIds.empty()) {
        screenId = m_freeTimerIds.front();
        m_freeTimerIds.erase(m_freeTimerIds.begin());
    } else {
        screenId = m_nNextTimerId++;
    }
    node->timerIds[nID] = screenId;
    node->timerOwners[screenId] = nID;
    m_timerMap[screenId] = node;
    return static_cast<UINT>(SetTimer(screenId, nElapse, nullptr));
}

BOOL CVirtualScreen::KillWndTimer(CVirtualWnd* pWnd, int nID) {
    _WndNode* node = FindNode(pWnd);
    if (!node)
        return FALSE;
    auto it = node->timerIds.find(nID);
    if (it == node->timerIds.end())
        return FALSE;
    const UINT screenId = it->second;
    KillTimer(screenId);
    node->timerIds.erase(it);
    node->timerOwners.erase(screenId);
    m_timerMap.erase(screenId);
    // The number becomes available again once it is out of all three maps, so a new owner does not
    // share it with the old one.
    m_freeTimerIds.push_back(screenId);
    return TRUE;
}

void CVirtualScreen::OnTimer(UINT_PTR nIDEvent) {
    const UINT screenId = static_cast<UINT>(nIDEvent);
    auto it = m_timerMap.find(screenId);
    // A tick whose number is no longer in the map reaches no widget.
    if (it != m_timerMap.end()) {
        _WndNode* node = it->second;
        auto owner = node->timerOwners.find(screenId);
        if (owner != node->timerOwners.end())
            node->pWnd->OnTimer(owner->second);
    }
    CWnd::OnTimer(nIDEvent);
}

// The number is both input and output: a free one, if there is any, replaces the caller's, so the
// caller must post the value found here after the call. Registering a number again routes it to
// the later widget.
void CVirtualScreen::RegisterMessage(CVirtualWnd* pWnd, UINT* pMessage) {
    _WndNode* node = FindNode(pWnd);
    if (!node || !pMessage)
        return;
    if (!m_freeMessages.empty()) {
        *pMessage = m_freeMessages.front();
        m_freeMessages.erase(m_freeMessages.begin());
    } else {
        // The bound only grows, so a lower number registered later leaves the higher ones routed.
        m_nMessageBound = std::max(m_nMessageBound, *pMessage + 1);
    }
    m_messageMap[*pMessage] = node;
}

LRESULT CVirtualScreen::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The bound is exclusive: registering 0x500 raises it to at least 0x501. A routed message ends
    // here and does not reach the base class.
    if (message >= kFirstMessage && message < m_nMessageBound) {
        auto it = m_messageMap.find(message);
        if (it != m_messageMap.end()) {
            it->second->pWnd->OnUserMessage(message, wParam, lParam);
            return 0;
        }
    }
    if (message == WM_SETCURSOR)
        return FALSE; // the screen sets the cursor after each mouse event
    // A modal box is coming: the windows under the pointer, pressed or with the keys end what they hold.
    if (message == WM_CANCELMODE) {
        std::vector<_WndNode*> told;
        for (_WndNode* node : {m_pHover, m_pPressed, m_pFocus})
            if (node && std::find(told.begin(), told.end(), node) == told.end()) {
                told.push_back(node);
                node->pWnd->OnUserMessage(message, wParam, lParam);
            }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---- hosted controls ---------------------------------------------------------------------------------------

void CVirtualScreen::AttachChildControl(CVirtualWnd* pWnd, CWnd* pCtrl, int nID, BOOL bVisible, CString strName,
                                        RECT rect) {
    _WndNode* node = FindNode(pWnd);
    if (!node || !pCtrl)
        return;
    auto info = std::make_unique<_ChildCtrlInfo>();
    // The screen keeps a plain pointer and does not own the control. The rectangle is relative to
    // the widget, and nID should be unique on the screen, since a second control with the same
    // number takes over the entry used to route scrolling and commands.
    info->pNode = node;
    info->pCtrl = pCtrl;
    info->nID = nID;
    info->rect = rect;
    info->bVisible = bVisible;
    info->strName = strName;
    _ChildCtrlInfo* raw = info.get();
    node->controls.push_back(std::move(info));
    node->controlIndex[pCtrl] = raw;
    m_controlMap[nID] = raw;
    // A control without a window yet is just recorded; its place and visibility are applied by a
    // later move or show. In a widget at (100, 50), a left edge of 5 becomes client 105.
    if (pCtrl->GetSafeHwnd()) {
        const POINT o = NodeOrigin(node);
        pCtrl->MoveWindow(rect.left + o.x, rect.top + o.y, rect.right - rect.left, rect.bottom - rect.top, TRUE);
        pCtrl->ShowWindow(IsShown(node) && bVisible ? SW_SHOW : SW_HIDE);
    }
}

void CVirtualScreen::MoveChildControl(CVirtualWnd* pWnd, CWnd* pCtrl, RECT rect) {
    _WndNode* node = FindNode(pWnd);
    if (!node)
        return;
    auto it = node->controlIndex.find(pCtrl);
    if (it == node->controlIndex.end())
        return;
    // Stored even when the control has no window, so that MoveControls uses the new place later.
    it->second->rect = rect;
    if (pCtrl->GetSafeHwnd()) {
        const POINT o = NodeOrigin(node);
        pCtrl->MoveWindow(rect.left + o.x, rect.top + o.y, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    }
}

// Descendants are included because their origins contain this node's.
void CVirtualScreen::MoveControls(_WndNode* pNode) {
    for (_WndNode* child : pNode->children)
        MoveControls(child);
    const POINT o = NodeOrigin(pNode);
    for (const auto& info : pNode->controls) {
        if (!info->pCtrl->GetSafeHwnd())
            continue;
        const RECT& r = info->rect;
        info->pCtrl->MoveWindow(r.left + o.x, r.top + o.y, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

// The real windows know nothing of the widgets' visibility, so a control is shown when its own
// flag and the whole chain of widgets above it allow it.
void CVirtualScreen::ShowControls(_WndNode* pNode) {
    const BOOL shown = IsShown(pNode);
    for (const auto& info : pNode->controls)
        if (info->pCtrl->GetSafeHwnd())
            info->pCtrl->ShowWindow(shown && info->bVisible ? SW_SHOW : SW_HIDE);
    for (_WndNode* child : pNode->children)
        ShowControls(child);
}

// Serves both directions, since the horizontal scroll codes have the same values as the vertical
// ones.
void CVirtualScreen::OnScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    if (!pScrollBar)
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    if (!pScrollBar->GetScrollInfo(&si, SIF_ALL))
        return;
    int pos = si.nPos;
    switch (nSBCode) {
    case SB_LINEUP:
        pos = si.nPos - 1;
        break;
    case SB_LINEDOWN:
        pos = si.nPos + 1;
        break;
    case SB_PAGEUP:
        pos = si.nPos - static_cast<int>(si.nPage);
        break;
    case SB_PAGEDOWN:
        pos = si.nPos + static_cast<int>(si.nPage);
        break;
    case SB_THUMBTRACK:
        pos = static_cast<int>(nPos);
        break;
    case SB_TOP:
        pos = si.nMin;
        break;
    case SB_BOTTOM:
        pos = si.nMax;
        break;
    // Other codes leave the position as it is, so nothing is reported below.
    default:
        break;
    }
    // With a range of 0 to 100 and a page of 10, a page down from 85 gives 95 and is held to 90.
    // The lower bound is applied last, so a page larger than the range gives nMin.
    pos = std::max(si.nMin, std::min(pos, si.nMax - static_cast<int>(si.nPage)));
    if (pos == si.nPos)
        return;
    pScrollBar->SetScrollPos(pos, TRUE);
    // The lookup uses the window's real control id, so it must equal the nID given to
    // AttachChildControl.
    auto it = m_controlMap.find(pScrollBar->GetDlgCtrlID());
    if (it != m_controlMap.end())
        it->second->pNode->pWnd->OnScroll(it->second->nID, pos);
}

void CVirtualScreen::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    OnScroll(nSBCode, nPos, pScrollBar);
}

void CVirtualScreen::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
    OnScroll(nSBCode, nPos, pScrollBar);
}

// A command of an unregistered control returns FALSE, that is, not handled; the base class is not
// asked.
BOOL CVirtualScreen::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    auto it = m_controlMap.find(static_cast<int>(nID));
    if (it == m_controlMap.end())
        return FALSE;
    return it->second->pNode->pWnd->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CVirtualScreen::PreTranslateMessage(MSG* pMsg) {
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.RelayEvent(pMsg);
    // The widget that hosts a control sees its messages first, for example to catch a key, and
    // TRUE stops them from being dispatched. The id looked up is that of the window the message is
    // for.
    if (pMsg->hwnd && m_hWnd && ::IsChild(m_hWnd, pMsg->hwnd)) {
        auto it = m_controlMap.find(::GetDlgCtrlID(pMsg->hwnd));
        if (it != m_controlMap.end() && it->second->pNode->pWnd->PreTranslateMessage(pMsg))
            return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// ---- creation and the tool tip -----------------------------------------------------------------------------

int CVirtualScreen::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    m_titleTip.SetParentWnd(this);
    if (m_toolTip.Create(this, TTS_ALWAYSTIP)) {
        // One tool covers the whole window, with an empty text; SetTipText changes that text as
        // the pointer moves between widgets.
        m_toolTip.AddTool(this, u"");
        m_toolTip.SetMaxTipWidth(kTipMaxWidth);
        m_toolTip.Activate(TRUE);
        m_toolTip.SetDelayTime(TTDT_AUTOMATIC, kTipDelay);
    }
    return CWnd::OnCreate(lpCreateStruct);
}

void CVirtualScreen::OnDestroy() {
    if (m_toolTip.GetSafeHwnd())
        m_toolTip.DestroyWindow();
    if (m_titleTip.GetSafeHwnd())
        m_titleTip.DestroyWindow();
    CWnd::OnDestroy();
}

void CVirtualScreen::SetTipText(CString strText) {
    if (!m_toolTip.GetSafeHwnd())
        return;
    // A text set while no widget is hovered becomes empty, so no tip is left behind after the
    // pointer has gone.
    const CString text = (strText.IsEmpty() || !m_pHover) ? CString() : strText;
    // An unchanged text is not sent to the tool tip again.
    if (text == m_strTipText)
        return;
    m_strTipText = text;
    m_toolTip.UpdateTipText(text, this);
}
