#pragma once

// The main frame's floating drawing-tool bar: the 29 chart drawing commands of tool-bar resource 216 in rows of
// three, then a close button, floating near the right edge of the screen, hidden until a drawing command shows it.
// Closing its frame (the close button, Esc while the bar has the focus, or the desktop's own close) hides it and
// tells the main view that the bar is no longer shown; its frame's caption is always the bar's title text. Its
// pictures follow the theme: the glyphs' dark strokes turn light in the dark theme and their coloured accents are
// made legible on the bar's face, so that each picture stands out from the face in both. Interface thread only.

#include "platform/ToolBar.h"

class CFrameWnd;

constexpr UINT kDrawLineBarResource = 216;
constexpr int kDrawLineBarButtonsPerRow = 3;
// The drawing tools' first and last commands (727 and 728 are not on the bar).
constexpr UINT kFirstDrawToolCommand = 699;
constexpr UINT kLastDrawToolCommand = 729;
// The bar's own close button (the bar has a close control of its own: a desktop without a window manager draws
// no caption around the floating frame).
constexpr UINT kDrawLineBarCloseCommand = 33996;

// Makes the bar in the frame, floating and hidden; FALSE when the bar or its resource cannot be made.
BOOL CreateDrawLineBar(CToolBar& bar, CFrameWnd* pFrame);
// The pictures of the theme (bLight: the light theme's) for the bar's face as the bars' paint manager now has it,
// and the bar and its frame repainted.
void ApplyDrawLineBarTheme(CToolBar& bar, BOOL bLight);
// The bar closed as its frame's close does: hidden, and the main view told.
void CloseDrawLineBar(CToolBar& bar);
// The tip text number of a drawing command or of the close button, 0 for a command without one.
UINT DrawToolTipTextId(UINT nCommand);
