#pragma once

// Numbers of a server's JSON replies, read through one checked accessor: a member that is not a number of the
// field's range (a text, an object, a fraction for an integer field, a number beyond the range such as
// 18446744073709551615 or 1e19 for a 64-bit field) reads as the field's default, with a log line naming the field.
// An absent or null member reads as the default silently. jsoncpp's own conversions throw on such input.

#include <json/json.h>

#include <cstdint>

int JsonInt(const Json::Value& v, const char* field, int fallback = 0);
std::int64_t JsonInt64(const Json::Value& v, const char* field, std::int64_t fallback = 0);
std::uint32_t JsonUInt(const Json::Value& v, const char* field, std::uint32_t fallback = 0);
double JsonDouble(const Json::Value& v, const char* field, double fallback = 0);
