#pragma once

// The one reader of the servers' JSON replies. jsoncpp throws on some texts (a nesting deeper than its limit of
// 1,000 levels, for one); such a text, a text that is not JSON and a JSON value other than an object all answer
// false with a log line naming the reply, and leave `root` null.

#include <json/value.h>

#include <string_view>

bool ParseJsonObject(std::string_view text, Json::Value& root, const char16_t* what);
