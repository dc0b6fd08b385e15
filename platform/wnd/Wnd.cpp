// CWnd over a Qt widget. The widget is only the window's face: the window's state (styles, rectangle, text,
// family, invalid region, timers) lives here, and the widget shows the window's retained surface and hands
// every input event to the translation below, which turns it into the Windows message a real window gets.

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/DC.h"
#include "platform/FileSystem.h"
#include "platform/Gdi.h"
#include "platform/SystemTime.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/wnd/SurfaceShow.h"
#include "platform/wnd/SyntheticInput.h"
#include "platform/wnd/WindowRegistry.h"
#include "platform/wnd/WndInternal.h"

namespace {

// Implements the window class and the handle-level functions over it, on the interface thread.
// Input reaching a widget is translated, hit-tested and offered to the application's
// pre-translation, then sent to the window procedure, whose switch calls the handlers; their base
// versions return through Default to the default procedure. Drawing runs the other way: invalid
// regions collect until a widget paint or UpdateWindow runs WM_PAINT, and the retained surface is
// then shown. Focus, capture, activation, hover and the current drag are shared globals kept as
// handles. A handler may destroy its window, so a saved handle is looked up again after a
// dispatch.
class WndWidget;

// One running timer of a window. The id is unique within the window's list because SetTimer drops
// an entry with the same id first. A nonzero qtId means Qt's timer events drive it; with zero,
// AdvanceTestClock compares due with the tick count instead.
struct TimerEntry {
    UINT_PTR id;
    int qtId; // 0: a timer of the test clock
    TIMERPROC proc;
    UINT elapse = 0;
    ULONGLONG due = 0; // test clock only: the tick count it fires at next
};

// The test clock (interface thread): timers set while it is on fire only from AdvanceTestClock.
bool g_bTestClock = false;
// Kept as handles, so the entry of a destroyed window simply stops resolving and AdvanceTestClock
// skips it. SetTimer enters a window once, however many timers it sets, and switching the test
// clock off empties the list.
std::vector<HWND> g_testClockWindows; // windows that set a timer of the test clock

const CString kDefaultClassName(u"AfxWnd");

// A RECT's right and bottom lie one past the last pixel, while QRect takes a size: {10, 20, 110,
// 70} becomes position (10, 20) and size 100 x 50.
QRect ToQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
// The far edges are computed from the size because QRect::right() is the last pixel inside: for x
// 10 and width 100 it returns 109, where the RECT needs 110.
CRect FromQRect(const QRect& r) {
    return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

} // namespace

// The state of one life of a window. CreateEx overwrites the whole struct with a fresh one, so an
// object whose window was destroyed can be created again and starts from these defaults. Parent,
// owner and children are plain pointers to objects owned elsewhere; the surface bitmap is owned
// here.
struct CWnd::Impl {
    CWnd* self = nullptr;
    // Made by CreateEx and given up by DestroyImpl, which also clears the widget's pointer back to
    // the window. An event that still reaches the widget before Qt deletes it then finds no window
    // and falls through.
    WndWidget* widget = nullptr;
    std::unique_ptr<CBitmap> surfaceBitmap; // the client area's pixels
    // The image does not own its memory, so it must be replaced or cleared before the bitmap goes.
    // EnsureSurface and DestroyImpl both keep that order.
    QImage surface;                         // a view of surfaceBitmap's bits
    // The surface is sized lazily: a resize only notes the new size, and the first use after the last resize
    // (a paint, a DC, a capture) makes the surface of the client's size. surfaceKept is the part of the
    // surface's pixels that every resize since its making left inside the client; they stay where they are.
    bool surfaceStale = true;
    // Starts as the old surface's size and shrinks with each smaller size noted since, never
    // growing back until EnsureSurface has made the surface current.
    QSize surfaceKept;
    // Grows with InvalidateRect and is emptied by TakeInvalidRegion, by a full ValidateRect or at
    // the end of PaintNow. It leaves out the border, so it has to be moved by the inset before it
    // is given to the widget.
    QRegion invalid;                        // client coordinates
    bool eraseNeeded = false;
    // Above zero while PaintNow has a WM_PAINT running. A nested paint event or UpdateWindow then
    // starts no second WM_PAINT, and FlushSurface queues an update instead of repainting within
    // the paint.
    int paintDepth = 0;
    // Cleared by WM_SETREDRAW. Invalid areas still collect meanwhile, but no paint is requested
    // and PaintNow refuses to run.
    bool redraw = true;
    CString className;
    UINT classStyle = CS_DBLCLKS;
    HCURSOR classCursor = nullptr;
    HBRUSH classBrush = nullptr;
    CString text;
    // WS_VISIBLE and WS_DISABLED in here are the live state, which the visibility and input tests
    // read. They change through ShowWindow and EnableWindow, so that the matching messages are
    // sent and the widget follows.
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    CWnd* parent = nullptr;      // the parent of a child window
    CWnd* owner = nullptr;       // the owner of a top-level window
    std::vector<CWnd*> children; // z-order, top first
    CRect rc;                    // parent's client coordinates for a child, screen coordinates for a top-level window
    // The rectangle SW_RESTORE returns to. It is stored when a window that is not yet maximized
    // becomes so; maximizing twice leaves the first value in place.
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
    // Set while DestroyImpl runs. A handler of WM_DESTROY that destroys the window again then
    // causes no second teardown, and move or resize events of the widget are no longer turned into
    // MoveWindow.
    bool destroying = false;
    bool maximized = false;
    bool minimized = false;
    HICON bigIcon = nullptr; // WM_SETICON's icons (LoadIconFile handles)
    HICON smallIcon = nullptr;
    // A special instance (wndTop & co.) only carries its handle value.
    bool special = false;
};

namespace {

// ---- global window state (interface thread) ----

std::vector<CWnd*> g_topLevels; // z-order, top first
// These are handles rather than pointers and are read through Live: since handles are never
// reused, one left over from a destroyed window reads as "none" and cannot reach a newer window.
HWND g_capture = nullptr;
HWND g_focus = nullptr;
HWND g_active = nullptr;
HWND g_hover = nullptr;
// The last known pointer position in screen coordinates. It is stamped into the message records
// built here and is the starting point of a caption or edge drag, so input code updates it before
// it dispatches.
POINT g_cursor{0, 0};

// Icons loaded from files: a handle is the address of its entry, kept for the run.
std::vector<std::unique_ptr<QIcon>> g_fileIcons;

const QIcon* IconOf(HICON hIcon) {
    // The handle is compared with the known addresses and never dereferenced itself, so a handle
    // that did not come from LoadIconFile gives null.
    for (const auto& icon : g_fileIcons)
        if (reinterpret_cast<HICON>(icon.get()) == hIcon)
            return icon.get();
    return nullptr;
}

// The HTCAPTION move, or the edge drag of a sizing border (sizeEdge a WMSZ_ value, 0 for a move), in progress.
struct MoveState {
    // A null hwnd means no drag is running. The start values stay fixed for the whole drag and
    // each step is computed from them, so a step that a handler altered or that hit a size limit
    // does not add an error to the next one.
    HWND hwnd = nullptr;
    POINT startCursor{0, 0};
    POINT startPos{0, 0};
    UINT sizeEdge = 0;
    CRect startRect;
} g_move;

// The WMSZ_ edge of a sizing hit code (HTLEFT .. HTBOTTOMRIGHT), 0 for any other.
UINT SizingEdgeOf(WPARAM hit) {
    // Works because the hit codes and the WMSZ_ values list the edges in the same order. With the
    // Windows values, HTLEFT 10 gives 10 - 10 + 1 = WMSZ_LEFT (1) and HTBOTTOMRIGHT 17 gives 17 -
    // 10 + 1 = WMSZ_BOTTOMRIGHT (8).
    return hit >= static_cast<WPARAM>(HTLEFT) && hit <= static_cast<WPARAM>(HTBOTTOMRIGHT)
               ? static_cast<UINT>(hit - HTLEFT) + WMSZ_LEFT
               : 0;
}

// Button press grab of synthetic-free real input: the window that got the press keeps the mouse.
HWND g_pressed = nullptr;

// Nesting of surface flushes (a client DC's drawing put on screen): no WM_PAINT runs inside one.
int g_flushing = 0;

// One entry per window procedure call still running, innermost last. CallWindowProcOf pushes and
// pops them; Default reads the last one to learn which message its handler was called for.
struct CurrentMessage {
    CWnd* wnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<CurrentMessage> g_current;

CWnd::Impl* ImplOf(const CWnd* w) {
    return w ? w->GetImpl() : nullptr;
}

bool Alive(const CWnd* w) {
    // The handle must resolve back to this very object, so an object whose window is gone counts
    // as dead. The test reads the object itself: after a handler that may have deleted it, use
    // Live with a handle saved beforehand instead.
    return w && w->m_hWnd && wndimpl::LookupWindow(w->m_hWnd) == w;
}

CWnd* Live(HWND h) {
    return wndimpl::LookupWindow(h);
}

bool IsTopLevel(const CWnd* w) {
    return !(ImplOf(w)->style & WS_CHILD);
}

int ComputeInset(DWORD style, DWORD exStyle) {
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so the whole value is compared. A
    // plain bit test would take a window with just a border for a captioned one and drop its
    // border.
    if (!(style & WS_CHILD) && (style & WS_CAPTION) == WS_CAPTION)
        return 0; // the desktop draws the frame of a captioned top-level window
    // Width on one side; the client area loses twice this. WS_BORDER with WS_EX_CLIENTEDGE gives 1
    // + 2 = 3. DrawNonClient paints one ring per pixel counted here, so the two must change
    // together.
    int inset = 0;
    if (style & WS_BORDER)
        inset += 1;
    if (exStyle & WS_EX_CLIENTEDGE)
        inset += 2;
    if (exStyle & WS_EX_STATICEDGE)
        inset += 1;
    return inset;
}

LRESULT Dispatch(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam) {
    return wndimpl::CallWindowProcOf(w, message, wParam, lParam);
}

// A message that Windows would take from the queue: the application's pre-translation sees it first.
void DispatchAsQueued(CWnd* w, UINT message, WPARAM wParam, LPARAM lParam) {
    // Saved before the pre-translation runs, since the window object may no longer exist when the
    // handle is needed afterwards.
    const HWND h = w->m_hWnd;
    MSG msg{h, message, wParam, lParam, wndimpl::MessageClock(), g_cursor};
    // Stays pushed until the handler has returned, so message time and position asked for inside
    // it belong to this message. The pop below runs also when the message was consumed or the
    // window died.
    wndimpl::PushCurrentMessage(msg);
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_MOUSELEAVE)
        wndimpl::RelayToSubclassingTips(msg);
    // The pre-translation may destroy (and delete) the window: it is looked up again by handle.
    if (!wndimpl::PreTranslateQueuedMessage(&msg) && Live(h) == w)
        Dispatch(w, message, wParam, lParam);
    wndimpl::PopCurrentMessage();
}

POINT ClientOriginOnScreen(const CWnd* w) {
    const CWnd::Impl* d = ImplOf(w);
    // Adds position and border at every level up to the top-level window, whose rectangle is
    // already in screen coordinates. A child at left 10 with inset 2, in a borderless top-level
    // window at left 100, has its client origin at 10 + 2 + 100 = 112.
    POINT p{d->rc.left + d->inset, d->rc.top + d->inset};
    if ((d->style & WS_CHILD) && d->parent) {
        POINT po = ClientOriginOnScreen(d->parent);
        p.x += po.x;
        p.y += po.y;
    }
    return p;
}

bool EffectivelyVisible(const CWnd* w) {
    // A hidden ancestor hides the window although its own WS_VISIBLE bit stays set. The walk ends
    // at the first window that is not a child, so the state of an owner plays no part.
    for (const CWnd* p = w; p; p = ImplOf(p)->parent) {
        const CWnd::Impl* d = ImplOf(p);
        if (!(d->style & WS_VISIBLE))
            return false;
        if (!(d->style & WS_CHILD))
            break;
    }
    return true;
}

bool EffectivelyEnabled(const CWnd* w) {
    // A disabled ancestor blocks the mouse for what is inside it without touching the WS_DISABLED
    // bits there. IsWindowEnabled, in contrast, looks at the window's own bit.
    for (const CWnd* p = w; p; p = ImplOf(p)->parent) {
        const CWnd::Impl* d = ImplOf(p);
        if (d->style & WS_DISABLED)
            return false;
        if (!(d->style & WS_CHILD))
            break;
    }
    return true;
}

// The class background, white for a class without one (the colour a new surface starts with).
COLORREF BackgroundColour(const CWnd* w) {
    COLORREF c = GetSysColor(COLOR_WINDOW);
    wndimpl::BrushColour(ImplOf(w)->classBrush, c);
    return c;
}

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The border of a window with one, drawn by the layer around the client surface.
void DrawNonClient(CWnd* w, QPainter& p) {
    CWnd::Impl* d = ImplOf(w);
    if (d->inset <= 0)
        return;
    // Painted in widget coordinates, where the outer edge is 0, 0 and the client surface starts at
    // the inset.
    QRect r(0, 0, d->rc.Width(), d->rc.Height());
    int ring = 0;
    // Draws one ring a pixel inside the previous one, top and left in the first colour, bottom and
    // right in the second. The later fills win, so the top-right and bottom-left corners take the
    // second colour.
    auto frame = [&](COLORREF tl, COLORREF br) {
        QRect f = r.adjusted(ring, ring, -ring, -ring);
        p.fillRect(QRect(f.left(), f.top(), f.width(), 1), ToQColor(tl));
        p.fillRect(QRect(f.left(), f.top(), 1, f.height()), ToQColor(tl));
        p.fillRect(QRect(f.left(), f.bottom(), f.width(), 1), ToQColor(br));
        p.fillRect(QRect(f.right(), f.top(), 1, f.height()), ToQColor(br));
        ++ring;
    };
    if (d->style & WS_BORDER)
        frame(GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    if (d->exStyle & WS_EX_CLIENTEDGE) {
        frame(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        frame(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    }
    if (d->exStyle & WS_EX_STATICEDGE)
        frame(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}

CRect ClientRectOf(const CWnd* w) {
    const CWnd::Impl* d = ImplOf(w);
    return CRect(0, 0, std::max(0, d->rc.Width() - 2 * d->inset), std::max(0, d->rc.Height() - 2 * d->inset));
}

// The client surface follows the client size; what was drawn stays where it was. Windows are resized many
// times while a page is laid out and painted once: the new size is only noted here, and EnsureSurface makes the
// surface when it is used.
void ResizeSurface(CWnd* w) {
    CWnd::Impl* d = ImplOf(w);
    const CRect client = ClientRectOf(w);
    // At least one pixel each way, so an empty client area still gets a bitmap that can be drawn
    // on.
    const QSize size(std::max(1, client.Width()), std::max(1, client.Height()));
    // On the first resize after the surface was current, its whole size counts as kept; a call
    // that changes nothing leaves it current.
    if (!d->surfaceStale) {
        if (d->surface.size() == size)
            return;
        d->surfaceKept = d->surface.size();
    }
    // Repeated resizes can only shrink the kept part. A surface of 200 x 100 resized to 50 x 100
    // and then to 300 x 100 keeps 50 x 100: the pixels beyond column 50 were cut off on the way
    // and must come back as background.
    d->surfaceKept = d->surfaceKept.boundedTo(size);
    d->surfaceStale = true;
}

// Makes the surface of the client's size when a resize left it stale: the pixels every resize kept inside the
// client stay, the rest takes the class background. False when there is no surface.
bool EnsureSurface(CWnd* w) {
    CWnd::Impl* d = ImplOf(w);
    if (!d->surfaceStale)
        return d->surfaceBitmap != nullptr;
    const CRect client = ClientRectOf(w);
    const QSize size(std::max(1, client.Width()), std::max(1, client.Height()));
    const QColor background = ToQColor(BackgroundColour(w));
    QSize kept(0, 0);
    // Without a bitmap there is nothing to keep. The bound to the old surface's size also keeps
    // the row copy below from reading past the end of the old pixels.
    if (d->surfaceBitmap)
        kept = d->surfaceKept.boundedTo(d->surface.size()).expandedTo(QSize(0, 0));
    // The size can be unchanged although the surface is stale, after a shrink and a growth back.
    // The bitmap is then reused and just the lost part is refilled below.
    if (!d->surfaceBitmap || d->surface.size() != size) {
        auto bitmap = std::make_unique<CBitmap>();
        void* bits = nullptr;
        if (!bitmap->Attach(gdi::CreateUnfilledSection(size.width(), size.height(), &bits)) || !bits) {
            // Refused (logged): the old surface stays, until the next resize tries again.
            d->surfaceStale = false;
            return d->surfaceBitmap != nullptr;
        }
        QImage view(static_cast<uchar*>(bits), size.width(), size.height(), size.width() * 4, QImage::Format_RGB32);
        if (!kept.isEmpty()) {
            // Four bytes per pixel in this format. Rows are copied one by one because the old and
            // the new surface differ in row length.
            const int bytes = kept.width() * 4;
            for (int y = 0; y < kept.height(); ++y)
                std::memcpy(view.scanLine(y), d->surface.constScanLine(y), static_cast<std::size_t>(bytes));
        }
        // The old view is replaced before the assignment after it frees the old bitmap, so the
        // image never points at freed pixels.
        d->surface = view;
        d->surfaceBitmap = std::move(bitmap);
    }
    // The background where nothing was kept: right of the kept part, then below it.
    QPainter p(&d->surface);
    // Source mode writes the colour as it is, without blending it with what the new bitmap happens
    // to contain.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (kept.width() < size.width())
        p.fillRect(QRect(kept.width(), 0, size.width() - kept.width(), kept.height()), background);
    if (kept.height() < size.height())
        p.fillRect(QRect(0, kept.height(), size.width(), size.height() - kept.height()), background);
    d->surfaceStale = false;
    // The surface is current again and counts as kept in full until the next resize notes a
    // smaller size.
    d->surfaceKept = size;
    return true;
}

void SetWidgetGeometry(CWnd* w);

void LinkTopLevel(CWnd* w, bool front) {
    // Taken out first, so the call serves both for a new window and for one that changes its
    // place, and the list never holds a window twice.
    g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), w), g_topLevels.end());
    bool topmost = ImplOf(w)->exStyle & WS_EX_TOPMOST;
    auto it = g_topLevels.begin();
    // The list keeps topmost windows ahead of the others. "Front" for a normal window is therefore
    // the place after the last topmost one, and "back" for a topmost window is just before the
    // first normal one: with topmost T and normal A, B, bringing B to the front gives T, B, A.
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

std::vector<CWnd*>& SiblingList(CWnd* w) {
    // Returns the live list, so callers reorder the z-order through the reference. A child whose
    // parent is not set falls back to the top-level list.
    CWnd::Impl* d = ImplOf(w);
    return (d->style & WS_CHILD) && d->parent ? ImplOf(d->parent)->children : g_topLevels;
}

void Activate(CWnd* top) {
    // The new handle is stored before any message goes out, so a handler asking for the active
    // window gets the new one. The old window hears first; the new one is told only if that
    // handler left it alive.
    HWND old = g_active;
    if (old == top->m_hWnd)
        return;
    g_active = top->m_hWnd;
    const HWND h = top->m_hWnd;
    if (CWnd* o = Live(old))
        Dispatch(o, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(h));
    if (Live(h) == top)
        Dispatch(top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
}

// Whether the desktop is asked to stack and shape top-level windows (an off-screen platform cannot).
bool OffscreenDesktop() {
    // Read once, on the first call, and kept for the run, so the application object must exist by
    // then.
    static const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen") ||
                                  QGuiApplication::platformName() == QLatin1String("minimal");
    return offscreen;
}
bool DesktopArranges(const CWnd* w) {
    // A child is stacked and masked by Qt inside its parent and needs no desktop, so for children
    // the answer is yes on any platform.
    return (ImplOf(w)->style & WS_CHILD) || !OffscreenDesktop();
}

void PaintNow(CWnd* w);
void DeliverMouse(CWnd* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers mods, POINT screen);

// ---- the widget ----

class WndWidget : public QWidget {
public:
    // The two background attributes tell Qt to clear nothing first, because paintEvent covers the
    // area it is given. Mouse tracking is needed for moves without a button down, on which hover
    // and cursor handling depend.
    WndWidget(CWnd* w, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), wnd(w) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_InputMethodEnabled);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }
    // Null once the window is destroyed. The event handlers test it, and paintEvent tests it again
    // after running WM_PAINT, because the widget outlives the window until Qt deletes it.
    CWnd* wnd;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
};

UINT MouseKeyFlags(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
    // Qt reports the buttons as they are after the event: a press includes its own button and a
    // release does not, which is also how Windows fills these flags.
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
    // Keys go to the window holding the focus here, whichever widget Qt delivered them to; the
    // receiving widget's window is used when nothing has the focus.
    CWnd* target = Live(g_focus);
    if (!target)
        target = source;
    const HWND th = target->m_hWnd;
    auto still = [&] { return Live(th) == target; }; // handlers may destroy the window
    wndimpl::NoteModifiers(ke->modifiers() & Qt::ShiftModifier, ke->modifiers() & Qt::ControlModifier,
                           ke->modifiers() & Qt::AltModifier);
    const bool down = ke->type() == QEvent::KeyPress;
    UINT vk = wndimpl::VirtualKeyFromQt(ke->key(), ke->nativeVirtualKey(), ke->modifiers() & Qt::KeypadModifier);
    const bool alt = ke->modifiers() & Qt::AltModifier;
    if (vk) {
        // Read before NoteKey records the press. A negative state means the key was down already,
        // so this press is an auto-repeat and gets the previous-state bit below.
        SHORT before = GetKeyState(static_cast<int>(vk));
        wndimpl::NoteKey(vk, down);
        UINT scan = wndimpl::ScanCodeOf(vk);
        // Builds the Windows key data: repeat count 1, scan code in bits 16 to 23, the
        // extended-key flag in bit 24, Alt in bit 29, previous state in bit 30 and release in bit
        // 31. A scan value of 0x14B on a first press without Alt gives 0x014B0001.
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
        // The record is built by hand and not through DispatchAsQueued, because the code below has
        // to know whether the pre-translation consumed the key.
        MSG m{th, msg, vk, lp, wndimpl::MessageClock(), g_cursor};
        wndimpl::PushCurrentMessage(m);
        bool consumed = wndimpl::PreTranslateQueuedMessage(&m);
        if (!consumed && still())
            Dispatch(target, msg, vk, lp);
        wndimpl::PopCurrentMessage();
        // A consumed key produces no character message either, so an accelerator does not also
        // type its letter.
        if (consumed)
            return;
    }
    // Characters come from presses alone. A key without a virtual key code skips the block above
    // but still delivers its text here.
    if (!down || !still())
        return;
    const QString text = ke->text();
    for (QChar c : text) {
        // Each character is a full message whose handler may close the window, so the target is
        // checked again before the next one.
        if (!still())
            break;
        DispatchAsQueued(target, alt ? WM_SYSCHAR : WM_CHAR, c.unicode(), 1);
    }
}

bool WndWidget::event(QEvent* e) {
    if (!wnd)
        return QWidget::event(e);
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        // Events from the desktop are spontaneous, those sent by SimulateMouseInput are not. Real
        // mouse movement thus ends the simulated cursor position.
        if (me->spontaneous())
            wndimpl::SetSyntheticCursorPos(nullptr);
        QPoint g = me->globalPosition().toPoint();
        DeliverMouse(wnd, e->type(), me->button(), me->buttons(), me->modifiers(), POINT{g.x(), g.y()});
        // Handled events report true, so Qt does not offer them to the parent widget as well and
        // the parent window gets no second copy.
        return true;
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(e);
        QPoint g = we->globalPosition().toPoint();
        g_cursor = POINT{g.x(), g.y()};
        int delta = we->angleDelta().y();
        // A purely horizontal scroll has no vertical part and is swallowed without a message.
        if (delta == 0)
            return true;
        CWnd* target = Live(g_capture) ? Live(g_capture) : wnd;
        // The delta is signed and travels in the high word: -120, one notch towards the user, is
        // stored as 0xFF88 and read back as a signed short. Unlike other mouse messages, this one
        // carries screen coordinates.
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
        // A request to track the leave is good for one message, so the flag is cleared before
        // posting. TrackHover clears it the same way, and whichever notices the leave first is the
        // one that reports it.
        if (d->trackLeave) {
            d->trackLeave = false;
            ::PostMessage(wnd->m_hWnd, WM_MOUSELEAVE, 0, 0);
        }
        return true;
    }
    case QEvent::Close: // the desktop's close box: the system command, whose default is WM_CLOSE
        // Refused towards Qt, so the widget is not closed behind the window's back. Whether it
        // goes away is decided by the window's handling of SC_CLOSE and WM_CLOSE.
        e->ignore();
        Dispatch(wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    case QEvent::Resize:
    case QEvent::Move:
        if (wnd && IsTopLevel(wnd) && !ImplOf(wnd)->destroying) {
            // A change made by the desktop (the user resizing or moving the frame).
            CRect now = FromQRect(geometry());
            CWnd::Impl* d = ImplOf(wnd);
            // SetWindowPos stores the new rectangle before it moves the widget, so a change made
            // by the program compares equal here and stops. Just a change from the desktop gets
            // through and becomes a MoveWindow with its messages.
            if (now != d->rc && isVisible())
                wnd->MoveWindow(now.left, now.top, now.Width(), now.Height(), TRUE);
        }
        return QWidget::event(e);
    default:
        return QWidget::event(e);
    }
}

void WndWidget::paintEvent(QPaintEvent* e) {
    if (!wnd) {
        QPainter p(this);
        p.fillRect(e->rect(), Qt::white);
        return;
    }
    CWnd::Impl* d = ImplOf(wnd);
    // A flush only shows the surface; WM_PAINT waits for the loop, as on Windows.
    if (!d->invalid.isEmpty() && d->paintDepth == 0 && g_flushing == 0)
        PaintNow(wnd);
    if (!wnd)
        return; // destroyed while painting
    // A window that Qt painted along with another one's flush (a client DC's drawing put on screen) while its own
    // WM_PAINT was due shows its old pixels now; Qt counts it as painted, so its paint is asked for again, or the
    // change would stay off screen until something else repainted it.
    if (!d->invalid.isEmpty() && (d->paintDepth != 0 || g_flushing != 0))
        QTimer::singleShot(0, this, [this] {
            if (wnd && !ImplOf(wnd)->invalid.isEmpty())
                update(ImplOf(wnd)->invalid.translated(ImplOf(wnd)->inset, ImplOf(wnd)->inset));
        });
    // WM_PAINT may have been skipped, or may have drawn nothing, so the surface is brought to the
    // current size before it is shown.
    EnsureSurface(wnd);
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if ((d->exStyle & WS_EX_LAYERED) && (d->layerFlags & (LWA_ALPHA | LWA_COLORKEY))) {
        // Composited here: the key colour shows what lies beneath (the window's shape is cut from it),
        // the constant alpha blends over the program's own windows beneath.
        QImage layer = d->surface.convertToFormat(QImage::Format_ARGB32);
        if (d->layerFlags & LWA_COLORKEY) {
            const QRgb key = qRgb(GetRValue(d->layerKey), GetGValue(d->layerKey), GetBValue(d->layerKey));
            std::vector<QRect> runs; // the pixels that are not the key, row by row (a banded region)
            for (int y = 0; y < layer.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
                int start = -1;
                // Runs one step past the last column, and that extra step counts as keyed so that
                // a run reaching the right edge is closed. In a row of five pixels key, A, A, key,
                // B, the runs are columns 1 to 2 and column 4, the latter closed at x = 5.
                for (int x = 0; x <= layer.width(); ++x) {
                    const bool keyed = x == layer.width() || (row[x] & 0xFFFFFF) == (key & 0xFFFFFF);
                    if (keyed && x < layer.width())
                        row[x] = 0;
                    if (!keyed && start < 0)
                        start = x;
                    else if (keyed && start >= 0) {
                        runs.push_back(QRect(start + d->inset, y + d->inset, x - start, 1));
                        start = -1;
                    }
                }
            }
            // Where nothing of the program lies beneath, the desktop must show through: the key cuts the
            // window's shape (no compositor needed). Applied after this paint, and only when it changed.
            if (!(d->style & WS_CHILD) && DesktopArranges(wnd)) {
                QRegion shape;
                // QRegion takes the rectangles without sorting them, so they must arrive top to
                // bottom and left to right without overlap, as the scan above produces them.
                shape.setRects(runs.data(), static_cast<int>(runs.size()));
                if (d->hasRegion)
                    shape &= d->region;
                // Changing the mask brings another paint, so an unchanged shape must stop here, or
                // painting would keep itself going.
                if (shape != d->keyShape) {
                    d->keyShape = shape;
                    QTimer::singleShot(0, this, [this, shape] { setMask(shape); });
                }
            }
        }
        QImage backdrop(layer.size(), QImage::Format_ARGB32);
        backdrop.fill(Qt::transparent);
        {
            QPainter bp(&backdrop);
            const CRect mine = d->rc;
            // Goes through the list from the back, so windows nearer the front are drawn over
            // those behind them, and stops at this window: nothing in front of it may show
            // through.
            for (auto it = g_topLevels.rbegin(); it != g_topLevels.rend(); ++it) {
                CWnd* o = *it;
                if (o == wnd)
                    break;
                CWnd::Impl* od = ImplOf(o);
                if (!(od->style & WS_VISIBLE) || !od->widget)
                    continue;
                od->widget->render(&bp, QPoint(od->rc.left - mine.left, od->rc.top - mine.top), QRegion(),
                                   QWidget::DrawChildren);
            }
            // The opacity affects just the layer drawn after it; the windows beneath were already
            // drawn at full strength.
            bp.setOpacity((d->layerFlags & LWA_ALPHA) ? d->layerAlpha / 255.0 : 1.0);
            bp.drawImage(0, 0, layer);
        }
        p.drawImage(e->rect().translated(d->inset, d->inset), backdrop, e->rect());
        return;
    }
    if (d->inset > 0)
        DrawNonClient(wnd, p);
    // Only the region asked for is shown. The offset is the border width, because the surface
    // holds the client area alone.
    wndimpl::ShowSurface(p, this, d->surface, e->region(), QPoint(d->inset, d->inset));
}

// Delivers one WM_TIMER of the window as the message loop would.
void FireTimer(CWnd* wnd, UINT_PTR id, TIMERPROC proc) {
    // With a callback, the message carries it in lParam and the callback is called directly,
    // without the window procedure; without one, WM_TIMER takes the usual route. The
    // pre-translation can swallow the timer in both cases.
    if (proc) {
        MSG m{wnd->m_hWnd, WM_TIMER, id, reinterpret_cast<LPARAM>(proc), wndimpl::MessageClock(), g_cursor};
        wndimpl::PushCurrentMessage(m);
        if (!wndimpl::PreTranslateQueuedMessage(&m))
            proc(wnd->m_hWnd, WM_TIMER, id, wndimpl::MessageClock());
        wndimpl::PopCurrentMessage();
    } else {
        DispatchAsQueued(wnd, WM_TIMER, id, 0);
    }
}

void WndWidget::timerEvent(QTimerEvent* e) {
    if (!wnd)
        return;
    CWnd::Impl* d = ImplOf(wnd);
    // Leaves the loop right after firing. The handler may set or kill timers, which changes the
    // vector being walked, so it must not be continued.
    for (const TimerEntry& t : d->timers) {
        if (t.qtId != e->timerId())
            continue;
        FireTimer(wnd, t.id, t.proc);
        return;
    }
}

void WndWidget::inputMethodEvent(QInputMethodEvent* e) {
    if (!wnd)
        return;
    CWnd* target = Live(g_focus) ? Live(g_focus) : wnd;
    const HWND th = target->m_hWnd;
    // Just the finished text is delivered, one message per UTF-16 unit, so a character outside the
    // basic plane arrives as two. The default handling turns each WM_IME_CHAR into WM_CHAR.
    const QString text = e->commitString();
    for (QChar c : text) {
        if (Live(th) != target)
            break;
        DispatchAsQueued(target, WM_IME_CHAR, c.unicode(), 1);
    }
    e->accept();
}

void SetWidgetGeometry(CWnd* w) {
    CWnd::Impl* d = ImplOf(w);
    if (!d->widget)
        return;
    QRect g = ToQRect(d->rc);
    // A child's rectangle counts from the parent's client area, its widget's position from the
    // parent widget's outer corner. With a parent inset of 2, a child at left 10 gets its widget
    // at x 12.
    if ((d->style & WS_CHILD) && d->parent)
        g.translate(ImplOf(d->parent)->inset, ImplOf(d->parent)->inset);
    // Skipping an unchanged geometry avoids needless move and resize events.
    if (d->widget->geometry() != g)
        d->widget->setGeometry(g);
}

// Asks a top-level window for its size limits (WM_GETMINMAXINFO).
MINMAXINFO AskMinMax(CWnd* w) {
    CRect work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    MINMAXINFO mmi{};
    // These are the defaults the window sees and may change in its handler: maximized to the work
    // area, tracking up to the virtual screen plus the frames. The handler may also destroy the
    // window, so callers check it before using it again.
    mmi.ptMaxSize = POINT{work.Width(), work.Height()};
    mmi.ptMaxPosition = POINT{work.left, work.top};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
    mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXVIRTUALSCREEN) + 2 * GetSystemMetrics(SM_CXFRAME),
                               GetSystemMetrics(SM_CYVIRTUALSCREEN) + 2 * GetSystemMetrics(SM_CYFRAME)};
    Dispatch(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    return mmi;
}

// A resizable top-level window keeps to its tracking limits, also when the user drags its frame.
void ApplySizeLimits(CWnd* w, int& cx, int& cy) {
    CWnd::Impl* d = ImplOf(w);
    // Children, windows without a sizing frame and maximized windows are not limited. ShowWindow
    // sets the maximized flag before it moves the window, so the maximized size is taken as given.
    if ((d->style & WS_CHILD) || !(d->style & WS_THICKFRAME) || d->maximized)
        return;
    MINMAXINFO mmi = AskMinMax(w);
    if (!Alive(w))
        return;
    // The upper limit is raised to the lower one where needed, since std::clamp requires the
    // limits in order. With a minimum of 200 and a maximum of 150, a width of 120 becomes 200.
    cx = std::clamp<int>(cx, mmi.ptMinTrackSize.x, std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
    cy = std::clamp<int>(cy, mmi.ptMinTrackSize.y, std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
    // Hands the minimum to Qt too, so the desktop stops the frame there while the user drags it.
    if (d->widget)
        d->widget->setMinimumSize(mmi.ptMinTrackSize.x, mmi.ptMinTrackSize.y);
}

// Puts what the window's surface holds in the region on screen now. While the top-level window's backing store
// still has the size it had before a resize of the window (a frame being laid out anew, within its WM_SIZE), a
// repaint now would make Qt resize the store and paint the half-laid-out window into it, and the widgets moved and
// sized after that are then left out of the store: the region waits for the paint that follows the resize.
void ShowRegionNow(QWidget* widget, const QRegion& region) {
    const QWidget* top = widget->window();
    const QBackingStore* store = top ? top->backingStore() : nullptr;
    if (store && store->size() != top->size())
        widget->update(region);
    else
        widget->repaint(region);
}

void PaintNow(CWnd* w) {
    CWnd::Impl* d = ImplOf(w);
    // An invalid region is left as it is when drawing is off or an ancestor is hidden, so it is
    // still there for a later paint.
    if (d->invalid.isEmpty() || !d->redraw || !EffectivelyVisible(w))
        return;
    HWND h = w->m_hWnd;
    ++d->paintDepth;
    DispatchAsQueued(w, WM_PAINT, 0, 0);
    // If the handler destroyed the window, its state may be gone with it, so neither the depth nor
    // the region may be touched.
    if (Live(h) == w) {
        --d->paintDepth;
        d->invalid = QRegion(); // a handler that did not paint still validates, or WM_PAINT would repeat
        d->eraseNeeded = false;
    }
}

// ---- mouse translation ----

void EndMove() {
    g_move = MoveState{};
}

void TrackHover(CWnd* target) {
    if (g_hover == target->m_hWnd)
        return;
    // The window the mouse left is told by a posted message, which arrives after the mouse message
    // now being delivered. A window already destroyed does not resolve and is passed over.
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
    // Subtracting two works because Windows numbers down, up and double click in a row for each
    // button: WM_LBUTTONDBLCLK 0x203 - 2 = WM_LBUTTONDOWN 0x201.
    const bool dbl = message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
    return dbl && !(ImplOf(w)->classStyle & CS_DBLCLKS) ? message - 2 : message; // the button-down
}

void DeliverMouse(CWnd* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers mods, POINT screen) {
    // Recorded before anything is dispatched, so handlers that ask for key or button state see the
    // state of this event.
    wndimpl::NoteButtons(buttons & Qt::LeftButton, buttons & Qt::RightButton, buttons & Qt::MiddleButton);
    wndimpl::NoteModifiers(mods & Qt::ShiftModifier, mods & Qt::ControlModifier, mods & Qt::AltModifier);

    if (g_move.hwnd) { // a caption drag: the window follows the mouse until the button goes up
        CWnd* mw = Live(g_move.hwnd);
        // A drag goes on for as long as moves arrive with the left button held. Any other event,
        // or the loss of the window, ends it below.
        if (mw && type == QEvent::MouseMove && (buttons & Qt::LeftButton)) {
            g_cursor = screen;
            // Measured from the start of the drag. A window that started at (100, 100) with the
            // cursor at (150, 110) goes to (120, 95) when the cursor reaches (170, 105).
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
                // The position comes from the start of the drag but the size from the window as it
                // is now, so a resize made during the move is kept.
                proposed = RECT{g_move.startPos.x + dx, g_move.startPos.y + dy, 0, 0};
                proposed.right = proposed.left + now.Width();
                proposed.bottom = proposed.top + now.Height();
                Dispatch(mw, WM_MOVING, 0, reinterpret_cast<LPARAM>(&proposed));
            }
            // The handler may have destroyed the window or ended the drag; either way its proposal
            // is dropped.
            if (Live(g_move.hwnd) == mw)
                mw->SetWindowPos(nullptr, proposed.left, proposed.top, proposed.right - proposed.left,
                                 proposed.bottom - proposed.top, SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        }
        // The message goes out while the drag is still recorded; the record is cleared right
        // after.
        if (mw)
            Dispatch(mw, WM_EXITSIZEMOVE, 0, 0);
        EndMove();
        g_pressed = nullptr;
        // The release that ends a drag is used up here. Any other event that ended it is handled
        // below like ordinary input.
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
        // Buttons other than these three have no message here and are dropped; a move has no
        // button and does not come this way.
        if (!base)
            return;
        // Relies on the numbering of the messages: the right button's down is 0x204, its up 0x205
        // and its double click 0x206.
        clientMsg = base + (type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseButtonRelease ? 1 : 2);
    }
    const UINT flags = MouseKeyFlags(buttons, mods);

    CWnd* capture = Live(g_capture);
    if (capture) {
        // The release ends the press's hold on the mouse also when the capture takes it: else the next moves go
        // to the window pressed before (hidden or elsewhere by then) instead of the one under the pointer.
        if (type == QEvent::MouseButtonRelease && !(buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)))
            g_pressed = nullptr;
        // The position is limited before it is stored and converted, so the handler and later
        // cursor queries see the same clipped point.
        wndimpl::ClampToCursorClip(screen);
        g_cursor = screen;
        POINT c = screen;
        capture->ScreenToClient(&c);
        // Captured input goes straight to its window, with no hit test, cursor message or
        // activation. The pointer may be outside, so coordinates can be negative: -5 is stored as
        // 0xFFFB and read back as a signed short.
        DispatchAsQueued(capture, ClickMessageFor(capture, clientMsg), flags,
                         MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
        return;
    }
    g_cursor = screen;

    // A pressed button keeps the mouse with the window that got the press (as the system's implicit grab).
    CWnd* target = w;
    // A new press always goes to the window under the pointer; moves and releases stay with the
    // one pressed before.
    if (CWnd* pressed = Live(g_pressed); pressed && type != QEvent::MouseButtonPress)
        target = pressed;
    if (!EffectivelyEnabled(target))
        return;
    LPARAM screenLp = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
    // A handler may destroy (and delete) its window: after each call the window is looked up again by handle.
    HWND th = target->m_hWnd;
    auto still = [&] { return Live(th) == target; };
    // The window decides what the point is before anything else happens. A child answering
    // HTTRANSPARENT passes the mouse to its parent, which is asked in turn, until one answers
    // otherwise or a top-level window is reached.
    LRESULT hit = Dispatch(target, WM_NCHITTEST, 0, screenLp);
    while (hit == HTTRANSPARENT && still() && (ImplOf(target)->style & WS_CHILD) && ImplOf(target)->parent) {
        target = ImplOf(target)->parent;
        th = target->m_hWnd;
        hit = Dispatch(target, WM_NCHITTEST, 0, screenLp);
    }
    if (!still())
        return;
    // Stored after the hit test, so the press belongs to the window that accepted it and not to a
    // transparent child in front of it. The hold ends when the last of the three buttons goes up.
    if (type == QEvent::MouseButtonPress)
        g_pressed = th;
    else if (type == QEvent::MouseButtonRelease && !(buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton)))
        g_pressed = nullptr;

    if (type == QEvent::MouseMove)
        TrackHover(target);
    if (type == QEvent::MouseButtonPress) {
        // Activation comes ahead of the click message, so the window is already active, and has
        // usually taken the focus, when its button handler runs.
        CWnd* top = target->GetTopLevelParent();
        if (top && !(ImplOf(top)->exStyle & WS_EX_NOACTIVATE))
            Activate(top);
        if (!still())
            return;
    }
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress) {
        // Carries the hit code and the mouse message, from which a window picks its cursor. It is
        // sent ahead of the mouse message and not while the mouse is captured.
        Dispatch(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(th),
                 MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(clientMsg)));
        if (!still())
            return;
    }
    clientMsg = ClickMessageFor(target, clientMsg);
    // Client messages carry client coordinates and key flags, non-client ones screen coordinates
    // and the hit code. Points that hit nothing produce no message.
    if (hit == HTCLIENT) {
        POINT c = screen;
        target->ScreenToClient(&c);
        DispatchAsQueued(target, clientMsg, flags, MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y)));
    } else if (hit != HTNOWHERE && hit != HTERROR) {
        // The non-client messages run parallel to the client ones: WM_LBUTTONDOWN 0x201 - 0x200 +
        // 0xA0 = 0xA1, which is WM_NCLBUTTONDOWN.
        UINT ncMsg = clientMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        DispatchAsQueued(target, ncMsg, static_cast<WPARAM>(hit), screenLp);
    }
}

// ---- timers ----

void KillAllTimers(CWnd* w) {
    CWnd::Impl* d = ImplOf(w);
    // Entries of the test clock have no Qt timer behind them, so for those emptying the list is
    // enough.
    if (d->widget)
        for (const TimerEntry& t : d->timers)
            if (t.qtId)
                d->widget->killTimer(t.qtId);
    d->timers.clear();
}

void DestroyImpl(CWnd* w, bool fromDestructor);

} // namespace

// ---- registry hooks ----

LRESULT wndimpl::CallWindowProcOf(CWnd* pWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Calls nest when a handler sends another message. The entry stays on top for the length of
    // this call, so Default in the outer handler finds its own message again once the inner call
    // has returned.
    g_current.push_back(CurrentMessage{pWnd, message, wParam, lParam});
    LRESULT r = pWnd->WindowProc(message, wParam, lParam);
    g_current.pop_back();
    return r;
}

BOOL wndimpl::PreTranslateQueuedMessage(MSG* pMsg) {
    if (CWinApp* app = AfxGetApp())
        return app->PreTranslateMessage(pMsg);
    // Without an application object, the message is still offered to its window and that window's
    // parents.
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

QWidget* wndimpl::WidgetOf(const CWnd* pWnd) {
    return Alive(pWnd) ? ImplOf(pWnd)->widget : nullptr;
}

bool wndimpl::GetSurface(const CWnd* pWnd, SurfaceView& view) {
    if (!Alive(pWnd))
        return false;
    CWnd::Impl* d = ImplOf(pWnd);
    // Makes a stale surface current first. The pointers given out hold until the surface is next
    // replaced or the window is destroyed, so they must not be kept across a resize.
    if (!EnsureSurface(const_cast<CWnd*>(pWnd)))
        return false;
    view.bitmap = d->surfaceBitmap.get();
    view.bits = reinterpret_cast<std::uint32_t*>(d->surface.bits());
    view.width = d->surface.width();
    view.height = d->surface.height();
    view.strideBytes = static_cast<int>(d->surface.bytesPerLine());
    return true;
}

void wndimpl::FlushSurface(CWnd* pWnd, const RECT& rcClient) {
    if (!Alive(pWnd))
        return;
    CWnd::Impl* d = ImplOf(pWnd);
    if (!d->widget || !d->widget->isVisible())
        return;
    // Moved from client to widget coordinates and cut to the widget; an area entirely outside
    // costs nothing.
    QRect r = ToQRect(rcClient).translated(d->inset, d->inset).intersected(d->widget->rect());
    if (r.isEmpty())
        return;
    // During WM_PAINT a repaint would enter the paint event again, so the area is just marked and
    // shown after the handler.
    if (d->paintDepth > 0) {
        d->widget->update(r);
        return;
    }
    // The counter tells paintEvent that it is merely showing pixels already drawn, so it starts no
    // WM_PAINT, for this window or another one Qt paints along with it.
    ++g_flushing;
    ShowRegionNow(d->widget, r);
    --g_flushing;
}

bool wndimpl::TakeInvalidRegion(CWnd* pWnd, std::vector<RECT>& rects, RECT& bounds, bool& erase) {
    rects.clear();
    bounds = RECT{0, 0, 0, 0};
    erase = false;
    if (!Alive(pWnd))
        return false;
    CWnd::Impl* d = ImplOf(pWnd);
    if (d->invalid.isEmpty())
        return false;
    // Taking the region also validates the window, so a rectangle invalidated during the drawing
    // that follows counts as new damage. The far edges are built from the sizes, as in FromQRect.
    for (const QRect& r : d->invalid)
        rects.push_back(RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    QRect b = d->invalid.boundingRect();
    bounds = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    erase = d->eraseNeeded;
    d->invalid = QRegion();
    d->eraseNeeded = false;
    return true;
}

void wndimpl::FillBackground(CWnd* pWnd, const std::vector<RECT>& rects) {
    if (!Alive(pWnd))
        return;
    CWnd::Impl* d = ImplOf(pWnd);
    COLORREF colour = 0;
    // The class brush is tested first: a class without one leaves the pixels alone and needs no
    // surface.
    if (!wndimpl::BrushColour(d->classBrush, colour) || !EnsureSurface(pWnd))
        return;
    QPainter p(&d->surface);
    QColor c = ToQColor(colour);
    QRect client = ToQRect(ClientRectOf(pWnd));
    for (const RECT& r : rects)
        p.fillRect(ToQRect(r).intersected(client), c);
}

void wndimpl::EndPaintFlush(CWnd* pWnd, const RECT& rcClient) {
    // Inside the widget's paint event the surface is shown right after the handler.
    if (!Alive(pWnd) || ImplOf(pWnd)->paintDepth > 0)
        return;
    FlushSurface(pWnd, rcClient);
}

bool wndimpl::SetWindowRegion(CWnd* pWnd, const std::vector<RECT>* rects, BOOL bRedraw) {
    if (!Alive(pWnd))
        return false;
    CWnd::Impl* d = ImplOf(pWnd);
    // A null list removes the region, while an empty list sets an empty one, which leaves no part
    // of the window to hit. It is stored even where the desktop cannot shape windows, because the
    // hit tests use it.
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

CWnd* wndimpl::HoverWindow() {
    return Live(g_hover);
}
void wndimpl::SetLastCursorPos(POINT pt) {
    g_cursor = pt;
}

// ---- CCmdTarget / CCmdUI ----

BOOL CCmdTarget::OnCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*) {
    return FALSE;
}

void CCmdUI::Enable(BOOL bOn) {
    m_nEnabledState = bOn ? 1 : 0;
    // Records that the handler decided about the state, so DoUpdate does not replace the decision
    // with its own.
    m_bEnableChanged = TRUE;
    if (m_pOther && m_pOther->m_hWnd)
        m_pOther->EnableWindow(bOn);
}

void CCmdUI::SetCheck(int nCheck) {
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

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
    if (!pTarget)
        return FALSE;
    // Reset here because one CCmdUI may be used for many items in turn, and a flag left from the
    // previous item would be read as this one's answer.
    m_bEnableChanged = FALSE;
    m_bContinueRouting = FALSE;
    BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // A handler that asked for routing to continue counts as not having handled the item.
    if (handled && m_bContinueRouting)
        handled = FALSE;
    // Nobody set the state, so it follows from whether the command has a handler at all. Passing
    // the info record asks for the handler without running the command.
    if (!handled && bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{nullptr};
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info) ? TRUE : FALSE);
    }
    return handled;
}

// ---- CWnd ----

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() : m_pImpl(std::make_unique<Impl>()) {
    m_pImpl->self = this;
}

CWnd::CWnd(HWND special) : m_hWnd(special), m_pImpl(std::make_unique<Impl>()) {
    m_pImpl->self = this;
    // Marks the constants for z-order positions. The flag keeps CreateEx, DestroyWindow and the
    // destructor from treating the handle value as a window of their own.
    m_pImpl->special = true;
}

CWnd::~CWnd() {
    // By now the derived parts of the object are gone and virtual calls would reach CWnd's
    // versions, so the teardown is told not to send this window its closing messages.
    if (!m_pImpl->special && Alive(this))
        DestroyImpl(this, true);
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    return wndimpl::LookupWindow(hWnd);
}

HWND CWnd::GetSafeHwnd() const {
    // Called through possibly null window pointers, as the class library allows.
    const CWnd* volatile self = this;
    return self ? self->m_hWnd : nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext) {
    // WS_CHILD is always added, so a window made this way needs a live parent. The rectangle is
    // turned into a position and a size.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, nID, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, UINT_PTR nIDorHMenu, LPVOID lpParam) {
    // An object carries one window at a time; it can be used again after its window was destroyed.
    if (m_pImpl->special || Alive(this) || !AfxIsInterfaceThread())
        return FALSE;
    CREATESTRUCT cs{lpParam, nullptr, reinterpret_cast<HANDLE>(nIDorHMenu), hWndParent,     nHeight,       nWidth,
                    y,       x,       static_cast<LONG>(dwStyle),           lpszWindowName, lpszClassName, dwExStyle};
    // The hook may change any field, so from here on the values are read from the structure and
    // not from the parameters. Returning FALSE cancels the creation before anything has been set
    // up.
    if (!PreCreateWindow(cs))
        return FALSE;
    CWnd* parent = Live(cs.hwndParent);
    const DWORD style = static_cast<DWORD>(cs.style);
    if ((style & WS_CHILD) && !parent)
        return FALSE;

    // Wipes what an earlier window of this object left behind, such as its font, icons and styles.
    Impl fresh;
    fresh.self = this;
    *m_pImpl = std::move(fresh);
    Impl* d = m_pImpl.get();
    // The class argument can be an atom instead of a string, recognised by IS_INTRESOURCE; reading
    // it as text would follow an invalid address, so it gets the default name.
    d->className = (cs.lpszClass && !IS_INTRESOURCE(cs.lpszClass)) ? CString(cs.lpszClass) : kDefaultClassName;
    const WNDCLASS& wc = wndimpl::ClassOf(d->className.GetString());
    d->classStyle = wc.style;
    d->classCursor = wc.hCursor;
    d->classBrush = wc.hbrBackground;
    d->text = cs.lpszName ? CString(cs.lpszName) : CString();
    // Left out until ShowWindow sets it at the end, which makes the first showing send
    // WM_SHOWWINDOW and invalidate the window like any other.
    d->style = style & ~WS_VISIBLE;
    d->exStyle = cs.dwExStyle;
    // One parameter serves two purposes: a control id for a child, a menu handle otherwise, which
    // is not kept as an id.
    d->id = (style & WS_CHILD) ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(cs.hMenu)) : 0;
    d->inset = ComputeInset(d->style, d->exStyle);
    // A negative width or height becomes zero, so the stored rectangle is never inverted.
    d->rc = CRect(cs.x, cs.y, cs.x + std::max(0, cs.cx), cs.y + std::max(0, cs.cy));

    // The window is findable from here on, which the messages sent below depend on.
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
        // A top-level window is owned by a top-level window, so a child passed as the parent
        // stands for the one containing it. With no owner the widget has no Qt parent.
        CWnd* owner = parent ? parent->GetTopLevelParent() : nullptr;
        d->owner = owner;
        qtParent = owner ? ImplOf(owner)->widget : nullptr;
        flags = Qt::Window;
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
    // A new window starts wholly invalid and unerased, so its first WM_PAINT covers the client
    // area.
    d->invalid = QRegion(ToQRect(ClientRectOf(this)));
    d->eraseNeeded = true;

    HWND self = m_hWnd;
    // An answer of -1 from the window cancels its creation. The handler may also have destroyed
    // the window itself, so it is destroyed here just if the handle still leads to this object.
    if (Dispatch(this, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (Live(self) == this)
            DestroyWindow();
        return FALSE;
    }
    if (Live(self) != this)
        return FALSE;
    CRect client = ClientRectOf(this);
    // Sent after WM_CREATE, so children made in that handler can be laid out by the size handler.
    // Each message can end the window's life, hence the checks in between.
    Dispatch(this, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    if (Live(self) == this)
        Dispatch(this, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(d->rc.left), static_cast<WORD>(d->rc.top)));
    if (Live(self) != this)
        return FALSE;
    // Showing comes last, when size and position have been announced.
    if (style & WS_VISIBLE)
        ShowWindow((style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW);
    return Live(self) == this;
}

namespace {

void DestroyImpl(CWnd* w, bool fromDestructor) {
    CWnd::Impl* d = ImplOf(w);
    if (d->destroying)
        return;
    // Set before the first handler can run, so it also covers destruction requested from an owned
    // window or a child.
    d->destroying = true;
    HWND h = w->m_hWnd;

    // Owned top-level windows go first, then the window hears WM_DESTROY, then its children are destroyed.
    std::vector<CWnd*> owned;
    // Collected first, because destroying a window edits the top-level list. Each is tested again
    // before its turn, since one going may take another with it.
    for (CWnd* t : g_topLevels)
        if (ImplOf(t)->owner == w)
            owned.push_back(t);
    for (CWnd* o : owned)
        if (Alive(o))
            o->DestroyWindow();

    if (d->widget)
        d->widget->hide();
    // Sent while the children still exist, so a handler can read their contents. WM_NCDESTROY
    // comes after them and is the last message.
    if (!fromDestructor)
        Dispatch(w, WM_DESTROY, 0, 0);
    // A copy, because each child takes itself out of the original list as it goes.
    std::vector<CWnd*> kids = d->children;
    for (CWnd* c : kids)
        if (Alive(c))
            c->DestroyWindow();

    // The shared input state is cleared of this handle before WM_NCDESTROY, so that its handler no
    // longer finds the window as capture, focus or active window.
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
    // Windows that still name this one as their owner are released, so none is left pointing at
    // it.
    for (CWnd* t : g_topLevels)
        if (ImplOf(t)->owner == w)
            ImplOf(t)->owner = nullptr;
    // Done after the last message, since the default procedure ignores a window whose handle no
    // longer resolves.
    wndimpl::UnregisterWindow(h);
    if (d->widget) {
        // The link is cut before the widget is handed to Qt, so events still on their way find no
        // window. Deletion is deferred because this may run inside the widget's own event handler.
        d->widget->wnd = nullptr;
        // Children widgets are already detached; the widget may be inside one of its own events.
        d->widget->setParent(nullptr);
        d->widget->deleteLater();
        d->widget = nullptr;
    }
    // The view goes before the memory it looks at.
    d->surface = QImage();
    d->surfaceBitmap.reset();
    // With no bitmap and no stale mark, EnsureSurface returns false instead of making a surface
    // for a window that is gone.
    d->surfaceStale = false;
    d->children.clear();
    d->parent = nullptr;
    d->destroying = false;
    w->m_hWnd = nullptr;
}

} // namespace

BOOL CWnd::DestroyWindow() {
    if (m_pImpl->special || !Alive(this) || !AfxIsInterfaceThread())
        return FALSE;
    DestroyImpl(this, false);
    // Called when the teardown is complete and m_hWnd is null. An override may delete the object
    // here, so nothing after it may touch a member.
    PostNcDestroy();
    return TRUE;
}

// ---- messages ----

LRESULT CWnd::Default() {
    // Works just inside a handler of this window. The check on the window keeps a handler that
    // calls another window's base method from replaying its own message there.
    if (g_current.empty() || g_current.back().wnd != this)
        return 0;
    const CurrentMessage& m = g_current.back();
    // Passes on the original parameters: values a handler changed in its arguments before calling
    // its base version have no effect on the default processing.
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Reads the coordinates as signed, so points left of or above the origin come out negative. It
    // is evaluated just in the cases that call it.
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
        // The point is in screen coordinates here, while the button and move messages carry client
        // coordinates.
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
        // The handle may name a child, because the default processing passes this message up to
        // the parent unchanged.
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
    case WM_HSCROLL:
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
            LRESULT r = 0;
            CWnd* ctl = FromHandle(reinterpret_cast<HWND>(lParam));
            // A control that answers its own notification ends the matter, and its result is
            // returned to the sender in place of this window's.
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
        // The handler's result is returned through r, since its return value says merely whether
        // it handled the notification.
        if (OnNotify(wParam, lParam, &r))
            return r;
        return DefWindowProc(message, wParam, lParam);
    }
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Alive(this))
        return 0;
    Impl* d = m_pImpl.get();
    switch (message) {
    case WM_PAINT:
        wndimpl::DefaultPaint(this);
        return 0;
    case WM_ERASEBKGND: {
        // Erases what is still marked invalid. When the region was already taken, as
        // TakeInvalidRegion does, the list is empty and the whole client area is erased instead.
        std::vector<RECT> rects;
        for (const QRect& r : d->invalid)
            rects.push_back(RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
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
        // First the rectangle, then the shape, whose coordinates count from the window's corner.
        // What is left is client area or border, so a default window never reports a caption or a
        // sizing edge; a handler must answer those.
        if (!rw.PtInRect(p))
            return HTNOWHERE;
        if (d->hasRegion && !d->region.contains(QPoint(p.x - rw.left, p.y - rw.top)))
            return HTNOWHERE;
        POINT c = p;
        ScreenToClient(&c);
        return ClientRectOf(this).PtInRect(c) ? HTCLIENT : HTBORDER;
    }
    case WM_NCLBUTTONDOWN:
        // Just records the drag; the movement itself is done by DeliverMouse, which checks g_move
        // before any other routing. A child can be moved by a caption hit but not resized by an
        // edge.
        if (wParam == HTCAPTION || (SizingEdgeOf(wParam) && !(d->style & WS_CHILD))) {
            // Starts a move of the window, or a drag of its sizing edge: it follows the mouse until the left
            // button goes up.
            CWnd* mover = this;
            g_move.hwnd = mover->m_hWnd;
            g_move.startCursor = g_cursor;
            g_move.startPos = POINT{ImplOf(mover)->rc.left, ImplOf(mover)->rc.top};
            g_move.sizeEdge = SizingEdgeOf(wParam);
            g_move.startRect = ImplOf(mover)->rc;
            Dispatch(mover, WM_ENTERSIZEMOVE, 0, 0);
        }
        return 0;
    case WM_SETCURSOR: {
        // Parents come first, from the outermost inwards, and one that returns TRUE has set the
        // cursor for everything inside it.
        if ((d->style & WS_CHILD) && d->parent && Alive(d->parent))
            if (Dispatch(d->parent, WM_SETCURSOR, wParam, lParam))
                return TRUE;
        const int hit = static_cast<SHORT>(LOWORD(lParam));
        // The handle in wParam stays that of the window under the mouse. A parent asked on the way
        // up fails this comparison and does not put its own class cursor over its child.
        if (hit == HTCLIENT && reinterpret_cast<HWND>(wParam) == m_hWnd) {
            if (d->classCursor)
                ::SetCursor(d->classCursor);
        } else if (hit != HTCLIENT && reinterpret_cast<HWND>(wParam) == m_hWnd) {
            ::SetCursor(wndimpl::ArrowCursor());
        }
        return FALSE;
    }
    case WM_ACTIVATE:
        // An activated top-level window takes the keyboard unless the focus is already inside it.
        if (LOWORD(wParam) != WA_INACTIVE && !(d->style & WS_CHILD)) {
            CWnd* focus = Live(g_focus);
            if (!focus || focus->GetTopLevelParent() != this)
                SetFocus();
        }
        return 0;
    case WM_MOUSEWHEEL:
        // An unhandled wheel climbs towards the top-level window, so a scrolling parent reacts
        // while the pointer is over one of its children.
        if ((d->style & WS_CHILD) && d->parent && Alive(d->parent))
            return Dispatch(d->parent, message, wParam, lParam);
        return 0;
    case WM_IME_CHAR:
        return Dispatch(this, WM_CHAR, wParam, lParam);
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4) // Alt+F4 closes the top-level window
            if (CWnd* top = GetTopLevelParent())
                Dispatch(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SETICON: {
        HICON& slot = wParam == ICON_BIG ? d->bigIcon : d->smallIcon;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        if (d->widget && !(d->style & WS_CHILD) && wParam == ICON_BIG) {
            // A handle that is not from LoadIconFile clears the widget's icon, but it is still
            // stored and returned by WM_GETICON. The small icon is stored without being shown.
            const QIcon* icon = IconOf(slot);
            d->widget->setWindowIcon(icon ? *icon : QIcon());
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? d->bigIcon : d->smallIcon);
    case WM_SETTEXT:
        d->text = lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString();
        if (d->widget && !(d->style & WS_CHILD))
            d->widget->setWindowTitle(QString::fromStdU16String(d->text.str()));
        return TRUE;
    case WM_GETTEXT: {
        auto* buf = reinterpret_cast<LPTSTR>(lParam);
        int n = static_cast<int>(wParam);
        if (!buf || n <= 0)
            return 0;
        // One place is reserved for the terminator, and the returned count leaves it out: "Hello"
        // into a buffer of 4 gives "Hel" and returns 3.
        int len = std::min(n - 1, d->text.GetLength());
        std::copy(d->text.GetString(), d->text.GetString() + len, buf);
        buf[len] = 0;
        return len;
    }
    case WM_GETTEXTLENGTH:
        return d->text.GetLength();
    case WM_SETFONT:
        d->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            Invalidate();
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d->font);
    case WM_SETREDRAW:
        // Switching drawing on again repaints nothing by itself beyond what Qt does; an area
        // invalidated meanwhile stays in the invalid region for the next paint.
        d->redraw = wParam != 0;
        if (d->widget)
            d->widget->setUpdatesEnabled(d->redraw);
        return 0;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command internally, so they are masked off before
        // the comparison.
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

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
    // Goes from the message's window up through its parents, and each may consume the message. The
    // stop window is still asked before the walk ends, and owners of top-level windows are not
    // asked.
    for (HWND h = pMsg->hwnd; h;) {
        CWnd* w = Live(h);
        if (!w)
            return FALSE;
        if (w->PreTranslateMessage(pMsg))
            return TRUE;
        if (h == hWndStop)
            break;
        CWnd::Impl* d = ImplOf(w);
        h = (d->style & WS_CHILD) && d->parent ? d->parent->m_hWnd : nullptr;
    }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) {
    // The low word is the control or command id, the high word the notification code. The code is
    // read as signed, since some codes are negative.
    const UINT nID = LOWORD(wParam);
    const int nCode = static_cast<SHORT>(HIWORD(wParam));
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}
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
    // Handles are collected first, because a handler may destroy siblings or reorder the list.
    // Each is resolved again just before its turn and once more before going down into it.
    std::vector<HWND> kids;
    for (CWnd* c : m_pImpl->children)
        kids.push_back(c->m_hWnd);
    for (HWND h : kids) {
        if (CWnd* c = Live(h)) {
            Dispatch(c, message, wParam, lParam);
            if (bDeep && Live(h))
                c->SendMessageToDescendants(message, wParam, lParam, TRUE);
        }
    }
}

// ---- default handlers ----

int CWnd::OnCreate(LPCREATESTRUCT) {
    // The handlers of this section hand the message they were called for to Default, so an
    // override that calls its base version gets the default processing. Here that yields 0, which
    // lets the creation go on.
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnNcDestroy() {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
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
    Default();
}

// ---- family ----

CWnd* CWnd::GetParent() const {
    if (!Alive(this))
        return nullptr;
    // For a top-level window this is its owner, as on Windows; GetOwner differs in that it prefers
    // an owner and falls back to the parent.
    return (m_pImpl->style & WS_CHILD) ? m_pImpl->parent : m_pImpl->owner;
}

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
        // The return value is the previous owner, null if there was none, so null does not by
        // itself mean that the call failed.
        CWnd* oldOwner = m_pImpl->owner;
        if (g_active == m_hWnd)
            g_active = nullptr;
        g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), this), g_topLevels.end());
        m_pImpl->owner = nullptr;
        // The style must change together with the list and the parent: the coordinate, z-order and
        // visibility code here decides by WS_CHILD where a window belongs.
        m_pImpl->style = (m_pImpl->style & ~WS_POPUP) | WS_CHILD;
        m_pImpl->parent = pWndNewParent;
        // Goes to the top of its new siblings, unlike a newly created child, which starts at the
        // bottom.
        ImplOf(pWndNewParent)->children.insert(ImplOf(pWndNewParent)->children.begin(), this);
        // Asked before the move because Qt hides a widget when its parent changes; it is shown
        // again below if it was not hidden.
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
    if (old == pWndNewParent)
        return old;
    // Leaves the old parent's list first, so that no window is listed under two parents.
    if (old && Alive(old)) {
        auto& sib = ImplOf(old)->children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    m_pImpl->parent = pWndNewParent;
    ImplOf(pWndNewParent)->children.insert(ImplOf(pWndNewParent)->children.begin(), this);
    // Visibility relative to the parent, not on screen: a shown child of a hidden parent must come
    // back as shown after Qt has hidden it.
    bool vis = m_pImpl->widget->isVisibleTo(m_pImpl->widget->parentWidget());
    m_pImpl->widget->setParent(ImplOf(pWndNewParent)->widget);
    SetWidgetGeometry(this);
    if (vis)
        m_pImpl->widget->show();
    return old;
}

CWnd* CWnd::GetOwner() const {
    if (!Alive(this))
        return nullptr;
    return m_pImpl->owner ? m_pImpl->owner : ((m_pImpl->style & WS_CHILD) ? m_pImpl->parent : nullptr);
}

CWnd* CWnd::GetTopLevelParent() const {
    if (!Alive(this))
        return nullptr;
    const CWnd* w = this;
    while ((ImplOf(w)->style & WS_CHILD) && ImplOf(w)->parent)
        w = ImplOf(w)->parent;
    return const_cast<CWnd*>(w);
}

CWnd* CWnd::GetDlgItem(int nID) const {
    if (!Alive(this))
        return nullptr;
    // Looks at direct children alone, from the top of the z-order, so of two with the same id the
    // upper one is returned.
    for (CWnd* c : m_pImpl->children)
        if (static_cast<int>(ImplOf(c)->id) == nID)
            return c;
    return nullptr;
}

int CWnd::GetDlgCtrlID() const {
    return Alive(this) ? static_cast<int>(m_pImpl->id) : 0;
}

int CWnd::SetDlgCtrlID(int nID) {
    if (!Alive(this))
        return 0;
    int old = static_cast<int>(m_pImpl->id);
    // A top-level window has no control id, so the request is ignored and the old value is still
    // returned.
    if (m_pImpl->style & WS_CHILD)
        m_pImpl->id = static_cast<UINT>(nID);
    return old;
}

BOOL CWnd::IsChild(const CWnd* pWnd) const {
    if (!Alive(this) || !Alive(pWnd))
        return FALSE;
    // Climbs from the candidate, so a descendant at any depth counts, while the window is not its
    // own child.
    for (const CWnd* w = pWnd; w && (ImplOf(w)->style & WS_CHILD); w = ImplOf(w)->parent)
        if (ImplOf(w)->parent == this)
            return TRUE;
    return FALSE;
}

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
    // The list runs from top to bottom, so "next" is the window beneath and "previous" the one
    // above. Either end gives null.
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

CWnd* CWnd::ChildWindowFromPoint(POINT point, UINT nFlags) const {
    if (!Alive(this))
        return nullptr;
    if (!ClientRectOf(this).PtInRect(point))
        return nullptr;
    // Top first, so of overlapping children the one in front is found. Just direct children are
    // tried; a point over none of them belongs to this window itself.
    for (CWnd* c : m_pImpl->children) {
        Impl* cd = ImplOf(c);
        if ((nFlags & CWP_SKIPINVISIBLE) && !(cd->style & WS_VISIBLE))
            continue;
        if ((nFlags & CWP_SKIPDISABLED) && (cd->style & WS_DISABLED))
            continue;
        if ((nFlags & CWP_SKIPTRANSPARENT) && (cd->exStyle & WS_EX_TRANSPARENT))
            continue;
        if (cd->rc.PtInRect(point))
            return c;
    }
    return const_cast<CWnd*>(this);
}

CWnd* CWnd::WindowFromPoint(POINT point) {
    for (CWnd* t : g_topLevels) {
        Impl* d = ImplOf(t);
        if (!(d->style & WS_VISIBLE) || !d->rc.PtInRect(point))
            continue;
        if (d->hasRegion && !d->region.contains(QPoint(point.x - d->rc.left, point.y - d->rc.top)))
            continue;
        CWnd* w = t;
        // Goes one level deeper per round, converting the point anew for each window, until the
        // window itself is the answer. Hidden and disabled children are passed over, so a point on
        // a disabled button finds its parent.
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

// ---- styles ----

DWORD CWnd::GetStyle() const {
    return Alive(this) ? m_pImpl->style : 0;
}
DWORD CWnd::GetExStyle() const {
    return Alive(this) ? m_pImpl->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    if (!Alive(this))
        return FALSE;
    DWORD old = m_pImpl->style;
    // Visibility and enabling keep going through their own calls.
    DWORD next = (old & ~dwRemove) | dwAdd;
    // A changed bit is sent through the call that owns it, so the messages go out and the widget
    // follows.
    if ((next ^ old) & WS_VISIBLE) {
        ShowWindow((next & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    }
    if ((next ^ old) & WS_DISABLED)
        EnableWindow((next & WS_DISABLED) ? FALSE : TRUE);
    if (!Alive(this))
        return FALSE;
    // The two live bits are taken from the style as it is now and not from the computed value,
    // since the calls above and their handlers have already settled them.
    m_pImpl->style = (next & ~(WS_VISIBLE | WS_DISABLED)) | (m_pImpl->style & (WS_VISIBLE | WS_DISABLED));
    int inset = ComputeInset(m_pImpl->style, m_pImpl->exStyle);
    // Another border width changes the client size while the outer rectangle stays, so the surface
    // has to follow and everything is drawn again.
    if (inset != m_pImpl->inset) {
        m_pImpl->inset = inset;
        ResizeSurface(this);
        if (m_pImpl->widget)
            m_pImpl->widget->update();
        Invalidate();
    }
    if (nFlags)
        SetWindowPos(nullptr, 0, 0, 0, 0, nFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return old != m_pImpl->style;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
    if (!Alive(this))
        return FALSE;
    DWORD old = m_pImpl->exStyle;
    DWORD next = (old & ~dwRemove) | dwAdd;
    m_pImpl->exStyle = next;
    // The call sets or clears WS_EX_TOPMOST itself, updates the widget's flag if that differs from
    // the current state, and moves the window to its group in the top-level list.
    if (((old ^ next) & WS_EX_TOPMOST) && !(m_pImpl->style & WS_CHILD))
        SetWindowPos((next & WS_EX_TOPMOST) ? &wndTopMost : &wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // A tool window has no task-bar entry; an app window has one. The desktop takes the change when the window
    // is shown next (a shown window is put up again at once).
    if (((old ^ next) & (WS_EX_TOOLWINDOW | WS_EX_APPWINDOW)) && !(m_pImpl->style & WS_CHILD) && m_pImpl->widget) {
        // The same rule as in HasTaskbarEntry: WS_EX_APPWINDOW wins where both bits are set.
        const bool tool = (next & WS_EX_TOOLWINDOW) && !(next & WS_EX_APPWINDOW);
        // Asked beforehand because Qt hides a window whose flags change.
        const bool shown = m_pImpl->widget->isVisible();
        m_pImpl->widget->setWindowFlag(Qt::Tool, tool);
        if (shown)
            m_pImpl->widget->show();
    }
    int inset = ComputeInset(m_pImpl->style, m_pImpl->exStyle);
    if (inset != m_pImpl->inset) {
        m_pImpl->inset = inset;
        ResizeSurface(this);
        if (m_pImpl->widget)
            m_pImpl->widget->update();
        Invalidate();
    }
    if ((old ^ next) & WS_EX_LAYERED)
        Invalidate();
    if (nFlags)
        SetWindowPos(nullptr, 0, 0, 0, 0, nFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return old != next;
}

int CWnd::GetClassName(LPTSTR lpClassName, int nMaxCount) const {
    if (!Alive(this) || !lpClassName || nMaxCount <= 0)
        return 0;
    int len = std::min(nMaxCount - 1, m_pImpl->className.GetLength());
    std::copy(m_pImpl->className.GetString(), m_pImpl->className.GetString() + len, lpClassName);
    lpClassName[len] = 0;
    return len;
}

CString CWnd::GetClassName() const {
    return Alive(this) ? m_pImpl->className : CString();
}

// ---- showing and placing ----

BOOL CWnd::ShowWindow(int nCmdShow) {
    if (!Alive(this))
        return FALSE;
    Impl* d = m_pImpl.get();
    const BOOL wasVisible = (d->style & WS_VISIBLE) ? TRUE : FALSE;
    HWND self = m_hWnd;
    if (nCmdShow == SW_HIDE) {
        if (!wasVisible)
            return FALSE;
        // Told before the state changes, so the handler still finds the window visible.
        Dispatch(this, WM_SHOWWINDOW, FALSE, 0);
        if (Live(self) != this)
            return wasVisible;
        d->style &= ~WS_VISIBLE;
        d->widget->hide();
        if (g_active == m_hWnd)
            g_active = nullptr;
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
        // Maximizing a window that is already maximized must not overwrite the restore rectangle
        // with the maximized one.
        if (!d->maximized)
            d->rcRestore = d->rc;
        MINMAXINFO mmi = AskMinMax(this);
        if (Live(self) != this)
            return wasVisible;
        // Set before the move, so the size limits do not apply and the WM_SIZE sent from
        // SetWindowPos already says "maximized".
        d->maximized = true;
        d->minimized = false;
        MoveWindow(mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxSize.x, mmi.ptMaxSize.y, TRUE);
        if (Live(self) != this)
            return wasVisible;
        CRect client = ClientRectOf(this);
        Dispatch(this, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(client.Width(), client.Height()));
    } else if (top && (nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_SHOWMINNOACTIVE)) {
        // The stored rectangle stays that of the normal window; the size message reports zero for
        // the client area.
        d->minimized = true;
        d->widget->showMinimized();
        Dispatch(this, WM_SIZE, SIZE_MINIMIZED, 0);
        return wasVisible;
    } else if (top && nCmdShow == SW_RESTORE && (d->maximized || d->minimized)) {
        bool wasMax = d->maximized;
        // Cleared before the move, so the restored size is subject to the limits again and is
        // reported as restored.
        d->maximized = d->minimized = false;
        if (wasMax)
            MoveWindow(&d->rcRestore, TRUE);
    }
    if (Live(self) != this)
        return wasVisible;
    if (d->minimized && nCmdShow != SW_SHOWMINIMIZED) {
        d->minimized = false;
        d->widget->showNormal();
    }
    d->widget->show();
    // A window that was already showing keeps its pixels; one that appears is erased and painted
    // anew.
    if (!wasVisible)
        Invalidate(TRUE);
    // The variants that show without activating leave z-order and focus alone, as does a window
    // with WS_EX_NOACTIVATE. Children never take this path.
    if (top && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE && !(d->exStyle & WS_EX_NOACTIVATE)) {
        LinkTopLevel(this, true);
        if (DesktopArranges(this))
            d->widget->raise();
        Activate(this);
    }
    return wasVisible;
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
        // May change the wanted size and asks the window for its limits, which can end its life.
        ApplySizeLimits(this, cx, cy);
        if (Live(self) != this)
            return FALSE;
        next.right = next.left + std::max(0, cx);
        next.bottom = next.top + std::max(0, cy);
    }
    const bool moved = next.TopLeft() != d->rc.TopLeft();
    const bool sized = next.Size() != d->rc.Size();
    // Stored before the widget moves, so the widget's own move and resize events find nothing
    // changed and do not come back here.
    d->rc = next;
    if (sized) {
        ResizeSurface(this);
        // A new size makes the whole client area invalid, erasing included, whatever was invalid
        // before.
        d->invalid = QRegion(ToQRect(ClientRectOf(this)));
        d->eraseNeeded = true;
    }
    SetWidgetGeometry(this);
    if (sized) {
        CRect client = ClientRectOf(this);
        // Size comes before position, and the layout done in the handler sees the new rectangle
        // already in place. TRUE is returned even if the handler destroyed the window, because the
        // change was made.
        Dispatch(this, WM_SIZE, d->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 MAKELPARAM(client.Width(), client.Height()));
        if (Live(self) != this)
            return TRUE;
        if (d->widget && d->redraw && !(nFlags & SWP_NOREDRAW))
            d->widget->update();
    }
    if (moved) {
        // Reports the corner of the client area, which for a window with a border lies inside its
        // rectangle by the inset.
        Dispatch(this, WM_MOVE, 0,
                 MAKELPARAM(static_cast<WORD>(d->rc.left + d->inset), static_cast<WORD>(d->rc.top + d->inset)));
        if (Live(self) != this)
            return TRUE;
    }
    if (!(nFlags & SWP_NOZORDER)) {
        // No reference window means the top, so a caller that does not want the z-order changed
        // has to pass SWP_NOZORDER.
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
                // Changing the widget flag makes Qt hide the window, so it is done just for a real
                // change and the window is shown again afterwards.
                if (want != has) {
                    bool vis = d->widget->isVisible();
                    d->widget->setWindowFlag(Qt::WindowStaysOnTopHint, want);
                    if (vis)
                        d->widget->show();
                }
                LinkTopLevel(this, true);
                if (DesktopArranges(this))
                    d->widget->raise();
            }
        } else if (after == HWND_TOP) {
            if (top)
                LinkTopLevel(this, true);
            else {
                list.erase(std::remove(list.begin(), list.end(), this), list.end());
                list.insert(list.begin(), this);
            }
            if (DesktopArranges(this))
                d->widget->raise();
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
            // Placed directly beneath the reference window: with A, B, C, putting C after A gives
            // A, C, B. The reference is looked up after the removal, which may have shifted it,
            // and a window from another list is ignored.
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
            list.insert(std::find(list.begin(), list.end(), a) + 1, this);
            if (ImplOf(a)->widget && DesktopArranges(this))
                d->widget->stackUnder(ImplOf(a)->widget);
        }
    }
    // Showing or hiding comes last and at its new place and depth. SWP_FRAMECHANGED takes effect
    // when neither is asked for.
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

BOOL CWnd::SetForegroundWindow() {
    CWnd* top = GetTopLevelParent();
    if (!top)
        return FALSE;
    top->BringWindowToTop();
    if (ImplOf(top)->widget) {
        ImplOf(top)->widget->activateWindow();
    }
    Activate(top);
    return TRUE;
}

CWnd* CWnd::SetActiveWindow() {
    CWnd* old = Live(g_active);
    CWnd* top = GetTopLevelParent();
    if (top) {
        if (ImplOf(top)->widget)
            ImplOf(top)->widget->activateWindow();
        Activate(top);
    }
    return old;
}

CWnd* CWnd::GetActiveWindow() {
    return Live(g_active);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    if (!Alive(this))
        return;
    CRect area;
    CWnd* ref = pAlternateOwner ? pAlternateOwner : GetOwner();
    if (m_pImpl->style & WS_CHILD) {
        if (!m_pImpl->parent)
            return;
        // A child is centred in its parent's client area, in the coordinates its rectangle uses;
        // an alternate owner is of no effect for it.
        area = ClientRectOf(m_pImpl->parent);
    } else if (ref && Alive(ref) && ref->IsWindowVisible()) {
        ref->GetWindowRect(&area);
    } else {
        SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    }
    CRect r = m_pImpl->rc;
    // Half of the spare room goes to each side: in an area 1000 wide starting at 0, a window 300
    // wide goes to 350. A window larger than the area gets a negative share and sticks out on both
    // sides.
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
    // A child's rectangle is moved from the parent's client area to the screen; that of a
    // top-level window is there already.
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

// ---- painting ----

void CWnd::Invalidate(BOOL bErase) {
    InvalidateRect(nullptr, bErase);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) {
    if (!Alive(this))
        return;
    Impl* d = m_pImpl.get();
    QRect client = ToQRect(ClientRectOf(this));
    // Cut to the client area, so a rectangle wholly outside changes nothing and requests no paint.
    QRect r = lpRect ? ToQRect(*lpRect).intersected(client) : client;
    if (r.isEmpty())
        return;
    d->invalid += r;
    // Only ever switched on here: a later call without erasing does not cancel an earlier request,
    // which holds for the whole region until the paint.
    if (bErase)
        d->eraseNeeded = true;
    // Asks Qt for a paint event later; several calls in a row end in one paint. With drawing off,
    // just the region is remembered.
    if (d->widget && d->redraw)
        d->widget->update(r.translated(d->inset, d->inset));
}

void CWnd::ValidateRect(LPCRECT lpRect) {
    if (!Alive(this))
        return;
    if (!lpRect)
        m_pImpl->invalid = QRegion();
    else
        m_pImpl->invalid -= ToQRect(*lpRect);
}

void CWnd::UpdateWindow() {
    if (!Alive(this))
        return;
    Impl* d = m_pImpl.get();
    // A window that is already painting is refused, so calling this from a paint handler does not
    // recurse.
    if (d->invalid.isEmpty() || !d->redraw || !EffectivelyVisible(this) || d->paintDepth > 0)
        return;
    // WM_PAINT now, whatever the desktop's state of the window; then what it painted goes on screen.
    const QRegion painted = d->invalid.translated(d->inset, d->inset);
    HWND self = m_hWnd;
    PaintNow(this);
    if (Live(self) == this && d->widget->isVisible())
        ShowRegionNow(d->widget, painted);
}

void CWnd::SetRedraw(BOOL bRedraw) {
    SendMessage(WM_SETREDRAW, bRedraw, 0);
}

BOOL CWnd::SetLayeredWindowAttributes(COLORREF crKey, BYTE bAlpha, DWORD dwFlags) {
    if (!Alive(this) || !(m_pImpl->exStyle & WS_EX_LAYERED))
        return FALSE;
    m_pImpl->layerKey = crKey;
    m_pImpl->layerAlpha = bAlpha;
    m_pImpl->layerFlags = dwFlags;
    // Without the key, the window goes back to its own region if it has one, else to its full
    // rectangle. The empty shape also makes a key set later count as a change.
    if (!(dwFlags & LWA_COLORKEY) && !m_pImpl->keyShape.isEmpty()) { // the key's cut shape goes
        m_pImpl->keyShape = QRegion();
        if (m_pImpl->widget && DesktopArranges(this)) {
            if (m_pImpl->hasRegion)
                m_pImpl->widget->setMask(m_pImpl->region);
            else
                m_pImpl->widget->clearMask();
        }
    }
    if (m_pImpl->widget)
        m_pImpl->widget->update();
    return TRUE;
}

// ---- input state ----

CWnd* CWnd::SetCapture() {
    if (!Alive(this))
        return nullptr;
    CWnd* old = Live(g_capture);
    if (old == this)
        return old;
    // The new owner is stored before the old one is told, so its handler sees who has the capture
    // now.
    g_capture = m_hWnd;
    if (old) {
        if (ImplOf(old)->widget)
            ImplOf(old)->widget->releaseMouse(); // no-op when the desktop never grabbed
        Dispatch(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
    }
    // The handler of the previous capture may have destroyed this window, hence the new check. The
    // grab is skipped on platforms without a desktop.
    if (Alive(this) && m_pImpl->widget && m_pImpl->widget->isVisible() && !OffscreenDesktop())
        m_pImpl->widget->grabMouse(); // the layer routes captured input itself; this is for the desktop
    return old;
}

CWnd* CWnd::GetCapture() {
    return Live(g_capture);
}

CWnd* CWnd::SetFocus() {
    if (!Alive(this))
        return nullptr;
    CWnd* old = Live(g_focus);
    if (old == this)
        return old;
    // Moved first, so the handler of WM_KILLFOCUS already finds the new window as the focus.
    g_focus = m_hWnd;
    if (old)
        Dispatch(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(m_hWnd), 0);
    // That handler may have sent the focus elsewhere or destroyed this window; WM_SETFOCUS is then
    // not sent, because it would announce a focus the window does not have.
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
        // The bit is set before focus and capture are given up, so handlers called by that find
        // the window disabled. A disabled window must hold neither, or keys and mouse would still
        // reach it.
        m_pImpl->style |= WS_DISABLED;
        if (g_focus == m_hWnd)
            ::SetFocus(nullptr);
        if (g_capture == m_hWnd)
            ::ReleaseCapture();
    }
    Dispatch(this, WM_ENABLE, bEnable, 0);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return Alive(this) && !(m_pImpl->style & WS_DISABLED) ? TRUE : FALSE;
}

// ---- text and font ----

void CWnd::SetWindowText(LPCTSTR lpszString) {
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString));
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
    return Alive(this) ? static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXT, nMaxCount,
                                                                               reinterpret_cast<LPARAM>(lpszStringBuf)))
                       : 0;
}

void CWnd::GetWindowText(CString& rString) const {
    int n = GetWindowTextLength();
    // Room for the text and its terminator. The buffer is then cut to the count really copied,
    // since a window may answer WM_GETTEXT with less than the length it reported.
    std::u16string buf(static_cast<std::size_t>(n) + 1, u'\0');
    int got = GetWindowText(buf.data(), n + 1);
    buf.resize(static_cast<std::size_t>(std::max(0, got)));
    rString = CString(std::move(buf));
}

int CWnd::GetWindowTextLength() const {
    return Alive(this) ? static_cast<int>(const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH, 0, 0)) : 0;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    HFONT h = pFont ? static_cast<HFONT>(*pFont) : nullptr;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(h), bRedraw);
}

CFont* CWnd::GetFont() const {
    if (!Alive(this))
        return nullptr;
    // Asked by message rather than read from the stored field, so a control that handles
    // WM_GETFONT itself is respected.
    auto h = reinterpret_cast<HFONT>(const_cast<CWnd*>(this)->SendMessage(WM_GETFONT, 0, 0));
    return h ? CFont::FromHandle(h) : nullptr;
}

// ---- timers ----

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer) {
    if (!Alive(this) || !m_pImpl->widget || !AfxIsInterfaceThread())
        return 0;
    Impl* d = m_pImpl.get();
    // Setting a timer whose id is in use replaces it, so its interval starts again from now.
    for (auto it = d->timers.begin(); it != d->timers.end(); ++it) {
        if (it->id == nIDEvent) {
            if (it->qtId)
                d->widget->killTimer(it->qtId);
            d->timers.erase(it);
            break;
        }
    }
    // Windows raises elapse times below 10 ms to 10 ms.
    const UINT elapse = std::max<UINT>(nElapse, 10);
    if (g_bTestClock) {
        // A Qt id of 0 marks the entry for the test clock. Its first due time counts from the held
        // tick count, which AdvanceTestClock moves on.
        d->timers.push_back(TimerEntry{nIDEvent, 0, lpfnTimer, elapse, GetTickCount64() + elapse});
        if (std::find(g_testClockWindows.begin(), g_testClockWindows.end(), m_hWnd) == g_testClockWindows.end())
            g_testClockWindows.push_back(m_hWnd);
        return nIDEvent ? nIDEvent : 1;
    }
    int qtId = d->widget->startTimer(static_cast<int>(elapse), Qt::PreciseTimer);
    if (!qtId)
        return 0;
    d->timers.push_back(TimerEntry{nIDEvent, qtId, lpfnTimer, elapse, 0});
    return nIDEvent ? nIDEvent : 1;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    if (!Alive(this) || !AfxIsInterfaceThread())
        return FALSE;
    Impl* d = m_pImpl.get();
    for (auto it = d->timers.begin(); it != d->timers.end(); ++it) {
        if (it->id == nIDEvent) {
            if (d->widget && it->qtId)
                d->widget->killTimer(it->qtId);
            d->timers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

// ---- the test clock ----

void UseTestClock(BOOL bOn) {
    // Affects timers set from now on; one already running on Qt's clock goes on there. The tick
    // count is held together with it, so due times change just when a test advances them.
    g_bTestClock = bOn != FALSE;
    HoldTickCount(bOn);
    if (!bOn)
        g_testClockWindows.clear();
}

BOOL IsTimerRunning(HWND hWnd, UINT_PTR nIDEvent, UINT* pElapse) {
    CWnd* w = Live(hWnd);
    if (!w)
        return FALSE;
    for (const TimerEntry& t : ImplOf(w)->timers) {
        if (t.id == nIDEvent) {
            if (pElapse)
                *pElapse = t.elapse;
            return TRUE;
        }
    }
    return FALSE;
}

void AdvanceTestClock(DWORD dwMilliseconds) {
    // Fires in order of time, including what falls due exactly at the end. From 0, an advance of
    // 100 with timers of 30 and 50 fires at 30, 50, 60, 90 and 100, and the clock shows the due
    // time in each handler.
    const ULONGLONG target = GetTickCount64() + dwMilliseconds;
    for (;;) {
        CWnd* next = nullptr;
        TimerEntry* due = nullptr;
        // Searched anew in every round, because the last handler may have set, killed or restarted
        // timers and moved the entries.
        for (HWND h : g_testClockWindows) {
            CWnd* w = Live(h);
            if (!w)
                continue;
            for (TimerEntry& t : ImplOf(w)->timers) {
                // The strict comparison lets the first entry found win a tie, in the order of
                // windows and then of timers.
                if (t.qtId == 0 && t.due <= target && (!due || t.due < due->due)) {
                    next = w;
                    due = &t;
                }
            }
        }
        if (!due)
            break;
        const ULONGLONG now = GetTickCount64();
        // A due time already passed, for example because a handler moved the clock itself, fires
        // without turning the clock back.
        if (due->due > now)
            AdvanceTickCount(static_cast<DWORD>(due->due - now));
        due->due += due->elapse; // before the handler, which may kill or restart it
        FireTimer(next, due->id, due->proc);
        // What the handler posted is handled before the next timer falls due.
        AfxPumpMessages(0);
    }
    // Covers the rest of the span after the last timer, so the full time passes even if nothing
    // fired.
    const ULONGLONG now = GetTickCount64();
    if (target > now)
        AdvanceTickCount(static_cast<DWORD>(target - now));
}

// ---- handle-level functions ----

BOOL DestroyWindow(HWND hWnd) {
    CWnd* w = Live(hWnd);
    return w ? w->DestroyWindow() : FALSE;
}
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    CWnd* w = Live(hWnd);
    return w ? w->ShowWindow(nCmdShow) : FALSE;
}
BOOL IsWindowVisible(HWND hWnd) {
    CWnd* w = Live(hWnd);
    return w ? w->IsWindowVisible() : FALSE;
}
BOOL IsWindowEnabled(HWND hWnd) {
    CWnd* w = Live(hWnd);
    return w ? w->IsWindowEnabled() : FALSE;
}
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    CWnd* w = Live(hWnd);
    return w ? w->EnableWindow(bEnable) : FALSE;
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
    // Special values are turned into their constant objects. A handle that resolves to no window
    // becomes null, which the method takes as the top.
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
BOOL InvalidateRect(HWND hWnd, LPCRECT lpRect, BOOL bErase) {
    CWnd* w = Live(hWnd);
    if (!w)
        return FALSE;
    w->InvalidateRect(lpRect, bErase);
    return TRUE;
}
BOOL ValidateRect(HWND hWnd, LPCRECT lpRect) {
    CWnd* w = Live(hWnd);
    if (!w)
        return FALSE;
    w->ValidateRect(lpRect);
    return TRUE;
}
BOOL UpdateWindow(HWND hWnd) {
    CWnd* w = Live(hWnd);
    if (!w)
        return FALSE;
    w->UpdateWindow();
    return TRUE;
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
HWND GetTopWindow(HWND hWnd) {
    // Without a window, the question is about the desktop, whose top window is the first in the
    // list.
    if (!hWnd)
        return g_topLevels.empty() ? nullptr : g_topLevels.front()->m_hWnd;
    return GetWindow(hWnd, GW_CHILD);
}
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    if (!lpEnumFunc)
        return FALSE;
    // The callback may create or destroy windows, so it works from a copy of the handles, and ones
    // that died in the meantime are skipped. Stopping early still returns TRUE.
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
    // Children are pushed in reverse so that the topmost is popped first: with children A (holding
    // A1) and B, the order is A, A1, B. The handles are gathered before the first callback, which
    // may change the tree.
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
HWND wndimpl::FindWindowLocal(LPCTSTR lpClassName, LPCTSTR lpWindowName) {
    for (CWnd* t : g_topLevels) {
        const CWnd::Impl* d = ImplOf(t);
        // A null argument matches anything. Class names are compared without regard to case,
        // window texts exactly, and the frontmost match is returned.
        if (lpClassName && d->className.CompareNoCase(lpClassName) != 0)
            continue;
        if (lpWindowName && d->text != CString(lpWindowName))
            continue;
        return t->m_hWnd;
    }
    return nullptr;
}
int GetClassName(HWND hWnd, LPTSTR lpClassName, int nMaxCount) {
    CWnd* w = Live(hWnd);
    return w ? w->GetClassName(lpClassName, nMaxCount) : 0;
}
HWND WindowFromPoint(POINT Point) {
    CWnd* w = CWnd::WindowFromPoint(Point);
    return w ? w->m_hWnd : nullptr;
}
HWND ChildWindowFromPointEx(HWND hWndParent, POINT pt, UINT uFlags) {
    CWnd* p = Live(hWndParent);
    CWnd* c = p ? p->ChildWindowFromPoint(pt, uFlags) : nullptr;
    return c ? c->m_hWnd : nullptr;
}
HWND SetCapture(HWND hWnd) {
    CWnd* w = Live(hWnd);
    CWnd* old = w ? w->SetCapture() : nullptr;
    return old ? old->m_hWnd : nullptr;
}
BOOL ReleaseCapture() {
    CWnd* old = Live(g_capture);
    // Cleared before the message, so a handler that asks finds no capture and may set a new one
    // without its being undone here.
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
    // Null or a dead handle takes the focus away from everyone, and the window losing it is told
    // that no other receives it.
    CWnd* old = Live(g_focus);
    g_focus = nullptr;
    if (old)
        Dispatch(old, WM_KILLFOCUS, 0, 0);
    return old ? old->m_hWnd : nullptr;
}
HWND GetFocus() {
    return Live(g_focus) ? g_focus : nullptr;
}
BOOL SetWindowText(HWND hWnd, LPCTSTR lpString) {
    CWnd* w = Live(hWnd);
    if (!w)
        return FALSE;
    w->SetWindowText(lpString);
    return TRUE;
}
int GetWindowText(HWND hWnd, LPTSTR lpString, int nMaxCount) {
    CWnd* w = Live(hWnd);
    return w ? w->GetWindowText(lpString, nMaxCount) : 0;
}
int GetWindowTextLength(HWND hWnd) {
    CWnd* w = Live(hWnd);
    return w ? w->GetWindowTextLength() : 0;
}
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
    CWnd* w = Live(hWnd);
    return w ? w->SetTimer(nIDEvent, uElapse, lpTimerFunc) : 0;
}
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
    CWnd* w = Live(hWnd);
    return w ? w->KillTimer(uIDEvent) : FALSE;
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
        // Cancelling takes back the request; without TME_LEAVE nothing is changed and the call
        // still succeeds.
        d->trackLeave = !cancel;
        // Asked while the mouse is elsewhere: the leave comes at once, as on Windows.
        if (!cancel && g_hover != w->m_hWnd && g_capture != w->m_hWnd) {
            d->trackLeave = false;
            ::PostMessage(w->m_hWnd, WM_MOUSELEAVE, 0, 0);
        }
    }
    return TRUE;
}
BOOL IsChild(HWND hWndParent, HWND hWnd) {
    CWnd* p = Live(hWndParent);
    return p ? p->IsChild(Live(hWnd)) : FALSE;
}
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags) {
    CWnd* w = Live(hwnd);
    return w ? w->SetLayeredWindowAttributes(crKey, bAlpha, dwFlags) : FALSE;
}

// ---- synthetic input and window pictures ----

BOOL SimulateMouseInput(UINT message, POINT ptScreen, UINT nFlags) {
    // Remembered between calls, because an event must state which buttons are held. The button
    // bits of nFlags are not read; a test therefore has to send matching presses and releases.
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
    default:
        return FALSE;
    }
    // The window that gets it: a caption drag's, the capture's, the pressed one's, else the one under it.
    CWnd* w = Live(g_move.hwnd);
    if (!w)
        w = Live(g_capture);
    // A press is left out, since it always starts at the window under the pointer, as in
    // DeliverMouse.
    if (!w && type != QEvent::MouseButtonPress)
        w = Live(g_pressed);
    if (!w)
        w = CWnd::WindowFromPoint(ptScreen);
    if (!w || !ImplOf(w)->widget)
        return FALSE;
    // Changed before the event is built: a press lists its own button as held, a release no longer
    // does.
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
    QMouseEvent ev(type, widget->mapFromGlobal(global), global, button, held, mods);
    wndimpl::SetSyntheticCursorPos(&ptScreen);
    // A press gives the focus as a desktop click does (Qt does so only for the desktop's own events): to the
    // first enabled window, from the one under the pointer up to its top-level window, that takes focus by click.
    if (type == QEvent::MouseButtonPress) {
        // The search starts at the innermost widget under the pointer, which may be one placed
        // inside the window's widget. The window widgets themselves have no focus policy and are
        // passed over, and the walk ends at the top-level one.
        QWidget* under = widget->childAt(widget->mapFromGlobal(global).toPoint());
        for (QWidget* f = under ? under : widget; f; f = f->parentWidget()) {
            if (f->isEnabled() && (f->focusPolicy() & Qt::ClickFocus)) {
                f->setFocus(Qt::MouseFocusReason);
                break;
            }
            if (f->isWindow())
                break;
        }
    }
    // Handled before the call returns, so a test can look at the outcome at once. Messages that
    // handlers posted still wait for the loop.
    QApplication::sendEvent(widget, &ev);
    return TRUE;
}

BOOL SimulateKeyInput(UINT nVirtKey, BOOL bDown, UINT nFlags) {
    const int key = wndimpl::QtKeyFromVirtualKey(nVirtKey);
    // Keys need a target that already exists: the focus window, or the active one if nothing has
    // the focus.
    CWnd* w = Live(g_focus) ? Live(g_focus) : Live(g_active);
    if (!key || !w || !ImplOf(w)->widget)
        return FALSE;
    Qt::KeyboardModifiers mods;
    if (nFlags & MK_SHIFT)
        mods |= Qt::ShiftModifier;
    if (nFlags & MK_CONTROL)
        mods |= Qt::ControlModifier;
    QString text;
    // Text makes DeliverKey send character messages after the key message. Letters follow Shift,
    // so 'Q' without it becomes 'Q' - 'A' + 'a' = 'q'; digits give themselves even with Shift, and
    // with Control there is no text.
    if (bDown && !(nFlags & MK_CONTROL)) {
        if (nVirtKey >= 'A' && nVirtKey <= 'Z')
            text = QChar((nFlags & MK_SHIFT) ? char16_t(nVirtKey) : char16_t(nVirtKey - 'A' + 'a'));
        else if ((nVirtKey >= '0' && nVirtKey <= '9') || nVirtKey == VK_SPACE)
            text = QChar(char16_t(nVirtKey));
        else if (nVirtKey == VK_RETURN)
            text = QString(QChar(u'\r'));
    }
    QKeyEvent ev(bDown ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(ImplOf(w)->widget, &ev);
    return TRUE;
}

BOOL CaptureWindowPixels(HWND hWnd, std::vector<std::uint32_t>& pixels, int& width, int& height) {
    CWnd* w = Live(hWnd);
    if (!w || !ImplOf(w)->widget)
        return FALSE;
    // Renders the widget with the child widgets inside it, running any paint that is due, so the
    // picture shows the window's current state.
    QImage img = ImplOf(w)->widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    width = img.width();
    height = img.height();
    // Rows are packed without gaps, so pixel (x, y) is at y * width + x; the image's own rows are
    // read through scanLine, which takes care of their spacing.
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * width, img.constScanLine(y),
                    static_cast<std::size_t>(width) * 4);
    return TRUE;
}

HICON LoadIconFile(LPCTSTR lpszPath) {
    if (!lpszPath || !*lpszPath)
        return nullptr;
    const CString resolved = ResolvePath(CString(lpszPath));
    auto icon = std::make_unique<QIcon>(QString::fromStdU16String(resolved.str()));
    // An icon object can exist without a usable picture behind it, so one that offers no size is
    // refused as well.
    if (icon->isNull() || icon->availableSizes().isEmpty())
        return nullptr;
    // The list stores pointers, so its growth does not move the icons and the handles given out
    // stay valid.
    g_fileIcons.push_back(std::move(icon));
    return reinterpret_cast<HICON>(g_fileIcons.back().get());
}

BOOL HasTaskbarEntry(HWND hWnd) {
    CWnd* w = Live(hWnd);
    if (!w || (ImplOf(w)->style & WS_CHILD))
        return FALSE;
    const DWORD ex = ImplOf(w)->exStyle;
    // WS_EX_APPWINDOW wins over WS_EX_TOOLWINDOW; a window with neither has an entry. The answer
    // comes from the styles and is given for hidden windows too.
    return (ex & WS_EX_APPWINDOW) || !(ex & WS_EX_TOOLWINDOW) ? TRUE : FALSE;
}
