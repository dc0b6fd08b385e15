#pragma once

// The error tip of a dialog's input control 1370: a tool tip with the error icon that shows while the pointer
// rests on the control. At most one tip per control, kept in a program-wide map from the control's window to its
// tip. Interface thread only. Every operation answers TRUE.

#include "platform/Wnd.h"

constexpr UINT kErrorTipControlId = 1370;

// Removes the control's tip, then makes a new one with the text.
BOOL ShowErrorTip(HWND hDlg, LPCTSTR lpszText);
// Replaces the text of the control's tip; nothing when it has none.
BOOL UpdateErrorTip(HWND hDlg, LPCTSTR lpszText);
// Takes the tip down and destroys it; nothing when the control has none.
BOOL RemoveErrorTip(HWND hDlg);
// The control's tip (null when it has none), for the windows that ask what it shows.
class CToolTipCtrl;
CToolTipCtrl* FindErrorTip(HWND hDlg);
