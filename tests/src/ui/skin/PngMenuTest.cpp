#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "platform/Controls.h"
#include "platform/Menu.h"
#include "ui/skin/PngMenu.h"

namespace {

// Draws the item at the position into the canvas, at rows [top, top + 36), as the host's WM_DRAWITEM does.
void Draw(CPngMenu& menu, Canvas& canvas, int position, int top, UINT state) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = menu.GetMenuItemID(position);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    dis.hDC = canvas.dc()->GetSafeHdc();
    dis.rcItem = RECT{0, top, 120, top + 36};
    dis.itemData = menu.GetMenuItemData(static_cast<UINT>(position), MF_BYPOSITION);
    menu.DrawItem(&dis);
}

} // namespace

TEST(PngMenuTest, InsertByPositionWithRecords) {
    CPngMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    EXPECT_EQ(menu.InsertItem(0, MF_STRING, 8525, u"主界面"), 0); // by command: refused
    EXPECT_EQ(menu.GetMenuItemCount(), 0);
    ASSERT_EQ(menu.InsertItem(0, MF_BYPOSITION, 8525, u"主界面"), 1);
    ASSERT_EQ(menu.InsertItem(1, MF_BYPOSITION, 8528, u"退出"), 1);
    ASSERT_EQ(menu.InsertItem(1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr), 1);
    ASSERT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(menu.GetItemRecord(0)->strText, CString(u"主界面"));
    EXPECT_EQ(menu.GetItemRecord(1)->nKind, CPngMenu::kKindSeparator);
    EXPECT_EQ(menu.GetItemRecord(2)->nID, 8528);
    EXPECT_EQ(menu.GetMenuItemID(2), 8528u);
    // Every item is owner-drawn with its record as the item's data.
    EXPECT_EQ(menu.GetMenuItemData(2, MF_BYPOSITION), reinterpret_cast<ULONG_PTR>(menu.GetItemRecord(2)));
    EXPECT_NE(menu.GetMenuState(0, MF_BYPOSITION) & MF_OWNERDRAW, 0u);
    // Measuring: a separator is 16 x 2, other items keep what the host gave them.
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, 0, 120, 36, 0};
    menu.MeasureItem(&mis);
    EXPECT_EQ(mis.itemWidth, 16u);
    EXPECT_EQ(mis.itemHeight, 2u);
    mis = MEASUREITEMSTRUCT{ODT_MENU, 0, 8525, 120, 36, 0};
    menu.MeasureItem(&mis);
    EXPECT_EQ(mis.itemWidth, 120u);
    EXPECT_EQ(mis.itemHeight, 36u);
    menu.DestroyMenu();
    EXPECT_EQ(menu.GetItemRecord(0), nullptr);
}

// A menu copied with its sub-menu, checked and grayed items; the copied menu is destroyed.
TEST(PngMenuTest, LoadFromMenu) {
    CMenu source;
    ASSERT_TRUE(source.CreatePopupMenu());
    CMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    sub.AppendMenu(MF_STRING, 32860, u"简体中文");
    sub.AppendMenu(MF_STRING | MF_CHECKED, 32862, u"English");
    source.AppendMenu(MF_STRING, 8525, u"主界面");
    source.AppendMenu(MF_SEPARATOR);
    source.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), u"语言");
    source.AppendMenu(MF_STRING | MF_GRAYED, 8527, u"客户中心");
    const HMENU hSource = source.Detach();
    CPngMenu menu;
    ASSERT_TRUE(menu.LoadFromMenu(hSource));
    EXPECT_FALSE(IsMenu(hSource));
    ASSERT_EQ(menu.GetMenuItemCount(), 4);
    EXPECT_EQ(menu.GetItemRecord(1)->nKind, CPngMenu::kKindSeparator);
    tagPNGMENUITEM* popup = menu.GetItemRecord(2);
    ASSERT_EQ(popup->nKind, CPngMenu::kKindPopup);
    ASSERT_TRUE(popup->pSubMenu);
    EXPECT_EQ(popup->pSubMenu->GetMenuItemCount(), 2);
    EXPECT_EQ(popup->pSubMenu->GetItemRecord(1)->bChecked, 1);
    EXPECT_EQ(menu.GetSubMenuHandle(2), popup->pSubMenu->m_hMenu);
    EXPECT_NE(menu.GetMenuState(3, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_EQ(menu.m_pLastPopup, nullptr); // a command came after the popup
}

// The tray menu's look: a light frame, the grey icon column, the selected item's fill, a grayed item drawn
// white with grey text that stays so.
TEST(PngMenuTest, DrawItems) {
    CPngMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    const char16_t* texts[] = {u"主界面", u"客户中心", u"设置", u"退出"};
    const UINT ids[] = {8525, 8526, 8527, 8528};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(menu.InsertItem(static_cast<UINT>(i), MF_BYPOSITION, ids[i], texts[i]), 1);
    menu.m_pFirstItem = menu.GetItemRecord(0);
    menu.m_pLastItem = menu.GetItemRecord(3);
    Canvas canvas(124, 4 * 36 + 2, RGB(255, 255, 255));
    Draw(menu, canvas, 0, 0, 0);
    Draw(menu, canvas, 1, 36, ODS_SELECTED);
    Draw(menu, canvas, 2, 72, ODS_GRAYED);
    Draw(menu, canvas, 3, 108, 0);
    EXPECT_EQ(canvas.at(20, 18), RGB(230, 230, 230));      // icon column of a normal item
    EXPECT_EQ(canvas.at(20, 36 + 18), RGB(218, 231, 239)); // selected fill
    EXPECT_EQ(canvas.at(20, 72 + 18), RGB(255, 255, 255)); // grayed: white
    EXPECT_EQ(menu.GetItemRecord(2)->bEnabled, 0);
    EXPECT_EQ(canvas.at(90, 35), RGB(230, 230, 230)); // the line under a normal item
    // Drawn again without the grayed state, the item keeps its disabled look.
    Draw(menu, canvas, 2, 72, 0);
    EXPECT_EQ(canvas.at(20, 72 + 18), RGB(255, 255, 255));
    bool grey = false;
    for (int x = 46; x < 110 && !grey; ++x)
        for (int y = 72 + 6; y < 72 + 30 && !grey; ++y)
            grey = canvas.at(x, y) == RGB(128, 128, 128);
    EXPECT_TRUE(grey);
    EXPECT_FALSE(canvas.save("skin2_png_menu").empty());
}
