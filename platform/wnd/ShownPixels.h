#pragma once

// What the desktop is given of a window: its part of the top-level window's backing store, read without painting
// anything (a capture of the window, by contrast, renders it again), and the desktop's own window. For tests of the
// paint path and of the windows' stacking.

#include <cstdint>
#include <vector>

#include "platform/Messages.h"

// The window's pixels (border included) as they were last put in the backing store, 32-bit top-down (bytes B, G,
// R, X). FALSE for a dead handle, a hidden window or a backing store that is not a plain 32-bit image.
BOOL CaptureShownPixels(HWND hWnd, std::vector<std::uint32_t>& pixels, int& width, int& height);

// The desktop's id of a shown top-level window (an X window under the xcb platform), 0 for a child window, a hidden
// or dead one.
std::uint64_t DesktopWindowId(HWND hWnd);
