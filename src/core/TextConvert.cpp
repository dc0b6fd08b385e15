/*
 * Converts text between wide, ANSI and UTF-8 form and bytes to and from printable form. The
 * pointer-based functions deal with null or empty input first, then hand the work to the
 * platform's converters or to the wire library. HexToBytes and Base64Encode do their arithmetic
 * here.
 */
#include "core/TextConvert.h"

#include <climits>
#include <string_view>

#include "wire/Compression.h"

namespace {
// The text held in bytes, up to (not including) the first zero byte.
std::string UpToFirstZero(const std::string& bytes) {
    // With no zero byte find gives npos, and substr then returns the whole text.
    return bytes.substr(0, bytes.find('\0'));
}
} // namespace

CString AnsiToCString(std::string strAnsi) {
    // Going through c_str() selects the pointer overload, which ends the text at the first zero
    // byte.
    return AnsiToCString(strAnsi.c_str());
}

CString AnsiToCString(const char* pszAnsi) {
    if (!pszAnsi)
        return CString();
    // The explicit string_view selects the platform's overload; passing the bare pointer would
    // call this function again without end.
    return AnsiToCString(std::string_view(pszAnsi)); // the platform's conversion of exactly these bytes
}

std::u16string Utf8ToWString(const char* pszUtf8) {
    if (!pszUtf8)
        return std::u16string();
    return Utf8ToUtf16(std::string_view(pszUtf8));
}

bool Utf8ToAnsi(const char* pUtf8, int nCount, std::string& strAnsi) {
    if (!pUtf8 || nCount <= 0)
        return false;
    const std::u16string wide = Utf8ToUtf16(std::string_view(pUtf8, static_cast<std::size_t>(nCount)));
    // Cut after the conversion, so a zero byte inside the counted input ends the result too.
    strAnsi = UpToFirstZero(Utf16ToAnsi(wide));
    return true;
}

std::string HexToBytes(const CString& strHex) {
    const int nLength = strHex.GetLength();
    std::string bytes;
    if (nLength % 2 != 0)
        return bytes;
    const auto value = [](char16_t ch) -> unsigned {
        // 55 is the code of 'A' (65) less 10. Lower-case letters take the other branch: 'a' yields
        // 97 - 48 = 49, not 10.
        return (ch >= u'A' && ch <= u'F') ? static_cast<unsigned>(ch) - 55u : static_cast<unsigned>(ch) - 48u;
    };
    bytes.reserve(static_cast<std::size_t>(nLength / 2));
    for (int i = 0; i < nLength; i += 2) {
        // Unsigned arithmetic wraps, so the byte is the sum taken modulo 256.
        const unsigned byte = (16u * value(strHex.GetAt(i)) + value(strHex.GetAt(i + 1))) & 0xFFu;
        bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

DWORD Crc32(const void* pData, std::size_t nCount) {
    if (!pData || nCount == 0)
        return 0;
    // The qualifier matters: without it the function would call itself.
    return wire::Crc32(pData, nCount);
}

int Base64Encode(const void* pData, int nCount, char16_t* pOut) {
    if (!pData || nCount < 0)
        return -1;
    // Computed in 64 bits so that neither nCount + 2 nor the product overflows; 4 bytes give 4 *
    // (6 / 3) = 8 characters.
    const long long nEncoded = 4LL * ((static_cast<long long>(nCount) + 2) / 3);
    if (nEncoded > INT_MAX)
        return -1; // the length could not be reported
    const int nLength = static_cast<int>(nEncoded);
    if (!pOut)
        return nLength;
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* p = static_cast<const unsigned char*>(pData);
    int nOut = 0;
    int i = 0;
    for (; i + 3 <= nCount; i += 3) {
        // Three bytes form 24 bits, read as four 6-bit alphabet positions: "Man" is 0x4D616E and
        // gives "TWFu".
        const unsigned group = (unsigned{p[i]} << 16) | (unsigned{p[i + 1]} << 8) | p[i + 2];
        pOut[nOut++] = static_cast<char16_t>(kAlphabet[(group >> 18) & 0x3F]);
        pOut[nOut++] = static_cast<char16_t>(kAlphabet[(group >> 12) & 0x3F]);
        pOut[nOut++] = static_cast<char16_t>(kAlphabet[(group >> 6) & 0x3F]);
        pOut[nOut++] = static_cast<char16_t>(kAlphabet[group & 0x3F]);
    }
    const int nRest = nCount - i;
    if (nRest > 0) {
        // The absent bytes count as zero bits and '=' fills the group: a lone "M" gives "TQ==",
        // two bytes give three characters and one '='.
        unsigned group = unsigned{p[i]} << 16;
        if (nRest == 2)
            group |= unsigned{p[i + 1]} << 8;
        pOut[nOut++] = static_cast<char16_t>(kAlphabet[(group >> 18) & 0x3F]);
        pOut[nOut++] = static_cast<char16_t>(kAlphabet[(group >> 12) & 0x3F]);
        pOut[nOut++] = nRest == 2 ? static_cast<char16_t>(kAlphabet[(group >> 6) & 0x3F]) : u'=';
        pOut[nOut++] = u'=';
    }
    return nOut;
}
