/*
 * Drives a CPngButtonEx, and the CPngCheckBox variant, with window messages and checks the state
 * flags, the image index, the drawn pixels and what the parent hears. A fresh parent window is
 * made for each test and records the messages it gets. The tests pump the message queue before
 * counting clicks or reading pixels, since a result read earlier could miss a notification or a
 * repaint. Most input goes straight to the control in client coordinates; one test moves the
 * simulated mouse on the screen instead.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "SkinTestSupport.h"
#include "SkinWndSupport.h"
#include "core/ColorManager.h"
#include "ui/skin/PngButtonEx.h"

namespace {

constexpr UINT kClick = WM_USER + 900;
constexpr UINT kButtonId = 4711;

class PngButtonExTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterResourceImages();
        ASSERT_TRUE(parent.CreatePopup(CRect(100, 100, 300, 200)));
    }
    // The image source is set through a free function, so it would outlast the fixture if it were
    // not cleared here.
    void TearDown() override { SetImageResourceSource(nullptr); }

    // Both points are in w's client coordinates. The messages are sent to w itself, so it sees the
    // move and the release even when `up` lies outside it.
    void Click(CWnd& w, CPoint down, CPoint up) {
        w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(down.x, down.y));
        w.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(up.x, up.y));
        w.SendMessage(WM_LBUTTONUP, 0, PointParam(up.x, up.y));
        PumpFor(20);
    }
    // As a fixture member it outlives the buttons, which are locals of the test bodies.
    ParentWnd parent;
};

TEST_F(PngButtonExTest, ClickInsideTogglesAndTellsOnce) {
    CPngButtonEx button;
    ASSERT_TRUE(button.Create(u"OK", CRect(10, 10, 83, 32), &parent, kButtonId, kClick));
    Click(button, CPoint(5, 5), CPoint(6, 6));
    ASSERT_EQ(parent.Count(kClick), 1);
    EXPECT_EQ(parent.received[0].wParam, static_cast<WPARAM>(kButtonId));
    EXPECT_EQ(parent.received[0].lParam, 0);
    EXPECT_TRUE(button.m_bChecked);
    EXPECT_FALSE(button.m_bPressed);
    // A capture still held after the release would keep sending mouse input to the button.
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(PngButtonExTest, ReleaseOutsideChangesNothing) {
    CPngButtonEx button;
    ASSERT_TRUE(button.Create(u"OK", CRect(10, 10, 83, 32), &parent, kButtonId, kClick));
    // The button is 83 - 10 = 73 pixels wide, so x = 120 is past its right edge.
    Click(button, CPoint(5, 5), CPoint(120, 5));
    EXPECT_EQ(parent.Count(kClick), 0);
    EXPECT_FALSE(button.m_bChecked);
    EXPECT_FALSE(button.m_bPressed);
    EXPECT_FALSE(button.m_bHover);
    // Out and back in before the release: one click.
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(5, 5));
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(-20, 5));
    button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, PointParam(7, 7));
    button.SendMessage(WM_LBUTTONUP, 0, PointParam(7, 7));
    PumpFor(20);
    EXPECT_EQ(parent.Count(kClick), 1);
    EXPECT_TRUE(button.m_bChecked);
}

TEST_F(PngButtonExTest, HoverPressAndDisabledStates) {
    CPngButtonEx button;
    ASSERT_TRUE(button.Create(u"OK", CRect(10, 10, 83, 32), &parent, kButtonId, kClick));
    EXPECT_EQ(button.GetImageState(), 0);
    button.SendMessage(WM_MOUSEMOVE, 0, PointParam(3, 3));
    EXPECT_TRUE(button.m_bHover);
    EXPECT_EQ(button.GetImageState(), 2);
    button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(3, 3));
    // Pressed wins over hover: the mouse has not moved, yet the index goes from 2 to 1.
    EXPECT_EQ(button.GetImageState(), 1);
    button.SendMessage(WM_LBUTTONUP, 0, PointParam(3, 3));
    button.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_FALSE(button.m_bHover);
    EXPECT_EQ(button.GetImageState(), 0);

    button.m_bCheckMode = TRUE; // checked by the click above
    // Outside check mode the same checked button gave 0 just above; in check mode it shows the
    // pressed image.
    EXPECT_EQ(button.GetImageState(), 1);
    button.m_bCheckMode = FALSE;

    button.EnableButton(FALSE);
    EXPECT_EQ(button.GetImageState(), 3);
    // The click made earlier in this test may still be queued. It has to arrive before the list is
    // cleared, or the count of 0 below would fail.
    PumpFor(20);
    parent.received.clear();
    Click(button, CPoint(3, 3), CPoint(3, 3));
    EXPECT_EQ(parent.Count(kClick), 0);
    EXPECT_FALSE(button.m_bPressed);
    button.SendMessage(WM_MOUSEMOVE, 0, PointParam(3, 3));
    EXPECT_FALSE(button.m_bHover);
    button.EnableButton(TRUE);
    EXPECT_EQ(button.GetImageState(), 0);
}

TEST_F(PngButtonExTest, CheckBoxFlipsOnlyOnACompletedClick) {
    CPngCheckBox box;
    ASSERT_TRUE(box.Create(u"box", CRect(10, 10, 110, 40), &parent, kButtonId + 1, kClick));
    box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(5, 5));
    EXPECT_FALSE(box.m_bBoxChecked); // not on the press
    box.SendMessage(WM_LBUTTONUP, 0, PointParam(5, 5));
    PumpFor(20);
    EXPECT_TRUE(box.m_bBoxChecked);
    EXPECT_EQ(parent.Count(kClick), 1);
    EXPECT_EQ(parent.received[0].wParam, static_cast<WPARAM>(kButtonId + 1));
    // The box is 100 pixels wide, so x = 200 is outside: the check and the count stay as they
    // were.
    Click(box, CPoint(5, 5), CPoint(200, 5));
    EXPECT_TRUE(box.m_bBoxChecked);
    EXPECT_EQ(parent.Count(kClick), 1);
}

TEST_F(PngButtonExTest, SwatchShowsOnlyTheColour) {
    parent.fill = RGB(0, 0, 0);
    CPngButtonEx button;
    ASSERT_TRUE(button.Create(u"text", CRect(0, 0, 40, 20), &parent, kButtonId, kClick));
    button.m_bSwatch = TRUE;
    button.m_clrSwatch = RGB(10, 200, 30);
    button.m_Image.SetImage(645u, 3);
    button.Invalidate();
    PumpFor(20);
    // The button sits at the parent's origin, so parent and button coordinates agree. The samples
    // put the swatch's left edge between x = 2 and 3 and its right edge between 24 and 25.
    EXPECT_EQ(WindowPixel(parent, 3, 3), RGB(10, 200, 30));
    EXPECT_EQ(WindowPixel(parent, 24, 16), RGB(10, 200, 30));
    EXPECT_EQ(WindowPixel(parent, 25, 10), RGB(16, 23, 23)); // right 12 pixels: background
    EXPECT_EQ(WindowPixel(parent, 2, 10), RGB(16, 23, 23));
}

TEST_F(PngButtonExTest, EnablingUnderTheCursorBringsHoverBack) {
    CPngButtonEx button;
    ASSERT_TRUE(button.Create(u"OK", CRect(10, 10, 83, 32), &parent, kButtonId, kClick));
    PumpFor(20);
    CPoint pt(20, 10);
    // Simulated input takes screen coordinates, unlike the messages sent directly.
    button.ClientToScreen(&pt);
    ASSERT_TRUE(SimulateMouseInput(WM_MOUSEMOVE, pt));
    PumpFor(20);
    ASSERT_EQ(button.GetImageState(), 2);
    button.EnableButton(FALSE);
    EXPECT_EQ(button.GetImageState(), 3);
    button.m_bHover = FALSE; // as after the leave a disabled button may have seen
    button.EnableButton(TRUE);
    PumpFor(20); // the posted mouse move, no real one
    EXPECT_EQ(button.GetImageState(), 2);
}

TEST_F(PngButtonExTest, TooltipNeedsAWindow) {
    CPngButtonEx button;
    EXPECT_FALSE(button.SetTooltip(u"tip", 500));
    ASSERT_TRUE(button.Create(u"OK", CRect(10, 10, 83, 32), &parent, kButtonId, kClick));
    EXPECT_TRUE(button.SetTooltip(u"tip", 500));
    ASSERT_NE(button.m_ToolTip.m_hWnd, nullptr);
    EXPECT_TRUE(button.SetTooltip(u"other", 300));
    // The second call replaces the first tip instead of adding another tool.
    EXPECT_EQ(button.m_ToolTip.GetToolCount(), 1);
}

TEST_F(PngButtonExTest, CharacterSpacingWidensTheText) {
    // The same text with and without spacing: the spaced one reaches further out from the centre.
    auto inkedWidth = [&](int spacing) {
        CPngButtonEx button;
        EXPECT_TRUE(button.Create(u"OKOK", CRect(0, 0, 120, 30), &parent, kButtonId, kClick));
        button.m_nCharSpacing = spacing;
        button.m_clrText = RGB(255, 255, 255);
        button.Invalidate();
        PumpFor(20);
        // Starting values for an empty scan: with no ink the result is -1 - 120 = -121, which the
        // check for more than 10 rejects.
        int left = 120, right = -1;
        for (int x = 0; x < 120; ++x)
            for (int y = 0; y < 30; ++y)
                if (WindowPixel(parent, x, y) != RGB(16, 23, 23)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return right - left;
    };
    const int plain = inkedWidth(0);
    EXPECT_GT(plain, 10);
    // Four characters have three gaps, so a spacing of 6 adds about 18 pixels; asking for 15
    // leaves room for glyph edges.
    EXPECT_GE(inkedWidth(6), plain + 15);
}

} // namespace
