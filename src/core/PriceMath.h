#pragma once

// Rounding and price arithmetic in fixed point: prices and money are scaled by a power of ten of their digit count
// (S = 10^d, or 1000 when d is 0), truncated toward zero with the stated half-way offset and computed in integers.
// Stateless; any thread.
//
// Bad input: digit counts are clamped to 0..10; a value that is not finite, or whose scaled form leaves the 64-bit
// range, is never converted to an integer: it counts as 0 (out-of-range values are clamped to the range).

#include <cstdint>

// d clamped to 0..10.
int ClampDigits(int d);
// 10^e: from a table for -22..22 (the exact decimal constants, which std::pow gives as well), std::pow beyond.
double PowerOfTen(int e);
// trunc(v) as a 64-bit integer: 0 for a value that is not finite, the range's end for one beyond it.
std::int64_t TruncToInt64(double v);

// Rounds v to d decimals: the digit after the d-th decides (1-4 toward zero, 5-9 away); later digits are cut first.
double RoundToDigits(int d, double v);
// v printed with d decimals and read back.
double RoundViaFormat(int d, double v);
double ScaleRoundedCents(double count, double v);
double MultiplyRounded(int d, double x, double y);
double RoundedDiff(int d, double x, double y);
double RoundedSum(int d, double x, double y);
double DivideRounded(int d, double x, double y);
int PriceDiffInPoints(int d, double a, double b);
double ScaledPriceDiff(int n, double a, double b);
double DivideByPowerOf10(int n, double v);
int CountExtraDigits(std::int64_t k);
double PriceDiffInSteps(int d, double step, double a, double b);
