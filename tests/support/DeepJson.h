#pragma once

#include <string>

// A JSON object whose member "data" holds arrays nested `depth` deep: at 1,000 levels jsoncpp's reader throws
// instead of answering false.
inline std::string DeepJson(int depth = 1000) {
    return R"({"code":"OK","data":)" + std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']') + "}";
}
