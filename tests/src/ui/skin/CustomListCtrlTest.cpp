#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "SkinWndSupport.h"
#include "ui/skin/CustomListCtrl.h"

namespace {

constexpr COLORREF kEvenBack = RGB(227, 241, 238);
constexpr COLORREF kOddBack = RGB(227, 227, 227);

// Draws the row where the list has it, as the list's own painting does; returns the row's rectangle.
CRect DrawRow(CCustomListCtrl& list, Canvas& canvas, int row) {
    CRect rc;
    EXPECT_TRUE(list.GetItemRect(row, &rc, LVIR_BOUNDS));
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTVIEW;
    dis.itemID = static_cast<UINT>(row);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.hDC = canvas.dc()->GetSafeHdc();
    dis.rcItem = rc;
    list.DrawItem(&dis);
    return rc;
}

// The columns [left, right) of the row hold text (some pixel other than the row's background).
bool HasText(const Canvas& canvas, const CRect& row, int left, int right, COLORREF back) {
    return canvas.anyOther(left, row.top, right, row.bottom, back);
}

class CustomListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.CreatePopup(CRect(0, 0, 260, 120)));
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS |
                                    LVS_NOCOLUMNHEADER,
                                CRect(0, 0, 250, 110), &parent, 7));
        list.InsertColumn(0, u"代码", LVCFMT_LEFT, 80);
        list.InsertColumn(1, u"名称", LVCFMT_LEFT, 120);
        const char16_t* rows[][2] = {{u"XAUUSD", u"现货黄金"}, {u"XAGUSD", u"现货白银"}, {u"", u""}};
        for (int i = 0; i < 3; ++i) {
            list.InsertItem(i, rows[i][0]);
            list.SetItemText(i, 1, rows[i][1]);
        }
    }
    void TearDown() override { parent.DestroyWindow(); }

    ParentWnd parent;
    CCustomListCtrl list;
};

} // namespace

TEST_F(CustomListCtrlTest, StripedRowsAndSelection) {
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    Canvas canvas(250, 110, RGB(0, 0, 0));
    const CRect row0 = DrawRow(list, canvas, 0);
    const CRect row1 = DrawRow(list, canvas, 1); // selected, the list unfocused: still highlighted
    const CRect row2 = DrawRow(list, canvas, 2); // empty texts: only the background
    EXPECT_EQ(canvas.at(row0.right - 5, row0.top + 2), kEvenBack);
    EXPECT_EQ(canvas.at(row1.right - 5, row1.top + 2), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_FALSE(canvas.anyOther(row2.left, row2.top, row2.right, row2.bottom, kEvenBack));
    // Text of both columns in the even row's colour.
    EXPECT_TRUE(HasText(canvas, row0, row0.left, row0.left + 80, kEvenBack));
    EXPECT_TRUE(HasText(canvas, row0, row0.left + 80, row0.left + 200, kEvenBack));
    // Without LVS_SHOWSELALWAYS and without the focus the selected row is striped.
    list.ModifyStyle(LVS_SHOWSELALWAYS, 0);
    DrawRow(list, canvas, 1);
    EXPECT_EQ(canvas.at(row1.right - 5, row1.top + 2), kOddBack);
    EXPECT_FALSE(canvas.save("skin2_custom_list").empty());
    EXPECT_FALSE(SaveWindow(parent, "skin2_custom_list_window").empty());
}

TEST_F(CustomListCtrlTest, TextsStartAfterTheIconPartOfEachCell) {
    // Without an image list the texts start at the cells' left edges.
    Canvas plain(250, 110, RGB(0, 0, 0));
    const CRect row = DrawRow(list, plain, 0);
    EXPECT_TRUE(HasText(plain, row, row.left, row.left + 10, kEvenBack));
    EXPECT_TRUE(HasText(plain, row, row.left + 80, row.left + 90, kEvenBack));

    // A 10-pixel small image list with images in every column: both texts move 10 pixels right, and no image
    // is drawn.
    CImageList images;
    ASSERT_TRUE(images.Create(10, 10, ILC_COLOR24 | ILC_MASK, 0, 6));
    list.SetImageList(&images, LVSIL_SMALL);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_SUBITEMIMAGES);
    Canvas shifted(250, 110, RGB(0, 0, 0));
    DrawRow(list, shifted, 0);
    EXPECT_FALSE(HasText(shifted, row, row.left, row.left + 10, kEvenBack));
    EXPECT_TRUE(HasText(shifted, row, row.left + 10, row.left + 80, kEvenBack));
    EXPECT_FALSE(HasText(shifted, row, row.left + 80, row.left + 90, kEvenBack));
    EXPECT_TRUE(HasText(shifted, row, row.left + 90, row.left + 200, kEvenBack));
    list.SetImageList(nullptr, LVSIL_SMALL);
}
