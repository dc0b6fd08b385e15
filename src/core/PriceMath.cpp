/*
 * Does price and money arithmetic on whole numbers: an operand is scaled by a power of ten, given
 * a half-way offset and cut to a 64-bit integer, and the result is divided back. These conversions
 * go through TruncToInt64. Some functions take the sign of the offset from the value itself,
 * others from its printed rounding in RoundsAboveZero. ScaledPriceDiff and DivideByPowerOf10 only
 * shift the decimal point and round nothing.
 */
#include "core/PriceMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "core/Rounding.h"
#include "platform/FixedText.h"

namespace {

constexpr int kMaxDigits = 10;

constexpr double kPowersOfTen[] = {1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11,
                                   1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
                                   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,
                                   1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22};
// Exponent of the first entry: 10^e stands at index e + 22, so the entries must stay ascending and
// without gaps.
constexpr int kPowersOfTenFirst = -22;

double Pow10(int d) {
    return PowerOfTen(ClampDigits(d));
}

// The scale of the money functions: 10^d, or 1000 for d = 0.
double Scale(int d) {
    const int c = ClampDigits(d);
    return c == 0 ? 1000.0 : Pow10(c);
}

// trunc(v + 0.5) for v > 0, trunc(v - 0.5) otherwise.
std::int64_t RoundHalf(double v, bool bUp) {
    return TruncToInt64(bUp ? v + 0.5 : v - 0.5);
}

// RoundByFormat(d, v) - RoundByFormat(d, 0) above the tolerance 10^-(d+1) (0.1 for d = 0).
bool RoundsAboveZero(int d, double v) {
    const int c = ClampDigits(d);
    // With two digits 0.006 prints as 0.01, above the tolerance 0.001, and counts as positive;
    // 0.004 prints as 0.00 and does not.
    const double x =
        static_cast<double>(RoundByFormat(c, static_cast<float>(v))) - static_cast<double>(RoundByFormat(c, 0.0f));
    return x > (c == 0 ? 0.1 : std::pow(10.0, -(c + 1)));
}

} // namespace

int ClampDigits(int d) {
    return std::clamp(d, 0, kMaxDigits);
}

double PowerOfTen(int e) {
    const int index = e - kPowersOfTenFirst;
    if (index < 0 || index >= static_cast<int>(std::size(kPowersOfTen)))
        return std::pow(10.0, e);
    return kPowersOfTen[index];
}

std::int64_t TruncToInt64(double v) {
    // Must come first: NaN fails both range tests below, and casting it would be undefined.
    if (!std::isfinite(v))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (v >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    if (v <= -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

double RoundToDigits(int d, double v) {
    const int c = ClampDigits(d);
    const double scaled = v * Pow10(c + 1);
    // From 2^53 on a double holds no digit below the one looked at, so the figure is already as rounded as it can
    // be; the 64-bit steps below stay far from the ends of their range.
    if (std::isfinite(v) && !(std::fabs(scaled) < 9007199254740992.0))
        return v;
    std::int64_t t = TruncToInt64(scaled);
    // The division cuts toward zero, so r has the sign of t. For two decimals 1.2367 gives t =
    // 1236 and r = 6, then 1240 and 1.24; for -1.2367 r is -6 and t becomes -1240.
    const std::int64_t r = t - 10 * (t / 10);
    if (r >= 1 && r <= 4)
        t -= r;
    else if (r <= -1 && r >= -4)
        t -= r;
    else if (r >= 5)
        t += 10 - r;
    else if (r <= -5)
        t -= 10 + r;
    return static_cast<double>(t) / Pow10(c + 1);
}

double RoundViaFormat(int d, double v) { return RoundedAsPrinted(v, ClampDigits(d)); }

double ScaleRoundedCents(double count, double v) {
    // The unit value is rounded before it is multiplied: 3 times 1.236 is 3 * 124 / 100 = 3.72,
    // not 3.708.
    return count * static_cast<double>(RoundHalf(v * 100.0, v > 0)) / 100.0;
}

double MultiplyRounded(int d, double x, double y) {
    const double s = Scale(d);
    const double rx = static_cast<double>(RoundHalf(x * s, x > 0));
    const double ry = static_cast<double>(RoundHalf(y * s, y > 0));
    // Both factors carry the scale, hence two divisions; the product itself is not rounded again.
    return rx * ry / s / s;
}

double RoundedDiff(int d, double x, double y) {
    const double s = Scale(d);
    auto r = [&](double v) {
        // The extra 0.001 lifts halves that binary storage leaves just short: 1.005 * 100 is
        // slightly below 100.5, and adding 0.5 would give 100 where 0.501 gives 101.
        return static_cast<double>(TruncToInt64(RoundsAboveZero(d, v) ? v * s + 0.501 : v * s - 0.501));
    };
    return (r(x) - r(y)) / s;
}

double RoundedSum(int d, double x, double y) {
    const double s = Scale(d);
    auto r = [&](double v) { return static_cast<double>(RoundHalf(v * s, RoundsAboveZero(4, v))); };
    // Adds the rounded figures: 0.126 + 0.126 at two decimals is 13 + 13, so 0.26.
    return (r(x) + r(y)) / s;
}

double DivideRounded(int d, double x, double y) {
    const int c = ClampDigits(d);
    const int e = c == 0 ? 0 : c + 1;
    const double s = c == 0 ? 1000.0 : Pow10(e);
    const double x0 =
        static_cast<double>(RoundByFormat(e, static_cast<float>(y))) - static_cast<double>(RoundByFormat(e, 0.0f));
    const double tolerance = c == 0 ? 0.1 : std::pow(10.0, -(e + 1));
    // A divisor that prints as zero gives 0 instead of a division.
    if (std::fabs(x0) <= tolerance)
        return 0;
    const double rx = static_cast<double>(TruncToInt64(x > 0 ? x * s + 0.501 : x * s - 0.501));
    const double ry = static_cast<double>(TruncToInt64(x0 > tolerance ? y * s + 0.501 : y * s - 0.501));
    if (ry == 0)
        return rx;
    return rx / ry;
}

int PriceDiffInPoints(int d, double a, double b) {
    const double p = Pow10(d);
    // The offset is added whatever the sign, which suits prices of zero and above. With four
    // digits 1.2345 and 1.2340 give 12345 - 12340 = 5.
    const std::int64_t diff = TruncToInt64(p * a + 0.501) - TruncToInt64(p * b + 0.501);
    return static_cast<int>(
        std::clamp<std::int64_t>(diff, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double ScaledPriceDiff(int n, double a, double b) {
    return (a - b) * std::pow(10.0, std::clamp(n, -kMaxDigits, kMaxDigits));
}

double DivideByPowerOf10(int n, double v) {
    return v / std::pow(10.0, std::clamp(n, -kMaxDigits, kMaxDigits));
}

// Number of digits after the first: 1000 gives 3; 0 to 9 and negative numbers give 0.
int CountExtraDigits(std::int64_t k) {
    int n = 0;
    while (k > 9) {
        k /= 10;
        ++n;
    }
    return n;
}

double PriceDiffInSteps(int d, double step, double a, double b) {
    if (step == 0)
        step = 1;
    if (d == 1)
        return static_cast<double>(TruncToInt64(10 * a + 0.501) - TruncToInt64(10 * b + 0.501)) / step;
    // The step counts units of the last decimal: for d = 2 and step 5, 1.25 against 1.10 is 0.15 /
    // 0.05, about 3 steps.
    return (a - b) / (step * std::pow(10.0, -ClampDigits(d)));
}
