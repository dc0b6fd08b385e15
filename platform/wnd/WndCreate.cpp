// Creating and destroying windows: CreateEx with its widget and first messages, DestroyWindow's order.

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/WinApp.h"
#include "platform/wnd/WndParts.h"

namespace {

const CString kDefaultClassName(u"AfxWnd");

void DestroyImpl(CWnd* w, bool fromDestructor);

} // namespace

namespace wndparts {

// WS_CAPTION is more than one bit and includes WS_BORDER, so the whole mask is compared; a plain
// border must not pass for a caption. A child with WS_BORDER and WS_EX_CLIENTEDGE gets 1 + 2 = 3.
int ComputeInset(DWORD style, DWORD exStyle) {
    if (!(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION)
        return 0; // the desktop draws the frame of a captioned top-level window
    int inset = 0;
    if (style & WS_BORDER)
        inset += 1;
    if (exStyle & WS_EX_CLIENTEDGE)
        inset += 2;
    if (exStyle & WS_EX_STATICEDGE)
        inset += 1;
    return inset;
}

} // namespace wndparts

QWidget* wndimpl::WidgetOf(const CWnd* pWnd) {
    return Alive(pWnd) ? ImplOf(pWnd)->widget : nullptr;
}

// ---- CWnd ----

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() : m_pImpl(std::make_unique<Impl>()) {
    m_pImpl->self = this;
}

// Makes the marker windows whose handles only name a place in the window order. The special flag
// keeps CreateEx, DestroyWindow and the destructor from treating them as real windows.
CWnd::CWnd(HWND special) : m_hWnd(special), m_pImpl(std::make_unique<Impl>()) {
    m_pImpl->self = this;
    m_pImpl->special = true;
}

// Sends no WM_DESTROY or WM_NCDESTROY from here: the derived part of the object is already gone,
// so its overrides could not be reached.
CWnd::~CWnd() {
    if (!m_pImpl->special && Alive(this))
        DestroyImpl(this, true);
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    return wndimpl::LookupWindow(hWnd);
}

HWND CWnd::GetSafeHwnd() const {
    // Called through possibly null window pointers, as the class library allows.
    const CWnd* volatile self = this;
    // Reading the pointer through a volatile copy keeps the compiler from assuming that this is
    // non-null and dropping the test.
    return self ? self->m_hWnd : nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

// WS_CHILD is always added, so with no parent the creation fails unless PreCreateWindow supplies
// one or changes the style.
BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, nID, lpParam);
}

// Fails for a window already alive, a special one or a call from another thread. After that the
// order matters: state, handle, links to the family, widget, WM_CREATE, WM_SIZE, WM_MOVE and
// showing last.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, UINT_PTR nIDorHMenu, LPVOID lpParam) {
    if (m_pImpl->special || Alive(this) || !AfxIsInterfaceThread())
        return FALSE;
    CREATESTRUCT cs{lpParam, nullptr, reinterpret_cast<HANDLE>(nIDorHMenu), hWndParent,     nHeight,       nWidth,
                    y,       x,       static_cast<LONG>(dwStyle),           lpszWindowName, lpszClassName, dwExStyle};
    // An override may change any field of cs, so the style, parent, names and position are read
    // from cs from here on and not from the arguments.
    if (!PreCreateWindow(cs))
        return FALSE;
    CWnd* parent = Live(cs.hwndParent);
    const DWORD style = static_cast<DWORD>(cs.style);
    if ((style & WS_CHILD) && !parent)
        return FALSE;

    // The whole state is replaced, so an object whose earlier window was destroyed starts clean.
    // The self pointer has to be set again because the fresh state does not carry it.
    Impl fresh;
    fresh.self = this;
    *m_pImpl = std::move(fresh);
    Impl* d = m_pImpl.get();
    d->className = (cs.lpszClass && !IS_INTRESOURCE(cs.lpszClass)) ? CString(cs.lpszClass) : kDefaultClassName;
    const WNDCLASS& wc = wndimpl::ClassOf(d->className.GetString());
    d->classStyle = wc.style;
    d->classCursor = wc.hCursor;
    d->classBrush = wc.hbrBackground;
    d->text = cs.lpszName ? CString(cs.lpszName) : CString();
    // The visible bit is held back until ShowWindow at the end, so the creation handlers run on a
    // window that counts as hidden.
    d->style = style & ~WS_VISIBLE;
    d->exStyle = cs.dwExStyle;
    // The same argument is a control id or a menu handle; only a child reads it as an id, and a
    // top-level window gets 0.
    d->id = (style & WS_CHILD) ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(cs.hMenu)) : 0;
    d->inset = ComputeInset(d->style, d->exStyle);
    // A negative size is taken as zero: x = 10 with a width of -5 gives left and right both 10.
    d->rc = CRect(cs.x, cs.y, cs.x + std::max(0, cs.cx), cs.y + std::max(0, cs.cy));

    // Nothing has been linked or allocated for the widget yet, so a failure can return without
    // undoing anything.
    m_hWnd = wndimpl::RegisterWindow(this);
    if (!m_hWnd)
        return FALSE;

    QWidget* qtParent = nullptr;
    Qt::WindowFlags flags;
    if (style & WS_CHILD) {
        d->parent = parent;
        qtParent = ImplOf(parent)->widget;
        ImplOf(parent)->children.push_back(this); // a new child goes to the bottom of its siblings
    } else {
        // Any window may be passed as the owner, but its top-level window is recorded: a button
        // given as parent makes its dialog the owner.
        CWnd* owner = parent ? parent->GetTopLevelParent() : nullptr;
        d->owner = owner;
        qtParent = owner ? ImplOf(owner)->widget : nullptr;
        // An owned window is the owner's dialog or tool window: the desktop keeps it above its owner.
        flags = owner ? Qt::Dialog : Qt::Window;
        if ((style & WS_CAPTION) != WS_CAPTION)
            flags |= Qt::FramelessWindowHint;
        if (d->exStyle & WS_EX_TOOLWINDOW)
            flags |= Qt::Tool;
        if (d->exStyle & WS_EX_TOPMOST)
            flags |= Qt::WindowStaysOnTopHint;
        LinkTopLevel(this, true);
    }
    d->widget = new WndWidget(this, qtParent, flags); // deleted by DestroyWindow
    // Shown by ShowWindow only: Qt shows a child widget never hidden on its own along with its parent, which
    // would put a hidden window's surface (and its input) over its visible siblings.
    d->widget->hide();
    if (!(style & WS_CHILD))
        d->widget->setWindowTitle(QString::fromStdU16String(d->text.str()));
    ResizeSurface(this);
    SetWidgetGeometry(this);
    d->invalid = QRegion(ToQRect(ClientRectOf(this)));
    d->eraseNeeded = true;

    // Handlers may destroy the window or even delete this object. The handle is kept in a local so
    // that Live can answer without reading a member, and it is asked again after each message.
    HWND self = m_hWnd;
    if (Dispatch(this, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (Live(self) == this)
            DestroyWindow();
        return FALSE;
    }
    if (Live(self) != this)
        return FALSE;
    CRect client = ClientRectOf(this);
    Dispatch(this, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    // Each coordinate is cut to 16 bits, so a left of -8 travels as 0xFFF8 and does not spill into
    // the half that holds the top.
    if (Live(self) == this)
        Dispatch(this, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(d->rc.left), static_cast<WORD>(d->rc.top)));
    if (Live(self) != this)
        return FALSE;
    if (style & WS_VISIBLE)
        ShowWindow((style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return Live(self) == this;
}

namespace {

// Shared by DestroyWindow and the destructor. The destroying flag makes a nested call for the same
// window, such as one from a WM_DESTROY handler, return at once.
void DestroyImpl(CWnd* w, bool fromDestructor) {
    CWnd::Impl* d = ImplOf(w);
    if (d->destroying)
        return;
    d->destroying = true;
    HWND h = w->m_hWnd;

    // Owned top-level windows go first, then the window hears WM_DESTROY, then its children are destroyed.
    std::vector<CWnd*> owned;
    // The owned windows are collected first because destroying one edits g_topLevels. Each is
    // checked again, as the end of one may have taken another with it.
    for (CWnd* t : g_topLevels)
        if (ImplOf(t)->owner == w)
            owned.push_back(t);
    for (CWnd* o : owned)
        if (Alive(o))
            o->DestroyWindow();

    if (d->widget)
        d->widget->hide();
    wndimpl::HandOnActivation(w, !fromDestructor);
    if (!fromDestructor)
        Dispatch(w, WM_DESTROY, 0, 0);
    // A copy, because each child removes itself from d->children as it is destroyed.
    std::vector<CWnd*> kids = d->children;
    for (CWnd* c : kids)
        if (Alive(c))
            c->DestroyWindow();

    // From here no shared state may keep naming this handle, or later input would be aimed at a
    // window that is gone.
    if (g_capture == h) {
        g_capture = nullptr;
        if (d->widget)
            d->widget->releaseMouse(); // no-op when the desktop never grabbed
    }
    if (g_focus == h)
        g_focus = nullptr;
    if (g_active == h)
        g_active = nullptr;
    if (g_hover == h)
        g_hover = nullptr;
    if (g_pressed == h)
        g_pressed = nullptr;
    if (g_move.hwnd == h)
        EndMove();
    KillAllTimers(w);
    if (!fromDestructor)
        Dispatch(w, WM_NCDESTROY, 0, 0);

    // Unlink.
    if ((d->style & WS_CHILD) && d->parent && Alive(d->parent)) {
        auto& sib = ImplOf(d->parent)->children;
        sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    }
    g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), w), g_topLevels.end());
    // A window that gained this owner after the list above was taken, for instance in a WM_DESTROY
    // handler, must not keep a dangling pointer.
    for (CWnd* t : g_topLevels)
        if (ImplOf(t)->owner == w)
            ImplOf(t)->owner = nullptr;
    // Comes after WM_NCDESTROY, so the handle still leads to the window while its last messages
    // are handled.
    wndimpl::UnregisterWindow(h);
    if (d->widget) {
        // The widget lives on until the event loop deletes it, so its link back is cut first; the
        // CWnd may be gone by then.
        d->widget->wnd = nullptr;
        // Children widgets are already detached; the widget may be inside one of its own events.
        d->widget->setParent(nullptr);
        d->widget->deleteLater();
        d->widget = nullptr;
    }
    d->surface = QImage();
    d->surfaceBitmap.reset();
    d->surfaceStale = false;
    d->children.clear();
    d->parent = nullptr;
    d->destroying = false;
    w->m_hWnd = nullptr;
}

} // namespace

// PostNcDestroy comes last and no member is read after it, so an override may delete the object
// there. The destructor's path does not call it.
BOOL CWnd::DestroyWindow() {
    if (m_pImpl->special || !Alive(this) || !AfxIsInterfaceThread())
        return FALSE;
    DestroyImpl(this, false);
    PostNcDestroy();
    return TRUE;
}

BOOL DestroyWindow(HWND hWnd) {
    CWnd* w = Live(hWnd);
    return w ? w->DestroyWindow() : FALSE;
}
