/*
 * Tests shared drawing helpers: lookups of fonts, colours and bitmaps by number, text and line
 * drawing, and the set-up of a titled list grid. Results are checked by reading objects back or by
 * looking at pixels, with InkSpan scanning an off-screen bitmap and HeaderShowsTopOf a live grid
 * window. The helper objects are reached through GetInstance and outlive a single test, so the
 * colour test restores the scheme entry it changes. Tests that look at resource bitmaps register
 * the resource images first.
 */
#include "ui/skin/PublicDraw.h"

#include <gtest/gtest.h>

#include "core/Config.h"
#include "ui/grid/GridPublic.h"
#include "core/TradeDraw.h"
#include "platform/Resources.h"
#include "platform/wnd/SyntheticInput.h"
#include "src/ui/grid/GridTestSupport.h"
#include "core/ColorManager.h"

namespace {

// Columns of the bitmap that hold a pixel other than the background.
std::pair<int, int> InkSpan(CBitmap& bmp, int width, int height, std::uint32_t background) {
    const std::uint32_t* bits = bmp.GetBits();
    // A blank bitmap leaves these start values in place and returns {width, -1}; the caller
    // detects missing ink by left not being below the width.
    int left = width, right = -1;
    // The mask drops the top byte, so pixels that differ only in alpha still count as background.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((bits[y * width + x] & 0xFFFFFF) != (background & 0xFFFFFF)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// Whether the grid's header row shows the top of the bitmap resource: its pixel two rows down, left of the
// centred title, is within a few steps of the bitmap's top rows.
bool HeaderShowsTopOf(CGridCtrl& grid, UINT nBitmapId) {
    grid.Invalidate();
    // The repaint has to be processed before the capture, or the pixels would show the previous
    // header.
    PumpFor(20);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    CBitmap bitmap;
    if (!CaptureWindowPixels(grid.m_hWnd, pixels, width, height) || width < 4 || height < 3 ||
        !bitmap.LoadBitmap(nBitmapId))
        return false;
    // Row 2, column 3 is read here, which is why the capture must be at least 4 wide and 3 high.
    const std::uint32_t shown = pixels[static_cast<size_t>(2 * width + 3)];
    const std::uint32_t* bits = bitmap.GetBits();
    const int bw = bitmap.GetWidth();
    // Stretching may bring a slightly lower bitmap row to the sampled height, so up to ten rows of
    // the middle column are tried.
    for (int y = 0; y < std::min(bitmap.GetHeight(), 10); ++y) {
        const std::uint32_t want = bits[y * bw + bw / 2];
        bool near = true;
        // Blue, green and red must each lie within 6: 0x40 against 0x46 passes, against 0x47
        // fails.
        for (int shift = 0; shift <= 16; shift += 8)
            near = near && std::abs(static_cast<int>((shown >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) <= 6;
        if (near)
            return true;
    }
    return false;
}

} // namespace

TEST(PublicDrawTest, FontsColoursAndBitmapsByTheirIds) {
    RegisterResourceImages();
    CPublicDraw* draw = CPublicDraw::GetInstance();
    CFont fallback;
    // Numbers 12 and 24 hand back the caller's font, whereas 0 and 21 share one font.
    EXPECT_EQ(draw->GetFont(&fallback, 12), &fallback);
    EXPECT_EQ(draw->GetFont(&fallback, 24), &fallback);
    EXPECT_EQ(draw->GetFont(&fallback, 0), draw->GetFont(&fallback, 21));
    LOGFONT lf{};
    ASSERT_TRUE(draw->GetFont(nullptr, 7)->GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, 12);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_TRUE(lf.lfUnderline);

    CConfig* config = CConfig::GetInstance();
    const COLORREF old = config->m_clrScheme[35];
    // Style colour 12 follows scheme entry 35 at the time of the call, so a changed entry shows at
    // once.
    config->m_clrScheme[35] = RGB(1, 2, 3);
    EXPECT_EQ(draw->GetStyleColor(12), RGB(1, 2, 3));
    config->m_clrScheme[35] = old;
    // A COLORREF keeps red in its low byte: 0xFFFBF9 is red 0xF9, green 0xFB, blue 0xFF.
    EXPECT_EQ(draw->GetStyleColor(20), 0xFFFBF9u);
    EXPECT_EQ(draw->GetStyleColor(38), 0x7D7D7Du);

    CBitmap fallbackBitmap;
    EXPECT_EQ(draw->GetBitmap(&fallbackBitmap, 16), &fallbackBitmap);
    EXPECT_EQ(draw->GetBitmap(&fallbackBitmap, 99), &fallbackBitmap);
    EXPECT_NE(draw->GetBitmap(&fallbackBitmap, 50), &fallbackBitmap);
    EXPECT_EQ(draw->GetBitmap(&fallbackBitmap, 50)->GetSafeHandle(), nullptr); // an object without an image
}

TEST(PublicDrawTest, DrawTextItemAlignsAndDrawLineWithPenDrawsOnePixelLines) {
    constexpr int W = 200, H = 30;
    // Alignments 1 and 7 put the text at the left edge, 0 at the right.
    struct Case {
        int align;
        bool nearLeft;
    } cases[] = {{1, true}, {0, false}, {7, true}};
    for (const Case& c : cases) {
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        CBitmap bmp;
        ASSERT_TRUE(bmp.CreateDIBSection(W, H));
        CBitmap* old = dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, W, H, RGB(255, 255, 255));
        DrawTextItemDef item;
        item.strText = u"XAUUSD";
        item.rect = {0, 0, W, H};
        item.nAlign = c.align;
        item.nFont = -1;
        DrawTextItem(item, RGB(0, 0, 0), &dc);
        const auto [left, right] = InkSpan(bmp, W, H, 0xFFFFFF);
        ASSERT_LT(left, W) << c.align;
        if (c.nearLeft)
            EXPECT_LT(left, 5) << c.align;
        else
            EXPECT_GT(right, W - 5) << c.align;
        // Drawn after InkSpan has run, so the red pixels can't be taken for text ink.
        DrawLineWithPen(&dc, RGB(255, 0, 0), 0, H - 1, W - 1, H - 1);
        EXPECT_EQ(dc.GetPixel(10, H - 1), RGB(255, 0, 0));
        EXPECT_EQ(dc.GetPixel(W - 1, H - 1), RGB(255, 255, 255)); // the last pixel is left out
        // The bitmap is declared after the DC and so destroyed first; it must be deselected before
        // that.
        dc.SelectObject(old);
    }
}

TEST(PublicDrawTest, TradeDrawHandsOutItsSevenFonts) {
    CTradeDraw::GetInstance();
    ASSERT_NE(g_pTradeDraw, nullptr);
    CTradeDraw* first = g_pTradeDraw;
    CTradeDraw::GetInstance();
    // A second GetInstance must keep the object that the global already points to.
    EXPECT_EQ(g_pTradeDraw, first);
    EXPECT_EQ(g_pTradeDraw->GetFont(2), g_pTradeDraw->GetFont(2));
    LOGFONT lf{};
    ASSERT_TRUE(g_pTradeDraw->GetFont(4)->GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, 12);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_TRUE(lf.lfUnderline);
    EXPECT_EQ(lf.lfCharSet, 136);
    EXPECT_EQ(CString(lf.lfFaceName), u"宋体");
    ASSERT_TRUE(g_pTradeDraw->GetFont(3)->GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, 26);
    EXPECT_EQ(CString(lf.lfFaceName), u"Arial");
}

TEST(PublicDrawTest, SetupGridMakesATitledReadOnlyList) {
    RegisterResourceImages();
    GridHost host;
    ASSERT_TRUE(host.CreateHost(420, 200));
    CGridCtrl grid;
    ASSERT_TRUE(grid.Create(CRect(10, 10, 410, 190), &host, 5));
    CGridPublic* pub = CGridPublic::GetInstance();
    pub->LoadResources();
    pub->SetupGrid({}, &grid); // nothing to do
    EXPECT_EQ(grid.GetColumnCount(), 0);
    pub->SetupGrid({u"Code", u"Name", u"Price"}, &grid);
    EXPECT_EQ(grid.GetColumnCount(), 3);
    // The only row so far is the fixed header; data rows start at 1.
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_EQ(grid.GetRowHeight(0), 25);
    EXPECT_TRUE(grid.GetListMode());
    EXPECT_EQ(grid.GetSelectedCount(), 0);
    EXPECT_FALSE(grid.m_bEditable);
    EXPECT_EQ(grid.GetItemText(0, 1), u"Name");
    EXPECT_EQ(grid.GetCell(0, 2)->GetTextClr(), CColorManager::GetInstance()->GetColor(96));
    // The header row shows the grid's header bitmap 187, then its own bitmap 73 (resource 51016), each
    // stretched over the row: a point near the top of the row has the bitmap's top colour.
    EXPECT_TRUE(HeaderShowsTopOf(grid, 187)) << "after SetupGrid";
    CPublicDraw::GetInstance()->ApplyGridStyle(&grid);
    EXPECT_EQ(grid.m_crStripeOdd, 0xFFFBF9u);
    // Applying the style raises the header from 25 to 26 and swaps its bitmap, so both are checked
    // again.
    EXPECT_EQ(grid.GetRowHeight(0), 26);
    EXPECT_EQ(grid.GetCell(0, 1)->GetBackBitmap(), CPublicDraw::GetInstance()->GetBitmap(nullptr, 73));
    EXPECT_TRUE(HeaderShowsTopOf(grid, 51016)) << "after ApplyGridStyle";
    for (int row = 1; row <= 4; ++row) {
        grid.InsertRow(u"XAUUSD");
        grid.SetItemText(row, 1, u"Gold");
        grid.SetItemText(row, 2, u"2031.55");
    }
    grid.Invalidate();
    EXPECT_FALSE(SaveGridWindow(host, "public_draw_list").empty());
}
