#pragma once

// Questions a picture test asks of a trade window as shown: whether a box holds a colour, or anything but its
// background (one capture of the window per question), and what texts it paints.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/DrawnText.h"
#include "src/ui/skin/SkinWndSupport.h"

// Whether any pixel of the box, in one capture of the window, passes the test.
template <class Test> bool AnyPixel(CWnd& wnd, const CRect& box, Test test) {
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (!CaptureWindowPixels(wnd.m_hWnd, pixels, width, height)) {
        ADD_FAILURE() << "the window could not be captured";
        return false;
    }
    for (int y = std::max<int>(box.top, 0); y < std::min<int>(box.bottom, height); ++y)
        for (int x = std::max<int>(box.left, 0); x < std::min<int>(box.right, width); ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            if (test(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)))
                return true;
        }
    return false;
}

inline bool HasColour(CWnd& wnd, const CRect& box, COLORREF colour) {
    return AnyPixel(wnd, box, [&](COLORREF c) { return c == colour; });
}

// Whether any pixel of the box differs from the background.
inline bool HasInk(CWnd& wnd, const CRect& box, COLORREF background) {
    return AnyPixel(wnd, box, [&](COLORREF c) { return c != background; });
}

// Every text the window paints itself in one repaint, as drawn.
inline std::vector<DrawnTextRun> PaintedRuns(CWnd& wnd) {
    std::vector<DrawnTextRun> runs;
    SetDrawnTextListener([&](const DrawnTextRun& run) {
        if (run.painter == wnd.m_hWnd)
            runs.push_back(run);
    });
    wnd.Invalidate();
    wnd.UpdateWindow();
    SetDrawnTextListener({});
    return runs;
}
