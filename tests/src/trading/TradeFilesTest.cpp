/*
 * Checks how the trade store keeps its settings and symbol data in ini files under UserData, in a
 * folder named after the login account. Before each test the fixture puts a known account in force
 * and creates its folder, and afterwards it restores the old account. The tests write an ini text
 * and load it, or let the store save and then look at the raw text. Store and configuration are
 * singletons, so the trade side is reset on both ends to keep values from reaching the next test.
 */
#include <gtest/gtest.h>

#include "TradeTestSupport.h"
#include "core/Config.h"
#include "src/core/ProgramFolderFixture.h"

namespace {

class TradeFilesTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        m_user = CConfig::GetInstance()->m_strLoginAccount;
        CConfig::GetInstance()->m_strLoginAccount = u"80001234";
        std::filesystem::create_directories(Path("UserData/80001234"));
    }
    void TearDown() override {
        CConfig::GetInstance()->m_strLoginAccount = m_user;
        ResetTradeSide();
        ProgramFolderFixture::TearDown();
    }
    CTradeData& Store() { return *CTradeData::GetInstance(); }
    CString m_user;
};

TEST_F(TradeFilesTest, NoSettingFileLeavesEverythingZero) {
    // Values other than 0 go in first, so the zeros below prove that a failed load clears the
    // store and does not just leave it alone.
    Store().m_dTicketLots = 1.0;
    Store().m_settings.ConstVol = 3;
    EXPECT_FALSE(Store().LoadTradeSetting());
    EXPECT_EQ(Store().m_settings.ConstVol, 0);
    EXPECT_EQ(Store().m_settings.LastVol, 0);
    EXPECT_EQ(Store().m_dTicketLots, 0); // not 1.0
}

TEST_F(TradeFilesTest, SettingsReadBackAndBadValuesGiveDefaults) {
    WriteFile("UserData/80001234/TradeSetting.ini",
              "[TradeSet]\nTradeMode=2\nCloseMode=x\n[VOLSet]\nIsConstVol=2\nConstVol=abc\nLastVol=0.35\n");
    EXPECT_TRUE(Store().LoadTradeSetting());
    EXPECT_EQ(Store().m_settings.TradeMode, 2);
    EXPECT_EQ(Store().m_settings.CloseMode, 0);
    EXPECT_EQ(Store().m_settings.IsConstVol, 1);
    EXPECT_EQ(Store().m_settings.ConstVol, 0);
    EXPECT_DOUBLE_EQ(Store().m_settings.LastVol, 0.35);

    Store().m_settings.ConstVol = 1.256;
    Store().SaveTradeSetting();
    const std::string text = ReadFile("UserData/80001234/TradeSetting.ini");
    EXPECT_NE(text.find("IsConstVol=1"), std::string::npos); // 2 was read as true and is written back as 1
    EXPECT_NE(text.find("ConstVol=1.26"), std::string::npos);
    EXPECT_NE(text.find("LastVol=0.35"), std::string::npos);
}

TEST_F(TradeFilesTest, SymbolDigitsAndPips) {
    // 7 appears in none of the files used here, so it shows whether an output was written. Once a
    // section is found this changes: EUR returns false and still sets digit to 5, and BAD sets
    // pips to -1. After a failure the outputs may hold part of a result.
    int digit = 7, pips = 7;
    EXPECT_FALSE(Store().LoadSymbolDigits("XAU", digit, pips)); // no file: outputs untouched
    EXPECT_EQ(digit, 7);

    ZEP4_DATA_SYMBOL s = MakeSymbol(1, u"XAUUSD", u"XAU", 2);
    s.PipsRatio = 10; // LargePipsRatio 0: the short form is written
    Store().SaveSymbolDigits(s);
    EXPECT_TRUE(Store().LoadSymbolDigits("XAU", digit, pips));
    EXPECT_EQ(digit, 2);
    EXPECT_EQ(pips, 10);

    WriteFile("UserData/80001234/OrderInfo.ini", "[EUR]\nDigit=5\n[BAD]\nDigit=5\nPips=zz\n");
    EXPECT_FALSE(Store().LoadSymbolDigits("EUR", digit, pips)); // "Digit" without "Pips"
    EXPECT_EQ(digit, 5);
    EXPECT_FALSE(Store().LoadSymbolDigits("BAD", digit, pips)); // a Pips that does not parse is absent
    EXPECT_EQ(pips, -1);

    Store().SaveOrderHands(0.5, u"");
    Store().SaveOrderHands(0.5, u"EUR");
    EXPECT_NE(ReadFile("UserData/80001234/OrderInfo.ini").find("Hands=0.50"), std::string::npos);
}

TEST_F(TradeFilesTest, RefusedAccountNameTouchesNoFile) {
    // Used as a folder name, this would lead out of the program folder: from UserData, one ".."
    // reaches the program folder and the second its parent, where "escape" would land. The checks
    // below look there, at the places in between and in the folder made by SetUp.
    CConfig::GetInstance()->m_strLoginAccount = u"../../escape";
    Store().m_settings.TradeMode = 3;
    Store().SaveTradeSetting();
    Store().SaveSymbolDigits(MakeSymbol(1, u"XAUUSD", u"XAU", 2));
    Store().SaveOrderHands(1.0, u"XAU");
    EXPECT_FALSE(Store().LoadTradeSetting());
    EXPECT_FALSE(Exists("UserData/80001234/TradeSetting.ini"));
    EXPECT_FALSE(Exists("escape"));
    EXPECT_FALSE(Exists("../escape"));
    EXPECT_FALSE(Exists("UserData/escape"));
}

} // namespace
