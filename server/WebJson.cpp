/*
 * Appends to the caller's buffer one byte at a time, so text already there stays.
 */
#include "WebJson.h"

void OrderedJson::AppendEscaped(std::string& out, const std::string& text) {
    static const char* const kHex = "0123456789abcdef";
    out += '"';
    for (char ch : text) {
        // Unsigned first: with a signed char a UTF-8 byte such as 0xE4 would be negative, fall
        // below 0x20 and be escaped.
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}
