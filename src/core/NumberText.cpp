/*
 * Turns prices, volumes and money into display text and packs short codes into integers. The
 * formatters first sort out values that get a fixed text, the all-bits-set float and values
 * rounding to zero, and only then format the number. Digit counts go through ClampDigits before
 * they reach the rounding and formatting helpers.
 */
#include "core/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Rounding.h"
#include "core/PriceMath.h"
#include "platform/Encoding.h"
#include "platform/FixedText.h"

namespace {

bool RoundsToZero(int n, double v) {
    const int d = ClampDigits(n);
    const double x =
        static_cast<double>(RoundByFormat(d, static_cast<float>(v))) - static_cast<double>(RoundByFormat(d, 0.0f));
    // The tolerance is a tenth of the smallest step: at 2 digits it is 0.001 against a step of
    // 0.01, so float noise passes as zero but a value rounded to 0.01 does not.
    const double tolerance = d == 0 ? 0.1 : PowerOfTen(-(d + 1));
    return std::fabs(x) <= tolerance;
}

bool RoundsToZeroAt4(float v) {
    return std::fabs(static_cast<double>(RoundByFormat(4, v)) - static_cast<double>(RoundByFormat(4, 0.0f))) <= 1e-5;
}

// "%0.2f" of the value with trailing '0's and then a trailing '.' removed, followed by the unit.
CString ScaledText(double v, const char16_t* unit) {
    CString text;
    text.Format(u"%0.2f", v);
    // Zeros go before the point, which stops the trimming: 10.00 becomes "10." and then "10",
    // keeping the zero of the whole part.
    text.TrimRight(u'0');
    text.TrimRight(u'.');
    text += unit;
    return text;
}

} // namespace

float NoValueFloat() {
    const std::uint32_t bits = 0xFFFFFFFFu;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

bool IsNoValueFloat(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // The pattern is a NaN, which compares unequal even to itself, so the bits are compared
    // instead of the floats.
    return bits == 0xFFFFFFFFu;
}

CString FormatFloatOrZero(int n, double v) {
    CString out;
    FormatDoubleOrZero(out, n, v);
    return out;
}

void FormatDoubleOrZero(CString& out, int n, double v) {
    if (RoundsToZero(n, v)) {
        out = u"0.00";
        return;
    }
    // The nudge is a hundredth of the last shown digit, 0.0001 at 2 digits. It is added to
    // negative values too, moving them towards zero.
    out = FixedPointText(v + PowerOfTen(-(ClampDigits(n) + 2)), ClampDigits(n));
}

void FormatDoubleOrDash(bool bKeepZero, CString& out, int n, double v) {
    if (!bKeepZero && RoundsToZero(n, v)) {
        out = u"---";
        return;
    }
    out = FixedPointText(v + PowerOfTen(-(ClampDigits(n) + 2)), ClampDigits(n));
}

void FormatPriceText(CString& out, int n, float v, bool bKeepZero) {
    if (IsNoValueFloat(v) || (!bKeepZero && RoundsToZeroAt4(v))) {
        out = u"---";
        return;
    }
    // Tiny values of either sign, and negative zero, become plain 0.0, so no minus sign is shown
    // before a zero.
    const double d = std::fabs(static_cast<double>(v)) < 1e-8 ? 0.0 : static_cast<double>(v);
    out = FixedPointText(d, ClampDigits(n));
}

void FormatVolumeText(CString& out, float v) {
    if (IsNoValueFloat(v)) {
        out = u"---";
        return;
    }
    const double d = v;
    // The size without its sign picks the unit: -2500 is divided to -2.5, printed as "-2.50" and
    // trimmed to "-2.5K".
    if (std::fabs(d) >= 1000000.0)
        out = ScaledText(d / 1000000.0, u"M");
    else if (std::fabs(d) >= 1000.0)
        out = ScaledText(d / 1000.0, u"K");
    else
        out.Format(u"%.0f", d);
}

void FormatVolumeTextOrDash(CString& out, float v) {
    if (IsNoValueFloat(v)) {
        out = u"---";
        return;
    }
    const double d = RoundsToZeroAt4(v) ? 0.0 : static_cast<double>(v);
    if (d >= 1000000.0)
        out = ScaledText(d / 1000000.0, u"M");
    else if (d >= 1000.0)
        out = ScaledText(d / 1000.0, u"K");
    else
        out.Format(u"%.0f", d);
}

CString TextAfterSlash(const CString& text) {
    const int slash = text.Find(u'/');
    return slash < 0 ? text : text.Mid(slash + 1);
}

std::string TextAfterSlashA(const std::string& text) {
    return CStringToAnsi(TextAfterSlash(AnsiToCString(text)));
}

std::uint32_t PackShortCode(const std::string& text) {
    // Zero-filled, so a shorter text packs with zero high bytes: "AB" gives 0x4241. Bytes after
    // the fourth are dropped.
    unsigned char bytes[4] = {};
    std::memcpy(bytes, text.data(), std::min<std::size_t>(text.size(), 4));
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::string UnpackShortCode(std::uint32_t code) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}
