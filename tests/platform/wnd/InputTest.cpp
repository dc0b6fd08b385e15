/*
 * Feeds simulated mouse and key input to small recording windows and checks which messages reach
 * them, and what becomes of their position, cursor, capture and focus. Mouse input is given in
 * screen coordinates, while the windows log client coordinates, so expected entries are the point
 * less the window's top left corner. The logs are mostly read straight after a simulated input,
 * which relies on its handling being finished when the call returns; posted messages such as the
 * mouse leave need the message loop pumped first. Capture, cursor clip and key state outlive a
 * single window, so tests that set them put them back. Key tests set the focus before typing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "WndTestSupport.h"
#include "platform/Dialog.h"
#include "platform/Wnd.h"
#include "platform/wnd/Keyboard.h"
#include "platform/wnd/SyntheticInput.h"

namespace {

// Records mouse messages in client coordinates; the top strip of 20 pixels is a caption.
class MouseWnd : public CWnd {
public:
    // Every handler appends here in order of arrival, so one comparison checks which messages
    // came, their order and their client points.
    std::vector<std::string> log;
    bool captionStrip = false;
    bool dragFromClient = false;
    HCURSOR cursorToSet = nullptr;
    // The press is logged before the drag starts. The caption message carries 0 for its point, so
    // the move has to take its start from the pointer and not from lParam.
    void OnLButtonDown(UINT, CPoint p) override {
        log.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y));
        if (dragFromClient) // the common way to drag a caption-less window
            SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }
    void OnLButtonUp(UINT, CPoint p) override {
        log.push_back("up " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void OnMouseMove(UINT, CPoint p) override {
        log.push_back("move " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void OnMouseLeave() override { log.push_back("leave"); }
    // The base class is asked first and only its HTCLIENT answer is changed, so other hits stay as
    // they are. The point comes in screen coordinates and is converted in a copy: with the
    // window's top at 100, a press at y 105 gives 5 and is caption, while with the top at 140, y
    // 190 gives 50 and stays client.
    LRESULT OnNcHitTest(CPoint point) override {
        LRESULT hit = CWnd::OnNcHitTest(point);
        if (captionStrip && hit == HTCLIENT) {
            CPoint c = point;
            ScreenToClient(&c);
            if (c.y < 20)
                return HTCAPTION;
        }
        return hit;
    }
    // TRUE says the cursor is set and ends the matter. With no cursor chosen, the base class falls
    // back on the cursor of the window class.
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override {
        if (cursorToSet) {
            ::SetCursor(cursorToSet);
            return TRUE;
        }
        return CWnd::OnSetCursor(pWnd, nHitTest, message);
    }
};

TEST(Input, RealClicksArriveAsClientMessages) {
    MouseWnd w;
    ASSERT_TRUE(w.CreateEx(0, u"MouseWnd", nullptr, WS_POPUP | WS_VISIBLE, CRect(200, 100, 300, 200), nullptr, 0));
    ASSERT_TRUE(SimulateMouseInput(WM_MOUSEMOVE, POINT{210, 105}));
    ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONDOWN, POINT{212, 107}));
    ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONUP, POINT{212, 107}));
    EXPECT_EQ(w.log, (std::vector<std::string>{"move 10,5", "down 12,7", "up 12,7"}));
    // GetKeyState sets the top bit of its signed result while a button is down, so a value of 0 or
    // more means the release was taken in.
    EXPECT_TRUE(GetKeyState(VK_LBUTTON) >= 0);

    // A disabled window takes no input.
    w.log.clear();
    // The results of the two inputs below are left unchecked; what counts is that neither reaches
    // the log.
    w.EnableWindow(FALSE);
    SimulateMouseInput(WM_LBUTTONDOWN, POINT{212, 107});
    SimulateMouseInput(WM_LBUTTONUP, POINT{212, 107});
    EXPECT_TRUE(w.log.empty());
}

// A box closed by the program a moment after it shows, as a trader answers it.
void AnswerTheBox(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(hwnd, id);
    // The timer is ended first because it would otherwise fire again every 100 ms. The box is
    // found as the active window, and the command is the one its OK button would send. It is
    // posted, so this callback returns before the box handles it and closes.
    if (CWnd* box = CWnd::GetActiveWindow())
        box->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}
// The timer has to be set before the box opens, since MessageBox returns only once it is answered;
// the box's own message loop is what runs the timer. The window given only carries the timer, and
// the result is IDOK when the posted answer closes the box.
int BoxAnsweredSoon(HWND hTimer) {
    ::SetTimer(hTimer, 77, 100, &AnswerTheBox);
    return ::MessageBox(nullptr, u"Not a number", u"Close", MB_OK);
}

// A window that tracks its press with the capture, as the skinned buttons do; a box may come inside its press.
class PressWnd : public MouseWnd {
public:
    // Set before the press; a test clears it again to get a plain click from the same window.
    bool boxInThePress = false;
    // The order here decides what the window hears. The press is logged, then the box runs to its
    // end, and only then is the capture taken, so the box's own cancel finds no capture while the
    // one at the later release does.
    void OnLButtonDown(UINT nFlags, CPoint p) override {
        MouseWnd::OnLButtonDown(nFlags, p);
        if (boxInThePress) // the press's own handler runs the box, then takes the capture
            BoxAnsweredSoon(m_hWnd);
        SetCapture();
    }
    void OnLButtonUp(UINT nFlags, CPoint p) override {
        MouseWnd::OnLButtonUp(nFlags, p);
        ReleaseCapture();
    }
    // The capture is looked up before the base class runs, because the default handling of
    // WM_CANCELMODE releases it and the log could no longer tell the two cases apart.
    void OnCancelMode() override {
        log.push_back(CWnd::GetCapture() == this ? "cancel with the capture" : "cancel");
        CWnd::OnCancelMode();
    }
    // What the window heard but the moves.
    std::vector<std::string> Heard() const {
        std::vector<std::string> heard;
        // Searching backwards from position 0 can match only at the start, so this drops the
        // entries that begin with "move" and keeps the others in order.
        std::copy_if(log.begin(), log.end(), std::back_inserter(heard),
                     [](const std::string& s) { return s.rfind("move", 0) != 0; });
        return heard;
    }
};

// A box over a press: the pressed window hears WM_CANCELMODE and loses the capture, and the button's release reaches
// no window, whether the box came after the press (a refusal it posted) or inside its handler (the capture taken after
// the box: the window hears of the cancel again at the release). A press with no box is a click, and so is the next
// press after a box.
TEST(Input, ABoxOverAPressEndsItAndItsReleaseReachesNoWindow) {
    // Each row gives the log expected after one press and release, moves left out. In the last
    // row, "cancel" comes from the box while nothing is captured, and "cancel with the capture"
    // comes at the release, after the press handler has taken the capture. Neither box row has an
    // "up".
    const struct {
        const char* what;
        bool boxAfter;
        bool boxInThePress;
        std::vector<std::string> heard;
    } cases[] = {
        {"no box", false, false, {"down 12,7", "up 12,7"}},
        {"a box after the press", true, false, {"down 12,7", "cancel with the capture"}},
        {"a box inside the press", false, true, {"down 12,7", "cancel", "cancel with the capture"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PressWnd w;
        w.boxInThePress = c.boxInThePress;
        ASSERT_TRUE(w.CreateEx(0, u"PressWnd", nullptr, WS_POPUP | WS_VISIBLE, CRect(200, 100, 300, 200), nullptr, 0));
        ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONDOWN, POINT{212, 107}));
        if (c.boxAfter) {
            // Here the press handler has already returned with the capture taken, so the box has a
            // capture to end, and it must be gone before the button is released.
            EXPECT_EQ(BoxAnsweredSoon(w.m_hWnd), IDOK);
            EXPECT_EQ(CWnd::GetCapture(), nullptr) << "the box left the press its capture";
        }
        ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONUP, POINT{212, 107}));
        EXPECT_EQ(w.Heard(), c.heard);
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        // The same window is pressed again with no box, to show that no leftover of the ended
        // press swallows the next release.
        w.log.clear();
        w.boxInThePress = false;
        ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONDOWN, POINT{212, 107}));
        ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONUP, POINT{212, 107}));
        EXPECT_EQ(w.Heard(), (std::vector<std::string>{"down 12,7", "up 12,7"})) << "the next press is no click";
        w.DestroyWindow();
    }
}

// The grabbed spot stays under the pointer. The press at 110,105 is 10,5 inside the window, so
// with the pointer at 140,145 the top left corner lands on 130,140 and the size stays 100 by 80.
TEST(Input, CaptionHitTestDragsTheWindow) {
    MouseWnd w;
    w.captionStrip = true;
    ASSERT_TRUE(w.CreateEx(0, u"MouseWnd", nullptr, WS_POPUP | WS_VISIBLE, CRect(100, 100, 200, 180), nullptr, 0));
    ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONDOWN, POINT{110, 105}));
    SimulateMouseInput(WM_MOUSEMOVE, POINT{125, 125});
    SimulateMouseInput(WM_MOUSEMOVE, POINT{140, 145});
    SimulateMouseInput(WM_LBUTTONUP, POINT{140, 145});
    CRect rc;
    w.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(130, 140, 230, 220));
    EXPECT_TRUE(w.log.empty()); // the caption drag is no client input

    // Below the caption the press is a client click and nothing moves.
    SimulateMouseInput(WM_LBUTTONDOWN, POINT{150, 190});
    SimulateMouseInput(WM_MOUSEMOVE, POINT{160, 200});
    SimulateMouseInput(WM_LBUTTONUP, POINT{160, 200});
    w.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(130, 140, 230, 220));
    // Only the first entry is compared, as the moves and the release are logged after it. The
    // window now stands at 130,140, so 150,190 is 20,50 in client coordinates.
    EXPECT_EQ(w.log.front(), "down 20,50");

    // WM_NCLBUTTONDOWN with HTCAPTION from a client click starts a move too.
    MouseWnd d;
    // The caption strip is off for this window, so the press is a client click and only the
    // handler's own message can start the move. The pointer goes by -5,+20, and so does the
    // corner, from 400,100 to 395,120.
    d.dragFromClient = true;
    ASSERT_TRUE(d.CreateEx(0, u"MouseWnd", nullptr, WS_POPUP | WS_VISIBLE, CRect(400, 100, 450, 150), nullptr, 0));
    SimulateMouseInput(WM_LBUTTONDOWN, POINT{410, 110});
    SimulateMouseInput(WM_MOUSEMOVE, POINT{405, 130});
    SimulateMouseInput(WM_LBUTTONUP, POINT{405, 130});
    d.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(395, 120, 445, 170));
}

// A window that snaps a drag to x 0 when it comes within 5 pixels of it, and records what it was asked.
class SnappingWnd : public MouseWnd {
public:
    // Holds the rectangles as they were proposed, copied before the handler changes them.
    std::vector<RECT> proposals;
    // WM_MOVING passes a pointer to the proposed rectangle, which is edited in place; the drag
    // then uses what is left in it. TRUE reports the message as handled, and it does not go on to
    // the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_MOVING) {
            auto* r = reinterpret_cast<RECT*>(lParam);
            proposals.push_back(*r);
            if (r->left < 5) {
                // The right edge is shifted while left still holds the old value; zeroing left
                // first would lose the distance and change the width. A proposal from 2 to 102
                // becomes 0 to 100. Any left below 5 snaps, negative ones included.
                r->right -= r->left;
                r->left = 0;
                r->bottom = r->top + 300; // and stretches
            }
            return TRUE;
        }
        return MouseWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(Input, CaptionDragAsksTheWindowAndTakesItsChanges) {
    SnappingWnd w;
    w.captionStrip = true;
    ASSERT_TRUE(w.CreateEx(0, u"MouseWnd", nullptr, WS_POPUP | WS_VISIBLE, CRect(100, 100, 200, 180), nullptr, 0));
    SimulateMouseInput(WM_LBUTTONDOWN, POINT{110, 105});
    SimulateMouseInput(WM_MOUSEMOVE, POINT{130, 105});
    ASSERT_EQ(w.proposals.size(), 1u);
    EXPECT_EQ(CRect(w.proposals[0]), CRect(120, 100, 220, 180)); // the window's size at the dragged place
    CRect rc;
    w.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(120, 100, 220, 180));
    // The pointer holds the window 10 pixels from its left edge, so x 12 proposes left 2, which is
    // within the snap range. The bottom becomes the top of 100 plus 300.
    SimulateMouseInput(WM_MOUSEMOVE, POINT{12, 105});
    w.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(0, 100, 100, 400));
    SimulateMouseInput(WM_LBUTTONUP, POINT{12, 105});
}

// A window whose right and bottom-right borders size it, kept at least 80 pixels wide.
class SizingWnd : public MouseWnd {
public:
    std::vector<UINT> edges;
    // The right edge of a rectangle lies just outside the window, so with right at 200 the border
    // is x 196 to 199. Within it, the last 4 rows are the corner; points further left get the
    // usual hit test.
    LRESULT OnNcHitTest(CPoint point) override {
        CRect rc;
        GetWindowRect(&rc);
        if (point.x >= rc.right - 4)
            return point.y >= rc.bottom - 4 ? HTBOTTOMRIGHT : HTRIGHT;
        return MouseWnd::OnNcHitTest(point);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // wParam names the dragged edge and lParam points to the proposed rectangle. Too narrow a
        // proposal is widened by moving the right edge, which suits this window because its left
        // edge is never the dragged one.
        if (message == WM_SIZING) {
            edges.push_back(static_cast<UINT>(wParam));
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (r->right - r->left < 80)
                r->right = r->left + 80;
            return TRUE;
        }
        return MouseWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(Input, EdgeDragAsksTheWindowAndTakesItsChanges) {
    SizingWnd w;
    ASSERT_TRUE(w.CreateEx(0, u"MouseWnd", nullptr, WS_POPUP | WS_VISIBLE, CRect(100, 100, 200, 200), nullptr, 0));
    SimulateMouseInput(WM_LBUTTONDOWN, POINT{198, 150});
    // The press was 2 pixels inside the right edge and that distance is kept: 228 gives a right
    // edge of 230. The 20 pixels of vertical movement count for nothing on this border.
    SimulateMouseInput(WM_MOUSEMOVE, POINT{228, 170});
    CRect rc;
    w.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(100, 100, 230, 200)); // only the dragged edge follows
    // The pointer is now 48 left of the press, which proposes a right edge of 152 and a width of
    // 52. The handler raises that to 80, so the edge stops at 180.
    SimulateMouseInput(WM_MOUSEMOVE, POINT{150, 150});
    w.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(100, 100, 180, 200)); // the handler's least width
    SimulateMouseInput(WM_LBUTTONUP, POINT{150, 150});
    // One question for each of the two moves, and none for the press or the release.
    EXPECT_EQ(w.edges, (std::vector<UINT>{WMSZ_RIGHT, WMSZ_RIGHT}));
    EXPECT_TRUE(w.log.empty());
    // The corner drags both edges.
    w.edges.clear();
    // The window is now 180 wide on screen from 100 and ends at y 200, so 178,198 lies in the
    // corner. Moving by 10,20 carries the right edge to 190 and the bottom to 220.
    SimulateMouseInput(WM_LBUTTONDOWN, POINT{178, 198});
    SimulateMouseInput(WM_MOUSEMOVE, POINT{188, 218});
    SimulateMouseInput(WM_LBUTTONUP, POINT{188, 218});
    w.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(100, 100, 190, 220));
    EXPECT_EQ(w.edges, (std::vector<UINT>{WMSZ_BOTTOMRIGHT}));
}

// The window is never shown, so the answers follow from the extended styles alone. ModifyStyleEx
// takes the styles to remove first and those to add second.
TEST(Input, TaskBarEntryFollowsTheToolAndAppWindowStyles) {
    MouseWnd w;
    ASSERT_TRUE(w.CreateEx(WS_EX_TOOLWINDOW, u"MouseWnd", nullptr, WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    EXPECT_FALSE(HasTaskbarEntry(w.m_hWnd));
    w.ModifyStyleEx(WS_EX_TOOLWINDOW, WS_EX_APPWINDOW);
    EXPECT_TRUE(HasTaskbarEntry(w.m_hWnd));
    w.ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
    EXPECT_FALSE(HasTaskbarEntry(w.m_hWnd));
    // A missing icon file gives no icon; WM_SETICON answers the icon it replaced.
    EXPECT_EQ(LoadIconFile(u"/nonexistent/main.ico"), nullptr);
    HICON icon = reinterpret_cast<HICON>(0x1234);
    // The first answer is 0 because no icon was set yet. Setting 0 at the end takes the icon away
    // again and hands it back.
    EXPECT_EQ(w.SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
    EXPECT_EQ(w.SendMessage(WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(w.SendMessage(WM_SETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
}

// The capturing window stands at 0,0, so its client coordinates equal screen coordinates and the
// logged points show the clamping directly.
TEST(Input, ClipCursorClampsWhatTheCapturingWindowReceives) {
    MouseWnd w, other;
    ASSERT_TRUE(w.CreateEx(0, u"MouseWnd", nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, u"MouseWnd", nullptr, WS_POPUP | WS_VISIBLE, CRect(300, 0, 400, 100), nullptr, 0));
    w.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &w);
    // The capture gets moves over another window, in its own coordinates.
    SimulateMouseInput(WM_MOUSEMOVE, POINT{350, 50});
    ASSERT_EQ(w.log.back(), "move 350,50");
    EXPECT_TRUE(other.log.empty());

    // Right and bottom are exclusive, so the pointer can reach 59 and 69 at most. The point 350,50
    // becomes 59,50, and 5,90 becomes 20,69, each axis being clamped by itself.
    RECT clip{20, 30, 60, 70};
    ClipCursor(&clip);
    SimulateMouseInput(WM_MOUSEMOVE, POINT{350, 50});
    EXPECT_EQ(w.log.back(), "move 59,50");
    SimulateMouseInput(WM_MOUSEMOVE, POINT{5, 90});
    EXPECT_EQ(w.log.back(), "move 20,69");
    SimulateMouseInput(WM_MOUSEMOVE, POINT{40, 40});
    EXPECT_EQ(w.log.back(), "move 40,40");
    // Null lifts the clip. Left in place, it would also hold the pointer in this rectangle for
    // later tests.
    ClipCursor(nullptr);
    SimulateMouseInput(WM_MOUSEMOVE, POINT{5, 90});
    EXPECT_EQ(w.log.back(), "move 5,90");

    ReleaseCapture();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    SimulateMouseInput(WM_MOUSEMOVE, POINT{350, 50});
    // Without the capture the window under the pointer gets the move again, in its own
    // coordinates: 350 less its left edge of 300 is 50.
    EXPECT_EQ(other.log.back(), "move 50,50");
}

// A button that holds the mouse from its press and hides on the release (as a dialog's close button): the moves
// after it go to the window under the pointer, not to the hidden button.
class CapturingButton : public MouseWnd {
public:
    void OnLButtonDown(UINT nFlags, CPoint p) override {
        MouseWnd::OnLButtonDown(nFlags, p);
        SetCapture();
    }
    // The capture is given up before the window hides, and the release is logged before both, so
    // the log shows it reached the button.
    void OnLButtonUp(UINT nFlags, CPoint p) override {
        MouseWnd::OnLButtonUp(nFlags, p);
        ReleaseCapture();
        ShowWindow(SW_HIDE);
    }
};

TEST(Input, MovesAfterACapturedClickGoToTheWindowUnderThePointer) {
    CapturingButton button;
    MouseWnd other;
    ASSERT_TRUE(button.CreateEx(0, u"MouseWnd", nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(other.CreateEx(0, u"MouseWnd", nullptr, WS_POPUP | WS_VISIBLE, CRect(300, 0, 400, 100), nullptr, 0));
    ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONDOWN, POINT{50, 50}));
    ASSERT_TRUE(SimulateMouseInput(WM_LBUTTONUP, POINT{50, 50}));
    EXPECT_EQ(button.log, (std::vector<std::string>{"down 50,50", "up 50,50"}));
    EXPECT_FALSE(button.IsWindowVisible());
    ASSERT_TRUE(SimulateMouseInput(WM_MOUSEMOVE, POINT{350, 50}));
    EXPECT_EQ(other.log, (std::vector<std::string>{"move 50,50"}));
    EXPECT_EQ(button.log.size(), 2u);
}

TEST(Input, TrackMouseEventPostsMouseLeave) {
    MouseWnd a, b;
    ASSERT_TRUE(a.CreateEx(0, u"MouseWnd", nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 200, 100, 300), nullptr, 0));
    ASSERT_TRUE(b.CreateEx(0, u"MouseWnd", nullptr, WS_POPUP | WS_VISIBLE, CRect(100, 200, 200, 300), nullptr, 0));
    // The pointer has to be inside the window before leaving is tracked, since a request made from
    // outside is answered with a leave at once.
    SimulateMouseInput(WM_MOUSEMOVE, POINT{50, 250});
    TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, a.m_hWnd, 0};
    ASSERT_TRUE(TrackMouseEvent(&tme));
    SimulateMouseInput(WM_MOUSEMOVE, POINT{60, 250});
    // Pumping gives a wrongly posted leave the time to arrive; a move within the window must not
    // cause one.
    PumpFor(20);
    EXPECT_EQ(a.log.back(), "move 60,50");
    SimulateMouseInput(WM_MOUSEMOVE, POINT{150, 250});
    // The leave is posted and not sent, so it shows up only once the loop has run.
    ASSERT_TRUE(PumpUntil([&] { return a.log.back() == "leave"; }));
    // Only once per request.
    SimulateMouseInput(WM_MOUSEMOVE, POINT{50, 250});
    SimulateMouseInput(WM_MOUSEMOVE, POINT{150, 250});
    // The pointer went in and out again without a new request, so the count must still be 1 after
    // the queue has been worked off.
    PumpFor(30);
    EXPECT_EQ(std::count(a.log.begin(), a.log.end(), std::string("leave")), 1);
}

TEST(Input, SetCursorThroughWmSetCursor) {
    MouseWnd w;
    ASSERT_TRUE(w.CreateEx(0, u"MouseWnd", nullptr, WS_POPUP | WS_VISIBLE, CRect(500, 300, 600, 400), nullptr, 0));
    HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
    ASSERT_NE(hand, nullptr);
    w.cursorToSet = hand;
    SimulateMouseInput(WM_MOUSEMOVE, POINT{550, 350});
    EXPECT_EQ(GetCursor(), hand);
    w.cursorToSet = nullptr; // unhandled: the class cursor, an arrow
    // The cursor is chosen while a mouse move is handled, so clearing the field changes nothing
    // until the pointer moves again.
    SimulateMouseInput(WM_MOUSEMOVE, POINT{551, 350});
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

} // namespace

namespace {

// Logs keys as numbers: the virtual key code for down and up, the character code for characters.
// That keeps the key apart from what it types, as in 65 for the A key and 97 for its "a".
class KeyWnd : public CWnd {
public:
    std::vector<std::string> log;
    LPARAM lastKeyLParam = 0;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override {
        // The mask keeps the scan code in the low 8 bits and the extended key flag in bit 8, and
        // drops the bits on the key's earlier state. Page Up is logged as 329, which is 256 plus
        // scan code 73.
        log.push_back("down " + std::to_string(nChar) + " " + std::to_string(nRepCnt) + " " +
                      std::to_string(nFlags & 0x1FF));
    }
    void OnKeyUp(UINT nChar, UINT, UINT) override { log.push_back("up " + std::to_string(nChar)); }
    void OnChar(UINT nChar, UINT, UINT) override { log.push_back("char " + std::to_string(nChar)); }
    // The whole lParam is kept here because OnKeyDown gets it already split into count and flags,
    // while GetKeyNameText needs it in one piece.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_KEYDOWN)
            lastKeyLParam = lParam;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(Input, TypedKeysArriveAsKeyAndCharacterMessages) {
    KeyWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 400, 50, 450), nullptr, 0));
    w.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &w);
    // The lowest bit of the key state flips with each press, while the top bit, seen as a negative
    // value, tells whether the key is down.
    const SHORT toggleBefore = GetKeyState('A') & 1;
    ASSERT_TRUE(SimulateKeyInput('A', TRUE));
    EXPECT_LT(GetKeyState('A'), 0);
    EXPECT_NE(GetKeyState('A') & 1, toggleBefore);
    ASSERT_TRUE(SimulateKeyInput('A', FALSE));
    EXPECT_GE(GetKeyState('A'), 0);
    ASSERT_TRUE(SimulateKeyInput(VK_PRIOR, TRUE));
    SimulateKeyInput(VK_PRIOR, FALSE);
    ASSERT_TRUE(SimulateKeyInput(VK_RETURN, TRUE));
    SimulateKeyInput(VK_RETURN, FALSE);
    // Page Up types no character, so it has only a down and an up, while Enter does type one, code
    // 13. The character comes between the key's down and up.
    EXPECT_EQ(w.log, (std::vector<std::string>{"down 65 1 30", "char 97", "up 65", "down 33 1 329", "up 33",
                                               "down 13 1 28", "char 13", "up 13"}));
    // The key message's lParam names the key, as hot-key dialogs show it.
    char16_t name[50];
    // The last key pressed was Enter, so its lParam is the one kept. The returned length bounds
    // the string built from the buffer.
    int n = GetKeyNameText(static_cast<LONG>(w.lastKeyLParam), name, 50);
    EXPECT_EQ(std::u16string(name, static_cast<std::size_t>(n)), u"Enter");
    w.log.clear();
    ASSERT_TRUE(SimulateKeyInput(VK_SHIFT, TRUE));
    // The held Shift makes the character 66, a capital B, which happens to equal the key code.
    ASSERT_TRUE(SimulateKeyInput('B', TRUE, MK_SHIFT));
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    SimulateKeyInput('B', FALSE, MK_SHIFT);
    SimulateKeyInput(VK_SHIFT, FALSE);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_EQ(w.log, (std::vector<std::string>{"down 16 1 42", "down 66 1 48", "char 66", "up 66", "up 16"}));
}

TEST(Input, EveryPrintableCharacterTypesThroughItsKeyWithTheKeysCode) {
    KeyWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 400, 50, 450), nullptr, 0));
    w.SetFocus();
    for (char16_t ch = u' '; ch <= u'~'; ++ch) {
        SCOPED_TRACE(testing::Message() << "character " << static_cast<char>(ch));
        // The low byte of the result is the virtual key and bit 0x100 asks for Shift: "A" gives
        // 0x141, key 65 with Shift, and "a" gives 0x41, the same key without. A result of -1 means
        // that no key types the character.
        const SHORT scan = VkKeyScan(ch);
        ASSERT_NE(scan, -1);
        const UINT vk = static_cast<UINT>(scan & 0xFF), flags = (scan & 0x100) ? MK_SHIFT : 0;
        w.log.clear();
        // Shift is passed as a flag only and its own key is not pressed, so it adds no entries and
        // the log holds just down, character and up.
        ASSERT_TRUE(SimulateKeyInput(vk, TRUE, flags));
        ASSERT_TRUE(SimulateKeyInput(vk, FALSE, flags));
        ASSERT_EQ(w.log.size(), 3u);
        // Only the start of the entry is compared, up to the repeat count, because the scan code
        // after it differs from key to key.
        EXPECT_EQ(w.log[0].rfind("down " + std::to_string(vk) + " 1 ", 0), 0u) << w.log[0];
        EXPECT_EQ(w.log[1], "char " + std::to_string(ch));
    }
    // The number pad types its own key codes with the characters of a price.
    const struct {
        UINT vk;
        char16_t ch;
    } pad[] = {{VK_NUMPAD0, u'0'}, {VK_NUMPAD9, u'9'}, {VK_DECIMAL, u'.'}, {VK_SUBTRACT, u'-'}, {VK_ADD, u'+'}};
    for (const auto& k : pad) {
        w.log.clear();
        ASSERT_TRUE(SimulateKeyInput(k.vk, TRUE));
        ASSERT_TRUE(SimulateKeyInput(k.vk, FALSE));
        ASSERT_EQ(w.log.size(), 3u) << k.vk;
        // The pad key must keep its own code and not turn into the digit key of the main block:
        // VK_NUMPAD0 logs 96 as the key and 48 as the character.
        EXPECT_EQ(w.log[0].rfind("down " + std::to_string(k.vk) + " 1 ", 0), 0u) << w.log[0];
        EXPECT_EQ(w.log[1], "char " + std::to_string(k.ch));
    }
    EXPECT_EQ(VkKeyScan(u'\u00e9'), -1); // no key of the layout types it
}

} // namespace

namespace {

TEST(Input, DoubleClicksNeedAClassThatTakesThem) {
    class Clicks : public CWnd {
    public:
        std::vector<std::string> log;
        void OnLButtonDown(UINT, CPoint) override { log.push_back("down"); }
        void OnLButtonDblClk(UINT, CPoint) override { log.push_back("dbl"); }
    } plain, doubled;
    ASSERT_TRUE(
        plain.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 600, 50, 650), nullptr, 0));
    ASSERT_TRUE(doubled.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), nullptr, WS_POPUP | WS_VISIBLE,
                                 CRect(100, 600, 150, 650), nullptr, 0));
    // x 10 falls in the plain window and x 110 in the other. Both get the same four inputs; the
    // releases leave no entry because the class does not override their handler.
    for (int x : {10, 110}) {
        SimulateMouseInput(WM_LBUTTONDOWN, POINT{x, 610});
        SimulateMouseInput(WM_LBUTTONUP, POINT{x, 610});
        SimulateMouseInput(WM_LBUTTONDBLCLK, POINT{x, 610});
        SimulateMouseInput(WM_LBUTTONUP, POINT{x, 610});
    }
    // Without CS_DBLCLKS the second press of a double click arrives as an ordinary press, so it is
    // not lost.
    EXPECT_EQ(plain.log, (std::vector<std::string>{"down", "down"}));
    EXPECT_EQ(doubled.log, (std::vector<std::string>{"down", "dbl"}));
}

TEST(Input, ClassCursorAndBackground) {
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(nullptr, u"#32770", &wc));
    EXPECT_TRUE(wc.style & CS_DBLCLKS);
    // Only the name and the cursor are replaced; the procedure, style and background of the dialog
    // class stay in the structure and pass to the new class.
    wc.lpszClassName = u"TestDialogCopy";
    wc.hCursor = LoadCursor(nullptr, IDC_HAND);
    ASSERT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(RegisterClass(&wc), 0); // the name is taken
    // Equal arguments must give the same class again. A system colour is passed in place of a
    // brush as its index plus one, which keeps index 0 distinct from no brush.
    EXPECT_EQ(AfxRegisterWndClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1)),
              AfxRegisterWndClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(COLOR_INFOBK + 1)));

    class Plain : public CWnd {
    } w;
    ASSERT_TRUE(
        w.CreateEx(0, u"TestDialogCopy", nullptr, WS_POPUP | WS_VISIBLE, CRect(200, 600, 260, 650), nullptr, 0));
    EXPECT_EQ(w.GetClassName(), CString(u"TestDialogCopy"));
    // The new class cursor shows only once the pointer moves over the window.
    SimulateMouseInput(WM_MOUSEMOVE, POINT{210, 610});
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
    w.UpdateWindow(); // erased with the dialog background
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(CaptureWindowPixels(w.m_hWnd, pixels, width, height));
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The pixel at column 5 of row 5 is compared without its top byte. A COLORREF has red in its
    // lowest byte, while the captured pixels have blue there, so the colour is put together again
    // in the pixel order.
    EXPECT_EQ(pixels[5 * static_cast<std::size_t>(width) + 5] & 0xFFFFFF,
              (static_cast<std::uint32_t>(GetRValue(face)) << 16) | (GetGValue(face) << 8) | GetBValue(face));
}

} // namespace

namespace {

class SelfDeleting : public CWnd {
public:
    // Static, because the objects are gone by the time the test reads the count.
    static inline int deleted = 0;
    // The object is deleted before DestroyWindow returns, through PostNcDestroy, so nothing here
    // may touch a member after the call. The same holds for the key handler.
    void OnLButtonDown(UINT, CPoint) override { DestroyWindow(); }
    void OnKeyDown(UINT, UINT, UINT) override { DestroyWindow(); }
    void PostNcDestroy() override {
        ++deleted;
        delete this; // made with new in the test; ends with its window
    }
};

TEST(Input, AWindowMayDestroyAndDeleteItselfWhileHandlingInput) {
    SelfDeleting::deleted = 0;
    auto* clicked = new SelfDeleting;
    ASSERT_TRUE(clicked->CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(300, 700, 350, 750), nullptr, 0));
    // The handle is copied while the object lives; after the press the pointer must not be used.
    HWND h = clicked->m_hWnd;
    SimulateMouseInput(WM_LBUTTONDOWN, POINT{310, 710});
    // The release and, below, the key's up come when their window is already gone, and the input
    // code has to cope with that.
    SimulateMouseInput(WM_LBUTTONUP, POINT{310, 710});
    EXPECT_FALSE(IsWindow(h));
    auto* typed = new SelfDeleting;
    ASSERT_TRUE(typed->CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(400, 700, 450, 750), nullptr, 0));
    typed->SetFocus();
    SimulateKeyInput('Q', TRUE);
    SimulateKeyInput('Q', FALSE);
    EXPECT_EQ(SelfDeleting::deleted, 2);
    // Runs the loop once more, so that anything still queued for the two dead windows is dealt
    // with inside this test.
    PumpFor(20);
}

} // namespace
