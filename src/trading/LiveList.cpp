/*
 * Reads the programme file, converts it to code page 936, parses it into a list and answers which
 * programme is running and which comes next. All times are compared as minutes of the UTC+8 day,
 * so the minute passed to the two searches has to come from CurrentMinuteOfDay or the same scale.
 * Parsing appends to the given list, so a caller that reloads must clear it first.
 */
#include "trading/LiveList.h"

#include <json/json.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "core/AppDir.h"
#include "core/JsonNumber.h"
#include "core/JsonReply.h"
#include "core/LogWriter.h"
#include "marketdata/MarketTime.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/SystemTime.h"

namespace {

constexpr std::int64_t kBroadcastOffsetSeconds = 28800; // UTC+8
constexpr long kMaxLiveListBytes = 1 << 20;             // a day's programme list is a few kilobytes

// A missing member or one of another type gives an empty text, so asString is never asked to
// convert.
std::string StringMember(const Json::Value& object, const char* name) {
    const Json::Value& v = object[name];
    return v.isString() ? v.asString() : std::string();
}

} // namespace

int ParseHourMinute(const std::string& text) {
    if (text.size() <= 4)
        return 0;
    // The separator is not looked at: "09.30" gives 570 just like "09:30".
    return std::atoi(text.substr(0, 2).c_str()) * 60 + std::atoi(text.substr(3, 2).c_str());
}

int CurrentMinuteOfDay() {
    // The shift comes before a UTC breakdown, so the computer's own zone plays no part: 16:30 UTC
    // becomes 00:30, minute 30.
    const std::time_t now = static_cast<std::time_t>(GetMarketTime()) + kBroadcastOffsetSeconds;
    std::tm tm{};
    gmtime_r(&now, &tm);
    char text[8] = {};
    std::strftime(text, sizeof text, "%H:%M", &tm);
    return ParseHourMinute(text);
}

bool Utf8ToAnsiString(const char* pBytes, int nLength, std::string& out) {
    if (!pBytes || nLength <= 0)
        return false;
    out = Utf16ToAnsi(Utf8ToUtf16(std::string_view(pBytes, static_cast<std::size_t>(nLength))));
    return true;
}

bool ParseLiveList(const std::string& text, std::vector<LiveRoomInfo>& list) {
    Json::Value root;
    if (!ParseJsonObject(text, root, u"livelist"))
        return false;
    const Json::Value& result = root["result"];
    // The fallback of -1 makes a reply without a usable result count as a failure.
    if (JsonInt(result, "livelist result", -1) != 0)
        return false;
    if (const Json::Value& msg = root["msg"]; msg.isString())
        OutputDebugStringA(msg.asCString());
    const Json::Value& data = root["data"];
    if (data.isNull())
        return false;
    // Data that is present but no array still returns true, with nothing added.
    if (data.isArray()) {
        for (const Json::Value& item : data) {
            if (!item.isObject())
                continue;
            LiveRoomInfo info;
            info.strStart = StringMember(item, "startTime");
            info.strEnd = StringMember(item, "endTime");
            info.strTitle = StringMember(item, "title");
            info.strLecturer = StringMember(item, "lecturer");
            if (info.strLecturer.empty())
                continue;
            info.nStartMinute = ParseHourMinute(info.strStart);
            info.nEndMinute = ParseHourMinute(info.strEnd);
            list.push_back(info);
        }
    }
    return true;
}

bool LoadLiveList(std::vector<LiveRoomInfo>& list) {
    const CString path = GetAppDir() + u"livelist";
    if (!PathFileExists(path.GetString()))
        return false;
    std::FILE* f = std::fopen(ResolvePathNative(path).c_str(), "rb");
    if (!f)
        return false;
    std::string bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
        bytes.append(buffer, n);
        // Stops reading at the first block past the limit, so an oversized file costs at most one
        // extra block of memory. A file of exactly 1048576 bytes is still accepted.
        if (static_cast<long>(bytes.size()) > kMaxLiveListBytes)
            break;
    }
    std::fclose(f);
    if (static_cast<long>(bytes.size()) > kMaxLiveListBytes) {
        WriteLog(2, u"livelist: longer than %d bytes, ignored", static_cast<int>(kMaxLiveListBytes));
        return false;
    }
    std::string text;
    // If the conversion yields nothing, the raw bytes go to the parser, which then decides.
    if (!Utf8ToAnsiString(bytes.data(), static_cast<int>(bytes.size()), text) || text.empty())
        text = bytes;
    return ParseLiveList(text, list);
}

bool FindCurrentLive(const std::vector<LiveRoomInfo>& list, int nNow, LiveRoomInfo& out) {
    for (const LiveRoomInfo& info : list) {
        // With programmes 09:00-10:00 and 10:00-11:00, minute 600 matches both and the earlier
        // list entry wins.
        if (info.nStartMinute <= nNow && nNow <= info.nEndMinute) {
            out = info;
            return true;
        }
    }
    return false;
}

bool FindNextLive(const std::vector<LiveRoomInfo>& list, int nNow, LiveRoomInfo& out) {
    const LiveRoomInfo* best = nullptr;
    for (const LiveRoomInfo& info : list)
        if (info.nStartMinute > nNow && (!best || info.nStartMinute < best->nStartMinute))
            best = &info;
    if (!best)
        return false;
    out = *best;
    return true;
}
