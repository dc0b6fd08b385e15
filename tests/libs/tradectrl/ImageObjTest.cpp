/*
 * Checks that an image strip is cut into equal frames and that the frame of a given state is
 * stretched into a target rectangle. WriteStrip saves a strip of four plain colours, CImageObj
 * loads it from that path and draws into a memory bitmap, and PixelAt reads the result back. A
 * second test covers images that cannot be loaded or have been released, where drawing must report
 * failure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "support/Snapshot.h"
#include "tradectrl/ImageObj.h"

namespace {

constexpr std::uint32_t kFrames[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u}; // ARGB
// The same colours in the same order as kFrames, but COLORREF keeps red in the low byte while the
// pixels keep it in bits 16 to 23, hence two tables.
constexpr COLORREF kFrameColours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(128, 128, 128)};

// A strip of four 6 x 4 frames, side by side or stacked, saved as PNG.
std::string WriteStrip(const std::string& name, bool vertical) {
    // Four frames of 6 x 4 give 24 x 4 side by side or 16 rows of 6 stacked. Column 13 then lies
    // in frame 13 / 6 = 2, and row 13 in frame 13 / 4 = 3.
    const int w = vertical ? 6 : 24;
    const int h = vertical ? 16 : 4;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y) * w + x] = kFrames[vertical ? y / 4 : x / 6];
    return SaveSnapshot(name, w, h, pixels.data(), w * 4);
}

COLORREF PixelAt(const CBitmap& bitmap, int x, int y) {
    const std::uint32_t p = bitmap.GetBits()[static_cast<std::size_t>(y) * bitmap.GetWidth() + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

TEST(ImageObj, DrawsEachStateOfEitherDirection) {
    for (bool vertical : {false, true}) {
        const std::string path = WriteStrip(vertical ? "imageobj_strip_v" : "imageobj_strip_h", vertical);
        ASSERT_FALSE(path.empty());
        CImageObj image;
        ASSERT_TRUE(image.SetImage(CString(path), 4, vertical ? IMAGEOBJ_VERT : IMAGEOBJ_HORZ));
        EXPECT_EQ(image.GetFrameWidth(), 6);
        EXPECT_EQ(image.GetFrameHeight(), 4);

        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap target;
        target.CreateCompatibleBitmap(&dc, 40, 40);
        CBitmap* pOld = dc.SelectObject(&target);
        dc.FillSolidRect(0, 0, 40, 40, RGB(255, 255, 255));
        for (int state = 0; state < 4; ++state) {
            // Stretched into a 10 x 8 cell.
            EXPECT_TRUE(image.DrawPng(&dc, CRect(state * 10, 0, state * 10 + 10, 8), state));
            // The first and the last pixel of the 10 x 8 cell: both must have the pure frame
            // colour, so the frame fills the cell and no neighbouring frame bleeds in.
            EXPECT_EQ(PixelAt(target, state * 10, 0), kFrameColours[state]) << state << " " << vertical;
            EXPECT_EQ(PixelAt(target, state * 10 + 9, 7), kFrameColours[state]) << state << " " << vertical;
        }
        // Row 8 is the first one below the cells and must keep the white fill.
        EXPECT_EQ(PixelAt(target, 0, 8), RGB(255, 255, 255));
        // A state the strip lacks shows the normal look.
        EXPECT_TRUE(image.DrawPng(&dc, CRect(0, 20, 6, 24), 7));
        EXPECT_EQ(PixelAt(target, 0, 20), kFrameColours[0]);
        EXPECT_TRUE(image.DrawPng(&dc, CRect(10, 20, 16, 24), -1));
        EXPECT_EQ(PixelAt(target, 10, 20), kFrameColours[0]);
        // target is destroyed before dc, so the old bitmap goes back in first.
        dc.SelectObject(pOld);
    }
}

TEST(ImageObj, MissingImagesDrawNothing) {
    CImageObj image;
    EXPECT_FALSE(image.SetImage(u"no/such/strip.png", 3));
    EXPECT_TRUE(image.IsEmpty());
    // The cast picks the overload that takes a number instead of a path.
    EXPECT_FALSE(image.SetImage(static_cast<UINT>(64998), 3));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap target;
    target.CreateCompatibleBitmap(&dc, 4, 4);
    dc.SelectObject(&target);
    EXPECT_FALSE(image.DrawPng(&dc, CRect(0, 0, 4, 4), 0));
    EXPECT_FALSE(image.DrawPng(nullptr, CRect(0, 0, 4, 4), 0));

    const std::string path = WriteStrip("imageobj_strip_release", false);
    // The object that failed to load twice accepts a valid strip, so the empty result after
    // Release comes from Release itself.
    ASSERT_TRUE(image.SetImage(CString(path), 4));
    image.Release();
    EXPECT_TRUE(image.IsEmpty());
    EXPECT_FALSE(image.DrawPng(&dc, CRect(0, 0, 4, 4), 0));
}

} // namespace
