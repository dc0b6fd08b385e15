// Message lists of the message centre: reply parsing, read ids, times, categories and the list rows.

#include <gtest/gtest.h>

#include <string>

#include "core/LogWriter.h"
#include "platform/Encoding.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/WebLogFile.h"
#include "web/WebMsgList.h"
#include "support/DeepJson.h"

namespace {

// Checks the functions that turn a message-centre reply into list records and those records into
// HTML rows, with no server or window involved. Entry and Reply build the JSON text,
// ParseWebMsgList fills a WebMsgList from it, and the render tests feed such a list to
// RenderWebMsgRows, so a change in parsing can show up as a failing render test. Read ids travel
// as one text of bar-enclosed numbers, which the parser consults to set each record's unread flag.
// Formatting of times, category labels and read-id storage are tested on their own, mostly as
// tables whose failure output names the case.
std::string MsgListU8(const CString& text) {
    return CStringToUtf8(text);
}

// One list entry as the service writes it.
std::string Entry(long long id, const std::string& title, bool valid = true, bool deleted = false,
                  const std::string& subcolumn = "1", const std::string& extra = "") {
    // The title goes into the JSON as it stands, so a caller must already have escaped quotes and
    // backslashes. The content is never empty here, which matters to the render tests: a record
    // without content gets no row. The extra text lands after the type object and has to bring its
    // own leading comma.
    return "{\"dataid\":" + std::to_string(id) + ",\"updatetimestamp\":1700000000000,\"title\":\"" + title +
           "\",\"content\":\"<p>c</p>\",\"url\":\"\",\"isvalid\":" + (valid ? "true" : "false") +
           ",\"deleted\":" + (deleted ? "true" : "false") + ",\"type\":{\"column\":\"9\",\"subcolumn\":\"" + subcolumn +
           "\"}" + extra + "}";
}

std::string Reply(const std::string& entries) {
    // The caller puts the commas between entries; an empty argument gives an empty data array,
    // which is a valid reply.
    return "{\"code\":\"success\",\"data\":[" + entries + "]}";
}

} // namespace

// The zone is in whole hours and is added before the range is judged, so the same instant can be
// shown or refused. With -5000 ms and zone 12 the sum is 43,195 seconds, shown as 11:59:55, while
// 0 ms with zone -1 falls below zero and gives empty text. Milliseconds are cut, not rounded:
// 1700000000999 is still second 20.
TEST(WebMsgTimeTest, FormatTable) {
    const struct {
        long long ms;
        int zone;
        const char* text;
    } cases[] = {
        {0, 0, "1970-01-01 00:00:00"},
        {0, 8, "1970-01-01 08:00:00"},
        {0, -1, ""}, // before 1970 after the offset: empty, the rest of the reply goes on
        {3600 * 1000, -1, "1970-01-01 00:00:00"},
        {1709164800000LL, 0, "2024-02-29 00:00:00"},
        {1700000000999LL, -5, "2023-11-14 17:13:20"},
        {32535215999000LL, 0, "3000-12-31 23:59:59"},
        {32535244799999LL, 0, "3001-01-01 07:59:59"}, // the last second still shown
        {32535244800000LL, 0, ""},                    // past it
        {-5000, 12, "1970-01-01 11:59:55"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MsgListU8(FormatMsgTime(c.ms, c.zone)), c.text) << c.ms << " " << c.zone;
}

TEST(WebMsgTimeTest, BeforeNineteenSeventyIsLogged) {
    // The log is captured before the call, since an empty result alone would not tell that the
    // refusal was reported.
    WebLogFile log;
    EXPECT_EQ(MsgListU8(FormatMsgTime(0, -12)), "");
    EXPECT_NE(log.Text().find("before 1970"), std::string::npos) << log.Text();
}

// Each category's label in the three interface languages; a tag of no interface language has none.
TEST(WebMsgCategoryTest, PrefixTable) {
    // Sub-columns 1 to 9 and 99 have labels; 0, 10 and -1 fall through to the sentence for an
    // empty list. The English labels end in a space because the title follows directly, while the
    // Chinese brackets need none.
    const struct {
        int subcolumn;
        const char16_t* lang;
        const char* text;
    } cases[] = {
        {1, u"zh", "【重要公告】"},
        {2, u"zh", "【交易时间安排】"},
        {2, u"tw", "【交易時間安排】"},
        {3, u"tw", "【系統維護公告】"},
        {6, u"zh", "【新闻早班车】"},
        {9, u"tw", "【直播間快訊】"},
        {99, u"zh", "【我的消息】"},
        {0, u"zh", "目前没有公告或消息"},
        {10, u"tw", "目前沒有公告或消息"},
        {-1, u"zh", "目前没有公告或消息"},
        {1, u"tw", "【重要公告】"},
        {1, u"en", "[Important Notice] "},
        {2, u"en", "[Trading Hours] "},
        {3, u"en", "[System Maintenance] "},
        {4, u"en", "[Latest Offers] "},
        {5, u"en", "[Deposits and Withdrawals] "},
        {6, u"en", "[Morning News] "},
        {7, u"en", "[Market Alert] "},
        {8, u"en", "[Service Notice] "},
        {9, u"en", "[Live Room Flash] "},
        {99, u"en", "[My Messages] "},
        {0, u"en", "No notices or messages at present"},
        {0, u"", ""},
        {1, u"fr", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MsgListU8(CategoryPrefix(c.subcolumn, c.lang)), c.text) << c.subcolumn << " " << MsgListU8(c.lang);
}

// A row's title: the category's label before it; a message without a named category (no sub-column, or one this
// program does not name) shows its title alone, never the empty list's sentence.
TEST(WebMsgCategoryTest, RowTitleTable) {
    // CategoryPrefix returns a sentence for 0, 10 and -1, so a row title cannot be made by simply
    // joining its result to the title. These rows hold MsgRowTitle to telling a real label from
    // that sentence.
    const struct {
        int subcolumn;
        const char16_t* lang;
        const char* text;
    } cases[] = {
        {1, u"zh", "【重要公告】系统升级提醒"},
        {99, u"tw", "【我的消息】系统升级提醒"},
        {8, u"en", "[Service Notice] 系统升级提醒"},
        {0, u"zh", "系统升级提醒"},
        {0, u"tw", "系统升级提醒"},
        {0, u"en", "系统升级提醒"},
        {10, u"zh", "系统升级提醒"},
        {-1, u"en", "系统升级提醒"},
    };
    for (const auto& c : cases) {
        WebMsgItem record;
        record.subcolumn = c.subcolumn;
        record.title = "系统升级提醒";
        EXPECT_EQ(MsgListU8(MsgRowTitle(record, c.lang)), c.text) << c.subcolumn << " " << MsgListU8(c.lang);
    }
}

TEST(WebMsgParseTest, UserMessagesKeepValidUndeletedEntries) {
    WebMsgList list;
    // Six entries go in: 12 is invalid, 13 is deleted and one is null, which leaves 11, 14 and 15
    // in reply order.
    const std::string text = Reply(Entry(11, "a") + "," + Entry(12, "b", false) + "," + Entry(13, "c", true, true) +
                                   ",null," + Entry(14, "d") + "," + Entry(15, "e"));
    const WebMsgParseResult r = ParseWebMsgList(text, true, u"|14|", 15, 2, list);
    EXPECT_TRUE(r.valid);
    // The entry count covers everything in the data array, the dropped ones and the null included.
    EXPECT_EQ(r.entries, 6);
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.records[0].dataid, 11);
    EXPECT_EQ(list.records[1].dataid, 14);
    EXPECT_EQ(list.records[2].dataid, 15);
    // The selection is a one-based place among the kept records, not in the reply: id 15 is the
    // sixth entry but the third record. Zero means that nothing was selected.
    EXPECT_EQ(r.selected, 3);
    // 14 was opened before; the other two are new.
    EXPECT_EQ(list.records[0].unread, 1);
    EXPECT_EQ(list.records[1].unread, 0);
    EXPECT_EQ(list.records[2].unread, 1);
    EXPECT_EQ(list.records[0].column, 9);
    EXPECT_EQ(list.records[0].subcolumn, 1);
    EXPECT_EQ(list.records[0].content, "<p>c</p>");
    // The call passes no zone, so only the presence of a time text is checked, not its value.
    EXPECT_FALSE(list.records[0].timeText.empty());
}

TEST(WebMsgParseTest, NoticesKeepDeletedEntriesAndSelectNothing) {
    WebMsgList list;
    // The wanted id 21 matches the first entry, yet nothing is selected, because the false
    // argument marks the reply as notices. The same argument lets the deleted entry through.
    const WebMsgParseResult r =
        ParseWebMsgList(Reply(Entry(21, "a", true, true) + "," + Entry(22, "b")), false, u"", 21, 3, list);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(r.selected, 0);
}

TEST(WebMsgParseTest, IdsAndSelection) {
    // The two comparisons use different widths. The read mark is built from the low 32 bits as a
    // signed number, so 4294967301 counts as read through "|5|", and 2147483648 becomes
    // -2147483648. The selection compares the whole 64-bit id, so 4294967297 does not answer to a
    // wanted id of 1.
    const struct {
        long long dataid;
        int wanted;
        const char16_t* readIds;
        const char* idText;
        int unread;
        int selected;
    } cases[] = {
        {1022, 1022, u"|1021||1022|", "|1022|", 0, 1},
        {10, 0, u"|1022|", "|10|", 1, 0},    // "|10" of "|1022|" is no mark of id 10
        {4294967297LL, 1, u"", "|1|", 1, 0}, // low bits equal the wanted id, high bits do not
        {2147483648LL, 0, u"", "|-2147483648|", 1, 0},
        {4294967296LL + 5, 0, u"|5|", "|5|", 0, 0}, // the read-id text holds the low 32 bits
    };
    for (const auto& c : cases) {
        WebMsgList list;
        const WebMsgParseResult r = ParseWebMsgList(Reply(Entry(c.dataid, "t")), true, c.readIds, c.wanted, 2, list);
        ASSERT_EQ(list.count, 1) << c.dataid;
        EXPECT_EQ(MsgListU8(ReadIdText(c.dataid)), c.idText) << c.dataid;
        EXPECT_EQ(list.records[0].unread, c.unread) << c.dataid;
        EXPECT_EQ(r.selected, c.selected) << c.dataid;
    }
}

// Parsing an entry does not itself count as reading it: the second entry with id 7 is judged by
// the read-id text passed in, not by what came before it in the reply.
TEST(WebMsgParseTest, TwoEntriesWithOneIdAreBothNew) {
    WebMsgList list;
    ParseWebMsgList(Reply(Entry(7, "a") + "," + Entry(7, "b")), true, u"", 0, 2, list);
    EXPECT_EQ(list.records[0].unread, 1);
    EXPECT_EQ(list.records[1].unread, 1);
}

TEST(WebMsgParseTest, BadInputTable) {
    // A count of -1 stands for "the earlier list is kept". A field of the wrong type costs only
    // its own entry, with an error logged, and the rest goes on: in "title number" entry 3 is
    // dropped and entry 4 kept. A textual isvalid drops the entry without an error, and a numeric
    // column is accepted.
    const struct {
        const char* name;
        std::string text;
        bool valid;
        int entries;
        int count;
        bool logsError;
    } cases[] = {
        {"not json", "{\"code\":\"success\",\"data\":[", false, 0, -1, false},
        {"not an object", "[1,2]", false, 0, -1, false},
        {"nested 1,000 deep", DeepJson(), false, 0, -1, false},
        {"data object", "{\"code\":\"success\",\"data\":{\"a\":1}}", true, 0, 0, false},
        {"data missing", "{\"code\":\"success\"}", true, 0, 0, false},
        {"data empty", Reply(""), true, 0, 0, false},
        {"dataid text", Reply(Entry(1, "a") + ",{\"dataid\":\"x\",\"isvalid\":true,\"content\":\"c\"}"), true, 2, 1,
         true},
        {"title number", Reply("{\"dataid\":3,\"isvalid\":true,\"title\":5,\"content\":\"c\"}," + Entry(4, "b")), true,
         2, 1, true},
        {"type text", Reply("{\"dataid\":3,\"isvalid\":true,\"type\":\"9\",\"content\":\"c\"}"), true, 1, 0, true},
        {"column list", Reply("{\"dataid\":3,\"isvalid\":true,\"type\":{\"column\":[]},\"content\":\"c\"}"), true, 1, 0,
         true},
        {"time text", Reply("{\"dataid\":3,\"isvalid\":true,\"updatetimestamp\":\"1\",\"content\":\"c\"}"), true, 1, 0,
         true},
        {"entry number", Reply("5," + Entry(4, "b")), true, 2, 1, true},
        {"isvalid text", Reply("{\"dataid\":3,\"isvalid\":\"true\",\"content\":\"c\"}"), true, 1, 0, false},
        {"column number", Reply("{\"dataid\":3,\"isvalid\":true,\"type\":{\"column\":9},\"content\":\"c\"}"), true, 1,
         1, false},
    };
    for (const auto& c : cases) {
        WebMsgList list;
        // The one old record makes the two outcomes distinguishable: a valid reply with no data
        // must bring the count down to 0, an invalid one must leave it at 1.
        list.count = 1;
        list.records.resize(1); // a list from an earlier reply
        WebLogFile log;
        const WebMsgParseResult r = ParseWebMsgList(c.text, false, u"", 0, 3, list);
        EXPECT_EQ(r.valid, c.valid) << c.name;
        EXPECT_EQ(r.entries, c.entries) << c.name;
        EXPECT_EQ(list.count, c.count < 0 ? 1 : c.count) << c.name; // invalid JSON keeps the list
        // The 3 in the log text is the type number passed to the parser above.
        EXPECT_EQ(log.Text().find("ShowNotice2 type(3) error") != std::string::npos, c.logsError) << c.name;
        // The "not JSON" line is expected for every invalid case, also for a well-formed array at
        // the top level and for nesting that is too deep.
        EXPECT_EQ(log.Text().find("not JSON") != std::string::npos, !c.valid) << c.name;
    }
}

TEST(WebMsgParseTest, OversizedReplyIsRefused) {
    WebMsgList list;
    std::string text = Reply(Entry(1, "a"));
    // The spaces go in before the closing brace, so the text stays well-formed JSON and only its
    // length can be the cause of the refusal.
    text.insert(text.size() - 1, std::string(WEB_MSG_MAX_REPLY, ' '));
    EXPECT_FALSE(ParseWebMsgList(text, true, u"", 0, 2, list).valid);
    EXPECT_EQ(list.count, 0);
}

// The detail parser takes the first entry and applies no valid or deleted filter, unlike the list
// parser. An empty array or a null entry succeeds with a blank record.
TEST(WebMsgParseTest, DetailTable) {
    const struct {
        const char* name;
        std::string text;
        bool ok;
        long long dataid;
        const char* title;
    } cases[] = {
        {"first of two", Reply(Entry(31, "one") + "," + Entry(32, "two")), true, 31, "one"},
        {"empty data", Reply(""), true, 0, ""},
        {"null entry", Reply("null"), true, 0, ""},
        {"invalid entry shown all the same", Reply(Entry(33, "x", false, true)), true, 33, "x"},
        {"not json", "{\"code\"", false, 0, ""},
        {"wrong type", Reply("{\"dataid\":[1]}"), false, 0, ""},
    };
    for (const auto& c : cases) {
        WebMsgItem record;
        // A leftover id shows whether the record is reset: every case without a usable entry
        // expects 0 here, the failing ones included.
        record.dataid = 99;
        EXPECT_EQ(ParseWebMsgDetail(c.text, &record), c.ok) << c.name;
        EXPECT_EQ(record.dataid, c.dataid) << c.name;
        EXPECT_EQ(record.title, c.title) << c.name;
    }
}

TEST(WebMsgReadIdsTest, OldestWholeIdsGoPastTheLimit) {
    CString ids;
    std::vector<CString> batch;
    for (int i = 1; i <= WEB_MSG_MAX_READ_IDS; ++i)
        batch.push_back(ReadIdText(i));
    AppendReadIds(ids, batch);
    EXPECT_EQ(ids.Left(6), u"|1||2|");
    // The text is exactly at the limit by now, so three new ids must push out 1, 2 and 3.
    AppendReadIds(ids, {ReadIdText(100001), ReadIdText(100002), ReadIdText(100003)});
    EXPECT_EQ(ids.Left(8), u"|4||5||6"); // three oldest dropped whole
    // Each new id takes eight characters with its bars, so the last 24 hold all three.
    EXPECT_EQ(ids.Right(24), u"|100001||100002||100003|");
    // Two bars belong to each id; a total of twice the limit shows that no id was cut in half or
    // lost beyond the three.
    int bars = 0;
    for (int i = 0; i < ids.GetLength(); ++i)
        bars += ids[i] == u'|';
    EXPECT_EQ(bars, 2 * WEB_MSG_MAX_READ_IDS);
}

class WebMsgReadIdFileTest : public ProgramFolderFixture {};

TEST_F(WebMsgReadIdFileTest, LongValueIsReadWhole) {
    CString ids;
    std::vector<CString> batch;
    for (int i = 0; i < 400; ++i)
        batch.push_back(ReadIdText(100000 + i)); // 400 x 8 = 3,200 characters
    AppendReadIds(ids, batch);
    // The file exists but is empty, so the saves below have to create the account sections
    // themselves.
    WriteFile("config/webmsg_account.ini", "");
    SaveReadIdText(u"31000001", ids);
    // A second account is saved after the long one to show that the sections do not disturb each
    // other.
    SaveReadIdText(u"31000002", u"|1|");
    EXPECT_EQ(LoadReadIdText(u"31000001"), ids);
    EXPECT_EQ(LoadReadIdText(u"31000002"), u"|1|");
    // An account without a section gives empty text, which means that nothing was read yet.
    EXPECT_EQ(LoadReadIdText(u"nobody"), u"");
    EXPECT_NE(ReadFile("config/webmsg_account.ini").find("[31000001]"), std::string::npos);
}

TEST(WebMsgRenderTest, RowsNumberBothListsAndMarkNewOnes) {
    WebMsgList first, second;
    // Only id 2 is in the read-id text, so rows 1 and 3 are new, as are both rows of the second
    // list.
    ParseWebMsgList(Reply(Entry(1, "a") + "," + Entry(2, "b") + "," + Entry(3, "c")), true, u"|2|", 0, 2, first);
    ParseWebMsgList(Reply(Entry(4, "d") + "," + Entry(5, "e")), false, u"", 0, 3, second);
    int rows = 0;
    const std::string html = MsgListU8(RenderWebMsgRows(first, &second, u"zh", &rows));
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(html.rfind("<ul>", 0), 0u);
    EXPECT_EQ(html.substr(html.size() - 5), "</ul>");
    // The space after the number ends the match, so that a longer number starting with the same
    // digit would not satisfy it.
    for (int n = 1; n <= 5; ++n)
        EXPECT_NE(html.find("id=ButtonList" + std::to_string(n) + " "), std::string::npos) << n;
    EXPECT_EQ(html.find("ButtonList6"), std::string::npos);
    // Four of the five are new and carry the badge; the read one does not.
    size_t badges = 0;
    for (size_t p = html.find("new.png"); p != std::string::npos; p = html.find("new.png", p + 1))
        ++badges;
    EXPECT_EQ(badges, 4u);
    // Row 2 is the read one: its link carries the zero padding and nothing stands between the
    // paragraph and the title block. The match stops at the time, whose text is not checked.
    EXPECT_NE(html.find("<a href=\"#ButtonList2\" style=\"padding-left:0\"><div class=\"n-con\"><p><div "
                        "id=ButtonList2 class=\"biaot\"><span class=\"title\" title=\"【重要公告】b\">【重要公告】b</span>"
                        " <span class=\"time\">"),
              std::string::npos)
        << html;
    // Only the first list.
    const std::string mine = MsgListU8(RenderWebMsgRows(first, nullptr, u"zh", &rows));
    // Without a second list the same counter is written afresh, from 5 to 3, not added to.
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(mine.find("ButtonList4"), std::string::npos);
}

// A title is written whole, however long (the page fits it to the row's width), and escaped.
TEST(WebMsgRenderTest, TitlesAreWholeAndEscaped) {
    // Titles pass through two layers of escaping: the C++ literal yields a backslash before each
    // quote, JSON parsing removes it, and the renderer then writes the quote as an entity. The
    // "fr" cases have no label, so the expected text is the escaped title alone.
    const struct {
        std::string title;
        int subcolumn;
        const char* lang;
        const char* shown;
    } cases[] = {
        {"Margin change notice for account 31000001", 99, "tw", "【我的消息】Margin change notice for account 31000001"},
        {"0123456789ab", 1, "zh", "【重要公告】0123456789ab"},
        {"<b>&\\\"x\\\"", 0, "fr", "&lt;b&gt;&amp;&quot;x&quot;"},
        {"it's", 0, "fr", "it&#39;s"},         // HTML has no &apos;
        {"Deposit credited", 2, "en", "[Trading Hours] Deposit credited"},
        {"x", 0, "zh", "x"}, // no category: the title alone
    };
    for (const auto& c : cases) {
        WebMsgList list;
        // The entry's id is listed as read.
        ParseWebMsgList(Reply(Entry(1, c.title, true, false, std::to_string(c.subcolumn))), true, u"|1|", 0, 2, list);
        ASSERT_EQ(list.count, 1) << c.title;
        // The same escaped text must serve both as attribute value and as element text, hence
        // quotes are escaped as well as angle brackets.
        const std::string shown = std::string("<span class=\"title\" title=\"") + c.shown + "\">" + c.shown + "</span>";
        const std::string row = MsgListU8(RenderReadRow(list.records[0], Utf8ToCString(c.lang)));
        EXPECT_EQ(row.rfind(shown, 0), 0u) << row;
        // The row counter is optional: null is passed here.
        EXPECT_NE(MsgListU8(RenderWebMsgRows(list, nullptr, Utf8ToCString(c.lang), nullptr)).find(shown),
                  std::string::npos);
    }
}

TEST(WebMsgRenderTest, EmptyListsShowOneNoMessageRow) {
    WebMsgList first, second;
    // Starting at -1 proves that the renderer writes the zero itself.
    int rows = -1;
    const std::string html = MsgListU8(RenderWebMsgRows(first, &second, u"tw", &rows));
    EXPECT_EQ(rows, 0);
    // The no-message row takes the id ButtonList1 although the row count is 0, so an id on the
    // page does not prove that a record stands behind it.
    EXPECT_NE(html.find("<a href=\"#ButtonList1\"><div class=\"n-con\"><p><div id=ButtonList1 class=\"biaot\"><span "
                        "class=\"title\" title=\"目前沒有公告或消息\">目前沒有公告或消息</span> <span class=\"time\">"),
              std::string::npos)
        << html;
    // The loading row borrows the label of sub-column 6 as its title.
    EXPECT_NE(MsgListU8(RenderLoadingRows(u"zh")).find("title=\"【新闻早班车】\">【新闻早班车】</span>"), std::string::npos);
    // A record without content is left out of the rows but keeps its number's place.
    ParseWebMsgList(Reply("{\"dataid\":1,\"isvalid\":true}," + Entry(2, "b")), true, u"", 0, 2, first);
    const std::string rowsHtml = MsgListU8(RenderWebMsgRows(first, nullptr, u"zh", &rows));
    // The count covers rows written, not records held: two records were parsed and one has
    // content. The remaining row keeps number 2, its record's place in the list, so a number taken
    // from a row still finds the right record.
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(rowsHtml.find("ButtonList1 "), std::string::npos);
    EXPECT_NE(rowsHtml.find("ButtonList2 "), std::string::npos);
}
