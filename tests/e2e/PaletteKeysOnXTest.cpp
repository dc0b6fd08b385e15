// The drawing palette beside the main window never keeps the keyboard from it, through the X server's own pointer and
// keyboard (xdotool) on an X server of the test's own, against a tessera-server of the test's own: right after the
// chart's pencil opened the palette, and right after one of its tool buttons was clicked, F4 opens the order ticket,
// Ctrl+O the settings window and a letter the keyboard wizard, as they do with the chart active.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "charts/drawing/DlgDrawTool.h"
#include "charts/drawing/DrawTools.h"
#include "prefs/DLGKeyAngel.h"
#include "prefs/DlgSysSetting.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/TraderOnX.h"
#include "support/WhenModal.h"
#include "support/XDisplay.h"
#include "support/XKeys.h"

namespace {

using xkeys::Keys;
using xkeys::PointerClick;

class DesktopPaletteKeysOnX : public trader_on_x::TraderOnXFixture {
protected:
    // The palette from the chart's pencil, clicked with the pointer (closed first when it is open).
    void OpenPaletteWithThePencil() {
        CDlgDrawTool& palette = chart->m_palette;
        CVirtualButton* pencil = nullptr;
        for (const auto& tool : chart->m_title.m_lstKLineTools)
            if (tool->button.m_nID == 26)
                pencil = &tool->button;
        ASSERT_NE(pencil, nullptr);
        const RECT shown = chart->m_screen.GetVisibleRect(pencil);
        ASSERT_LT(shown.left, shown.right) << "the pencil is not on the title bar";
        const CPoint at((shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2);
        if (palette.GetSafeHwnd() && palette.IsWindowVisible()) {
            PointerClick(&chart->m_screen, at);
            ASSERT_TRUE(PumpUntil([&] { return !palette.IsWindowVisible(); }, 5000));
        }
        PointerClick(&chart->m_screen, at);
        ASSERT_TRUE(PumpUntil([&] { return palette.GetSafeHwnd() && palette.IsWindowVisible(); }, 5000))
            << "the pencil opened no palette";
        PumpFor(300);
    }
};

// | keys   | what comes                  |
// |--------|-----------------------------|
// | F4     | the order ticket            |
// | ctrl+o | the settings window (modal) |
// | x      | the keyboard wizard         |
//
// each right after the pencil, then right after the palette's segment button.
TEST_F(DesktopPaletteKeysOnX, TheMainWindowsKeysActRightAfterThePencilAndAPaletteButton) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(SetUpTrader());
    ASSERT_NO_FATAL_FAILURE(LookAtTheChart());
    ASSERT_TRUE(PumpUntil([&] { return chart->GetChartKind() == 0 && chart->m_kline.m_bData; }, 20000));
    CDlgDrawTool& palette = chart->m_palette;

    struct Case {
        const char* keys;
        std::function<bool()> came; // true once what the keys open is shown (and closed again when modal)
        std::function<void()> close;
    };
    bool settingsCame = false;
    const auto ticketShown = [&] { return controller->m_pDlgOdd && controller->m_pDlgOdd->IsWindowVisible(); };
    const auto wizardShown = [] { return CDLGKeyAngel::GetHost() && CDLGKeyAngel::GetHost()->IsWindowVisible(); };
    const Case cases[] = {
        {"F4", ticketShown,
         [&] {
             Keys("Escape");
             EXPECT_TRUE(PumpUntil([&] { return !ticketShown(); }, 5000));
         }},
        {"ctrl+o", [&] { return settingsCame; }, [] {}},
        {"x", wizardShown,
         [&] {
             Keys("Escape");
             EXPECT_TRUE(PumpUntil([&] { return !wizardShown(); }, 5000));
         }},
    };
    for (const bool afterAButton : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.keys) + (afterAButton ? " after a palette button" : " after the pencil"));
            ASSERT_NO_FATAL_FAILURE(OpenPaletteWithThePencil());
            if (afterAButton) {
                const RECT& button = palette.ButtonRect(0, 0);
                PointerClick(&palette, CPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
                ASSERT_TRUE(PumpUntil([&] { return g_nKlineDrawTool != kDrawToolNone; }, 5000))
                    << "the palette's button armed no tool";
            }
            EXPECT_NE(CWnd::GetActiveWindow(), &palette) << "the palette took the activation";
            settingsCame = false;
            {
                WhenModal<CDlgSysSetting> settings([&](CDlgSysSetting& dlg) {
                    settingsCame = true;
                    EXPECT_TRUE(xdisplay::Xdotool("key Escape"));
                    PumpUntil([&] { return !dlg.IsWindowVisible(); }, 3000);
                });
                Keys(c.keys);
                EXPECT_TRUE(PumpUntil(c.came, 5000)) << c.keys << " did nothing while the palette was open";
            }
            c.close();
            PumpFor(300);
            chart->PostMessage(WM_COMMAND, kDrawCmdNoTool, 0); // an armed tool is put away
            PumpFor(200);
        }
    }

    // Taking no activation, the palette still moves by its header band, dragged with the pointer.
    ASSERT_NO_FATAL_FAILURE(OpenPaletteWithThePencil());
    CRect before;
    palette.GetWindowRect(&before);
    const CPoint grip(before.left + before.Width() / 2, before.top + 3);
    ASSERT_TRUE(xdisplay::Xdotool("mousemove " + std::to_string(grip.x) + " " + std::to_string(grip.y)));
    ASSERT_TRUE(xdisplay::Xdotool("mousedown 1"));
    for (int step = 1; step <= 5; ++step) {
        PumpFor(60);
        ASSERT_TRUE(xdisplay::Xdotool("mousemove " + std::to_string(grip.x - 12 * step) + " " +
                                      std::to_string(grip.y + 8 * step)));
    }
    PumpFor(60);
    ASSERT_TRUE(xdisplay::Xdotool("mouseup 1"));
    CRect after;
    EXPECT_TRUE(PumpUntil(
        [&] {
            palette.GetWindowRect(&after);
            return after.left != before.left;
        },
        3000))
        << "the palette's header did not move it";
    EXPECT_NEAR(after.left - before.left, -60, 4);
    EXPECT_NEAR(after.top - before.top, 40, 4);
    ASSERT_NO_FATAL_FAILURE(OpenPaletteWithThePencil());
    Keys("F4");
    EXPECT_TRUE(PumpUntil(ticketShown, 5000)) << "F4 did nothing after the palette was moved";
}

} // namespace
