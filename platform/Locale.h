#pragma once

// Numbers in text, always with '.' as the decimal point whatever the process locale.
//
// The parsers follow the C functions' rules: leading white space is skipped, then an optional sign
// and as many characters as form a number are read; what follows is ignored ("12abc" is 12, "1.5x"
// is 1.5) and text that starts with no number gives 0. Integers out of range are clamped to the
// type's limits; floating values out of range give infinity (or 0 when too small).

#include "platform/Types.h"

// Wide text (TCHAR is char16_t).
int _wtoi(const char16_t* str);
long long _wtoi64(const char16_t* str);
double _wtof(const char16_t* str);
inline int _ttoi(const char16_t* str) {
    return _wtoi(str);
}
inline long long _ttoi64(const char16_t* str) {
    return _wtoi64(str);
}
inline double _ttof(const char16_t* str) {
    return _wtof(str);
}

// strtod/strtol shapes: *endptr (when given) points after the last character used, or at str when
// nothing was read.
double _tcstod(const char16_t* str, char16_t** endptr);
long _tcstol(const char16_t* str, char16_t** endptr, int base);
unsigned long _tcstoul(const char16_t* str, char16_t** endptr, int base);

// Narrow ("ANSI" or UTF-8; numbers are ASCII in both) text, the atof/atoi of the C locale.
double AnsiAtof(const char* str);
int AnsiAtoi(const char* str);
long long AnsiAtoi64(const char* str);

// The stand-in for setting the process locale to the user's default (setlocale(LC_ALL, "")):
// takes the user's locale for every category except LC_NUMERIC, which stays "C" so that no
// library call in the process ever reads or writes a decimal comma. Returns FALSE when the user's
// locale is not available (the process then keeps its locale, LC_NUMERIC still "C").
BOOL SetUserDefaultLocale();
