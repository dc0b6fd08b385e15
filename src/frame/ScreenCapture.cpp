#include "frame/ScreenCapture.h"

#include <algorithm>
#include <cmath>

#include "core/AppDir.h"
#include "core/ColorManager.h"
#include "platform/Desktop.h"
#include "platform/FileSystem.h"
#include "platform/SystemTime.h"
#include "frame/BmpFile.h"

namespace {

constexpr int kWhiteEntries[] = {0, 24, 26, 38};
constexpr int kBlackEntries[] = {6, 7, 29, 36};
constexpr int kLightComponent = 128;
constexpr int kDarkGroundTop = 64; // the dark theme's grounds keep every component below this: they print white
// A coloured ground that carries white figures on screen (4.5:1 or more, the rising and falling price cells) prints
// at least this light, so that the figures, printed black, keep 7:1 on it.
constexpr double kFigureContrast = 4.5;
constexpr int kInkedGroundShade = 150;
// A colour's contrast with black is (L + 0.05) / 0.05, L its relative luminance.
constexpr double kBlackLuminanceOffset = 0.05;

} // namespace

CString ScreenCapturePath(const SYSTEMTIME& st) {
    CString path;
    path.Format(u"%sscreen/%04d%02d%02d%02d%02d%02d.bmp", GetAppDir().GetString(), st.wYear, st.wMonth, st.wDay,
                st.wHour, st.wMinute, st.wSecond);
    return path;
}

CString CaptureScreenToFile() {
    CBitmap screen;
    if (!CaptureScreen(screen))
        return CString();
    CreateDirectory(GetAppDir() + u"screen");
    SYSTEMTIME now{};
    GetSystemTime(&now);
    const CString path = ScreenCapturePath(now);
    return SaveBitmapToBmpFile(static_cast<HBITMAP>(screen.GetSafeHandle()), path) ? path : CString();
}

COLORREF PrintPixel(COLORREF clr, const COLORREF* pScheme, bool bLightTheme) {
    clr &= 0xFFFFFF;
    // The light theme already draws dark ink on light ground, and its ink takes colours that the rule below reads as
    // the dark theme's grounds (the axis words and the tick line printed white): there every pixel keeps its grey
    // (below).
    if (!bLightTheme) {
        bool white = false;
        bool black = GetRValue(clr) >= kLightComponent && GetGValue(clr) >= kLightComponent &&
                     GetBValue(clr) >= kLightComponent;
        for (const int entry : kWhiteEntries)
            white = white || clr == pScheme[entry];
        for (const int entry : kBlackEntries)
            black = black || clr == pScheme[entry];
        if (white)
            return RGB(255, 255, 255);
        if (black)
            return RGB(0, 0, 0);
        // Every other colour of the dark theme is a ground darker than its ink (alternate and selected rows, panels)
        // or an ink brighter than its ground: it prints by its brightest component turned over and stretched, dark
        // grounds near white and bright ink near black, so each word keeps standing out from its row.
        const int brightest = std::max({GetRValue(clr), GetGValue(clr), GetBValue(clr)});
        int shade = std::clamp(255 - (brightest - kDarkGroundTop) * 2, 0, 255);
        // A saturated ground is bright in one component yet dark enough to carry white (a deep red cell): it is a
        // ground, never ink, since no ink that reads on the dark rows is that dark.
        if (ContrastRatio(RGB(255, 255, 255), clr) >= kFigureContrast)
            shade = std::max(shade, kInkedGroundShade);
        return RGB(shade, shade, shade);
    }
    // The grey of the colour's own luminance: any two colours print at the contrast they have on screen (a plain
    // average of the components printed a green tag's dark figures on a grey as dark as they, 2:1).
    const double luminance = ContrastRatio(clr, RGB(0, 0, 0)) * kBlackLuminanceOffset - kBlackLuminanceOffset;
    const double encoded = luminance <= 0.0031308 ? 12.92 * luminance : 1.055 * std::pow(luminance, 1.0 / 2.4) - 0.055;
    const int grey = std::clamp(static_cast<int>(std::lround(encoded * 255.0)), 0, 255);
    return RGB(grey, grey, grey);
}
