#include "ui/pane/PaneManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FrameTestSupport.h"
#include "core/UserUsageHabit.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Pump.h"
#include "support/Snapshot.h"
#include "ui/pane/DragWnd.h"

namespace {

// A plain window standing for the trade-list pane, with a caption bar child (the press that drags).
struct PlainPane {
    CWnd wnd;
    CWnd caption;
    explicit PlainPane(CWnd* parent) {
        wnd.CreateEx(0, nullptr, u"pane", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 200), parent, 5);
        caption.CreateEx(0, nullptr, u"caption", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 30), &wnd, 6);
    }
};

// A main view with one pane in its tree, its pane manager, a floating window and a plain pane.
struct PaneSetup {
    struct Images {
        Images() { RegisterResourceImages(); } // before the windows load their bitmaps
    } images;
    ViewHost host;
    CDragWnd drag;
    std::unique_ptr<PlainPane> pane;
    explicit PaneSetup(int width = 1300, int height = 800) : host(width, height) {
        auto* root = host.MakePane();
        root->m_nSoleRoot = 0;
        host.Tree().m_pRoot = root;
        EXPECT_TRUE(drag.Create(&host.view, &Manager()));
        pane = std::make_unique<PlainPane>(&host.view);
    }
    CPaneManager& Manager() { return host.view.GetPaneManager(); }
    LRESULT Request(WPARAM state, CWnd* wnd) {
        return Manager().SendMessage(WM_PANE_MANAGER_REQUEST, state,
                                     reinterpret_cast<LPARAM>(wnd ? wnd->m_hWnd : nullptr));
    }
    int RootBottom() { return host.view.GetRoot()->m_rect.bottom; }
    HWND PaneParent() { return pane->wnd.GetParent() ? pane->wnd.GetParent()->m_hWnd : nullptr; }
};

// A mouse message as the frame's pre-translation sees it: the point in the message window's client coordinates.
// A mouse message as the desktop sends it; moves are made with the left button held unless keys says otherwise.
MSG Mouse(CWnd& wnd, UINT message, CPoint screen, WPARAM keys = MK_LBUTTON) {
    CPoint client = screen;
    wnd.ScreenToClient(&client);
    MSG msg{};
    msg.hwnd = wnd.m_hWnd;
    msg.message = message;
    msg.wParam = message == WM_MOUSEMOVE ? keys : 0;
    msg.lParam = MAKELPARAM(client.x, client.y);
    msg.pt = screen;
    return msg;
}

CPoint ScreenCentre(CWnd& wnd) {
    CRect rc;
    wnd.GetWindowRect(&rc);
    return rc.CenterPoint();
}

} // namespace

TEST(PaneManagerTest, DockingGivesTheModesBandAndFloatingGivesTheTreeTheWholeView) {
    for (const auto& [mode, band] : {std::pair{1, 220}, std::pair{0, 420}}) {
        SCOPED_TRACE(mode);
        PaneSetup s;
        CPaneManager& mgr = s.Manager();
        ASSERT_TRUE(IsWindow(mgr.m_hWnd));
        EXPECT_FALSE(mgr.IsWindowVisible()); // nothing docked yet
        mgr.m_nSizeMode = mode;

        EXPECT_EQ(s.Request(PANE_DOCK, &s.pane->wnd), 1);
        EXPECT_EQ(s.PaneParent(), mgr.m_hWnd);
        EXPECT_EQ(s.host.view.GetPaneHeight(), band);
        EXPECT_TRUE(mgr.IsWindowVisible());
        CRect rc;
        mgr.GetWindowRect(&rc);
        s.host.view.ScreenToClient(&rc);
        EXPECT_EQ(rc, CRect(-1, 800 - band, 1301, 801));
        CRect paneRc, mgrClient;
        s.pane->wnd.GetClientRect(&paneRc);
        mgr.GetClientRect(&mgrClient);
        EXPECT_EQ(paneRc.Size(), mgrClient.Size());
        EXPECT_EQ(s.RootBottom(), 800 - band - 3);
        // The bottom strip sits on the band.
        EXPECT_EQ(s.host.view.m_rcStrips[1], CRect(3, 800 - 1 - band - 2, 1297, 800 - 1 - band));

        s.Request(PANE_FLOAT, nullptr);
        EXPECT_EQ(mgr.m_nState, CPaneManager::kStateFloating);
        EXPECT_EQ(mgr.m_nPrevState, CPaneManager::kStateDocked);
        EXPECT_EQ(s.host.view.GetPaneHeight(), 0);
        EXPECT_FALSE(mgr.IsWindowVisible());
        EXPECT_EQ(s.RootBottom(), 800 - 3);
        EXPECT_EQ(s.PaneParent(), s.drag.m_hWnd);
        EXPECT_TRUE(s.drag.IsWindowVisible());
        EXPECT_EQ(s.drag.m_bCompact, mode);

        // Re-layout keeps the recorded states.
        s.Request(PANE_RELAYOUT, nullptr);
        EXPECT_EQ(mgr.m_nState, CPaneManager::kStateFloating);
        EXPECT_EQ(mgr.m_nPrevState, CPaneManager::kStateDocked);

        // Back to the dock: the floating window's size mode comes along and the window goes.
        s.drag.m_bCompact = !mode;
        s.Request(PANE_DOCK, &s.pane->wnd);
        EXPECT_EQ(mgr.m_nSizeMode, mode ? 0 : 1);
        EXPECT_EQ(s.host.view.GetPaneHeight(), mode ? 420 : 220);
        EXPECT_EQ(s.PaneParent(), mgr.m_hWnd);
        EXPECT_FALSE(s.drag.IsWindowVisible());
        EXPECT_EQ(s.drag.m_pPane, nullptr);
    }
}

// The trade list left floating at exit is floated at the next start straight from hidden, never docked: it is told it
// floats, as a pane floated from the dock is, or it lays itself out for the dock (its caption bar under the floating
// window's, its content pushed down and its scroll bar cut).
TEST(PaneManagerTest, APaneFloatedStraightFromHiddenIsToldItFloats) {
    struct ToldPane : CWnd {
        std::vector<LPARAM> states;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_DATA_CHANGED && wParam == PANE_STATE_REPORT)
                states.push_back(lParam);
            return CWnd::WindowProc(message, wParam, lParam);
        }
    };
    PaneSetup s;
    ToldPane pane;
    ASSERT_TRUE(pane.CreateEx(0, nullptr, u"pane", WS_POPUP, CRect(100, 100, 700, 400), nullptr, 0));
    s.Request(PANE_FLOAT, &pane);
    PumpFor(20);
    EXPECT_EQ(s.Manager().m_nState, CPaneManager::kStateFloating);
    EXPECT_EQ(pane.GetParent(), &s.drag);
    EXPECT_EQ(pane.states, std::vector<LPARAM>{CPaneManager::kStateFloating});
    s.drag.Detach();
    pane.DestroyWindow();
}

TEST(PaneManagerTest, RequestsWithoutAUsableWindowChangeNothing) {
    PaneSetup s;
    CPaneManager& mgr = s.Manager();
    PlainPane other(&s.host.view);
    s.Request(PANE_DOCK, nullptr);
    EXPECT_EQ(mgr.m_pContent, nullptr);
    EXPECT_EQ(s.host.view.GetPaneHeight(), 0);
    s.Request(PANE_DOCK, &s.pane->wnd);
    // A second dock request leaves the docked pane where it is.
    s.Request(PANE_DOCK, &other.wnd);
    EXPECT_EQ(mgr.m_pContent, &s.pane->wnd);
    EXPECT_NE(other.wnd.GetParent()->m_hWnd, mgr.m_hWnd);
    // Closing the docked pane gives the band up; the pane stays where it was.
    s.Request(PANE_CLOSE, nullptr);
    EXPECT_EQ(mgr.m_nState, CPaneManager::kStateClosed);
    EXPECT_EQ(mgr.m_pContent, nullptr);
    EXPECT_EQ(s.host.view.GetPaneHeight(), 0);
    EXPECT_FALSE(mgr.IsWindowVisible());
    // Closing the floating window hides it.
    s.Request(PANE_DOCK, &s.pane->wnd);
    s.Request(PANE_FLOAT, nullptr);
    ASSERT_TRUE(s.drag.IsWindowVisible());
    s.drag.SendMessage(WM_DRAGWND_CLOSE);
    PumpFor(20);
    EXPECT_FALSE(s.drag.IsWindowVisible());
    EXPECT_EQ(mgr.m_nState, CPaneManager::kStateClosed);
}

TEST(PaneManagerTest, TheDockedPaneTearsOffAtFourPixelsNotThree) {
    struct Case {
        int dx, dy;
        bool tornOff;
    } cases[] = {{3, 0, false}, {4, 0, true}, {-3, 0, false}, {-4, 0, true},
                 {0, 3, false}, {0, 4, true}, {0, -4, true},  {3, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        PaneSetup s;
        s.Request(PANE_DOCK, &s.pane->wnd);
        const CPoint press = ScreenCentre(s.pane->caption);
        MSG down = Mouse(s.pane->caption, WM_LBUTTONDOWN, press);
        s.drag.FilterMessage(&down, &s.pane->caption);
        ASSERT_TRUE(s.drag.m_bDragging);
        EXPECT_EQ(CDragWnd::s_ptDragStart, press);
        MSG move = Mouse(s.drag, WM_MOUSEMOVE, press + CPoint(c.dx, c.dy));
        s.drag.FilterMessage(&move, &s.pane->caption);
        PumpFor(20);
        EXPECT_EQ(s.Manager().m_nState, c.tornOff ? CPaneManager::kStateFloating : CPaneManager::kStateDocked);
        EXPECT_EQ(s.PaneParent(), c.tornOff ? s.drag.m_hWnd : s.Manager().m_hWnd);
        MSG up = Mouse(s.drag, WM_LBUTTONUP, press + CPoint(c.dx, c.dy));
        s.drag.FilterMessage(&up, &s.pane->caption);
        EXPECT_FALSE(s.drag.m_bDragging);
    }
}

TEST(PaneManagerTest, ADragWhoseReleaseNeverCameEndsAtTheNextMoveWithoutTheButton) {
    PaneSetup s;
    s.Request(PANE_DOCK, &s.pane->wnd);
    const CPoint press = ScreenCentre(s.pane->caption);
    MSG down = Mouse(s.pane->caption, WM_LBUTTONDOWN, press);
    s.drag.FilterMessage(&down, &s.pane->caption);
    MSG tear = Mouse(s.drag, WM_MOUSEMOVE, press + CPoint(0, -40));
    s.drag.FilterMessage(&tear, &s.pane->caption);
    PumpFor(20);
    ASSERT_EQ(s.Manager().m_nState, CPaneManager::kStateFloating);
    ASSERT_TRUE(s.drag.m_bDragging);
    CRect placed;
    s.drag.GetWindowRect(&placed);

    // The button is up, its release lost: the pointer going to the dock button neither drags the window nor keeps
    // the mouse, so that button's click reaches it.
    MSG free = Mouse(s.drag, WM_MOUSEMOVE, press + CPoint(400, -200), 0);
    s.drag.FilterMessage(&free, &s.pane->caption);
    EXPECT_FALSE(s.drag.m_bDragging);
    EXPECT_NE(CWnd::GetCapture(), &s.drag);
    EXPECT_FALSE(s.drag.m_wndAim.IsWindowVisible());
    CRect now;
    s.drag.GetWindowRect(&now);
    EXPECT_EQ(now, placed);
    EXPECT_EQ(s.Manager().m_nState, CPaneManager::kStateFloating);
}

TEST(PaneManagerTest, AModalBoxEndsTheDragAndTheMovesAfterItCarryNothing) {
    PaneSetup s;
    s.Request(PANE_DOCK, &s.pane->wnd);
    const CPoint press = ScreenCentre(s.pane->caption);
    MSG down = Mouse(s.pane->caption, WM_LBUTTONDOWN, press);
    s.drag.FilterMessage(&down, &s.pane->caption);
    MSG tear = Mouse(s.drag, WM_MOUSEMOVE, press + CPoint(0, -40));
    s.drag.FilterMessage(&tear, &s.pane->caption);
    PumpFor(20);
    ASSERT_TRUE(s.drag.m_bDragging);
    CRect placed;
    s.drag.GetWindowRect(&placed);

    // The box's coming tells the window holding the capture to cancel its mode; the button still held, the pointer
    // moves on and the window stays where it was.
    ASSERT_EQ(CWnd::GetCapture(), &s.drag);
    s.drag.SendMessage(WM_CANCELMODE, 0, 0);
    EXPECT_FALSE(s.drag.m_bDragging);
    EXPECT_NE(CWnd::GetCapture(), &s.drag);
    EXPECT_FALSE(s.drag.m_wndAim.IsWindowVisible());
    MSG follow = Mouse(s.drag, WM_MOUSEMOVE, press + CPoint(300, -150));
    s.drag.FilterMessage(&follow, &s.pane->caption);
    CRect now;
    s.drag.GetWindowRect(&now);
    EXPECT_EQ(now, placed);
}

TEST(PaneManagerTest, AReleaseOverTheAimBandDocksElsewhereThePaneStaysFloating) {
    for (const bool overAim : {true, false}) {
        SCOPED_TRACE(overAim ? "over the aim band" : "elsewhere");
        PaneSetup s;
        s.drag.PlaceAids();
        s.Request(PANE_DOCK, &s.pane->wnd);
        s.Request(PANE_FLOAT, nullptr);
        ASSERT_EQ(s.PaneParent(), s.drag.m_hWnd);
        const CPoint press = ScreenCentre(s.pane->caption);
        MSG down = Mouse(s.pane->caption, WM_LBUTTONDOWN, press);
        s.drag.FilterMessage(&down, &s.pane->caption);
        ASSERT_TRUE(s.drag.m_bDragging);

        // A first move shows the aim band (the dock is empty); the shadow comes only over the band.
        CRect view;
        s.host.view.GetWindowRect(&view);
        const CPoint away(view.left + 300, view.top + 200);
        MSG move = Mouse(s.drag, WM_MOUSEMOVE, away);
        s.drag.FilterMessage(&move, &s.pane->caption);
        EXPECT_TRUE(s.drag.m_wndAim.IsWindowVisible());
        EXPECT_FALSE(s.drag.m_wndShadow.IsWindowVisible());
        CRect aim;
        s.drag.m_wndAim.GetWindowRect(&aim);
        const CPoint release = overAim ? aim.CenterPoint() : away + CPoint(10, 10);
        MSG over = Mouse(s.drag, WM_MOUSEMOVE, release);
        s.drag.FilterMessage(&over, &s.pane->caption);
        EXPECT_EQ(s.drag.m_wndShadow.IsWindowVisible(), overAim);
        CRect placed;
        s.drag.GetWindowRect(&placed);

        MSG up = Mouse(s.drag, WM_LBUTTONUP, release);
        s.drag.FilterMessage(&up, &s.pane->caption);
        PumpFor(20);
        EXPECT_FALSE(s.drag.m_wndAim.IsWindowVisible());
        EXPECT_FALSE(s.drag.m_wndShadow.IsWindowVisible());
        EXPECT_EQ(s.Manager().m_nState, overAim ? CPaneManager::kStateDocked : CPaneManager::kStateFloating);
        EXPECT_EQ(s.PaneParent(), overAim ? s.Manager().m_hWnd : s.drag.m_hWnd);
        if (!overAim) {
            CRect now;
            s.drag.GetWindowRect(&now);
            EXPECT_EQ(now, placed); // left where it was dropped
        }
    }
}

TEST(PaneManagerTest, TheFloatingWindowStaysReachableInTheWorkArea) {
    const CRect work(0, 0, 1920, 1040);
    const CRect window(0, 0, 1130, 320);
    const CPoint grab(100, 10);
    struct Case {
        const char* what;
        CPoint pt;
        CPoint topLeft;
    } cases[] = {
        {"inside", {600, 500}, {500, 490}},
        {"top just above the bottom edge", {600, 1039}, {500, 1029}},
        {"top at the bottom edge less 10", {600, 1040}, {500, 1010}},
        {"pushed off to the left", {-1100, 500}, {-1115, 490}},
        {"right edge 11 px in", {-1019, 500}, {-1119, 490}},
        {"pushed off to the right", {2010, 500}, {1905, 490}},
        {"left edge 11 px short of the right", {2009, 500}, {1909, 490}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CRect rc = CDragWnd::ClampToWorkArea(window, c.pt, grab, work);
        EXPECT_EQ(rc.TopLeft(), c.topLeft);
        EXPECT_EQ(rc.Size(), window.Size());
    }
}

TEST(PaneManagerTest, SizesAidsAndTheStoredFloatSize) {
    ProgramFolderLock lock; // the float size goes to the user's setting file
    PaneSetup s;
    for (const auto& [compact, height] : {std::pair{TRUE, 320}, std::pair{FALSE, 420}}) {
        s.drag.m_bCompact = compact;
        MINMAXINFO mmi{};
        s.drag.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        EXPECT_EQ(mmi.ptMinTrackSize.x, 1130);
        EXPECT_EQ(mmi.ptMinTrackSize.y, height);
    }
    // The aids lie over the bottom of the owner's client area.
    s.drag.PlaceAids();
    CRect client, aim, shadow;
    s.host.view.GetClientRect(&client);
    s.host.view.ClientToScreen(&client);
    s.drag.m_wndAim.GetWindowRect(&aim);
    s.drag.m_wndShadow.GetWindowRect(&shadow);
    EXPECT_EQ(aim, CRect(client.left, client.bottom - 79, client.right, client.bottom - 20));
    EXPECT_EQ(shadow, CRect(client.left, client.bottom - 320, client.right, client.bottom - 20));
    // The caption band drags the window, the rest does not.
    CRect win;
    s.drag.GetWindowRect(&win);
    CRect dragClient;
    s.drag.GetClientRect(&dragClient);
    CPoint inBand(dragClient.Width() / 2, 10), below(dragClient.Width() / 2, 40);
    s.drag.ClientToScreen(&inBand);
    s.drag.ClientToScreen(&below);
    EXPECT_EQ(s.drag.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(inBand.x, inBand.y)), HTCAPTION);
    EXPECT_NE(s.drag.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(below.x, below.y)), HTCAPTION);

    // Closing the program while floating stores the size, never below 1130 x 320.
    s.Request(PANE_DOCK, &s.pane->wnd);
    s.Request(PANE_FLOAT, nullptr);
    s.drag.SetWindowPos(nullptr, 0, 0, 900, 250, SWP_NOMOVE | SWP_NOZORDER);
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    habit->m_nFloatWidth = 1500;
    habit->m_nFloatHeight = 500;
    s.drag.DestroyWindow();
    EXPECT_EQ(habit->m_nFloatWidth, 1130);
    EXPECT_EQ(habit->m_nFloatHeight, 320);
}

TEST(PaneManagerTest, PicturesOfTheFloatingPaneTheAimBandAndTheShadow) {
    PaneSetup s;
    s.drag.PlaceAids();
    s.Request(PANE_DOCK, &s.pane->wnd);
    s.Request(PANE_FLOAT, nullptr);
    s.drag.m_wndAim.ShowWindow(SW_SHOWNOACTIVATE);
    s.drag.m_wndShadow.ShowWindow(SW_SHOWNOACTIVATE);
    for (CWnd* w :
         {static_cast<CWnd*>(&s.drag), static_cast<CWnd*>(&s.drag.m_wndAim), static_cast<CWnd*>(&s.drag.m_wndShadow)})
        w->Invalidate();
    PumpFor(60);
    struct Shot {
        std::vector<std::uint32_t> px;
        int w = 0, h = 0;
        std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF; }
    } floating, aim, shadow;
    ASSERT_TRUE(CaptureWindowPixels(s.drag.m_hWnd, floating.px, floating.w, floating.h));
    ASSERT_TRUE(CaptureWindowPixels(s.drag.m_wndAim.m_hWnd, aim.px, aim.w, aim.h));
    ASSERT_TRUE(CaptureWindowPixels(s.drag.m_wndShadow.m_hWnd, shadow.px, shadow.w, shadow.h));
    SaveSnapshot("floating-pane", floating.w, floating.h, floating.px.data(), floating.w * 4);
    SaveSnapshot("floating-pane-aim", aim.w, aim.h, aim.px.data(), aim.w * 4);
    SaveSnapshot("floating-pane-shadow", shadow.w, shadow.h, shadow.px.data(), shadow.w * 4);

    // The floating window: the caption band in the theme's colour, its title inside (10, 5, 90, 25) and no other
    // ink in the band left of the buttons; the line under the band; the pane below.
    CRect client;
    s.drag.GetClientRect(&client);
    CRect win;
    s.drag.GetWindowRect(&win);
    CPoint origin(0, 0);
    s.drag.ClientToScreen(&origin);
    const int ox = origin.x - win.left, oy = origin.y - win.top;
    const std::uint32_t back = floating.at(ox + 200, oy + 15);
    int titleInk = 0, strayInk = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < client.Width() - 70; ++x) {
            const bool ink = floating.at(ox + x, oy + y) != back;
            const bool inTitle = x >= 10 && x < 90 && y >= 5 && y < 25;
            (inTitle ? titleInk : strayInk) += ink;
        }
    EXPECT_GT(titleInk, 20);
    EXPECT_EQ(strayInk, 0);
    // The line under the band shows left of the pane (which covers the rest of it from x = 3).
    const std::uint32_t line = floating.at(ox + 1, oy + 30);
    EXPECT_NE(line, back);
    EXPECT_EQ(floating.at(ox + 1, oy + 29), back);
    EXPECT_EQ(floating.at(ox + 1, oy + 31), back);
    // The buttons are drawn at their places, right of the title.
    int buttonInk = 0;
    for (int y = 6; y < 28; ++y)
        for (int x = client.Width() - 64; x < client.Width() - 3; ++x)
            buttonInk += floating.at(ox + x, oy + y) != back;
    EXPECT_GT(buttonInk, 100);

    // The layered windows show blended over what lies below them. The aim band: the blue pattern everywhere but the
    // marker, whose white lies centred at the top; nothing of the marker's magenta key.
    ASSERT_EQ(aim.h, 59);
    auto r = [](std::uint32_t p) { return static_cast<int>(p >> 16); };
    auto g = [](std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); };
    auto b = [](std::uint32_t p) { return static_cast<int>(p & 0xFF); };
    int magenta = 0, bluish = 0, bright = 0, brightOutside = 0;
    for (int y = 0; y < aim.h; ++y)
        for (int x = 0; x < aim.w; ++x) {
            const std::uint32_t p = aim.at(x, y);
            magenta += r(p) > b(p) - 20 && g(p) < r(p) - 60;
            bluish += b(p) > r(p) + 40;
            if (r(p) > 180 && g(p) > 180 && b(p) > 180) {
                ++bright;
                brightOutside += !(std::abs(x - aim.w / 2) <= 24 && y < 40);
            }
        }
    EXPECT_EQ(magenta, 0);
    EXPECT_GT(bright, 30);
    EXPECT_EQ(brightOutside, 0);
    EXPECT_GT(bluish, aim.w * aim.h * 9 / 10);
    // The shadow: one translucent blue over its top part, inside the view's pane frame (the aim band may lie over
    // its bottom).
    const std::uint32_t tint = shadow.at(10, 10);
    EXPECT_GT(b(tint), r(tint) + 40);
    int other = 0;
    for (int y = 0; y < shadow.h - 79; ++y)
        for (int x = 10; x < shadow.w - 10; ++x)
            other += shadow.at(x, y) != tint;
    EXPECT_EQ(other, 0);
}
