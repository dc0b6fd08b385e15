#include "platform/Locale.h"

#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

// The "C" locale for the *_l parsers, made once.
locale_t CLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// The ASCII prefix of wide text (no number has other characters), so that the narrow C parsers can
// read it; the index of each byte is the index of its character.
std::string AsciiPrefix(const char16_t* str) {
    std::string out;
    if (!str)
        return out;
    for (const char16_t* p = str; *p && *p < 0x80; ++p)
        out.push_back(static_cast<char>(*p));
    return out;
}

double ParseDouble(const char* s, std::size_t* used) {
    char* end = nullptr;
    double v = strtod_l(s, &end, CLocale());
    if (used)
        *used = static_cast<std::size_t>(end - s);
    return v;
}

long long ParseInt64(const char* s, std::size_t* used, int base) {
    char* end = nullptr;
    long long v = strtoll_l(s, &end, base, CLocale());
    if (used)
        *used = static_cast<std::size_t>(end - s);
    return v;
}

int ClampToInt(long long v) {
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

} // namespace

int _wtoi(const char16_t* str) {
    return ClampToInt(_wtoi64(str));
}

long long _wtoi64(const char16_t* str) {
    return AnsiAtoi64(AsciiPrefix(str).c_str());
}

double _wtof(const char16_t* str) {
    return AnsiAtof(AsciiPrefix(str).c_str());
}

double _tcstod(const char16_t* str, char16_t** endptr) {
    std::string text = AsciiPrefix(str);
    std::size_t used = 0;
    double v = ParseDouble(text.c_str(), &used);
    if (endptr)
        *endptr = const_cast<char16_t*>(str) + (str ? used : 0);
    return v;
}

long _tcstol(const char16_t* str, char16_t** endptr, int base) {
    std::string text = AsciiPrefix(str);
    std::size_t used = 0;
    long long v = ParseInt64(text.c_str(), &used, base);
    if (endptr)
        *endptr = const_cast<char16_t*>(str) + (str ? used : 0);
    // long is 32 bits in the original: clamp to that range.
    return ClampToInt(v);
}

unsigned long _tcstoul(const char16_t* str, char16_t** endptr, int base) {
    std::string text = AsciiPrefix(str);
    char* end = nullptr;
    unsigned long long v = strtoull_l(text.c_str(), &end, base, CLocale());
    if (endptr)
        *endptr = const_cast<char16_t*>(str) + (str ? end - text.c_str() : 0);
    // As strtoul, a negated value wraps; anything beyond 32 bits is clamped to the 32-bit range.
    bool negative = text.find('-') < static_cast<std::size_t>(end - text.c_str());
    if (negative)
        return static_cast<unsigned long>(static_cast<std::uint32_t>(v));
    return v > UINT32_MAX ? UINT32_MAX : static_cast<unsigned long>(v);
}

double AnsiAtof(const char* str) {
    return str ? ParseDouble(str, nullptr) : 0.0;
}

int AnsiAtoi(const char* str) {
    return ClampToInt(AnsiAtoi64(str));
}

long long AnsiAtoi64(const char* str) {
    return str ? ParseInt64(str, nullptr, 10) : 0;
}

BOOL SetUserDefaultLocale() {
    const bool ok = std::setlocale(LC_ALL, "") != nullptr;
    std::setlocale(LC_NUMERIC, "C");
    return ok ? TRUE : FALSE;
}
