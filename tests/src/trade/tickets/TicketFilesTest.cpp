/*
 * Checks what the order ticket keeps on disk and which quote it starts from, with no server
 * involved. The fixture sets a fixed account number, and the expected files lie under UserData in
 * a folder of that name. Settings go through the CTradeData singleton: a refresh loads the file
 * into it and a save writes it out. Remembered order inputs pass through OrderInfoFile, one
 * section per product. The quote test touches no files and works on a product record and a map of
 * pushed quotes.
 */
#include <gtest/gtest.h>

#include "core/Config.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/trading/TradeTestSupport.h"
#include "trade/tickets/CurrentQuote.h"
#include "trade/tickets/DlgTradeSetting.h"
#include "trade/tickets/OrderInfoFile.h"

namespace {

class TicketFilesTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        m_user = CConfig::GetInstance()->m_strLoginAccount;
        // Must match the folder created below and the paths the tests spell out. The configuration
        // is a singleton, so TearDown puts the old account back or it would carry over into later
        // tests.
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

TEST_F(TicketFilesTest, FirstRefreshWritesTheDefaultsAndLaterOnesKeepTheFile) {
    CDlgTradeSetting setting;
    setting.RefreshFromTradeData();
    EXPECT_EQ(Store().m_settings.TradeMode, 0);
    EXPECT_EQ(Store().m_settings.ConstVol, 1.0);
    EXPECT_EQ(Store().m_settings.LastVol, 1.0);
    EXPECT_EQ(Store().m_dTicketLots, 1.0);
    const std::string text = ReadFile("UserData/80001234/TradeSetting.ini");
    for (const char* line : {"TradeMode=0", "CloseMode=0", "IsConstVol=0", "ConstVol=1.00", "LastVol=1.00"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    // An existing file is read as it stands: IsConstVol 5 is 1, ConstVol 0.126 written back as 0.13; without
    // [VOLSet] both lot values read 0 and the file is not rewritten.
    WriteFile("UserData/80001234/TradeSetting.ini", "[TradeSet]\nTradeMode=2\n[VOLSet]\nIsConstVol=5\n");
    setting.RefreshFromTradeData();
    EXPECT_EQ(Store().m_settings.TradeMode, 2);
    EXPECT_EQ(Store().m_settings.IsConstVol, 1);
    // The section exists but has no ConstVol key, so the value reads 0 and not the 1.00 a newly
    // created file gets.
    EXPECT_EQ(Store().m_settings.ConstVol, 0);
    Store().m_settings.ConstVol = 0.126;
    Store().SaveTradeSetting();
    // The refresh replaces the 0.126 in memory with the file's two-decimal text, which shows that
    // the rounding happens on saving.
    setting.RefreshFromTradeData();
    EXPECT_DOUBLE_EQ(Store().m_settings.ConstVol, 0.13);

    WriteFile("UserData/80001234/TradeSetting.ini", "[TradeSet]\nTradeMode=1\n");
    setting.RefreshFromTradeData();
    EXPECT_EQ(Store().m_settings.LastVol, 0);
    EXPECT_EQ(ReadFile("UserData/80001234/TradeSetting.ini"), "[TradeSet]\nTradeMode=1\n");
}

TEST_F(TicketFilesTest, OrderInfoKeepsEachModesKeysApart) {
    OrderInfoRecord record;
    OrderInfoFile::Load("XAUUSD", record); // no file: nothing remembered
    EXPECT_EQ(record.strBand, CString(u"0"));
    EXPECT_EQ(record.strConHands, CString(u"0"));
    EXPECT_EQ(record.nPips, 0);

    record.strBand = u"30";
    record.strHands = u"0.50";
    record.nPips = 1;
    record.strConHands = u"2.00";
    record.nConPips = 1;
    // The record holds values for both modes, but false writes only the market keys.
    OrderInfoFile::Save("XAUUSD", record, false);
    // A fresh record, so the values checked below can only come from the file.
    OrderInfoRecord back;
    OrderInfoFile::Load("XAUUSD", back);
    EXPECT_EQ(back.strBand, CString(u"30"));
    EXPECT_EQ(back.strHands, CString(u"0.50"));
    EXPECT_EQ(back.nPips, 1);
    EXPECT_EQ(back.strConHands, CString(u"0")); // the pending keys were not written
    EXPECT_EQ(back.nConPips, 0);

    OrderInfoFile::Save("XAUUSD", record, true);
    OrderInfoFile::Load("XAUUSD", back);
    EXPECT_EQ(back.strConHands, CString(u"2.00"));
    EXPECT_EQ(back.strConPrice, CString(u"0"));
    EXPECT_EQ(back.nConPips, 1);
    // The pending save left the market key from the first save in place.
    EXPECT_EQ(OrderInfoFile::ReadKey("XAUUSD", u"Band"), CString(u"30"));
}

TEST_F(TicketFilesTest, OrderInfoRefusesBadSectionsAndValues) {
    // Three kinds of bad number: no digits, a value beyond the range of double, and a number with
    // a trailing letter. Each falls back to 0 by itself, so the valid nPips in the same section
    // still loads.
    WriteFile("UserData/80001234/OrderInfo.ini", "[XAGUSD]\nHands=abc\nBand=1e999\nConHands=0.3x\nnPips=1\n");
    OrderInfoRecord record;
    OrderInfoFile::Load("XAGUSD", record);
    EXPECT_EQ(record.strHands, CString(u"0")); // not a number: not remembered
    EXPECT_EQ(record.strBand, CString(u"0"));
    EXPECT_EQ(record.strConHands, CString(u"0"));
    EXPECT_EQ(record.nPips, 1);

    const std::string before = ReadFile("UserData/80001234/OrderInfo.ini");
    record.strHands = u"1.00";
    // Written raw, the first name would close its header and open a second section.
    for (const char* bad : {"X]\n[Y", "A=B", "[Z", "a\tb", ""}) {
        EXPECT_FALSE(OrderInfoFile::IsUsableSection(bad)) << bad;
        OrderInfoFile::Save(bad, record, false);
        OrderInfoFile::WriteKey(bad, u"Band", u"5");
        EXPECT_EQ(OrderInfoFile::ReadKey(bad, u"nPips"), CString(u"0"));
    }
    EXPECT_EQ(ReadFile("UserData/80001234/OrderInfo.ini"), before);
    EXPECT_TRUE(OrderInfoFile::IsUsableSection("XAUUSD.m"));
}

TEST_F(TicketFilesTest, CurrentQuoteTakesThePushThenTheProductRecord) {
    TradeProduct* product = AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU"));
    ASSERT_NE(product, nullptr);
    TicketQuote quote;
    // Even on failure the quote is filled in, with the code asked for and zero prices.
    EXPECT_FALSE(GetProductCurrentQuote("XAUUSD", nullptr, quote)); // nothing known yet
    EXPECT_EQ(quote.strCode, "XAUUSD");
    EXPECT_EQ(quote.dBuy, 0);

    product->dBuyPrice = 1930.4;
    product->dSellPrice = 1930.0;
    product->dLastPrice = 1930.2;
    EXPECT_FALSE(GetProductCurrentQuote("XAUUSD", nullptr, quote)); // prices of a product never quoted
    product->bQuoted = true;
    ASSERT_TRUE(GetProductCurrentQuote("XAUUSD", nullptr, quote));
    EXPECT_EQ(quote.dBuy, 1930.4);
    EXPECT_EQ(quote.dSell, 1930.0);

    std::map<std::string, TicketQuote> pushed;
    TicketQuote snapshot;
    snapshot.strCode = "XAUUSD";
    snapshot.dBuy = 1931.0;
    snapshot.dSell = 1930.6;
    pushed["XAUUSD"] = snapshot;
    // The pushed 1931.0 wins over the 1930.4 still in the product record.
    ASSERT_TRUE(GetProductCurrentQuote("XAUUSD", &pushed, quote));
    EXPECT_EQ(quote.dBuy, 1931.0);

    EXPECT_TRUE(IsUsableQuote(snapshot));
    // One bad side is enough to refuse a quote: dBuy stays at 1931.0 while dSell is negative, not
    // a number or infinite.
    for (double bad : {-1.0, std::nan(""), HUGE_VAL}) {
        TicketQuote q = snapshot;
        q.dSell = bad;
        EXPECT_FALSE(IsUsableQuote(q)) << bad;
    }
}

} // namespace
