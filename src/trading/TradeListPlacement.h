#pragma once

// Where the trade-list pane goes when a window asks for it: the main frame's and the top bar's trade-list command
// and the mini window's list button toggle it between floating and docked, and the trade dialogs show it on the
// page of what was just done. The pane is the session controller's; every function here does nothing while the
// controller, its window or the pane's window is missing. The places themselves are the pane manager's (requests
// WM_USER+620 posted to it: 1 float, 2 dock), whose last carried-out request decides the toggle. Interface thread
// only.

#include <string>

// Centres the pane and by the pane manager's mode: floating -> shown and docked; docked -> shown and floated;
// closed -> its floating size again and docked; never placed -> floated. Then raised. Called twice on a shown pane
// it moves the pane between floating and docked.
void ShowTradeListPane();
// After a close in the close-position dialog: the closed-profit page; a hidden pane is placed as ShowTradeListPane
// does.
void ShowTradeListAfterClose();
// After a pending order from the order ticket: the pending-order page; only in mini mode a hidden pane is shown
// floating.
void ShowPendingOrderList();
// After a market order or a close: the position page; a hidden pane is shown floating in mini mode, docked
// otherwise.
void ShowPositionList();
// The holding-summary row of a product again (the first argument is not used by the pane).
void RefreshHoldingSummaryRow(int nUnused, const std::string& strCode);
