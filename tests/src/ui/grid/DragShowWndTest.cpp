// The column-drag window: the start box, following the pointer, the picture it carries, and the end.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/DC.h"
#include "platform/Messages.h"
#include "platform/wnd/SyntheticInput.h"
#include "ui/grid/DragShowWnd.h"
#include "support/Pump.h"

namespace {

class Owner : public CWnd {};

class DragShowWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner.CreateEx(0, nullptr, u"owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(drag.Create(&owner));
    }
    // Puts the window in the state of a pressed button without mouse input. The press point and
    // the last point start equal, and the grab offset is where the pointer holds the window.
    void Arm(int x, int y, int grabX, int grabY) {
        drag.m_bPressed = TRUE;
        drag.m_nPressX = drag.m_nLastX = x;
        drag.m_nPressY = drag.m_nLastY = y;
        drag.m_nGrabX = grabX;
        drag.m_nGrabY = grabY;
    }
    // Declared before the drag window, so it is destroyed after the window it owns.
    Owner owner;
    CDragShowWnd drag;
};

TEST_F(DragShowWndTest, CreatedHiddenAsALayeredPopUp) {
    EXPECT_FALSE(drag.IsWindowVisible());
    EXPECT_TRUE(drag.GetExStyle() & WS_EX_LAYERED);
    // The top style byte is WS_POPUP, WS_CLIPSIBLINGS and WS_CLIPCHILDREN; WS_VISIBLE would show
    // up in it too.
    EXPECT_EQ(drag.GetStyle() & 0xFF000000u, 0x86000000u);
    EXPECT_EQ(drag.GetOwner(), &owner);
}

TEST_F(DragShowWndTest, StartsOnlyPastFivePixelsThenFollows) {
    EXPECT_FALSE(drag.DragTo(100, 100)); // not armed
    Arm(100, 50, 10, 4);
    // The corner is the press point less the grab offset: 100 - 10 = 90 and 50 - 4 = 46.
    drag.MoveTo(CRect(90, 46, 160, 70));
    EXPECT_FALSE(drag.IsWindowVisible());
    EXPECT_FALSE(drag.DragTo(105, 55)); // exactly 5 both ways: still a click
    EXPECT_FALSE(drag.m_bStarted);
    // Six pixels along one axis are enough, even with no movement on the other.
    EXPECT_TRUE(drag.DragTo(106, 50));
    EXPECT_TRUE(drag.m_bStarted);
    EXPECT_TRUE(drag.m_bFirstMove);
    EXPECT_FALSE(drag.IsWindowVisible()); // the first move only starts the drag
    EXPECT_TRUE(drag.DragTo(140, 50));
    EXPECT_FALSE(drag.m_bFirstMove);
    EXPECT_TRUE(drag.IsWindowVisible());
    CRect rc;
    drag.GetWindowRect(&rc);
    // The pointer at (140, 50) less the grab offset (10, 4) gives the corner (130, 46); the size
    // stays 70 by 24.
    EXPECT_EQ(rc, CRect(130, 46, 200, 70));
    EXPECT_EQ(drag.m_nLastX, 140);
    EXPECT_TRUE(drag.DragTo(142, 51)); // within 3 pixels: not remembered
    EXPECT_EQ(drag.m_nLastX, 140);
    drag.EndDrag(0, 0, nullptr);
    EXPECT_FALSE(drag.IsWindowVisible());
    EXPECT_FALSE(drag.m_bPressed);
    EXPECT_FALSE(drag.m_bStarted);
    // EndDrag cleared the pressed flag, so even a long move is refused until the window is armed
    // again.
    EXPECT_FALSE(drag.DragTo(200, 200));
}

TEST_F(DragShowWndTest, CarriesThePictureItIsGiven) {
    drag.MoveTo(CRect(20, 20, 60, 40));
    CDC mem;
    CBitmap bitmap;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&mem, 100, 100));
    CBitmap* old = mem.SelectObject(&bitmap);
    mem.FillSolidRect(0, 0, 100, 100, RGB(0, 0, 0));
    // The coloured block fills exactly the rectangle passed to SetImage, so a wrong source offset
    // would bring black into the picture.
    mem.FillSolidRect(10, 10, 40, 20, RGB(200, 30, 60));
    EXPECT_EQ(drag.SetImage(&mem, CRect(10, 10, 50, 30)), 1);
    CDC empty;
    EXPECT_EQ(drag.SetImage(&empty, CRect(0, 0, 1, 1)), 0); // no DC: the picture stays
    // The bitmap is destroyed before the DC, being declared after it, so it must be selected out
    // first.
    mem.SelectObject(old);
    Arm(0, 0, 0, 0);
    // The first call passes the five-pixel limit and only starts the drag; the second one shows
    // the window.
    drag.DragTo(30, 30);
    drag.DragTo(30, 30);
    PumpFor(20);
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(CaptureWindowPixels(drag.m_hWnd, pixels, width, height));
    ASSERT_EQ(width, 40);
    ASSERT_EQ(height, 20);
    // The window shows the picture at alpha 178 over what lies below (white here).
    const std::uint32_t p = pixels[10 * width + 20];
    // For red, (200 * 178 + 255 * 77) / 255 gives 216; green 30 gives 97 and blue 60 gives 118.
    // The tolerance of 4 leaves room for rounding in the real blend.
    auto blend = [](int c) { return (c * 178 + 255 * (255 - 178)) / 255; };
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), blend(200), 4);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), blend(30), 4);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), blend(60), 4);
}

} // namespace
