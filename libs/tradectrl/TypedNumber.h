#pragma once

// The one reader of a figure the trader types into a box of a trade window (lots, prices, stop levels, points,
// ranges), whatever the window or control. Stateless; any thread.

#include "platform/String.h"

// Reads a box's text as exactly one plain decimal number of the box's form: ASCII digits with at most one point and
// at most nDecimals digits after it (no point when nDecimals is 0), a leading minus only when bSigned. Anything else
// is no number: empty, a blank before, inside or after it, a lone point or sign, two points, an exponent, a hex
// prefix, a comma, full-width digits, a sign the box takes none of, anything trailing, too many decimals, an infinite
// value. Then the answer is false and *pValue is 0: a prefix of the
// text is never taken for the number.
bool ReadTypedNumber(const CString& text, int nDecimals, bool bSigned, double* pValue = nullptr);

// Decimals enough for any box whose decimals are the product's or are not fixed: a reader's bound, not a box's.
constexpr int kTypedNumberAnyDecimals = 10;

// The value of a text read whole with any decimals and a sign, 0 when it is no number: for the steps and previews of
// the number controls, which read a text in progress ("", "-", "1.") and never send it.
double TypedNumberOrZero(const CString& text);
