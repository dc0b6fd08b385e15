/*
 * Runs the exit box modally and checks its result codes and its painted pixels. Each box gets a
 * script that acts on the live dialog and has to bring it to an end, since DoModal returns only
 * then. The picture test sets the theme first, captures the window and compares its pixels with
 * the theme's background colour.
 */
#include "ui/frame/ExitMarket.h"

#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "core/UserUsageHabit.h"
#include "platform/wnd/SyntheticInput.h"
#include "support/ScriptedDialog.h"
#include "support/Snapshot.h"
#include "ui/skin/ColorManager.h"

namespace {

// The confirm and cancel image buttons end the box with IDOK and IDCANCEL, and so does the close box with IDCANCEL.
TEST(ExitMarket, ButtonsAndTheCloseBoxAnswer) {
    UseProgramTexts();
    RegisterResourceImages();
    struct Case {
        UINT message;
        WPARAM wParam;
        INT_PTR result;
    };
    const Case cases[] = {{WM_USER + 111, 0, IDOK}, {WM_USER + 112, 0, IDCANCEL}, {WM_CLOSE, 0, IDCANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Scripted<CExitMarket> box;
        // Posted rather than sent, so the message is handled from the message loop and not inside
        // the script's own call.
        box.script = [&](Scripted<CExitMarket>& dlg) { dlg.PostMessage(c.message, c.wParam, 0); };
        EXPECT_EQ(box.DoModal(), c.result);
    }
}

// In both themes: the theme's background, the picture, the question right of it, the template's buttons hidden and
// the image buttons in their places.
TEST(ExitMarket, PictureInBothThemes) {
    UseProgramTexts();
    RegisterResourceImages();
    for (const int theme : {0, 1}) {
        SCOPED_TRACE(theme);
        // The theme is held by two singletons, so both get the same value before the box is
        // created.
        CColorManager::GetInstance()->m_nTheme = theme;
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        Scripted<CExitMarket> box;
        box.script = [&](Scripted<CExitMarket>& dlg) {
            // Gives pending paint messages time to run before the window is captured.
            PumpFor(30);
            std::vector<std::uint32_t> pixels;
            int width = 0, height = 0;
            CRect client;
            dlg.GetClientRect(&client);
            ASSERT_TRUE(CaptureWindowPixels(dlg.m_hWnd, pixels, width, height));
            SaveSnapshot(theme == 1 ? "exit_box_light" : "exit_box_dark", width, height, pixels.data(), width * 4);
            CRect window;
            dlg.GetWindowRect(&window);
            CPoint origin(0, 0);
            dlg.ClientToScreen(&origin);
            // The capture starts at the window's corner while the checks use client coordinates.
            // With the window at x 100 and its client area at 103, dx is 3 and client x 2 reads
            // column 5.
            const int dx = origin.x - window.left;
            const int dy = origin.y - window.top;
            const COLORREF back = CColorManager::GetInstance()->GetColor(48);
            auto at = [&](int x, int y) {
                // Captured pixels keep red in bits 16 to 23, a COLORREF in its lowest byte:
                // 0x112233 becomes 0x332211.
                const std::uint32_t p = pixels[static_cast<std::size_t>(y + dy) * width + x + dx];
                return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            };
            // Counts the pixels that differ from the background; the right and bottom edges are
            // excluded.
            auto inkIn = [&](const CRect& rc) {
                int n = 0;
                for (int y = rc.top; y < rc.bottom; ++y)
                    for (int x = rc.left; x < rc.right; ++x)
                        n += at(x, y) != back;
                return n;
            };
            EXPECT_EQ(at(2, 2), back);
            EXPECT_EQ(dlg.m_rcPicture.Size(), CSize(32, 32));
            // The picture has 32 * 32 = 1024 pixels, so roughly a third must be drawn.
            EXPECT_GT(inkIn(dlg.m_rcPicture), 300);
            EXPECT_GT(
                inkIn(CRect(dlg.m_rcPicture.right + 10, dlg.m_rcPicture.top, client.right, dlg.m_rcPicture.bottom)),
                20);
            EXPECT_EQ(inkIn(CRect(0, 0, client.right, dlg.m_rcPicture.top - 2)), 0); // nothing above
            EXPECT_TRUE(dlg.m_btnOk.IsWindowVisible());
            EXPECT_TRUE(dlg.m_btnCancel.IsWindowVisible());
            for (CWnd* child = dlg.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
                if (child != &dlg.m_btnOk && child != &dlg.m_btnCancel)
                    EXPECT_FALSE(child->IsWindowVisible());
            dlg.EndDialog(IDCANCEL);
        };
        EXPECT_EQ(box.DoModal(), IDCANCEL);
    }
    // Both singletons outlive this test, so later ones would otherwise start in theme 1.
    CColorManager::GetInstance()->m_nTheme = 0;
    CUserUsageHabit::GetInstance()->m_nTheme = 0;
}

} // namespace
