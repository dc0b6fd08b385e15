/*
 * Turns the JSON replies of a message service into records and the records into the HTML rows of a
 * list. ParseWebMsgList filters the entries and marks a kept one unread when its id is not in the
 * read-id text; the Render functions write the rows from the records. Loading, extending and
 * saving the read-id text are separate calls, so an opened message counts as read at the next
 * parse only if the caller has appended its id. The lists belong to the caller; what lasts between
 * runs is the ini file.
 */
#include "web/WebMsgList.h"

#include <json/json.h>

#include <ctime>
#include <fstream>
#include <memory>

#include "core/AppDir.h"
#include "core/IniFile.h"
#include "core/JsonNumber.h"
#include "core/JsonReply.h"
#include "core/LogWriter.h"
#include "marketdata/ServerClock.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "web/WebText.h"

namespace {

constexpr const char16_t* kReadIdFile = u"config/webmsg_account.ini";
constexpr const char16_t* kReadIdKey = u"LastReadId1";
// The read-id value is read whole: 2,000 ids of at most 13 characters each fit with room to spare.
constexpr DWORD kReadIdBuffer = 64 * 1024;
// The largest time in seconds that is formatted (3001-01-01 07:59:59 in universal time); a later one shows empty.
constexpr std::int64_t kLastFormattedSecond = (static_cast<std::int64_t>(7) << 32) | 0x93406FFF;

// A text member: a string, or null/absent (then *present is false). Any other type is a wrong type.
bool ReadText(const Json::Value& entry, const char* key, std::string& out, bool* present = nullptr) {
    // On a const value operator[] gives a null value for an absent member and adds nothing, so
    // absent and null take the same path.
    const Json::Value& v = entry[key];
    if (present)
        *present = v.isString();
    if (v.isString()) {
        out = v.asString();
        return true;
    }
    out.clear();
    return v.isNull();
}

// An integer member (absent reads 0).
bool ReadInt64(const Json::Value& entry, const char* key, std::int64_t& out) {
    const Json::Value& v = entry[key];
    if (v.isNull()) {
        out = 0;
        return true;
    }
    if (!v.isNumeric()) {
        WriteLog(2, u"web message list: %s is not a number", Utf8ToCString(key));
        return false;
    }
    out = JsonInt64(v, key);
    return true;
}

// A column number as the service writes it (a text read with atoi), or a plain number.
bool ReadColumn(const Json::Value& type, const char* key, int& out) {
    const Json::Value& v = type[key];
    if (v.isNull()) {
        out = 0;
        return true;
    }
    if (v.isString()) {
        // A text that does not begin with a number reads 0, the same as an absent column.
        out = std::atoi(v.asCString());
        return true;
    }
    if (v.isNumeric()) {
        out = JsonInt(v, key);
        return true;
    }
    return false;
}

// Fills the record from one entry; false when a member has the wrong JSON type.
bool ReadRecord(const Json::Value& entry, WebMsgItem& record) {
    std::int64_t time = 0;
    // The object test comes first because looking up a member by name is only allowed on an object
    // or null. The reading stops at the first wrong type and leaves the record partly filled, so
    // the callers discard it on false.
    if (!entry.isObject() || !ReadInt64(entry, "dataid", record.dataid) || !ReadInt64(entry, "updatetimestamp", time) ||
        !ReadText(entry, "content", record.content, &record.hasContent) || !ReadText(entry, "url", record.url) ||
        !ReadText(entry, "title", record.title))
        return false;
    const Json::Value& type = entry["type"];
    // A missing type is accepted and leaves both column numbers at 0, which names no category.
    if (!type.isNull() && !type.isObject())
        return false;
    if (type.isObject() &&
        (!ReadColumn(type, "column", record.column) || !ReadColumn(type, "subcolumn", record.subcolumn)))
        return false;
    // The text is fixed at parse time; a later change of the display time zone shows only after
    // the reply is parsed again.
    record.timeText = CStringToUtf8(FormatMsgTime(time));
    return true;
}

// Only a JSON true counts: the number 1, the text "true" and an absent member are all false.
bool IsTrue(const Json::Value& v) {
    return v.isBool() && v.asBool();
}

// The machine's local time, whereas message times follow the display time zone.
CString LocalNowText() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return CString(text);
}

// Folder and file name are joined without a separator, so the folder text has to end in one.
CString ReadIdFilePath() {
    return GetAppDir() + kReadIdFile;
}

// One row of the list: with the badge when unread.
// A row's title, whole: the title attribute shows it where the row has no room.
CString TitleHtml(const CString& strTitle) {
    // Escaped once for both places. A raw quotation mark in a title would end the attribute early.
    const CString title = HtmlEscape(strTitle);
    return u"<span class=\"title\" title=\"" + title + u"\">" + title + u"</span>";
}

// One row of the list. Its link names the row ("#ButtonList3"), so that a page shown as text, where no element
// reports a click, still tells which row was clicked; the title takes the width the time leaves (the page's style
// ends it with an ellipsis where it does not fit), a blank before the time for a page shown as text.
CString RowHtml(int nRow, const CString& strTitle, const CString& strBadge, const CString& strTime, bool bListed) {
    CString row;
    // Title and time are escaped on the way in, so callers pass them plain; the badge goes in as
    // ready HTML. The temporaries behind the GetString pointers live until this statement ends,
    // long enough for Format to read them.
    row.Format(u"<li><a href=\"#ButtonList%d\"%s><div class=\"n-con\"><p><div id=ButtonList%d class=\"biaot\">"
               u"%s <span class=\"time\">%s</span></div></p></div></a></li>",
               nRow, bListed ? u" style=\"padding-left:0\"" : u"", nRow,
               (TitleHtml(strTitle) + strBadge).GetString(), HtmlEscape(strTime).GetString());
    return row;
}

void AppendRow(CString& html, int nRow, const WebMsgItem& record, const CString& strLang) {
    const CString badge = record.unread ? u"<i>" + NewBadgeHtml() + u"</i>" : CString();
    html += RowHtml(nRow, MsgRowTitle(record, strLang), badge, Utf8ToCString(record.timeText), true);
}

} // namespace

bool ReadWebReplyFile(const CString& strRelativePath, std::string& text) {
    text.clear();
    const std::string path = ResolvePathNative(GetAppDir() + strRelativePath);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        WriteLog(1, u"reply file %s missing", strRelativePath.GetString());
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // The size is checked before memory is taken for it; a failed tellg gives -1 and is refused
    // here too.
    if (size < 0 || static_cast<std::uint64_t>(size) > WEB_MSG_MAX_REPLY) {
        WriteLog(1, u"reply file %s refused (%I64d bytes)", strRelativePath.GetString(),
                 static_cast<std::int64_t>(size));
        return false;
    }
    in.seekg(0);
    text.resize(static_cast<std::size_t>(size));
    in.read(text.data(), size);
    // Fewer bytes can arrive than were measured, for instance when the file has just been
    // shortened; the unread tail would otherwise stay as zero bytes.
    text.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

WebMsgParseResult ParseWebMsgList(const std::string& text, bool bUserMessages, const CString& strReadIds, int nWantedId,
                                  int nRequestType, WebMsgList& list) {
    WebMsgParseResult result;
    Json::Value root;
    if (text.size() > WEB_MSG_MAX_REPLY || !ParseJsonObject(text, root, u"message list")) {
        WriteLog(1, u"message list reply type(%d) is not JSON (%d bytes)", nRequestType, static_cast<int>(text.size()));
        return result;
    }
    result.valid = true;
    const Json::Value& data = root["data"];
    if (!data.isArray() && !data.isNull())
        WriteLog(1, u"message list reply type(%d): data is not a list", nRequestType);
    // The old list goes only once the text has parsed. From here on a reply without a "data" list
    // leaves an empty list with valid still true.
    list.Clear();
    if (!data.isArray())
        return result;
    // Counts skipped entries too, so entries above 0 with an empty list means that nothing passed
    // the filters.
    result.entries = static_cast<int>(data.size());
    list.records.reserve(data.size());
    for (const Json::Value& entry : data) {
        if (entry.isNull())
            continue;
        if (!entry.isObject()) {
            WriteLog(1, u"CWebPageDlg1::LoginWeb ShowNotice2 type(%d) error ！", nRequestType);
            continue;
        }
        // An entry needs "isvalid" to be true; "deleted" is looked at for user messages only.
        if ((bUserMessages && IsTrue(entry["deleted"])) || !IsTrue(entry["isvalid"]))
            continue;
        WebMsgItem record;
        if (!ReadRecord(entry, record)) {
            WriteLog(1, u"CWebPageDlg1::LoginWeb ShowNotice2 type(%d) error ！", nRequestType);
            continue;
        }
        // The bars on both sides make the search exact: "|12|" is not found in "|123|".
        if (strReadIds.Find(ReadIdText(record.dataid)) < 0)
            record.unread = 1;
        // The wanted id has 32 bits, so the upper half must be zero: 4294967301 has the low half 5
        // but is not taken for id 5.
        const bool wanted = bUserMessages && (static_cast<std::uint64_t>(record.dataid) >> 32) == 0 &&
                            WebMsgId32(record.dataid) == nWantedId;
        list.records.push_back(std::move(record));
        // The size after the push is the 1-based position. If the id occurs twice, the later entry
        // is the one selected.
        if (wanted)
            result.selected = static_cast<int>(list.records.size());
    }
    list.count = static_cast<int>(list.records.size());
    return result;
}

bool ParseWebMsgDetail(const std::string& text, WebMsgItem* record) {
    Json::Value root;
    *record = WebMsgItem{};
    if (text.size() > WEB_MSG_MAX_REPLY || !ParseJsonObject(text, root, u"message detail")) {
        WriteLog(1, u"message detail reply is not JSON (%d bytes)", static_cast<int>(text.size()));
        return false;
    }
    const Json::Value& data = root["data"];
    // Nothing to show is still a success; the caller sees it by hasContent being false in the
    // default record.
    if (!data.isArray() || data.empty() || data[0].isNull())
        return true;
    // A failed read may have filled some members, so the record is reset before it is handed back.
    if (!ReadRecord(data[0], *record)) {
        *record = WebMsgItem{};
        WriteLog(1, u"CWebPageDlg1::ShowDetail error ！");
        return false;
    }
    return true;
}

int WebMsgId32(std::int64_t dataid) {
    // The low half is read as signed: 4294967301 gives 5 and 4294967295 gives -1.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(dataid) & 0xFFFFFFFFu));
}

CString ReadIdText(std::int64_t dataid) {
    CString text;
    text.Format(u"|%d|", WebMsgId32(dataid));
    return text;
}

void AppendReadIds(CString& strReadIds, const std::vector<CString>& newIds) {
    for (const CString& id : newIds)
        strReadIds += id;
    // Each id is "|n|": count the ids and drop whole ones from the front.
    int nIds = 0;
    // Two bars make one id, so "|7||12|" has four bars and counts as 2.
    for (int i = 0; i < strReadIds.GetLength(); ++i)
        nIds += strReadIds[i] == u'|' ? 1 : 0;
    nIds /= 2;
    if (nIds <= WEB_MSG_MAX_READ_IDS)
        return;
    int nDrop = nIds - WEB_MSG_MAX_READ_IDS;
    int pos = 0;
    while (nDrop > 0 && pos < strReadIds.GetLength()) {
        // pos stands on an opening bar, so the search starts one further on to find the closing
        // one. In "|7||12|" it is found at 2, and pos moves to 3, the opening bar of the next id.
        // Cutting there leaves no half id.
        const int close = strReadIds.Find(u'|', pos + 1);
        if (close < 0)
            break;
        pos = close + 1;
        --nDrop;
    }
    strReadIds = strReadIds.Mid(pos);
}

CString LoadReadIdText(const CString& strAccount) {
    // An account without an entry gets an empty text, which makes its messages unread at the next
    // parse.
    return GetPrivateProfileString(strAccount, kReadIdKey, u"", ReadIdFilePath(), kReadIdBuffer);
}

void SaveReadIdText(const CString& strAccount, const CString& strReadIds) {
    // A failed write is only logged; the caller's text stays as it is and can be saved again
    // later.
    if (!IniWriteString(ReadIdFilePath(), strAccount, kReadIdKey, strReadIds))
        WriteLog(1, u"message read ids not written for %s", strAccount.GetString());
}

CString FormatMsgTime(std::int64_t ms, int nZoneHours) {
    const std::int64_t seconds = ms / 1000;
    // The upper limit is tested before the zone shift, the lower one after it: 3600000 ms at zone
    // -5 gives -14400 seconds and shows empty.
    if (seconds > kLastFormattedSecond)
        return CString();
    const std::int64_t shown = seconds + static_cast<std::int64_t>(nZoneHours) * 3600;
    if (shown < 0) {
        WriteLog(1, u"message time %I64d before 1970 shown empty", ms);
        return CString();
    }
    // Civil date of the day number (days since 1970-01-01).
    const std::int64_t days = shown / 86400;
    const std::int64_t secs = shown % 86400;
    // Counts the days from 1 March of year 0 instead of 1970. With years that begin in March the
    // leap day is the last day of its year and needs no special case. The day number is not
    // negative here, so the divisions below round down as needed.
    const std::int64_t z = days + 719468;
    // The calendar repeats after 400 years, which are 146097 days; doe is the day within that
    // period, 0 to 146096.
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365, which gives a year of 0 to 399. Day 11016
    // has z 730484, era 4 and doe 146096; then (146096 - 100 + 4 - 1) / 365 is 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Five months from March on have 153 days (31, 30, 31, 30, 31), so this gives the month from 0
    // for March to 11 for February. In the example doy is 365, mp is 11, the day is 365 - 337 + 1
    // = 29 and the month is 2.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year and belong to the next calendar year: 399 +
    // 1600 + 1 gives 2000-02-29 for the example.
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    CString text;
    text.Format(u"%04d-%02d-%02d %02d:%02d:%02d", year, month, day, static_cast<int>(secs / 3600),
                static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
    return text;
}

CString FormatMsgTime(std::int64_t ms) {
    return FormatMsgTime(ms, GetDisplayTimeZone());
}

CString CategoryName(int nSubcolumn, int nLanguage) {
    struct Category {
        int subcolumn;
        const char16_t* names[3]; // simplified Chinese, traditional Chinese, English
    };
    static const Category kCategories[] = {
        {1, {u"重要公告", u"重要公告", u"Important Notice"}},
        {2, {u"交易时间安排", u"交易時間安排", u"Trading Hours"}},
        {3, {u"系统维护公告", u"系統維護公告", u"System Maintenance"}},
        {4, {u"最新优惠", u"最新優惠", u"Latest Offers"}},
        {5, {u"存取款通知", u"存取款通知", u"Deposits and Withdrawals"}},
        {6, {u"新闻早班车", u"新聞早班車", u"Morning News"}},
        {7, {u"行情提醒", u"行情提醒", u"Market Alert"}},
        {8, {u"服务提示", u"服務提示", u"Service Notice"}},
        {9, {u"直播间快讯", u"直播間快訊", u"Live Room Flash"}},
        {99, {u"我的消息", u"我的消息", u"My Messages"}},
    };
    // The -1 that WebMsgLanguageOfTag gives for an unknown tag ends here, before it could index
    // the names.
    if (nLanguage < 0 || nLanguage > 2)
        return CString();
    for (const Category& c : kCategories)
        if (c.subcolumn == nSubcolumn)
            return c.names[nLanguage];
    return CString();
}

int WebMsgLanguageOfTag(const CString& strLang) {
    if (strLang == u"zh")
        return 0;
    if (strLang == u"tw")
        return 1;
    return strLang == u"en" ? 2 : -1;
}

CString CategoryPrefix(int nSubcolumn, const CString& strLang) {
    static const char16_t* const kNothing[3] = {u"目前没有公告或消息", u"目前沒有公告或消息",
                                                u"No notices or messages at present"};
    const int language = WebMsgLanguageOfTag(strLang);
    // Must come before kNothing is indexed, as -1 lies outside it.
    if (language < 0)
        return CString();
    const CString name = CategoryName(nSubcolumn, language);
    if (name.IsEmpty())
        return kNothing[language];
    // English takes plain brackets and a blank before the title; the Chinese brackets carry their own space.
    return language == 2 ? u"[" + name + u"] " : u"【" + name + u"】";
}

CString NewBadgeHtml() {
    CString html;
    html.Format(u"<img src = \"%swebdlg/images/new.png\" alt=\"\">", HtmlEscape(GetAppDir()).GetString());
    return html;
}

CString MsgRowTitle(const WebMsgItem& record, const CString& strLang) {
    // A message of no category (or one this program does not name) shows its title alone: the prefix of such a
    // subcolumn is the empty list's sentence.
    const CString title = Utf8ToCString(record.title);
    if (CategoryName(record.subcolumn, WebMsgLanguageOfTag(strLang)).IsEmpty())
        return title;
    return CategoryPrefix(record.subcolumn, strLang) + title;
}

CString RenderWebMsgRows(const WebMsgList& first, const WebMsgList* second, const CString& strLang, int* pRows) {
    CString html = u"<ul>";
    int nRows = 0;
    for (int i = 0; i < first.count; ++i) {
        if (!first.records[i].hasContent)
            continue;
        // The number is the record's position in the list, not a count of the rows written: a
        // record without content leaves a gap, and "#ButtonList3" still means records[2].
        AppendRow(html, i + 1, first.records[i], strLang);
        ++nRows;
    }
    const int nFirstRows = nRows;
    if (second) {
        for (int j = 0; j < second->count; ++j) {
            if (!second->records[j].hasContent)
                continue;
            AppendRow(html, nFirstRows + j + 1, second->records[j], strLang);
            ++nRows;
        }
    }
    // Subcolumn 0 has no name, so CategoryPrefix gives its no-message sentence, shown with the
    // present time.
    if (first.count == 0 && (!second || second->count == 0))
        html += RowHtml(1, CategoryPrefix(0, strLang), CString(), LocalNowText(), false);
    html += u"</ul>";
    // The count covers message rows only, so it is 0 when the no-message row was written. The
    // pointer may be null.
    if (pRows)
        *pRows = nRows;
    return html;
}

CString RenderWaitingRows(const CString& strLang) {
    static const char16_t* const kWaiting[3] = {u"正在加载消息，请稍后...", u"正在載入訊息，請稍候...",
                                                u"Loading messages, please wait..."};
    // An unknown tag still gives the one row, with an empty title.
    const int language = WebMsgLanguageOfTag(strLang);
    return u"<ul>" + RowHtml(1, language < 0 ? CString() : CString(kWaiting[language]), CString(), CString(), false) +
           u"</ul>";
}

CString RenderLoadingRows(const CString& strLang) {
    // With no title to follow it, the row shows just the prefix of category 6 and the present
    // time.
    return u"<ul>" + RowHtml(1, CategoryPrefix(6, strLang), CString(), LocalNowText(), false) + u"</ul>";
}

CString RenderReadRow(const WebMsgItem& record, const CString& strLang) {
    CString html;
    // The layout repeats what RowHtml puts inside the row's inner div, without the badge; a change
    // to one needs the same change in the other, or a row would look different once read.
    html.Format(u"%s <span class=\"time\">%s</span>", TitleHtml(MsgRowTitle(record, strLang)).GetString(),
                HtmlEscape(Utf8ToCString(record.timeText)).GetString());
    return html;
}
