#pragma once

// The catalogue of drawing tools: tool types 0..34 with their commands 697..733, the text that names each type
// (the hover tip and the palette), which tools place their object with one click, and the current tool of each
// chart kind. One table serves the chart host view's command mapping, the layers' PostToolCommand, the tips
// and the palette. Also the XOR colour rule of the marks that are blitted onto the pane.

#include "platform/Messages.h"
#include "platform/Types.h"

// Tool types with a meaning of their own besides the shapes.
constexpr int kDrawToolSnailCalendar = 23;
constexpr int kDrawToolEraser = 33;
constexpr int kDrawToolNone = 34;
constexpr int kDrawToolLastShape = 32;

// Commands that act on existing objects and set no tool.
constexpr UINT kDrawCmdSnailCalendar = 719;
constexpr UINT kDrawCmdNoTool = 697;
constexpr UINT kDrawCmdCancelTool = 698; // sets the current tool to -1
constexpr UINT kDrawCmdEraser = 726;
constexpr UINT kDrawCmdDeleteSelected = 727;
constexpr UINT kDrawCmdProperties = 728;
constexpr UINT kDrawCmdDeleteAll = 729;

// Language-library text numbers of the layers' menu, tip and messages.
constexpr UINT kTextDeleteObject = 50104;
constexpr UINT kTextDeleteAll = 50105;
constexpr UINT kTextMainPaneOnly = 50234;
constexpr UINT kTextProperties = 50252;
constexpr UINT kTextTipPrice = 50253;

struct DrawToolInfo {
    int nType;
    UINT nCommand;
    UINT nNameText; // language-library text naming the tool, 0 for none
    bool bOneClick;
};

// The catalogue in type order (types without a shape are absent).
const DrawToolInfo* GetDrawToolTable(int* pCount);
// The entry of a tool type; null for a type without one.
const DrawToolInfo* FindDrawTool(int nType);
// The tool type a drawing command sets: 34 for 697, -1 for 698, 13, 18 and 6 for 731..733, the table's type
// for the others; -2 when the command sets no tool (719 and 727..730 included).
int DrawToolOfCommand(UINT nCommand);
// The command of a tool type (the inverse of the table); 0 for a type without a command.
UINT DrawCommandOfTool(int nType);
// The language-library text naming a tool type; 0 for the types without a name (6, 9, 13, 16..18, above 32).
UINT DrawToolNameText(int nType);

// True exactly for the types that complete their object at the first click: 1, 2, 3, 15, 19, 20, 22, 25, 29..32.
bool IsOneClickTool(int nType);
// The arrows 19, 20, 29..32 and the text 22: marks XOR-blitted onto the pane.
bool IsXorMark(int nType);
bool IsArrowTool(int nType);

// The current tool of each chart kind (0..32 a drawing tool, 33 the eraser, 34 none), all starting at 34.
extern int g_nKlineDrawTool;
extern int g_nFenShiDrawTool;
extern int g_nTickDrawTool;
// Sets the current tool of all three chart kinds. A tool is picked (in the palette, which posts to whichever chart
// was active) before the trader chooses the chart to draw on, and that chart may show another kind: the tool waits
// on every kind, and the layer that spends or drops it takes it from every kind, so no other chart places it later.
void SetDrawToolOfEveryKind(int nTool);

// The red, green and blue bytes of a and b XOR-ed, top byte 0. A mark drawn by XOR in XorColor(wanted,
// background) shows the wanted colour on plain background.
COLORREF XorColor(COLORREF a, COLORREF b);
// Entry 48 of the current theme: the chart background that the XOR marks are combined with.
COLORREF DrawBackgroundColor();

// The drawing-tool bar window that hears of the Snail Calendar box (WM_USER+3, wParam 719, lParam 1 shown / 0
// hidden): the window set here when there is one (a stand-in for the bar; null clears it), else the main frame's
// drawing-tool bar; null when neither exists.
constexpr UINT WM_DRAW_TOOLBAR_STATE = WM_USER + 3;
void SetDrawToolBarWnd(HWND hWnd);
HWND GetDrawToolBarWnd();
// Sends the box's state to the drawing-tool bar, when there is one.
void SendSnailCalendarState(bool bShown);
