/*
 * Runs a CVirtualScreen in a real window and checks how it routes input, timers and registered
 * messages, places child controls and paints its layers. Messages are sent synchronously, so a
 * test can read the outcome on the next line. Recording widgets and the button and splitter
 * handler append to one EventLog, so the order between widget events and handler reports can be
 * compared too. Painting is judged by the layer numbers passed to OnDraw and by pixels read back
 * from the layers and the window. Pointer positions go in as client coordinates, and widgets are
 * expected to see them relative to their own top-left corner.
 */
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "platform/Controls.h"
#include "ui/widgets/VirtualButton.h"
#include "ui/widgets/VirtualSplitterWnd.h"

namespace {

// One message for the screen. Pointer messages use x and y as client coordinates; keys, the wheel,
// leave and capture messages ignore both and carry their data in wParam.
struct Step {
    UINT message;
    int x;
    int y;
    WPARAM wParam = 0;
};

// What a case drives through the screen's window and what the widgets must have been told, in order.
struct InputCase {
    const char* name;
    std::vector<Step> steps;
    EventLog expected;
};

// Puts button clicks and splitter reports into the same log as the widgets' own events, so one
// comparison also covers their relative order. The log is borrowed and must outlive the recorder.
class Recorder : public CVirtualButtonEventHandler, public CVirtualSplitterWndEventHandler {
public:
    explicit Recorder(EventLog* log) : m_log(log) {}
    void OnButtonClick(int nID) override { m_log->push_back("click " + std::to_string(nID)); }
    void OnSplitterMoved(int nID) override { m_log->push_back("splitter " + std::to_string(nID)); }
    EventLog* m_log;
};

// Widgets A (10,10)-(110,110) and B (200,10)-(300,110), a button (10,200)-(60,230) with id 7 and a
// horizontal splitter (150,150)-(350,154) with id 9 whose drag may take positions -20..30.
struct InputFixture {
    // Declared first because the members below take its address: it is built before them and
    // destroyed after them.
    EventLog log;
    HostedScreen host{400, 300};
    RecordingWnd a{"A", &log};
    RecordingWnd b{"B", &log};
    Recorder recorder{&log};
    CVirtualButton button;
    CVirtualSplitterWnd splitter;

    InputFixture() {
        host.screen.AddWnd(&a, nullptr, TRUE, RECT{10, 10, 110, 110});
        host.screen.AddWnd(&b, nullptr, TRUE, RECT{200, 10, 300, 110});
        button.m_nID = 7;
        button.m_pHandler = &recorder;
        host.screen.AddWnd(&button, nullptr, TRUE, RECT{10, 200, 60, 230});
        splitter.m_nID = 9;
        splitter.m_pHandler = &recorder;
        splitter.m_nOrientation = 0;
        // The limits are offsets from the bar's current position, not client coordinates: with the
        // top at 150 the drag may reach from 130 to 180.
        splitter.m_nMinOffset = -20;
        splitter.m_nMaxOffset = 30;
        host.screen.AddWnd(&splitter, nullptr, TRUE, RECT{150, 150, 350, 154});
    }
};

TEST(VirtualScreenInput, RoutesPointerKeysAndCancels) {
    // Expected positions are relative to the widget that receives them. With A at (10,10), a press
    // at (20,20) is logged as 10,10, and a captured move to (250,50) as 240,40 although it lies
    // over B. A cancelled press shows up as an ordinary release at -1,-1, so a widget needs no
    // separate cancel call. The button and the splitter appear only through their handler, which
    // is why moves over them leave no entry.
    const std::vector<InputCase> cases = {
        {"moves reach the widget under the pointer once per position",
         {{WM_MOUSEMOVE, 20, 20}, {WM_MOUSEMOVE, 20, 20}, {WM_MOUSEMOVE, 210, 30}},
         {"A:enter", "A:move 10,10", "A:leave", "B:enter", "B:move 10,20"}},
        {"the pressed widget gets the moves and the release even outside it",
         {{WM_MOUSEMOVE, 20, 20}, {WM_LBUTTONDOWN, 20, 20}, {WM_MOUSEMOVE, 250, 50}, {WM_LBUTTONUP, 250, 50}},
         {"A:enter", "A:move 10,10", "A:ldown 10,10", "A:leave", "B:enter", "A:move 240,40", "A:lup 240,40"}},
        {"leaving mid-drag cancels the press, and the next move is delivered",
         {{WM_MOUSEMOVE, 20, 20}, {WM_LBUTTONDOWN, 20, 20}, {WM_MOUSELEAVE, 0, 0}, {WM_MOUSEMOVE, 20, 20}},
         {"A:enter", "A:move 10,10", "A:ldown 10,10", "A:lup -1,-1", "A:leave", "A:enter", "A:move 10,10"}},
        {"a changed capture cancels a right press the same way",
         {{WM_MOUSEMOVE, 20, 20}, {WM_RBUTTONDOWN, 20, 20}, {WM_CAPTURECHANGED, 0, 0}, {WM_RBUTTONUP, 20, 20}},
         {"A:enter", "A:move 10,10", "A:rdown 10,10", "A:rup -1,-1", "A:leave"}},
        {"a double click goes to the widget of the last release",
         {{WM_MOUSEMOVE, 20, 20}, {WM_LBUTTONDOWN, 20, 20}, {WM_LBUTTONUP, 20, 20}, {WM_LBUTTONDBLCLK, 250, 50}},
         {"A:enter", "A:move 10,10", "A:ldown 10,10", "A:lup 10,10", "A:dbl 240,40"}},
        {"a right press before the pointer is inside does nothing, a left press is taken",
         {{WM_RBUTTONDOWN, 20, 20}, {WM_RBUTTONUP, 20, 20}, {WM_LBUTTONDOWN, 20, 20}},
         {"A:ldown 10,10"}},
        {"the other button is ignored while one is down",
         {{WM_MOUSEMOVE, 20, 20},
          {WM_LBUTTONDOWN, 20, 20},
          {WM_RBUTTONDOWN, 20, 20},
          {WM_RBUTTONUP, 20, 20},
          {WM_LBUTTONUP, 20, 20}},
         {"A:enter", "A:move 10,10", "A:ldown 10,10", "A:lup 10,10"}},
        {"keys, characters and the wheel go to the focus widget",
         {{WM_MOUSEMOVE, 20, 20},
          {WM_LBUTTONDOWN, 20, 20},
          {WM_LBUTTONUP, 20, 20},
          {WM_MOUSEMOVE, 210, 20},
          {WM_KEYUP, 0, 0, 65},
          {WM_CHAR, 0, 0, 97},
          {WM_MOUSEWHEEL, 0, 0, MAKEWPARAM(0, 120)}},
         {"A:enter", "A:move 10,10", "A:ldown 10,10", "A:lup 10,10", "A:leave", "B:enter", "B:move 10,10", "A:keyup 65",
          "A:char 97", "A:wheel 120"}},
        {"the button fires on the press and a release outside sends nothing more",
         {{WM_MOUSEMOVE, 20, 210}, {WM_LBUTTONDOWN, 20, 210}, {WM_MOUSEMOVE, 250, 250}, {WM_LBUTTONUP, 250, 250}},
         {"click 7"}},
        {"a splitter drag ends with one report",
         {{WM_MOUSEMOVE, 200, 152},
          {WM_LBUTTONDOWN, 200, 152},
          {WM_MOUSEMOVE, 200, 160},
          {WM_MOUSEMOVE, 200, 170},
          {WM_LBUTTONUP, 200, 170},
          {WM_LBUTTONUP, 200, 170}},
         {"splitter 9"}},
        {"a splitter drag cancelled by the pointer leaving reports once too",
         {{WM_MOUSEMOVE, 200, 152},
          {WM_LBUTTONDOWN, 200, 152},
          {WM_MOUSEMOVE, 200, 160},
          {WM_MOUSELEAVE, 0, 0},
          {WM_MOUSEMOVE, 20, 20},
          {WM_LBUTTONUP, 20, 20}},
         {"splitter 9", "A:enter", "A:move 10,10"}},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps hover, press, focus and shifted splitter limits from
        // leaking into the next one.
        InputFixture f;
        for (const Step& s : c.steps) {
            // These messages do not carry a client point in lParam (the wheel, for one, uses
            // desktop coordinates), so they bypass the helper that packs x and y.
            if (s.message == WM_KEYUP || s.message == WM_CHAR || s.message == WM_MOUSEWHEEL ||
                s.message == WM_MOUSELEAVE || s.message == WM_CAPTURECHANGED)
                f.host.screen.SendMessage(s.message, s.wParam, 0);
            else
                f.host.Send(s.message, s.x, s.y, s.wParam);
        }
        // The whole log is compared, so an extra, missing or misplaced event fails as well as a
        // wrong one.
        EXPECT_EQ(f.log, c.expected);
        // Checked after every case, including those that never touch the button or the splitter:
        // no latch may stay set once a press has ended or been cancelled.
        EXPECT_FALSE(f.button.m_bPressed);
        EXPECT_FALSE(f.splitter.m_bDragging);
    }
}

// Drags the bar beyond both ends of its range and checks that the limits move along, so that they
// keep describing the same absolute range.
TEST(VirtualScreenInput, SplitterClampsAndShiftsItsLimits) {
    InputFixture f;
    f.host.Send(WM_MOUSEMOVE, 200, 152);
    f.host.Send(WM_LBUTTONDOWN, 200, 152);
    // Pointer 102 px below the splitter's top: clamped to 30; the bar is centred there (30 - 4 / 2).
    f.host.Send(WM_MOUSEMOVE, 200, 252);
    EXPECT_EQ(CRect(f.host.screen.GetWndRect(&f.splitter)), CRect(150, 178, 350, 182));
    // The limits shift by the clamped offset of 30, not by the 28 px the bar moved: -20 - 30 = -50
    // and 30 - 30 = 0.
    EXPECT_EQ(f.splitter.m_nMinOffset, -50);
    EXPECT_EQ(f.splitter.m_nMaxOffset, 0);
    // 78 px above the new top: clamped to -50.
    f.host.Send(WM_MOUSEMOVE, 200, 100);
    // Top 178 - 50 - 4 / 2 = 126. Both limits then grow by 50, which leaves the bar at the lower
    // end of its range with 0..50 to go.
    EXPECT_EQ(CRect(f.host.screen.GetWndRect(&f.splitter)), CRect(150, 126, 350, 130));
    EXPECT_EQ(f.splitter.m_nMinOffset, 0);
    EXPECT_EQ(f.splitter.m_nMaxOffset, 50);
    f.host.Send(WM_LBUTTONUP, 200, 100);
    // B reports the enter but no move, because moves belong to the pressed splitter. The splitter
    // reports only on the release, hence last.
    EXPECT_EQ(f.log, (EventLog{"B:enter", "splitter 9"})); // the pointer came over B on the way
}

// The pane's origin (50,50) must be taken off when the pointer is turned into a splitter position;
// mixing the two coordinate systems would put the bar 50 px off.
TEST(VirtualScreenInput, SplitterInsideAParentMovesInTheParentsCoordinates) {
    EventLog log;
    HostedScreen host(400, 300);
    RecordingWnd pane("P", &log);
    CVirtualSplitterWnd splitter;
    Recorder recorder(&log);
    splitter.m_pHandler = &recorder;
    splitter.m_nOrientation = 1;
    splitter.m_nMinOffset = -100;
    splitter.m_nMaxOffset = 100;
    host.screen.AddWnd(&pane, nullptr, TRUE, RECT{50, 50, 350, 250});
    // Relative to the pane, so the bar's left edge is at client x = 50 + 100 = 150.
    host.screen.AddWnd(&splitter, &pane, TRUE, RECT{100, 0, 106, 200});
    host.Send(WM_MOUSEMOVE, 152, 100);
    host.Send(WM_LBUTTONDOWN, 152, 100);
    host.Send(WM_MOUSEMOVE, 183, 100); // 33 px right of the splitter's left edge
    // 33 lies within -100..100, so the left edge goes to 100 + 33 - 6 / 2 = 130 in the pane, which
    // is 180 in client coordinates.
    EXPECT_EQ(CRect(host.screen.GetWndRect(&splitter)), CRect(130, 0, 136, 200));
    EXPECT_EQ(host.screen.GetWndOrigin(&splitter).x, 180);
}

// The screen keeps pointers to the focus, pressed and hover widgets. Hiding must drop all three,
// also when the hidden widget is only an ancestor of the one they point to.
TEST(VirtualScreenInput, HidingClearsFocusHoverAndPress) {
    InputFixture f;
    RecordingWnd child("C", &f.log);
    // Placed at A's corner, so it covers client (10,10)-(60,60) and takes the input at (20,20) in
    // place of A.
    f.host.screen.AddWnd(&child, &f.a, TRUE, RECT{0, 0, 50, 50});
    f.host.Send(WM_MOUSEMOVE, 20, 20);
    f.host.Send(WM_LBUTTONDOWN, 20, 20);
    EXPECT_EQ(f.host.screen.GetFocusWnd(), &child);
    EXPECT_EQ(f.host.screen.GetPressedWnd(), &child);
    EXPECT_EQ(f.host.screen.GetHoverWnd(), &child);
    f.host.screen.ShowWnd(&f.a, FALSE); // hiding the parent hides the child
    EXPECT_EQ(f.host.screen.GetFocusWnd(), nullptr);
    EXPECT_EQ(f.host.screen.GetPressedWnd(), nullptr);
    EXPECT_EQ(f.host.screen.GetHoverWnd(), nullptr);
    // Showing the parent again must not bring the old focus back.
    f.host.screen.ShowWnd(&f.a, TRUE);
    EXPECT_EQ(f.host.screen.GetFocusWnd(), nullptr);
    // A widget that refuses the focus does not take it from a press.
    f.a.m_bCanFocus = FALSE;
    // Parent and child both refuse, so the result does not depend on which of them is asked.
    child.m_bCanFocus = FALSE;
    f.host.Send(WM_LBUTTONUP, 20, 20);
    f.host.Send(WM_LBUTTONDOWN, 20, 20);
    EXPECT_EQ(f.host.screen.GetFocusWnd(), nullptr);
}

// Covers overlapping siblings, a child larger than its parent, and the conversions between client
// and widget coordinates.
TEST(VirtualScreenInput, HitTestFindsChildrenFirstAndTheFirstRegisteredSibling) {
    EventLog log;
    HostedScreen host(400, 300);
    RecordingWnd first("1", &log);
    RecordingWnd second("2", &log);
    RecordingWnd child("c", &log);
    host.screen.AddWnd(&first, nullptr, TRUE, RECT{0, 0, 100, 100});
    host.screen.AddWnd(&second, nullptr, TRUE, RECT{50, 50, 150, 150});
    host.screen.AddWnd(&child, &second, TRUE, RECT{40, 40, 200, 200}); // cut to its parent: (90,90)-(150,150)
    // (60,60) lies in both siblings and goes to the one added first. No move is sent in this test,
    // so the log holds presses and releases without any enter or leave.
    host.Send(WM_LBUTTONDOWN, 60, 60);
    host.Send(WM_LBUTTONUP, 60, 60);
    // Only the second sibling covers this point, and its child is asked before it. The child's
    // origin is 50 + 40 = 90, so it sees 30,30.
    host.Send(WM_LBUTTONDOWN, 120, 120);
    host.Send(WM_LBUTTONUP, 120, 120);
    host.Send(WM_LBUTTONDOWN, 160, 160); // outside the parent: nobody
    EXPECT_EQ(log, (EventLog{"1:ldown 60,60", "1:lup 60,60", "c:ldown 30,30", "c:lup 30,30"}));
    EXPECT_EQ(CRect(host.screen.GetVisibleRect(&child)), CRect(90, 90, 150, 150));
    EXPECT_EQ(host.screen.GetWndOrigin(&child).x, 90);
    // 95 - 90 = 5 on the way in, and 1 + 90 = 91 on the way back.
    EXPECT_EQ(host.screen.ClientToWnd(&child, POINT{100, 95}).y, 5);
    EXPECT_EQ(host.screen.WndToClient(&child, POINT{1, 2}).x, 91);
    // A widget that was never added yields origin 0 and an empty rectangle instead of a failure.
    RecordingWnd unknown("u", &log);
    EXPECT_EQ(host.screen.GetWndOrigin(&unknown).x, 0);
    EXPECT_TRUE(CRect(host.screen.GetVisibleRect(&unknown)).IsRectEmpty());
}

// The screen maps a widget and its own timer id to a window timer id. The widget sees only its own
// id; the window id is what WM_TIMER carries.
TEST(VirtualScreenTimers, KilledTimerFreesItsIdAndARestartKeepsOne) {
    EventLog log;
    HostedScreen host(200, 100);
    RecordingWnd a("A", &log);
    RecordingWnd b("B", &log);
    host.screen.AddWnd(&a, nullptr, TRUE, RECT{0, 0, 10, 10});
    host.screen.AddWnd(&b, nullptr, TRUE, RECT{20, 0, 30, 10});
    // A minute is far longer than the test runs, so the ticks are the ones sent by hand below.
    const UINT first = host.screen.SetWndTimer(&a, 7, 60000);
    // 0 is the failure value, as the unknown widget at the end shows, so the rest makes sense only
    // with a nonzero id.
    ASSERT_NE(first, 0u);
    // Setting a running timer again restarts the same window timer: no second tick source.
    EXPECT_EQ(host.screen.SetWndTimer(&a, 7, 60000), first);
    const UINT other = host.screen.SetWndTimer(&a, 8, 60000);
    EXPECT_NE(other, first);
    host.screen.SendMessage(WM_TIMER, first, 0);
    host.screen.SendMessage(WM_TIMER, other, 0);
    EXPECT_EQ(log, (EventLog{"A:timer 7", "A:timer 8"}));

    log.clear();
    EXPECT_TRUE(host.screen.KillWndTimer(&a, 7));
    // A second kill finds nothing and says so; the late tick sent next must not reach A either.
    EXPECT_FALSE(host.screen.KillWndTimer(&a, 7));
    host.screen.SendMessage(WM_TIMER, first, 0);
    EXPECT_TRUE(log.empty());
    // The freed window timer is taken again first, now for B.
    EXPECT_EQ(host.screen.SetWndTimer(&b, 3, 60000), first);
    host.screen.SendMessage(WM_TIMER, first, 0);
    EXPECT_EQ(log, EventLog{"B:timer 3"});
    RecordingWnd unknown("u", &log);
    EXPECT_EQ(host.screen.SetWndTimer(&unknown, 1, 10), 0u);
}

// Two widgets register one message number each, the higher number first, and each must get only
// its own.
TEST(VirtualScreenMessages, RegisteredMessagesReachTheirWidget) {
    EventLog log;
    HostedScreen host(200, 100);
    RecordingWnd a("A", &log);
    RecordingWnd b("B", &log);
    host.screen.AddWnd(&a, nullptr, TRUE, RECT{0, 0, 10, 10});
    host.screen.AddWnd(&b, nullptr, TRUE, RECT{20, 0, 30, 10});
    UINT high = WM_USER + 205;
    UINT low = WM_USER + 100;
    host.screen.RegisterMessage(&a, &high);
    host.screen.RegisterMessage(&b, &low); // a lower number registered later keeps the higher one routed
    // The number is passed by address, and here it must come back unchanged.
    EXPECT_EQ(high, WM_USER + 205);
    EXPECT_EQ(host.screen.SendMessage(WM_USER + 205, 5, 0), 0);
    host.screen.SendMessage(WM_USER + 100, 6, 0);
    // Lies between the two registered numbers, so a mere check against the lowest and highest
    // number would let it through.
    host.screen.SendMessage(WM_USER + 150, 7, 0); // not registered
    EXPECT_EQ(log, (EventLog{"A:user " + std::to_string(WM_USER + 205) + " 5",
                             "B:user " + std::to_string(WM_USER + 100) + " 6"}));
}

// Checks that a real scroll bar attached to a widget follows it, and that WM_VSCROLL codes become
// clamped positions reported through OnScroll.
TEST(VirtualScreenControls, ScrollBarArithmeticAndPlacement) {
    EventLog log;
    HostedScreen host(300, 200);
    RecordingWnd a("A", &log);
    host.screen.AddWnd(&a, nullptr, TRUE, RECT{20, 30, 220, 130});
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 16, 100), &host.screen, 4321));
    // Range 0..100 with a page of 10, starting at 50.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 10, 50, 0};
    bar.SetScrollInfo(&si);
    // The rectangle is relative to the widget at (20,30), so the bar's left edge lands at 20 + 184
    // = 204. It was created at (0,0), so the attach itself has to move it.
    host.screen.AttachChildControl(&a, &bar, 4321, TRUE, CString(), RECT{184, 0, 200, 100});
    CRect placed;
    bar.GetWindowRect(&placed);
    // GetWindowRect answers in desktop coordinates, so the result is converted before it is
    // compared with client positions.
    host.screen.ScreenToClient(&placed);
    EXPECT_EQ(placed, CRect(204, 30, 220, 130));

    struct ScrollCase {
        UINT code;
        UINT thumb;
        int startPos;
        int expectedPos; // -1: no OnScroll
    };
    // The last position expected is 90, which is 100 minus the page of 10: SB_BOTTOM goes there
    // and a thumb at 200 is cut to it. A page down from 90 or a line up from 0 changes nothing and
    // must not call OnScroll; neither does SB_ENDSCROLL.
    const ScrollCase cases[] = {
        {SB_LINEDOWN, 0, 50, 51},    {SB_LINEUP, 0, 50, 49},       {SB_PAGEDOWN, 0, 50, 60},  {SB_PAGEUP, 0, 50, 40},
        {SB_THUMBTRACK, 77, 50, 77}, {SB_TOP, 0, 50, 0},           {SB_BOTTOM, 0, 50, 90},    {SB_PAGEDOWN, 0, 90, -1},
        {SB_LINEUP, 0, 0, -1},       {SB_THUMBTRACK, 200, 50, 90}, {SB_ENDSCROLL, 0, 50, -1},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.code);
        bar.SetScrollPos(c.startPos);
        // Cleared after the start position is set, so only the effect of the message is judged.
        log.clear();
        // The code travels in the low word and the thumb position in the high word; the bar's
        // handle in lParam tells the screen which control is meant.
        host.screen.SendMessage(WM_VSCROLL, MAKEWPARAM(c.code, c.thumb), reinterpret_cast<LPARAM>(bar.m_hWnd));
        if (c.expectedPos < 0) {
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(bar.GetScrollPos(), c.startPos);
        } else {
            EXPECT_EQ(log, EventLog{"A:scroll 4321 " + std::to_string(c.expectedPos)});
            EXPECT_EQ(bar.GetScrollPos(), c.expectedPos);
        }
    }

    // Moving the widget by 20 px has to carry the attached window along: 40 + 184 = 224.
    host.screen.MoveWnd(&a, RECT{40, 30, 240, 130});
    bar.GetWindowRect(&placed);
    host.screen.ScreenToClient(&placed);
    EXPECT_EQ(placed.left, 224);
    host.screen.ShowWnd(&a, FALSE);
    EXPECT_FALSE(bar.IsWindowVisible());
    host.screen.ShowWnd(&a, TRUE);
    EXPECT_TRUE(bar.IsWindowVisible());
}

// ---- layers ------------------------------------------------------------------------------------------------

constexpr COLORREF kBody = RGB(200, 40, 40);
constexpr COLORREF kObject = RGB(40, 40, 200);
constexpr COLORREF kCross = RGB(40, 200, 40);
// Painted by no OnDraw here, so a pixel that still has this colour was not repainted.
constexpr COLORREF kMarker = RGB(1, 2, 3);

// A chart-like widget: its body on layer 0, a box (10,10)-(20,20) on layer 1 and a vertical line at x = 100
// on layer 2.
class LayeredWnd : public RecordingWnd {
public:
    // A null log drops the input events; the layer tests look only at m_draws and at pixels.
    LayeredWnd() : RecordingWnd("L", nullptr) { m_clrBody = kBody; }
    // The base call notes the layer number and fills the body on layer 0. Layers 1 and 2 add only
    // their own shape, so everything else seen on them must have been copied up from the layer
    // below.
    void OnDraw(int nLayer, CDC* pDC) override {
        RecordingWnd::OnDraw(nLayer, pDC);
        if (nLayer == 1)
            pDC->FillSolidRect(10, 10, 10, 10, kObject);
        if (nLayer == 2)
            pDC->FillSolidRect(100, 0, 1, m_cy, kCross);
    }
};

// Checks that repainting a layer starts from the one below, touches just the dirty region and
// leaves lower layers alone.
TEST(VirtualScreenLayers, OverlayRepaintsOnlyItsLayerFromTheLayerBelow) {
    HostedScreen host(200, 100);
    LayeredWnd chart;
    RecordingWnd aside("S", nullptr);
    host.screen.AddWnd(&chart, nullptr, TRUE, RECT{0, 0, 150, 100});
    host.screen.AddWnd(&aside, nullptr, TRUE, RECT{150, 0, 200, 100});
    host.Paint();
    // One call for each layer from the bottom up, then -1 for the pass that draws on the window
    // itself.
    EXPECT_EQ(chart.m_draws, (std::vector<int>{0, 1, 2, -1}));
    EXPECT_EQ(host.LayerPixel(2, 100, 50), kCross);
    // The box is drawn on layer 1 and shows on layer 2 because layers are copied upwards; the line
    // drawn on layer 2 must not appear on layer 1.
    EXPECT_EQ(host.LayerPixel(2, 15, 15), kObject);
    EXPECT_EQ(host.LayerPixel(1, 100, 50), kBody);

    // Marks on layer 2: one inside the column about to be repainted, one outside it.
    host.SetLayerPixel(2, 5, 30, kMarker);
    host.SetLayerPixel(2, 60, 30, kMarker);
    chart.m_draws.clear();
    aside.m_draws.clear();
    // One pixel wide, at x = 5, because the right edge is exclusive. It covers the first mark and
    // not the one at x = 60.
    const RECT column{5, 0, 6, 100};
    host.screen.InvalidateWnd(2, &chart, &column);
    EXPECT_TRUE(host.screen.IsWndDirty(2, &chart, nullptr));
    EXPECT_FALSE(host.screen.IsWndDirty(2, &aside, nullptr));
    host.Paint();
    EXPECT_EQ(chart.m_draws, (std::vector<int>{2, -1}));
    EXPECT_EQ(aside.m_draws, std::vector<int>{-1}); // its rect meets no dirty rect; the window pass draws all
    EXPECT_EQ(host.LayerPixel(2, 5, 30), kBody);    // refreshed from layer 1
    EXPECT_EQ(host.LayerPixel(2, 60, 30), kMarker); // outside the dirty region: left alone
    EXPECT_EQ(WindowPixel(host.screen, 100, 50), kCross);

    chart.m_draws.clear();
    aside.m_draws.clear();
    // Damage on the bottom layer invalidates what was built on top of it, so all layers are drawn
    // again.
    host.screen.InvalidateWnd(0, &chart, nullptr);
    host.Paint();
    EXPECT_EQ(chart.m_draws, (std::vector<int>{0, 1, 2, -1}));
    EXPECT_EQ(aside.m_draws, std::vector<int>{-1}); // touching edges do not meet
}

// Covers AddLayer with unordered and repeated numbers, and the state of the layer buffers between
// a resize and the next paint.
TEST(VirtualScreenLayers, SortedOnceEachAndAnewAfterResize) {
    ParentWnd parent;
    parent.CreatePopup(CRect(0, 0, 120, 80));
    CVirtualScreen screen;
    ASSERT_TRUE(screen.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 80), &parent, 1));
    for (int layer : {2, 0, 1, 1})
        screen.AddLayer(layer);
    EXPECT_EQ(screen.GetLayerNumbers(), (std::vector<int>{0, 1, 2}));
    RecordingWnd body("B", nullptr);
    body.m_clrBody = kBody;
    screen.AddWnd(&body, nullptr, TRUE, RECT{0, 0, 120, 80});
    screen.UpdateWindow();
    LayerBits bits;
    screen.GetLayerBits(2, &bits);
    ASSERT_NE(bits.pBits, nullptr);
    // Layer pixels hold red in the high byte of the three, the reverse of COLORREF: RGB(200, 40,
    // 40) reads as 0xC82828. The mask drops the top byte.
    EXPECT_EQ(bits.pBits[0] & 0xFFFFFFu, 0xC82828u);

    screen.MoveWindow(0, 0, 90, 60);
    for (int layer : {0, 1, 2}) {
        // Fetched anew, because size and pixels obtained before the resize no longer describe the
        // layer.
        screen.GetLayerBits(layer, &bits);
        ASSERT_NE(bits.pBits, nullptr);
        EXPECT_EQ(bits.nWidth, 90);
        EXPECT_EQ(bits.nHeight, 60);
        if (layer == 2)
            continue; // the top layer is the window's surface, which keeps what it showed
        bool empty = true;
        // Rows follow one another without padding, so 90 * 60 consecutive pixels are the whole
        // layer.
        for (int i = 0; i < 90 * 60; ++i)
            empty = empty && bits.pBits[i] == 0;
        EXPECT_TRUE(empty) << "layer " << layer;
    }
    // Everything is repainted at the next paint.
    body.m_draws.clear();
    screen.UpdateWindow();
    EXPECT_EQ(body.m_draws, (std::vector<int>{0, 1, 2, -1}));
    screen.GetLayerBits(2, &bits);
    // The last pixel is the corner opposite the first, so the repaint reached the full new size.
    EXPECT_EQ(bits.pBits[90 * 60 - 1] & 0xFFFFFFu, 0xC82828u);
    // The struct still holds layer 2's values, so this also shows that an unknown layer number
    // resets it.
    screen.GetLayerBits(5, &bits);
    EXPECT_EQ(bits.pBits, nullptr);
    EXPECT_EQ(bits.nWidth, 0);
}

// The top layer is what the window shows: no copy of it is made. A part the system invalidates without any
// layer being dirty there is repainted on the top layer from the layer below; what was drawn straight on the
// window stays outside that part. A screen of one layer shows that layer.
TEST(VirtualScreenLayers, TopLayerIsTheWindowsOwnPixels) {
    HostedScreen host(200, 100);
    LayeredWnd chart;
    host.screen.AddWnd(&chart, nullptr, TRUE, RECT{0, 0, 150, 100});
    host.Paint();
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    for (const Probe& p : {Probe{100, 50, kCross}, Probe{15, 15, kObject}, Probe{50, 50, kBody}}) {
        EXPECT_EQ(WindowPixel(host.screen, p.x, p.y), p.colour) << p.x << "," << p.y;
        // The same points are read from the window and from layer 2, and both must agree.
        EXPECT_EQ(host.LayerPixel(2, p.x, p.y), p.colour) << p.x << "," << p.y;
    }

    // -1 selects the window itself instead of a layer, and the release has to name the same
    // number.
    CDC* direct = host.screen.GetWndDC(-1, &chart);
    ASSERT_NE(direct, nullptr);
    direct->SetPixel(5, 30, kMarker);
    direct->SetPixel(60, 30, kMarker);
    host.screen.ReleaseWndDC(-1, direct);
    chart.m_draws.clear();
    const RECT strip{0, 0, 10, 100};
    // Goes straight to the window system, so no layer is marked dirty. The strip covers x = 0..9,
    // with the mark at 5 inside it and the one at 60 outside.
    host.screen.InvalidateRect(&strip, FALSE);
    host.Paint();
    EXPECT_EQ(chart.m_draws, (std::vector<int>{2, -1}));
    EXPECT_EQ(WindowPixel(host.screen, 5, 30), kBody);
    EXPECT_EQ(WindowPixel(host.screen, 60, 30), kMarker);
    EXPECT_EQ(WindowPixel(host.screen, 100, 50), kCross);

    ParentWnd parent;
    parent.CreatePopup(CRect(0, 0, 120, 60));
    CVirtualScreen single;
    ASSERT_TRUE(single.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 60), &parent, 1));
    // With a single layer the bottom layer is also the top one.
    single.AddLayer(0);
    RecordingWnd body("B", nullptr);
    body.m_clrBody = kBody;
    single.AddWnd(&body, nullptr, TRUE, RECT{0, 0, 120, 60});
    single.UpdateWindow();
    EXPECT_EQ(WindowPixel(single, 60, 30), kBody);
    LayerBits bits;
    single.GetLayerBits(0, &bits);
    EXPECT_EQ(bits.pBits[30 * 120 + 60] & 0xFFFFFFu, 0xC82828u); // its own buffer, copied to the window
}

// Nested calls for one widget share a dc, and origin and clip must last until the outermost
// release.
TEST(VirtualScreenLayers, WndDcDrawsInTheLayerWithNestedUse) {
    HostedScreen host(200, 100);
    RecordingWnd w("W", nullptr);
    host.screen.AddWnd(&w, nullptr, TRUE, RECT{50, 20, 100, 70});
    host.Paint();
    CDC* outer = host.screen.GetWndDC(1, &w);
    ASSERT_NE(outer, nullptr);
    CDC* inner = host.screen.GetWndDC(1, &w);
    EXPECT_EQ(inner, outer);
    // Of the 200 x 200 fill only the widget's (50,20)-(100,70) may be painted.
    inner->FillSolidRect(0, 0, 200, 200, kMarker); // clipped to the widget
    host.screen.ReleaseWndDC(1, inner);
    // Drawn after the inner release: it lands on layer pixel (50,20) only if the outer user still
    // has the widget's origin.
    outer->SetPixel(0, 0, kCross);
    host.screen.ReleaseWndDC(1, outer);
    EXPECT_EQ(host.LayerPixel(1, 51, 21), kMarker);
    EXPECT_EQ(host.LayerPixel(1, 50, 20), kCross);
    EXPECT_NE(host.LayerPixel(1, 49, 20), kMarker);
    // Right and bottom edges are exclusive, so (100,70) is the first pixel beyond the corner.
    EXPECT_NE(host.LayerPixel(1, 100, 70), kMarker);
    // After the last release the layer's dc is back at the origin without a clip.
    CDC* again = host.screen.GetWndDC(1, &w);
    host.screen.ReleaseWndDC(1, again);
    EXPECT_EQ(again->GetViewportOrg(), CPoint(0, 0));
}

} // namespace
