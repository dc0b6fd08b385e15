#pragma once

// Helpers shared by the window tests: pumping the interface thread until something happened, and a window
// that records what reaches it.

#include <chrono>
#include <functional>
#include <vector>

#include "platform/Messages.h"
#include "platform/Wnd.h"
#include "support/Pump.h"

// Runs the message loop until done() or the time is up; returns done().
struct RecordedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Records every message from WM_USER up; the rest goes the usual way.
class RecordingWnd : public CWnd {
public:
    std::vector<RecordedMessage> received;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_USER) {
            received.push_back(RecordedMessage{message, wParam, lParam});
            return static_cast<LRESULT>(wParam) + 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    BOOL CreatePopup(const RECT& rc, DWORD style = WS_POPUP, DWORD exStyle = 0) {
        return CreateEx(exStyle, u"TestWnd", u"test", style, rc, nullptr, 0);
    }
};
