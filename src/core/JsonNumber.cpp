#include "core/JsonNumber.h"

#include <cmath>

#include "core/LogWriter.h"
#include "platform/Encoding.h"

namespace {

// The default for a member that does not hold the number asked for; a present member is logged.
template <class T> T Fallback(const Json::Value& v, const char* field, T fallback) {
    if (!v.isNull())
        WriteLog(2, u"server reply: %s is not a number of its range (%s): default used", Utf8ToCString(field),
                 Utf8ToCString(v.toStyledString().substr(0, 64)));
    return fallback;
}

// A whole number written with a fraction part or an exponent ("12.0", "1e3") counts as that number.
bool WholeReal(const Json::Value& v) {
    return v.isDouble() && std::isfinite(v.asDouble()) && std::trunc(v.asDouble()) == v.asDouble();
}

} // namespace

int JsonInt(const Json::Value& v, const char* field, int fallback) {
    if (v.isInt() || (WholeReal(v) && v.isConvertibleTo(Json::intValue)))
        return v.asInt();
    return Fallback(v, field, fallback);
}

std::int64_t JsonInt64(const Json::Value& v, const char* field, std::int64_t fallback) {
    if (v.isInt64())
        return v.asInt64();
    // 2^63 is the first double beyond the range.
    if (WholeReal(v) && v.asDouble() >= -9223372036854775808.0 && v.asDouble() < 9223372036854775808.0)
        return static_cast<std::int64_t>(v.asDouble());
    return Fallback(v, field, fallback);
}

std::uint32_t JsonUInt(const Json::Value& v, const char* field, std::uint32_t fallback) {
    if (v.isUInt() || (WholeReal(v) && v.isConvertibleTo(Json::uintValue)))
        return v.asUInt();
    return Fallback(v, field, fallback);
}

double JsonDouble(const Json::Value& v, const char* field, double fallback) {
    if (v.isNumeric() && !v.isBool() && std::isfinite(v.asDouble()))
        return v.asDouble();
    return Fallback(v, field, fallback);
}
