#pragma once

// The main frame's floating drawing-tool bar: the 29 chart drawing commands of tool-bar resource 216 in rows of
// three, floating near the right edge of the screen, hidden until a drawing command shows it. Closing its frame
// tells the main view that the bar is no longer shown; its frame's caption is always the bar's title text.
// Interface thread only.

#include "platform/ToolBar.h"

class CFrameWnd;

constexpr UINT kDrawLineBarResource = 216;
constexpr int kDrawLineBarButtonsPerRow = 3;
// The drawing tools' first and last commands (727 and 728 are not on the bar).
constexpr UINT kFirstDrawToolCommand = 699;
constexpr UINT kLastDrawToolCommand = 729;

// Makes the bar in the frame, floating and hidden; FALSE when the bar or its resource cannot be made.
BOOL CreateDrawLineBar(CToolBar& bar, CFrameWnd* pFrame);
// The tip text number of a drawing command, 0 for a command without one.
UINT DrawToolTipTextId(UINT nCommand);
