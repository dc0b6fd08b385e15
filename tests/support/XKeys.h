#pragma once
// The X server's own keyboard and pointer (xdotool) for the tests that run on an X server of their own: keys, text
// typed, clicks at a point of a window, each followed by a run of the program's loop.

#include <gtest/gtest.h>

#include <string>

#include "platform/Encoding.h"
#include "platform/Wnd.h"
#include "support/Pump.h"
#include "support/XDisplay.h"

namespace xkeys {

// A window's text.
inline std::string Text(const CWnd& wnd) {
    CString text;
    wnd.GetWindowText(text);
    return CStringToUtf8(text);
}

// Keys of the X server's keyboard ("Return", "shift+Tab"), and text typed on it, the loop run after them.
inline void Keys(const std::string& keys) {
    ASSERT_TRUE(xdisplay::Xdotool("key --delay 30 " + keys));
    PumpFor(150);
}
inline void TypeKeys(const std::string& text) {
    ASSERT_TRUE(xdisplay::Xdotool("type --delay 30 " + text));
    PumpFor(150);
}

// A click of the X server's pointer at a point of the window's client area, the pointer then taken out of the way
// (a tip it raised would cover the boxes looked at).
inline void PointerClick(CWnd* wnd, CPoint client) {
    wnd->ClientToScreen(&client);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(client));
    ASSERT_TRUE(xdisplay::Xdotool(xdisplay::MoveTo(CPoint(1900, 1060))));
    PumpFor(100);
}
inline void PointerClickMiddle(CWnd* wnd) {
    CRect rc;
    wnd->GetClientRect(&rc);
    PointerClick(wnd, rc.CenterPoint());
}

} // namespace xkeys
