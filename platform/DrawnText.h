#pragma once

// What the text-drawing calls put on a bitmap, for the tests that read every word a window shows. Off until a test
// sets a listener; then each run of text (one line of a DrawText, an ellipsis already applied) is reported as it is
// drawn, on the thread that draws it.

#include <functional>

#include "platform/String.h"
#include "platform/Types.h"

struct HWND__;
typedef HWND__* HWND;

struct DrawnTextRun {
    CString text;     // the characters drawn
    RECT box;         // where, in the pixels of the bitmap drawn on
    RECT shown;       // the part of the box the clip and the DC's limits let through (empty when none)
    COLORREF ink;     // the text colour
    COLORREF paper;   // the colour most pixels of the box had just before (the opaque background when there is one)
    HWND painter;     // the window whose WM_PAINT drew it, null for a drawing outside a paint
};

// Sets the listener (an empty one turns the reports off).
void SetDrawnTextListener(std::function<void(const DrawnTextRun&)> listener);
