/*
 * Checks the contract sheet that BuildContractSpecJson writes for a product, and the weekly
 * trading times that BuildWeekTradeTimes puts into seven day texts. A product and its dictionary
 * entry are registered under the same code, the sheet is built for that code, and the JSON is
 * parsed again so that single members can be compared. The display time zone is shared by the
 * whole process, so tests that set it put the old value back at the end.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include "TradeTestSupport.h"
#include "platform/Encoding.h"
#include "textres/TextRes.h"
#include "trading/ContractSpec.h"

namespace {

class ContractSpecTest : public TradeSideTest {
protected:
    // The code comes from the symbol's Source, not its Name, and has to be the same in the
    // dictionary entry and in the call. The text is parsed by the returned length, so a wrong
    // length shows up as a parse error.
    Json::Value Sheet(const ZEP4_DATA_SYMBOL& s) {
        AddProduct(s);
        AddDictSymbol(CodeIdOf(CStringToAnsi(s.Source)), s.Name, s.Digits);
        std::unique_ptr<char[]> buffer;
        int length = 0;
        EXPECT_TRUE(BuildContractSpecJson(CodeIdOf(CStringToAnsi(s.Source)), buffer, length));
        Json::Value root;
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        EXPECT_TRUE(reader->parse(buffer.get(), buffer.get() + length, &root, &errors)) << errors;
        return root;
    }
    // Start and end are minutes from the start of the day; an end above 1440 runs on into the next
    // day.
    static ZEP4_TRADETIME_INFO Session(std::uint32_t id, std::uint32_t symbol, int day, int start, int end) {
        ZEP4_TRADETIME_INFO t;
        t.ID = id;
        t.SymbolID = symbol;
        t.DayOfWeek = static_cast<std::uint8_t>(day);
        t.StartTime = static_cast<std::uint16_t>(start);
        t.EndTime = static_cast<std::uint16_t>(end);
        t.Enable = 1;
        return t;
    }
    // The result has one text per day, with DayOfWeek as its index; a day without sessions stays
    // empty.
    std::vector<std::string> Week(const std::vector<ZEP4_TRADETIME_INFO>& list, std::uint32_t symbol) {
        CString texts[7];
        BuildWeekTradeTimes(list, texts, symbol);
        std::vector<std::string> out;
        for (const CString& t : texts)
            out.push_back(CStringToUtf8(t));
        return out;
    }
};

TEST_F(ContractSpecTest, MinimumStopRangeByPipsRatio) {
    // The stop level of 300 is divided by the large ratio, which also sets the decimals: 10 gives
    // 30.0 and 100 gives 3.00. With a large ratio of 0 the level stays 300, whether the small
    // ratio is 1 or 0.
    struct Case {
        std::uint32_t large;
        std::uint8_t small;
        const char* text;
    } cases[] = {{10, 0, "30.0点"}, {0, 1, "300点"}, {100, 0, "3.00点"}, {0, 0, "300点"}};
    std::uint32_t id = 1;
    for (const Case& c : cases) {
        // Sources S1 to S4 give each row a product and code of its own. The single digit limits
        // this to nine rows.
        const std::u16string source = u"S" + std::u16string(1, static_cast<char16_t>(u'0' + id));
        ZEP4_DATA_SYMBOL s = MakeSymbol(id, u"SYM", source.c_str());
        ++id;
        s.StopLevel = 300;
        s.LargePipsRatio = c.large;
        s.PipsRatio = c.small;
        EXPECT_EQ(Sheet(s)["minSLRange"].asString(), c.text);
    }
}

TEST_F(ContractSpecTest, SheetMembers) {
    ZEP4_DATA_SYMBOL s = MakeSymbol(9, u"OIL24", u"OIL", 2);
    s.type = 2;
    s.cInterestType = 1;
    // 9 is no day of the week, so the sheet shows an empty text for it.
    s.threeDayInterest = 9;
    s.buyRate = -1.5;
    s.minVolume = 0.01;
    s.marginHedged = 65535;
    Json::Value root = Sheet(s);
    EXPECT_EQ(root["symbolID"].asUInt(), 9u);
    EXPECT_EQ(root["interestType"].asString(), CStringToUtf8(CTextRes::GetInstance()->LoadStringW(63375)));
    EXPECT_EQ(root["threeDayInterest"].asString(), "");
    EXPECT_EQ(root["buyRate"].asString(), "-1.50%");
    EXPECT_EQ(root["minVolume"].asString(), "0.01");
    EXPECT_EQ(root["marginHedged"].asInt(), 65535);
    EXPECT_EQ(root["contractSize"].asString(), "100.00");
    EXPECT_TRUE(root["useLevelMargin"].asBool());
    EXPECT_FALSE(root.isMember("endTime")); // start time 0
    EXPECT_EQ(root["tradeStatus"].asString(), "非交易时间段"); // no session: the trade clock is 0
    EXPECT_EQ(root["tradeTime"].size(), 7u);

    std::unique_ptr<char[]> buffer;
    int length = 0;
    // For a code without a product the call reports failure and leaves the buffer empty.
    EXPECT_FALSE(BuildContractSpecJson(CodeIdOf("ZZZ"), buffer, length));
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(ContractSpecTest, EndTimeNeedsBothTimes) {
    ZEP4_DATA_SYMBOL s = MakeSymbol(9, u"OIL24", u"OIL", 2);
    // The two times are midnight UTC on 1 and 2 January 2024, so in zone 0 the end prints without
    // a shift.
    s.starttime = 1704067200;
    s.endtime = 1704153600;
    const int zone = GetDisplayTimeZone();
    SetDisplayTimeZone(0);
    EXPECT_EQ(Sheet(s)["endTime"].asString(), "2024-01-02 00:00:00");
    SetDisplayTimeZone(zone);
}

TEST_F(ContractSpecTest, WeeklyTimesSplitAcrossMidnight) {
    const int zone = GetDisplayTimeZone();
    SetDisplayTimeZone(0);
    // 22:00 to 26:00 is minute 1320 to 1560: the part up to 1440 stays on day 1 and the other 120
    // minutes open day 2.
    EXPECT_EQ(Week({Session(1, 7, 1, 22 * 60, 26 * 60)}, 7),
              (std::vector<std::string>{"", "22:00-24:00. ", "00:00-02:00. ", "", "", "", ""}));
    SetDisplayTimeZone(-8);
    // Eight hours back, 06:00 on day 1 becomes 22:00 on day 0, so that session is split at
    // midnight. 01:00 on day 0 wraps round the week to 17:00 on day 6. The third session belongs
    // to symbol 8 and is left out.
    EXPECT_EQ(Week({Session(1, 7, 1, 6 * 60, 10 * 60), Session(2, 7, 0, 60, 180), Session(3, 8, 1, 0, 60)}, 7),
              (std::vector<std::string>{"22:00-24:00. ", "00:00-02:00. ", "", "", "", "", "17:00-19:00. "}));
    // Both sessions would fall on day 3, so its empty text shows that each flag alone keeps a
    // session off the sheet.
    ZEP4_TRADETIME_INFO holiday = Session(4, 7, 3, 0, 60);
    holiday.Holiday = 1;
    ZEP4_TRADETIME_INFO excluded = Session(5, 7, 3, 0, 60);
    excluded.cSheetExcluded57 = 1;
    SetDisplayTimeZone(0);
    EXPECT_EQ(Week({holiday, excluded}, 7)[3], "");
    SetDisplayTimeZone(zone);
    EXPECT_EQ(CStringToUtf8(FormatMinutes(125)), "02:05");
}

} // namespace
