// The drag window of quote rows and tiles: the start box, the glide's speed and fade, the drop on a target,
// the glide back and the cancel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quotes/DragCellMoveWnd.h"
#include "support/Pump.h"
#include "ui/grid/DragMoveCellHander.h"

namespace {

// Adds nothing to CWnd but a distinct dynamic type, which is what IsTarget tests for.
class TargetWnd : public CWnd {};

// The cast gives null for a plain CWnd and for a null pointer, so both count as no target.
bool IsTarget(CWnd* pWnd) {
    return dynamic_cast<TargetWnd*>(pWnd) != nullptr;
}

// Only DropCell matters here: it keeps the handles in call order, so a test can check both how
// often a drop came and on which window. The other overrides return fixed values to satisfy the
// interface.
class DropRecorder : public IDragMoveCellHander {
public:
    int BeginCellDrag(int, int, int, int) override { return 1; }
    int UpdateCellDrag(int, int, int, int, int, int) override { return 1; }
    int MoveCellDrag(int, int, int) override { return 1; }
    int IsCellDragging() override { return 0; }
    int DropCell(HWND hTarget) override {
        drops.push_back(hTarget);
        return 1;
    }
    std::vector<HWND> drops;
};

class DragCellMoveWndTest : public ::testing::Test {
protected:
    // The owner comes first because the two children and the drag window are created on it. The
    // client point (400, 200) lies inside target and (100, 350) inside other; the release tests
    // rely on these places.
    void SetUp() override {
        ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
        ASSERT_TRUE(target.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(300, 100, 500, 300), &owner, 7));
        ASSERT_TRUE(other.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 300, 200, 400), &owner, 8));
        ASSERT_TRUE(drag.Create(&owner));
        drag.AddTargetClass(&IsTarget, 1);
        drag.m_pMainView = &owner;
        drag.m_pHandler = &recorder;
    }
    // Destroying the owner takes its two child windows with it, so only the drag window needs a
    // call of its own.
    void TearDown() override {
        drag.DestroyWindow();
        owner.DestroyWindow();
    }
    // A press at (x, y) on a 100 x 30 row whose top-left is (x - 10, y - 5).
    void Press(int x, int y) {
        drag.m_nPressX = drag.m_nLastX = x;
        drag.m_nPressY = drag.m_nLastY = y;
        drag.m_nGrabX = 10;
        drag.m_nGrabY = 5;
        drag.m_bPressed = TRUE;
        // Press(100, 100) gives the box 90, 95, 190, 125.
        drag.m_rcDrag.SetRect(x - 10, y - 5, x + 90, y + 25);
        drag.Reset();
    }
    // The drag window is placed in screen coordinates, so points chosen inside the owner are
    // converted before they are passed on.
    CPoint Screen(int x, int y) {
        CPoint pt(x, y);
        owner.ClientToScreen(&pt);
        return pt;
    }
    CRect WindowRect() {
        CRect rc;
        drag.GetWindowRect(&rc);
        return rc;
    }
    // Glide ticks until the timer stops (at most 100).
    int GlideToTheEnd() {
        int ticks = 0;
        // The ticks are sent directly, so the glide does not wait for real time. The limit of 100
        // keeps a glide that never stops its timer from hanging the test.
        while (IsTimerRunning(drag.m_hWnd, CDragCellMoveWnd::kGlideTimer) && ticks < 100) {
            drag.SendMessage(WM_TIMER, CDragCellMoveWnd::kGlideTimer, 0);
            ++ticks;
        }
        return ticks;
    }

    CWnd owner;
    TargetWnd target;
    CWnd other;
    CDragCellMoveWnd drag;
    DropRecorder recorder;
};

TEST_F(DragCellMoveWndTest, TheDragStartsBeyondFivePixels) {
    struct Case {
        int dx, dy;
        BOOL starts;
    };
    // The limit holds for each axis on its own: (5, 5) does not start the drag although it is
    // about 7 pixels away, while (6, 0) does.
    const Case cases[] = {{5, 5, FALSE}, {-5, 0, FALSE}, {6, 0, TRUE}, {0, -6, TRUE}, {6, 6, TRUE}};
    for (const Case& c : cases) {
        Press(100, 100);
        EXPECT_EQ(drag.DragTo(100 + c.dx, 100 + c.dy), c.starts) << c.dx << "," << c.dy;
        EXPECT_EQ(drag.m_bStarted, c.starts);
        EXPECT_EQ(drag.m_bFirstMove, c.starts);
        EXPECT_FALSE(drag.IsWindowVisible()); // the window shows from the next move on
        drag.EndDrag(1, 0, 0);
    }
    // Not pressed: nothing.
    EXPECT_FALSE(drag.DragTo(300, 300));

    // Started: the window follows the pointer less the grab offset.
    Press(100, 100);
    // This move only leaves the start box; the next one shows the window. With the grab offset of
    // 10 and 5, the pointer at (150, 140) puts the corner at (140, 135).
    drag.DragTo(120, 100);
    EXPECT_TRUE(drag.DragTo(150, 140));
    EXPECT_FALSE(drag.m_bFirstMove);
    EXPECT_TRUE(drag.IsWindowVisible());
    EXPECT_EQ(WindowRect(), CRect(140, 135, 240, 165));
}

TEST_F(DragCellMoveWndTest, AFiftyPixelGlideStartsAtTenPixelsAndFadesBySevenPercent) {
    drag.SetWindowPos(nullptr, 100, 100, 100, 30, SWP_NOZORDER | SWP_SHOWWINDOW);
    drag.FlyTo(CPoint(150, 100));
    EXPECT_EQ(drag.m_nGlideX, 10);
    EXPECT_EQ(drag.m_nGlideY, 0);
    EXPECT_EQ(drag.m_nFadeStep, 7);
    ASSERT_TRUE(IsTimerRunning(drag.m_hWnd, CDragCellMoveWnd::kGlideTimer));
    struct Tick {
        int left;
        int alpha;
    };
    // The step shrinks by one each tick: 100 + 10 = 110, + 9 = 119, + 8 = 127, + 7 = 134. The
    // alpha falls by 18 from one tick to the next.
    const Tick ticks[] = {{110, 178}, {119, 160}, {127, 142}, {134, 124}};
    for (const Tick& t : ticks) {
        drag.SendMessage(WM_TIMER, CDragCellMoveWnd::kGlideTimer, 0);
        EXPECT_EQ(WindowRect().left, t.left);
        EXPECT_EQ(drag.m_nAlpha, t.alpha);
    }
    GlideToTheEnd();
    EXPECT_EQ(WindowRect().left, 155); // 10 + 9 + ... + 1
    EXPECT_FALSE(drag.IsWindowVisible());
    // The alpha must be back at its full value once the window is hidden, or the next drag would
    // start out faded.
    EXPECT_EQ(drag.m_nAlpha, CDragCellMoveWnd::kAlpha);
    EXPECT_TRUE(recorder.drops.empty()); // no target
}

TEST_F(DragCellMoveWndTest, AReleaseOverATargetGlidesToItsCentreAndDrops) {
    const CPoint press = Screen(50, 50);
    Press(press.x, press.y);
    drag.DragTo(press.x + 20, press.y);
    drag.DragTo(press.x + 40, press.y + 10);
    const CPoint release = Screen(400, 200); // inside the target
    drag.DragTo(release.x, release.y);
    drag.EndDrag(0, release.x, release.y);
    // Checked before the glide runs, because the target is cleared again by the time the glide has
    // ended.
    EXPECT_EQ(drag.m_hTarget, target.m_hWnd);
    EXPECT_FALSE(drag.m_bPressed);
    GlideToTheEnd();
    ASSERT_EQ(recorder.drops.size(), 1u);
    EXPECT_EQ(recorder.drops[0], target.m_hWnd);
    EXPECT_FALSE(drag.IsWindowVisible());
    EXPECT_EQ(drag.m_hTarget, nullptr);
}

TEST_F(DragCellMoveWndTest, AReleaseElsewhereGlidesBackAndACancelHidesAtOnce) {
    const CPoint press = Screen(50, 50);
    Press(press.x, press.y);
    drag.DragTo(press.x + 20, press.y);
    const CPoint release = Screen(100, 350); // over a window of another class
    drag.DragTo(release.x, release.y);
    drag.EndDrag(0, release.x, release.y);
    EXPECT_EQ(drag.m_hTarget, nullptr);
    // The glide heads back to the row's place: the pointer's start less the grab offset.
    EXPECT_LT(drag.m_nGlideX, 0);
    // In client coordinates the window goes from (90, 345), the release less the grab offset, back
    // to (40, 45), so both steps are negative.
    EXPECT_LT(drag.m_nGlideY, 0);
    GlideToTheEnd();
    EXPECT_TRUE(recorder.drops.empty());

    Press(press.x, press.y);
    drag.DragTo(press.x + 20, press.y);
    drag.DragTo(release.x, release.y);
    EXPECT_TRUE(drag.IsWindowVisible());
    // A first argument of 1 cancels: the window is hidden at once and no glide timer is left
    // running, unlike the release with 0 above.
    drag.EndDrag(1, release.x, release.y);
    EXPECT_FALSE(drag.IsWindowVisible());
    EXPECT_FALSE(IsTimerRunning(drag.m_hWnd, CDragCellMoveWnd::kGlideTimer));

    // A press and release inside the start box: nothing shows, nothing glides.
    Press(press.x, press.y);
    drag.DragTo(press.x + 3, press.y + 3);
    drag.EndDrag(0, press.x + 3, press.y + 3);
    EXPECT_FALSE(drag.IsWindowVisible());
    EXPECT_FALSE(IsTimerRunning(drag.m_hWnd, CDragCellMoveWnd::kGlideTimer));
}

} // namespace
