#include "ui/frame/QDStatusBar.h"

#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "ui/frame/MainFrame.h"

namespace {

// Four panes: the stretching message area, the 20 px connection icon, the clock as wide as a written time and the
// 132 px time-zone box.
TEST(StatusBar, FourPanes) {
    UseProgramTexts();
    auto* frame = new CMainFrame; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1024, 700)));
    CQDStatusBar& bar = frame->GetStatusBar();
    ASSERT_EQ(bar.GetCount(), 4);
    struct Pane {
        UINT id;
        UINT style;
        int width; // -1: measured
    };
    const Pane panes[] = {{0, CStatusBar::SBPS_STRETCH, 0},
                          {4007, CStatusBar::SBPS_NORMAL, 20},
                          {4006, CStatusBar::SBPS_NORMAL, -1},
                          {4030, CStatusBar::SBPS_NORMAL, 132}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        UINT id = 0, style = 0;
        int width = 0;
        bar.GetPaneInfo(i, id, style, width);
        EXPECT_EQ(id, panes[i].id);
        EXPECT_EQ(style, panes[i].style);
        if (panes[i].width >= 0)
            EXPECT_EQ(width, panes[i].width);
        else
            EXPECT_GT(width, 60);
    }
    frame->DestroyWindow();
}

// The page name of WM_USER+10; the latest page in either Chinese spelling shows as text 4630.
TEST(StatusBar, PageNames) {
    UseProgramTexts();
    auto* frame = new CMainFrame; // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1024, 700)));
    CQDStatusBar& bar = frame->GetStatusBar();
    struct Case {
        const char16_t* sent;
        CString shown;
    };
    const Case cases[] = {{u"最新页面", LoadResText(4630)},
                          {u"最新頁面", LoadResText(4630)},
                          {u"我的页面", CString(u"我的页面")},
                          {u"", CString()}};
    for (const Case& c : cases) {
        bar.SendMessage(WM_STATUSBAR_PAGE_NAME, 0, reinterpret_cast<LPARAM>(c.sent));
        EXPECT_EQ(bar.GetPageName(), c.shown);
    }
    frame->DestroyWindow();
}

} // namespace
