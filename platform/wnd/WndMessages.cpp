// The window procedure: messages to the virtual handlers, the default procedure, pre-translation of queued
// messages and command routing.

#include <QIcon>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "platform/DC.h"
#include "platform/WinApp.h"
#include "platform/wnd/WndParts.h"

namespace {

// The arguments of one call of a window procedure. Default() reads them back, which is how a base
// handler can run the default procedure although it drops its own parameters.
struct CurrentMessage {
    CWnd* wnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// A stack, because messages nest: Alt+F4 runs WM_SYSKEYDOWN, inside it WM_SYSCOMMAND, inside that
// WM_CLOSE. The last entry belongs to the innermost call.
std::vector<CurrentMessage> g_current;

bool IsKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR || message == WM_SYSKEYDOWN ||
           message == WM_SYSKEYUP || message == WM_SYSCHAR;
}

// The WMSZ_ edge of a sizing hit code (HTLEFT .. HTBOTTOMRIGHT), 0 for any other.
UINT SizingEdgeOf(WPARAM hit) {
    // Works by offset because both code ranges list the edges in the same order: HTBOTTOMRIGHT
    // (17) gives 17 - 10 + 1 = 8, WMSZ_BOTTOMRIGHT. WMSZ_LEFT is 1, so 0 stays free to mean no
    // edge.
    return hit >= static_cast<WPARAM>(HTLEFT) && hit <= static_cast<WPARAM>(HTBOTTOMRIGHT)
               ? static_cast<UINT>(hit - HTLEFT) + WMSZ_LEFT
               : 0;
}

} // namespace

namespace wndparts {

// Goes straight to the window procedure without pre-translation, for messages sent rather than
// queued. w must not be null.
LRESULT Dispatch(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam) {
    return wndimpl::CallWindowProcOf(w, message, wParam, lParam);
}

// A message that Windows would take from the queue: the application's pre-translation sees it first.
void DispatchAsQueued(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam) {
    // Read while w is known to exist. After the pre-translation w is compared as a pointer and
    // dereferenced only if its handle still leads to it.
    const HWND h = w->m_hWnd;
    MSG msg{h, message, wParam, lParam, wndimpl::MessageClock(), g_cursor};
    // Stays pushed during both the pre-translation and the dispatch; no path may return before the
    // matching pop below.
    wndimpl::PushCurrentMessage(msg);
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE)
        wndimpl::RelayToSubclassingTips(msg);
    // The pre-translation may destroy (and delete) the window: it is looked up again by handle.
    if (!wndimpl::PreTranslateQueuedMessage(&msg) && Live(h) == w)
        Dispatch(w, message, wParam, lParam);
    wndimpl::PopCurrentMessage();
}

} // namespace wndparts

// Records the message for Default() while the window procedure runs. pWnd is not touched after
// WindowProc returns, so a handler may delete its own window. Calling WindowProc directly instead
// would leave Default() with no entry, or with that of an outer message.
LRESULT wndimpl::CallWindowProcOf(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    g_current.push_back(CurrentMessage{pWnd, message, wParam, lParam});
    LRESULT r = pWnd->WindowProc(message, wParam, lParam);
    g_current.pop_back();
    return r;
}

// TRUE means the message is used up and DispatchAsQueued must not deliver it.
BOOL wndimpl::PreTranslateQueuedMessage(MSG* pMsg) {
    // A window that is not shown never holds the keys: a key for a window whose top-level window is hidden is neither
    // pre-translated nor delivered, so a hidden dialog takes no Enter, Esc or character and sends nothing. (The rest
    // of a key whose press hid the window, its character or release, ends here too, and so does a key the program
    // posts to a hidden window.)
    if (CWnd* target = IsKeyMessage(pMsg->message) ? Live(pMsg->hwnd) : nullptr; target && InHiddenWindow(target)) {
        // The focus moves on, but this key is swallowed rather than redirected: the window that
        // receives the keys sees only what is typed next.
        KeysLeaveHiddenWindow(target->GetTopLevelParent());
        return TRUE;
    }
    if (CWinApp* app = AfxGetApp())
        return app->PreTranslateMessage(pMsg);
    // Without an application object the walk runs here; the null stop handle lets it climb from
    // the target to its top-level window.
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

// ---- CCmdTarget / CCmdUI ----

BOOL CCmdTarget::OnCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*) {
    // The end of command routing: FALSE makes DoUpdate look for a command handler and makes
    // WM_COMMAND fall through to DefWindowProc.
    return FALSE;
}

void CCmdUI::Enable(BOOL bOn) {
    m_nEnabledState = bOn ? 1 : 0;
    // Set for Enable(TRUE) as well as Enable(FALSE): it records that a decision was made, so
    // DoUpdate does not replace it with its own.
    m_bEnableChanged = TRUE;
    if (m_pOther && m_pOther->m_hWnd)
        m_pOther->EnableWindow(bOn);
}

void CCmdUI::SetCheck(int nCheck) {
    // Records the state without touching m_pOther, unlike Enable and SetText, which also change
    // the control.
    m_nCheckState = nCheck;
}

void CCmdUI::SetRadio(BOOL bOn) {
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR lpszText) {
    m_bTextSet = TRUE;
    m_strText = lpszText ? CString(lpszText) : CString();
    if (m_pOther && m_pOther->m_hWnd)
        m_pOther->SetWindowText(lpszText);
}

// Asks the target to update the item, then, if nobody handled that or decided the enabled state,
// enables it according to whether its command has a handler. An item with a command handler but no
// update handler therefore ends enabled; one with neither ends disabled.
BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    if (!pTarget)
        return FALSE;
    // Cleared on entry because the same object may be used for several items; a flag left from the
    // previous one would suppress the automatic disabling.
    m_bEnableChanged = FALSE;
    m_bContinueRouting = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // A handler that asks for routing to continue counts as not having handled the item, yet an
    // Enable it made still stands through m_bEnableChanged.
    if (handled && m_bContinueRouting)
        handled = FALSE;
    if (!handled && bDisableIfNoHndler && !m_bEnableChanged) {
        // A non-null info turns the second call into a question whether a handler exists;
        // OnCommand passes null there when the command is to run.
        AFX_CMDHANDLERINFO info{nullptr};
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info) ? TRUE : FALSE);
    }
    // The probe does not change this result: it stays FALSE even when a command handler was found
    // and the item enabled.
    return handled;
}

// ---- messages ----

LRESULT CWnd::Default() {
    // Outside a message, or while the innermost one belongs to another window, there is nothing to
    // repeat and the answer is 0.
    if (g_current.empty() || g_current.back().wnd != this)
        return 0;
    const CurrentMessage& m = g_current.back();
    // The original arguments are used, so a handler cannot alter the default action by passing
    // changed values to its base. They are copied into the call, so nested messages that make
    // g_current grow and move its entries do no harm.
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

// Unpacks the message for its virtual handler. A handler that is not overridden calls Default(),
// which leads to DefWindowProc with the same arguments; an override chooses whether and when to
// call its base. Cases that return 0 after a void handler discard what the default procedure
// answered.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The coordinates are signed: a low word of 0xFFFB is x = -5, as happens left of the origin.
    // Called only in the cases whose lParam holds a position.
    auto pt = [&] { return CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); };
    const UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_CREATE:
        return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
    case WM_DESTROY:
        OnDestroy();
        return 0;
    case WM_NCDESTROY:
        OnNcDestroy();
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_ERASEBKGND:
        return OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
    case WM_SIZE:
        OnSize(flags, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
        return 0;
    case WM_MOVE:
        // The casts keep the sign: x = -8 arrives as 65528 in the low word and becomes -8 again.
        OnMove(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
        return 0;
    case WM_SHOWWINDOW:
        OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(flags, pt());
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp(flags, pt());
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(flags, pt());
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(flags, pt());
        return 0;
    case WM_RBUTTONUP:
        OnRButtonUp(flags, pt());
        return 0;
    case WM_RBUTTONDBLCLK:
        OnRButtonDblClk(flags, pt());
        return 0;
    case WM_MBUTTONDOWN:
        OnMButtonDown(flags, pt());
        return 0;
    case WM_MBUTTONUP:
        OnMButtonUp(flags, pt());
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(flags, pt());
        return 0;
    case WM_MOUSELEAVE:
        OnMouseLeave();
        return 0;
    case WM_MOUSEWHEEL:
        // The low word holds the keys and the signed high word the rotation, so 0xFF88 is -120,
        // one notch towards the user.
        return OnMouseWheel(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam), pt());
    case WM_TIMER:
        OnTimer(static_cast<UINT_PTR>(wParam));
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(flags, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_KEYUP:
        OnKeyUp(flags, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_CHAR:
        OnChar(flags, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_SYSKEYDOWN:
        OnSysKeyDown(flags, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_SYSKEYUP:
        OnSysKeyUp(flags, LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_SETCURSOR:
        return OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
    case WM_SETFOCUS:
        OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_KILLFOCUS:
        OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
        return 0;
    case WM_ENABLE:
        OnEnable(static_cast<BOOL>(wParam));
        return 0;
    case WM_ACTIVATE:
        // The minimised flag sits in the high word of wParam and goes last, after the other window
        // from lParam.
        OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
        return 0;
    case WM_NCHITTEST:
        return OnNcHitTest(pt());
    case WM_NCLBUTTONDOWN:
        OnNcLButtonDown(flags, pt());
        return 0;
    case WM_NCLBUTTONUP:
        OnNcLButtonUp(flags, pt());
        return 0;
    case WM_NCLBUTTONDBLCLK:
        OnNcLButtonDblClk(flags, pt());
        return 0;
    case WM_NCMOUSEMOVE:
        OnNcMouseMove(flags, pt());
        return 0;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam)));
        return 0;
    case WM_CANCELMODE:
        OnCancelMode();
        return 0;
    case WM_HSCROLL:
        // The position is sign-extended before it becomes the handler's UINT: -5 survives a cast
        // back to int, where a plain HIWORD would give 65531.
        OnHScroll(LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)),
                  reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        return 0;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)),
                  reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
        return 0;
    case WM_SYSCOMMAND:
        OnSysCommand(flags, lParam);
        return 0;
    case WM_GETMINMAXINFO:
        OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
        return 0;
    case WM_COMMAND: {
        // A control's notification is offered to the control first (reflection).
        if (lParam) {
            // A non-zero lParam is the sending control; menus and accelerators send 0. If the
            // control takes its notification, OnCommand does not see it, and r is the answer. The
            // test against this keeps a window from reflecting a message to itself.
            LRESULT r = 0;
            CWnd* ctl = FromHandle(reinterpret_cast<HWND>(lParam));
            if (ctl && ctl != this && ctl->OnChildNotify(message, wParam, lParam, &r))
                return r;
        }
        return OnCommand(wParam, lParam) ? 0 : DefWindowProc(message, wParam, lParam);
    }
    case WM_NOTIFY: {
        LRESULT r = 0;
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr) {
            CWnd* ctl = FromHandle(hdr->hwndFrom);
            if (ctl && ctl != this && ctl->OnChildNotify(message, wParam, lParam, &r))
                return r;
        }
        // Reached when the control declined or there is no header, so an override of OnNotify must
        // be ready for a null lParam.
        if (OnNotify(wParam, lParam, &r))
            return r;
        return DefWindowProc(message, wParam, lParam);
    }
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

// The default action of each message. Follow-up messages go through Dispatch rather than direct
// calls, so overridden handlers of this window and its parents still get their say.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler may destroy its window and then call its base; the default procedure does nothing
    // for it then.
    if (!Alive(this))
        return 0;
    Impl* d = m_pImpl.get();
    switch (message) {
    case WM_PAINT:
        wndimpl::DefaultPaint(this);
        return 0;
    case WM_ERASEBKGND: {
        std::vector<RECT> rects;
        // Right and bottom are built from width and height because QRect::right() is inclusive and
        // a RECT's is not: left 10 with width 5 has right() 14 but needs 15.
        for (const QRect& r : d->invalid)
            rects.push_back(RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
        // With nothing invalid, as when a program sends the message itself, the whole client area
        // is erased.
        if (rects.empty()) {
            CRect c = ClientRectOf(this);
            rects.push_back(c);
        }
        COLORREF colour = 0;
        if (!wndimpl::BrushColour(d->classBrush, colour))
            return 0; // a class without a background erases nothing
        wndimpl::FillBackground(this, rects);
        return 1;
    }
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_NCHITTEST: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        CRect rw;
        GetWindowRect(&rw);
        if (!rw.PtInRect(p))
            return HTNOWHERE;
        // The region is in window coordinates: for a window at (100, 50) the screen point (110,
        // 70) is tested as (10, 20). Points cut away by the shape count as outside the window.
        if (d->hasRegion && !d->region.contains(QPoint(p.x - rw.left, p.y - rw.top)))
            return HTNOWHERE;
        POINT c = p;
        ScreenToClient(&c);
        // No caption or sizing edge is told apart here; everything in the window outside its
        // client area is HTBORDER.
        return ClientRectOf(this).PtInRect(c) ? HTCLIENT : HTBORDER;
    }
    case WM_NCLBUTTONDOWN:
        // A caption hit may move a child window too, but a sizing edge works only for windows
        // without WS_CHILD.
        if (wParam == HTCAPTION || (SizingEdgeOf(wParam) && !(d->style & WS_CHILD))) {
            // Starts a move of the window, or a drag of its sizing edge: it follows the mouse until the left
            // button goes up.
            CWnd* mover = this;
            g_move.hwnd = mover->m_hWnd;
            g_move.startCursor = g_cursor;
            g_move.startPos = POINT{ImplOf(mover)->rc.left, ImplOf(mover)->rc.top};
            // For HTCAPTION this is 0, which marks the drag as a move.
            g_move.sizeEdge = SizingEdgeOf(wParam);
            g_move.startRect = ImplOf(mover)->rc;
            // Sent after g_move is filled in, so a handler already finds the drag under way.
            Dispatch(mover, WM_ENTERSIZEMOVE, 0, 0);
        }
        return 0;
    case WM_SETCURSOR: {
        // Parents are asked first, up to the top-level window, and one that answers TRUE keeps its
        // children from setting a cursor. wParam still names the window under the mouse, so the
        // parents' default sets no cursor and answers FALSE.
        if ((d->style & WS_CHILD) && d->parent && Alive(d->parent))
            if (Dispatch(d->parent, WM_SETCURSOR, wParam, lParam))
                return TRUE;
        const int hit = static_cast<SHORT>(LOWORD(lParam));
        if (hit == HTCLIENT && reinterpret_cast<HWND>(wParam) == m_hWnd) {
            if (d->classCursor)
                ::SetCursor(d->classCursor);
        } else if (hit != HTCLIENT && reinterpret_cast<HWND>(wParam) == m_hWnd) {
            ::SetCursor(wndimpl::ArrowCursor());
        }
        return FALSE;
    }
    case WM_MOUSEWHEEL:
        // An unused wheel turn climbs from parent to parent until an OnMouseWheel keeps it; the
        // point is in screen coordinates and needs no conversion.
        if ((d->style & WS_CHILD) && d->parent && Alive(d->parent))
            return Dispatch(d->parent, message, wParam, lParam);
        return 0;
    case WM_IME_CHAR:
        // Sent through the window procedure, so OnChar receives it like a typed character.
        return Dispatch(this, WM_CHAR, wParam, lParam);
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4) // Alt+F4 closes the top-level window
            if (CWnd* top = GetTopLevelParent())
                Dispatch(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SETICON: {
        // Any wParam other than ICON_BIG means the small slot. The replaced handle is returned and
        // not destroyed here.
        HICON& slot = wParam == ICON_BIG ? d->bigIcon : d->smallIcon;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        if (d->widget && !(d->style & WS_CHILD) && wParam == ICON_BIG) {
            const QIcon* icon = IconOf(slot);
            d->widget->setWindowIcon(icon ? *icon : QIcon());
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? d->bigIcon : d->smallIcon);
    case WM_SETTEXT:
        // The text is kept for every kind of window; only one without WS_CHILD passes it on as its
        // widget's title.
        d->text = lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString();
        if (d->widget && !(d->style & WS_CHILD))
            d->widget->setWindowTitle(QString::fromStdU16String(d->text.str()));
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<LPTSTR>(lParam);
        int n = static_cast<int>(wParam);
        if (!buf || n <= 0)
            return 0;
        // The buffer size includes the terminating zero, the result does not: "Hello" into a
        // buffer of 4 copies 3 characters, "Hel", and returns 3.
        int len = std::min(n - 1, d->text.GetLength());
        std::copy(d->text.GetString(), d->text.GetString() + len, buf);
        buf[len] = 0;
        return len;
    }
    case WM_GETTEXTLENGTH:
        // Without the terminating zero: a buffer for WM_GETTEXT needs one more.
        return d->text.GetLength();
    case WM_SETFONT:
        // Only the handle is stored; the low word of lParam says whether to repaint with it.
        d->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            Invalidate();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d->font);
    case WM_SETREDRAW:
        d->redraw = wParam != 0;
        if (d->widget)
            d->widget->setUpdatesEnabled(d->redraw);
        return 0;
    case WM_SYSCOMMAND:
        // The system uses the low four bits for itself, so they are masked off before comparing:
        // 0xF032 is still SC_MAXIMIZE (0xF030).
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            Dispatch(this, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(SW_MINIMIZE);
            break;
        case SC_MAXIMIZE:
            ShowWindow(SW_MAXIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// Offers the message to its target, then to each parent, until one returns TRUE. hWndStop is
// itself asked before the walk ends there.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    for (HWND h = pMsg->hwnd; h;) {
        CWnd* w = Live(h);
        if (!w)
            return FALSE;
        if (w->PreTranslateMessage(pMsg))
            return TRUE;
        if (h == hWndStop)
            break;
        CWnd::Impl* d = ImplOf(w);
        // The climb ends at a window without WS_CHILD, so a pop-up's message does not reach the
        // pre-translation of a window it merely belongs to.
        h = (d->style & WS_CHILD) && d->parent ? d->parent->m_hWnd : nullptr;
    }
    return FALSE;
}

// Splits wParam into command id and notification code and starts the routing. The null info means
// run the handler; a menu command has code 0, which is CN_COMMAND.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    const UINT nID = LOWORD(wParam);
    const int nCode = static_cast<SHORT>(HIWORD(wParam));
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}
// FALSE lets the notification go on to the parent's own OnCommand or OnNotify; a control class
// overrides this to handle its own.
BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
    if (!Alive(this))
        return;
    // Handles are copied first because a handler may create or destroy children, which would upset
    // a loop over the list itself. Children added meanwhile are not visited.
    std::vector<HWND> kids;
    for (CWnd* c : m_pImpl->children)
        kids.push_back(c->m_hWnd);
    for (HWND h : kids) {
        if (CWnd* c = Live(h)) {
            Dispatch(c, message, wParam, lParam);
            // Checked again, since the child may have destroyed itself while handling the message.
            if (bDeep && Live(h))
                c->SendMessageToDescendants(message, wParam, lParam, TRUE);
        }
    }
}

// ---- default handlers ----

int CWnd::OnCreate(LPCREATESTRUCT) {
    // These base handlers ignore their parameters: Default() takes the message from g_current.
    // They are therefore meaningful only while their own message is being dispatched.
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnNcDestroy() {
    Default();
}
void CWnd::OnClose() {
    // This destroys the window. An override that does not call it keeps the window open, which is
    // how a close is refused.
    Default();
}
void CWnd::OnPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    // TRUE when the class has a background colour and it was painted, FALSE when there was nothing
    // to erase with.
    return static_cast<BOOL>(Default());
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnMButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseLeave() {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    // The result is that of the parents the wheel was passed to, 0 when none used it.
    return static_cast<BOOL>(Default());
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT) {
    // The default closes the top-level window on Alt+F4; an override that omits it disables that
    // key for its window.
    Default();
}
void CWnd::OnSysKeyUp(UINT, UINT, UINT) {
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
LRESULT CWnd::OnNcHitTest(CPoint) {
    return Default();
}
void CWnd::OnNcLButtonDown(UINT, CPoint) {
    // The default starts the caption move or edge sizing, so an override that skips it also gives
    // up dragging by the mouse.
    Default();
}
void CWnd::OnNcLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnNcLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnNcMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) {
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM) {
    // The default carries out close, minimise, maximise and restore; an override blocks one of
    // them by not calling its base.
    Default();
}
