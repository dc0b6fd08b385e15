/*
 * Tests DrawTransparentBitmap by drawing a small source of known colours onto a white bitmap and
 * reading single pixels back. The cases cover stretching with fixed edges, a plain stretch, a
 * left-out key colour, per-pixel alpha, missing arguments and destinations smaller than the edges.
 * White pixels show where nothing was drawn.
 */
#include "core/BitmapHelpers.h"

#include <gtest/gtest.h>

#include "platform/DC.h"
#include "platform/Gdi.h"

namespace {

// Appears in the source centre alone, so it can both mark the stretched middle and act as the
// transparent colour.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A 20 x 20 source: four 8 x 8 corners in their own colours, the middle grey with a magenta centre.
struct Source {
    CBitmap bitmap;
    Source() {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, 20, 20);
        CBitmap* old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 20, 20, RGB(128, 128, 128));
        dc.FillSolidRect(0, 0, 8, 8, RGB(255, 0, 0));
        dc.FillSolidRect(12, 0, 8, 8, RGB(0, 255, 0));
        dc.FillSolidRect(0, 12, 8, 8, RGB(0, 0, 255));
        dc.FillSolidRect(12, 12, 8, 8, RGB(255, 255, 0));
        dc.FillSolidRect(9, 9, 2, 2, kMagenta);
        // Puts the first bitmap back, because GDI lets a bitmap be selected into one device
        // context at a time and the drawing function needs this one.
        dc.SelectObject(old);
    }
};

// The bitmap stays selected for the object's life, so GetPixel reads what was drawn.
struct Target {
    CDC dc;
    CBitmap bitmap;
    Target(int w, int h) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
    }
};

TEST(BitmapHelpers, NinePartStretchKeepsTheEdges) {
    Source s;
    Target t(100, 60);
    // Right and bottom edges are exclusive, so the destination covers x 10 to 89 and y 5 to 54.
    // With edges of 8, the left corners span x 10 to 17 and the right ones 82 to 89; the pixels on
    // both sides of these borders are checked below.
    DrawTransparentBitmap(&t.dc, &s.bitmap, CRect(10, 5, 90, 55), CRect(0, 0, 20, 20), FALSE, 8, 8, FALSE, 0);
    // Corners keep their 8 x 8 size.
    EXPECT_EQ(t.dc.GetPixel(10, 5), RGB(255, 0, 0));
    EXPECT_EQ(t.dc.GetPixel(17, 12), RGB(255, 0, 0));
    EXPECT_EQ(t.dc.GetPixel(18, 5), RGB(128, 128, 128));
    EXPECT_EQ(t.dc.GetPixel(89, 5), RGB(0, 255, 0));
    EXPECT_EQ(t.dc.GetPixel(82, 12), RGB(0, 255, 0));
    EXPECT_EQ(t.dc.GetPixel(81, 12), RGB(128, 128, 128));
    EXPECT_EQ(t.dc.GetPixel(10, 54), RGB(0, 0, 255));
    EXPECT_EQ(t.dc.GetPixel(89, 54), RGB(255, 255, 0));
    // Nothing outside the destination.
    EXPECT_EQ(t.dc.GetPixel(9, 5), RGB(255, 255, 255));
    EXPECT_EQ(t.dc.GetPixel(90, 54), RGB(255, 255, 255));
    // The middle (4 x 4 of the source) is stretched to 64 x 34: the magenta centre grows with it.
    EXPECT_EQ(t.dc.GetPixel(50, 30), kMagenta);
}

TEST(BitmapHelpers, TransparentColourIsLeftOut) {
    Source s;
    Target t(40, 40);
    // The source middle, columns 8 to 11, is stretched sixfold onto 8 to 31. The magenta columns 9
    // and 10 land on 14 to 25, so pixel (20, 20) lies inside and must stay white.
    DrawTransparentBitmap(&t.dc, &s.bitmap, CRect(0, 0, 40, 40), CRect(0, 0, 20, 20), FALSE, 8, 8, TRUE, kMagenta);
    EXPECT_EQ(t.dc.GetPixel(20, 20), RGB(255, 255, 255));
    EXPECT_EQ(t.dc.GetPixel(0, 0), RGB(255, 0, 0));
    // A plain stretch (no edges) of a band of the strip.
    Target u(20, 40);
    DrawTransparentBitmap(&u.dc, &s.bitmap, CRect(0, 0, 20, 40), CRect(0, 0, 20, 10), FALSE, 0, 0, FALSE, 0);
    EXPECT_EQ(u.dc.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(u.dc.GetPixel(0, 31), RGB(255, 0, 0)); // row 7 of the source at 4x
    // Row 39 comes from source row 39 / 4 = 9, just below the red corner, and is grey.
    EXPECT_EQ(u.dc.GetPixel(0, 39), RGB(128, 128, 128));
}

TEST(BitmapHelpers, AlphaUsesThePerPixelAlpha) {
    CBitmap bm;
    void* raw = nullptr;
    ASSERT_TRUE(bm.CreateDIBSection(2, 1, &raw));
    auto* px = static_cast<std::uint32_t*>(raw);
    // The top byte is alpha and the lowest is blue. Stretched to twice the width, this pixel fills
    // columns 0 and 1, and the clear one leaves columns 2 and 3 white.
    px[0] = 0xFF0000FFu; // opaque blue
    px[1] = 0x00000000u; // clear
    Target t(4, 2);
    DrawTransparentBitmap(&t.dc, &bm, CRect(0, 0, 4, 2), CRect(0, 0, 2, 1), TRUE, 0, 0, FALSE, 0);
    EXPECT_EQ(t.dc.GetPixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(t.dc.GetPixel(1, 1), RGB(0, 0, 255));
    EXPECT_EQ(t.dc.GetPixel(3, 0), RGB(255, 255, 255));
}

TEST(BitmapHelpers, MissingDeviceOrBitmapAndTinyDestinations) {
    Source s;
    Target t(10, 10);
    DrawTransparentBitmap(nullptr, &s.bitmap, CRect(0, 0, 10, 10), CRect(0, 0, 20, 20), FALSE, 8, 8, FALSE, 0);
    DrawTransparentBitmap(&t.dc, nullptr, CRect(0, 0, 10, 10), CRect(0, 0, 20, 20), FALSE, 8, 8, FALSE, 0);
    CBitmap empty;
    DrawTransparentBitmap(&t.dc, &empty, CRect(0, 0, 10, 10), CRect(0, 0, 20, 20), FALSE, 8, 8, FALSE, 0);
    // None of the three calls above may have drawn anything: no device, no bitmap, and a bitmap
    // object without content.
    EXPECT_EQ(t.dc.GetPixel(5, 5), RGB(255, 255, 255));
    // A destination smaller than both edges still shows the four corners.
    DrawTransparentBitmap(&t.dc, &s.bitmap, CRect(0, 0, 10, 10), CRect(0, 0, 20, 20), FALSE, 8, 8, FALSE, 0);
    EXPECT_EQ(t.dc.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(t.dc.GetPixel(9, 0), RGB(0, 255, 0));
    EXPECT_EQ(t.dc.GetPixel(0, 9), RGB(0, 0, 255));
    EXPECT_EQ(t.dc.GetPixel(9, 9), RGB(255, 255, 0));
}

} // namespace
