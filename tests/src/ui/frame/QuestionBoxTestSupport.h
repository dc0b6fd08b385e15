#pragma once

// The frame's question boxes (the exit confirmation, the full-screen hint) in their tests: both themes in turn, and
// the box's picture read in client coordinates.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "core/UserUsageHabit.h"
#include "platform/Resources.h"
#include "support/Snapshot.h"
#include "ui/skin/ColorManager.h"

// Runs body(theme) for the dark (0) and the light (1) theme, set in the colour table and the user's habits as a
// theme switch sets them; dark again afterwards.
template <class Body> void ForEachQuestionBoxTheme(Body body) {
    UseProgramTexts();
    RegisterResourceImages();
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        CColorManager::GetInstance()->m_nTheme = theme;
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        body(theme);
    }
    CColorManager::GetInstance()->m_nTheme = 0;
    CUserUsageHabit::GetInstance()->m_nTheme = 0;
}

// The window's pixels, saved as NAME.png in the test output folder, read in client coordinates.
class ClientPicture {
public:
    ClientPicture(CWnd& wnd, const std::string& name) {
        captured = CaptureWindowPixels(wnd.m_hWnd, m_pixels, m_width, m_height);
        if (captured)
            SaveSnapshot(name, m_width, m_height, m_pixels.data(), m_width * 4);
        CRect window;
        wnd.GetWindowRect(&window);
        CPoint origin(0, 0);
        wnd.ClientToScreen(&origin);
        m_dx = origin.x - window.left;
        m_dy = origin.y - window.top;
    }
    COLORREF At(int x, int y) const {
        const std::uint32_t p = m_pixels[static_cast<std::size_t>(y + m_dy) * m_width + x + m_dx];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // How many pixels of the rectangle (client coordinates) match.
    template <class Test> int Count(const CRect& rc, Test test) const {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }
    int CountOtherThan(const CRect& rc, COLORREF colour) const {
        return Count(rc, [colour](COLORREF c) { return c != colour; });
    }

    bool captured = false;

private:
    std::vector<std::uint32_t> m_pixels;
    int m_width = 0, m_height = 0, m_dx = 0, m_dy = 0;
};
