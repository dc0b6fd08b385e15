#pragma once

// MessagePushRecord: one notice pushed by the message server, as the session controller's push handler reads it
// from the pushed JSON ({"data": {...}}) and hands it to the notice pop-up. The texts arrive in UTF-8 and are kept
// converted.

#include <cstdint>
#include <string>

#include "platform/String.h"

struct MessagePushRecord {
    int dataid = 0;
    int column = 0;
    int subcolumn = 0; // the category
    int lang = 0;      // 0 "zh_CN" (and any unknown value), 1 "zh_TW", 2 "en"
    CString title;
    CString description; // HTML
    CString updatetime;
    CString url;
    CString extra; // the push's last text; the pop-up does not read it
};

// Fills the record from the pushed JSON text. A text that does not parse, or whose "data" is no object, leaves the
// record as it was (a fresh record stays data id 0, language 0, empty texts).
void ParseMessagePush(const std::string& json, MessagePushRecord& record);
// Empties the record's texts after use.
void ClearPushRecord(MessagePushRecord& record);

// The seconds since 1970 (UTC) of a push's update time: "YYYY-MM-DD hh:mm:ss" as the message service writes it in
// UTC, or a number of seconds (milliseconds when it is that large); 0 for any other text.
std::int64_t PushTimeSeconds(const CString& text);
// Files a pushed message in the trade message centre's list, which the trade-list pane's real-time page shows
// (newest on top; a click on its row opens the message centre at the message). A message without a time takes the
// trade server's.
void ListPushedMessage(const MessagePushRecord& record);
