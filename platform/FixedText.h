#pragma once

// Fixed-point text of a number without parsing a format: what Format("%.<digits>f", value) prints, character for
// character ("-0.00", "nan", "-inf" included), for the number texts drawn on every quote (prices, money).

#include "platform/String.h"

// value with digits decimals (clamped to 0..17), '.' as the decimal point whatever the locale.
CString FixedPointText(double value, int digits);
