#pragma once

// The message lists of the message centre: the records read from the message service's list and detail replies,
// the read-id text that marks what the user has opened, the category prefixes, the time text and the HTML rows of
// the page's left list. Plain data and functions; the dialog (WebPageDlg1.h) owns the lists and calls these on the
// interface thread.
//
// Replies are outside input. A record whose members have the wrong JSON type is skipped alone with a log line; a
// reply that is not JSON changes no list. Server texts (titles, times, categories) are HTML-escaped in the rows.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/String.h"

// One message. The texts are UTF-8 as the service sent them; the time text is FormatMsgTime's result.
struct WebMsgItem {
    std::int64_t dataid = 0;
    int unread = 0; // 1: its id is not in the read-id text (never opened); 0 once opened
    std::string title;
    std::string content;     // HTML text, or an "http://" address shown instead
    bool hasContent = false; // false: "content" was null or absent; such a record is left out of the rows
    std::string timeText;
    std::string url; // kept, not shown
    int column = 0;
    int subcolumn = 0;
};

// The records kept of one reply, in reply order.
struct WebMsgList {
    int count = 0;
    std::vector<WebMsgItem> records;

    void Clear() {
        count = 0;
        records.clear();
    }
};

// Largest reply file read; a longer one is refused with a log line.
constexpr std::size_t WEB_MSG_MAX_REPLY = 4u * 1024u * 1024u;
// The read-id text keeps at most this many ids; the oldest go first.
constexpr int WEB_MSG_MAX_READ_IDS = 2000;
// The success marker every reply of the service begins with.
constexpr const char* WEB_MSG_SUCCESS_PREFIX = "{\"code\":\"success\"";

// The result of parsing a list reply.
struct WebMsgParseResult {
    bool valid = false; // the text was a JSON object
    int entries = 0;    // entries of "data", kept or not
    int selected = 0;   // 1-based list position of the wanted id; 0 when not listed
};

// Reads a reply file of the program folder whole; false (with a log line) when it is missing or longer than
// WEB_MSG_MAX_REPLY, and text is then empty.
bool ReadWebReplyFile(const CString& strRelativePath, std::string& text);

// Parses a list reply into the list (replaced when the text is JSON). User messages (bUserMessages) also skip
// deleted entries and look for nWantedId. Each kept record is unread unless its id text is in strReadIds.
// nRequestType only names the reply in the log lines.
WebMsgParseResult ParseWebMsgList(const std::string& text, bool bUserMessages, const CString& strReadIds, int nWantedId,
                                  int nRequestType, WebMsgList& list);

// Parses a detail reply: TRUE with the first entry of "data" in *record (a zeroed record when "data" is empty or
// its first entry is null); FALSE when the text is not JSON or the entry has members of the wrong type.
bool ParseWebMsgDetail(const std::string& text, WebMsgItem* record);

// "|id|" with the low 32 bits of the id as a signed decimal: the read-id text's unit and the requests' dataid.
int WebMsgId32(std::int64_t dataid);
CString ReadIdText(std::int64_t dataid);
// Appends the ids and drops the oldest whole ids past WEB_MSG_MAX_READ_IDS.
void AppendReadIds(CString& strReadIds, const std::vector<CString>& newIds);

// The read-id text of the account in config/webmsg_account.ini ("LastReadId1"), read whole; and its writing.
CString LoadReadIdText(const CString& strAccount);
void SaveReadIdText(const CString& strAccount, const CString& strReadIds);

// "yyyy-mm-dd hh:mm:ss" of a time in milliseconds since 1970, shifted by the display time zone (hours). Empty
// past the year 3000, and empty with a log line when the shifted time lies before 1970.
CString FormatMsgTime(std::int64_t ms, int nZoneHours);
// The same with the program's display time zone.
CString FormatMsgTime(std::int64_t ms);

// The name of a message category (subcolumn 1 to 9, and 99 for the user's own messages) in the language (0
// simplified Chinese, 1 traditional Chinese, 2 English); empty for any other subcolumn or language.
CString CategoryName(int nSubcolumn, int nLanguage);
// The language of a pages' language tag: "zh" 0, "tw" 1, "en" 2; -1 for any other tag.
int WebMsgLanguageOfTag(const CString& strLang);
// The category prefix of a subcolumn in the language tag "zh", "tw" or "en" ("【重要公告】", "[Important Notice] ");
// empty for any other tag. Subcolumn 0 and unknown ones give the sentence that no notice or message exists.
CString CategoryPrefix(int nSubcolumn, const CString& strLang);

// The picture of the "new" badge of a row.
CString NewBadgeHtml();

// The text of a row title: the category prefix and the whole title (the page fits it to the row's width); the title
// alone for a message without a named category.
CString MsgRowTitle(const WebMsgItem& record, const CString& strLang);

// The list of the centre's page before anything is asked: one row saying that the messages are loading, in the
// language tag's words (the shipped page holds no words of its own).
CString RenderWaitingRows(const CString& strLang);
// The "<ul>" list of the left pane: the rows of the first list numbered from 1, then (when given) those of the
// second list after them; a list with no rows at all holds the one no-message row. *pRows gets the rows written.
CString RenderWebMsgRows(const WebMsgList& first, const WebMsgList* second, const CString& strLang, int* pRows);
// The one-row list shown while the lists load.
CString RenderLoadingRows(const CString& strLang);
// The inner HTML of one row once it is read (no badge).
CString RenderReadRow(const WebMsgItem& record, const CString& strLang);
