/*
 * Maps drawing-tool types to palette commands and name texts, and back, by searching one constant
 * table, and holds the current tool of each chart kind. Commands that arm a type without a table
 * row sit in a second, smaller table that is searched first. Beside the lookups it sorts out
 * arrows and XOR marks, gives the colours those marks need, and passes the Snail Calendar's state
 * to the tool bar window when one is found.
 */
#include "charts/drawing/DrawTools.h"

#include <iterator>

#include "core/ColorManager.h"
#include "layout/MainWindows.h"

int g_nKlineDrawTool = kDrawToolNone;
int g_nFenShiDrawTool = kDrawToolNone;
int g_nTickDrawTool = kDrawToolNone;

void SetDrawToolOfEveryKind(int nTool) {
    g_nKlineDrawTool = g_nFenShiDrawTool = g_nTickDrawTool = nTool;
}

namespace {

constexpr DrawToolInfo kTools[] = {
    {0, 700, 4944, false},  {1, 702, 4946, true},   {2, 703, 4947, true},   {3, 705, 5127, true},
    {4, 701, 4945, false},  {5, 709, 4950, false},  {7, 710, 4949, false},  {8, 711, 4952, false},
    {10, 712, 4951, false}, {11, 716, 4953, false}, {12, 717, 4954, false}, {14, 714, 4956, false},
    {15, 715, 4955, true},  {19, 720, 4958, true},  {20, 723, 4957, true},  {21, 704, 4960, false},
    {22, 718, 4959, true},  {23, 719, 5132, false}, {24, 699, 4943, false}, {25, 706, 5128, true},
    {26, 707, 5129, false}, {27, 708, 5130, false}, {28, 713, 5131, false}, {29, 721, 5133, true},
    {30, 722, 5134, true},  {31, 724, 5135, true},  {32, 725, 5136, true},  {33, 726, 0, false},
    {34, 697, 0, false},
};

// Palette commands that arm a type without a shape.
struct ExtraCommand {
    UINT nCommand;
    int nType;
};
constexpr ExtraCommand kExtraCommands[] = {{731, 13}, {732, 18}, {733, 6}};

constexpr int kThemeBackground = 48;

} // namespace

const DrawToolInfo* GetDrawToolTable(int* pCount) {
    if (pCount)
        *pCount = static_cast<int>(std::size(kTools));
    return kTools;
}

const DrawToolInfo* FindDrawTool(int nType) {
    for (const DrawToolInfo& t : kTools)
        if (t.nType == nType)
            return &t;
    return nullptr;
}

int DrawToolOfCommand(UINT nCommand) {
    if (nCommand == kDrawCmdCancelTool)
        return -1;
    for (const ExtraCommand& e : kExtraCommands)
        if (e.nCommand == nCommand)
            return e.nType;
    // Type 23 has a row so that its command and name can be looked up, but its command 719 is
    // passed over here and falls through to -2.
    for (const DrawToolInfo& t : kTools)
        if (t.nCommand == nCommand && t.nType != kDrawToolSnailCalendar)
            return t.nType;
    return -2;
}

// Reads the main table only: command 732 leads to type 18, yet type 18 gives 0 here.
UINT DrawCommandOfTool(int nType) {
    const DrawToolInfo* t = FindDrawTool(nType);
    return t ? t->nCommand : 0;
}

UINT DrawToolNameText(int nType) {
    const DrawToolInfo* t = FindDrawTool(nType);
    return t ? t->nNameText : 0;
}

bool IsOneClickTool(int nType) {
    const DrawToolInfo* t = FindDrawTool(nType);
    return t != nullptr && t->bOneClick;
}

bool IsArrowTool(int nType) {
    return nType == 19 || nType == 20 || (nType >= 29 && nType <= 32);
}

bool IsXorMark(int nType) {
    return nType == 22 || IsArrowTool(nType);
}

COLORREF XorColor(COLORREF a, COLORREF b) {
    // On white, magenta 0xFF00FF becomes 0x00FF00, and XOR-ing that with white gives magenta
    // again.
    return (a ^ b) & 0x00FFFFFF;
}

COLORREF DrawBackgroundColor() {
    const CColorManager* colours = CColorManager::GetInstance();
    return colours ? colours->GetColor(kThemeBackground) : RGB(0, 0, 0);
}

namespace {

HWND g_hDrawToolBar = nullptr;

} // namespace

void SetDrawToolBarWnd(HWND hWnd) {
    g_hDrawToolBar = hWnd;
}

HWND GetDrawToolBarWnd() {
    // A window that was set but has since been destroyed gives null; the main frame's bar is asked
    // only when none is set.
    if (g_hDrawToolBar)
        return ::IsWindow(g_hDrawToolBar) ? g_hDrawToolBar : nullptr;
    const IMainFrame* frame = IMainFrame::Get();
    const HWND bar = frame ? frame->GetToolDrawLineWnd() : nullptr;
    return bar && ::IsWindow(bar) ? bar : nullptr;
}

void SendSnailCalendarState(bool bShown) {
    if (HWND bar = GetDrawToolBarWnd())
        ::SendMessage(bar, WM_DRAW_TOOLBAR_STATE, kDrawCmdSnailCalendar, bShown ? 1 : 0);
}
