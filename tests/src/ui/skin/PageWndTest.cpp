#include <gtest/gtest.h>

#include "SkinWndSupport.h"
#include "core/Config.h"
#include "platform/Resources.h"
#include "core/ColorManager.h"
#include "ui/skin/PageWnd.h"
#include "ui/skin/SkinMessages.h"

namespace {

class PageWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterResourceImages();
        ASSERT_TRUE(parent.CreatePopup(CRect(0, 0, 420, 40)));
        ASSERT_TRUE(strip.Create(u"pages", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 24), &parent));
    }
    void Resize(int cx, int cy) {
        strip.MoveWindow(0, 0, cx, cy);
        strip.SendMessage(WM_SIZE, 0, MAKELPARAM(cx, cy));
    }
    void Click(int x, int y) {
        strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(x, y));
        strip.SendMessage(WM_LBUTTONUP, 0, PointParam(x, y));
        PumpFor(10);
    }
    CWnd* Button(UINT id) { return strip.GetDlgItem(static_cast<int>(id)); }
    // The strip with its cell geometry in view.
    class Strip : public CPageWnd {
    public:
        using CPageWnd::FirstCellLeft;
        using CPageWnd::m_arrTextWidth;
    };
    ParentWnd parent;
    Strip strip;
};

} // namespace

TEST_F(PageWndTest, EmptyStripAndSortRecords) {
    const PageInfo page = strip.GetCurPage();
    EXPECT_TRUE(page.strName.IsEmpty());
    EXPECT_EQ(page.nKind, -1);
    EXPECT_EQ(strip.GetDlgCtrlID(), static_cast<int>(CPageWnd::kStripId));
    // Records made by the strip take the defaults; later calls replace column and order.
    strip.InsertPage(-1, u"自选", 255);
    strip.InsertPage(-1, u"外汇", 0x80302);
    EXPECT_EQ(strip.GetPageAttr(255).nSortColumn, 26);
    EXPECT_EQ(strip.GetPageAttr(0x80302).nSortColumn, 0);
    EXPECT_EQ(strip.GetPageAttr(0x80302).nSortOrder, 1);
    strip.SetPageAttr(0x80302, PageAttr{0x80302, 5, -1});
    EXPECT_EQ(strip.GetPageAttr(0x80302).nSortColumn, 5);
    EXPECT_EQ(strip.GetPageAttr(0x80302).nSortOrder, -1);
    strip.SetPageAttr(77, PageAttr{77, 9, 9}); // a new kind gets the defaults, not the given values
    EXPECT_EQ(strip.GetPageAttr(77).nSortColumn, 0);
    const PageAttr none = strip.GetPageAttr(1234);
    EXPECT_EQ(none.nKind, 1234);
    strip.RemoveAllPages();
    EXPECT_FALSE(strip.HasPage(u"外汇"));
    EXPECT_TRUE(strip.GetPages().empty());
    EXPECT_EQ(strip.GetPageAttr(0x80302).nSortColumn, 5);
}

// More pages than the old fixed 20 slots: every position has its view record, and every insertion resets
// them all.
TEST_F(PageWndTest, ManyPagesKeepTheirViewRecords) {
    for (int i = 0; i < 25; ++i) {
        CString name;
        name.Format(u"P%d", i);
        strip.InsertPage(-1, name, 0x80300 + i);
    }
    EXPECT_EQ(strip.GetPageCount(), 25);
    EXPECT_EQ(strip.GetPages().size(), 25u);
    EXPECT_GT(strip.GetTextWidth(24), 30);
    for (int i = 0; i < 25; ++i)
        strip.SetTopRow(i, 100 + i);
    strip.SetRememberedItem(23, 7, TRUE);
    EXPECT_EQ(strip.GetTopRow(24), 124);
    EXPECT_EQ(strip.GetTopRow(0), 100);
    EXPECT_EQ(strip.GetRememberedItem(23), 7);
    EXPECT_TRUE(strip.IsItemRemembered(23));
    // Outside the pages: defaults, and writes change nothing.
    strip.SetTopRow(25, 5);
    strip.SetTopRow(-1, 5);
    EXPECT_EQ(strip.GetTopRow(25), 1);
    EXPECT_FALSE(strip.IsItemRemembered(99));
    strip.SetCurPage(12);
    strip.InsertPage(-1, u"P25", 0x80399);
    EXPECT_EQ(strip.GetTopRow(24), 1);
    EXPECT_EQ(strip.GetTopRow(25), 1);
    EXPECT_EQ(strip.GetRememberedItem(23), 0);
    EXPECT_FALSE(strip.IsItemRemembered(23));
    EXPECT_EQ(strip.GetCurPage().strName, CString(u"P0"));
    EXPECT_TRUE(strip.IsScrollMode());
}

// Four 59-pixel cells in a 200-pixel strip: scroll mode on resize, the right button jumps to the first
// visible page 4 - 195 / 59 = 1, the left one goes back to 0.
TEST_F(PageWndTest, ScrollWhenTheCellsDoNotFit) {
    for (const char16_t* name : {u"自选", u"外汇", u"商品", u"指数"})
        strip.InsertPage(-1, name, 0x80300);
    EXPECT_FALSE(strip.IsScrollMode()); // the texts themselves fit
    Resize(200, 24);
    ASSERT_TRUE(strip.IsScrollMode());
    CWnd* left = Button(CPageWnd::kLeftButtonId);
    CWnd* right = Button(CPageWnd::kRightButtonId);
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(left->IsWindowVisible());
    EXPECT_FALSE(left->IsWindowEnabled());
    EXPECT_TRUE(right->IsWindowEnabled());
    EXPECT_EQ(strip.SendMessage(WM_PAGEWND_SCROLL_RIGHT), 1);
    EXPECT_EQ(strip.GetFirstVisiblePage(), 1);
    EXPECT_FALSE(right->IsWindowEnabled());
    EXPECT_TRUE(left->IsWindowEnabled());
    // A click on the first cell shown (after the 15-pixel button) is page 1.
    Click(1 + 15 + 10, 10);
    ASSERT_EQ(parent.Count(WM_PAGEWND_PAGE_CHANGED), 1);
    EXPECT_EQ(parent.received.back().wParam, 1u);
    EXPECT_EQ(strip.GetCurPage().strName, CString(u"外汇"));
    // The same page again still tells the parent; beyond the last cell nothing is chosen.
    Click(1 + 15 + 10, 10);
    EXPECT_EQ(parent.Count(WM_PAGEWND_PAGE_CHANGED), 2);
    Click(1 + 15 + 59 * 3 + 2, 10);
    EXPECT_EQ(parent.Count(WM_PAGEWND_PAGE_CHANGED), 2);
    EXPECT_EQ(strip.SendMessage(WM_PAGEWND_SCROLL_LEFT), 1);
    EXPECT_EQ(strip.GetFirstVisiblePage(), 0);
    EXPECT_FALSE(left->IsWindowEnabled());
    // Wide enough again: no buttons.
    Resize(400, 24);
    EXPECT_FALSE(strip.IsScrollMode());
    EXPECT_FALSE(left->IsWindowVisible());
}

TEST_F(PageWndTest, SelectByKindAndByName) {
    strip.InsertPage(-1, u"外汇", 0x80302);
    strip.InsertPage(-1, u"商品", 0x80304);
    strip.InsertPage(-1, u"自选", 255);
    // Bytes 0 and 2 decide; byte 1 is not compared. Nothing is posted.
    strip.SelectPageByKind(u"商品", 0x080504);
    EXPECT_EQ(strip.GetCurPage().nKind, 0x80304);
    PumpFor(10);
    EXPECT_EQ(parent.Count(WM_PAGEWND_PAGE_CHANGED), 0);
    // No match: a new page at the end, its kind cut to 24 bits.
    strip.SelectPageByKind(u"股票", 0x7F080307);
    EXPECT_EQ(strip.GetPageCount(), 4);
    EXPECT_EQ(strip.GetPages().at(3).nKind, 0x080307);
    EXPECT_EQ(strip.GetPages().at(3).strName, CString(u"股票"));
    // By name: made current and told once; the current page again is passed over.
    strip.SelectPageByName(u"自选");
    strip.SelectPageByName(u"自选");
    strip.SelectPageByName(u"none");
    PumpFor(10);
    ASSERT_EQ(parent.Count(WM_PAGEWND_PAGE_CHANGED), 1);
    EXPECT_EQ(parent.received.back().wParam, 2u);
    EXPECT_EQ(strip.GetCurPage().nKind, 255);
    EXPECT_TRUE(strip.HasPage(u"股票"));
}

// Both themes, with the scroll buttons, into one picture.
TEST_F(PageWndTest, PictureInBothThemes) {
    CColorManager* colors = CColorManager::GetInstance();
    CConfig* config = CConfig::GetInstance();
    ASSERT_TRUE(colors && config);
    const int oldTheme = colors->m_nTheme;
    const int oldStyle = config->m_nStyle;
    for (const char16_t* name : {u"自选", u"外汇", u"商品", u"指数", u"股票"})
        strip.InsertPage(-1, name, 0x80300);
    SnapshotSheet sheet(1);
    for (int theme : {0, 1}) {
        colors->m_nTheme = theme;
        config->m_nStyle = theme;
        strip.LoadSkinBitmaps();
        Resize(400, 24);
        strip.SetCurPage(1);
        strip.Invalidate();
        sheet.Add(strip);
        // The current page's cell stands out from its neighbour, and all five fit without scroll buttons.
        const int current = strip.FirstCellLeft() + strip.m_arrTextWidth[0] + 4;
        const int next = current + strip.m_arrTextWidth[1];
        EXPECT_NE(WindowPixel(strip, current, 12), WindowPixel(strip, next, 12)) << "theme " << theme;
        EXPECT_FALSE(Button(CPageWnd::kLeftButtonId)->IsWindowVisible());
        Resize(200, 24);
        strip.SendMessage(WM_PAGEWND_SCROLL_RIGHT);
        strip.SetCurPage(3);
        strip.Invalidate();
        sheet.Add(strip);
        // Too narrow for five: the scroll buttons show at both ends.
        EXPECT_TRUE(Button(CPageWnd::kLeftButtonId)->IsWindowVisible()) << "theme " << theme;
        EXPECT_TRUE(Button(CPageWnd::kRightButtonId)->IsWindowVisible()) << "theme " << theme;
    }
    colors->m_nTheme = oldTheme;
    config->m_nStyle = oldStyle;
    EXPECT_FALSE(sheet.Save("skin2_page_strip").empty());
}
