#pragma once

// Input made by the program itself (tests, automation), and a picture of a window as it is shown.
// Synthetic input enters through the same translation as the desktop's input: hit testing, capture,
// cursor clip, WM_SETCURSOR, caption drags and the application's PreTranslateMessage all apply.

#include <cstdint>
#include <vector>

#include "platform/Messages.h"

// message: WM_MOUSEMOVE, WM_LBUTTONDOWN/UP/DBLCLK, WM_RBUTTONDOWN/UP, WM_MOUSEWHEEL; ptScreen in screen
// coordinates; nFlags: MK_SHIFT / MK_CONTROL held, for WM_MOUSEWHEEL as the message's wParam (MAKEWPARAM(keys,
// distance), WHEEL_DELTA a notch, away from the user positive). FALSE when no window of the program is under the
// point and none holds the mouse.
BOOL SimulateMouseInput(UINT message, POINT ptScreen, UINT nFlags = 0);

// A key going down or up, as typed on the keyboard into the window that has the focus (the active window
// when none has). nFlags: MK_SHIFT / MK_CONTROL held. The keys that type a character on the US layout (letters,
// digits, space, Enter, punctuation, the number pad) also type it, Shift's where it is held (VkKeyScan names the
// key of a character). FALSE for a key the layer cannot type or when no window of the program takes keys.
BOOL SimulateKeyInput(UINT nVirtKey, BOOL bDown, UINT nFlags = 0);

// The window's pixels as they are on screen (its border, surface and child windows), 32-bit top-down
// (bytes B, G, R, X). FALSE for a dead handle.
BOOL CaptureWindowPixels(HWND hWnd, std::vector<std::uint32_t>& pixels, int& width, int& height);
