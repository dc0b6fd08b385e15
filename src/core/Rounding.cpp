#include "core/Rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
// Beyond this many decimals the rounded text reads back as the same single-precision value,
// so larger requests are served with this many (keeps the text buffer bounded).
constexpr int kMaxDigits = 64;
// Sign, 39 integer digits of the largest float, the point, the decimals and a margin.
constexpr int kTextCapacity = 48 + kMaxDigits;
} // namespace

float RoundByFormat(int nDigits, float fValue) {
    const int digits = std::clamp(nDigits, 0, kMaxDigits);
    // Formatted and parsed independently of the process locale: the point is always '.'.
    char text[kTextCapacity];
    const auto written =
        std::to_chars(text, text + sizeof(text), static_cast<double>(fValue), std::chars_format::fixed, digits);
    if (written.ec != std::errc())
        return fValue;
    double parsed = 0.0;
    const auto read = std::from_chars(text, written.ptr, parsed);
    if (read.ec != std::errc())
        return fValue;
    return static_cast<float>(parsed);
}

int CompareRounded(int nDigits, float a, float b) {
    const float fDiff = RoundByFormat(nDigits, a) - RoundByFormat(nDigits, b);
    const double d = static_cast<double>(fDiff);
    const double t = std::pow(10.0, -(std::max(nDigits, 0) + 1));
    if (d > t)
        return 1;
    if (d < -t)
        return -1;
    return 0;
}

bool IsPriceInRange(int nDigits, float fValue, float fUpper, float fLower) {
    if (CompareRounded(nDigits, fUpper, fValue) == -1)
        return false;
    if (CompareRounded(nDigits, fValue, fLower) == -1)
        return false;
    return true;
}
