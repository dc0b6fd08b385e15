#pragma once

// Platform-internal links between the window classes, the device contexts on their surfaces, the cursor
// and keyboard modules. No Qt types beyond forward declarations.

#include <cstdint>
#include <vector>

#include "platform/Wnd.h"
#include "platform/wnd/WindowRegistry.h"

class QWidget;
class CBitmap;

namespace wndimpl {

QWidget* WidgetOf(const CWnd* pWnd);

// The retained image of a window's client area: a 32-bit top-down bitmap (bytes B, G, R, X) owned by the
// window; the layer draws the border of a window that has one around it.
struct SurfaceView {
    CBitmap* bitmap = nullptr;
    std::uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int strideBytes = 0;
};
bool GetSurface(const CWnd* pWnd, SurfaceView& view);
// Puts the part of the surface (client coordinates) on screen now.
void FlushSurface(CWnd* pWnd, const RECT& rcClient);

// Painting: takes the invalid region (client coordinates; disjoint rectangles, banded as a region's) for a
// WM_PAINT; erase tells whether the background is to be erased first. Returns false when nothing is invalid.
bool TakeInvalidRegion(CWnd* pWnd, std::vector<RECT>& rects, RECT& bounds, bool& erase);
// Fills the rectangles (client coordinates) with the window's background colour.
void FillBackground(CWnd* pWnd, const std::vector<RECT>& rects);
// The painting of a window whose class does not paint (defined with the device contexts).
void DefaultPaint(CWnd* pWnd);
// Paint nesting: while a WM_PAINT of the window is running, its flushes wait for the paint's end.
void EndPaintFlush(CWnd* pWnd, const RECT& rcClient);

// Mouse.
CWnd* HoverWindow();
void SetLastCursorPos(POINT pt);
// The position of synthetic input, answered by GetCursorPos until real input arrives (null: none).
void SetSyntheticCursorPos(const POINT* pt);
// Clamps pt into the cursor clip when one is set; true when a clip is set.
bool ClampToCursorClip(POINT& pt);
// Shows the cursor on the window under the mouse (Cursor.cpp owns the cursor objects).
void ApplyCursorToWidget(QWidget* widget, HCURSOR hCursor);
HCURSOR ArrowCursor();

// A button pressed on the window activates its top-level window, as the desktop's click does: not a window that
// takes no activation (WS_EX_NOACTIVATE) nor one that is disabled. clickFocus is the window the press gives the
// focus (null: none); an activation it makes gives it the focus, not the window that had it before (WM_ACTIVATE
// tells WA_CLICKACTIVE, and ClickFocusTarget() names it meanwhile).
void ActivateForPress(CWnd* pressed, CWnd* clickFocus = nullptr);
// During the activation of a press: the window the press gives the focus, else null.
CWnd* ClickFocusTarget();
// The widget a press on the widget gives the focus, as the toolkit chooses it: the first enabled one, from it up to
// its window, that takes focus by click; null when none does.
QWidget* ClickFocusWidget(QWidget* pressed);
// The window whose widget holds the widget (a control's editor, or the window's own widget); null when none.
CWnd* WindowOfWidget(QWidget* widget);
// A top-level window going from hidden to shown: unless the focus is inside it already (the program put it there
// while the window was hidden), its activation gives the focus to its first tab stop, not the control of last time.
void NoteShownAnew(CWnd* top);
// A top-level window hiding or going away: when it is the active window, the activation passes to its nearest owner
// that can take it (else the main window) together with the desktop's keyboard, and the focus with it; the focus
// inside the window goes in any case. tellLeaving: the window still hears its WM_ACTIVATE (not while destroyed).
void HandOnActivation(CWnd* leaving, bool tellLeaving);
// A modal dialog or box owned by the window has ended: the window that was active when it came is made active again
// when it can take the activation (the ticket the trader typed in while the main window's dialog ran, opened from its
// menu); else the owner, or, when that cannot take it either (hidden, minimised, disabled), the window its own going
// away would hand it to.
void ActivateAfterModal(HWND hOwner, HWND hActiveBefore);
// The window of the top-level window that took the focus last, while it is still alive and inside it; else null.
CWnd* LastFocusWithin(const CWnd* top);
// While the window is given back the focus it had when its top-level window was left (that window made active
// again): true. An edit then keeps its caret and selection as they were, where any other way selects its whole text.
bool FocusComesBack(const CWnd* pWnd);
// While a top-level window shown anew is made active for the first time since (its WM_ACTIVATE): true.
bool ActivationOpens(const CWnd* top);

// The widgets a window hosts (a control's editor), of the window and of its child windows, take input only while
// their window does (it and every parent enabled): disabled, the toolkit gives them no click, key, wheel or focus and
// draws them disabled.
void SyncHostedWidgets(CWnd* pWnd);

// Keyboard (Keyboard.cpp): Qt key and modifiers to a virtual key; state bookkeeping of translated input.
UINT VirtualKeyFromQt(int qtKey, std::uint32_t nativeVirtualKey, bool keypad);
UINT ScanCodeOf(UINT vk);
// A key typed by the program (synthetic input) as the keyboard gives it: Qt's key (0 when the layer cannot type
// the key), whether it sits on the number pad, and the character it types with or without Shift (0 for none).
struct TypedKey {
    int qtKey = 0;
    bool keypad = false;
    char16_t ch = 0;
};
TypedKey TypedKeyOf(UINT vk, bool shift);
void NoteKey(UINT vk, bool down);
void NoteButtons(bool left, bool right, bool middle);
void NoteModifiers(bool shift, bool control, bool alt);
// Held while a control hands a key of its window procedure (sent, or routed from the keyboard) to its editor
// widget. An editor that ignores the key (a read-only edit) must not pass it on to the windows around it: their
// key handling would send it back to the focused control, which would hand it to its editor again, endlessly. A
// window's widget drops a key that reaches it while this is held, as a control drops a key it does not use.
class ControlKeyScope {
public:
    ControlKeyScope();
    ~ControlKeyScope();
    ControlKeyScope(const ControlKeyScope&) = delete;
    ControlKeyScope& operator=(const ControlKeyScope&) = delete;
};
bool InControlKeyDelivery();

// The window's shape: rectangles in window coordinates, null for the whole rectangle.
bool SetWindowRegion(CWnd* pWnd, const std::vector<RECT>* rects, BOOL bRedraw);

// The attributes of a class by name (a plain window's for an unknown name).
const WNDCLASS& ClassOf(LPCTSTR lpszClassName);
// The colour of a class background: a solid brush or a system colour index plus one.
bool BrushColour(HBRUSH hbr, COLORREF& colour);

// A modal box starting its loop: it goes above every window of the program, the topmost ones too, and stays above
// every window raised later until EndModalBox (the windows it owns, and tips, go above it).
void RaiseModalBox(CWnd* pWnd);
void EndModalBox(CWnd* pWnd);
// The modal box whose loop runs innermost and shows; null when none.
CWnd* RunningModalBox();
// The toolkit moved its keyboard focus to a widget of the window (a pop-up closing hands it to the window it was
// opened over, an editor hidden passes it on) while a modal box runs that neither is nor owns that window: the keys
// go back to the box, and true is returned; the window must not take the focus.
bool KeysStayWithModalBox(CWnd* pWnd);
// A pop-up menu closing handed the toolkit's keyboard focus back to a widget of the window (the main window's menu-bar
// pop-up closing over the ticket the trader was typing in, which the title's press made inactive) while the window's
// top-level window is not the active one: that window is made active as the desktop made it, and the
// control that had the focus there last gets it back with its caret and selection as they were; true is returned, and
// the window must not take the focus itself (that would select its whole text). False when the top-level window is
// active already or cannot take the activation.
bool ActivateForFocusHandedBack(CWnd* pWnd);
// A window coming back (shown again, restored, brought to the front): the window it owns that was active last
// (GetLastActivePopup) is made active, else the window itself; the focus in it comes back with its caret and
// selection as they were.
void ActivateComingBack(CWnd* top);
// The desktop made active (or gave the keyboard focus to a control of) a top-level window the layer has left since
// it asked for it: the desktop is asked again for the layer's active window and true is returned; nothing of the
// layer's focus moves. False when the desktop's activation is not such a stale one.
bool StaleDesktopActivation(CWnd* pWnd);
// The toolkit gave its focus back to the control of the active window that had the layer's focus there last: it
// takes the layer's focus with its caret and selection as they were (true).
bool GiveFocusBackOnDesktopActivation(CWnd* pWnd);

// A modal box (a dialog's modal loop, a message box) owns the program's clicks and keys until it is answered, as on
// the desktop: every other shown top-level window of the program, not the box nor one it owns, is disabled (its
// owner among them) and takes no click, key or focus. Returns the windows disabled, which EnableAfterModalBox enables
// again as the loop ends.
std::vector<HWND> DisableForModalBox(CWnd* box);
void EnableAfterModalBox(const std::vector<HWND>& windows);
// A modal box is coming (its loop about to run): every press, drag and capture under it ends, as the desktop's
// cancel mode ends them. Each window that shows hears WM_CANCELMODE (the capture's and the pressed window's first),
// the capture is given back, a caption drag ends, and while a button of the mouse is still held its release reaches
// no window: the release that follows is no click, whether it lands while the box shows or after it has gone.
void CancelModes();
// A press the toolkit tracks itself in the widget or in a widget inside it (a push button, a check box, an up-down
// arrow held down) ends without its click; a held arrow stops repeating.
void EndToolkitPress(QWidget* widget);

// The top-level window the focus is in (null: none). A key whose pre-translation moved the focus into another
// top-level window (a hot key that opened a trade window with the keys) has done its work: it is not delivered to the
// window that had the focus as well.
CWnd* FocusTopLevel();
bool KeysWentToAnotherWindow(const CWnd* keysWereIn);

// Whether the window's top-level window is not shown: such a window never holds the keys.
bool InHiddenWindow(const CWnd* pWnd);
// The keys found in a window whose top-level window is not shown (the focus left behind in it, or put there by the
// program): they leave it for the window the trader sees, as its hiding hands them on (the heir of its activation
// when it is still the active window, else the active window's own control that had them last).
void KeysLeaveHiddenWindow(CWnd* hiddenTop);

// A top-level window of this process by class (case-insensitive) and title (exact; null: any).
HWND FindWindowLocal(LPCTSTR lpClassName, LPCTSTR lpWindowName);

} // namespace wndimpl
