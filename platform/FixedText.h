#pragma once

// Fixed-point numbers as printf writes them, without parsing a format: the texts drawn on every quote (prices,
// money) and the rounding that reads such a text back.

#include "platform/String.h"

// What Format("%.<digits>f", value) prints, character for character ("-0.00", "nan", "-inf" included): the value's
// exact binary expansion rounded to digits decimals, ties to even, '.' as the point whatever the locale. digits is
// clamped to 0..64.
CString FixedPointText(double value, int digits);

// value printed as FixedPointText prints it and read back: the double nearest that decimal text. A value that is
// not finite comes back as it is. digits is clamped to 0..64.
double RoundedAsPrinted(double value, int digits);
