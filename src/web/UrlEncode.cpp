/*
 * Both wide-text encoders convert to UTF-8 first and hand the bytes to UrlEncodeBytes, so the
 * choice between kept, plus and escaped bytes is made in one place.
 */
#include "web/UrlEncode.h"

#include "platform/Encoding.h"

std::string UrlEncodeBytes(const std::string& bytes) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        // Unsigned, so that a byte from 0x80 up gives table indexes of 0 to 15: 0xE4 becomes %E4.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            out += ch;
        } else if (c == ' ' || (c >= '\t' && c <= '\r')) {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

void UrlEncode(const CString& text, CString& out) {
    out = Utf8ToCString(UrlEncodeBytes(CStringToUtf8(text)));
}

int UrlEncode(const CString& text, std::string& out) {
    out = UrlEncodeBytes(CStringToUtf8(text));
    return static_cast<int>(out.size());
}

CString Utf8ToWide(const char* text) {
    return text ? Utf8ToCString(text) : CString();
}
