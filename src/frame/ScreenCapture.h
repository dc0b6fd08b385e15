#pragma once

// The main view's screen capture and the colour rule of its printed picture.

#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/SystemTime.h"
#include "platform/Types.h"

// "screen/YYYYMMDDhhmmss.bmp" under the program folder for a time (UTC fields): the name comes from the clock only.
CString ScreenCapturePath(const SYSTEMTIME& st);
// The whole screen into the file of ScreenCapturePath(now), its folder made when missing; the path written, or
// empty when the screen could not be captured or the file not written.
CString CaptureScreenToFile();

// A pixel of the printed view: the scheme's background colours (entries 0, 24, 26 and 38 of the colour table) print
// white, light pixels (every component at least 128) and the scheme's text colours (entries 6, 7, 29 and 36) black,
// and the result prints as its grey ((r + g + b) / 3). pScheme holds the 60 entries of the colour table. The rule is
// the dark theme's; the light theme already draws dark on light and prints every pixel as its grey.
COLORREF PrintPixel(COLORREF clr, const COLORREF* pScheme, bool bLightTheme);
