// The four sounds of the trade windows, as the build writes them into the program folder: each a short, audible
// PCM tone the sound layer can play, and each telling its event apart from the others.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Wave {
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    std::vector<std::int16_t> samples;
};

std::uint32_t U32(const std::vector<char>& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
           static_cast<std::uint8_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::uint16_t U16(const std::vector<char>& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}

// Reads a RIFF WAVE file chunk by chunk; false when it is not one.
bool ReadWave(const std::string& path, Wave& w) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::string(b.data(), 4) != "RIFF" || std::string(b.data() + 8, 4) != "WAVE")
        return false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.data() + at, 4);
        const std::uint32_t size = U32(b, at + 4);
        if (at + 8 + size > b.size())
            return false;
        if (id == "fmt " && size >= 16) {
            w.format = U16(b, at + 8);
            w.channels = U16(b, at + 10);
            w.rate = U32(b, at + 12);
            w.bits = U16(b, at + 22);
        } else if (id == "data") {
            for (std::uint32_t i = 0; i + 1 < size; i += 2)
                w.samples.push_back(static_cast<std::int16_t>(U16(b, at + 8 + i)));
        }
        at += 8 + size + (size & 1);
    }
    return w.format != 0 && !w.samples.empty();
}

} // namespace

TEST(TradeSounds, EachIsAShortAudibleToneOfItsOwn) {
    const char* names[] = {"deal_build.wav", "pending_order.wav", "deal_close.wav", "pl_set.wav"};
    std::vector<std::vector<std::int16_t>> seen;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Wave w;
        ASSERT_TRUE(ReadWave(std::string(TESSERA_APP_DIR) + "/sound/" + name, w));
        EXPECT_EQ(w.format, 1); // PCM
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bits, 16);
        ASSERT_GT(w.rate, 8000u);
        const double seconds = static_cast<double>(w.samples.size()) / w.rate;
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, 0.5); // a notice, not a tune
        int peak = 0;
        for (std::int16_t s : w.samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000);
        EXPECT_LT(peak, 32767); // never clipped
        // No click: it starts and ends at rest.
        EXPECT_LT(std::abs(static_cast<int>(w.samples.front())), 200);
        EXPECT_LT(std::abs(static_cast<int>(w.samples.back())), 200);
        for (const auto& other : seen)
            EXPECT_NE(other, w.samples);
        seen.push_back(w.samples);
    }
}
