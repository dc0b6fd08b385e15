// Mouse and keyboard input: the widget's events turned into messages, caption drags, hover tracking, synthetic input.

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <vector>

#include "platform/wnd/SyntheticInput.h"
#include "platform/wnd/WndParts.h"

namespace {

// A press a modal box ended while its button was still held: that button's release reaches no window.
bool g_pressCancelled = false;

constexpr Qt::MouseButtons kPressButtons = Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;

void DeliverMouse(CWnd* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers mods, POINT screen);

UINT MouseKeyFlags(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
    UINT f = 0;
    if (b & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (b & Qt::RightButton)
        f |= MK_RBUTTON;
    if (b & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (m & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (m & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

void DeliverKey(CWnd* source, QKeyEvent* ke) {
    // The keys found in a window that is not shown go to the window the trader sees before this key does.
    if (CWnd* focus = Live(g_focus); focus && ke->type() == QEvent::KeyPress && wndimpl::InHiddenWindow(focus))
        wndimpl::KeysLeaveHiddenWindow(focus->GetTopLevelParent());
    CWnd* target = Live(g_focus);
    if (!target)
        target = source;
    // The focus left in a window whose parent was disabled since: it takes no keys until the parent is enabled
    // (the keyboard's state still follows them).
    const bool takesKeys = EffectivelyEnabled(target);
    const HWND th = target->m_hWnd;
    auto still = [&] { return Live(th) == target; }; // handlers may destroy the window
    wndimpl::NoteModifiers(ke->modifiers() & Qt::ShiftModifier, ke->modifiers() & Qt::ControlModifier,
                           ke->modifiers() & Qt::AltModifier);
    const bool down = ke->type() == QEvent::KeyPress;
    UINT vk = wndimpl::VirtualKeyFromQt(ke->key(), ke->nativeVirtualKey(), ke->modifiers() & Qt::KeypadModifier);
    const bool alt = ke->modifiers() & Qt::AltModifier;
    if (vk) {
        SHORT before = GetKeyState(static_cast<int>(vk));
        wndimpl::NoteKey(vk, down);
        if (!takesKeys)
            return;
        UINT scan = wndimpl::ScanCodeOf(vk);
        LPARAM lp = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
        if (scan & 0x100)
            lp |= LPARAM(1) << 24;
        if (alt)
            lp |= LPARAM(1) << 29;
        if (!down)
            lp |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
        else if (before < 0)
            lp |= LPARAM(1) << 30;
        UINT msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        MSG m{th, msg, vk, lp, wndimpl::MessageClock(), g_cursor};
        const CWnd* keysWereIn = wndimpl::FocusTopLevel();
        wndimpl::PushCurrentMessage(m);
        const bool consumed =
            wndimpl::PreTranslateQueuedMessage(&m) || wndimpl::KeysWentToAnotherWindow(keysWereIn);
        if (!consumed && still())
            Dispatch(target, msg, vk, lp);
        wndimpl::PopCurrentMessage();
        if (consumed)
            return;
    }
    if (!takesKeys || !down || !still())
        return;
    const QString text = ke->text();
    for (QChar c : text) {
        if (!still())
            break;
        DispatchAsQueued(target, alt ? WM_SYSCHAR : WM_CHAR, c.unicode(), 1);
    }
}

} // namespace

bool WndWidget::event(QEvent* e) {
    if (!wnd)
        return QWidget::event(e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->spontaneous())
            wndimpl::SetSyntheticCursorPos(nullptr);
        QPoint g = me->globalPosition().toPoint();
        DeliverMouse(wnd, e->type(), me->button(), me->buttons(), me->modifiers(), POINT{g.x(), g.y()});
        return true;
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(e);
        QPoint g = we->globalPosition().toPoint();
        g_cursor = POINT{g.x(), g.y()};
        int delta = we->angleDelta().y();
        if (delta == 0)
            return true;
        // Over a window that takes no input (a disabled control, whose widget passed it on), the wheel goes to the
        // nearest window around it that does, as a click does; none in a disabled top-level window.
        CWnd* target = Live(g_capture) ? Live(g_capture) : wnd;
        while (target && !EffectivelyEnabled(target))
            target = IsTopLevel(target) ? nullptr : ImplOf(target)->parent;
        if (!target)
            return true;
        WPARAM wp = MAKEWPARAM(MouseKeyFlags(we->buttons(), we->modifiers()), static_cast<WORD>(delta));
        DispatchAsQueued(target, WM_MOUSEWHEEL, wp, MAKELPARAM(static_cast<WORD>(g.x()), static_cast<WORD>(g.y())));
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // A key a control handed to its editor and the editor ignored: the control dropped it.
        if (!wndimpl::InControlKeyDelivery())
            DeliverKey(wnd, static_cast<QKeyEvent*>(e));
        return true;
    case QEvent::Leave: {
        CWnd::Impl* d = ImplOf(wnd);
        if (g_hover == wnd->m_hWnd)
            g_hover = nullptr;
        if (d->trackLeave) {
            d->trackLeave = false;
            ::PostMessage(wnd->m_hWnd, WM_MOUSELEAVE, 0, 0);
        }
        return true;
    }
    case QEvent::WindowActivate:
        if (IsTopLevel(wnd))
            wndimpl::StaleDesktopActivation(wnd);
        return QWidget::event(e);
    case QEvent::Close: // the desktop's close box: the system command, whose default is WM_CLOSE
        e->ignore();
        Dispatch(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    case QEvent::Resize:
    case QEvent::Move:
        if (wnd && IsTopLevel(wnd) && !ImplOf(wnd)->destroying) {
            // A change made by the desktop (the user resizing or moving the frame).
            CRect now = FromQRect(geometry());
            CWnd::Impl* d = ImplOf(wnd);
            if (now != d->rc && isVisible())
                wnd->MoveWindow(now.left, now.top, now.Width(), now.Height(), TRUE);
        }
        return QWidget::event(e);
    default:
        return QWidget::event(e);
    }
}

void WndWidget::inputMethodEvent(QInputMethodEvent* e) {
    if (!wnd)
        return;
    CWnd* target = Live(g_focus) ? Live(g_focus) : wnd;
    e->accept();
    if (!EffectivelyEnabled(target))
        return;
    const HWND th = target->m_hWnd;
    const QString text = e->commitString();
    for (QChar c : text) {
        if (Live(th) != target)
            break;
        DispatchAsQueued(target, WM_IME_CHAR, c.unicode(), 1);
    }
}

namespace wndparts {

void EndMove() {
    g_move = MoveState{};
}

} // namespace wndparts

namespace {

void TrackHover(CWnd* target) {
    if (g_hover == target->m_hWnd)
        return;
    if (CWnd* old = Live(g_hover)) {
        CWnd::Impl* od = ImplOf(old);
        if (od->trackLeave) {
            od->trackLeave = false;
            ::PostMessage(old->m_hWnd, WM_MOUSELEAVE, 0, 0);
        }
    }
    g_hover = target->m_hWnd;
}

// A window whose class does not take double clicks gets a second button-down instead.
UINT ClickMessageFor(const CWnd* w, UINT message) {
    const bool dbl = message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
    return dbl && !(ImplOf(w)->classStyle & CS_DBLCLKS) ? message - 2 : message; // the button-down
}

void DeliverMouse(CWnd* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers mods, POINT screen) {
    wndimpl::NoteButtons(buttons & Qt::LeftButton, buttons & Qt::RightButton, buttons & Qt::MiddleButton);
    wndimpl::NoteModifiers(mods & Qt::ShiftModifier, mods & Qt::ControlModifier, mods & Qt::AltModifier);
    const bool stillPointer = g_cursor.x == screen.x && g_cursor.y == screen.y;

    if (g_pressCancelled) {
        const bool held = buttons & kPressButtons;
        if (type == QEvent::MouseButtonRelease) {
            // The release of a press a box ended: no window hears it. A window that took the capture since (the
            // press's own handler ran the box, then took it) ends its press too, and the button's grab is gone.
            if (!held) {
                g_pressCancelled = false;
                g_pressed = nullptr;
                if (CWnd* capture = Live(g_capture)) {
                    Dispatch(capture, WM_CANCELMODE, 0, 0);
                    if (Live(g_capture))
                        ::ReleaseCapture();
                }
            }
            g_cursor = screen;
            return;
        }
        // A new press, or a move with no button held (the release went to another program): the cancelled press is
        // over.
        if (type != QEvent::MouseMove || !held)
            g_pressCancelled = false;
    }

    if (g_move.hwnd) { // a caption drag: the window follows the mouse until the button goes up
        CWnd* mw = Live(g_move.hwnd);
        if (mw && type == QEvent::MouseMove && (buttons & Qt::LeftButton)) {
            g_cursor = screen;
            const int dx = screen.x - g_move.startCursor.x, dy = screen.y - g_move.startCursor.y;
            RECT proposed{};
            if (const UINT edge = g_move.sizeEdge) {
                // An edge drag: the dragged edges follow the mouse; the window is asked first (WM_SIZING).
                proposed = g_move.startRect;
                if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
                    proposed.left += dx;
                if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT)
                    proposed.right += dx;
                if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
                    proposed.top += dy;
                if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT)
                    proposed.bottom += dy;
                Dispatch(mw, WM_SIZING, edge, reinterpret_cast<LPARAM>(&proposed));
            } else {
                // The window is asked first (WM_MOVING) and may change the proposed rectangle, its size too.
                const CRect& now = ImplOf(mw)->rc;
                proposed = RECT{g_move.startPos.x + dx, g_move.startPos.y + dy, 0, 0};
                proposed.right = proposed.left + now.Width();
                proposed.bottom = proposed.top + now.Height();
                Dispatch(mw, WM_MOVING, 0, reinterpret_cast<LPARAM>(&proposed));
            }
            if (Live(g_move.hwnd) == mw)
                mw->SetWindowPos(nullptr, proposed.left, proposed.top, proposed.right - proposed.left,
                                 proposed.bottom - proposed.top, SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        }
        if (mw)
            Dispatch(mw, WM_EXITSIZEMOVE, 0, 0);
        EndMove();
        g_pressed = nullptr;
        if (type == QEvent::MouseButtonRelease) {
            g_cursor = screen;
            return;
        }
    }

    UINT base = 0;
    switch (button) {
    case Qt::LeftButton:
        base = WM_LBUTTONDOWN;
        break;
    case Qt::RightButton:
        base = WM_RBUTTONDOWN;
        break;
    case Qt::MiddleButton:
        base = WM_MBUTTONDOWN;
        break;
    default:
        break;
    }
    UINT clientMsg = WM_MOUSEMOVE;
    if (type != QEvent::MouseMove) {
        if (!base)
            return;
        clientMsg = base + (type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseButtonRelease ? 1 : 2);
    }
    const UINT flags = MouseKeyFlags(buttons, mods);

    CWnd* capture = Live(g_capture);
    if (capture) {
        // The release ends the press's hold on the mouse also when the capture takes it: else the next moves go
        // to the window pressed before (hidden or elsewhere by then) instead of the one under the pointer.
        if (type == QEvent::MouseButtonRelease && !(buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)))
            g_pressed = nullptr;
        wndimpl::ClampToCursorClip(screen);
        g_cursor = screen;
        POINT c = screen;
        capture->ScreenToClient(&c);
        DispatchAsQueued(capture, ClickMessageFor(capture, clientMsg), flags,
                         MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
        return;
    }
    g_cursor = screen;

    // A pressed button keeps the mouse with the window that got the press (as the system's implicit grab), only while
    // a button is held: a press whose release another window took (a menu or a dialog run from the press) has ended
    // with the first move without one, else the moves would go on to the pressed window instead of the one under the
    // pointer.
    if (type == QEvent::MouseMove && !(buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)))
        g_pressed = nullptr;
    CWnd* target = w;
    if (CWnd* pressed = Live(g_pressed); pressed && type != QEvent::MouseButtonPress)
        target = pressed;
    if (!EffectivelyEnabled(target)) {
        if (type == QEvent::MouseButtonPress)
            wndimpl::ActivateForPress(target);
        return;
    }
    LPARAM screenLp = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
    // A handler may destroy (and delete) its window: after each call the window is looked up again by handle.
    HWND th = target->m_hWnd;
    auto still = [&] { return Live(th) == target; };
    LRESULT hit = Dispatch(target, WM_NCHITTEST, 0, screenLp);
    while (hit == HTTRANSPARENT && still() && (ImplOf(target)->style & WS_CHILD) && ImplOf(target)->parent) {
        target = ImplOf(target)->parent;
        th = target->m_hWnd;
        hit = Dispatch(target, WM_NCHITTEST, 0, screenLp);
    }
    if (!still())
        return;
    if (type == QEvent::MouseButtonPress)
        g_pressed = th;
    else if (type == QEvent::MouseButtonRelease && !(buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)))
        g_pressed = nullptr;

    if (type == QEvent::MouseMove)
        TrackHover(target);
    if (type == QEvent::MouseButtonPress && stillPointer && g_hover != th && hit == HTCLIENT) {
        // A window that came under a still pointer (shown or laid out there: a ticket opened again where its check
        // box was clicked) has seen no move of it. As the desktop tells a window newly under the cursor with a move,
        // it hears of the pointer before the press, so a control that completes a click only while it shows the
        // pointer over it (the skinned buttons and check boxes) takes the click.
        TrackHover(target);
        POINT c = screen;
        target->ScreenToClient(&c);
        DispatchAsQueued(target, WM_MOUSEMOVE, MouseKeyFlags(buttons & ~button, mods),
                         MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
        if (!still())
            return;
    }
    if (type == QEvent::MouseButtonPress) {
        wndimpl::ActivateForPress(target);
        if (!still())
            return;
    }
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress) {
        Dispatch(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(th),
                 MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(clientMsg)));
        if (!still())
            return;
    }
    clientMsg = ClickMessageFor(target, clientMsg);
    if (hit == HTCLIENT) {
        POINT c = screen;
        target->ScreenToClient(&c);
        DispatchAsQueued(target, clientMsg, flags, MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
    } else if (hit != HTNOWHERE && hit != HTERROR) {
        UINT ncMsg = clientMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        DispatchAsQueued(target, ncMsg, static_cast<WPARAM>(hit), screenLp);
    }
}

} // namespace

void wndimpl::CancelModes() {
    // The windows that may hold a press: the capture's and the pressed one's first, then every window that shows.
    std::vector<HWND> windows;
    const auto note = [&windows](HWND h) {
        if (h && std::find(windows.begin(), windows.end(), h) == windows.end())
            windows.push_back(h);
    };
    note(Live(g_capture) ? g_capture : nullptr);
    note(Live(g_pressed) ? g_pressed : nullptr);
    std::vector<CWnd*> family;
    for (CWnd* top : g_topLevels)
        if (Alive(top) && (ImplOf(top)->style & WS_VISIBLE))
            family.push_back(top);
    for (std::size_t i = 0; i < family.size(); ++i) {
        note(family[i]->m_hWnd);
        for (CWnd* child : ImplOf(family[i])->children)
            if (ImplOf(child)->style & WS_CHILD)
                family.push_back(child);
    }
    for (HWND h : windows)
        if (CWnd* w = Live(h)) // a handler may destroy windows
            Dispatch(w, WM_CANCELMODE, 0, 0);
    if (Live(g_capture))
        ::ReleaseCapture();
    if (CWnd* mover = Live(g_move.hwnd))
        Dispatch(mover, WM_EXITSIZEMOVE, 0, 0);
    EndMove();
    g_pressed = nullptr;
    // The toolkit's state counts the desktop's own buttons, the keyboard's state those of synthetic input too.
    g_pressCancelled = (QGuiApplication::mouseButtons() & kPressButtons) || GetKeyState(VK_LBUTTON) < 0 ||
                       GetKeyState(VK_RBUTTON) < 0 || GetKeyState(VK_MBUTTON) < 0;
}

void wndimpl::EndToolkitPress(QWidget* widget) {
    if (!widget)
        return;
    QList<QAbstractButton*> buttons = widget->findChildren<QAbstractButton*>();
    if (auto* self = qobject_cast<QAbstractButton*>(widget))
        buttons.prepend(self);
    for (QAbstractButton* button : buttons) {
        // Up, it takes a release as the end of its press without a click; the release is its alone, not passed on to
        // the windows around it. The pointer's own release then finds the press over.
        button->setDown(false);
        const bool kept = button->testAttribute(Qt::WA_NoMousePropagation);
        button->setAttribute(Qt::WA_NoMousePropagation);
        const QPointF outside(-1, -1);
        QMouseEvent release(QEvent::MouseButtonRelease, outside, button->mapToGlobal(outside), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &release);
        button->setAttribute(Qt::WA_NoMousePropagation, kept);
    }
}

void CWnd::OnCancelMode() {
    const HWND self = m_hWnd;
    DefWindowProc(WM_CANCELMODE, 0, 0);
    if (Live(self) == this && g_capture == self)
        ::ReleaseCapture();
}

CWnd* wndimpl::HoverWindow() {
    return Live(g_hover);
}
void wndimpl::SetLastCursorPos(POINT pt) {
    g_cursor = pt;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT lpEventTrack) {
    if (!lpEventTrack)
        return FALSE;
    CWnd* w = Live(lpEventTrack->hwndTrack);
    if (!w)
        return FALSE;
    CWnd::Impl* d = ImplOf(w);
    const bool cancel = lpEventTrack->dwFlags & TME_CANCEL;
    if (lpEventTrack->dwFlags & TME_LEAVE) {
        d->trackLeave = !cancel;
        // Asked while the mouse is elsewhere: the leave comes at once, as on Windows.
        if (!cancel && g_hover != w->m_hWnd && g_capture != w->m_hWnd) {
            d->trackLeave = false;
            ::PostMessage(w->m_hWnd, WM_MOUSELEAVE, 0, 0);
        }
    }
    return TRUE;
}

// ---- synthetic input and window pictures ----

BOOL SimulateMouseInput(UINT message, POINT ptScreen, UINT nFlags) {
    static Qt::MouseButtons held;
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    switch (message) {
    case WM_MOUSEMOVE:
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        type = QEvent::MouseButtonPress;
        button = message == WM_LBUTTONDOWN ? Qt::LeftButton : Qt::RightButton;
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        type = QEvent::MouseButtonRelease;
        button = message == WM_LBUTTONUP ? Qt::LeftButton : Qt::RightButton;
        break;
    case WM_LBUTTONDBLCLK:
        type = QEvent::MouseButtonDblClick;
        button = Qt::LeftButton;
        break;
    case WM_MOUSEWHEEL:
        type = QEvent::Wheel;
        break;
    default:
        return FALSE;
    }
    // The window that gets it: a caption drag's, the capture's, the pressed one's (a move only while a button is held),
    // else the one under it.
    CWnd* w = Live(g_move.hwnd);
    if (!w)
        w = Live(g_capture);
    if (!w && type != QEvent::MouseButtonPress && (type != QEvent::MouseMove || held))
        w = Live(g_pressed);
    if (!w)
        w = CWnd::WindowFromPoint(ptScreen);
    if (!w || !ImplOf(w)->widget)
        return FALSE;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        held |= button;
    else if (type == QEvent::MouseButtonRelease)
        held &= ~Qt::MouseButtons(button);
    Qt::KeyboardModifiers mods;
    if (nFlags & MK_SHIFT)
        mods |= Qt::ShiftModifier;
    if (nFlags & MK_CONTROL)
        mods |= Qt::ControlModifier;
    QWidget* widget = ImplOf(w)->widget;
    const QPointF global(ptScreen.x, ptScreen.y);
    wndimpl::SetSyntheticCursorPos(&ptScreen);
    if (type == QEvent::Wheel) {
        // As the desktop turns it: to the widget under the pointer (a control's editor), which passes on what it
        // does not use.
        QWidget* under = widget->childAt(widget->mapFromGlobal(global).toPoint());
        QWidget* receiver = under ? under : widget;
        const QPoint notches(0, GET_WHEEL_DELTA_WPARAM(nFlags));
        QWheelEvent wheel(receiver->mapFromGlobal(global), global, QPoint(), notches, held, mods, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(receiver, &wheel);
        return TRUE;
    }
    QMouseEvent ev(type, widget->mapFromGlobal(global), global, button, held, mods);
    // A press activates the top-level window and gives the focus as a desktop click does (Qt does so only for the
    // desktop's own events): to the first enabled window, from the one under the pointer up to its top-level
    // window, that takes focus by click. The control that holds that widget takes the layer's focus at once: Qt
    // tells a widget of a window it does not yet see active of its focus only later.
    if (type == QEvent::MouseButtonPress && !Live(g_capture)) {
        const HWND pressed = w->m_hWnd;
        QWidget* under = widget->childAt(widget->mapFromGlobal(global).toPoint());
        QWidget* taker = wndimpl::ClickFocusWidget(under ? under : widget);
        CWnd* control = taker ? wndimpl::WindowOfWidget(taker) : nullptr;
        const HWND hControl = control ? control->m_hWnd : nullptr;
        wndimpl::ActivateForPress(w, control);
        if (Live(pressed) != w || (control && Live(hControl) != control)) // the widget went with its window
            return TRUE;
        if (taker) {
            if (control && CWnd::GetFocus() != control)
                control->SetFocus();
            if (Live(pressed) != w || (control && Live(hControl) != control))
                return TRUE;
            taker->setFocus(Qt::MouseFocusReason);
        }
    }
    QApplication::sendEvent(widget, &ev);
    return TRUE;
}

BOOL SimulateKeyInput(UINT nVirtKey, BOOL bDown, UINT nFlags) {
    const wndimpl::TypedKey key = wndimpl::TypedKeyOf(nVirtKey, nFlags & MK_SHIFT);
    CWnd* w = Live(g_focus) ? Live(g_focus) : Live(g_active);
    if (!key.qtKey || !w || !ImplOf(w)->widget)
        return FALSE;
    Qt::KeyboardModifiers mods;
    if (nFlags & MK_SHIFT)
        mods |= Qt::ShiftModifier;
    if (nFlags & MK_CONTROL)
        mods |= Qt::ControlModifier;
    if (key.keypad)
        mods |= Qt::KeypadModifier;
    QString text;
    if (bDown && !(nFlags & MK_CONTROL) && key.ch)
        text = QChar(key.ch);
    QKeyEvent ev(bDown ? QEvent::KeyPress : QEvent::KeyRelease, key.qtKey, mods, text);
    QApplication::sendEvent(ImplOf(w)->widget, &ev);
    return TRUE;
}
