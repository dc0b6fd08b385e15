#pragma once

// The frame's question boxes (the exit confirmation, the full-screen hint) in their tests: both themes in turn, and
// the box's picture read in client coordinates.

#include <gtest/gtest.h>

#include <string>

#include "FrameTestSupport.h"
#include "core/UserUsageHabit.h"
#include "platform/Resources.h"
#include "support/Picture.h"
#include "core/ColorManager.h"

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

// The window's picture, saved as NAME.png in the test output folder, read in client coordinates.
class ClientPicture {
public:
    ClientPicture(CWnd& wnd, const std::string& name) {
        captured = m_picture.Take(wnd.m_hWnd, name);
        CRect window;
        wnd.GetWindowRect(&window);
        CPoint origin(0, 0);
        wnd.ClientToScreen(&origin);
        m_dx = origin.x - window.left;
        m_dy = origin.y - window.top;
    }
    COLORREF At(int x, int y) const { return m_picture.At(x + m_dx, y + m_dy); }
    // How many pixels of the rectangle (client coordinates) match.
    template <class Test> int Count(const CRect& rc, Test test) const { return m_picture.Count(InWindow(rc), test); }
    int InkIn(const CRect& rc, COLORREF background) const { return m_picture.InkIn(InWindow(rc), background); }

    bool captured = false;

private:
    CRect InWindow(const CRect& rc) const {
        return CRect(rc.left + m_dx, rc.top + m_dy, rc.right + m_dx, rc.bottom + m_dy);
    }

    Picture m_picture;
    int m_dx = 0, m_dy = 0;
};
