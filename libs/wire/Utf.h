#pragma once

// UTF-8 on the wire, UTF-16 in the records: checked conversion both ways. Bounds count UTF-16 units (a
// character outside the basic plane takes two).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wire/Verdict.h"

namespace wire {

// Checks n bytes of UTF-8 (shortest forms only, no surrogates, nothing above U+10FFFF) and writes them as UTF-16
// into out, at most bound units; units receives how many were written. TextNotUtf8 or TextOverBound on failure.
Verdict Utf8ToUtf16(const std::uint8_t* bytes, std::size_t n, char16_t* out, std::uint32_t bound, std::size_t& units);

// Checks n bytes of UTF-8 as above and that they make at most bound UTF-16 units.
Verdict CheckUtf8(const std::uint8_t* bytes, std::size_t n, std::uint32_t bound);

// Appends a text field (u32 byte length + UTF-8) of n UTF-16 units, cut to bound units at a character
// boundary. An unpaired surrogate becomes U+FFFD.
void AppendUtf8Text(std::vector<std::uint8_t>& out, const char16_t* text, std::size_t n, std::uint32_t bound);

// Appends a text field from UTF-8, cut to bound UTF-16 units at a character boundary and before the first byte
// that is not UTF-8.
void AppendUtf8Text(std::vector<std::uint8_t>& out, const char* text, std::size_t n, std::uint32_t bound);

// UTF-8 of n UTF-16 units (an unpaired surrogate becomes U+FFFD).
std::string Utf16ToUtf8(const char16_t* text, std::size_t n);

} // namespace wire
