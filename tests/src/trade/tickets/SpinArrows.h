#pragma once

// A press of the pointer on a step arrow the trade windows draw beside a number input (12 x 10 pixels each, the up
// arrow over the down arrow, at the input's right edge), through the desktop's input path.

#include "platform/Wnd.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/Pump.h"

inline void PressSpinArrow(const CWnd& input, bool up) {
    CRect rc;
    input.GetWindowRect(&rc);
    const CPoint at(rc.right + 6, up ? rc.top + 5 : rc.top + 15);
    SimulateMouseInput(WM_MOUSEMOVE, at);
    SimulateMouseInput(WM_LBUTTONDOWN, at);
    SimulateMouseInput(WM_LBUTTONUP, at);
    PumpFor(20);
}
