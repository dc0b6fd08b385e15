/*
 * Checks that compressed data inflates back to the same bytes, that Inflate fails with an empty
 * output on bad data or when the result would pass the caller's cap, and that Crc32 gives known
 * values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wire/Compression.h"

using namespace wire;

TEST(WireCompression, CompressAndInflateRoundTrip) {
    std::string text;
    // 2000 repeats of 19 characters make 38,000 bytes, so the packed form must stay under 3,800.
    for (int i = 0; i < 2000; ++i)
        text += "XAUUSD 22:00-21:00;";
    const auto packed = Compress(text.data(), text.size());
    // An empty result would pass the size check below, so it is ruled out first.
    ASSERT_FALSE(packed.empty());
    EXPECT_LT(packed.size(), text.size() / 10);
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(Inflate(packed.data(), packed.size(), 1024000, out));
    EXPECT_EQ(std::string(out.begin(), out.end()), text);
}

// Inflating refuses damaged or cut data and output past the cap, and leaves nothing behind.
TEST(WireCompression, InflateRefusesBadInput) {
    const std::string text(100000, 'a');
    const auto packed = Compress(text.data(), text.size());
    auto damaged = packed;
    // XOR with a nonzero value is sure to change the byte.
    damaged[damaged.size() / 2] ^= 0x55;
    const std::vector<std::uint8_t> cut(packed.begin(),
                                        packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    const std::vector<std::uint8_t> noise = {1, 2, 3, 4, 5, 6, 7, 8};

    const struct {
        const char* name;
        std::vector<std::uint8_t> data;
        std::size_t cap;
    } cases[] = {
        {"output over the cap", packed, 99999}, {"damaged", damaged, 1024000}, {"cut in half", cut, 1024000},
        {"not zlib", noise, 1024000},           {"empty", {}, 1024000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The output starts with a byte in it, so the check for empty proves that a failed call
        // clears it.
        std::vector<std::uint8_t> out = {9};
        EXPECT_FALSE(Inflate(c.data.data(), c.data.size(), c.cap, out));
        EXPECT_TRUE(out.empty());
    }
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(Inflate(packed.data(), packed.size(), 100000, out)); // exactly the cap is fine
}

TEST(WireCompression, Crc32MatchesTheStandardCheckValue) {
    // The length 9 leaves out the string's terminator.
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("", 0), 0u);
}
