#include <gtest/gtest.h>

#include "SkinWndSupport.h"
#include "platform/Desktop.h"
#include "platform/Resources.h"
#include "platform/wnd/Cursor.h"
#include "ui/skin/XInfoTip.h"

namespace {

class XInfoTipTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterResourceImages();
        ASSERT_TRUE(owner.CreatePopup(CRect(0, 0, 50, 50)));
        ASSERT_TRUE(tip.Create(&owner));
        tip.SetFont(&font);
        font.CreateStockObject(DEFAULT_GUI_FONT);
    }
    ParentWnd owner;
    CXInfoTip tip;
    CFont font;
};

} // namespace

// The body is the text grown by 12 and 10 on each side; the window adds 25 for the pointer, whose tip ends
// on the point.
TEST_F(XInfoTipTest, ShapeAndPlace) {
    tip.m_strText = u"保证金不足";
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* pOld = dc.SelectObject(&font);
    CRect text(0, 0, 0, 0);
    dc.DrawText(tip.m_strText, &text, DT_CALCRECT);
    dc.SelectObject(pOld);
    const CSize body = tip.GetBodySize();
    EXPECT_EQ(body.cx, text.Width() + 24);
    EXPECT_EQ(body.cy, text.Height() + 20);

    SetCursorPos(600, 400);
    tip.m_nShowDelay = 10;
    tip.Show(tip.m_strText, POINT{600, 400});
    PumpFor(100);
    ASSERT_TRUE(tip.IsWindowVisible());
    CRect rc;
    tip.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), body.cx);
    EXPECT_EQ(rc.Height(), body.cy + 25);
    // The pointer's tip (W - 12, H + 15) in window coordinates is the point.
    EXPECT_EQ(rc.left + body.cx - 12, 600);
    EXPECT_EQ(rc.top + body.cy + 15, 400);
    SaveWindow(tip, "skin2_info_tip");
    // A cursor that moves one pixel hides it at the next poll.
    SetCursorPos(601, 400);
    PumpFor(700);
    EXPECT_FALSE(tip.IsWindowVisible());
}

// An icon of 32 x 32 (hot spot 16, 16): the body widens by 37 and is at least 32 high.
TEST_F(XInfoTipTest, Icon) {
    tip.m_strText = u"i";
    const CSize plain = tip.GetBodySize();
    tip.SetIcon(LoadIconResource(1598));
    EXPECT_EQ(tip.m_nIconWidth, 32);
    EXPECT_EQ(tip.m_nIconHeight, 32);
    const CSize withIcon = tip.GetBodySize();
    EXPECT_EQ(withIcon.cx, plain.cx + 37);
    EXPECT_GE(withIcon.cy, 32);
    tip.m_strText = u"当前账户保证金比例过低\n请及时追加保证金";
    SetCursorPos(500, 300);
    tip.m_nShowDelay = 10;
    tip.Show(tip.m_strText, POINT{500, 300});
    PumpFor(100);
    EXPECT_TRUE(tip.IsWindowVisible());
    EXPECT_FALSE(SaveWindow(tip, "skin2_info_tip_icon").empty());
    tip.SetIcon(nullptr);
    EXPECT_EQ(tip.m_nIconWidth, 0);
}
