// Block transfers: raster operations, stretching, the transparent key and alpha blending.

#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/gdi/MemoryDC.h"

namespace {

TEST(DCBlit, RasterOperationsCombineBits) {
    const COLORREF src = RGB(0xF0, 0x0F, 0x33), dst = RGB(0xAA, 0x55, 0x0F), pat = RGB(0x12, 0x34, 0x56);
    struct Case {
        DWORD rop;
        COLORREF expected;
    } cases[] = {
        {SRCCOPY, src},
        {SRCPAINT, src | dst},
        {SRCAND, src & dst},
        {SRCINVERT, src ^ dst},
        {NOTSRCCOPY, ~src & 0xFFFFFF},
        {SRCERASE, src & ~dst & 0xFFFFFF},
        {MERGECOPY, src & pat},
        {PATCOPY, pat},
        {PATINVERT, pat ^ dst},
        {DSTINVERT, ~dst & 0xFFFFFF},
        {BLACKNESS, 0},
        {WHITENESS, 0xFFFFFF},
    };
    MemoryDC s(4, 4, src);
    for (const Case& c : cases) {
        MemoryDC d(4, 4, dst);
        CBrush brush(pat);
        d.dc.SelectObject(&brush);
        EXPECT_TRUE(d.dc.BitBlt(1, 1, 2, 2, &s.dc, 0, 0, c.rop));
        EXPECT_EQ(d.At(1, 1), c.expected) << std::hex << c.rop;
        EXPECT_EQ(d.At(2, 2), c.expected) << std::hex << c.rop;
        EXPECT_EQ(d.At(3, 3), dst) << std::hex << c.rop;
    }
}

TEST(DCBlit, CopyKeepsAlphaAndHandlesOverlap) {
    MemoryDC m(10, 1);
    std::uint32_t* bits = m.bitmap.GetBits();
    for (int i = 0; i < 10; ++i)
        bits[i] = 0x80000000u | static_cast<std::uint32_t>(i);
    // Scroll right by two within the same bitmap.
    m.dc.BitBlt(2, 0, 8, 1, &m.dc, 0, 0, SRCCOPY);
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ(bits[i], 0x80000000u | static_cast<std::uint32_t>(i - 2));
}

TEST(DCBlit, StretchIsNearestNeighbourAndMirrors) {
    MemoryDC s(2, 2);
    s.dc.SetPixel(0, 0, RGB(255, 0, 0));
    s.dc.SetPixel(1, 0, RGB(0, 255, 0));
    s.dc.SetPixel(0, 1, RGB(0, 0, 255));
    s.dc.SetPixel(1, 1, RGB(0, 0, 0));
    MemoryDC d(8, 8);
    d.dc.StretchBlt(0, 0, 4, 4, &s.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(d.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(d.At(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(d.At(2, 0), RGB(0, 255, 0));
    EXPECT_EQ(d.At(3, 3), RGB(0, 0, 0));
    EXPECT_EQ(d.At(4, 4), RGB(255, 255, 255));
    // A negative width mirrors: from x = 7 leftwards, pixels 6 and 5.
    d.dc.StretchBlt(7, 4, -2, 2, &s.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(d.At(6, 4), RGB(255, 0, 0));
    EXPECT_EQ(d.At(5, 4), RGB(0, 255, 0));
    EXPECT_EQ(d.At(7, 4), RGB(255, 255, 255));
    // Halftone scaling blends.
    MemoryDC h(8, 1);
    MemoryDC two(2, 1);
    two.dc.SetPixel(0, 0, RGB(0, 0, 0));
    two.dc.SetPixel(1, 0, RGB(255, 255, 255));
    h.dc.SetStretchBltMode(HALFTONE);
    h.dc.StretchBlt(0, 0, 8, 1, &two.dc, 0, 0, 2, 1, SRCCOPY);
    COLORREF mid = h.At(4, 0);
    EXPECT_GT(GetRValue(mid), 0);
    EXPECT_LT(GetRValue(mid), 255);
}

TEST(DCBlit, TransparentBltLeavesTheKeyColourOut) {
    const COLORREF key = RGB(255, 0, 255);
    MemoryDC s(4, 4, key);
    s.dc.SetPixel(1, 1, RGB(10, 20, 30));
    s.dc.SetPixel(2, 2, RGB(255, 0, 254)); // one step away from the key: drawn
    MemoryDC d(8, 8, RGB(0, 128, 0));
    EXPECT_TRUE(d.dc.TransparentBlt(0, 0, 4, 4, &s.dc, 0, 0, 4, 4, key));
    EXPECT_EQ(d.At(0, 0), RGB(0, 128, 0));
    EXPECT_EQ(d.At(1, 1), RGB(10, 20, 30));
    EXPECT_EQ(d.At(2, 2), RGB(255, 0, 254));
    EXPECT_EQ(d.CountNot(RGB(0, 128, 0)), 2);
    // Stretched: the key is tested on the source pixel.
    MemoryDC e(8, 8, RGB(0, 128, 0));
    e.dc.TransparentBlt(0, 0, 8, 8, &s.dc, 0, 0, 4, 4, key);
    EXPECT_EQ(e.At(2, 2), RGB(10, 20, 30));
    EXPECT_EQ(e.At(3, 3), RGB(10, 20, 30));
    EXPECT_EQ(e.CountNot(RGB(0, 128, 0)), 8);
    EXPECT_FALSE(e.dc.TransparentBlt(0, 0, -4, 4, &s.dc, 0, 0, 4, 4, key));
}

TEST(DCBlit, AlphaBlendArithmetic) {
    // Constant alpha: dst = src * a + dst * (1 - a).
    MemoryDC s(2, 2, RGB(200, 100, 0));
    MemoryDC d(2, 2, RGB(0, 100, 200));
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(d.dc.AlphaBlend(0, 0, 2, 2, &s.dc, 0, 0, 2, 2, half));
    EXPECT_EQ(d.At(0, 0), RGB(100, 100, 100)); // 200*128/255 = 100.4, 200*127/255 = 99.6
    // Per-pixel alpha: premultiplied source over the destination.
    CBitmap bm;
    void* raw = nullptr;
    ASSERT_TRUE(bm.CreateDIBSection(3, 1, &raw));
    auto* px = static_cast<std::uint32_t*>(raw);
    px[0] = 0x80800000u; // red 128 at alpha 128 (premultiplied: half-transparent full red)
    px[1] = 0x00000000u; // fully transparent
    px[2] = 0xFF00FF00u; // opaque green
    CDC src;
    src.CreateCompatibleDC(nullptr);
    src.SelectObject(&bm);
    MemoryDC w(3, 1, RGB(255, 255, 255));
    BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(w.dc.AlphaBlend(0, 0, 3, 1, &src, 0, 0, 3, 1, perPixel));
    EXPECT_EQ(w.At(0, 0), RGB(255, 127, 127)); // 128 + 255 * 127/255; 0 + 127
    EXPECT_EQ(w.At(1, 0), RGB(255, 255, 255));
    EXPECT_EQ(w.At(2, 0), RGB(0, 255, 0));
    // Per-pixel alpha with a constant alpha on top: the source is scaled first.
    MemoryDC k(3, 1, RGB(0, 0, 0));
    BLENDFUNCTION both{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
    k.dc.AlphaBlend(0, 0, 3, 1, &src, 0, 0, 3, 1, both);
    EXPECT_EQ(k.At(2, 0), RGB(0, 128, 0));
    EXPECT_EQ(k.At(0, 0), RGB(64, 0, 0));
    // A source rectangle outside the source bitmap fails, as a negative size does.
    EXPECT_FALSE(w.dc.AlphaBlend(0, 0, 3, 1, &src, 1, 0, 3, 1, perPixel));
    EXPECT_FALSE(w.dc.AlphaBlend(0, 0, -3, 1, &src, 0, 0, 3, 1, perPixel));
}

TEST(DCBlit, PerPixelAlphaOverMixedRunsMatchesTheBlendRule) {
    // Runs of opaque, empty and partly covered pixels as image strips have them, placed at an offset and cut by the
    // clip at both ends of the row: copied, left alone or blended, each by the premultiplied rule.
    const std::uint32_t row[] = {0xFF102030u, 0xFF405060u, 0u,          0u,          0x80400000u, 0xFF0000FFu,
                                 0x01010101u, 0u,          0xFFFFFFFFu, 0xFF000000u, 0xC0C0C0C0u, 0u,
                                 0x40004000u, 0x40004000u, 0xFF123456u, 0xFF654321u};
    constexpr int n = static_cast<int>(sizeof(row) / sizeof(row[0]));
    CBitmap bm;
    void* raw = nullptr;
    ASSERT_TRUE(bm.CreateDIBSection(n, 2, &raw));
    auto* px = static_cast<std::uint32_t*>(raw);
    for (int y = 0; y < 2; ++y)
        std::copy(row, row + n, px + y * n);
    CDC src;
    src.CreateCompatibleDC(nullptr);
    src.SelectObject(&bm);
    MemoryDC d(n + 8, 4);
    d.FillNoise();
    const std::vector<std::uint32_t> before = d.Pixels();
    d.dc.IntersectClipRect(4, 0, n + 2, 4); // leaves out the first source column and the last one
    const BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(d.dc.AlphaBlend(3, 1, n, 2, &src, 0, 0, n, 2, perPixel));
    const std::vector<std::uint32_t> after = d.Pixels();
    auto channel = [](std::uint32_t p, int shift) { return (p >> shift) & 0xFFu; };
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * d.width + x);
            const bool covered = y >= 1 && y <= 2 && x >= 4 && x < 3 + n - 1;
            if (!covered) {
                EXPECT_EQ(after[at] & 0xFFFFFFu, before[at] & 0xFFFFFFu) << x << "," << y;
                continue;
            }
            const std::uint32_t s = row[x - 3];
            const std::uint32_t inv = 255 - (s >> 24);
            for (int shift : {0, 8, 16}) {
                const std::uint32_t expected =
                    std::min<std::uint32_t>(255, channel(s, shift) + (channel(before[at], shift) * inv + 127) / 255);
                EXPECT_EQ(channel(after[at], shift), expected) << x << "," << y << " bits " << shift;
            }
        }
}

TEST(DCBlit, BlitsFollowTheDestinationClipAndOrigin) {
    MemoryDC s(10, 10, RGB(255, 0, 0));
    MemoryDC d(20, 20);
    d.dc.SetViewportOrg(5, 5);
    d.dc.IntersectClipRect(0, 0, 4, 4); // device (5, 5) - (9, 9)
    d.dc.BitBlt(0, 0, 10, 10, &s.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(d.CountNot(RGB(255, 255, 255)), 16);
    EXPECT_EQ(d.Raw(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(d.Raw(9, 9), RGB(255, 255, 255));
}

TEST(DCBlit, WholeRowsCopyAsOneBlockWithinTheClipAndFromTheirSourceRows) {
    // Whole rows between bitmaps of one width (as layers are copied): rows 3-6 of the target, each from the source
    // row two below it, whatever the clip leaves out; a part of a row still copies only its part.
    constexpr int w = 7, h = 12;
    MemoryDC s(w, h);
    std::uint32_t* sp = s.bitmap.GetBits();
    for (int i = 0; i < w * h; ++i)
        sp[i] = 0xFF000000u | static_cast<std::uint32_t>(i);
    MemoryDC d(w, h, RGB(0, 0, 0));
    const std::vector<std::uint32_t> before = d.Pixels();
    CRgn clip;
    clip.CreateRectRgn(0, 3, w, 7);
    d.dc.SelectClipRgn(&clip);
    d.dc.BitBlt(0, 0, w, h, &s.dc, 0, 2, SRCCOPY);
    const std::vector<std::uint32_t> after = d.Pixels();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * w + x);
            const bool inside = y >= 3 && y < 7;
            EXPECT_EQ(after[i], inside ? sp[i + 2 * w] : before[i]) << x << "," << y;
        }
    MemoryDC part(w, h, RGB(0, 0, 0));
    part.dc.IntersectClipRect(2, 0, 5, h);
    part.dc.BitBlt(0, 0, w, h, &s.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(part.CountNot(RGB(0, 0, 0)), 3 * h);
    EXPECT_EQ(part.bitmap.GetBits()[w + 2], sp[w + 2]);
}

} // namespace
