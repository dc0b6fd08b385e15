// The mini window's edge docking as geometry on a 1920 x 1080 screen with a 40-pixel panel: snapping and
// stretching, the remembered height, the slide out of view and back, the hit zones and the least size.

#include <gtest/gtest.h>

#include <vector>

#include "platform/Messages.h"
#include "platform/Wnd.h"
#include "trade/panes/MiniModeDock.h"

namespace {

// The last value is the edge margin. It shows up in the cases below as the reach of the side snap,
// as the top of -2 of a docked window, and as the strip of 2 px that a slid-out window leaves on
// the screen. A stretched window ends at 1040, which is 1080 less the panel's 40.
const MiniDockScreen kScreen{1920, 1080, 40, 2};

struct Rect {
    int left, top, right, bottom;
};

// The RECT has to stand on the left, because the tables hold the local Rect and gtest gets the
// bare comparison through EXPECT_TRUE.
bool operator==(const RECT& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Cases come in pairs around the snapping limit, one pixel inside and one outside. The sides snap
// at a distance of 2, the top just at 1. A side dock keeps the width: 240 wide at the right edge
// gives a left of 1920 - 240 = 1680. A top dock keeps the height: -2 + 560 = 558.
TEST(MiniModeDockTest, DragSnapsToTheEdgesAndStretches) {
    struct Case {
        const char* name;
        Rect proposed;
        Rect placed;
        int side;
        bool stretched;
        // The expected return value of DockOnMoving: true when the window ends up free, false when
        // it docked.
        bool undocked;
    };
    const Case cases[] = {
        {"left edge at 2 px snaps", {2, 300, 242, 860}, {0, -2, 240, 1040}, kDockLeft, true, false},
        {"left edge at 3 px stays", {3, 300, 243, 860}, {3, 300, 243, 860}, kDockNone, false, true},
        {"right edge 2 px short snaps", {1678, 300, 1918, 860}, {1680, -2, 1920, 1040}, kDockRight, true, false},
        {"right edge 3 px short stays", {1677, 300, 1917, 860}, {1677, 300, 1917, 860}, kDockNone, false, true},
        {"top at 1 px docks unstretched", {500, 1, 740, 561}, {500, -2, 740, 558}, kDockTop, false, false},
        {"top at 2 px stays", {500, 2, 740, 562}, {500, 2, 740, 562}, kDockNone, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each case, since DockOnMoving remembers the side, the stretching and
        // the normal height between calls.
        MiniDockState state;
        RECT r{c.proposed.left, c.proposed.top, c.proposed.right, c.proposed.bottom};
        EXPECT_EQ(DockOnMoving(kScreen, state, 560, r), c.undocked);
        EXPECT_TRUE(r == c.placed) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_EQ(state.nDockSide, c.side);
        EXPECT_EQ(state.bStretched, c.stretched);
    }
}

TEST(MiniModeDockTest, DraggingAwayGivesTheRememberedHeightBack) {
    MiniDockState state;
    RECT r{1, 200, 241, 760};
    // The first docking stores the height passed in, 560, before the rectangle is stretched.
    DockOnMoving(kScreen, state, 560, r);
    ASSERT_EQ(state.nNormalHeight, 560);
    // Still at the edge while stretched: the height is not taken again from the stretched window.
    r = RECT{0, -2, 240, 1040};
    // The window now reports its stretched height, 1040 + 2 = 1042. Storing that would lose the
    // 560 the user had, and dragging away could not bring it back.
    DockOnMoving(kScreen, state, 1042, r);
    EXPECT_EQ(state.nNormalHeight, 560);
    // The proposed rectangle still has the stretched height of 1042. Only its bottom may change:
    // 100 + 560 = 660.
    r = RECT{300, 100, 540, 1142};
    EXPECT_TRUE(DockOnMoving(kScreen, state, 1042, r));
    EXPECT_TRUE(r == (Rect{300, 100, 540, 660}));
    EXPECT_FALSE(state.bStretched);
    EXPECT_EQ(state.nDockSide, kDockNone);
}

// Runs the slide to its end; each step's rectangle in order.
std::vector<RECT> Slide(int side, bool out, RECT r) {
    std::vector<RECT> steps;
    // The limit keeps a slide that never reports its end from hanging the test. It would then
    // return 100 steps and fail the count of 10.
    for (int i = 0; i < 100; ++i) {
        // SlideStep moves r in place, and the rectangle is stored before the end is checked, so
        // the last step counts too.
        const bool done = SlideStep(kScreen, side, out, r);
        steps.push_back(r);
        if (done)
            break;
    }
    return steps;
}

TEST(MiniModeDockTest, SlidesOutInTenthsToTheStripAndBack) {
    struct Case {
        const char* name;
        int side;
        Rect start;
        int steps;
        Rect end;
        // The top for a window docked at the top, otherwise the left, after one step. Top out: -2
        // - 56 = -58. Nine steps reach -506, and the tenth would give -562 but stops at -558,
        // where the strip of 2 px remains.
        int firstStepLeftOrTop;
    };
    const Case cases[] = {
        // 560 high: 56 px per step until the bottom is at 2.
        {"top out", kDockTop, {500, -2, 740, 558}, 10, {500, -558, 740, 2}, -58},
        {"top in", kDockTop, {500, -558, 740, 2}, 10, {500, -2, 740, 558}, -502},
        // 240 wide: 24 px per step until the right edge is at 2.
        {"left out", kDockLeft, {0, -2, 240, 1040}, 10, {-238, -2, 2, 1040}, -24},
        {"left in", kDockLeft, {-238, -2, 2, 1040}, 10, {0, -2, 240, 1040}, -214},
        {"right out", kDockRight, {1680, -2, 1920, 1040}, 10, {1918, -2, 2158, 1040}, 1704},
        {"right in", kDockRight, {1918, -2, 2158, 1040}, 10, {1680, -2, 1920, 1040}, 1894},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The direction is read from the case name, so a new case needs "out" in its name to slide
        // out, and a case sliding in must not contain it.
        const bool out = std::string(c.name).find("out") != std::string::npos;
        const std::vector<RECT> steps =
            Slide(c.side, out, RECT{c.start.left, c.start.top, c.start.right, c.start.bottom});
        EXPECT_EQ(static_cast<int>(steps.size()), c.steps);
        ASSERT_FALSE(steps.empty());
        EXPECT_TRUE(steps.back() == c.end);
        EXPECT_EQ(c.side == kDockTop ? steps.front().top : steps.front().left, c.firstStepLeftOrTop);
        for (const RECT& r : steps) {
            EXPECT_EQ(r.right - r.left, 240);
            if (c.side != kDockTop) { // the sides keep spanning the height above the panel
                EXPECT_TRUE(r.top == -2 && r.bottom == 1040);
            }
        }
    }
}

TEST(MiniModeDockTest, HitZones) {
    // Three buttons of 25 x 25 side by side, from x 163 to 238. The caption left of them stays
    // draggable, x 140 included.
    const RECT buttons[3] = {{213, 1, 238, 26}, {188, 1, 213, 26}, {163, 1, 188, 26}};
    struct Case {
        const char* name;
        CPoint pt;
        bool inPlace;
        bool docked;
        // 0 stands for a point that gets neither caption nor sizing treatment. Docking turns the
        // sizing edges off but leaves the caption, so a docked window can still be dragged away.
        int hit;
    };
    const Case cases[] = {
        {"caption strip", {20, 10}, true, false, HTCAPTION},
        {"list-pane button area is caption", {140, 10}, true, false, HTCAPTION},
        {"close button", {220, 10}, true, false, 0},
        {"minimize button", {200, 10}, true, false, 0},
        {"restore button", {170, 10}, true, false, 0},
        {"caption while sliding", {20, 10}, false, false, 0},
        {"caption while docked", {20, 10}, true, true, HTCAPTION},
        {"right edge at y 100", {239, 100}, true, false, HTRIGHT},
        {"right edge above y 100", {239, 99}, true, false, 0},
        {"bottom edge", {100, 559}, true, false, HTBOTTOM},
        {"corner", {236, 556}, true, false, HTBOTTOMRIGHT},
        {"just outside the corner", {234, 556}, true, false, 0},
        {"right edge while docked", {239, 300}, true, true, 0},
        {"corner while docked", {237, 557}, true, true, 0},
        {"body", {100, 300}, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MiniHitZone(240, 560, buttons, 3, c.pt, c.inPlace, c.docked), c.hit);
    }
}

// The least size is 200 x 400. The side opposite the dragged one stays put: a left edge dragged to
// 150 with the right at 300 goes back to 100, and a top dragged to 300 with the bottom at 600 goes
// back to 200.
TEST(MiniModeDockTest, SizingKeepsTheLeastSizeAtTheDraggedEdge) {
    struct Case {
        const char* name;
        UINT edge;
        Rect proposed;
        Rect result;
    };
    const Case cases[] = {
        {"large enough", WMSZ_RIGHT, {100, 100, 300, 500}, {100, 100, 300, 500}},
        {"right edge", WMSZ_RIGHT, {100, 100, 250, 600}, {100, 100, 300, 600}},
        {"left edge", WMSZ_LEFT, {150, 100, 300, 600}, {100, 100, 300, 600}},
        {"top edge", WMSZ_TOP, {100, 300, 300, 600}, {100, 200, 300, 600}},
        {"bottom edge", WMSZ_BOTTOM, {100, 100, 300, 300}, {100, 100, 300, 500}},
        {"bottom-right corner both short", WMSZ_BOTTOMRIGHT, {100, 100, 150, 200}, {100, 100, 300, 500}},
        {"top-left corner only narrow", WMSZ_TOPLEFT, {150, 100, 300, 600}, {100, 100, 300, 600}},
        {"top-right corner only low", WMSZ_TOPRIGHT, {100, 300, 400, 600}, {100, 200, 400, 600}},
        {"bottom-left corner both short", WMSZ_BOTTOMLEFT, {250, 100, 300, 200}, {100, 100, 300, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT r{c.proposed.left, c.proposed.top, c.proposed.right, c.proposed.bottom};
        ClampMiniSizing(c.edge, r);
        EXPECT_TRUE(r == c.result) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

// The window's own least width (what its quote columns need) holds at the dragged edge; one below 200 does not
// lower the least.
TEST(MiniModeDockTest, SizingKeepsTheWidthTheQuoteColumnsNeed) {
    struct Case {
        const char* name;
        UINT edge;
        // The larger of this and 200 counts. With 330 the right edge goes to 100 + 330 = 430, and
        // a left drag ends at 400 - 330 = 70. With 150 the width is still held at 200.
        int least;
        Rect proposed;
        Rect result;
    };
    const Case cases[] = {
        {"right edge", WMSZ_RIGHT, 330, {100, 100, 350, 600}, {100, 100, 430, 600}},
        {"left edge", WMSZ_LEFT, 330, {150, 100, 400, 600}, {70, 100, 400, 600}},
        {"wide enough", WMSZ_RIGHT, 330, {100, 100, 440, 600}, {100, 100, 440, 600}},
        {"least below 200", WMSZ_RIGHT, 150, {100, 100, 250, 600}, {100, 100, 300, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RECT r{c.proposed.left, c.proposed.top, c.proposed.right, c.proposed.bottom};
        ClampMiniSizing(c.edge, r, c.least);
        EXPECT_TRUE(r == c.result) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

} // namespace
