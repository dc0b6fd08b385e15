/*
 * Converts text between UTF-8 and UTF-16 under a limit counted in UTF-16 units, even where the
 * output is UTF-8. Multi-byte UTF-8 input is judged in NextCodePoint alone, so the checkers and
 * the UTF-8 appender accept the same bytes. The appenders reserve a length word with OpenText, add
 * the text and fill the word in with CloseText. Bad or overlong input makes the checkers return a
 * verdict, while the appenders cut or replace and still leave a complete field.
 */
#include "wire/Utf.h"

#include <algorithm>
#include <cstring>

namespace wire {

namespace {

// Decodes one character at p (n bytes left); returns its length in bytes, or 0 when the bytes there are not
// UTF-8.
std::size_t NextCodePoint(const std::uint8_t* p, std::size_t n, char32_t& cp) {
    // Reads a byte before looking at n, so callers must have at least one byte left.
    const std::uint8_t b0 = p[0];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    // Smallest code point that needs this many bytes; a lower result is an overlong form, such as
    // C0 80 for 0.
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to p[len - 1].
    if (n < len)
        return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Checks nothing itself: the caller has to replace surrogates first.
void PutUtf8(std::vector<std::uint8_t>& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<std::uint8_t>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<std::uint8_t>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<std::uint8_t>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<std::uint8_t>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<std::uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
    }
}

// Reserves the length word of a text field and returns where it sits.
std::size_t OpenText(std::vector<std::uint8_t>& out) {
    const std::size_t at = out.size();
    out.resize(at + 4);
    // An offset rather than a pointer, because later appends may move the vector's storage.
    return at;
}

void CloseText(std::vector<std::uint8_t>& out, std::size_t at) {
    // Counts only the bytes after the four-byte word, so an empty text gets length 0.
    const auto length = static_cast<std::uint32_t>(out.size() - at - 4);
    std::memcpy(out.data() + at, &length, 4);
}

} // namespace

// On failure, out keeps the units written before the bad or excess character, and units counts
// them.
Verdict Utf8ToUtf16(const std::uint8_t* bytes, std::size_t n, char16_t* out, std::uint32_t bound, std::size_t& units) {
    units = 0;
    std::size_t i = 0;
    while (i < n) {
        if (bytes[i] < 0x80) { // the common ASCII case without the general decoder
            if (units >= bound)
                return Verdict::TextOverBound;
            out[units++] = bytes[i++];
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = NextCodePoint(bytes + i, n - i, cp);
        if (len == 0)
            return Verdict::TextNotUtf8;
        i += len;
        if (cp >= 0x10000) {
            // Room for both halves is checked first, so a pair is never split.
            if (units + 2 > bound)
                return Verdict::TextOverBound;
            // U+1F600 leaves 0xF600: the top ten bits give D83D, the low ten DE00.
            cp -= 0x10000;
            out[units++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            out[units++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            if (units >= bound)
                return Verdict::TextOverBound;
            out[units++] = static_cast<char16_t>(cp);
        }
    }
    return Verdict::Ok;
}

Verdict CheckUtf8(const std::uint8_t* bytes, std::size_t n, std::uint32_t bound) {
    std::size_t units = 0;
    std::size_t i = 0;
    while (i < n) {
        char32_t cp = 0;
        const std::size_t len = NextCodePoint(bytes + i, n - i, cp);
        if (len == 0)
            return Verdict::TextNotUtf8;
        i += len;
        units += cp >= 0x10000 ? 2 : 1;
        // Tested after decoding, as in Utf8ToUtf16, so a malformed character past the bound
        // reports TextNotUtf8.
        if (units > bound)
            return Verdict::TextOverBound;
    }
    return Verdict::Ok;
}

void AppendUtf8Text(std::vector<std::uint8_t>& out, const char16_t* text, std::size_t n, std::uint32_t bound) {
    const std::size_t at = OpenText(out);
    std::size_t units = 0;
    for (std::size_t i = 0; i < n;) {
        char32_t cp = text[i];
        std::size_t len = 1;
        // A high surrogate in the last position fails the i + 1 < n test and falls to the
        // replacement branch.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            len = 2;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // len stays 1, so the unit after an unpaired surrogate is examined on its own.
            cp = 0xFFFD;
        }
        if (units + len > bound)
            break;
        units += len;
        i += len;
        PutUtf8(out, cp);
    }
    CloseText(out, at);
}

void AppendUtf8Text(std::vector<std::uint8_t>& out, const char* text, std::size_t n, std::uint32_t bound) {
    const std::size_t at = OpenText(out);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    // The ASCII run at the start (most texts are ASCII all through), one unit a byte, in one piece.
    const std::size_t asciiEnd = std::min<std::size_t>(n, bound);
    std::size_t i = 0;
    while (i < asciiEnd && bytes[i] < 0x80)
        ++i;
    out.insert(out.end(), bytes, bytes + i);
    // If the run stopped at the bound, the loop below breaks at its first character, whose cost is
    // at least 1.
    std::size_t units = i;
    while (i < n) {
        char32_t cp = 0;
        const std::size_t len = NextCodePoint(bytes + i, n - i, cp);
        const std::size_t cost = cp >= 0x10000 ? 2 : 1;
        if (len == 0 || units + cost > bound)
            break;
        out.insert(out.end(), bytes + i, bytes + i + len);
        units += cost;
        i += len;
    }
    CloseText(out, at);
}

std::string Utf16ToUtf8(const char16_t* text, std::size_t n) {
    std::vector<std::uint8_t> field;
    AppendUtf8Text(field, text, n, static_cast<std::uint32_t>(n));
    // Skips the four-byte length word that OpenText put in front.
    return std::string(field.begin() + 4, field.end());
}

} // namespace wire
