#pragma once

// Moving text between the program's three forms and turning bytes into checkable or printable form:
//   wide text  CString (UTF-16): windows, file names, configuration values;
//   ANSI text  std::string of bytes in the ANSI code page (936 here): ciphers, digests, HTTP, web parameters;
//   UTF-8      std::string: web replies and the JSON built for them.
// Stateless; callable from any thread.
//
// CStringToAnsi is the platform's conversion (platform/Encoding.h). AnsiToCString of a std::string or of
// zero-terminated bytes ends the text at the first zero byte (bytes after it, such as cipher padding, are no
// part of the text); the platform's AnsiToCString of a std::string_view converts every byte it is given.

#include <cstddef>
#include <string>

#include "platform/Encoding.h"
#include "platform/String.h"
#include "platform/Types.h"

// ANSI text to wide text, up to the first zero byte; empty input (or null) gives an empty CString.
CString AnsiToCString(std::string strAnsi);
CString AnsiToCString(const char* pszAnsi);

// Zero-terminated UTF-8 text to wide text; stops at the first zero byte; null or empty gives empty text.
std::u16string Utf8ToWString(const char* pszUtf8);

// nCount bytes of UTF-8 to ANSI text, stored in strAnsi up to its first zero byte. false, and strAnsi left
// as it was, when there is nothing to convert (null, or a count of 0 or less).
bool Utf8ToAnsi(const char* pUtf8, int nCount, std::string& strAnsi);

// One byte per pair of characters of upper-case hexadecimal text ("0A" gives 0x0A). A digit's value is its
// code minus 48, the letters A to F give 10 to 15; other characters are not recognised and yield other
// bytes. Text of odd length gives an empty result.
std::string HexToBytes(const CString& strHex);

// CRC-32 of ISO 3309 / ITU-T V.42 (as zlib and PKZIP compute it); 0 for no bytes.
DWORD Crc32(const void* pData, std::size_t nCount);

// Base64 (RFC 4648, standard alphabet, '=' padding) of nCount bytes, written as wide characters into
// pOut without a terminator. Returns the number of characters of the encoding, 4 * ((nCount + 2) / 3);
// with no output buffer it only returns that number. -1, and nothing written, for null data or a
// negative count. The caller sizes pOut with the null-buffer call and terminates the text itself.
int Base64Encode(const void* pData, int nCount, char16_t* pOut);
