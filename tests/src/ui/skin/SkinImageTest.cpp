/*
 * Checks the skin drawing helpers by painting on a white memory canvas and reading pixels back,
 * singly or by region. Pixels on both sides of an edge pin the right and bottom bounds as
 * exclusive. The image loaders hand back a pointer that the tests delete after use. The scroll
 * skin test reads only return values, because that holder keeps its state between calls.
 */
#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "ui/skin/MemDCLy.h"
#include "ui/skin/SkinImage.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;

TEST(MemDCLy, CopiesToTheRectangleOnDestruction) {
    Canvas target(60, 70);
    {
        CMemDCLy memDC(target.dc(), CRect(10, 20, 40, 50));
        memDC.FillSolidRect(0, 0, 30, 30, RGB(200, 0, 0));
        memDC.FillSolidRect(0, 0, 1, 1, RGB(0, 0, 200));
        // Nothing reaches the target before the end of scope.
        EXPECT_EQ(target.at(10, 20), kWhite);
    }
    // The buffer's origin is the rectangle's corner, so its pixel (0, 0) lands at (10, 20) and its
    // (29, 29) at (39, 49).
    EXPECT_EQ(target.at(10, 20), RGB(0, 0, 200));
    EXPECT_EQ(target.at(11, 20), RGB(200, 0, 0));
    EXPECT_EQ(target.at(39, 49), RGB(200, 0, 0));
    EXPECT_EQ(target.at(9, 20), kWhite);
    EXPECT_EQ(target.at(40, 49), kWhite);
    EXPECT_EQ(target.at(39, 50), kWhite);
}

TEST(MemDCLy, EmptyRectangleCopiesNothing) {
    Canvas target(20, 20);
    {
        CMemDCLy memDC(target.dc(), CRect(5, 5, 5, 5));
        memDC.FillSolidRect(0, 0, 10, 10, kBlack);
    }
    EXPECT_FALSE(target.anyOther(0, 0, 20, 20, kWhite));
}

TEST(DrawWrappedText, LinesOfTwentyPixels) {
    CFont font;
    font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    const CString text = u"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda";
    struct Case {
        int height;
        bool secondLine;
    };
    // Only whole lines are drawn: 39 / 20 gives one line and 40 / 20 gives two, though the text
    // has more to show.
    for (const Case c : {Case{39, false}, Case{40, true}}) {
        Canvas canvas(120, 60);
        // The font is declared outside the loop so that it outlives each canvas it is selected
        // into.
        canvas.dc()->SelectObject(&font);
        canvas.dc()->SetBkMode(TRANSPARENT);
        DrawWrappedText(canvas.dc(), text, CRect(0, 0, 120, c.height));
        EXPECT_TRUE(canvas.anyOther(0, 0, 120, 20, kWhite)) << c.height;
        EXPECT_EQ(canvas.anyOther(0, 20, 120, 40, kWhite), c.secondLine) << c.height;
        EXPECT_FALSE(canvas.anyOther(0, 40, 120, 60, kWhite)) << c.height;
        canvas.save("skin_wrapped_text_" + std::to_string(c.height));
    }
    Canvas empty(120, 60);
    DrawWrappedText(empty.dc(), CString(), CRect(0, 0, 120, 60));
    // A height of 19 is one pixel short of a single line, so no text appears.
    DrawWrappedText(empty.dc(), text, CRect(0, 0, 120, 19));
    DrawWrappedText(nullptr, text, CRect(0, 0, 120, 60));
    EXPECT_FALSE(empty.anyOther(0, 0, 120, 60, kWhite));
}

TEST(SkinImage, LoadAndDrawImages) {
    // A 4 x 2 PNG: left half red, right half half-transparent blue.
    std::uint32_t pixels[8];
    // Pixels are 0xAARRGGBB, and a row takes 4 x 4 = 16 bytes, the last argument below.
    for (int i = 0; i < 8; ++i)
        pixels[i] = (i % 4) < 2 ? 0xFFFF0000u : 0x800000FFu;
    const std::string path = SaveSnapshot("skin_image_source", 4, 2, pixels, 16);
    ASSERT_FALSE(path.empty());

    Gdiplus::Image* pImage = nullptr;
    ASSERT_EQ(LoadImageFile(CString(path), pImage), 1);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->GetWidth(), 4u);

    Canvas canvas(20, 20);
    DrawPngImage(canvas.dc(), pImage, 3, 5);
    EXPECT_EQ(canvas.at(3, 5), RGB(255, 0, 0));
    EXPECT_EQ(canvas.at(4, 6), RGB(255, 0, 0));
    // Alpha 0x80 is 128 of 255, so white keeps 127/255 of its red, about 127, while blue stays
    // near 255.
    const COLORREF blended = canvas.at(5, 5);
    EXPECT_GT(GetBValue(blended), 250);
    EXPECT_NEAR(GetRValue(blended), 127, 2); // half white shows through
    EXPECT_EQ(canvas.at(7, 5), kWhite);
    EXPECT_EQ(canvas.at(3, 7), kWhite);

    // Doubling the width puts red at x 0 to 3 and blue at 4 to 7.
    DrawPngImageStretched(canvas.dc(), pImage, 0, 10, 8, 18);
    EXPECT_EQ(canvas.at(0, 10), RGB(255, 0, 0));
    EXPECT_EQ(canvas.at(1, 17), RGB(255, 0, 0));
    EXPECT_GT(GetBValue(canvas.at(7, 17)), 250);
    EXPECT_EQ(canvas.at(8, 10), kWhite);
    DrawPngImage(canvas.dc(), nullptr, 0, 0); // nothing, no crash
    DrawPngImage(nullptr, pImage, 0, 0);
    delete pImage;

    // The non-null start value proves that a failed file load sets the pointer to null.
    Gdiplus::Image* pMissing = reinterpret_cast<Gdiplus::Image*>(0x1);
    EXPECT_EQ(LoadImageFile(CString(path + ".missing"), pMissing), 0);
    EXPECT_EQ(pMissing, nullptr);
}

TEST(SkinImage, PngResources) {
    RegisterResourceImages();
    Gdiplus::Image* pImage = nullptr;
    ASSERT_EQ(LoadPngResource(640, pImage), 1);
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->GetHeight(), 24u);
    delete pImage;

    // Unlike the file loader, a failed resource load leaves the pointer as it was, so a caller
    // must initialise it or check the result.
    Gdiplus::Image* pUntouched = reinterpret_cast<Gdiplus::Image*>(0x1);
    EXPECT_EQ(LoadPngResource(64999, pUntouched), 0);
    EXPECT_EQ(pUntouched, reinterpret_cast<Gdiplus::Image*>(0x1));
    SetImageResourceSource(nullptr);
}

TEST(SkinImage, ScrollSkinHolder) {
    CBitmap bitmap;
    CDC screen;
    bitmap.CreateCompatibleBitmap(&screen, 8, 8);
    EXPECT_EQ(SetScrollSkinBitmap(bitmap, 1), 1);
    EXPECT_EQ(SetScrollSkinBitmap(bitmap, 0), 1); // replaces the first DC
    // One release empties the holder after two sets, so bitmaps don't stack; the next returns 0.
    EXPECT_EQ(ReleaseScrollSkinDC(), 1);
    EXPECT_EQ(ReleaseScrollSkinDC(), 0);
}

} // namespace
