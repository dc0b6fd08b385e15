#include <gtest/gtest.h>

#include "SkinWndSupport.h"
#include "platform/WindowDC.h"
#include "core/ColorManager.h"
#include "ui/skin/TabCtlBarEx.h"

namespace {

constexpr UINT kTabChanged = WM_USER + 100;

class TabCtlBarExTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(parent.CreatePopup(CRect(0, 0, 300, 40))); }
    void Make(int height) {
        ASSERT_TRUE(bar.Create(nullptr, u"", 0x56002800, CRect(0, 0, 300, height), &parent, 2001));
        bar.m_nNotifyMessage = kTabChanged;
    }
    int Measured(const CString& text) {
        CClientDC dc(&bar);
        CFont* pOld = dc.SelectObject(&bar.m_fontMeasure);
        const int cx = dc.GetTextExtent(text).cx;
        dc.SelectObject(pOld);
        return cx;
    }
    void Click(int x, int y) {
        bar.SendMessage(WM_MOUSEMOVE, 0, PointParam(x, y));
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, PointParam(x, y));
        bar.SendMessage(WM_LBUTTONUP, 0, PointParam(x, y));
        PumpFor(10);
    }
    ParentWnd parent;
    CTabCtlBarEx bar;
};

} // namespace

// Style 1 in a 30-pixel bar: tabs from y 6 to 30, each as wide as its text + 10, from the left margin.
TEST_F(TabCtlBarExTest, LayoutAlongTheBottom) {
    Make(30);
    EXPECT_EQ(bar.AddTab(u"持仓", TRUE), 1);
    EXPECT_EQ(bar.AddTab(u"挂单列表", TRUE), 2);
    const auto& tabs = bar.GetTabs();
    const int w0 = Measured(u"持仓") + 10;
    const int w1 = Measured(u"挂单列表") + 10;
    EXPECT_EQ(tabs[0].rect.left, 1);
    EXPECT_EQ(tabs[0].rect.right, 1 + w0);
    EXPECT_EQ(tabs[1].rect.left, 1 + w0);
    EXPECT_EQ(tabs[1].rect.right, 1 + w0 + w1);
    EXPECT_EQ(tabs[0].rect.top, 6);
    EXPECT_EQ(tabs[0].rect.bottom, 30);
    // Fixed sizes, a gap and style 2.
    bar.m_nFixedTabWidth = 60;
    bar.m_nGap = 4;
    bar.m_nStyle = 2;
    bar.RecalcLayout();
    EXPECT_EQ(tabs[1].rect.left, 65);
    EXPECT_EQ(tabs[1].rect.top, 8);
    // A tab added without a layout has no rectangle yet and is never hit.
    bar.AddTab(u"成交", FALSE);
    EXPECT_EQ(CRect(bar.GetTabs()[2].rect).Width(), 0);
    bar.SendMessage(WM_MOUSEMOVE, 0, PointParam(150, 20));
    EXPECT_EQ(bar.GetHover(), -1);
}

TEST_F(TabCtlBarExTest, SelectionIsToldOnce) {
    Make(30);
    bar.AddTab(u"持仓", TRUE);
    bar.AddTab(u"挂单", TRUE);
    Click(bar.GetTabs()[1].rect.left + 3, 20);
    ASSERT_EQ(parent.Count(kTabChanged), 1);
    EXPECT_EQ(parent.received.back().wParam, 1u);
    EXPECT_EQ(bar.GetCurSel(), 1);
    // The selected tab again, a click outside every tab, and a disabled bar: nothing.
    Click(bar.GetTabs()[1].rect.left + 3, 20);
    Click(290, 20);
    bar.EnableWindow(FALSE);
    Click(bar.GetTabs()[0].rect.left + 3, 20);
    EXPECT_EQ(parent.Count(kTabChanged), 1);
    EXPECT_EQ(bar.GetCurSel(), 1);
    bar.SendMessage(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(bar.GetHover(), -1);
    bar.SetCurSel(-1);
    bar.SetCurSel(0);
    PumpFor(10);
    EXPECT_EQ(parent.Count(kTabChanged), 2);
}

// Skin bitmaps: the tab height follows the selected bitmap; the bar draws them three-slice.
TEST_F(TabCtlBarExTest, SkinBitmaps) {
    Make(30);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap& sel = bar.m_bmpOwned[0];
    CBitmap& tab = bar.m_bmpOwned[1];
    sel.CreateCompatibleBitmap(&dc, 24, 22);
    tab.CreateCompatibleBitmap(&dc, 24, 28);
    CBitmap* pOld = dc.SelectObject(&sel);
    dc.FillSolidRect(0, 0, 24, 22, RGB(200, 160, 64));
    dc.SelectObject(&tab);
    dc.FillSolidRect(0, 0, 24, 14, RGB(52, 58, 66));
    dc.FillSolidRect(0, 14, 24, 14, RGB(74, 82, 92));
    dc.SelectObject(pOld);
    bar.m_pSelBitmap = &sel;
    bar.m_pTabBitmap = &tab;
    bar.AddTab(u"持仓", TRUE);
    bar.AddTab(u"挂单", TRUE);
    EXPECT_EQ(bar.GetTabs()[0].rect.top, 8);
    bar.SetCurSel(0);
    const CRect selRect(bar.GetTabs()[0].rect);
    const CRect tabRect(bar.GetTabs()[1].rect);
    PumpFor(20);
    EXPECT_EQ(WindowPixel(bar, selRect.left + selRect.Width() / 2, selRect.top + 2), RGB(200, 160, 64));
    // Style 1 fills the text rectangle over the band: its last row shows.
    EXPECT_EQ(WindowPixel(bar, tabRect.left + tabRect.Width() / 2, tabRect.bottom - 1), RGB(52, 58, 66));
}

// The compact mode's look (style 1, theme entries) and the rounded style 2, in both themes.
TEST_F(TabCtlBarExTest, PictureInBothThemes) {
    Make(30);
    for (const char16_t* t : {u"黄金", u"白银", u"铂金", u"外汇"})
        bar.AddTab(t, TRUE);
    CColorManager* colors = CColorManager::GetInstance();
    ASSERT_TRUE(colors);
    const int oldTheme = colors->m_nTheme;
    SnapshotSheet sheet(1);
    for (int theme : {0, 1}) {
        colors->m_nTheme = theme;
        for (int style : {1, 2}) {
            bar.m_nStyle = style;
            bar.m_nFixedTabHeight = style == 1 ? 25 : -1;
            bar.m_clrBackground = colors->GetColor(90);
            bar.m_clrSelFill = colors->GetColor(91);
            bar.m_clrUnderline = colors->GetColor(148);
            bar.m_clrText = colors->GetColor(151);
            bar.m_clrSelText = colors->GetColor(152);
            bar.m_clrLine = colors->GetColor(166);
            bar.m_clrStyle2Fill = colors->GetColor(91);
            bar.RecalcLayout();
            bar.SetCurSel(1);
            bar.SendMessage(WM_MOUSEMOVE, 0, PointParam(bar.GetTabs()[2].rect.left + 2, 20));
            bar.Invalidate();
            sheet.Add(bar);
            // The chosen tab is filled with the selection colour; a tab that is neither chosen nor under the
            // mouse shows the bar's background. Points left of the centred text.
            const RECT chosen = bar.GetTabs()[1].rect;
            const RECT plain = bar.GetTabs()[3].rect;
            const int y = (chosen.top + chosen.bottom) / 2;
            EXPECT_EQ(WindowPixel(bar, chosen.left + 3, y), style == 1 ? bar.m_clrSelFill : bar.m_clrStyle2Fill)
                << "theme " << theme << " style " << style;
            EXPECT_EQ(WindowPixel(bar, plain.left + 3, y), bar.m_clrBackground) << "theme " << theme << " style " << style;
            EXPECT_NE(bar.m_clrSelFill, bar.m_clrBackground);
            bar.SendMessage(WM_MOUSELEAVE, 0, 0);
        }
    }
    colors->m_nTheme = oldTheme;
    EXPECT_FALSE(sheet.Save("skin2_tab_bar").empty());
}
