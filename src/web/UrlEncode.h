#pragma once

// The URL-encoding of the web requests and pages: each byte that is an ASCII letter or digit stays, a white-space
// byte (blank, tab, line feed, vertical tab, form feed, carriage return) becomes "+", every other byte (the marks
// "-", "_", "." and "~" included) becomes "%" and two upper-case hexadecimal digits. The one implementation for
// every caller (account-centre parameters, web-login address, message centre).

#include <string>

#include "platform/String.h"

// The encoding of a byte string as it stands.
std::string UrlEncodeBytes(const std::string& bytes);
// The encoding of the UTF-8 bytes of a wide text, as wide text.
void UrlEncode(const CString& text, CString& out);
// The encoding of the UTF-8 bytes of a wide text; returns its length in bytes.
int UrlEncode(const CString& text, std::string& out);
inline int UrlEncodeUtf8(const CString& text, std::string& out) {
    return UrlEncode(text, out);
}

// UTF-8 bytes as wide text.
CString Utf8ToWide(const char* text);
inline CString Utf8ToWideStr(const char* text) {
    return Utf8ToWide(text);
}
