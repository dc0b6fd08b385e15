#pragma once

// The platform's one reader of JSON text: request and hook bodies and its own files. jsoncpp throws on some texts
// (a nesting deeper than its limit of 1,000 levels, for one); here such a text fails as any text that is not JSON
// does, with the library's words in `errors`, and leaves `root` null.

#include <json/reader.h>

#include <string>
#include <string_view>

bool ParseJsonText(const Json::CharReaderBuilder& builder, std::string_view text, Json::Value& root,
                   std::string& errors);
