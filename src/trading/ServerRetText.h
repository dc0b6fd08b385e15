#pragma once

// Texts of the trade server's result codes, and the price comparison the trade windows share (ServerRetText.cpp).
// Interface thread: the texts come from the language tables of the current language.

#include "platform/String.h"

// True when a lies strictly within 10^-(digits + 1) of b.
bool PriceEquals(int nDigits, double a, double b);
// The text of a server result code with "(code)" appended; a code without a text gives "(code)" alone.
CString GetServerRetText(int nCode);
// Both texts of a result code: the simplified form into strSimplified, the traditional form returned; each with
// "(code)" appended.
CString GetServerRetTextPair(int nCode, CString& strSimplified);
