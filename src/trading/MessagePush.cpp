#include "trading/MessagePushRecord.h"

#include <json/json.h>

#include <cstdlib>

#include "core/JsonNumber.h"
#include "core/JsonReply.h"
#include "platform/Encoding.h"

namespace {

CString TextMember(const Json::Value& object, const char* name) {
    const Json::Value& v = object[name];
    return v.isString() ? Utf8ToCString(v.asString()) : CString();
}

// The leading decimal digits of a text member (no digits: 0), also when the member is a number.
int LeadingNumber(const Json::Value& v, const char* field) {
    if (v.isString())
        return std::atoi(v.asString().c_str());
    return JsonInt(v, field);
}

} // namespace

void ParseMessagePush(const std::string& json, MessagePushRecord& record) {
    Json::Value root;
    if (!ParseJsonObject(json, root, u"pushed message"))
        return;
    const Json::Value& data = root["data"];
    if (!data.isObject())
        return;
    record.description = TextMember(data, "description");
    record.updatetime = TextMember(data, "updatetime");
    record.url = TextMember(data, "url");
    record.title = TextMember(data, "title");
    record.dataid = LeadingNumber(data["dataid"], "push dataid");
    const Json::Value& lang = data["lang"];
    const std::string code = lang.isString() ? lang.asString() : std::string();
    record.lang = code == "zh_TW" ? 1 : code == "en" ? 2 : 0;
    const Json::Value& type = data["type"];
    if (type.isObject()) {
        if (type.isMember("column"))
            record.column = LeadingNumber(type["column"], "push column");
        if (type.isMember("subcolumn"))
            record.subcolumn = LeadingNumber(type["subcolumn"], "push subcolumn");
    }
}

void ClearPushRecord(MessagePushRecord& record) {
    record.title.Empty();
    record.description.Empty();
    record.updatetime.Empty();
    record.url.Empty();
    record.extra.Empty();
}
