#pragma once

// The URL-encoding of the web requests and pages: each byte that is an ASCII letter or digit stays, a blank
// becomes "+", every other byte (the marks "-", "_", "." and "~" included) becomes "%" and two upper-case
// hexadecimal digits. The one implementation for every caller (account-centre parameters, web-login address,
// message centre).

#include <string>

#include "platform/String.h"

// The encoding of a byte string as it stands.
std::string UrlEncodeBytes(const std::string& bytes);
// The encoding of the UTF-8 bytes of a wide text, as wide text.
void UrlEncode(const CString& text, CString& out);
