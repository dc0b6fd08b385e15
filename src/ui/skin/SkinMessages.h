#pragma once

// Private window messages of the skinned control kit.

#include "platform/Messages.h"

// The message box's first and second buttons were clicked (posted to the box by its image buttons).
constexpr UINT WM_MSGBOX_FIRST_BUTTON = WM_USER + 228;
constexpr UINT WM_MSGBOX_SECOND_BUTTON = WM_USER + 229;
// The click message of CSkinButtonEx (wParam 0).
constexpr UINT WM_SKINBUTTONEX_CLICK = WM_USER + 103;
