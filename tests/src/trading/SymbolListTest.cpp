/*
 * Feeds symbol records to the dialog's ApplySymbolList and checks what comes out in three places:
 * the trade store's products, the CInterfaceSymbol singleton and the dialog's own parameter map.
 * The second argument marks an ordinary record (false) or one that carries a disposition (true),
 * which the removal test uses. The store, symbol list and configuration are shared objects reached
 * through accessors, so state outlives a single call and a test must restore what it overwrites.
 * Point sizes are checked separately, through a static function.
 */
#include <gtest/gtest.h>

#include "TradeTestSupport.h"
#include "core/ClientConfig.h"
#include "trading/BullionTraderDlg.h"

namespace {

class SymbolListTest : public TradeSideTest {
protected:
    CBullionTraderDlg dlg;
};

TEST_F(SymbolListTest, NewSymbolBecomesAProductWithTicketParameters) {
    ZEP4_DATA_SYMBOL s = MakeSymbol(3, u"EURUSD", u"EUR", 5);
    s.PipsRatio = 10; // only the short form: the stop distances divide by 10, never by 0
    s.StopLevel = 300;
    s.spread = 12;
    s.spreadOffset = 4;
    s.minLots[0] = 0.01;
    s.minLots[1] = 0.02;
    s.entries = {0.1, 1.0};
    dlg.ApplySymbolList(s, false);

    const TradeProduct* p = Store().FindProductInfo("EUR");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pSymbol, CInterfaceSymbol::GetInstance()->Find(3));
    EXPECT_EQ(p->strTradeCode, "EURUSD");
    EXPECT_EQ(Store().MapSymbolCode("EUR"), "EURUSD");
    ASSERT_EQ(dlg.m_mapSymbolParams.count("EURUSD"), 1u);
    const TradeSymbolParams& params = dlg.m_mapSymbolParams["EURUSD"];
    EXPECT_EQ(params.nPipsRatio, 10u);
    // 300 / 10 = 30: the stop level is divided by the pips ratio taken from the short field.
    EXPECT_DOUBLE_EQ(params.dStopDistances[0], 30);
    EXPECT_EQ(params.nSpread, 12);
    EXPECT_EQ(params.nSpread2, 4);
    EXPECT_DOUBLE_EQ(params.dMinLots[1], 0.02);
    EXPECT_DOUBLE_EQ(params.dPriceUnit, 1e-5);
    // The two code fields are crossed: the product's strTradeCode holds EURUSD, while the
    // parameters keyed by EURUSD hold EUR.
    EXPECT_EQ(params.strTradeCode, "EUR");
    EXPECT_EQ(params.marginLevels.size(), 2u);

    ZEP4_DATA_SYMBOL none = MakeSymbol(4, u"USDCHF", u"CHF", 5); // no pips ratio at all: 1
    none.StopLevel = 50;
    dlg.ApplySymbolList(none, false);
    EXPECT_EQ(dlg.m_mapSymbolParams["USDCHF"].nPipsRatio, 1u);
    EXPECT_DOUBLE_EQ(dlg.m_mapSymbolParams["USDCHF"].dStopDistances[0], 50);
}

TEST_F(SymbolListTest, UpdateOfAKnownIdKeepsTheStoredDisplayName) {
    ZEP4_DATA_SYMBOL s = MakeSymbol(3, u"XAUUSD", u"XAU", 2);
    s.DipName = u"黄金";
    dlg.ApplySymbolList(s, false);
    // Same id 3, so this takes the update path: digits and ratio are replaced, but the first
    // display name survives in both the symbol list and the parameters.
    ZEP4_DATA_SYMBOL update = s;
    update.DipName = u"现货黄金";
    update.Digits = 3;
    update.LargePipsRatio = 100;
    dlg.ApplySymbolList(update, false);
    const ZEP4_DATA_SYMBOL* stored = CInterfaceSymbol::GetInstance()->Find(3);
    EXPECT_EQ(stored->DipName, CString(u"黄金"));
    EXPECT_EQ(stored->Digits, 3);
    EXPECT_EQ(dlg.m_mapSymbolParams["XAUUSD"].strName, CString(u"黄金"));
    EXPECT_EQ(dlg.m_mapSymbolParams["XAUUSD"].nPipsRatio, 100u);
    EXPECT_EQ(dlg.m_mapSymbolParams["XAUUSD"].nDigits, 3);
}

TEST_F(SymbolListTest, RemoveSymbolLeavesOtherSymbolsSessions) {
    dlg.ApplySymbolList(MakeSymbol(3, u"XAUUSD", u"XAU", 2), false);
    dlg.ApplySymbolList(MakeSymbol(4, u"XAGUSD", u"XAG", 3), false);
    auto session = [](std::uint32_t id, std::uint32_t symbol) {
        ZEP4_TRADETIME_INFO t;
        t.ID = id;
        t.SymbolID = symbol;
        t.DayOfWeek = 1;
        t.EndTime = 1439;
        t.Enable = 1;
        return t;
    };
    // The session id equals the removed symbol's id on purpose. A removal that matched on ID
    // instead of SymbolID would drop this one.
    Store().AddOrUpdateTradeTime(session(3, 4)); // id 3 belongs to symbol 4
    Store().AddOrUpdateTradeTime(session(10, 3));
    Store().AddOrUpdateTradeTime(session(11, 3));

    ZEP4_DATA_SYMBOL gone = MakeSymbol(3, u"XAUUSD", u"XAU", 2);
    gone.Enable = 2;
    dlg.ApplySymbolList(gone, true); // disposition 2: removed
    EXPECT_EQ(Store().FindProductInfo("XAU"), nullptr);
    EXPECT_EQ(CInterfaceSymbol::GetInstance()->Find(3)->Enable, 2);
    EXPECT_FALSE(Store().HasSessionAt(3, 1, 100));
    EXPECT_TRUE(Store().HasSessionAt(4, 1, 100));
    // Three sessions were filed and two belonged to symbol 3, so one remains.
    EXPECT_EQ(Store().GetTradeTimeList().size(), 1u);

    dlg.RemoveSymbol(99); // unknown id: nothing
    EXPECT_NE(Store().FindProductInfo("XAG"), nullptr);
}

TEST_F(SymbolListTest, PointSizes) {
    CClientConfig* config = CClientConfig::GetInstance();
    // The configuration is a singleton, so both codes are saved here and put back at the end. The
    // loop uses EXPECT, which does not return early and so cannot skip the restore.
    const CString gold = config->m_strCodeXauusd;
    const CString silver = config->m_strCodeXagusd;
    config->m_strCodeXauusd = u"GOLD";
    config->m_strCodeXagusd = u"SILVER";
    struct Case {
        const char16_t* name;
        int digits;
        double size;
    } cases[] = {{u"USDJPY", 3, 0.01},    {u"CLWTI", 2, 0.0001}, {u"CLF5", 2, 0.01}, {u"BZ4", 2, 0.01},
                 {u"SILVER", 3, 0.01},    {u"GOLD", 2, 0.01},    {u"GOLD", 3, 0.001}, {u"EURUSD", 5, 0.0001}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CBullionTraderDlg::PointSizeOf(c.name, c.digits), c.size);
    config->m_strCodeXauusd = gold;
    config->m_strCodeXagusd = silver;
}

} // namespace
