// The checked reader of the numbers in the servers' JSON replies: every input that jsoncpp's own conversions throw
// on, or that is not a number of the field's range, reads as the default.

#include <gtest/gtest.h>

#include <json/json.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/JsonNumber.h"

namespace {

Json::Value Parse(const std::string& text) {
    Json::Value v;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse("[" + text + "]", v)) << text;
    return v[0];
}

} // namespace

TEST(JsonNumberTest, EveryWidthTakesItsRangeAndDefaultsTheRest) {
    constexpr std::int64_t kMinInt64 = std::numeric_limits<std::int64_t>::min();
    const struct {
        const char* json;
        int asInt;
        std::int64_t asInt64;
        std::uint32_t asUInt;
        double asDouble;
    } cases[] = {
        {"42", 42, 42, 42, 42},
        {"-7", -7, -7, 7, -7},
        {"12.0", 12, 12, 12, 12},
        {"1e3", 1000, 1000, 1000, 1000},
        {"2.5", 7, 7, 7, 2.5},
        {"2147483648", 7, 2147483648LL, 2147483648u, 2147483648.0},
        {"4294967296", 7, 4294967296LL, 7, 4294967296.0},
        {"9223372036854775807", 7, 9223372036854775807LL, 7, 9223372036854775807.0},
        {"-9223372036854775808", 7, kMinInt64, 7, -9223372036854775808.0},
        {"18446744073709551615", 7, 7, 7, 18446744073709551615.0},
        {"1e19", 7, 7, 7, 1e19},
        {"-1e300", 7, 7, 7, -1e300},
        {"\"12\"", 7, 7, 7, 7},
        {"true", 7, 7, 7, 7},
        {"[1]", 7, 7, 7, 7},
        {"{\"a\":1}", 7, 7, 7, 7},
        {"null", 7, 7, 7, 7},
    };
    // 7 is the default in every column.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const Json::Value v = Parse(c.json);
        EXPECT_EQ(JsonInt(v, "field", 7), c.asInt);
        EXPECT_EQ(JsonInt64(v, "field", 7), c.asInt64);
        EXPECT_EQ(JsonUInt(v, "field", 7), c.asUInt);
        EXPECT_DOUBLE_EQ(JsonDouble(v, "field", 7), c.asDouble);
    }
}

TEST(JsonNumberTest, AnAbsentMemberIsTheDefault) {
    Json::Value object(Json::objectValue);
    EXPECT_EQ(JsonInt(object["missing"], "missing", -1), -1);
    EXPECT_EQ(JsonInt64(object["missing"], "missing"), 0);
}
