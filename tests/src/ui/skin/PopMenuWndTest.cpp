#include <gtest/gtest.h>

#include "SkinWndSupport.h"
#include "platform/Controls.h"
#include "platform/WindowDC.h"
#include "ui/skin/PopMenuWnd.h"

namespace {

constexpr UINT kChosen = WM_USER + 105;

// A window that counts the presses it gets (the anchor button, or anything under the menu).
class ClickTarget : public CWnd {
public:
    int presses = 0;
    void OnLButtonDown(UINT, CPoint) override { ++presses; }
    void OnRButtonDown(UINT, CPoint) override { ++presses; }
    void OnPaint() override {
        CPaintDC dc(this);
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(120, 160, 200));
    }
};

class PopMenuWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.CreatePopup(CRect(100, 100, 400, 300)));
        ASSERT_TRUE(anchor.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 30), &parent, 11));
        ASSERT_TRUE(other.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(200, 150, 280, 190), &parent, 12));
        ASSERT_TRUE(menu.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 10, 10), &parent, 100003));
        menu.m_clrBackground = RGB(255, 255, 255);
        menu.m_clrHot = RGB(237, 237, 237);
        menu.m_clrText = RGB(85, 85, 85);
        menu.m_clrFrame = RGB(140, 204, 199);
        menu.m_pOwner = &parent;
        menu.m_nNotifyMessage = kChosen;
        menu.AddItem(u"简体", 0, nullptr);
        menu.AddItem(u"繁體", 0, nullptr);
        menu.AddItem(u"English", 0, nullptr);
        CRect rc(10, 10, 60, 30);
        parent.ClientToScreen(&rc);
        menu.m_rcAnchor = rc;
    }
    void Open() {
        menu.ShowMenu(TRUE, 10, 30);
        menu.m_nHotItem = 0; // as the owner leaves it: the first item
    }
    void Key(UINT vk) { menu.SendMessage(WM_KEYDOWN, vk, 0); }
    // A press in the menu's client coordinates (the menu holds the mouse while it is open).
    void Press(UINT message, int x, int y) { menu.SendMessage(message, MK_LBUTTON, PointParam(x, y)); }
    int Chosen(WPARAM* last = nullptr) {
        PumpFor(10);
        if (last && !parent.received.empty())
            *last = parent.received.back().wParam;
        return parent.Count(kChosen);
    }
    ParentWnd parent;
    ClickTarget anchor;
    ClickTarget other;
    CPopMenuWnd menu;
};

} // namespace

TEST_F(PopMenuWndTest, ItemsAndSize) {
    const auto& items = menu.GetItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].rect.top, 2 + 26);
    EXPECT_EQ(items[1].rect.bottom, 2 + 52);
    EXPECT_EQ(items[1].rect.right, 74);
    CRect rc;
    menu.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 75);
    EXPECT_EQ(rc.Height(), 3 * 26 + 4);
}

// Enter with the mouse never over the menu chooses the first item; the arrows wrap both ways.
TEST_F(PopMenuWndTest, ChosenByKeys) {
    Open();
    EXPECT_EQ(CPopMenuWnd::GetOpenMenu(), &menu);
    EXPECT_EQ(CWnd::GetFocus(), &menu);
    EXPECT_EQ(menu.SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
    Key(VK_UP);
    EXPECT_EQ(menu.GetHotItem(), 2);
    Key(VK_DOWN);
    EXPECT_EQ(menu.GetHotItem(), 0);
    Key(VK_DOWN);
    Key(VK_RETURN);
    WPARAM last = 99;
    EXPECT_EQ(Chosen(&last), 1);
    EXPECT_EQ(last, 1u);
    EXPECT_FALSE(menu.IsWindowVisible());
    EXPECT_EQ(CPopMenuWnd::GetOpenMenu(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    Open();
    Key(VK_RETURN);
    EXPECT_EQ(Chosen(&last), 2);
    EXPECT_EQ(last, 0u);
}

// A click on an item posts its index once and closes the menu; a release over the frame posts -1.
TEST_F(PopMenuWndTest, ChosenByClick) {
    Open();
    menu.SendMessage(WM_MOUSEMOVE, 0, PointParam(20, 2 + 26 * 2 + 5));
    EXPECT_EQ(menu.GetHotItem(), 2);
    Press(WM_LBUTTONDOWN, 20, 2 + 26 * 2 + 5);
    menu.SendMessage(WM_LBUTTONUP, 0, PointParam(20, 2 + 26 * 2 + 5));
    WPARAM last = 99;
    EXPECT_EQ(Chosen(&last), 1);
    EXPECT_EQ(last, 2u);
    EXPECT_FALSE(menu.IsWindowVisible());
    Open();
    menu.SendMessage(WM_MOUSEMOVE, 0, PointParam(1, 1));
    menu.SendMessage(WM_LBUTTONUP, 0, PointParam(1, 1));
    EXPECT_EQ(Chosen(&last), 2);
    EXPECT_EQ(static_cast<int>(last), -1);
}

// Clicks outside: a left or right press anywhere but the anchor closes the menu and still reaches the window
// under it; the anchor's press is the anchor's, which leaves the toggling to the owner.
TEST_F(PopMenuWndTest, OutsideClicksCloseIt) {
    Open();
    // The anchor: (10, 10)-(60, 30) of the parent, the menu at (10, 30): anchor pixel (20, 20) is (10, -10).
    Press(WM_LBUTTONDOWN, 10, -10);
    EXPECT_TRUE(menu.IsWindowVisible());
    EXPECT_EQ(anchor.presses, 1);
    // Moving back over the menu takes the mouse again.
    menu.SendMessage(WM_MOUSEMOVE, 0, PointParam(20, 20));
    EXPECT_EQ(CWnd::GetCapture(), &menu);
    // Elsewhere: closed, nothing chosen, and the window under the mouse gets its press.
    Press(WM_RBUTTONDOWN, 200, 140);
    EXPECT_FALSE(menu.IsWindowVisible());
    EXPECT_EQ(other.presses, 1);
    EXPECT_EQ(Chosen(), 0);
    Open();
    Press(WM_LBUTTONDOWN, 250, 250);
    EXPECT_FALSE(menu.IsWindowVisible());
    EXPECT_EQ(Chosen(), 0);
    // A mouse leaving the menu clears the hot item.
    Open();
    menu.SendMessage(WM_MOUSEMOVE, 0, PointParam(20, 10));
    menu.SendMessage(WM_MOUSEMOVE, 0, PointParam(200, 10));
    EXPECT_EQ(menu.GetHotItem(), -1);
    menu.ShowMenu(FALSE, 0, 0);
}

TEST_F(PopMenuWndTest, Picture) {
    SnapshotSheet sheet(2);
    Open();
    sheet.Add(parent);
    // The hot item's row takes the hot colour to the right of its text, the others the background; the menu
    // is framed.
    CRect rc;
    menu.GetClientRect(&rc);
    const int right = rc.right - 5;
    const int row0 = 2 + 13, row1 = 2 + 26 + 13;
    EXPECT_EQ(WindowPixel(menu, right, row0), menu.m_clrHot);
    EXPECT_EQ(WindowPixel(menu, right, row1), menu.m_clrBackground);
    EXPECT_EQ(WindowPixel(menu, 0, row1), menu.m_clrFrame);
    menu.SendMessage(WM_MOUSEMOVE, 0, PointParam(20, 2 + 26 + 5));
    sheet.Add(parent);
    EXPECT_EQ(WindowPixel(menu, right, row0), menu.m_clrBackground);
    EXPECT_EQ(WindowPixel(menu, right, row1), menu.m_clrHot);
    menu.ShowMenu(FALSE, 0, 0);
    EXPECT_FALSE(sheet.Save("skin2_pop_menu").empty());
}
