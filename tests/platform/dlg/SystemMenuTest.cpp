#include "platform/SystemMenu.h"

#include <gtest/gtest.h>

namespace {

// Which items are enabled follows the window: a normal window can be moved, sized, minimised and maximised; a
// maximised one restored and minimised; an iconic one restored, moved and maximised; Close always.
TEST(SystemMenu, ItemsFollowTheWindowsState) {
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, u"w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(10, 10, 300, 200), nullptr, 0));
    struct Case {
        int show;
        bool restore, move, size, minimize, maximize;
    };
    const Case cases[] = {
        {SW_RESTORE, false, true, true, true, true},
        {SW_MAXIMIZE, true, false, false, true, false},
        {SW_MINIMIZE, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.show);
        wnd.ShowWindow(c.show);
        CMenu menu;
        ASSERT_TRUE(menu.CreatePopupMenu());
        ASSERT_TRUE(BuildSystemMenu(&wnd, menu));
        ASSERT_EQ(menu.GetMenuItemCount(), 7);
        auto enabled = [&](UINT id) { return !(menu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED); };
        EXPECT_EQ(enabled(SC_RESTORE), c.restore);
        EXPECT_EQ(enabled(SC_MOVE), c.move);
        EXPECT_EQ(enabled(SC_SIZE), c.size);
        EXPECT_EQ(enabled(SC_MINIMIZE), c.minimize);
        EXPECT_EQ(enabled(SC_MAXIMIZE), c.maximize);
        EXPECT_TRUE(enabled(SC_CLOSE));
        EXPECT_EQ(menu.GetMenuItemID(6), SC_CLOSE);
    }
    CMenu unmade;
    EXPECT_FALSE(BuildSystemMenu(&wnd, unmade));
    wnd.DestroyWindow();
}

} // namespace
