// Activation, keyboard focus, mouse capture and enabling.

#include <QWidget>

#include <vector>

#include "platform/PlatformLog.h"
#include "platform/wnd/WndParts.h"

namespace wndparts {

bool EffectivelyEnabled(const CWnd* w) {
    for (const CWnd* p = w; p; p = ImplOf(p)->parent) {
        const CWnd::Impl* d = ImplOf(p);
        if (d->style & WS_DISABLED)
            return false;
        if (!(d->style & WS_CHILD))
            break;
    }
    return true;
}

namespace {
HWND g_clickFocus = nullptr; // the window a press activating its top-level window gives the focus
HWND g_focusComesBack = nullptr; // the window given back the focus it had, while it is given it
std::vector<HWND> g_activated;   // the top-level windows by their last activation, the latest first
unsigned g_activationAsks = 0;   // how many times the layer asked the desktop to make a window active

void NoteActivated(HWND h) {
    std::erase_if(g_activated, [h](HWND o) { return o == h || !Live(o); });
    g_activated.insert(g_activated.begin(), h);
}

bool OwnedBy(const CWnd* w, const CWnd* owner) {
    for (CWnd* o = ImplOf(w)->owner; Alive(o); o = ImplOf(o)->owner)
        if (o == owner)
            return true;
    return false;
}

// The control given the focus it had when its window was left: its caret and selection as they were.
void GiveFocusBack(CWnd* control) {
    const HWND outer = g_focusComesBack;
    g_focusComesBack = control->m_hWnd;
    control->SetFocus();
    g_focusComesBack = outer;
}

bool HoldsFocus(const CWnd* top) {
    CWnd* focus = CWnd::GetFocus();
    return focus && (focus == top || top->IsChild(focus));
}

// The keys of a window made active: the focus stays where the window's own activation put it; a press gives it to
// the control pressed; else the control that had it last gets it back, its caret and selection as they were (a
// figure half typed goes on where it stopped), and a window shown anew (or one that never had it) gives it to its
// first tab stop, as a dialog names it. A window without either takes the keys itself.
void GiveFocusOnActivation(CWnd* top, UINT how) {
    if (HoldsFocus(top))
        return;
    if (CWnd* clicked = Live(g_clickFocus); how == WA_CLICKACTIVE && clicked && top->IsChild(clicked))
        return;
    const HWND h = top->m_hWnd;
    if (CWnd* last = wndimpl::LastFocusWithin(top); last && last->IsWindowVisible() && EffectivelyEnabled(last)) {
        GiveFocusBack(last);
        return;
    }
    Dispatch(top, WM_NEXTDLGCTL, 0, 0);
    if (Live(h) == top && g_active == h && !HoldsFocus(top))
        top->SetFocus();
}

// The window that takes the activation from a top-level window going away: its nearest owner that can take it, else
// the main window, else (the main window hidden: mini mode) the program's topmost other window that can, not a tool
// window (tips, drop-downs); null when none can.
bool CanTakeActivation(CWnd* w) {
    return Alive(w) && !ImplOf(w)->destroying && !(ImplOf(w)->style & WS_CHILD) && w->IsWindowVisible() &&
           !w->IsIconic() && EffectivelyEnabled(w) && !(ImplOf(w)->exStyle & WS_EX_NOACTIVATE);
}

CWnd* HeirOfActivation(CWnd* leaving) {
    auto canTake = [leaving](CWnd* w) { return w != leaving && CanTakeActivation(w); };
    for (CWnd* o = ImplOf(leaving)->owner; Alive(o); o = ImplOf(o)->owner)
        if (canTake(o))
            return o;
    // The main window hands them to the window of its own the trader worked in last (its trade window).
    if (CWnd* main = AfxGetMainWnd(); main && canTake(main)) {
        CWnd* popup = main->GetLastActivePopup();
        return popup && popup != leaving ? popup : main;
    }
    // The window the trader worked in last (a trade window open when the main window hides for mini mode), then
    // the topmost.
    for (HWND h : g_activated)
        if (CWnd* w = Live(h); w && canTake(w) && !(ImplOf(w)->exStyle & WS_EX_TOOLWINDOW))
            return w;
    for (CWnd* w : g_topLevels)
        if (canTake(w) && !(ImplOf(w)->exStyle & WS_EX_TOOLWINDOW))
            return w;
    return nullptr;
}
} // namespace

void Activate(CWnd* top, UINT how) {
    HWND old = g_active;
    if (old == top->m_hWnd)
        return;
    g_active = top->m_hWnd;
    const HWND h = top->m_hWnd;
    NoteActivated(h);
    if (CWnd* o = Live(old))
        Dispatch(o, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(h));
    if (Live(h) == top)
        Dispatch(top, WM_ACTIVATE, how, reinterpret_cast<LPARAM>(old));
    if (Live(h) == top && g_active == h)
        GiveFocusOnActivation(top, how);
    if (Live(h) == top)
        ImplOf(top)->opening = false;
}

void AskDesktopToActivate(CWnd* top) {
    if (!Alive(top))
        return;
    ImplOf(top)->askedActivation = ++g_activationAsks;
    if (QWidget* widget = ImplOf(top)->widget)
        widget->activateWindow();
}

} // namespace wndparts

void wndimpl::ActivateComingBack(CWnd* top) {
    if (!Alive(top))
        return;
    CWnd* to = top->GetLastActivePopup();
    AskDesktopToActivate(to);
    Activate(to);
}

bool wndimpl::StaleDesktopActivation(CWnd* pWnd) {
    CWnd* top = Alive(pWnd) ? pWnd->GetTopLevelParent() : nullptr;
    CWnd* active = Live(g_active);
    if (!top || !active || top == active || !ImplOf(top)->askedActivation ||
        ImplOf(top)->askedActivation > ImplOf(active)->askedActivation || !active->IsWindowVisible())
        return false;
    // An answer to an ask the layer has since overtaken (the trade window handed the keys as the main window hid,
    // then the mini window shown): the desktop's keyboard goes back to the window the layer made active.
    AskDesktopToActivate(active);
    return true;
}

bool wndimpl::GiveFocusBackOnDesktopActivation(CWnd* pWnd) {
    CWnd* top = Alive(pWnd) ? pWnd->GetTopLevelParent() : nullptr;
    if (!top || top != Live(g_active) || LastFocusWithin(top) != pWnd)
        return false;
    GiveFocusBack(pWnd);
    return true;
}

std::vector<HWND> wndimpl::DisableForModalBox(CWnd* box) {
    std::vector<HWND> disabled;
    const std::vector<CWnd*> tops = g_topLevels; // a window's WM_ENABLE may make or end windows
    for (CWnd* w : tops)
        if (Alive(w) && w != box && ((ImplOf(w)->style & WS_VISIBLE) || w == ImplOf(box)->owner) &&
            !(ImplOf(w)->style & WS_DISABLED) && !OwnedBy(w, box)) {
            disabled.push_back(w->m_hWnd);
            w->EnableWindow(FALSE);
        }
    return disabled;
}

void wndimpl::EnableAfterModalBox(const std::vector<HWND>& windows) {
    for (HWND h : windows)
        if (CWnd* w = Live(h))
            w->EnableWindow(TRUE);
}

CWnd* CWnd::GetLastActivePopup() const {
    if (!Alive(this))
        return nullptr;
    CWnd* self = const_cast<CWnd*>(this);
    for (HWND h : g_activated) {
        CWnd* w = Live(h);
        if (w == self)
            break;
        if (w && OwnedBy(w, self) && CanTakeActivation(w))
            return w;
    }
    return self;
}

void wndimpl::NoteShownAnew(CWnd* top) {
    if (!Alive(top))
        return;
    ImplOf(top)->opening = true;
    if (!HoldsFocus(top))
        ImplOf(top)->focusWithin = nullptr;
}

bool wndimpl::FocusComesBack(const CWnd* pWnd) {
    return Alive(pWnd) && g_focusComesBack == pWnd->m_hWnd;
}

bool wndimpl::ActivationOpens(const CWnd* top) {
    return Alive(top) && ImplOf(top)->opening;
}

void wndimpl::HandOnActivation(CWnd* leaving, bool tellLeaving) {
    if (!Alive(leaving) || (ImplOf(leaving)->style & WS_CHILD))
        return;
    if (g_active != leaving->m_hWnd) {
        if (HoldsFocus(leaving))
            ::SetFocus(nullptr);
        return;
    }
    if (!tellLeaving)
        g_active = nullptr;
    if (CWnd* heir = HeirOfActivation(leaving)) {
        // The desktop's keyboard follows: a hidden window's keys would otherwise fall to the root window.
        AskDesktopToActivate(heir);
        Activate(heir);
        return;
    }
    if (tellLeaving && Alive(leaving) && g_active == leaving->m_hWnd) {
        g_active = nullptr;
        Dispatch(leaving, WM_ACTIVATE, WA_INACTIVE, 0);
    }
    g_active = nullptr;
    if (Alive(leaving) && HoldsFocus(leaving))
        ::SetFocus(nullptr);
}

void wndimpl::ActivateAfterModal(HWND hOwner, HWND hActiveBefore) {
    // Back where the trader was: the window a menu's dialog was opened over keeps the figure half typed in it.
    if (CWnd* before = Live(hActiveBefore); before && before != Live(hOwner) && CanTakeActivation(before)) {
        before->SetActiveWindow();
        return;
    }
    CWnd* owner = Live(hOwner);
    if (!owner)
        return;
    // A hidden owner (a controller window never shown) cannot have the keys: they go where a window of its own
    // going away would hand them.
    CWnd* heir = CanTakeActivation(owner) ? owner : HeirOfActivation(owner);
    if (heir)
        heir->SetActiveWindow();
}

void wndimpl::ActivateForPress(CWnd* pressed, CWnd* clickFocus) {
    if (!Alive(pressed))
        return;
    // A press on a disabled control still activates its window (one disabled itself, under a modal box, is not):
    // the control takes no focus, and the keys stay inside that window.
    CWnd* top = pressed->GetTopLevelParent();
    if (!top || !EffectivelyEnabled(top) || (ImplOf(top)->exStyle & WS_EX_NOACTIVATE) || g_active == top->m_hWnd)
        return;
    if (!EffectivelyEnabled(pressed))
        clickFocus = nullptr;
    // The toolkit's active window follows too, so that the focus it gives a widget of the window is not held back
    // until some later activation, which would then take the focus from wherever the user has put it since.
    if (QWidget* widget = ImplOf(top)->widget; widget && !widget->isActiveWindow())
        AskDesktopToActivate(top);
    // As on the desktop, the window clicked into takes the focus once its top-level window is active; the window
    // that had the focus when it was left gets it back only when it is made active some other way.
    const HWND focusTarget =
        Alive(clickFocus) && clickFocus->GetTopLevelParent() == top ? clickFocus->m_hWnd : nullptr;
    const HWND outer = g_clickFocus;
    g_clickFocus = focusTarget;
    Activate(top, WA_CLICKACTIVE);
    g_clickFocus = outer;
    if (CWnd* target = Live(focusTarget); target && CWnd::GetFocus() != target && g_active == top->m_hWnd)
        target->SetFocus();
}

bool wndimpl::KeysStayWithModalBox(CWnd* pWnd) {
    CWnd* box = RunningModalBox();
    CWnd* top = Alive(pWnd) ? pWnd->GetTopLevelParent() : nullptr;
    if (!box || !top)
        return false;
    for (CWnd* w = top; Alive(w); w = ImplOf(w)->owner)
        if (w == box)
            return false;
    if (QWidget* widget = ImplOf(box)->widget; widget && !widget->isActiveWindow())
        AskDesktopToActivate(box);
    if (g_active != box->m_hWnd)
        Activate(box);
    CWnd* focus = Live(g_focus);
    if (!focus || focus->GetTopLevelParent() != box) {
        GiveFocusOnActivation(box, WA_ACTIVE);
        focus = Live(g_focus);
    }
    if (focus && focus->GetTopLevelParent() == box)
        if (QWidget* widget = ImplOf(focus)->widget)
            widget->setFocus(Qt::OtherFocusReason);
    return true;
}

bool wndimpl::InHiddenWindow(const CWnd* pWnd) {
    const CWnd* top = Alive(pWnd) ? pWnd->GetTopLevelParent() : nullptr;
    return top && !top->IsWindowVisible();
}

void wndimpl::KeysLeaveHiddenWindow(CWnd* hiddenTop) {
    if (!Alive(hiddenTop) || (g_active != hiddenTop->m_hWnd && !HoldsFocus(hiddenTop)))
        return;
    PlatformLog("the keys were found in a window that is not shown; they go to the shown window");
    if (g_active == hiddenTop->m_hWnd) {
        HandOnActivation(hiddenTop, true);
        return;
    }
    if (CWnd* active = Live(g_active); active && active->IsWindowVisible())
        GiveFocusOnActivation(active, WA_ACTIVE);
    if (Alive(hiddenTop) && HoldsFocus(hiddenTop))
        ::SetFocus(nullptr);
}

CWnd* wndimpl::FocusTopLevel() {
    CWnd* focus = Live(g_focus);
    return focus ? focus->GetTopLevelParent() : nullptr;
}

bool wndimpl::KeysWentToAnotherWindow(const CWnd* keysWereIn) {
    CWnd* now = FocusTopLevel();
    return now && now != keysWereIn;
}

bool wndimpl::ActivateForFocusHandedBack(CWnd* pWnd) {
    CWnd* top = Alive(pWnd) ? pWnd->GetTopLevelParent() : nullptr;
    if (!top || g_active == top->m_hWnd || !CanTakeActivation(top))
        return false;
    Activate(top);
    // The toolkit's focus follows the control that has the keys now, as a box's does.
    if (CWnd* focus = Live(g_focus); focus && focus != pWnd && focus->GetTopLevelParent() == top)
        if (QWidget* widget = ImplOf(focus)->widget)
            widget->setFocus(Qt::OtherFocusReason);
    return true;
}

CWnd* wndimpl::ClickFocusTarget() {
    return Live(g_clickFocus);
}

QWidget* wndimpl::ClickFocusWidget(QWidget* pressed) {
    for (QWidget* w = pressed; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

CWnd* wndimpl::WindowOfWidget(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* own = dynamic_cast<WndWidget*>(w))
            return Live(own->wnd ? own->wnd->m_hWnd : nullptr);
    return nullptr;
}

CWnd* wndimpl::LastFocusWithin(const CWnd* top) {
    if (!Alive(top))
        return nullptr;
    CWnd* w = Live(ImplOf(top)->focusWithin);
    return w && w->GetTopLevelParent() == top ? w : nullptr;
}

void wndimpl::SyncHostedWidgets(CWnd* pWnd) {
    if (!Alive(pWnd))
        return;
    const bool enabled = EffectivelyEnabled(pWnd);
    if (QWidget* host = ImplOf(pWnd)->widget)
        for (QObject* child : host->children()) {
            auto* hosted = qobject_cast<QWidget*>(child);
            if (!hosted || hosted->isWindow() || dynamic_cast<WndWidget*>(hosted) || hosted->isEnabled() == enabled)
                continue;
            // The toolkit would hand a disabled widget's focus on to the next widget of its window, and with it
            // the layer's focus: the focus is only taken away, as the window's is.
            QWidget* focus = hosted->window()->focusWidget();
            if (!enabled && focus && (focus == hosted || hosted->isAncestorOf(focus)))
                focus->clearFocus();
            hosted->setEnabled(enabled);
        }
    for (CWnd* child : ImplOf(pWnd)->children)
        if (ImplOf(child)->style & WS_CHILD)
            SyncHostedWidgets(child);
}

BOOL CWnd::SetForegroundWindow() {
    CWnd* top = GetTopLevelParent();
    if (!top)
        return FALSE;
    top->BringWindowToTop();
    // The program brought to the front (the tray, a second start): the window the trader worked in gets the keys.
    wndimpl::ActivateComingBack(top);
    return TRUE;
}

CWnd* CWnd::SetActiveWindow() {
    CWnd* old = Live(g_active);
    CWnd* top = GetTopLevelParent();
    if (top) {
        AskDesktopToActivate(top);
        Activate(top);
    }
    return old;
}

CWnd* CWnd::GetActiveWindow() {
    return Live(g_active);
}

// ---- input state ----

CWnd* CWnd::SetCapture() {
    if (!Alive(this))
        return nullptr;
    CWnd* old = Live(g_capture);
    if (old == this)
        return old;
    g_capture = m_hWnd;
    if (old) {
        if (ImplOf(old)->widget)
            ImplOf(old)->widget->releaseMouse(); // no-op when the desktop never grabbed
        Dispatch(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
    }
    if (Alive(this) && m_pImpl->widget && m_pImpl->widget->isVisible() && !OffscreenDesktop())
        m_pImpl->widget->grabMouse(); // the layer routes captured input itself; this is for the desktop
    return old;
}

CWnd* CWnd::GetCapture() {
    return Live(g_capture);
}

CWnd* CWnd::SetFocus() {
    // A window that takes no input takes no focus either (it or a parent disabled), as on the desktop.
    if (!Alive(this) || !EffectivelyEnabled(this))
        return nullptr;
    CWnd* old = Live(g_focus);
    if (old == this)
        return old;
    g_focus = m_hWnd;
    if (CWnd* top = GetTopLevelParent(); top && top != this)
        ImplOf(top)->focusWithin = m_hWnd;
    if (old)
        Dispatch(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(m_hWnd), 0);
    if (Live(g_focus) == this) {
        if (m_pImpl->widget)
            m_pImpl->widget->setFocus(Qt::OtherFocusReason);
        Dispatch(this, WM_SETFOCUS, reinterpret_cast<WPARAM>(old ? old->m_hWnd : nullptr), 0);
    }
    return old;
}

CWnd* CWnd::GetFocus() {
    return Live(g_focus);
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    if (!Alive(this))
        return FALSE;
    const BOOL wasDisabled = (m_pImpl->style & WS_DISABLED) ? TRUE : FALSE;
    if (bEnable == !wasDisabled)
        return wasDisabled;
    if (bEnable)
        m_pImpl->style &= ~WS_DISABLED;
    else {
        m_pImpl->style |= WS_DISABLED;
        // The focus is lost when it is in this window or in one of its child windows, as on the desktop.
        if (CWnd* focus = Live(g_focus); focus && (focus == this || IsChild(focus)))
            ::SetFocus(nullptr);
        if (g_capture == m_hWnd)
            ::ReleaseCapture();
    }
    wndimpl::SyncHostedWidgets(this);
    if (Alive(this))
        Dispatch(this, WM_ENABLE, bEnable, 0);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return Alive(this) && !(m_pImpl->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
    CWnd* w = Live(hWnd);
    return w ? w->IsWindowEnabled() : FALSE;
}
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    CWnd* w = Live(hWnd);
    return w ? w->EnableWindow(bEnable) : FALSE;
}

BOOL SetForegroundWindow(HWND hWnd) {
    CWnd* w = Live(hWnd);
    return w ? w->SetForegroundWindow() : FALSE;
}
HWND GetForegroundWindow() {
    return Live(g_active) ? g_active : nullptr;
}
HWND SetActiveWindow(HWND hWnd) {
    CWnd* w = Live(hWnd);
    CWnd* old = w ? w->SetActiveWindow() : nullptr;
    return old ? old->m_hWnd : nullptr;
}
HWND GetActiveWindow() {
    return Live(g_active) ? g_active : nullptr;
}

HWND SetCapture(HWND hWnd) {
    CWnd* w = Live(hWnd);
    CWnd* old = w ? w->SetCapture() : nullptr;
    return old ? old->m_hWnd : nullptr;
}
BOOL ReleaseCapture() {
    CWnd* old = Live(g_capture);
    g_capture = nullptr;
    if (old) {
        if (ImplOf(old)->widget)
            ImplOf(old)->widget->releaseMouse(); // no-op when the desktop never grabbed
        Dispatch(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}
HWND GetCapture() {
    return Live(g_capture) ? g_capture : nullptr;
}
HWND SetFocus(HWND hWnd) {
    CWnd* w = Live(hWnd);
    if (w) {
        CWnd* old = w->SetFocus();
        return old ? old->m_hWnd : nullptr;
    }
    CWnd* old = Live(g_focus);
    g_focus = nullptr;
    if (old)
        Dispatch(old, WM_KILLFOCUS, 0, 0);
    return old ? old->m_hWnd : nullptr;
}
HWND GetFocus() {
    return Live(g_focus) ? g_focus : nullptr;
}
HWND SetFocusBack(HWND hWnd) {
    CWnd* w = Live(hWnd);
    CWnd* old = Live(g_focus);
    if (w && w != old && EffectivelyEnabled(w))
        GiveFocusBack(w);
    return old ? old->m_hWnd : nullptr;
}
