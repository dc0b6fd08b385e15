#pragma once

// Small text helpers of the web windows.

#include "platform/String.h"

// Text escaped for HTML element content and quoted attribute values.
CString HtmlEscape(const CString& text);
