#pragma once

// CtrlDll3::CTitleTip: the title-tip pop-up every virtual screen keeps with itself as parent. It is the
// grid's title tip (window class "ZTitleTip", the same hide-and-pass-on rules: a move off its text hides it
// and goes on to the window under the pointer, a press or a key hides it and is passed on, two left presses
// within the double-click time become a double click) with its own font: "微软雅黑", 18 pixels high.
// The screen does not show it on its own. Interface thread only.

#include "platform/Gdi.h"
#include "ui/grid/TitleTip.h"

namespace CtrlDll3 {

class CTitleTip : public ::CTitleTip {
public:
    static constexpr int kFontHeight = 18;

    CTitleTip();

    // The window the tip belongs to and passes input on to, before (or without) its window being made.
    void SetParentWnd(CWnd* pParentWnd) { m_pParentWnd = pParentWnd; }

    // The tip's font, for the widgets that show the tip.
    CFont m_tipFont;
};

} // namespace CtrlDll3
