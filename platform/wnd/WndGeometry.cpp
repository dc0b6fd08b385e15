// Geometry and z-order: rectangles and coordinates, showing, moving, sizing and stacking windows, their shape.

#include <QApplication>
#include <QGuiApplication>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "platform/wnd/WndParts.h"

namespace wndparts {

POINT ClientOriginOnScreen(const CWnd* w) {
    const CWnd::Impl* d = ImplOf(w);
    POINT p{d->rc.left + d->inset, d->rc.top + d->inset};
    if ((d->style & WS_CHILD) && d->parent) {
        POINT po = ClientOriginOnScreen(d->parent);
        p.x += po.x;
        p.y += po.y;
    }
    return p;
}

bool EffectivelyVisible(const CWnd* w) {
    for (const CWnd* p = w; p; p = ImplOf(p)->parent) {
        const CWnd::Impl* d = ImplOf(p);
        if (!(d->style & WS_VISIBLE))
            return false;
        if (!(d->style & WS_CHILD))
            break;
    }
    return true;
}

CRect ClientRectOf(const CWnd* w) {
    const CWnd::Impl* d = ImplOf(w);
    return CRect(0, 0, std::max(0, d->rc.Width() - 2 * d->inset), std::max(0, d->rc.Height() - 2 * d->inset));
}

void LinkTopLevel(CWnd* w, bool front) {
    g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), w), g_topLevels.end());
    bool topmost = ImplOf(w)->exStyle & WS_EX_TOPMOST;
    auto it = g_topLevels.begin();
    if (front) {
        if (!topmost)
            while (it != g_topLevels.end() && (ImplOf(*it)->exStyle & WS_EX_TOPMOST))
                ++it;
    } else {
        it = g_topLevels.end();
        if (topmost)
            it = std::find_if(g_topLevels.begin(), g_topLevels.end(),
                              [](CWnd* o) { return !(ImplOf(o)->exStyle & WS_EX_TOPMOST); });
    }
    g_topLevels.insert(it, w);
}

namespace {

// Places the visible windows w owns right above it, in their order, each with the windows it owns above it; returns
// the highest window placed (w when it owns none).
CWnd* StackOwnedAbove(CWnd* w) {
    std::vector<CWnd*> owned; // top first
    for (CWnd* t : g_topLevels)
        if (ImplOf(t)->owner == w && (ImplOf(t)->style & WS_VISIBLE))
            owned.push_back(t);
    CWnd* highest = w;
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        CWnd* o = *it;
        g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), o), g_topLevels.end());
        g_topLevels.insert(std::find(g_topLevels.begin(), g_topLevels.end(), highest), o);
        if (DesktopArranges(o))
            ImplOf(o)->widget->raise();
        highest = StackOwnedAbove(o);
    }
    return highest;
}

// The modal boxes whose loops run, outermost first.
std::vector<HWND> g_modalBoxes;

// Puts the window ahead of every other top-level window, with the windows it owns above it.
void RaiseAboveAll(CWnd* w) {
    g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), w), g_topLevels.end());
    g_topLevels.insert(g_topLevels.begin(), w);
    if (DesktopArranges(w))
        ImplOf(w)->widget->raise();
    StackOwnedAbove(w);
}

} // namespace

void RaiseTopLevel(CWnd* w) {
    LinkTopLevel(w, true);
    if (DesktopArranges(w))
        ImplOf(w)->widget->raise();
    StackOwnedAbove(w);
    // The windows that stay on top stay above it, as the desktop keeps them (no window manager may do it for us).
    if (!(ImplOf(w)->exStyle & WS_EX_TOPMOST) && !OffscreenDesktop())
        for (auto it = g_topLevels.rbegin(); it != g_topLevels.rend(); ++it)
            if (CWnd* t = *it; t != w && (ImplOf(t)->exStyle & WS_EX_TOPMOST) && (ImplOf(t)->style & WS_VISIBLE))
                ImplOf(t)->widget->raise();
    // A window raised while a modal box runs goes under the box, unless it stays on top (a tip).
    if (ImplOf(w)->exStyle & WS_EX_TOPMOST)
        return;
    for (HWND h : g_modalBoxes)
        if (CWnd* box = Live(h); box && box != w && (ImplOf(box)->style & WS_VISIBLE))
            RaiseAboveAll(box);
}

void KeepAboveOwner(CWnd* w) {
    const auto self = std::find(g_topLevels.begin(), g_topLevels.end(), w);
    const auto owner = std::find(g_topLevels.begin(), g_topLevels.end(), ImplOf(w)->owner);
    if (self == g_topLevels.end() || owner == g_topLevels.end() || self < owner)
        return;
    g_topLevels.erase(self);
    g_topLevels.insert(std::find(g_topLevels.begin(), g_topLevels.end(), ImplOf(w)->owner), w);
    if (DesktopArranges(w))
        ImplOf(w)->widget->raise();
}

void TieToOwner(CWnd* w) {
    CWnd::Impl* d = ImplOf(w);
    if (!d->owner || !ImplOf(d->owner)->widget || OffscreenDesktop())
        return;
    // Qt ties a window to its parent's window only when the parent's desktop window exists at the child's making;
    // the owner may have been made and never shown.
    WndWidget* ownerWidget = ImplOf(d->owner)->widget;
    ownerWidget->MakeDesktopWindow();
    d->widget->MakeDesktopWindow();
    if (QWindow* handle = d->widget->windowHandle(); handle && handle->transientParent() != ownerWidget->windowHandle())
        handle->setTransientParent(ownerWidget->windowHandle());
}

std::vector<CWnd*>& SiblingList(CWnd* w) {
    CWnd::Impl* d = ImplOf(w);
    return (d->style & WS_CHILD) && d->parent ? ImplOf(d->parent)->children : g_topLevels;
}

// Whether the desktop is asked to stack and shape top-level windows (an off-screen platform cannot).
bool OffscreenDesktop() {
    static const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen") ||
                                  QGuiApplication::platformName() == QLatin1String("minimal");
    return offscreen;
}
bool DesktopArranges(const CWnd* w) {
    return (ImplOf(w)->style & WS_CHILD) || !OffscreenDesktop();
}

void SetWidgetGeometry(CWnd* w) {
    CWnd::Impl* d = ImplOf(w);
    if (!d->widget)
        return;
    QRect g = ToQRect(d->rc);
    if ((d->style & WS_CHILD) && d->parent)
        g.translate(ImplOf(d->parent)->inset, ImplOf(d->parent)->inset);
    if (d->widget->geometry() != g)
        d->widget->setGeometry(g);
}

} // namespace wndparts

namespace {

// Asks a top-level window for its size limits (WM_GETMINMAXINFO).
MINMAXINFO AskMinMax(CWnd* w) {
    CRect work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    MINMAXINFO mmi{};
    mmi.ptMaxSize = POINT{work.Width(), work.Height()};
    mmi.ptMaxPosition = POINT{work.left, work.top};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXVIRTUALSCREEN) + 2 * GetSystemMetrics(SM_CXFRAME),
                               GetSystemMetrics(SM_CYVIRTUALSCREEN) + 2 * GetSystemMetrics(SM_CYFRAME)};
    Dispatch(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return mmi;
}

// A window leaving the minimised state hears its size again (its WM_SIZE of the minimising said 0 x 0).
void SendRestoredSize(CWnd* w) {
    const CRect client = ClientRectOf(w);
    Dispatch(w, WM_SIZE, ImplOf(w)->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
             MAKELPARAM(client.Width(), client.Height()));
}

// A resizable top-level window keeps to its tracking limits, also when the user drags its frame.
void ApplySizeLimits(CWnd* w, int& cx, int& cy) {
    CWnd::Impl* d = ImplOf(w);
    if ((d->style & WS_CHILD) || !(d->style & WS_THICKFRAME) || d->maximized)
        return;
    MINMAXINFO mmi = AskMinMax(w);
    if (!Alive(w))
        return;
    cx = std::clamp<int>(cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    cy = std::clamp<int>(cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
    if (d->widget)
        d->widget->setMinimumSize(mmi.ptMinTrackSize.x, mmi.ptMinTrackSize.y);
}

} // namespace

bool wndimpl::SetWindowRegion(CWnd* pWnd, const std::vector<RECT>* rects, BOOL bRedraw) {
    if (!Alive(pWnd))
        return false;
    CWnd::Impl* d = ImplOf(pWnd);
    d->hasRegion = rects != nullptr;
    d->region = QRegion();
    if (rects)
        for (const RECT& r : *rects)
            d->region += ToQRect(r);
    if (d->widget) {
        if (!DesktopArranges(pWnd))
            ;
        else if (d->hasRegion)
            d->widget->setMask(d->region);
        else
            d->widget->clearMask();
        if (bRedraw)
            d->widget->update();
    }
    return true;
}

// ---- showing and placing ----

namespace {

// What the layer does at a showing is told to the desktop's window manager too: a window shown without activation
// asks not to be made active as it maps, and a window that takes no activation at all (WS_EX_NOACTIVATE: the notice
// pop-up) refuses the keyboard for good (the input hint), so that it never takes the desktop's keyboard from the
// window being typed into. Told to the desktop window as it stands (a change of the widget's flags would make a new
// one).
void TellTheDesktopHowItShows(QWidget* widget, bool withoutActivation, bool takesNoActivation) {
    widget->setAttribute(Qt::WA_ShowWithoutActivating, withoutActivation);
    if (widget->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) != takesNoActivation)
        widget->overrideWindowFlags(widget->windowFlags().setFlag(Qt::WindowDoesNotAcceptFocus, takesNoActivation));
    if (QWindow* handle = widget->windowHandle()) {
        handle->setProperty("_q_showWithoutActivating", withoutActivation);
        if (handle->flags().testFlag(Qt::WindowDoesNotAcceptFocus) != takesNoActivation)
            handle->setFlag(Qt::WindowDoesNotAcceptFocus, takesNoActivation);
    }
}

} // namespace

BOOL CWnd::ShowWindow(int nCmdShow) {
    if (!Alive(this))
        return FALSE;
    Impl* d = m_pImpl.get();
    const BOOL wasVisible = (d->style & WS_VISIBLE) ? TRUE : FALSE;
    HWND self = m_hWnd;
    if (nCmdShow == SW_HIDE) {
        if (!wasVisible)
            return FALSE;
        Dispatch(this, WM_SHOWWINDOW, FALSE, 0);
        if (Live(self) != this)
            return wasVisible;
        d->style &= ~WS_VISIBLE;
        // The toolkit would hand the focus of a widget it hides to the next widget of its window (and the layer's
        // focus with it): as on the desktop, hiding a window moves no focus; its owner gives the keys back where
        // they belong (a menu closing to the box that had them).
        if (QWidget* focus = QApplication::focusWidget();
            focus && !d->widget->isWindow() && (focus == d->widget || d->widget->isAncestorOf(focus)))
            focus->clearFocus();
        d->widget->hide();
        wndimpl::HandOnActivation(this, true);
        return wasVisible;
    }
    if (!wasVisible) {
        Dispatch(this, WM_SHOWWINDOW, TRUE, 0);
        if (Live(self) != this)
            return FALSE;
    }
    d->style |= WS_VISIBLE;
    const bool top = !(d->style & WS_CHILD);
    if (top && (nCmdShow == SW_SHOWMAXIMIZED)) {
        if (!d->maximized)
            d->rcRestore = d->rc;
        MINMAXINFO mmi = AskMinMax(this);
        if (Live(self) != this)
            return wasVisible;
        d->maximized = true;
        d->minimized = false;
        MoveWindow(mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y, TRUE);
        if (Live(self) != this)
            return wasVisible;
        CRect client = ClientRectOf(this);
        Dispatch(this, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(client.Width(), client.Height()));
    } else if (top && (nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_SHOWMINNOACTIVE)) {
        d->minimized = true;
        d->widget->showMinimized();
        Dispatch(this, WM_SIZE, SIZE_MINIMIZED, 0);
        // A minimised window is no longer the one typed into: the activation goes on (to the trade window in use).
        if (Live(self) == this && g_active == self && nCmdShow == SW_MINIMIZE)
            wndimpl::HandOnActivation(this, true);
        return wasVisible;
    } else if (top && nCmdShow == SW_RESTORE && (d->maximized || d->minimized)) {
        const bool wasMax = d->maximized;
        const bool wasMin = d->minimized;
        d->maximized = d->minimized = false;
        if (wasMin)
            d->widget->showNormal();
        if (wasMax)
            MoveWindow(&d->rcRestore, TRUE);
        if (wasMin && Live(self) == this)
            SendRestoredSize(this);
    }
    if (Live(self) != this)
        return wasVisible;
    if (d->minimized && nCmdShow != SW_SHOWMINIMIZED) {
        d->minimized = false;
        d->widget->showNormal();
        SendRestoredSize(this);
        if (Live(self) != this)
            return wasVisible;
    }
    if (top && !wasVisible) {
        TieToOwner(this);
        wndimpl::NoteShownAnew(this);
    }
    if (top) {
        const bool takesNoActivation = d->exStyle & WS_EX_NOACTIVATE;
        TellTheDesktopHowItShows(d->widget,
                                 takesNoActivation || nCmdShow == SW_SHOWNA || nCmdShow == SW_SHOWNOACTIVATE ||
                                     nCmdShow == SW_SHOWMINNOACTIVE,
                                 takesNoActivation);
    }
    d->widget->show();
    // A capture taken while the window was hidden holds the desktop's pointer once the window shows (the desktop
    // grabs the mouse only for a shown window).
    if (!wasVisible && g_capture == self && !OffscreenDesktop())
        d->widget->grabMouse();
    if (!wasVisible)
        Invalidate(TRUE);
    if (top && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && !(d->exStyle & WS_EX_NOACTIVATE)) {
        RaiseTopLevel(this);
        // The desktop's active window follows, so that the keys typed next reach this window's focus, not a
        // control of the window that had the keyboard before. Asked every time: after a press on another window the
        // X server has given that window the keys while the toolkit still counts this one active, and a window shown
        // again from that press would never take the keys back.
        // The keys go to the window the trader worked in last, this one or a window it owns: a window coming back
        // (shown again, restored) gives them back to its dialog that had them.
        wndimpl::ActivateComingBack(this);
    } else if (top && d->owner && !wasVisible) {
        KeepAboveOwner(this); // shown without activation where it stands, but never under its owner
    }
    return wasVisible;
}

void wndimpl::RaiseModalBox(CWnd* pWnd) {
    if (!Alive(pWnd) || !IsTopLevel(pWnd))
        return;
    g_modalBoxes.erase(std::remove(g_modalBoxes.begin(), g_modalBoxes.end(), pWnd->m_hWnd), g_modalBoxes.end());
    g_modalBoxes.push_back(pWnd->m_hWnd);
    RaiseAboveAll(pWnd);
}

void wndimpl::EndModalBox(CWnd* pWnd) {
    if (pWnd)
        g_modalBoxes.erase(std::remove(g_modalBoxes.begin(), g_modalBoxes.end(), pWnd->m_hWnd), g_modalBoxes.end());
}

CWnd* wndimpl::RunningModalBox() {
    for (auto it = g_modalBoxes.rbegin(); it != g_modalBoxes.rend(); ++it)
        if (CWnd* box = Live(*it); box && (ImplOf(box)->style & WS_VISIBLE))
            return box;
    return nullptr;
}

BOOL CWnd::IsWindowVisible() const {
    return Alive(this) && EffectivelyVisible(this) ? TRUE : FALSE;
}
BOOL CWnd::IsIconic() const {
    return Alive(this) && m_pImpl->minimized ? TRUE : FALSE;
}
BOOL CWnd::IsZoomed() const {
    return Alive(this) && m_pImpl->maximized ? TRUE : FALSE;
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    SetWindowPos(nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
    if (lpRect)
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    if (!Alive(this))
        return FALSE;
    Impl* d = m_pImpl.get();
    HWND self = m_hWnd;
    CRect next = d->rc;
    if (!(nFlags & SWP_NOMOVE))
        next.MoveToXY(x, y);
    if (!(nFlags & SWP_NOSIZE)) {
        ApplySizeLimits(this, cx, cy);
        if (Live(self) != this)
            return FALSE;
        next.right = next.left + std::max(0, cx);
        next.bottom = next.top + std::max(0, cy);
    }
    const bool moved = next.TopLeft() != d->rc.TopLeft();
    const bool sized = next.Size() != d->rc.Size();
    d->rc = next;
    if (sized) {
        ResizeSurface(this);
        d->invalid = QRegion(ToQRect(ClientRectOf(this)));
        d->eraseNeeded = true;
    }
    SetWidgetGeometry(this);
    if (sized) {
        CRect client = ClientRectOf(this);
        Dispatch(this, WM_SIZE, d->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 MAKELPARAM(client.Width(), client.Height()));
        if (Live(self) != this)
            return TRUE;
        if (d->widget && d->redraw && !(nFlags & SWP_NOREDRAW))
            d->widget->update();
    }
    if (moved) {
        Dispatch(this, WM_MOVE, 0,
                 MAKELPARAM(static_cast<WORD>(d->rc.left + d->inset), static_cast<WORD>(d->rc.top + d->inset)));
        if (Live(self) != this)
            return TRUE;
    }
    if (!(nFlags & SWP_NOZORDER)) {
        HWND after = pWndInsertAfter ? pWndInsertAfter->m_hWnd : HWND_TOP;
        std::vector<CWnd*>& list = SiblingList(this);
        const bool top = !(d->style & WS_CHILD);
        if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
            if (top) {
                const bool want = after == HWND_TOPMOST;
                const bool has = d->exStyle & WS_EX_TOPMOST;
                if (want)
                    d->exStyle |= WS_EX_TOPMOST;
                else
                    d->exStyle &= ~WS_EX_TOPMOST;
                if (want != has) {
                    // Told to the desktop window as it stands: changing the widget's flags would make a new desktop
                    // window, unmapped and without its owner's tie, and a shown window would vanish from the screen.
                    QWidget* widget = d->widget;
                    widget->overrideWindowFlags(widget->windowFlags().setFlag(Qt::WindowStaysOnTopHint, want));
                    if (QWindow* handle = widget->windowHandle())
                        handle->setFlag(Qt::WindowStaysOnTopHint, want);
                }
                RaiseTopLevel(this);
            }
        } else if (after == HWND_TOP) {
            if (top) {
                RaiseTopLevel(this);
            } else {
                list.erase(std::remove(list.begin(), list.end(), this), list.end());
                list.insert(list.begin(), this);
                d->widget->raise();
            }
        } else if (after == HWND_BOTTOM) {
            if (top)
                LinkTopLevel(this, false);
            else {
                list.erase(std::remove(list.begin(), list.end(), this), list.end());
                list.push_back(this);
            }
            if (DesktopArranges(this))
                d->widget->lower();
        } else if (CWnd* a = Live(after); a && a != this && &SiblingList(a) == &list) {
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
            list.insert(std::find(list.begin(), list.end(), a) + 1, this);
            if (ImplOf(a)->widget && DesktopArranges(this))
                d->widget->stackUnder(ImplOf(a)->widget);
        }
    }
    if (nFlags & SWP_SHOWWINDOW)
        ShowWindow((nFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (nFlags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    else if ((nFlags & SWP_FRAMECHANGED) && Live(self) == this) {
        ResizeSurface(this);
        if (m_pImpl->widget)
            m_pImpl->widget->update();
        Invalidate();
    }
    return TRUE;
}

void CWnd::BringWindowToTop() {
    SetWindowPos(&wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    if (!Alive(this))
        return;
    CRect area;
    CWnd* ref = pAlternateOwner ? pAlternateOwner : GetOwner();
    if (m_pImpl->style & WS_CHILD) {
        if (!m_pImpl->parent)
            return;
        area = ClientRectOf(m_pImpl->parent);
    } else if (ref && Alive(ref) && ref->IsWindowVisible()) {
        ref->GetWindowRect(&area);
    } else {
        SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    }
    CRect r = m_pImpl->rc;
    SetWindowPos(nullptr, area.left + (area.Width() - r.Width()) / 2, area.top + (area.Height() - r.Height()) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- rectangles ----

void CWnd::GetClientRect(LPRECT lpRect) const {
    if (!lpRect)
        return;
    *lpRect = Alive(this) ? static_cast<RECT>(ClientRectOf(this)) : RECT{0, 0, 0, 0};
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
    if (!lpRect)
        return;
    if (!Alive(this)) {
        *lpRect = RECT{0, 0, 0, 0};
        return;
    }
    CRect r = m_pImpl->rc;
    if ((m_pImpl->style & WS_CHILD) && m_pImpl->parent) {
        POINT o = ClientOriginOnScreen(m_pImpl->parent);
        r.OffsetRect(o.x, o.y);
    }
    *lpRect = r;
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const {
    if (!lpPoint || !Alive(this))
        return;
    POINT o = ClientOriginOnScreen(this);
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
    if (!lpRect || !Alive(this))
        return;
    POINT o = ClientOriginOnScreen(this);
    lpRect->left -= o.x;
    lpRect->right -= o.x;
    lpRect->top -= o.y;
    lpRect->bottom -= o.y;
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const {
    if (!lpPoint || !Alive(this))
        return;
    POINT o = ClientOriginOnScreen(this);
    lpPoint->x += o.x;
    lpPoint->y += o.y;
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
    if (!lpRect || !Alive(this))
        return;
    POINT o = ClientOriginOnScreen(this);
    lpRect->left += o.x;
    lpRect->right += o.x;
    lpRect->top += o.y;
    lpRect->bottom += o.y;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    CWnd* w = Live(hWnd);
    return w ? w->ShowWindow(nCmdShow) : FALSE;
}
BOOL IsWindowVisible(HWND hWnd) {
    CWnd* w = Live(hWnd);
    return w ? w->IsWindowVisible() : FALSE;
}

BOOL MoveWindow(HWND hWnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    CWnd* w = Live(hWnd);
    if (!w)
        return FALSE;
    w->MoveWindow(x, y, nWidth, nHeight, bRepaint);
    return TRUE;
}
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT uFlags) {
    CWnd* w = Live(hWnd);
    if (!w)
        return FALSE;
    const CWnd* after = nullptr;
    if (hWndInsertAfter == HWND_TOP)
        after = &CWnd::wndTop;
    else if (hWndInsertAfter == HWND_BOTTOM)
        after = &CWnd::wndBottom;
    else if (hWndInsertAfter == HWND_TOPMOST)
        after = &CWnd::wndTopMost;
    else if (hWndInsertAfter == HWND_NOTOPMOST)
        after = &CWnd::wndNoTopMost;
    else
        after = Live(hWndInsertAfter);
    return w->SetWindowPos(after, x, y, cx, cy, uFlags);
}
BOOL BringWindowToTop(HWND hWnd) {
    CWnd* w = Live(hWnd);
    if (!w)
        return FALSE;
    w->BringWindowToTop();
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    CWnd* w = Live(hWnd);
    if (!w)
        return FALSE;
    w->GetClientRect(lpRect);
    return TRUE;
}
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    CWnd* w = Live(hWnd);
    if (!w)
        return FALSE;
    w->GetWindowRect(lpRect);
    return TRUE;
}
BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    CWnd* w = Live(hWnd);
    if (!w)
        return FALSE;
    w->ScreenToClient(lpPoint);
    return TRUE;
}
BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    CWnd* w = Live(hWnd);
    if (!w)
        return FALSE;
    w->ClientToScreen(lpPoint);
    return TRUE;
}
