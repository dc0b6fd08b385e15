#pragma once

// The edge docking of the mini window as plain geometry: where a drag snaps and stretches the window, one step of
// the slide out of view and back, the resize and move zones of the hit test, and the minimum size of a drag at an
// edge. The window keeps the state and feeds these the screen it is on; nothing here touches a window.

#include "platform/Types.h"

// The screen the window docks on: its size, the task bar's height and the system edge (SM_CYEDGE).
struct MiniDockScreen {
    int cx = 0;
    int cy = 0;
    int taskbar = 30;
    int edge = 2;
};

// Dock sides as the window keeps them.
constexpr int kDockNone = 0;
constexpr int kDockTop = 1;
constexpr int kDockLeft = 3;
constexpr int kDockRight = 4;

// What a drag has made of the window so far.
struct MiniDockState {
    bool bStretched = false; // docked at the left or right and stretched to the height above the task bar
    int nNormalHeight = 400; // the height before stretching
    int nDockSide = kDockNone;
};

// A drag proposes r (screen coordinates) for a window now nCurrentHeight high: within 2 pixels of the left or
// right edge it snaps there and stretches to the height above the task bar (remembering the height once), above
// y 2 it docks at the top unstretched, elsewhere a stretched window gets its remembered height back. Returns
// true when the window ends up not docked (the caller stops its leave watch then).
bool DockOnMoving(const MiniDockScreen& screen, MiniDockState& state, int nCurrentHeight, RECT& r);

// Pixels that stay visible of a window slid out of view.
constexpr int kMiniDockStrip = 2;

// One step of the slide of a window docked at nSide, out of view (bOut) or back: a tenth of its height (top) or
// width (sides) per step, the left and right sides also spanning the height above the task bar. r is moved in
// place; true when this step reached the end (clamped to it).
bool SlideStep(const MiniDockScreen& screen, int nSide, bool bOut, RECT& r);

// The hit code of a client point of a w x h window: the caption strip (0, 0, w, 32) outside the three caption
// buttons gives HTCAPTION while the window is in place; undocked and in place the 5 x 5 bottom-right corner, the
// right edge from y 100 and the bottom edge give their sizing codes. 0 when none applies (the default hit test).
int MiniHitZone(int w, int h, const RECT* pCaptionButtons, int nButtons, CPoint pt, bool bInPlace, bool bDocked);

// The least size of the window.
constexpr int kMiniMinWidth = 200;
constexpr int kMiniMinHeight = 400;

// WM_SIZING: a proposed rectangle below the least size (nMinWidth wide, kMiniMinHeight high) gets the dragged edge
// (WMSZ_*) moved out to it; a corner corrects each dimension below its least by that corner's edges. True when r
// changed.
bool ClampMiniSizing(UINT nEdge, RECT& r, int nMinWidth = kMiniMinWidth);
