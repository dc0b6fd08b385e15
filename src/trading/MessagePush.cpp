/*
 * Turns a pushed JSON notice into a record and files it as a row in the trade message centre.
 * ParseMessagePush fills the record, ListPushedMessage converts its time text through
 * PushTimeSeconds, and ClearPushRecord empties the texts afterwards. Zero seconds means an
 * unreadable time along this path, which is why the server clock steps in there.
 */
#include "trading/MessagePushRecord.h"

#include <json/json.h>

#include <cstdio>
#include <cstdlib>

#include "core/JsonNumber.h"
#include "core/JsonReply.h"
#include "core/LogWriter.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "trading/TradeMessageCenter.h"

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
    // From here on the texts are overwritten even when missing, in which case they become empty.
    record.description = TextMember(data, "description");
    record.updatetime = TextMember(data, "updatetime");
    record.url = TextMember(data, "url");
    record.title = TextMember(data, "title");
    record.dataid = LeadingNumber(data["dataid"], "push dataid");
    const Json::Value& lang = data["lang"];
    const std::string code = lang.isString() ? lang.asString() : std::string();
    // The match is exact and case-sensitive: "zh_TW" gives 1, "en" gives 2, and "EN" falls to 0.
    record.lang = code == "zh_TW" ? 1 : code == "en" ? 2 : 0;
    const Json::Value& type = data["type"];
    if (type.isObject()) {
        // Unlike the fields above, an absent column or subcolumn keeps the value the record
        // already had.
        if (type.isMember("column"))
            record.column = LeadingNumber(type["column"], "push column");
        if (type.isMember("subcolumn"))
            record.subcolumn = LeadingNumber(type["subcolumn"], "push subcolumn");
    }
}

void ClearPushRecord(MessagePushRecord& record) {
    // Only the texts are emptied; the data id, categories and language keep their values.
    record.title.Empty();
    record.description.Empty();
    record.updatetime.Empty();
    record.url.Empty();
    record.extra.Empty();
}

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
    // January and February count as months of the previous year, which puts the leap day at the
    // end of the year. For 1970-01-01 that gives year 1969, era 4, day 306 of the year and 135080
    // of the era: 584388 + 135080 - 719468 = 0.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr std::int64_t kMillisecondsFrom = 100000000000LL; // a count this large is in milliseconds

} // namespace

std::int64_t PushTimeSeconds(const CString& text) {
    const std::string t = CStringToUtf8(text);
    // At most 15 digits, so the conversion cannot overflow 64 bits. 1700000000000 reaches the
    // millisecond threshold and becomes 1700000000; 1700000000 stays as it is.
    if (!t.empty() && t.find_first_not_of("0123456789") == std::string::npos && t.size() <= 15) {
        const std::int64_t n = std::atoll(t.c_str());
        return n >= kMillisecondsFrom ? n / 1000 : n;
    }
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    // Exactly six fields must match: the seventh catches a trailing character, so "2024-03-05
    // 08:30:00Z" is refused.
    if (std::sscanf(t.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
        return 0;
    if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
        return 0;
    // Example: 1970-01-02 01:00:00 gives 86400 + 3600 = 90000.
    return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

void ListPushedMessage(const MessagePushRecord& record) {
    TradeRowInfo row;
    row.time = PushTimeSeconds(record.updatetime);
    if (row.time == 0) {
        WriteLog(2, u"pushed message %d has no time the terminal reads", record.dataid);
        // Gives the row a usable time instead of leaving it at 1970.
        row.time = GetServerTime();
    }
    // The message comes in the interface's language only: every language shows its own title.
    row.strContent = record.title;
    row.strContentBig5 = record.title;
    row.strContentEn = record.title;
    row.nMessageId = record.dataid;
    CTradeMessageCenter* centre = CTradeMessageCenter::GetInstance();
    centre->AddMessage(row);
    centre->Broadcast();
}
