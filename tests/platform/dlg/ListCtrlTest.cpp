// The report list's cell geometry, image lists and extended styles.

#include <gtest/gtest.h>

#include <vector>

#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/Gdi.h"
#include "support/Pump.h"

namespace {

class HostWnd : public CWnd {
public:
    BOOL Make() {
        return CreateEx(0, u"ListCtrlTestHost", u"host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0);
    }
};

// An owner-drawn list that records the rows it is asked to paint.
class RecordingList : public CListCtrl {
public:
    std::vector<DRAWITEMSTRUCT> drawn;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override { drawn.push_back(*lpDrawItemStruct); }
};

class ListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.Make());
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SINGLESEL,
                                CRect(5, 5, 255, 155), &host, 15000));
        list.InsertColumn(0, u"ID", LVCFMT_LEFT, 60);
        list.InsertColumn(1, u"名称", LVCFMT_LEFT, 80);
        for (int i = 0; i < 3; ++i)
            list.InsertItem(i, u"XAUUSD");
    }
    void TearDown() override { host.DestroyWindow(); }

    CRect Sub(int row, int column, int area) {
        CRect rc(-1, -1, -1, -1);
        EXPECT_TRUE(list.GetSubItemRect(row, column, area, rc)) << row << "/" << column << "/" << area;
        return rc;
    }

    HostWnd host;
    RecordingList list;
};

} // namespace

TEST_F(ListCtrlTest, CellsWithoutImages) {
    const CRect row = Sub(1, 0, LVIR_BOUNDS);
    EXPECT_EQ(row.Width(), 140); // column 0's bounds are the whole row
    EXPECT_GT(row.Height(), 0);
    EXPECT_EQ(Sub(0, 0, LVIR_BOUNDS).bottom, row.top); // rows follow one another
    CRect item;
    ASSERT_TRUE(list.GetItemRect(1, &item, LVIR_BOUNDS));
    EXPECT_EQ(item, row);

    EXPECT_EQ(Sub(1, 1, LVIR_BOUNDS), CRect(row.left + 60, row.top, row.left + 140, row.bottom));
    // No image list: the icon part is empty at the cell's left edge and the label is the whole cell.
    EXPECT_EQ(Sub(1, 0, LVIR_ICON), CRect(row.left, row.top, row.left, row.bottom));
    EXPECT_EQ(Sub(1, 0, LVIR_LABEL), CRect(row.left, row.top, row.left + 60, row.bottom));
    EXPECT_EQ(Sub(1, 1, LVIR_ICON), CRect(row.left + 60, row.top, row.left + 60, row.bottom));
    EXPECT_EQ(Sub(1, 1, LVIR_LABEL), CRect(row.left + 60, row.top, row.left + 140, row.bottom));

    // What the list has not: no rectangle.
    CRect rc;
    EXPECT_FALSE(list.GetSubItemRect(-1, 0, LVIR_BOUNDS, rc));
    EXPECT_FALSE(list.GetSubItemRect(3, 0, LVIR_BOUNDS, rc));
    EXPECT_FALSE(list.GetSubItemRect(0, 2, LVIR_LABEL, rc));
    EXPECT_FALSE(list.GetSubItemRect(0, -1, LVIR_LABEL, rc));
    EXPECT_FALSE(list.GetSubItemRect(0, 0, 7, rc));
    EXPECT_FALSE(list.GetItemRect(0, nullptr, LVIR_BOUNDS));
}

TEST_F(ListCtrlTest, SmallImageListGivesTheIconPartItsWidth) {
    CImageList images;
    ASSERT_TRUE(images.Create(10, 10, ILC_COLOR24 | ILC_MASK, 0, 6));
    EXPECT_EQ(list.SetImageList(&images, LVSIL_SMALL), nullptr);
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), &images);
    EXPECT_EQ(list.GetImageList(LVSIL_NORMAL), nullptr);
    EXPECT_EQ(list.SetImageList(&images, 3), nullptr); // no such kind
    EXPECT_EQ(list.GetImageList(-1), nullptr);

    const CRect row = Sub(0, 0, LVIR_BOUNDS);
    EXPECT_EQ(Sub(0, 0, LVIR_ICON), CRect(row.left, row.top, row.left + 10, row.bottom));
    EXPECT_EQ(Sub(0, 0, LVIR_LABEL), CRect(row.left + 10, row.top, row.left + 60, row.bottom));
    CRect item;
    ASSERT_TRUE(list.GetItemRect(0, &item, LVIR_LABEL));
    EXPECT_EQ(item, Sub(0, 0, LVIR_LABEL));
    // Other columns show images only with LVS_EX_SUBITEMIMAGES.
    EXPECT_EQ(Sub(0, 1, LVIR_ICON).Width(), 0);
    EXPECT_EQ(list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES | LVS_EX_HIDELABELS), 0u);
    EXPECT_EQ(list.GetExtendedStyle(), LVS_EX_FULLROWSELECT | LVS_EX_SUBITEMIMAGES | LVS_EX_HIDELABELS);
    EXPECT_EQ(Sub(0, 1, LVIR_ICON), CRect(row.left + 60, row.top, row.left + 70, row.bottom));
    EXPECT_EQ(Sub(0, 1, LVIR_LABEL), CRect(row.left + 70, row.top, row.left + 140, row.bottom));
    // A cell narrower than an image: the icon part fills it and the label is empty.
    list.SetColumnWidth(1, 6);
    EXPECT_EQ(Sub(0, 1, LVIR_ICON), CRect(row.left + 60, row.top, row.left + 66, row.bottom));
    EXPECT_EQ(Sub(0, 1, LVIR_LABEL).Width(), 0);

    EXPECT_EQ(list.SetImageList(nullptr, LVSIL_SMALL), &images);
    EXPECT_EQ(Sub(0, 0, LVIR_ICON).Width(), 0);
}

TEST_F(ListCtrlTest, OwnerDrawnRowsComeInTheCoordinatesOfTheGeometry) {
    // With the column header shown the rows start below it; the owner gets the same rectangles as
    // GetItemRect gives, so a row painted from GetSubItemRect lands in it.
    CBitmap shot;
    ASSERT_TRUE(CaptureWindow(host.m_hWnd, shot));
    ASSERT_TRUE(PumpUntil([&] { return list.drawn.size() >= 3; }));
    for (const DRAWITEMSTRUCT& d : list.drawn) {
        CRect item;
        ASSERT_TRUE(list.GetItemRect(static_cast<int>(d.itemID), &item, LVIR_BOUNDS));
        EXPECT_EQ(CRect(d.rcItem), item) << d.itemID;
    }
    EXPECT_GT(Sub(0, 0, LVIR_BOUNDS).top, 5); // below the header
}
