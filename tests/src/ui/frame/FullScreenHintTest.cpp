/*
 * Runs the full-screen question box modally with a script that acts on it while DoModal is in
 * progress. One test posts the two button messages and checks what DoModal returns. The other
 * captures the painted window under each theme and judges it by counting pixels inside the
 * controls' rectangles.
 */
#include "ui/frame/FullScreenTishi.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "FrameTestSupport.h"
#include "core/UserUsageHabit.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/ScriptedDialog.h"
#include "support/Snapshot.h"
#include "ui/skin/ColorManager.h"

namespace {

// The image buttons answer OK and Cancel.
TEST(FullScreenHint, ImageButtonsAnswer) {
    UseProgramTexts();
    RegisterResourceImages();
    struct Case {
        UINT message;
        INT_PTR result;
    };
    const Case cases[] = {{WM_USER + 111, IDOK}, {WM_USER + 112, IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Scripted<CFullScreenTishi> hint;
        // PostMessage only queues the message, so the script does not wait for the answer; the box
        // handles it later and DoModal returns the button's result.
        hint.script = [&](Scripted<CFullScreenTishi>& dlg) { dlg.PostMessage(c.message); };
        EXPECT_EQ(hint.DoModal(), c.result);
    }
}

// In both themes: the theme's background, the question picture at the hidden static's place, the key in red, the
// other texts in the theme's text colour, the image buttons shown.
TEST(FullScreenHint, PictureInBothThemes) {
    UseProgramTexts();
    RegisterResourceImages();
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        // The theme is held in two singletons, and both are set before the box is constructed so
        // that it is built and painted under one theme.
        CColorManager::GetInstance()->m_nTheme = theme;
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        Scripted<CFullScreenTishi> hint;
        hint.script = [&](Scripted<CFullScreenTishi>& dlg) {
            PumpFor(30);
            std::vector<std::uint32_t> pixels;
            int width = 0, height = 0;
            ASSERT_TRUE(CaptureWindowPixels(dlg.m_hWnd, pixels, width, height));
            SaveSnapshot(theme == 1 ? "fullscreen_hint_light" : "fullscreen_hint_dark", width, height,
                         pixels.data(), width * 4);
            CRect window;
            dlg.GetWindowRect(&window);
            CPoint origin(0, 0);
            dlg.ClientToScreen(&origin);
            auto at = [&](int x, int y) {
                // The capture covers the whole window, so client coordinates are shifted by the
                // client origin's distance from the window's corner. With the window at (100, 80)
                // and the client origin at (103, 105) on the screen, client (2, 2) reads column 5
                // of row 27.
                const std::uint32_t p =
                    pixels[static_cast<std::size_t>(y + origin.y - window.top) * width + x + origin.x - window.left];
                // The captured pixels hold red in the high byte, while a COLORREF holds it in the
                // low one, so the channels are taken apart and rebuilt before comparing.
                return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            };
            auto placeOf = [&](int id) {
                CRect rc;
                dlg.GetDlgItem(id)->GetWindowRect(&rc);
                dlg.ScreenToClient(&rc);
                return rc;
            };
            const COLORREF back = CColorManager::GetInstance()->GetColor(48);
            EXPECT_EQ(at(2, 2), back);
            int picture = 0;
            const CRect icon = placeOf(1062);
            for (int y = icon.top; y < icon.bottom; ++y)
                for (int x = icon.left; x < icon.right; ++x)
                    picture += at(x, y) != back;
            EXPECT_GT(picture, 20);
            int red = 0;
            const CRect key = placeOf(1063);
            // Smoothed glyph edges mix with the background, so red is a range and not one exact
            // colour: RGB(200, 30, 30) counts, RGB(140, 30, 30) does not.
            for (int y = key.top; y < key.bottom; ++y)
                for (int x = key.left; x < key.right; ++x)
                    red += GetRValue(at(x, y)) > 150 && GetGValue(at(x, y)) < 100 && GetBValue(at(x, y)) < 100;
            EXPECT_GT(red, 5);
            // The other texts stand out from the background (the theme's text colour): some of their pixels differ
            // from it by more than 100 in brightness.
            auto brightness = [](COLORREF c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3; };
            // The absolute difference lets one check serve light text on dark and dark text on
            // light.
            int contrast = 0;
            const CRect note = placeOf(2052);
            for (int y = note.top; y < note.bottom; ++y)
                for (int x = note.left; x < note.right; ++x)
                    contrast += std::abs(brightness(at(x, y)) - brightness(back)) > 100;
            EXPECT_GT(contrast, 5);
            EXPECT_TRUE(dlg.m_btnOk.GetStyle() & WS_VISIBLE);
            EXPECT_TRUE(dlg.m_btnCancel.GetStyle() & WS_VISIBLE);
            // Ends the modal loop from inside the script, with the value that DoModal is checked
            // for below.
            dlg.EndDialog(IDCANCEL);
        };
        EXPECT_EQ(hint.DoModal(), IDCANCEL);
    }
    // The singletons outlive this test, so theme 0 is put back for whatever runs next in the
    // process.
    CColorManager::GetInstance()->m_nTheme = 0;
    CUserUsageHabit::GetInstance()->m_nTheme = 0;
}

} // namespace
