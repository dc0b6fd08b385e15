#pragma once

// Texts of the trade server's result codes, and the price comparison the trade windows share. Interface thread
// (the texts come from the language tables of the current language).

#include "platform/String.h"

// The text of a result code followed by "(code)": 1, 13, 14, 102, 105, 108 and 109 have texts of their own (1, 13
// and 14 fall back to the numbered series when theirs is empty); 2..12 and 15..100 the numbered series; any other
// code gives "(code)" alone.
CString GetServerRetText(int nCode);
// Both texts of a result code, each followed by "(code)": the first (the simplified-script form of a failure text)
// goes into strFirst, the second (the traditional-script form) is returned. Codes without texts give "(code)".
CString GetServerRetTextPair(int nCode, CString& strFirst);

// True when a lies strictly within 10^-(digits + 1) of b (the same rule for a negative digit count).
bool PriceEquals(int nDigits, double a, double b);
