/*
 * Checks how a real main frame wires and places its helper windows: the drag window with its aim
 * and shadow, and the connection tip. Both tests build the frame through one helper, move it and
 * compare rectangles in screen coordinates. Each keeps the window handle for the closing
 * DestroyWindow, which also ends the frame object.
 */
#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "login/DlgNetTip.h"
#include "login/LoginWndManager.h"
#include "platform/Resources.h"
#include "support/Pump.h"
#include "frame/MainFrame.h"

namespace {

// A frame made as the document template makes it: with the main view inside.
CMainFrame* MakeFrameWithView(const CRect& rc) {
    UseProgramTexts();
    RegisterResourceImages();
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CMainView);
    auto* frame = new CMainFrame; // deletes itself with its window
    // ASSERT_TRUE needs a void function, so a failed Create is only recorded here and the frame is
    // still returned.
    EXPECT_TRUE(frame->Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rc, nullptr, &context));
    return frame;
}

CRect WindowRect(CWnd& wnd) {
    CRect rc;
    wnd.GetWindowRect(&rc);
    return rc;
}

} // namespace

TEST(FramePanes, TheFrameMakesTheFloatingPaneForTheViewsPaneManagerAndKeepsItsAidsAtTheBottom) {
    CMainFrame* frame = MakeFrameWithView(CRect(0, 0, 1100, 700));
    const HWND hFrame = frame->m_hWnd;
    CMainView* view = frame->GetMainView();
    ASSERT_NE(view, nullptr);
    CDragWnd& drag = frame->GetDragWnd();
    ASSERT_TRUE(IsWindow(drag.m_hWnd));
    EXPECT_EQ(view->GetPaneManager().m_pFloatWnd, &drag);
    EXPECT_EQ(drag.m_pTarget, &view->GetPaneManager());
    EXPECT_FALSE(drag.IsWindowVisible());
    EXPECT_FALSE(drag.m_wndAim.IsWindowVisible());

    // The second placement changes both the origin and the height (800 to 700), so positions kept
    // from the first would not match.
    for (const CRect& placed : {CRect(40, 30, 1240, 830), CRect(100, 50, 1300, 750)}) {
        frame->MoveWindow(&placed);
        PumpFor(10);
        CRect client;
        frame->GetClientRect(&client);
        frame->ClientToScreen(&client);
        // With a client bottom of 800 the aim spans 721 to 780 and the shadow 480 to 780: both end
        // 20 px above the bottom.
        EXPECT_EQ(WindowRect(drag.m_wndAim), CRect(client.left, client.bottom - 79, client.right, client.bottom - 20));
        EXPECT_EQ(WindowRect(drag.m_wndShadow),
                  CRect(client.left, client.bottom - 320, client.right, client.bottom - 20));
    }
    DestroyWindow(hFrame);
}

TEST(FramePanes, TheConnectionTipSitsAtTheBottomRightOfAFrameLargeEnough) {
    // The pairs straddle the limits: the width must exceed 180 and the height 108.
    struct Case {
        CRect frame;
        bool placed;
    } cases[] = {
        {CRect(10, 10, 191, 300), true},  // 181 wide
        {CRect(10, 10, 190, 300), false}, // 180 wide
        {CRect(10, 10, 800, 118), false}, // 108 high
        {CRect(10, 10, 800, 119), true},  // 109 high
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame.Width() * 1000 + c.frame.Height());
        // A recognisable start value shows that a refused call leaves the rectangle untouched.
        CRect tip(1, 2, 3, 4);
        EXPECT_EQ(CMainFrame::NetTipRect(c.frame, tip), c.placed);
        const CRect& f = c.frame;
        // The tip is 180 x 108; for the last case it is (305, -24, 485, 84), so it may reach above
        // the frame.
        EXPECT_EQ(tip,
                  c.placed ? CRect(f.right - 495, f.bottom - 143, f.right - 315, f.bottom - 35) : CRect(1, 2, 3, 4));
    }

    // The frame places the tip whenever it moves or changes size.
    CMainFrame* frame = MakeFrameWithView(CRect(0, 0, 1100, 700));
    const HWND hFrame = frame->m_hWnd;
    CWinApp app;
    app.m_pMainWnd = frame; // the tip is owned by the application's main window
    CLoginWndManager* holder = CLoginWndManager::GetInstance();
    ASSERT_NE(holder, nullptr);
    CDlgNetTip* tip = holder->GetNetTip();
    ASSERT_NE(tip, nullptr);
    // The second step only moves the frame, the third only resizes it.
    for (const CRect& placed : {CRect(20, 40, 1220, 840), CRect(60, 40, 1260, 840), CRect(60, 40, 1300, 900)}) {
        // Displaced and wrongly sized first, the tip can match only if the frame's move places it
        // again.
        tip->MoveWindow(0, 0, 500, 36);
        frame->MoveWindow(&placed);
        CRect expected;
        ASSERT_TRUE(CMainFrame::NetTipRect(WindowRect(*frame), expected));
        EXPECT_EQ(WindowRect(*tip), expected);
    }
    app.m_pMainWnd = nullptr; // destroying the main window would end the message loop of the tests that follow
    DestroyWindow(hFrame);
}
