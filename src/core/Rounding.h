#pragma once

// Price rounding and the tolerant price comparisons of the order tickets. Prices are handled in
// single precision inside these functions, whatever precision the caller holds. Stateless.

// value rounded to nDigits decimals by fixed-point decimal formatting (as "%.<nDigits>f" would print it),
// read back and narrowed to single precision. The decimal expansion of the value decides, so 1.005f (just
// below 1.005) gives 1.00; a value exactly halfway (0.125 at two decimals) goes to the even digit.
// Independent of the process locale. A negative nDigits counts as 0.
float RoundByFormat(int nDigits, float fValue);

// 1 when the rounded a exceeds the rounded b by more than 10^-(nDigits+1), -1 when it is below by more
// than that, 0 otherwise (a difference of exactly the tolerance is 0).
int CompareRounded(int nDigits, float a, float b);

// false when the value lies above fUpper or below fLower by more than the tolerance of CompareRounded;
// true otherwise (a value on a bound after rounding is in range).
bool IsPriceInRange(int nDigits, float fValue, float fUpper, float fLower);
