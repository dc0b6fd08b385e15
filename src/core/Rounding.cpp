/*
 * Compares prices by their printed decimals, so that single-precision noise does not decide an
 * order; the range check is two such comparisons.
 */
#include "core/Rounding.h"

#include <algorithm>
#include <cmath>

#include "platform/FixedText.h"

float RoundByFormat(int nDigits, float fValue) {
    return static_cast<float>(RoundedAsPrinted(static_cast<double>(fValue), nDigits));
}

int CompareRounded(int nDigits, float a, float b) {
    const float fDiff = RoundByFormat(nDigits, a) - RoundByFormat(nDigits, b);
    const double d = static_cast<double>(fDiff);
    // A tenth of the last digit: at two decimals 0.001, so a real difference of 0.01 still counts.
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
