/*
 * Assembles a GIF byte stream from a list of Frame descriptions. MakeGif writes the file header
 * and tables, then each frame's blocks with pixel data packed by Lzw, and last the trailer. Full
 * gives a one-colour frame whose fields a test can then change. Values are written as given, so a
 * frame may overhang the screen or hold too few pixels.
 */
#pragma once

// GIF files built in memory for the decoder and player tests.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ui/skin/GifDecoder.h"

namespace giftest {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as GIF stores its numbers: 60000 (0xEA60) becomes 60 EA.
inline void Put16(Bytes& b, int v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// LZW data of the indices, literal codes only (the table grows as a decoder builds it), in sub-blocks.
inline Bytes Lzw(const std::vector<int>& indices, int minSize, const std::vector<int>& extraCodes = {}) {
    // For minSize 2, clear is 4, the end code 5 and the first free entry 6, with codes starting at
    // 3 bits.
    const int clear = 1 << minSize;
    int codeSize = minSize + 1, next = clear + 2;
    bool firstAfterClear = true;
    Bytes out;
    std::uint32_t acc = 0;
    int nbits = 0;
    auto emit = [&](int code) {
        // Codes fill each byte from its low bit: 4, 1, 1 at 3 bits give 0x4C with one bit left
        // over.
        acc |= static_cast<std::uint32_t>(code) << nbits;
        nbits += codeSize;
        while (nbits >= 8) {
            out.push_back(static_cast<std::uint8_t>(acc & 0xFF));
            acc >>= 8;
            nbits -= 8;
        }
    };
    emit(clear);
    for (int v : indices) {
        emit(v);
        // The first code after a clear adds no entry, having no predecessor. With minSize 2 the
        // third index brings next to 8, so the fourth goes out in 4 bits.
        if (!firstAfterClear && next < 4096) {
            ++next;
            if (next == (1 << codeSize) && codeSize < 12)
                ++codeSize;
        }
        firstAfterClear = false;
    }
    // These leave the table and code width alone, so a test can append a code the decoder has not
    // defined yet.
    for (int c : extraCodes)
        emit(c);
    emit(clear + 1);
    if (nbits > 0)
        out.push_back(static_cast<std::uint8_t>(acc & 0xFF));
    Bytes blocks{static_cast<std::uint8_t>(minSize)};
    // A block's length is one byte, so 300 bytes split into 255 and 45.
    for (std::size_t i = 0; i < out.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, out.size() - i);
        blocks.push_back(static_cast<std::uint8_t>(n));
        blocks.insert(blocks.end(), out.begin() + static_cast<long>(i), out.begin() + static_cast<long>(i + n));
    }
    blocks.push_back(0);
    return blocks;
}

// Pixels are in stream order, so interlaced rows must be supplied already reordered. Without gce,
// the delay, disposal and transparent index are not written.
struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<int> pixels;
    int delay = 0;
    int disposal = 0;
    int transparent = -1;
    bool gce = true;
    bool interlaced = false;
    std::vector<GifRgb> localTable;
    std::vector<int> extraCodes;
};

inline const std::vector<GifRgb> kPalette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

inline Bytes MakeGif(int w, int h, const std::vector<Frame>& frames, const char* sig = "GIF89a",
                     const std::vector<GifRgb>& global = kPalette) {
    Bytes b(sig, sig + 6);
    Put16(b, w);
    Put16(b, h);
    // The size is fixed at 4, so a non-empty table must hold exactly four colours; the same goes
    // for localTable.
    b.push_back(global.empty() ? 0x00 : 0x81); // 4 entries
    b.push_back(0);                            // background index
    b.push_back(0);
    for (const GifRgb& c : global)
        b.insert(b.end(), {c.r, c.g, c.b});
    // A comment extension, skipped by the scan.
    b.insert(b.end(), {0x21, 0xFE, 3, 'a', 'b', 'c', 0});
    for (const Frame& f : frames) {
        if (f.gce) {
            // Disposal 3 with transparency packs to 13.
            const int packed = (f.disposal << 2) | (f.transparent >= 0 ? 1 : 0);
            b.insert(b.end(), {0x21, 0xF9, 4, static_cast<std::uint8_t>(packed)});
            Put16(b, f.delay);
            b.push_back(static_cast<std::uint8_t>(f.transparent >= 0 ? f.transparent : 0));
            b.push_back(0);
        }
        b.push_back(0x2C);
        Put16(b, f.left);
        Put16(b, f.top);
        Put16(b, f.width);
        Put16(b, f.height);
        b.push_back(static_cast<std::uint8_t>((f.localTable.empty() ? 0 : 0x81) | (f.interlaced ? 0x40 : 0)));
        for (const GifRgb& c : f.localTable)
            b.insert(b.end(), {c.r, c.g, c.b});
        // Minimum code size 2 limits pixel indices to 0 through 3.
        const Bytes data = Lzw(f.pixels, 2, f.extraCodes);
        b.insert(b.end(), data.begin(), data.end());
    }
    b.push_back(0x3B);
    return b;
}

inline Frame Full(int w, int h, int index, int delay = 0) {
    Frame f;
    f.width = w;
    f.height = h;
    f.pixels.assign(static_cast<std::size_t>(w * h), index);
    f.delay = delay;
    return f;
}

} // namespace giftest
