#pragma once

// Texts of the trade server's result codes, and the price comparison the trade windows share (ServerRetText.cpp).
// Interface thread: the texts come from the language tables of the current language.

#include "platform/String.h"

// True when a lies strictly within 10^-(digits + 1) of b.
bool PriceEquals(int nDigits, double a, double b);
// The text of a server result code with "(code)" appended; a code without a text gives "(code)" alone.
CString GetServerRetText(int nCode);
// The same text in the table of a language type (0 simplified, 1 traditional, 2 English), whatever the language in
// force.
CString GetServerRetTextIn(int nCode, int nLangType);
