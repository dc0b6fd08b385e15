#pragma once

// The tool tips that dialogs create for their positions grid (control 1370), kept in one table by the grid's
// window handle: the tip is made once per grid, its text replaced later, and dropped when the dialog goes.
// Interface thread only.

#include "platform/Controls.h"
#include "platform/String.h"
#include "platform/Wnd.h"

// Creates the tip of pDialog's control 1370 with the text (a pop-up that always tips, without prefix processing,
// with a close button; 150 pixels wide at most; shown after 100 ms, kept 65534 ms; an empty title with the error
// icon) and remembers it. An existing tip of that grid takes the text. Null without the control.
CToolTipCtrl* CreateToolTip(CWnd* pDialog, const CString& strText);
// Replaces the text of the tip made for pDialog's control 1370; nothing when none was made.
void UpdateToolTipText(CWnd* pDialog, const CString& strText);
// The tip made for a grid window, or null.
CToolTipCtrl* FindToolTip(HWND hGrid);
// Forgets (and destroys) the tip made for a grid window.
void RemoveToolTip(HWND hGrid);
