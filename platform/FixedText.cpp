#include "platform/FixedText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kMaxDigits = 64;
// "-", 309 integer digits of the largest double, the point and the decimals, with a margin.
constexpr int kTextCapacity = 400;
// Up to this many decimals the exact rounding below fits 128-bit integers (53-bit mantissa x 10^19 < 2^117).
constexpr int kFastDigits = 19;

constexpr std::uint64_t kPowersOfTen[kFastDigits + 1] = {1ull,
                                                        10ull,
                                                        100ull,
                                                        1000ull,
                                                        10000ull,
                                                        100000ull,
                                                        1000000ull,
                                                        10000000ull,
                                                        100000000ull,
                                                        1000000000ull,
                                                        10000000000ull,
                                                        100000000000ull,
                                                        1000000000000ull,
                                                        10000000000000ull,
                                                        100000000000000ull,
                                                        1000000000000000ull,
                                                        10000000000000000ull,
                                                        100000000000000000ull,
                                                        1000000000000000000ull,
                                                        10000000000000000000ull};

// |value| x 10^digits rounded to an integer, ties to even, computed exactly from the value's binary form (what a
// correctly rounding printf does); false when the value is not finite, digits is beyond the fast range or the
// result does not fit 64 bits.
bool ScaledUnits(double value, int digits, std::uint64_t& units) {
    if (!std::isfinite(value) || digits > kFastDigits)
        return false;
    const double magnitude = std::fabs(value);
    if (magnitude == 0) {
        units = 0;
        return true;
    }
    // magnitude = mantissa x 2^-shift, read from the bits (a subnormal has no hidden bit and the least exponent).
    std::uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>(bits >> 52);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t mantissa = biased == 0 ? fraction : fraction | std::uint64_t{1} << 52;
    const int shift = 1075 - (biased == 0 ? 1 : biased);
    unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * kPowersOfTen[digits];
    if (shift <= 0) {
        if (shift < -10)
            return false;
        scaled <<= -shift;
    } else if (shift >= 127) {
        scaled = 0; // below half a unit: scaled < 2^117 <= 2^(shift - 1)
    } else {
        const unsigned __int128 one = 1;
        const unsigned __int128 rest = scaled & ((one << shift) - 1);
        const unsigned __int128 half = one << (shift - 1);
        scaled >>= shift;
        if (rest > half || (rest == half && (scaled & 1)))
            ++scaled;
    }
    if (scaled >> 64)
        return false;
    units = static_cast<std::uint64_t>(scaled);
    return true;
}

} // namespace

CString FixedPointText(double value, int digits) {
    digits = std::clamp(digits, 0, kMaxDigits);
    std::uint64_t units = 0;
    if (ScaledUnits(value, digits, units)) {
        // The units' digits, at least one before the point, the sign of the value (negative zero included).
        char16_t text[48];
        char16_t* end = text + std::size(text);
        char16_t* p = end;
        for (int written = 0; units != 0 || written <= digits; ++written) {
            if (written == digits && digits > 0)
                *--p = u'.';
            *--p = static_cast<char16_t>(u'0' + units % 10);
            units /= 10;
        }
        if (std::signbit(value))
            *--p = u'-';
        return CString(p, static_cast<int>(end - p));
    }
    char text[kTextCapacity];
    const auto written = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, digits);
    if (written.ec != std::errc())
        return CString(u"?"); // as Format prints a number it cannot convert
    return CString(std::u16string(text, written.ptr)); // ASCII only: each byte is one UTF-16 unit
}

double RoundedAsPrinted(double value, int digits) {
    if (!std::isfinite(value))
        return value;
    digits = std::clamp(digits, 0, kMaxDigits);
    std::uint64_t units = 0;
    // Both the units and 10^digits are exact doubles here, so one division gives the double nearest the decimal.
    if (ScaledUnits(value, digits, units) && units <= (std::uint64_t{1} << 53)) {
        const double magnitude = static_cast<double>(units) / static_cast<double>(kPowersOfTen[digits]);
        return std::signbit(value) ? -magnitude : magnitude;
    }
    char text[kTextCapacity];
    const auto written = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, digits);
    if (written.ec != std::errc())
        return value;
    double parsed = 0;
    if (std::from_chars(text, written.ptr, parsed).ec != std::errc())
        return value;
    return parsed;
}
