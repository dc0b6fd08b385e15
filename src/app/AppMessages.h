#pragma once

// Private window messages of the application unit.

#include "platform/Messages.h"

// A second instance asks the running one to come to the front (posted to its main window, wParam 100).
constexpr UINT WM_APP_ACTIVATE_INSTANCE = WM_USER + 444;
constexpr WPARAM APP_ACTIVATE_FROM_SECOND_INSTANCE = 100;
// The About dialog's skinned OK button was clicked.
constexpr UINT WM_ABOUT_OK_CLICKED = WM_USER + 100;
