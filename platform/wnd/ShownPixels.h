#pragma once

// What the desktop is given of a window: its part of the top-level window's backing store, read without painting
// anything (a capture of the window, by contrast, renders it again). For tests of the paint path.

#include <cstdint>
#include <vector>

#include "platform/Messages.h"

// The window's pixels (border included) as they were last put in the backing store, 32-bit top-down (bytes B, G,
// R, X). FALSE for a dead handle, a hidden window or a backing store that is not a plain 32-bit image.
BOOL CaptureShownPixels(HWND hWnd, std::vector<std::uint32_t>& pixels, int& width, int& height);
