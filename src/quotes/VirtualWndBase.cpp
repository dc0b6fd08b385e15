/*
 * Implements a tree of widgets that share one host window and hold their rectangles in their
 * parent's coordinates. Drawing and mouse input go from parent to child, shifting the origin at
 * each level; invalidation goes the other way, adding the offsets up to the host's client area.
 * OnMouseMove chooses the hot child, a press makes it the pressed child, and the release goes to
 * that one. Real windows can be attached to a widget, and PositionWindows keeps them in line with
 * its place and visibility.
 */
#include "quotes/VirtualWndBase.h"

#include <algorithm>

// Sets the upward link, used for position and visibility. Drawing and mouse input use the parent's
// child list, which AddChild fills, so a child needs both calls.
BOOL CVirtualWndBase::Create(CWnd* pHost, int cx, int cy, CVirtualWndBase* pParent) {
    m_pHost = pHost;
    m_nWidth = cx;
    m_nHeight = cy;
    m_pParent = pParent;
    return TRUE;
}

// Children are told the size they already have, so an override that lays them out has to set their
// rectangles before calling this.
void CVirtualWndBase::OnSize(int cx, int cy) {
    m_nWidth = cx;
    m_nHeight = cy;
    for (CVirtualWndBase* child : m_children)
        child->OnSize(child->m_rect.Width(), child->m_rect.Height());
}

void CVirtualWndBase::OnDraw(CDC* pDC) {
    if (!pDC)
        return;
    for (CVirtualWndBase* child : m_children) {
        if (!child->m_bVisible)
            continue;
        // The DC's origin is this widget's top-left (the host's painting or a picture of the widget alone).
        const CPoint old = pDC->OffsetViewportOrg(child->m_rect.left, child->m_rect.top);
        child->OnDraw(pDC);
        pDC->SetViewportOrg(old.x, old.y);
    }
}

void CVirtualWndBase::InvalidateRect(const CRect& rect, BOOL bErase) {
    if (!m_pHost || !m_pHost->GetSafeHwnd())
        return;
    CRect rc = rect;
    rc.OffsetRect(GetAbsolutePos());
    m_pHost->InvalidateRect(&rc, bErase);
}

// Does nothing when this widget or an ancestor is hidden.
void CVirtualWndBase::Invalidate(BOOL bErase) {
    if (IsVisibleInTree())
        InvalidateRect(CRect(0, 0, m_nWidth, m_nHeight), bErase);
}

void CVirtualWndBase::OnMouseLeave() {
    if (m_pHotChild)
        m_pHotChild->OnMouseLeave();
    m_pHotChild = nullptr;
}

// Where visible children overlap, the one added first is found.
CVirtualWndBase* CVirtualWndBase::ChildAt(CPoint pt) const {
    for (CVirtualWndBase* child : m_children)
        if (child->m_bVisible && child->m_rect.PtInRect(pt))
            return child;
    return nullptr;
}

// Leaves the old hot child before looking for the new one, and gives the new child its move before
// its enter. A child at (20, 10) gets the point (25, 14) as (5, 4).
void CVirtualWndBase::OnMouseMove(int x, int y) {
    const CPoint pt(x, y);
    if (m_pHotChild && !m_pHotChild->m_rect.PtInRect(pt)) {
        m_pHotChild->OnMouseLeave();
        m_pHotChild = nullptr;
    }
    CVirtualWndBase* child = ChildAt(pt);
    if (!child)
        return;
    child->OnMouseMove(x - child->m_rect.left, y - child->m_rect.top);
    if (child != m_pHotChild) {
        m_pHotChild = child;
        child->OnMouseEnter();
    }
}

void CVirtualWndBase::OnLButtonDblClk(int x, int y) {
    m_pPressedChild = m_pHotChild;
    if (m_pPressedChild)
        m_pPressedChild->OnLButtonDblClk(x - m_pPressedChild->m_rect.left, y - m_pPressedChild->m_rect.top);
}

void CVirtualWndBase::OnLButtonDown(int x, int y) {
    // Relies on an earlier OnMouseMove having set the hot child; the point is not tested again.
    m_pPressedChild = m_pHotChild;
    if (m_pPressedChild)
        m_pPressedChild->OnLButtonDown(x - m_pPressedChild->m_rect.left, y - m_pPressedChild->m_rect.top);
}

void CVirtualWndBase::OnLButtonUp(int x, int y) {
    // The release goes to the child that took the press, wherever the pointer is now, so the
    // coordinates may be negative or beyond its size.
    if (m_pPressedChild)
        m_pPressedChild->OnLButtonUp(x - m_pPressedChild->m_rect.left, y - m_pPressedChild->m_rect.top);
    m_pPressedChild = nullptr;
}

void CVirtualWndBase::OnRButtonDown(int x, int y) {
    m_pPressedChild = m_pHotChild;
    if (m_pPressedChild)
        m_pPressedChild->OnRButtonDown(x - m_pPressedChild->m_rect.left, y - m_pPressedChild->m_rect.top);
}

void CVirtualWndBase::OnRButtonUp(int x, int y) {
    if (m_pPressedChild)
        m_pPressedChild->OnRButtonUp(x - m_pPressedChild->m_rect.left, y - m_pPressedChild->m_rect.top);
    m_pPressedChild = nullptr;
}

void CVirtualWndBase::OnSkinChanged() {
    for (CVirtualWndBase* child : m_children)
        child->OnSkinChanged();
}

BOOL CVirtualWndBase::AddChild(CVirtualWndBase* pChild, const CRect& rect) {
    if (!pChild || std::find(m_children.begin(), m_children.end(), pChild) != m_children.end())
        return FALSE;
    pChild->m_rect = rect;
    m_children.push_back(pChild);
    return TRUE;
}

void CVirtualWndBase::AttachWindow(CWnd* pWnd, const CRect& rect) {
    if (!pWnd)
        return;
    m_attached.push_back({pWnd, rect, FALSE});
    // The map keeps the record's address, so m_attached has to be a container that leaves its
    // elements in place as it grows. A new record starts as not wanted shown.
    m_attachedOf[pWnd] = &m_attached.back();
}

CVirtualWndBase::AttachedWindow* CVirtualWndBase::FindAttached(const CWnd* pWnd) {
    auto it = m_attachedOf.find(pWnd);
    return it == m_attachedOf.end() ? nullptr : it->second;
}

CRect CVirtualWndBase::HostContentRect() const {
    CRect rc;
    if (!m_pHost || !m_pHost->GetSafeHwnd())
        return rc;
    // A host with the interface can leave out strips such as its scroll bar; for another window
    // the whole client area counts.
    if (const auto* host = dynamic_cast<const IVirtualWndHost*>(m_pHost))
        return host->GetContentRect();
    m_pHost->GetClientRect(&rc);
    return rc;
}

// Moves an attached window to a widget rectangle, or hides it when the widget is hidden, the
// window is not wanted shown or the target lies wholly outside the content area. MoveWindow takes
// the parent's client coordinates, so the window has to be a child of the host.
void CVirtualWndBase::PositionWindow(CWnd* pWnd, const CRect& rect) {
    AttachedWindow* record = FindAttached(pWnd);
    if (!record)
        return;
    // Stored even before the window exists, so PositionWindows can place it after it is created.
    record->rect = rect;
    if (!pWnd->GetSafeHwnd())
        return;
    const CRect target = WidgetRectToClient(rect);
    CRect shown;
    const CRect content = HostContentRect();
    if (IsVisibleInTree() && record->bVisible && shown.IntersectRect(&target, &content)) {
        CRect now;
        pWnd->GetWindowRect(&now);
        if (CWnd* parent = pWnd->GetParent())
            parent->ScreenToClient(&now);
        // The host calls this on every paint, so a window already in place is left alone; moving
        // it each time would cause more painting.
        if (now.TopLeft() != target.TopLeft() || now.Size() != target.Size() || !pWnd->IsWindowVisible()) {
            pWnd->MoveWindow(target.left, target.top, target.Width(), target.Height(), TRUE);
            pWnd->ShowWindow(SW_SHOW);
            pWnd->UpdateWindow();
        }
        return;
    }
    if (pWnd->IsWindowVisible())
        pWnd->ShowWindow(SW_HIDE);
}

void CVirtualWndBase::PositionWindows() {
    for (AttachedWindow& record : m_attached)
        if (record.pWnd->GetSafeHwnd())
            PositionWindow(record.pWnd, record.rect);
}

// Returns the previous flag. Passing FALSE for bApplyToWindows hides this widget's own windows
// even when it is shown, while children are passed TRUE. The flag is written to all children, so
// one hidden by itself comes back when its parent is shown. No repaint is requested here.
BOOL CVirtualWndBase::SetVisible(BOOL bShow, BOOL bApplyToWindows) {
    for (AttachedWindow& record : m_attached) {
        if (!record.pWnd->GetSafeHwnd())
            continue;
        record.pWnd->ShowWindow(bShow && record.bVisible && bApplyToWindows ? SW_SHOW : SW_HIDE);
    }
    for (CVirtualWndBase* child : m_children)
        child->SetVisible(bShow, TRUE);
    const BOOL old = m_bVisible;
    m_bVisible = bShow;
    return old;
}

BOOL CVirtualWndBase::IsVisibleInTree() const {
    for (const CVirtualWndBase* w = this; w; w = w->m_pParent)
        if (!w->m_bVisible)
            return FALSE;
    return TRUE;
}

// Hidden children and hidden attached windows count as well, since their rectangles are tested
// without their flags.
BOOL CVirtualWndBase::IsOnOwnSurface(int x, int y) const {
    const CPoint pt(x, y);
    for (const AttachedWindow& record : m_attached)
        if (record.rect.PtInRect(pt))
            return FALSE;
    for (const CVirtualWndBase* child : m_children)
        if (child->m_rect.PtInRect(pt))
            return FALSE;
    return TRUE;
}

// Adds the rectangles' corners up to the root, whose own is in client coordinates. A button at
// (20, 10) in a root cell at (254, 172) is at (274, 182), and ClientToWidget turns the client
// point (280, 190) into (6, 8) for it.
CPoint CVirtualWndBase::GetAbsolutePos() const {
    CPoint pt(0, 0);
    for (const CVirtualWndBase* w = this; w; w = w->m_pParent) {
        pt.x += w->m_rect.left;
        pt.y += w->m_rect.top;
    }
    return pt;
}

CPoint CVirtualWndBase::ClientToWidget(CPoint pt) const {
    const CPoint at = GetAbsolutePos();
    return CPoint(pt.x - at.x, pt.y - at.y);
}

CPoint CVirtualWndBase::WidgetToClient(CPoint pt) const {
    const CPoint at = GetAbsolutePos();
    return CPoint(pt.x + at.x, pt.y + at.y);
}

CRect CVirtualWndBase::WidgetRectToClient(const CRect& rect) const {
    CRect rc = rect;
    rc.OffsetRect(GetAbsolutePos());
    return rc;
}
