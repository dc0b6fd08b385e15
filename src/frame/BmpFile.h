#pragma once

// The one BMP writer of the main window (the region capture and the screen capture): 24 bits per pixel whatever
// the display, rows bottom-up and padded to four bytes, behind the 14-byte file header and the 40-byte info
// header (offset 54, no palette).

#include "platform/Gdi.h"
#include "platform/String.h"

// FALSE when the bitmap has no pixels or the file cannot be written (nothing is reported to the user).
BOOL SaveBitmapToBmpFile(HBITMAP hBitmap, const CString& strPath);
