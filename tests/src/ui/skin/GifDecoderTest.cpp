// Also built alone under AddressSanitizer: this file needs only the decoder and GoogleTest.
#include "ui/skin/GifDecoder.h"

#include "GifTestData.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace giftest;

std::string Row(const GifDecoder& d, int y) {
    std::string s;
    for (int x = 0; x < d.nWidth; ++x)
        s.push_back(static_cast<char>('0' + d.canvas[static_cast<std::size_t>(y) * d.nStride + x]));
    return s;
}

} // namespace

TEST(GifDecoderTest, HeaderAndLogicalScreen) {
    const Bytes gif = MakeGif(5, 3, {Full(5, 3, 1)}, "gif87A");
    GifDecoder d;
    ASSERT_EQ(GifOpen(d, gif.data(), gif.size()), 1);
    EXPECT_EQ(d.nVersion, 87);
    EXPECT_EQ(d.nWidth, 5);
    EXPECT_EQ(d.nHeight, 3);
    EXPECT_EQ(d.nStride, 8);
    EXPECT_TRUE(d.bCanvas);

    Bytes bad = gif;
    bad[3] = '9';
    bad[4] = '0';
    EXPECT_EQ(GifOpen(d, bad.data(), bad.size()), 0);
    EXPECT_EQ(GifOpen(d, gif.data(), 12), 0);
    EXPECT_EQ(GifOpen(d, nullptr, 100), 0);
    EXPECT_EQ(GifNextFrame(d), -1);
    // A logical screen too large for a canvas.
    Bytes huge = MakeGif(60000, 60000, {});
    EXPECT_EQ(GifOpen(d, huge.data(), huge.size()), 0);
    EXPECT_FALSE(d.bCanvas);
}

TEST(GifDecoderTest, FramesDelaysAndTheEnd) {
    Frame second = Full(2, 2, 2, 30);
    second.left = 1;
    second.top = 1;
    const Bytes gif = MakeGif(4, 3, {Full(4, 3, 1, 0), second});
    GifDecoder d;
    ASSERT_EQ(GifOpen(d, gif.data(), gif.size()), 1);
    // The answer is the frame's delay plus the time the decoding took, so bound it by the time measured here.
    const auto before = std::chrono::steady_clock::now();
    const int t1 = GifNextFrame(d);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    EXPECT_GE(t1, 1); // a delay of 0 becomes 1
    EXPECT_LE(t1, 1 + took.count() + 1);
    EXPECT_EQ(Row(d, 0), "1111");
    const int t2 = GifNextFrame(d);
    EXPECT_GE(t2, 30);
    EXPECT_EQ(Row(d, 1), "1221");
    EXPECT_EQ(Row(d, 2), "1221");
    EXPECT_EQ(GifNextFrame(d), -1);
    GifRewind(d);
    EXPECT_EQ(Row(d, 1), "0000");
    EXPECT_GE(GifNextFrame(d), 1);
    EXPECT_EQ(Row(d, 1), "1111");
}

TEST(GifDecoderTest, TransparencyDisposalAndLocalTables) {
    // Transparency: index 3 writes nothing and stays on for later frames; its colour becomes white.
    Frame overlay = Full(4, 1, 3, 5);
    overlay.pixels = {2, 3, 3, 2};
    overlay.transparent = 3;
    Frame plain = Full(4, 1, 1, 5);
    plain.pixels = {3, 1, 3, 1};
    {
        const Bytes gif = MakeGif(4, 1, {Full(4, 1, 1, 5), overlay, plain});
        GifDecoder d;
        ASSERT_EQ(GifOpen(d, gif.data(), gif.size()), 1);
        GifNextFrame(d);
        GifNextFrame(d);
        EXPECT_EQ(Row(d, 0), "2112");
        EXPECT_TRUE(GifMaskBit(d, 0, 0));
        EXPECT_FALSE(GifMaskBit(d, 1, 0));
        EXPECT_EQ(GifPixel(d, 0, 0).g, 255);
        EXPECT_EQ(d.palette[3].r, 255);
        EXPECT_EQ(d.palette[3].b, 255);
        GifNextFrame(d);
        EXPECT_EQ(Row(d, 0), "2111");
    }
    // Disposal 2 clears the whole canvas, not only the frame; disposal 3 puts back what lay under the frame.
    {
        Frame small = Full(1, 1, 2, 5);
        small.disposal = 2;
        Frame after = Full(1, 1, 3, 5);
        after.left = 3;
        const Bytes gif = MakeGif(4, 1, {Full(4, 1, 1, 5), small, after});
        GifDecoder d;
        ASSERT_EQ(GifOpen(d, gif.data(), gif.size()), 1);
        GifNextFrame(d);
        GifNextFrame(d);
        EXPECT_EQ(Row(d, 0), "2111");
        GifNextFrame(d);
        EXPECT_EQ(Row(d, 0), "0003");
    }
    {
        Frame keep = Full(2, 1, 2, 5);
        keep.disposal = 3;
        Frame after = Full(1, 1, 3, 5);
        after.left = 3;
        const Bytes gif = MakeGif(4, 1, {Full(4, 1, 1, 5), keep, after});
        GifDecoder d;
        ASSERT_EQ(GifOpen(d, gif.data(), gif.size()), 1);
        GifNextFrame(d);
        GifNextFrame(d);
        EXPECT_EQ(Row(d, 0), "2211");
        GifNextFrame(d);
        EXPECT_EQ(Row(d, 0), "1113");
    }
    // A local colour table recolours the whole canvas, earlier frames' pixels included.
    {
        Frame recolour = Full(1, 1, 2, 5);
        recolour.localTable = {{9, 9, 9}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
        const Bytes gif = MakeGif(2, 1, {Full(2, 1, 1, 5), recolour});
        GifDecoder d;
        ASSERT_EQ(GifOpen(d, gif.data(), gif.size()), 1);
        GifNextFrame(d);
        EXPECT_EQ(GifPixel(d, 1, 0).r, 255);
        GifNextFrame(d);
        EXPECT_EQ(GifPixel(d, 1, 0).r, 10);
        EXPECT_EQ(GifPixel(d, 0, 0).r, 40);
    }
    // Without a global table the first local table builds the canvas; a frame with neither is skipped.
    {
        Frame bare = Full(2, 1, 1, 5);
        Frame local = Full(2, 1, 2, 5);
        local.localTable = kPalette;
        const Bytes gif = MakeGif(2, 1, {bare, local}, "GIF89a", {});
        GifDecoder d;
        ASSERT_EQ(GifOpen(d, gif.data(), gif.size()), 1);
        EXPECT_FALSE(d.bCanvas);
        EXPECT_GE(GifNextFrame(d), 1);
        EXPECT_FALSE(d.bCanvas);
        EXPECT_GE(GifNextFrame(d), 1);
        ASSERT_TRUE(d.bCanvas);
        EXPECT_EQ(Row(d, 0), "22");
    }
}

TEST(GifDecoderTest, InterlacedRowsComeInTheFourPasses) {
    Frame f;
    f.width = 1;
    f.height = 10;
    f.interlaced = true;
    f.delay = 1;
    // Rows in stream order: 0, 8 | 4 | 2, 6 | 1, 3, 5, 7, 9; the pixel is the row number mod 4.
    for (int row : {0, 8, 4, 2, 6, 1, 3, 5, 7, 9})
        f.pixels.push_back(row % 4);
    const Bytes gif = MakeGif(1, 10, {f});
    GifDecoder d;
    ASSERT_EQ(GifOpen(d, gif.data(), gif.size()), 1);
    GifNextFrame(d);
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(d.canvas[static_cast<std::size_t>(y) * d.nStride], y % 4) << y;
}

TEST(GifDecoderTest, FramesAreClippedToTheCanvas) {
    Frame big = Full(6, 5, 2, 5);
    big.left = 2;
    big.top = 1;
    Frame far = Full(3, 3, 3, 5);
    far.left = 500;
    far.top = 500;
    far.disposal = 3;
    const Bytes gif = MakeGif(4, 3, {Full(4, 3, 1, 5), big, far, Full(4, 3, 1, 5)});
    GifDecoder d;
    ASSERT_EQ(GifOpen(d, gif.data(), gif.size()), 1);
    GifNextFrame(d);
    GifNextFrame(d);
    EXPECT_EQ(Row(d, 0), "1111");
    EXPECT_EQ(Row(d, 1), "1122");
    EXPECT_EQ(Row(d, 2), "1122");
    EXPECT_GE(GifNextFrame(d), 1); // wholly outside: nothing written, nothing saved out of bounds
    EXPECT_GE(GifNextFrame(d), 1);
    EXPECT_EQ(Row(d, 1), "1111");
}

TEST(GifDecoderTest, DecodingStopsAtTheFirstCodeOutsideTheTable) {
    Frame f = Full(4, 2, 1, 5);
    f.pixels = {1};
    f.extraCodes = {7}; // the next free entry is 6
    const Bytes gif = MakeGif(4, 2, {f, Full(4, 2, 3, 5)});
    GifDecoder d;
    ASSERT_EQ(GifOpen(d, gif.data(), gif.size()), 1);
    EXPECT_GE(GifNextFrame(d), 1);
    EXPECT_EQ(Row(d, 0), "1000"); // what decoded before the bad code stays
    EXPECT_EQ(Row(d, 1), "0000");
    EXPECT_GE(GifNextFrame(d), 1); // the next frame is still found
    EXPECT_EQ(Row(d, 0), "3333");
}

// Broken and truncated files: every prefix and a set of corrupted copies decode without reading or writing
// outside a buffer and without looping forever.
TEST(GifDecoderTest, BrokenAndTruncatedFilesAreSafe) {
    Frame second = Full(3, 2, 2, 7);
    second.left = 2;
    second.transparent = 2;
    second.disposal = 3;
    Frame third = Full(4, 4, 3, 7);
    third.interlaced = true;
    third.localTable = kPalette;
    const Bytes gif = MakeGif(4, 4, {Full(4, 4, 1, 5), second, third});

    // The frames a file gives before its end (-1 when it does not open).
    auto play = [](const Bytes& bytes) {
        GifDecoder d;
        if (!GifOpen(d, bytes.data(), bytes.size()))
            return -1;
        int frames = 0;
        while (frames < 20 && GifNextFrame(d) != -1)
            ++frames;
        GifRewind(d);
        GifNextFrame(d);
        return frames;
    };
    EXPECT_EQ(play(gif), 3);
    for (std::size_t n = 0; n < gif.size(); ++n) {
        // A heap copy of exactly n bytes, so that a read past the end is caught by the sanitizer.
        Bytes prefix(gif.begin(), gif.begin() + static_cast<long>(n));
        prefix.shrink_to_fit();
        EXPECT_LE(play(prefix), 3) << n << " bytes";
    }
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        Bytes copy = gif;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i)
            copy[13 + rng() % (copy.size() - 13)] = static_cast<std::uint8_t>(rng());
        EXPECT_LT(play(copy), 20) << "round " << round; // a damaged file still ends
    }
}
