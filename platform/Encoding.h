#pragma once

// Text conversions. UTF-16 is the program's text (CString); UTF-8 is what files, JSON and the
// web use; "ANSI" is the active code page of the original system, fixed to code page 936 (GBK)
// whatever the user's locale, held as bytes in std::string.
// No conversion fails: an invalid sequence becomes a replacement (U+FFFD towards UTF-16,
// '?' towards code page 936, U+FFFD's UTF-8 bytes towards UTF-8) and conversion goes on.

#include <string>
#include <string_view>

#include "platform/String.h"
#include "platform/Types.h"

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToAnsi(std::u16string_view text);
std::u16string AnsiToUtf16(std::string_view text);

// CString forms of the above.
std::string CStringToUtf8(const CString& text);
CString Utf8ToCString(std::string_view text);
std::string CStringToAnsi(const CString& text);
CString AnsiToCString(std::string_view text);

// Code page numbers.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_GBK = 936;
constexpr UINT CP_BIG5 = 950;
constexpr UINT CP_LATIN1 = 1252;
constexpr UINT CP_UTF8 = 65001;

// The user's code page, from the locale variables (LC_ALL, then LC_CTYPE, then LANG):
// zh_CN and zh_SG give 936, zh_TW and zh_HK give 950, anything else 1252.
UINT GetACP();

// The Windows conversion calls over the functions above, for code page CP_ACP (= 936), 936 and CP_UTF8.
// A length of -1 converts up to and including the terminating zero. With an output size of 0 they return
// the size needed; otherwise the count written, or 0 when the output is too small or the code page unknown.
int MultiByteToWideChar(UINT codePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar);
int WideCharToMultiByte(UINT codePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                        int cbMultiByte, LPCSTR lpDefaultChar, BOOL* lpUsedDefaultChar);
