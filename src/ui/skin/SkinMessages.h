#pragma once

// Private window messages of the skinned control kit.

#include "platform/Messages.h"

// The message box's first and second buttons were clicked (posted to the box by its image buttons).
constexpr UINT WM_MSGBOX_FIRST_BUTTON = WM_USER + 228;
constexpr UINT WM_MSGBOX_SECOND_BUTTON = WM_USER + 229;
// The click message of CSkinButtonEx (wParam 0).
constexpr UINT WM_SKINBUTTONEX_CLICK = WM_USER + 103;

// ---- Page strip, tab bar, pop-up menus and info tip (second half of the kit) ----
// The page strip's scroll buttons (posted to the strip by its two CSkinButton children).
constexpr UINT WM_PAGEWND_SCROLL_LEFT = WM_USER + 20;
constexpr UINT WM_PAGEWND_SCROLL_RIGHT = WM_USER + 21;
// The page strip tells its parent the new current page (wParam the position, lParam 0).
constexpr UINT WM_PAGEWND_PAGE_CHANGED = WM_USER + 200;
