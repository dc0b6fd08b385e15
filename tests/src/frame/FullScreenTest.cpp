#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "platform/wnd/SystemInfo.h"
#include "support/Pump.h"
#include "frame/MainFrame.h"

namespace {

// A frame whose full-screen hint answers as the test says and counts how often it was shown.
class HintFrame : public CMainFrame {
public:
    INT_PTR ShowFullScreenHint() override {
        ++m_nHints;
        return m_nAnswer;
    }
    int m_nHints = 0;
    INT_PTR m_nAnswer = IDOK;
};

// A frame that fits the test screen (a move asks the frame's size limits, which the screen bounds).
struct FullScreenHost {
    HintFrame& frame = *new HintFrame; // deletes itself with its window
    FullScreenHost() {
        UseProgramTexts();
        frame.Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 30, 1024, 700));
        frame.RecalcLayout();
    }
    ~FullScreenHost() {
        if (frame.m_hWnd)
            frame.DestroyWindow();
    }
    bool BarsShown() {
        return (frame.GetTitleBar().GetStyle() & WS_VISIBLE) && (frame.GetToolBar().GetStyle() & WS_VISIBLE);
    }
};

TEST(FullScreen, CancelledHintChangesNothing) {
    FullScreenHost host;
    host.frame.m_nAnswer = IDCANCEL;
    host.frame.SendMessage(WM_COMMAND, kFullScreenCommand, 0);
    EXPECT_EQ(host.frame.m_nHints, 1);
    EXPECT_FALSE(host.frame.m_bFullScreen);
    EXPECT_TRUE(host.BarsShown());
    EXPECT_FALSE(host.frame.GetExStyle() & WS_EX_TOPMOST);
    CRect rc;
    host.frame.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(0, 30, 1024, 700));
}

// In full screen the frame covers the screen on top of the others without its caption and tool bar, the view from
// the top edge; leaving brings the bars and the frame's place back.
TEST(FullScreen, EnteringAndLeavingRestoresThePlace) {
    FullScreenHost host;
    host.frame.SendMessage(WM_COMMAND, kFullScreenCommand, 0);
    EXPECT_TRUE(host.frame.m_bFullScreen);
    EXPECT_FALSE(host.BarsShown());
    EXPECT_TRUE(host.frame.GetExStyle() & WS_EX_TOPMOST);
    CRect rc;
    host.frame.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    EXPECT_EQ(host.frame.GetViewRect().top, 0);

    host.frame.SendMessage(WM_COMMAND, kFullScreenCommand, 0);
    EXPECT_EQ(host.frame.m_nHints, 1); // leaving asks nothing
    EXPECT_FALSE(host.frame.m_bFullScreen);
    EXPECT_TRUE(host.BarsShown());
    EXPECT_FALSE(host.frame.GetExStyle() & WS_EX_TOPMOST);
    host.frame.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(0, 30, 1024, 700));
    EXPECT_GT(host.frame.GetViewRect().top, 0);
}

// A frame maximised before full screen comes back maximised over the work area, not over the screen.
TEST(FullScreen, AMaximisedFrameComesBackOverTheWorkArea) {
    FullScreenHost host;
    host.frame.ShowWindow(SW_MAXIMIZE);
    host.frame.OnToggleFullScreen();
    host.frame.OnToggleFullScreen();
    EXPECT_TRUE(host.frame.IsZoomed());
    CRect rc, work;
    host.frame.GetWindowRect(&rc);
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(rc, work);
}

} // namespace
