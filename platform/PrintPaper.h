#pragma once

// The page set-ups a print client hands to CPrinterDC::ResetDC.

#include <algorithm>
#include <limits>

#include "platform/Desktop.h"

// Landscape pages on the paper the printer has.
inline DEVMODE LandscapePaper() {
    DEVMODE mode{};
    mode.dmFields = DM_ORIENTATION;
    mode.dmOrientation = DMORIENT_LANDSCAPE;
    return mode;
}

// Pixels in tenths of a millimetre at a resolution, as a paper measure holds them: rounded up (the paper holds
// every pixel), at least 1 and at most what the measure can hold.
inline short PaperTenths(int nPixels, int nDpi) {
    constexpr long long kTenthsOfMmPerInch = 254;
    const long long dpi = std::max(nDpi, 1);
    const long long tenths = (static_cast<long long>(nPixels) * kTenthsOfMmPerInch + dpi - 1) / dpi;
    return static_cast<short>(std::clamp<long long>(tenths, 1, std::numeric_limits<short>::max()));
}

// Landscape pages on a paper of cx x cy pixels at dpiX x dpiY (a preview's paper of a picture's size): the paper's
// length runs across the landscape page's width.
inline DEVMODE PreviewPaper(int cx, int cy, int dpiX, int dpiY) {
    DEVMODE mode = LandscapePaper();
    mode.dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    mode.dmPaperSize = DMPAPER_USER;
    mode.dmPaperLength = PaperTenths(cx, dpiX);
    mode.dmPaperWidth = PaperTenths(cy, dpiY);
    return mode;
}
