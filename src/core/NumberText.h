#pragma once

// The number texts of lists, charts and tickets (prices, volumes, money), the code-text helpers and the packing of
// a short code text into a 32-bit code id. Stateless; any thread. Digit counts outside 0 to 10 are clamped.

#include <cstdint>
#include <string>

#include "platform/String.h"

// A quote field the server has not filled: a 32-bit float with every bit set.
float NoValueFloat();
bool IsNoValueFloat(float v);

// "0.00" when v rounds to zero at n decimals (within 10^-(n+1)); otherwise v + 10^-(n+2) with n decimals.
CString FormatFloatOrZero(int n, double v);
void FormatDoubleOrZero(CString& out, int n, double v);
// As FormatDoubleOrZero, but the zero text is "---" unless bKeepZero is set (then every value is formatted).
void FormatDoubleOrDash(bool bKeepZero, CString& out, int n, double v);
// "---" for the no-value float, and (unless bKeepZero) for a price that rounds to 0 at 4 decimals; otherwise v
// with n decimals.
void FormatPriceText(CString& out, int n, float v, bool bKeepZero);
// 1.5M, 2K, 999, -2.5K; "---" for the no-value float.
void FormatVolumeText(CString& out, float v);
// As FormatVolumeText, but only positive values get M or K (-2500 stays -2500); a v rounding to 0 prints 0.
void FormatVolumeTextOrDash(CString& out, float v);

// The part after the first '/', the whole text when it has none.
CString TextAfterSlash(const CString& text);
std::string TextAfterSlashA(const std::string& text);

// The text padded with NUL characters to three, its first four bytes read as a little-endian integer.
std::uint32_t PackShortCode(const std::string& text);
// The bytes of the code id up to the first NUL.
std::string UnpackShortCode(std::uint32_t code);
