// Indicator value texts, the indicator table's lookup and the anti-aliased line writer.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "charts/kline/TGraphics.h"
#include "core/GlobalTables.h"
#include "core/NumberText.h"

TEST(IndicatorText, LookupIsExactAndCaseSensitive) {
    EXPECT_EQ(FindIndicatorInfo(u"macd"), nullptr);
    ASSERT_NE(FindIndicatorInfo(u"MACD"), nullptr);
    EXPECT_NE(FindIndicatorInfo(u"W&R"), FindIndicatorInfo(u"LW&R"));
    ASSERT_NE(FindIndicatorInfo(u"KDJ"), nullptr);
    EXPECT_EQ(FindIndicatorInfo(u"KDJ")->refLineCount, 5);
}

TEST(IndicatorText, ValuesByMode) {
    const struct {
        int mode;
        float value;
        int digits;
        const char16_t* text;
    } cases[] = {
        {-1, NoValueFloat(), 2, u"---"}, {-1, 0.0000000099f, 2, u"0.00"}, {-1, 1234.5f, 1, u"1234.5"},
        {2, 1000.0f, 0, u"1K"},          {2, 1500000.0f, 0, u"1.5M"},     {2, -999.999f, 0, u"-1000.00"},
        {2, 1234.5f, 0, u"1.23K"},       {2, 2000000.0f, 0, u"2M"},       {2, 999.5f, 0, u"999.50"},
        {2, 0.000000001f, 0, u"0.00"},   {2, -2500.0f, 0, u"-2.5K"},      {0, 20.0f, 0, u"20"},
        {0, 1500.0f, 0, u"1.5K"},        {-2, 2500.0f, 0, u"2.5K"},       {-2, NoValueFloat(), 0, u"---"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatIndicatorValue(c.mode, c.value, c.digits), CString(c.text)) << c.mode << " " << c.value;
}

namespace {

struct Buffer {
    int width, height;
    std::vector<std::uint32_t> bits;
    CTGraphics g;
    Buffer(int w, int h, std::uint32_t fill) : width(w), height(h), bits(static_cast<std::size_t>(w * h), fill) {
        g.m_pBits = bits.data();
        g.m_nWidth = w;
        g.m_nHeight = h;
    }
    std::uint32_t At(int x, int y) const { return bits[static_cast<std::size_t>(y * width + x)]; }
};

} // namespace

TEST(TGraphics, HorizontalSegmentWritesOneRowAndLeavesTheRowBelow) {
    Buffer b(20, 10, 0x00101010u);
    b.g.DrawLine(2, 4, 12, 4, RGB(255, 0, 0));
    for (int x = 2; x <= 12; ++x) {
        EXPECT_EQ(b.At(x, 4), 0x00FF0000u) << x; // red, stored with red and blue exchanged, fourth byte 0
        EXPECT_EQ(b.At(x, 5), 0x00101010u) << x;
    }
    EXPECT_EQ(b.At(1, 4), 0x00101010u);
    EXPECT_EQ(b.At(13, 4), 0x00101010u);
}

TEST(TGraphics, VerticalSegmentIsWhatTheMixGivesItsTwoColumns) {
    // The mix at fraction 0 puts the whole colour in the column and, at fraction 1, keeps the next column's colour
    // with its fourth byte cleared; rows past the buffer's bottom are skipped.
    const std::uint32_t background = 0xFF305070u;
    Buffer b(6, 8, background);
    b.g.m_nOffsetY = 2;
    b.g.DrawLine(3, 1, 3, 9, RGB(200, 100, 20));
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(b.At(3, y), y >= 3 ? 0x00C86414u : background) << y;
        EXPECT_EQ(b.At(4, y), y > 3 ? 0x00305070u : background) << y; // the first row is the bare end point
        EXPECT_EQ(b.At(2, y), background) << y;
    }
}

TEST(TGraphics, BlendsByTheFractionOfThePosition) {
    // dy/dx = 1/4: the first inner column has y = 0.25, keeping a quarter of black above and three quarters below.
    Buffer b(10, 10, 0x00000000u);
    b.g.DrawLine(0, 0, 4, 1, RGB(255, 255, 255));
    EXPECT_EQ(b.At(1, 0), 0x00BFBFBFu); // 191
    EXPECT_EQ(b.At(1, 1), 0x003F3F3Fu); // 63
    EXPECT_EQ(b.At(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(b.At(4, 1), 0x00FFFFFFu);
}

TEST(TGraphics, EachChannelMixesOnItsOwnAndTheFourthByteEndsZero) {
    // Every channel of the background and the colour differs, and the background's fourth byte is set: each mixed
    // pixel holds trunc(old x f) + trunc(colour x (1 - f)) per channel, nothing carried between channels.
    const std::uint32_t background = 0xFF305070u;
    Buffer b(10, 6, background);
    b.g.DrawLine(0, 0, 7, 3, RGB(200, 100, 20)); // stored red high: 0xC86414
    const std::uint32_t colour = 0x00C86414u;
    auto mixed = [](std::uint32_t old, std::uint32_t pixel, float f) {
        std::uint32_t out = 0;
        for (int shift : {0, 8, 16})
            out |= (static_cast<std::uint32_t>(static_cast<float>((old >> shift) & 0xFFu) * f) +
                    static_cast<std::uint32_t>(static_cast<float>((pixel >> shift) & 0xFFu) * (1.0f - f)))
                   << shift;
        return out;
    };
    float y = 3.0f / 7.0f;
    for (int x = 1; x < 7; ++x, y += 3.0f / 7.0f) {
        const int n = static_cast<int>(y);
        const float f = y - static_cast<float>(n);
        EXPECT_EQ(b.At(x, n), mixed(background, colour, f)) << x;
        EXPECT_EQ(b.At(x, n + 1), mixed(background, colour, 1.0f - f)) << x;
    }
}

TEST(TGraphics, FortyFiveDegreesTakesTheVerticalBranchAndOutsidePixelsAreSkipped) {
    Buffer b(8, 8, 0u);
    b.g.m_nOffsetX = 2;
    b.g.m_nOffsetY = 2;
    b.g.DrawLine(0, 0, 20, 20, RGB(0, 0, 255)); // runs out of the buffer
    EXPECT_EQ(b.At(2, 2), 0x000000FFu);
    EXPECT_EQ(b.At(3, 3), 0x000000FFu);               // f = 0 on the diagonal: the pixel itself takes the colour
    b.g.DrawLine(-50, -50, -40, -40, RGB(0, 0, 255)); // wholly outside: nothing written
    EXPECT_EQ(b.At(0, 0), 0u);
}
