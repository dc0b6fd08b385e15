/*
 * Exercises the window layer through its public calls: creation and styles, z-order, geometry,
 * message dispatch, destruction, command routing, message pre-translation and the document
 * template. Small subclasses override handlers and record what reaches them, and the tests compare
 * those records with the expected order and values. SendMessage enters a window's WindowProc
 * directly, while posted messages first pass the application's and the parent's
 * PreTranslateMessage, so the test that posts has to pump the queue before it checks. The later
 * classes form one chain in which a command sent to the frame ends up in the view.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WndTestSupport.h"
#include "platform/Gdi.h"
#include "platform/WinApp.h"
#include "platform/Wnd.h"

namespace {

TEST(Wnd, CreationFromStyleBits) {
    RecordingWnd top;
    ASSERT_TRUE(top.CreatePopup(CRect(10, 10, 210, 110), WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN));
    EXPECT_TRUE(top.IsWindowVisible());
    // A pop-up created without an owner has no parent, unlike the owned pop-up in the destruction
    // test.
    EXPECT_EQ(top.GetParent(), nullptr);

    CWnd child;
    const DWORD extra = 0x2800; // bits the layer does not act on are kept
    ASSERT_TRUE(
        child.Create(nullptr, u"kid", WS_CHILD | WS_VISIBLE | WS_TABSTOP | extra, CRect(5, 5, 55, 25), &top, 1001));
    // The same child must be found by object, by handle and by control ID, since callers mix the
    // three ways. An ID that no child has gives null.
    EXPECT_EQ(child.GetParent(), &top);
    EXPECT_EQ(child.GetDlgCtrlID(), 1001);
    EXPECT_EQ(top.GetDlgItem(1001), &child);
    EXPECT_EQ(GetDlgItem(top.m_hWnd, 1001), child.m_hWnd);
    EXPECT_EQ(top.GetDlgItem(1002), nullptr);
    EXPECT_EQ(child.GetStyle() & (WS_CHILD | WS_TABSTOP | extra), WS_CHILD | WS_TABSTOP | extra);
    EXPECT_TRUE(child.IsWindowVisible());
    EXPECT_TRUE(top.IsChild(&child));
    EXPECT_EQ(CWnd::FromHandle(child.GetSafeHwnd()), &child);

    // A child of a hidden parent is not visible; hiding and showing.
    top.ShowWindow(SW_HIDE);
    // IsWindowVisible depends on the ancestors too, whereas the WS_VISIBLE bit belongs to the
    // child alone and survives the hiding of its parent.
    EXPECT_FALSE(child.IsWindowVisible());
    EXPECT_TRUE(child.GetStyle() & WS_VISIBLE);
    // ShowWindow returns whether the window was visible before the call, so showing the hidden
    // window gives FALSE although it succeeds.
    EXPECT_FALSE(top.ShowWindow(SW_SHOW));
    EXPECT_TRUE(child.IsWindowVisible());

    // Enabling reports the previous state.
    CWnd disabled;
    ASSERT_TRUE(disabled.Create(nullptr, nullptr, WS_CHILD | WS_DISABLED, CRect(0, 0, 5, 5), &top, 1002));
    EXPECT_FALSE(disabled.IsWindowEnabled());
    // The result is TRUE when the window was disabled before the call. Enabling the disabled
    // window therefore gives TRUE, and disabling it again gives FALSE.
    EXPECT_TRUE(disabled.EnableWindow(TRUE));
    EXPECT_TRUE(disabled.IsWindowEnabled());
    EXPECT_FALSE(disabled.EnableWindow(FALSE));

    // The first argument holds the bits to remove and the second those to add, so WS_TABSTOP goes
    // and WS_GROUP comes in one call.
    EXPECT_TRUE(child.ModifyStyle(WS_TABSTOP, WS_GROUP));
    EXPECT_EQ(child.GetStyle() & (WS_TABSTOP | WS_GROUP), WS_GROUP);
    EXPECT_TRUE(top.ModifyStyleEx(0, WS_EX_TOOLWINDOW));
    EXPECT_TRUE(top.GetExStyle() & WS_EX_TOOLWINDOW);

    // A child needs a parent.
    CWnd orphan;
    EXPECT_FALSE(orphan.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 5, 5), nullptr, 1));
    // A failed creation must leave the object without a handle.
    EXPECT_EQ(orphan.m_hWnd, nullptr);
}

TEST(Wnd, TopLevelWindowsWalkInZOrderAndAreFoundByClass) {
    // The creation order a, topmost, b, c matters: the expected lists below follow from it, as a
    // new window goes to the top of its own band.
    RecordingWnd a, b, c, topmost;
    ASSERT_TRUE(a.CreatePopup(CRect(0, 0, 10, 10), WS_POPUP | WS_VISIBLE));
    ASSERT_TRUE(topmost.CreatePopup(CRect(0, 0, 10, 10), WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST));
    ASSERT_TRUE(b.CreatePopup(CRect(0, 0, 10, 10), WS_POPUP | WS_VISIBLE));
    ASSERT_TRUE(
        c.CreateEx(0, u"#32770", u"Dialog Title", WS_POPUP | WS_VISIBLE | WS_CAPTION, CRect(0, 0, 50, 50), nullptr, 0));

    // Collects the top-level windows from front to back and keeps just the four of this test, so
    // that other windows in the process cannot disturb the comparison.
    auto order = [&] {
        std::vector<HWND> seen;
        EnumWindows(
            [](HWND h, LPARAM l) {
                // The callback is a plain function pointer and can capture nothing, so the
                // vector's address travels in the LPARAM. Returning TRUE keeps the enumeration
                // going.
                reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&seen));
        std::vector<HWND> ours;
        for (HWND h : seen)
            if (h == a.m_hWnd || h == b.m_hWnd || h == c.m_hWnd || h == topmost.m_hWnd)
                ours.push_back(h);
        return ours;
    };
    // The topmost window stays in front of b and c although both were created after it; among the
    // others the newest comes first.
    EXPECT_EQ(order(), (std::vector<HWND>{topmost.m_hWnd, c.m_hWnd, b.m_hWnd, a.m_hWnd}));
    // wndTop raises a only within the ordinary band: it passes c and b but stays behind the
    // topmost window.
    a.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND>{topmost.m_hWnd, a.m_hWnd, c.m_hWnd, b.m_hWnd}));
    // wndTopMost moves b into the topmost band, in front of the window already there, and sets
    // WS_EX_TOPMOST in its extended style.
    b.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND>{b.m_hWnd, topmost.m_hWnd, a.m_hWnd, c.m_hWnd}));
    EXPECT_TRUE(b.GetExStyle() & WS_EX_TOPMOST);

    // GetWindow / GetNextWindow walk the same order.
    CWnd* first = b.GetWindow(GW_HWNDFIRST);
    std::vector<HWND> walked;
    // Windows from outside this test may stand between the four, so the walk skips them in the
    // same way as order() does.
    for (CWnd* w = first; w; w = w->GetNextWindow())
        if (w == &a || w == &b || w == &c || w == &topmost)
            walked.push_back(w->m_hWnd);
    EXPECT_EQ(walked, order());

    EXPECT_EQ(c.GetClassName(), CString(u"#32770"));
    char16_t name[16];
    // The count leaves out the terminating null: "#32770" has 6 characters, and the 16-unit buffer
    // has room for both.
    EXPECT_EQ(GetClassName(c.m_hWnd, name, 16), 6);
    EXPECT_EQ(std::u16string(name), u"#32770");
    EXPECT_EQ(FindWindow(u"#32770", u"Dialog Title"), c.m_hWnd);
    // A null title matches whatever title the window has, while a title that differs rules the
    // window out even when its class fits.
    EXPECT_EQ(FindWindow(u"#32770", nullptr), c.m_hWnd);
    EXPECT_EQ(FindWindow(u"#32770", u"Other"), nullptr);
    EXPECT_EQ(a.GetClassName(), CString(u"TestWnd"));
}

// A minimised window hears WM_SIZE of 0 x 0; each way back from it tells it its size again, so that what it laid out
// for nothing is laid out anew.
TEST(Wnd, LeavingTheMinimisedStateSendsTheSizeAgain) {
    class SizeWnd : public CWnd {
    public:
        // The starting values 99 and -1 are none that WM_SIZE would store here, so a message that
        // never came cannot pass for one that did.
        UINT type = 99;
        int cx = -1, cy = -1;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_SIZE) {
                type = static_cast<UINT>(wParam);
                cx = LOWORD(lParam);
                cy = HIWORD(lParam);
            }
            return CWnd::WindowProc(message, wParam, lParam);
        }
    };
    struct Way {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*restore)(CWnd&);
    };
    const Way ways[] = {
        {"SW_RESTORE", [](CWnd& w) { w.ShowWindow(SW_RESTORE); }},
        {"SW_SHOW", [](CWnd& w) { w.ShowWindow(SW_SHOW); }},
        {"SC_RESTORE", [](CWnd& w) { w.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // A new window for each way back, so that the sizes recorded in one round cannot satisfy
        // the next.
        SizeWnd w;
        ASSERT_TRUE(w.CreateEx(0, nullptr, u"w", WS_POPUP | WS_VISIBLE, CRect(10, 10, 250, 210), nullptr, 0));
        w.ShowWindow(SW_MINIMIZE);
        EXPECT_EQ(w.type, static_cast<UINT>(SIZE_MINIMIZED));
        way.restore(w);
        EXPECT_FALSE(w.IsIconic());
        EXPECT_EQ(w.type, static_cast<UINT>(SIZE_RESTORED));
        // A pop-up without border or caption has a client area as large as the window: 250 - 10 =
        // 240 wide and 210 - 10 = 200 high.
        EXPECT_EQ(w.cx, 240);
        EXPECT_EQ(w.cy, 200);
    }
}

TEST(Wnd, RectanglesAndCoordinateMapping) {
    RecordingWnd top;
    ASSERT_TRUE(top.CreatePopup(CRect(100, 50, 300, 150), WS_POPUP | WS_VISIBLE));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 20, 60, 60), &top, 7));
    CRect rc;
    child.GetClientRect(&rc);
    // The window is 50 x 40, which leaves 48 x 38 for the client area.
    EXPECT_EQ(rc, CRect(0, 0, 48, 38)); // the border takes a pixel on each side
    child.GetWindowRect(&rc);
    // Child positions count from the parent's client origin: 100 + 10 = 110 and 50 + 20 = 70, with
    // the child's border included in the window rectangle.
    EXPECT_EQ(rc, CRect(110, 70, 160, 110));
    CPoint p(0, 0);
    child.ClientToScreen(&p);
    // The client origin lies one pixel inside the window rectangle's corner (110, 70) because of
    // the border.
    EXPECT_EQ(p, CPoint(111, 71));
    child.ScreenToClient(&p);
    EXPECT_EQ(p, CPoint(0, 0));

    // MoveWindow also takes parent coordinates, so the left top corner lands at 100 + 20 = 120 and
    // 50 + 30 = 80 on the screen.
    child.MoveWindow(20, 30, 100, 50);
    child.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(120, 80, 220, 130));
    // SWP_NOMOVE makes the two zeros count for nothing: the corner stays at (120, 80) and only the
    // size becomes 30 x 30.
    child.SetWindowPos(nullptr, 0, 0, 30, 30, SWP_NOMOVE | SWP_NOZORDER);
    child.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(120, 80, 150, 110));
    // Moving the parent carries the child along. Its offset (20, 30) is kept, and with the parent
    // at (0, 0) that is also its screen position.
    top.MoveWindow(0, 0, 50, 50);
    child.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(20, 30, 50, 60));
}

TEST(Wnd, ResizableWindowsKeepTheirSizeLimits) {
    class Limited : public CWnd {
    public:
        // Supplies the limits the layer asks for: the smallest size for ordinary sizing, and the
        // size and position of the maximised state.
        void OnGetMinMaxInfo(MINMAXINFO* mmi) override {
            mmi->ptMinTrackSize = POINT{300, 200};
            mmi->ptMaxSize = POINT{640, 480};
            mmi->ptMaxPosition = POINT{10, 20};
        }
    } w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_THICKFRAME, CRect(0, 0, 400, 300), nullptr, 0));
    w.MoveWindow(5, 5, 100, 100);
    CRect rc;
    w.GetWindowRect(&rc);
    // The requested 100 x 100 is raised to the minimum of 300 x 200 while the position stays,
    // which gives 5 + 300 = 305 and 5 + 200 = 205.
    EXPECT_EQ(rc, CRect(5, 5, 305, 205));
    w.ShowWindow(SW_SHOWMAXIMIZED);
    EXPECT_TRUE(w.IsZoomed());
    w.GetWindowRect(&rc);
    // Maximising takes position and size from the handler, not from the screen: 10 + 640 = 650 and
    // 20 + 480 = 500.
    EXPECT_EQ(rc, CRect(10, 20, 650, 500));
    w.ShowWindow(SW_RESTORE);
    EXPECT_FALSE(w.IsZoomed());
    w.GetWindowRect(&rc);
    // Restoring returns to the rectangle held before maximising, which is the one already raised
    // to the minimum.
    EXPECT_EQ(rc, CRect(5, 5, 305, 205));
}

TEST(Wnd, MessagesReachTheirHandlers) {
    // Turns each handler call into a line of text, so one comparison checks the order of the calls
    // as well as their unpacked arguments.
    class HandlerWnd : public CWnd {
    public:
        std::vector<std::string> calls;
        void OnLButtonDown(UINT nFlags, CPoint point) override {
            calls.push_back("down " + std::to_string(nFlags) + " " + std::to_string(point.x) + "," +
                            std::to_string(point.y));
        }
        void OnMouseMove(UINT, CPoint point) override {
            calls.push_back("move " + std::to_string(point.x) + "," + std::to_string(point.y));
        }
        BOOL OnMouseWheel(UINT, short zDelta, CPoint pt) override {
            calls.push_back("wheel " + std::to_string(zDelta) + " " + std::to_string(pt.x));
            return TRUE;
        }
        void OnKeyDown(UINT nChar, UINT nRepCnt, UINT) override {
            calls.push_back("key " + std::to_string(nChar) + " " + std::to_string(nRepCnt));
        }
        void OnChar(UINT nChar, UINT, UINT) override { calls.push_back("char " + std::to_string(nChar)); }
        void OnTimer(UINT_PTR id) override { calls.push_back("timer " + std::to_string(id)); }
        void OnSize(UINT, int cx, int cy) override {
            calls.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy));
        }
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            switch (message) {
            // Returns before the base class sees the message; the value 77 shows that WindowProc's
            // result travels back through SendMessage.
            case WM_USER + 100:
                calls.push_back("private");
                return 77;
            default:
                return CWnd::WindowProc(message, wParam, lParam);
            }
        }
    } w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, u"title", WS_POPUP, CRect(0, 0, 40, 30), nullptr, 0));
    // Creation itself sends one size message even though the window is not shown. The list is
    // cleared afterwards so that the later comparison starts empty.
    ASSERT_EQ(w.calls, std::vector<std::string>{"size 40x30"});
    w.calls.clear();
    w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 7));
    // Negative coordinates are packed as 16-bit words, -3 as 0xFFFD, and must be sign-extended
    // when unpacked; read as unsigned, the handler would get 65533.
    w.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(-3), static_cast<WORD>(-4)));
    w.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(300, 200));
    // The low word of lParam is the repeat count, here 1, and the scan code sits from bit 16 up.
    // VK_PRIOR is 33, hence "key 33 1".
    w.SendMessage(WM_KEYDOWN, VK_PRIOR, 1 | (0x49 << 16));
    // 0x4E2D is 20013 in decimal, the number in the expected "char" entry.
    w.SendMessage(WM_IME_CHAR, 0x4E2D, 1); // an input method's character arrives as WM_CHAR
    w.SendMessage(WM_TIMER, 12, 0);
    EXPECT_EQ(w.SendMessage(WM_USER + 100), 77);
    EXPECT_EQ(w.SendMessage(WM_USER + 101), 0); // unknown: default handling
    EXPECT_EQ(w.calls, (std::vector<std::string>{"down 1 5,7", "move -3,-4", "wheel -120 300", "key 33 1", "char 20013",
                                                 "timer 12", "private"}));
    CString text;
    w.GetWindowText(text);
    EXPECT_EQ(text, CString(u"title"));
    w.SetWindowText(u"renamed");
    EXPECT_EQ(w.GetWindowTextLength(), 7);
    char16_t buf[4];
    // The buffer size counts the terminating null, so 4 units hold three characters and "renamed"
    // is cut to "ren".
    EXPECT_EQ(w.GetWindowText(buf, 4), 3);
    EXPECT_EQ(std::u16string(buf), u"ren");
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(90, u"Tahoma"));
    w.SetFont(&font, FALSE);
    ASSERT_NE(w.GetFont(), nullptr);
    // GetFont may return another CFont object than the one set, so the handles are compared and
    // not the addresses.
    EXPECT_EQ(w.GetFont()->GetSafeHandle(), font.GetSafeHandle());
    EXPECT_EQ(w.SendMessage(WM_GETFONT), reinterpret_cast<LRESULT>(static_cast<HFONT>(font)));
}

TEST(Wnd, DestroyOrderAndPostNcDestroy) {
    // Static because the member functions of a local class cannot use the enclosing function's
    // automatic variables. It is cleared at the start since it outlives one run of the test.
    static std::vector<std::string> events;
    events.clear();
    class Tracer : public CWnd {
    public:
        explicit Tracer(std::string n) : name(std::move(n)) {}
        std::string name;
        // None of these overrides calls its base, yet the expected list contains the "post"
        // entries: PostNcDestroy must come even when OnNcDestroy is replaced.
        void OnDestroy() override { events.push_back("destroy " + name); }
        void OnNcDestroy() override { events.push_back("ncdestroy " + name); }
        void PostNcDestroy() override { events.push_back("post " + name); }
    };
    Tracer parent("parent"), child("child"), owned("owned");
    ASSERT_TRUE(parent.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 5, 5), &parent, 1));
    // For a WS_POPUP window the parent argument names the owner: the window is not a child, but
    // GetParent and GW_OWNER both report the owner.
    ASSERT_TRUE(owned.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 5, 5), &parent, 0));
    EXPECT_EQ(owned.GetParent(), &parent);
    EXPECT_EQ(owned.GetWindow(GW_OWNER), &parent);
    // Kept before the destruction, because the object's own m_hWnd is null afterwards.
    HWND childHandle = child.m_hWnd;
    ASSERT_TRUE(parent.DestroyWindow());
    // Owned windows go completely before their owner hears anything. A child goes between its
    // parent's OnDestroy and OnNcDestroy, so a parent's OnDestroy can still reach its children.
    EXPECT_EQ(events, (std::vector<std::string>{"destroy owned", "ncdestroy owned", "post owned", "destroy parent",
                                                "destroy child", "ncdestroy child", "post child", "ncdestroy parent",
                                                "post parent"}));
    EXPECT_FALSE(IsWindow(childHandle));
    EXPECT_EQ(child.m_hWnd, nullptr);
    // With the handle gone, a second DestroyWindow reports failure.
    EXPECT_FALSE(parent.DestroyWindow());

    class Refuser : public CWnd {
    public:
        // Returning -1 from OnCreate refuses the window: CreateEx must then fail and leave no
        // handle behind.
        int OnCreate(LPCREATESTRUCT) override { return -1; }
    } refused;
    EXPECT_FALSE(refused.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 5, 5), nullptr, 0));
    EXPECT_EQ(refused.m_hWnd, nullptr);
}

TEST(Wnd, AltF4ClosesThroughTheSystemCommand) {
    class Hider : public CWnd {
    public:
        int closes = 0;
        void OnClose() override { ++closes; } // keeps the window, as a frame that goes to the tray
    } keeper;
    CWnd plain;
    ASSERT_TRUE(keeper.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    ASSERT_TRUE(plain.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 5, 5), &keeper, 1));
    // Bit 29 of lParam says that Alt is held down.
    child.SendMessage(WM_SYSKEYDOWN, VK_F4, 1 << 29); // from the focused child to its top-level window
    EXPECT_EQ(keeper.closes, 1);
    EXPECT_TRUE(IsWindow(keeper.m_hWnd));
    HWND h = plain.m_hWnd;
    // Nothing overrides OnClose here, so the default handling destroys the window. The handle is
    // copied first to be tested afterwards.
    plain.SendMessage(WM_SYSKEYDOWN, VK_F4, 1 << 29);
    EXPECT_FALSE(IsWindow(h));
}

// A window with a command map written as a switch.
class CommandWnd : public CWnd {
public:
    int ran = 0;
    // Returning TRUE means that a handler exists. With a non-null pHandlerInfo the caller is only
    // asking, so the command is reported as handled but must not run.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
        if (nCode == CN_COMMAND && nID == 100) {
            if (!pHandlerInfo)
                ++ran;
            return TRUE;
        }
        // For an update request pExtra carries the CCmdUI to fill in; for the command itself it is
        // not used here.
        if (nCode == CN_UPDATE_COMMAND_UI && nID == 100) {
            auto* ui = static_cast<CCmdUI*>(pExtra);
            ui->Enable(FALSE);
            ui->SetCheck(1);
            ui->SetText(u"Checked");
            return TRUE;
        }
        if (nCode == CN_COMMAND && nID == 101) // a command without an update handler
            return TRUE;
        // Other IDs go to the base class, which is what lets an ID such as 555 come out as
        // unhandled.
        return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
};

TEST(Wnd, CommandRoutingAndUpdateHandlers) {
    CommandWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 5, 5), nullptr, 0));
    w.SendMessage(WM_COMMAND, MAKEWPARAM(100, 0), 0);
    EXPECT_EQ(w.ran, 1);

    CCmdUI handled;
    handled.m_nID = 100;
    // The second argument asks DoUpdate to disable an item for which no command handler is found.
    EXPECT_TRUE(handled.DoUpdate(&w, TRUE));
    EXPECT_EQ(handled.m_nEnabledState, 0);
    EXPECT_EQ(handled.m_nCheckState, 1);
    EXPECT_EQ(handled.m_strText, CString(u"Checked"));
    // Updating the item's state must not run the command, so the count is still the one from
    // WM_COMMAND.
    EXPECT_EQ(w.ran, 1);

    CCmdUI commandOnly;
    commandOnly.m_nID = 101;
    // FALSE because no update handler answered, yet the item stays enabled since command 101 has a
    // handler. For 555 neither is found, and the item is disabled.
    EXPECT_FALSE(commandOnly.DoUpdate(&w, TRUE));
    EXPECT_EQ(commandOnly.m_nEnabledState, 1);

    CCmdUI unknown;
    unknown.m_nID = 555;
    EXPECT_FALSE(unknown.DoUpdate(&w, TRUE));
    EXPECT_EQ(unknown.m_nEnabledState, 0);

    // A control window as the item: the update enables it.
    CWnd button;
    ASSERT_TRUE(button.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 5, 5), &w, 100));
    CCmdUI onButton;
    onButton.m_nID = 100;
    onButton.m_pOther = &button;
    // The update handler's Enable(FALSE) acts on the window in m_pOther. The button was created
    // enabled, so finding it disabled shows that the call got through.
    onButton.DoUpdate(&w, FALSE);
    EXPECT_FALSE(button.IsWindowEnabled());
}

// The application's pre-translation sees every queued message; the window chain is asked by the base.
class TestApp : public CWinApp {
public:
    std::vector<UINT> seen;
    UINT swallow = 0;
    BOOL PreTranslateMessage(MSG* pMsg) override {
        // Recorded before the swallow check, so consumed messages appear in the list too.
        seen.push_back(pMsg->message);
        if (pMsg->message == swallow)
            return TRUE;
        return CWinApp::PreTranslateMessage(pMsg);
    }
};

TEST(Wnd, PreTranslateMessageSeesQueuedMessages) {
    TestApp app;
    ASSERT_EQ(AfxGetApp(), &app);
    class Parent : public RecordingWnd {
    public:
        // Consumes WM_USER + 2 although that message is addressed to the child, which shows that
        // the parent chain is asked as well.
        BOOL PreTranslateMessage(MSG* pMsg) override { return pMsg->message == WM_USER + 2; }
    } parent;
    RecordingWnd child;
    ASSERT_TRUE(parent.CreatePopup(CRect(0, 0, 50, 50)));
    ASSERT_TRUE(child.CreateEx(0, nullptr, nullptr, WS_CHILD, CRect(0, 0, 5, 5), &parent, 1));
    app.swallow = WM_USER + 3;
    child.PostMessage(WM_USER + 1);
    child.PostMessage(WM_USER + 2); // the parent consumes it
    child.PostMessage(WM_USER + 3); // the application consumes it
    child.PostMessage(WM_USER + 4);
    ASSERT_TRUE(PumpUntil([&] { return child.received.size() == 2; }));
    // Pumps a little longer after the two expected messages, so that a consumed message wrongly
    // delivered late would still be noticed.
    PumpFor(20);
    EXPECT_EQ(child.received[0].message, WM_USER + 1);
    EXPECT_EQ(child.received[1].message, WM_USER + 4);
    EXPECT_EQ(app.seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3, WM_USER + 4}));
    // Sent messages are not queued and skip it.
    child.SendMessage(WM_USER + 5);
    EXPECT_EQ(app.seen.size(), 4u);
}

class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)
public:
    int newCount = 0;
    BOOL OnNewDocument() override {
        ++newCount;
        return CDocument::OnNewDocument();
    }
};
IMPLEMENT_DYNCREATE(TestDoc, CDocument)

class TestView : public CView {
    DECLARE_DYNCREATE(TestView)
public:
    int commands = 0;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override {
        if (nCode == CN_COMMAND && nID == 300) {
            // Counts only real execution; a query with pHandlerInfo set just learns that the view
            // handles the command.
            if (!pHandlerInfo)
                ++commands;
            return TRUE;
        }
        return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
};
IMPLEMENT_DYNCREATE(TestView, CView)

class TestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(TestFrame)
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override {
        // The class name and style must be changed before the base call and the creation that
        // follows; the test later finds the frame by this name.
        cs.lpszClass = u"TesseraTestFrame";
        cs.style &= ~FWS_ADDTOTITLE;
        return CFrameWnd::PreCreateWindow(cs);
    }
};
IMPLEMENT_DYNCREATE(TestFrame, CFrameWnd)

TEST(Wnd, SingleDocumentTemplateBuildsDocumentFrameAndView) {
    TestApp app;
    // Has to be set before ProcessShellCommand, which creates the frame and shows it in this mode;
    // the frame thus stays hidden during the test.
    app.m_nCmdShow = SW_HIDE;
    app.AddDocTemplate(
        new CSingleDocTemplate(129, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame), RUNTIME_CLASS(TestView)));
    CCommandLineInfo info;
    // A command line info without parsed arguments stands for a new document, hence the count of 1
    // checked below.
    ASSERT_TRUE(app.ProcessShellCommand(info));
    auto* frame = dynamic_cast<TestFrame*>(AfxGetMainWnd());
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_EQ(frame->GetClassName(), CString(u"TesseraTestFrame"));
    EXPECT_EQ(FindWindow(u"TesseraTestFrame", nullptr), frame->m_hWnd);
    auto* view = dynamic_cast<TestView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    // The view is the frame's child with the first pane ID.
    EXPECT_EQ(frame->GetDlgItem(AFX_IDW_PANE_FIRST), view);
    auto* doc = dynamic_cast<TestDoc*>(view->GetDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->newCount, 1);
    CRect client, viewRect;
    frame->GetClientRect(&client);
    view->GetWindowRect(&viewRect);
    frame->ScreenToClient(&viewRect);
    // Once mapped into the frame's client coordinates, the view must cover the whole client area,
    // even though the frame was never shown.
    EXPECT_EQ(viewRect, client);
    // Commands go view, frame, application.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(300, 0), 0);
    EXPECT_EQ(view->commands, 1);
    // A second "new" reuses the one document.
    app.OnFileNew();
    EXPECT_EQ(doc->newCount, 2);
    EXPECT_EQ(AfxGetMainWnd(), frame);
    app.m_pMainWnd = nullptr; // ending the test must not end the loop
    frame->DestroyWindow();   // frame and view delete themselves
}

} // namespace
