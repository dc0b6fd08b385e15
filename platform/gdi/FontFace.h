#pragma once

// A font at one device size: metrics, integer advances and a cache of rendered glyph coverage masks, so text
// is drawn by blending cached masks into the bitmap. Platform-internal.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/Gdi.h"

class QFont;

namespace gdi {

struct FontData;

// Up to eight neighbouring pixels of a glyph's mask, ready to be blended in one or two steps: for each pixel the
// weights of its blue, green, red and alpha channels (0..256; alpha 256 inside the row's inked span, which makes the
// pixel opaque). A pixel with all weights zero is left as it is. The pixels' weights are stored in the order
// 0 1 4 5 2 3 6 7, so that the first four pixels are weight[0..8) and [16..24), the last four [8..16) and [24..32),
// and eight pixels at once (two 128-bit halves side by side) weight[0..16) and [16..32).
struct GlyphOctet {
    std::int16_t x = 0, y = 0; // from the mask's top-left
    std::int16_t pixels = 0;   // 1..8: pixels of the span from x
    std::uint16_t weight[32] = {};
};

struct Glyph {
    int advance = 0;
    int left = 0, top = 0; // offset of the mask from the pen position on the baseline
    int w = 0, h = 0;
    std::vector<std::uint8_t> coverage; // w x h, 0..255
    std::vector<std::uint16_t> spans;   // per row: first inked column, one past the last
    // The inked spans as octets; every inked pixel is in exactly one. The eight pixels from each octet's x lie
    // within blendW x h pixels from the mask's top-left (blendW >= w: a row's last octet may reach past the mask).
    std::vector<GlyphOctet> octets;
    int blendW = 0;
};

class FontFace {
public:
    FontFace(const LOGFONTW& lf, int deviceHeight);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    int ascent = 0, descent = 0, height = 0, internalLeading = 0, externalLeading = 0;
    int aveCharWidth = 0, maxCharWidth = 0, weight = FW_NORMAL;
    int underlinePos = 1, lineWidth = 1, strikeOutPos = 3;
    bool italic = false, underline = false, strikeOut = false;
    int escapement = 0; // tenths of a degree, counter-clockwise
    LOGFONTW lf{};
    CString family; // the installed family drawing it

    // Held by one caller at a time while it measures or draws.
    std::mutex mutex;
    // ASCII answers come from arrays, inline: text is measured and drawn a character at a time.
    int Advance(char32_t c) { return c < 128 && m_asciiAdvance[c] >= 0 ? m_asciiAdvance[c] : NewAdvance(c); }
    const Glyph& GetGlyph(char32_t c) { return c < 128 && m_asciiRendered[c] ? m_asciiGlyphs[c] : NewGlyph(c); }
    const QFont& Font() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_asciiAdvance[128];
    std::unordered_map<char32_t, int> m_advances;
    std::unordered_map<char32_t, Glyph> m_glyphs;
    Glyph m_asciiGlyphs[128];
    bool m_asciiRendered[128] = {};
    int NewAdvance(char32_t c);
    const Glyph& NewGlyph(char32_t c);
    Glyph Render(char32_t c);
    static void MakeOctets(Glyph& g);
};

// The face of a font for its device height (lfHeight already scaled to device pixels), cached.
std::shared_ptr<FontFace> FaceFor(FontData* font, int deviceHeight);

// The Qt font that draws a LOGFONT at its own height, with the same face mapping and small-size rule as the drawing
// code: for the native controls, so that their text matches text drawn through CDC.
QFont QtFontFor(const LOGFONTW& lf);

// Next code point of UTF-16 text at i (advances i).
inline char32_t NextCodePoint(const char16_t* s, int n, int& i) {
    char32_t c = s[i++];
    if (c >= 0xD800 && c < 0xDC00 && i < n && s[i] >= 0xDC00 && s[i] < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
    return c;
}

} // namespace gdi
