// The trade-event log ("output.txt" of the program folder, only with the marker "openoutput.txt" there; code page
// 936, CR LF, the brief of the latest event only) and the live list's parsing and programme choice.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TradeTestSupport.h"
#include "core/AppDir.h"
#include "platform/Encoding.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgIndent.h"
#include "trading/BullionTraderDlg.h"
#include "trading/LiveList.h"
#include "support/DeepJson.h"

namespace {

namespace fs = std::filesystem;

fs::path ProgramFile(const char* name) { return fs::path(CStringToUtf8(GetAppDir())) / name; }

// Binary mode keeps CR LF visible to the search below. The bytes are turned from the ANSI code
// page into UTF-8, the encoding of the literals they are compared with. A missing file gives an
// empty list and no failure.
std::vector<std::string> ReadLines(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    std::vector<std::string> lines;
    std::size_t start = 0;
    // For "a\r\nbc\r\n" the hits are at 1 and 5, and start goes from 0 to 3 and then 7, the size.
    // A tail without CR LF is not returned, but leaves start short of the size and fails the check
    // below.
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", start)) {
        lines.push_back(CStringToUtf8(AnsiToCString(std::string_view(bytes).substr(start, at - start))));
        start = at + 2;
    }
    EXPECT_EQ(start, bytes.size()) << "every line ends in CR LF";
    return lines;
}

// The stamp fills positions 1 to 19. The size test comes first, so both index reads stay inside
// the line; the digits are not checked.
bool StartsWithHeader(const std::string& line) {
    // "[yyyy-mm-dd hh:mm:ss] 交易简述："
    return line.size() > 22 && line[0] == '[' && line[20] == ']' && line.find("] 交易简述：") == 20;
}

// One test owns the files, so no two processes write them at once.
TEST(TradeEventLogTest, MarkerDecidesAndEachEventLeavesItsOwnLines) {
    ResetTradeSide();
    const fs::path marker = ProgramFile("openoutput.txt");
    const fs::path log = ProgramFile("output.txt");
    fs::remove(marker);
    fs::remove(log);

    CDlgIndent pane;
    // Direction and lots stay unset in this row, so the position line checked further down shows
    // them as empty quotes.
    pane.m_gridChiCang.InsertRow(u"", 1);
    pane.m_gridChiCang.SetItemText(1, IndentColumns::POS_ID, u"5");
    pane.m_gridChiCang.SetItemText(1, IndentColumns::POS_PRODUCT, u"黄金");
    pane.m_gridRealInfo.InsertRow(u"", 1);
    pane.m_gridRealInfo.SetItemText(1, 0, u"10:00:00");
    pane.m_gridRealInfo.SetItemText(1, 1, u"撤单");
    pane.m_gridRealInfo.SetItemText(1, 2, u"黄金 #31 手动取消");

    {
        // Without the marker nothing is ever written, not even an empty file.
        CBullionTraderDlg dlg;
        dlg.m_pDlgIndent = &pane;
        dlg.m_strLastStatus = u"市价开仓成功";
        dlg.WriteTradeEventLog();
        dlg.ClearTradeLog();
        dlg.WriteTradeLogLine(u"x", true);
        EXPECT_FALSE(fs::exists(log));
        // The marker is tested once per controller: creating it later changes nothing.
        std::ofstream(marker).put('1');
        // Has to be the same controller as above, because its answer from the first writes is what
        // keeps the file from appearing now.
        dlg.WriteTradeLogLine(u"x", true);
        EXPECT_FALSE(fs::exists(log));
    }

    // A new controller is needed: the one above has settled on "no marker", this one finds the
    // marker created there.
    CBullionTraderDlg dlg;
    dlg.m_pDlgIndent = &pane;
    struct Step {
        const char* name;
        const char16_t* lastResult;
        std::vector<std::string> prefixes; // after the header, in order; empty: the file is left as it was
        bool textKept;
    };
    // The order matters: the pending step expects the lines of the market open to be still there,
    // and the cancel step expects one line where the open had left four, so the earlier event must
    // be gone.
    const Step steps[] = {
        {"market open", u"市价开仓成功 #5",
         {"市价开仓成功 #5", "仓位动态-持仓,交易账号=", "仓位动态-当日成交,交易账号=", "仓位动态-实时动态,交易账号="},
         false},
        {"pending order: the ticket writes its own lines", u"挂单成功", {}, true},
        {"cancel", u"撤单成功", {"仓位动态-实时动态,交易账号="}, false},
        {"close", u"平仓成功",
         {"平仓成功", "仓位动态-当日盈亏,交易账号=", "仓位动态-当日成交,交易账号=", "仓位动态-实时动态,交易账号="},
         false},
    };
    std::vector<std::string> previous;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        dlg.m_strLastStatus = s.lastResult;
        dlg.WriteTradeEventLog();
        EXPECT_EQ(dlg.m_strLastStatus.IsEmpty(), !s.textKept);
        const std::vector<std::string> lines = ReadLines(log);
        if (s.prefixes.empty()) {
            EXPECT_EQ(lines, previous);
            continue;
        }
        ASSERT_EQ(lines.size(), s.prefixes.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(StartsWithHeader(lines[i])) << lines[i];
            // The text must begin right behind the first full-width colon. In UTF-8 that colon
            // takes three bytes and stands at 34, so the prefix is expected at 37.
            EXPECT_EQ(lines[i].find(s.prefixes[i]), lines[i].find("：") + std::string("：").size()) << lines[i];
        }
        previous = lines;
    }
    // The real-time line carries the grid's first row as written.
    EXPECT_NE(previous.back().find("时间=\"10:00:00\",状态=\"撤单\",信息=\"黄金 #31 手动取消\""), std::string::npos);
    // The position line names its fields in order with the row's texts.
    dlg.m_strLastStatus = u"市价开仓成功";
    dlg.WriteTradeEventLog();
    EXPECT_NE(ReadLines(log)[1].find("单号=\"5\",方向=\"\",手数=\"\",产品=\"黄金\""), std::string::npos);

    // A market close describes the deal's own position: a buying deal closed a sell position.
    ZEP4_DATA_DEAL deal;
    // Number and product differ from the grid's row (5, 黄金), which shows that the close line takes
    // them from the deal and not from the pane.
    deal.posid = 77;
    deal.dr = 1;
    deal.Reason = 8;
    deal.volume = 0.3;
    deal.price = 1234.5;
    deal.Symbol = u"XAUUSD";
    dlg.WriteCloseLog(deal);
    const std::vector<std::string> closeLines = ReadLines(log);
    ASSERT_EQ(closeLines.size(), 4u);
    // Lots get two decimals and the price six: 0.3 gives 0.30. The direction is read from the text
    // table, so the check follows the language in force. The comma before 价格 is full-width while
    // the others are ASCII.
    const std::string expected = CStringToUtf8(CString(u"平仓成功,交易账号=\"0\",订单号=\"77\",方向=\"") +
                                               CTextRes::GetInstance()->LoadStringW(23410) +
                                               u"\",手数=\"0.30\",产品=\"XAUUSD\"，价格=\"1234.500000\"");
    EXPECT_NE(closeLines[0].find(expected), std::string::npos) << closeLines[0];
    EXPECT_NE(closeLines[3].find("仓位动态-实时动态,交易账号=\"0\",时间=\"10:00:00\""), std::string::npos);

    // A marker left behind would switch the log on for controllers created later with this folder.
    fs::remove(marker);
    fs::remove(log);
}

TEST(LiveListTest, HourMinuteTexts) {
    struct Case {
        const char* text;
        int minutes;
    };
    // 09:30 is 9 * 60 + 30 = 570. Hour and minute need two digits, so 9:30 and 10:0 count as bad.
    // Bad text gives 0, the value midnight would have, so the result alone does not tell them
    // apart.
    const Case cases[] = {{"9:30", 0}, {"09:30", 570}, {"23:59", 1439}, {"", 0}, {"10:0", 0}, {"ab:cd", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseHourMinute(c.text), c.minutes) << c.text;
}

TEST(LiveListTest, ParsingKeepsProgrammesWithALecturer) {
    struct Case {
        const char* name;
        std::string json;
        bool ok;
        std::size_t count;
    };
    // ok says whether the answer could be used, not whether it holds programmes: an object in
    // place of the array succeeds with none, null fails. Elements of a wrong shape are skipped
    // without failing the call.
    const Case cases[] = {
        {"two programmes, one without lecturer",
         R"({"result":0,"data":[{"startTime":"09:00","endTime":"10:00","title":"a","lecturer":"L"},)"
         R"({"startTime":"11:00","endTime":"12:00","title":"b","lecturer":""},null]})",
         true, 1},
        {"data not an array", R"({"result":0,"data":{}})", true, 0},
        {"data null", R"({"result":0,"data":null})", false, 0},
        {"result not 0", R"({"result":1,"data":[]})", false, 0},
        {"not JSON", "<html>", false, 0},
        {"nested 1,000 deep", DeepJson(), false, 0},
        {"elements of another shape", R"({"result":0,"data":[1,"x",{"lecturer":5}]})", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LiveRoomInfo> list;
        EXPECT_EQ(ParseLiveList(c.json, list), c.ok);
        EXPECT_EQ(list.size(), c.count);
    }
}

TEST(LiveListTest, CurrentAndNextProgramme) {
    std::vector<LiveRoomInfo> list;
    ASSERT_TRUE(ParseLiveList(R"({"result":0,"data":[)"
                              R"({"startTime":"14:00","endTime":"15:00","title":"pm","lecturer":"B"},)"
                              R"({"startTime":"09:00","endTime":"10:00","title":"am","lecturer":"A"}]})",
                              list));
    struct Case {
        int now;
        const char* current; // null: none
        const char* next;
    };
    // Both ends belong to a programme: 9:00 finds "am" and 15:00 still finds "pm". The next one
    // must start later than now, so at 9:00 it is "pm". The list holds the afternoon first, yet
    // 8:00 gives "am": the start time counts, not the place in the list.
    const Case cases[] = {
        {8 * 60, nullptr, "am"},      {9 * 60, "am", "pm"},          {11 * 60 + 20, nullptr, "pm"},
        {15 * 60, "pm", nullptr},     {16 * 60, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        LiveRoomInfo current, next;
        EXPECT_EQ(FindCurrentLive(list, c.now, current), c.current != nullptr);
        if (c.current) {
            EXPECT_EQ(current.strTitle, c.current);
        }
        EXPECT_EQ(FindNextLive(list, c.now, next), c.next != nullptr);
        if (c.next) {
            EXPECT_EQ(next.strTitle, c.next);
        }
    }
    // At 11:20 the reminder waits 160 minutes for the 14:00 programme.
    LiveRoomInfo next;
    ASSERT_TRUE(FindNextLive(list, 11 * 60 + 20, next));
    EXPECT_EQ((next.nStartMinute - (11 * 60 + 20)) * 60000, 9'600'000);
}

} // namespace
