#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "SkinWndSupport.h"
#include "ui/skin/CustomListCtrl.h"

namespace {

void DrawRow(CCustomListCtrl& list, Canvas& canvas, int row, int top) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTVIEW;
    dis.itemID = static_cast<UINT>(row);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hDC = canvas.dc()->GetSafeHdc();
    dis.rcItem = RECT{0, top, 240, top + 20};
    list.DrawItem(&dis);
}

} // namespace

TEST(CustomListCtrlTest, StripedRowsAndSelection) {
    ParentWnd parent;
    ASSERT_TRUE(parent.CreatePopup(CRect(0, 0, 260, 120)));
    CCustomListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS,
                            CRect(0, 0, 250, 110), &parent, 7));
    list.InsertColumn(0, u"代码", LVCFMT_LEFT, 80);
    list.InsertColumn(1, u"名称", LVCFMT_LEFT, 120);
    const char16_t* rows[][2] = {{u"XAUUSD", u"现货黄金"}, {u"XAGUSD", u"现货白银"}, {u"", u""}};
    for (int i = 0; i < 3; ++i) {
        list.InsertItem(i, rows[i][0]);
        list.SetItemText(i, 1, rows[i][1]);
    }
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    RECT icon{};
    RECT label{};
    ASSERT_TRUE(list.GetCellRects(RECT{0, 0, 240, 20}, 1, icon, label));
    EXPECT_EQ(label.left, 80);
    EXPECT_EQ(label.right, 200);
    EXPECT_FALSE(list.GetCellRects(RECT{0, 0, 240, 20}, 2, icon, label));

    Canvas canvas(240, 60, RGB(0, 0, 0));
    DrawRow(list, canvas, 0, 0);
    DrawRow(list, canvas, 1, 20); // selected, the list unfocused: still highlighted
    DrawRow(list, canvas, 2, 40); // empty texts: only the background
    EXPECT_EQ(canvas.at(235, 10), RGB(227, 241, 238));
    EXPECT_EQ(canvas.at(235, 30), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_FALSE(canvas.anyOther(0, 40, 240, 60, RGB(227, 241, 238)));
    // Text of both columns in the even row's colour.
    bool code = false;
    bool name = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 200; ++x)
            if (canvas.at(x, y) != RGB(227, 241, 238))
                (x < 80 ? code : name) = true;
    EXPECT_TRUE(code);
    EXPECT_TRUE(name);
    // Without LVS_SHOWSELALWAYS and without the focus the selected row is striped.
    list.ModifyStyle(LVS_SHOWSELALWAYS, 0);
    DrawRow(list, canvas, 1, 20);
    EXPECT_EQ(canvas.at(235, 30), RGB(227, 227, 227));
    EXPECT_FALSE(canvas.save("skin2_custom_list").empty());
    EXPECT_FALSE(SaveWindow(parent, "skin2_custom_list_window").empty());
}
