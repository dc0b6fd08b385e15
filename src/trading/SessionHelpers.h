#pragma once

// Small helpers of the session controller: collecting the dialogs of the interface thread, the scroll-bar skin
// of the trade windows, handing a received order to the window that waits for it, and the hardware address sent
// with the trade login.

#include <cstddef>
#include <vector>

#include "platform/Types.h"
#include "platform/Wnd.h"
#include "session/TradeRecords.h"

// Window-enumeration callback: appends every window of the dialog class "#32770" to the std::vector<HWND> given
// as lParam; always continues. A null list does nothing.
BOOL CollectDialogWindows(HWND hWnd, LPARAM lParam);

// Loads "ScrollBar.bmp" of the program folder and makes it the scroll-bar skin (colour set 1), releasing the skin
// and the bitmap loaded before. False when the file does not load.
bool LoadScrollBarBitmap();

// Copies a received order into the order record of the waiting window (order ticket, close-position dialog,
// one-click order window) when there is one; returns the received order.
const ZEP4_DATA_ORDER* HandOverOrder(ZEP4_DATA_ORDER& held, const ZEP4_DATA_ORDER* pReceived);

// The hardware address of the first network adapter that is not the loopback, "%02X-%02X-%02X-%02X-%02X-%02X",
// into the caller's buffer; 0 on success. Any other value when no address could be read: the buffer is left as
// it was given (the login's address field then stays empty).
int ReadAdapterAddress(char* pBuffer, std::size_t nSize);
