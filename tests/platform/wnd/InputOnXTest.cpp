// The mouse of an X server of the test's own (moved and pressed with xdotool) as the windows receive it: a press
// that opens a menu never sees its release (the menu takes it), and the moves after the menu closed go to the
// window under the pointer, not to the window pressed before.

#include <gtest/gtest.h>

#include "WndTestSupport.h"
#include "platform/Menu.h"
#include "platform/Wnd.h"
#include "platform/dlg/MenuInternal.h"
#include "support/XDisplay.h"

namespace {

// Counts the moves that reach it; a press opens a menu at the pointer, as a menu bar's item does.
class MenuOnPressWnd : public CWnd {
public:
    bool opensMenu = false;
    bool menuClosed = false;
    int moves = 0;
    void OnMouseMove(UINT, CPoint) override { ++moves; }
    void OnLButtonDown(UINT, CPoint point) override {
        if (!opensMenu)
            return;
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, 100, u"Print Preview");
        ClientToScreen(&point);
        menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, point.x, point.y, this);
        menuClosed = true;
    }
};

using xdisplay::Xdotool;

TEST(InputOnX, MovesAfterAMenuOpenedByAPressGoToTheWindowUnderThePointer) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(60000);
    MenuOnPressWnd opener, other;
    opener.opensMenu = true;
    ASSERT_TRUE(opener.CreateEx(0, u"MenuOnPressWnd", u"opener", WS_POPUP | WS_VISIBLE, CRect(100, 100, 300, 200),
                                nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, u"MenuOnPressWnd", u"other", WS_POPUP | WS_VISIBLE, CRect(600, 100, 800, 200),
                               nullptr, 0));
    PumpFor(300);

    // The menu runs its own loop from the press: Escape is typed by an xdotool in the background meanwhile.
    ASSERT_TRUE(Xdotool("mousemove 150 150 click 1 sleep 0.5 key Escape &"));
    ASSERT_TRUE(PumpUntil([&] { return opener.menuClosed; }, 10000)) << "the menu did not open and close";
    EXPECT_FALSE(menuimpl::IsMenuOpen());
    PumpFor(200);
    const int openerMoves = opener.moves;

    for (const char* to : {"mousemove 700 150", "mousemove 710 155", "mousemove 720 160"}) {
        ASSERT_TRUE(Xdotool(to));
        PumpFor(100);
    }
    EXPECT_GT(other.moves, 0) << "the moves over the other window did not reach it";
    EXPECT_EQ(opener.moves, openerMoves) << "the window pressed before the menu took the moves";
    opener.DestroyWindow();
    other.DestroyWindow();
}

} // namespace
