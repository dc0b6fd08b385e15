#include "platform/FixedText.h"

#include <algorithm>
#include <charconv>

namespace {
// Wider than any double printed with up to 17 decimals ("-" + 309 digits + "." + 17).
constexpr int kTextCapacity = 340;
constexpr int kMaxDigits = 17;
} // namespace

CString FixedPointText(double value, int digits) {
    char text[kTextCapacity];
    const auto written = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed,
                                       std::clamp(digits, 0, kMaxDigits));
    if (written.ec != std::errc())
        return CString(u"?"); // as Format prints a number it cannot convert
    return CString(std::u16string(text, written.ptr)); // ASCII only: each byte is one UTF-16 unit
}
