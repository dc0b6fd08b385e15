#pragma once

// CWnd over a Qt widget. The widget is only the window's face: the window's state (styles, rectangle, text,
// family, invalid region, timers) lives here, and the widget shows the window's retained surface and hands
// every input event to the translation in WndInput.cpp, which turns it into the Windows message a real window
// gets. This header holds what the window class's files (platform/wnd/Wnd*.cpp) share: the window's state, its
// widget, the interface thread's window state (capture, focus, activation, hover, the caption drag) and the
// helpers every part uses.

#include <QImage>
#include <QRegion>
#include <QSize>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/Gdi.h"
#include "platform/Wnd.h"
#include "platform/wnd/WindowRegistry.h"
#include "platform/wnd/WndInternal.h"

class QInputMethodEvent;
class QPaintEvent;
class QTimerEvent;

namespace wndparts {

class WndWidget;

struct TimerEntry {
    UINT_PTR id;
    int qtId; // 0: a timer of the test clock
    TIMERPROC proc;
    UINT elapse = 0;
    ULONGLONG due = 0; // test clock only: the tick count it fires at next
};

inline QRect ToQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
inline CRect FromQRect(const QRect& r) {
    return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

} // namespace wndparts

// The window class's files use these names as their own.
using namespace wndparts;

struct CWnd::Impl {
    CWnd* self = nullptr;
    WndWidget* widget = nullptr;
    std::unique_ptr<CBitmap> surfaceBitmap; // the client area's pixels
    QImage surface;                         // a view of surfaceBitmap's bits
    // The surface is sized lazily: a resize only notes the new size, and the first use after the last resize
    // (a paint, a DC, a capture) makes the surface of the client's size. surfaceKept is the part of the
    // surface's pixels that every resize since its making left inside the client; they stay where they are.
    bool surfaceStale = true;
    QSize surfaceKept;
    QRegion invalid; // client coordinates
    bool eraseNeeded = false;
    int paintDepth = 0;
    bool redraw = true;
    CString className;
    UINT classStyle = CS_DBLCLKS;
    HCURSOR classCursor = nullptr;
    HBRUSH classBrush = nullptr;
    CString text;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    CWnd* parent = nullptr;      // the parent of a child window
    CWnd* owner = nullptr;       // the owner of a top-level window
    std::vector<CWnd*> children; // z-order, top first
    CRect rc;                    // parent's client coordinates for a child, screen coordinates for a top-level window
    CRect rcRestore;
    int inset = 0;        // non-client border width
    HFONT font = nullptr; // WM_SETFONT's font; its object belongs to the caller
    std::vector<TimerEntry> timers;
    bool trackLeave = false;
    bool hasRegion = false;
    QRegion region;   // window coordinates
    QRegion keyShape; // the shape cut from a colour-keyed top-level window's pixels, as given to the desktop
    COLORREF layerKey = 0;
    BYTE layerAlpha = 255;
    DWORD layerFlags = 0;
    bool destroying = false;
    bool maximized = false;
    bool minimized = false;
    // Of a top-level window: the window inside it that took the focus last (it may have lost it since, to a window
    // elsewhere or because this one was disabled).
    HWND focusWithin = nullptr;
    // Of a top-level window shown anew and not yet active: its next activation is its opening.
    bool opening = false;
    // Of a top-level window: when the layer last asked the desktop to make it active (a count, 0: never).
    unsigned askedActivation = 0;
    HICON bigIcon = nullptr; // WM_SETICON's icons (LoadIconFile handles)
    HICON smallIcon = nullptr;
    // A special instance (wndTop & co.) only carries its handle value.
    bool special = false;
};

namespace wndparts {

// ---- global window state (interface thread) ----

inline std::vector<CWnd*> g_topLevels; // z-order, top first
inline HWND g_capture = nullptr;
inline HWND g_focus = nullptr;
inline HWND g_active = nullptr;
inline HWND g_hover = nullptr;
inline POINT g_cursor{0, 0};

// The HTCAPTION move, or the edge drag of a sizing border (sizeEdge a WMSZ_ value, 0 for a move), in progress.
struct MoveState {
    HWND hwnd = nullptr;
    POINT startCursor{0, 0};
    POINT startPos{0, 0};
    UINT sizeEdge = 0;
    CRect startRect;
};
inline MoveState g_move;

// Button press grab of synthetic-free real input: the window that got the press keeps the mouse.
inline HWND g_pressed = nullptr;

inline CWnd::Impl* ImplOf(const CWnd* w) {
    return w ? w->GetImpl() : nullptr;
}

inline bool Alive(const CWnd* w) {
    return w && w->m_hWnd && wndimpl::LookupWindow(w->m_hWnd) == w;
}

inline CWnd* Live(HWND h) {
    return wndimpl::LookupWindow(h);
}

inline bool IsTopLevel(const CWnd* w) {
    return !(ImplOf(w)->style & WS_CHILD);
}

// ---- the widget ----

class WndWidget : public QWidget {
public:
    WndWidget(CWnd* w, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), wnd(w) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_InputMethodEnabled);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }
    CWnd* wnd;

    // Makes the desktop window of a top-level window that has none yet. Not through winId(): that marks the widget
    // a native one, and Qt then gives every child of its Qt parent (the owner's controls) a desktop window of its
    // own. Those child windows die with the owner's desktop window when Qt makes it anew (a change of its stacking
    // flags), while Qt keeps them as its own: the owner's controls were never drawn on screen again.
    void MakeDesktopWindow() {
        if (isWindow() && !testAttribute(Qt::WA_WState_Created))
            create();
    }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
};

// Creation (WndCreate.cpp).
int ComputeInset(DWORD style, DWORD exStyle);

// Messages (WndMessages.cpp).
LRESULT Dispatch(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam);
void DispatchAsQueued(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam);

// Geometry and z-order (WndGeometry.cpp).
POINT ClientOriginOnScreen(const CWnd* w);
bool EffectivelyVisible(const CWnd* w);
CRect ClientRectOf(const CWnd* w);
void LinkTopLevel(CWnd* w, bool front);
// Raises a top-level window in the program's stacking and on the desktop; the visible windows it owns are raised with
// it and stay above it, each right above its owner.
void RaiseTopLevel(CWnd* w);
// Asks the desktop to make the top-level window active (its keyboard follows), noting when it was asked.
void AskDesktopToActivate(CWnd* top);
// Moves an owned top-level window that stands under its owner to right above it (a window shown without activation
// keeps its place otherwise).
void KeepAboveOwner(CWnd* w);
// Makes the desktop hold an owned top-level window for its owner's (a dialog or tool window transient for it).
void TieToOwner(CWnd* w);
std::vector<CWnd*>& SiblingList(CWnd* w);
bool OffscreenDesktop();
bool DesktopArranges(const CWnd* w);
void SetWidgetGeometry(CWnd* w);

// Focus and activation (WndFocus.cpp).
bool EffectivelyEnabled(const CWnd* w);
// how: WA_ACTIVE, or WA_CLICKACTIVE for a press of the mouse.
void Activate(CWnd* top, UINT how = WA_ACTIVE);

// Painting (WndPaint.cpp).
void ResizeSurface(CWnd* w);
void PaintNow(CWnd* w);

// Input (WndInput.cpp): ends a caption drag.
void EndMove();

// Timers (WndTimers.cpp).
void KillAllTimers(CWnd* w);

// Icons (WndAttributes.cpp).
const QIcon* IconOf(HICON hIcon);

} // namespace wndparts
