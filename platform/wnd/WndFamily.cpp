// The window family: parents, owners and children, walks over them, windows found by point, class or title.

#include <QWidget>

#include <algorithm>
#include <vector>

#include "platform/wnd/WndParts.h"

// ---- family ----

CWnd* CWnd::GetParent() const {
    if (!Alive(this))
        return nullptr;
    // A top-level window answers with its owner, so a dialog's parent here is the window it
    // belongs to.
    return (m_pImpl->style & WS_CHILD) ? m_pImpl->parent : m_pImpl->owner;
}

// Returns the former parent, or the former owner if the window was top-level. Null can therefore
// mean either a refusal or a success for a window that had no owner. A null new parent is refused,
// so a child cannot be turned into a top-level window here.
CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
    if (!Alive(this) || !Alive(pWndNewParent) || pWndNewParent == this)
        return nullptr;
    if (!(m_pImpl->style & WS_CHILD) || !m_pImpl->parent) {
        // A top-level window (a pop-up, or one whose style was already switched to a child's) given a parent is
        // put inside it, as docking a pop-up pane expects: it leaves the top-level list and its owner, becomes a
        // child (its rectangle now read in the parent's client area) and keeps its visibility. A parent inside
        // the window itself, or inside a window it owns, is refused.
        for (QWidget* w = ImplOf(pWndNewParent)->widget; w; w = w->parentWidget())
            if (w == m_pImpl->widget)
                return nullptr;
        CWnd* oldOwner = m_pImpl->owner;
        // The window is about to become a child, and the active window is a top-level one.
        if (g_active == m_hWnd)
            g_active = nullptr;
        g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), this), g_topLevels.end());
        m_pImpl->owner = nullptr;
        m_pImpl->style = (m_pImpl->style & ~WS_POPUP) | WS_CHILD;
        m_pImpl->parent = pWndNewParent;
        // Goes to the front of the list, the top of its siblings, whereas CreateEx adds a new
        // child at the bottom.
        ImplOf(pWndNewParent)->children.insert(ImplOf(pWndNewParent)->children.begin(), this);
        // Must be read before the widget moves, because Qt hides a widget when its parent changes;
        // show brings it back below.
        const bool shown = !m_pImpl->widget->isHidden();
        // A child widget from now on (the window type goes even when the new parent's widget already held it).
        m_pImpl->widget->setParent(ImplOf(pWndNewParent)->widget,
                                   m_pImpl->widget->windowFlags() & ~Qt::WindowType_Mask);
        SetWidgetGeometry(this);
        if (shown)
            m_pImpl->widget->show();
        return oldOwner;
    }
    CWnd* old = m_pImpl->parent;
    // Already in place, so its position among its siblings is left alone.
    if (old == pWndNewParent)
        return old;
    if (old && Alive(old)) {
        auto& sib = ImplOf(old)->children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    m_pImpl->parent = pWndNewParent;
    ImplOf(pWndNewParent)->children.insert(ImplOf(pWndNewParent)->children.begin(), this);
    // Asks whether the child would show if its parent did. A plain visibility test would say no
    // under a hidden parent, and the child would then stay hidden for good after the move.
    bool vis = m_pImpl->widget->isVisibleTo(m_pImpl->widget->parentWidget());
    m_pImpl->widget->setParent(ImplOf(pWndNewParent)->widget);
    SetWidgetGeometry(this);
    if (vis)
        m_pImpl->widget->show();
    return old;
}

// A recorded owner comes first; a child without one answers with its parent.
CWnd* CWnd::GetOwner() const {
    if (!Alive(this))
        return nullptr;
    return m_pImpl->owner ? m_pImpl->owner : ((m_pImpl->style & WS_CHILD) ? m_pImpl->parent : nullptr);
}

// Climbs through parents only and stops at the first window that is not a child, so it does not go
// on from a dialog to its owner.
CWnd* CWnd::GetTopLevelParent() const {
    if (!Alive(this))
        return nullptr;
    const CWnd* w = this;
    while ((ImplOf(w)->style & WS_CHILD) && ImplOf(w)->parent)
        w = ImplOf(w)->parent;
    return const_cast<CWnd*>(w);
}

// Looks at direct children only, from top to bottom; when two share an id the upper one is found.
CWnd* CWnd::GetDlgItem(int nID) const {
    if (!Alive(this))
        return nullptr;
    for (CWnd* c : m_pImpl->children)
        if (static_cast<int>(ImplOf(c)->id) == nID)
            return c;
    return nullptr;
}

int CWnd::GetDlgCtrlID() const {
    return Alive(this) ? static_cast<int>(m_pImpl->id) : 0;
}

// Only a child's id can change. A top-level window keeps its own, and the return value is the old
// id in both cases.
int CWnd::SetDlgCtrlID(int nID) {
    if (!Alive(this))
        return 0;
    int old = static_cast<int>(m_pImpl->id);
    if (m_pImpl->style & WS_CHILD)
        m_pImpl->id = static_cast<UINT>(nID);
    return old;
}

// Finds descendants at any depth, but a window is not its own child. The climb ends at the first
// window without WS_CHILD, so owned pop-ups do not count.
BOOL CWnd::IsChild(const CWnd* pWnd) const {
    if (!Alive(this) || !Alive(pWnd))
        return FALSE;
    for (const CWnd* w = pWnd; w && (ImplOf(w)->style & WS_CHILD); w = ImplOf(w)->parent)
        if (ImplOf(w)->parent == this)
            return TRUE;
    return FALSE;
}

// Lists run from the top window to the bottom one. With siblings A, B, C, the next of B is C, its
// previous is A, and the next of C is null.
CWnd* CWnd::GetWindow(UINT nCmd) const {
    if (!Alive(this))
        return nullptr;
    CWnd* self = const_cast<CWnd*>(this);
    if (nCmd == GW_CHILD)
        return m_pImpl->children.empty() ? nullptr : m_pImpl->children.front();
    if (nCmd == GW_OWNER)
        return m_pImpl->owner;
    std::vector<CWnd*>& list = SiblingList(self);
    if (list.empty())
        return nullptr;
    auto it = std::find(list.begin(), list.end(), self);
    switch (nCmd) {
    case GW_HWNDFIRST:
        return list.front();
    case GW_HWNDLAST:
        return list.back();
    case GW_HWNDNEXT:
        return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == list.end() || it == list.begin()) ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

// The point is in this window's client area. Outside it the answer is null; inside, it is the
// uppermost direct child that is hit and not skipped, or this window when there is none.
CWnd* CWnd::ChildWindowFromPoint(POINT point, UINT nFlags) const {
    if (!Alive(this))
        return nullptr;
    if (!ClientRectOf(this).PtInRect(point))
        return nullptr;
    for (CWnd* c : m_pImpl->children) {
        Impl* cd = ImplOf(c);
        if ((nFlags & CWP_SKIPINVISIBLE) && !(cd->style & WS_VISIBLE))
            continue;
        if ((nFlags & CWP_SKIPDISABLED) && (cd->style & WS_DISABLED))
            continue;
        if ((nFlags & CWP_SKIPTRANSPARENT) && (cd->exStyle & WS_EX_TRANSPARENT))
            continue;
        // A child's rectangle is kept in its parent's client coordinates, so the point needs no
        // conversion.
        if (cd->rc.PtInRect(point))
            return c;
    }
    return const_cast<CWnd*>(this);
}

// Takes a screen point, picks the first visible top-level window from the top that holds it, then
// goes down through its children to the deepest hit.
CWnd* CWnd::WindowFromPoint(POINT point) {
    for (CWnd* t : g_topLevels) {
        Impl* d = ImplOf(t);
        if (!(d->style & WS_VISIBLE) || !d->rc.PtInRect(point))
            continue;
        // The region is measured from the window's own corner: with left at 100, a point at x =
        // 130 is tested as 30. A point outside the region falls through to the window below.
        if (d->hasRegion && !d->region.contains(QPoint(point.x - d->rc.left, point.y - d->rc.top)))
            continue;
        CWnd* w = t;
        // Each level converts the original screen point afresh. The descent ends when no child is
        // hit, or when the point lies on a border outside the client area; a disabled child is
        // passed over, so its parent is the answer.
        for (;;) {
            POINT c = point;
            w->ScreenToClient(&c);
            CWnd* child = w->ChildWindowFromPoint(c, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
            if (!child || child == w)
                break;
            w = child;
        }
        return w;
    }
    return nullptr;
}

HWND GetParent(HWND hWnd) {
    CWnd* w = Live(hWnd);
    CWnd* p = w ? w->GetParent() : nullptr;
    return p ? p->m_hWnd : nullptr;
}
HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    CWnd* w = Live(hDlg);
    CWnd* c = w ? w->GetDlgItem(nIDDlgItem) : nullptr;
    return c ? c->m_hWnd : nullptr;
}
int GetDlgCtrlID(HWND hWnd) {
    CWnd* w = Live(hWnd);
    return w ? w->GetDlgCtrlID() : 0;
}
HWND GetWindow(HWND hWnd, UINT uCmd) {
    CWnd* w = Live(hWnd);
    CWnd* r = w ? w->GetWindow(uCmd) : nullptr;
    return r ? r->m_hWnd : nullptr;
}
// A null handle asks for the uppermost of all top-level windows; otherwise it is the uppermost
// child.
HWND GetTopWindow(HWND hWnd) {
    if (!hWnd)
        return g_topLevels.empty() ? nullptr : g_topLevels.front()->m_hWnd;
    return GetWindow(hWnd, GW_CHILD);
}
// Walks a copy of the handles, since the callback may destroy or reorder windows; those gone by
// their turn are skipped. A callback returning FALSE ends the walk, yet the result is still TRUE.
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc)
        return FALSE;
    std::vector<HWND> handles;
    for (CWnd* t : g_topLevels)
        handles.push_back(t->m_hWnd);
    for (HWND h : handles)
        if (IsWindow(h) && !lpEnumFunc(h, lParam))
            break;
    return TRUE;
}
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    CWnd* p = Live(hWndParent);
    if (!p || !lpEnumFunc)
        return FALSE;
    std::vector<HWND> handles;
    // Children are pushed in reverse so that the uppermost is popped first. If A holds A1 and A2
    // and has a sibling B below it, the order is A, A1, A2, B.
    std::vector<CWnd*> stack(ImplOf(p)->children.rbegin(), ImplOf(p)->children.rend());
    while (!stack.empty()) {
        CWnd* c = stack.back();
        stack.pop_back();
        handles.push_back(c->m_hWnd);
        for (auto it = ImplOf(c)->children.rbegin(); it != ImplOf(c)->children.rend(); ++it)
            stack.push_back(*it);
    }
    for (HWND h : handles)
        if (IsWindow(h) && !lpEnumFunc(h, lParam))
            break;
    return TRUE;
}
// A null class or title matches anything, so two nulls give the uppermost top-level window. The
// class is compared without regard to case, the title exactly, and hidden windows count too.
HWND wndimpl::FindWindowLocal(LPCTSTR lpClassName, LPCTSTR lpWindowName) {
    for (CWnd* t : g_topLevels) {
        const CWnd::Impl* d = ImplOf(t);
        if (lpClassName && d->className.CompareNoCase(lpClassName) != 0)
            continue;
        if (lpWindowName && d->text != CString(lpWindowName))
            continue;
        return t->m_hWnd;
    }
    return nullptr;
}

HWND WindowFromPoint(POINT Point) {
    CWnd* w = CWnd::WindowFromPoint(Point);
    return w ? w->m_hWnd : nullptr;
}
// Unlike WindowFromPoint, this looks one level down only and takes the point in the parent's
// client coordinates.
HWND ChildWindowFromPointEx(HWND hWndParent, POINT pt, UINT uFlags) {
    CWnd* p = Live(hWndParent);
    CWnd* c = p ? p->ChildWindowFromPoint(pt, uFlags) : nullptr;
    return c ? c->m_hWnd : nullptr;
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    CWnd* p = Live(hWndParent);
    return p ? p->IsChild(Live(hWnd)) : FALSE;
}
