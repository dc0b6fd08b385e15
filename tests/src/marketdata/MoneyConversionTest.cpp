/*
 * Checks the conversion of position profit and dollar amounts into the account currency, and the
 * session and holiday checks that depend on the trade clock. Each test first fills the trade store
 * with an account group, products, session times or holidays, then calls free functions that take
 * no store argument and so find that data themselves. The order of setup matters: several tests
 * call the same function before and after a product, a clock value or a changed record arrives,
 * and expect the answer to change.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "marketdata/MoneyConversion.h"
#include "marketdata/TradingSessionChecks.h"
#include "src/trading/TradeTestSupport.h"

namespace {

class MoneyTest : public TradeSideTest {
protected:
    // The last price starts equal to the sell price, so a test that must tell the two apart sets
    // dLastPrice afterwards.
    TradeProduct* Product(std::uint32_t id, const char16_t* name, const char16_t* source, int digits,
                          const char16_t* base, const char16_t* profit, double buy, double sell,
                          std::uint32_t contract = 100000) {
        ZEP4_DATA_SYMBOL s = MakeSymbol(id, name, source, digits);
        s.strBaseCurrency_ = base;
        s.strProfitCurrency_ = profit;
        s.Contract = contract;
        TradeProduct* p = AddProduct(s);
        p->dBuyPrice = buy;
        p->dSellPrice = sell;
        p->dLastPrice = sell;
        return p;
    }
    // Stores a fresh group in which only the currency is set; a later call changes the account
    // currency in the middle of a test.
    void SetCurrency(const char16_t* currency) {
        ZEP4_GROUP_INFO g;
        g.Currency = currency;
        Store().SetAccountGroup(g);
    }
};

TEST_F(MoneyTest, ClassesOfUsdPairs) {
    ZEP4_DATA_SYMBOL s;
    EXPECT_EQ(ClassifyUsdPair(nullptr), 0);
    s.strProfitCurrency_ = u"USD";
    EXPECT_EQ(ClassifyUsdPair(&s), 1);
    s.strProfitCurrency_ = u"JPY";
    s.strBaseCurrency_ = u"USD";
    EXPECT_EQ(ClassifyUsdPair(&s), 2);
    // The profit currency is still JPY from the step before, so neither side is USD now.
    s.strBaseCurrency_ = u"EUR";
    EXPECT_EQ(ClassifyUsdPair(&s), 3);
}

TEST_F(MoneyTest, PositionProfitOfEachUsdClass) {
    SetCurrency(u"USD");
    // Class 1: EURUSD, 5 digits, 100,000 a lot: a buy closes at the sell price 1.10100 from 1.10000: 100 points.
    TradeProduct* eurusd = Product(1, u"EURUSD", u"EUR", 5, u"EUR", u"USD", 1.10110, 1.10100);
    EXPECT_NEAR(CalcPositionProfit(1, eurusd, 1.10000, 1.0), 100.0, 1e-9);
    // A sell closes at the buy price: 1.10110 above an open of 1.10000 loses 110 points.
    EXPECT_NEAR(CalcPositionProfit(2, eurusd, 1.10000, 0.5), -55.0, 1e-9);

    // Class 2: USDJPY, 3 digits: profit in yen divided by the pair's own price.
    TradeProduct* usdjpy = Product(2, u"USDJPY", u"JPY", 3, u"USD", u"JPY", 150.010, 150.000);
    // 1.000 yen a unit on 100,000 units is 100,000 yen, at 150 yen a dollar.
    EXPECT_NEAR(CalcPositionProfit(1, usdjpy, 149.000, 1.0), 100000.0 / 150.0, 0.01);

    // Class 3: EURGBP through GBPUSD (profit currency + "USD").
    Product(3, u"GBPUSD", u"GBP", 5, u"GBP", u"USD", 1.25010, 1.25000);
    TradeProduct* eurgbp = Product(4, u"EURGBP", u"EG", 5, u"EUR", u"GBP", 0.85010, 0.85000);
    // (0.85000 - 0.84900) * 100,000 is 100 pounds, and at 1.25 dollars a pound that makes 125
    // dollars.
    EXPECT_NEAR(CalcPositionProfit(1, eurgbp, 0.84900, 1.0), 100.0 * 1.25, 0.01);

    // No prices yet: no profit.
    TradeProduct* silent = Product(5, u"XAGUSD", u"XAG", 3, u"XAG", u"USD", 0, 0);
    // A price of 0 means not quoted. Taken as a real price, closing at 0 from 20.0 would show a
    // loss of 2,000,000 on one lot.
    EXPECT_EQ(CalcPositionProfit(1, silent, 20.0, 1.0), 0);
    EXPECT_EQ(CalcPositionProfit(1, nullptr, 20.0, 1.0), 0);
}

// The five-argument call takes a conversion worked out beforehand, the four-argument call works
// without one. The CNY account adds a step from dollars to yuan, so rounding in a different order
// would show up here.
TEST_F(MoneyTest, AUnitConversionTakenOnceGivesEachPositionTheSameProfitToTheBit) {
    SetCurrency(u"CNY");
    // The last price lies between sell and buy, so the three prices of the yuan pair stay
    // distinct.
    Product(8, u"USDCNY", u"CNY", 4, u"USD", u"CNY", 7.1013, 7.1009)->dLastPrice = 7.1011;
    TradeProduct* eurusd = Product(1, u"EURUSD", u"EUR", 5, u"EUR", u"USD", 1.10113, 1.10101);
    TradeProduct* usdjpy = Product(2, u"USDJPY", u"JPY", 3, u"USD", u"JPY", 150.013, 150.001);
    Product(3, u"GBPUSD", u"GBP", 5, u"GBP", u"USD", 1.25017, 1.25003);
    TradeProduct* eurgbp = Product(4, u"EURGBP", u"EG", 5, u"EUR", u"GBP", 0.85013, 0.85001);
    Product(5, u"USDCHF", u"CHF", 5, u"USD", u"CHF", 0.88817, 0.88803);
    TradeProduct* eurchf = Product(6, u"EURCHF", u"EC", 5, u"EUR", u"CHF", 0.95113, 0.95101); // through "USD"+CHF
    TradeProduct* silent = Product(7, u"XAGUSD", u"XAG", 3, u"XAG", u"USD", 0, 0);
    const double opens[] = {0.5, 0.85, 0.95, 1.1, 149.9, 150.0, 150.3};
    const double lots[] = {0.01, 0.37, 1.0, 12.5};
    for (const TradeProduct* p : {eurusd, usdjpy, eurgbp, eurchf, silent}) {
        for (int dir : {1, 2}) {
            // Taken outside the loops over open price and volume: it depends on direction and
            // product alone, so one value serves every position that shares them.
            const double unit = PositionUnitConversion(dir, p);
            for (double open : opens)
                for (double volume : lots) {
                    const double once = CalcPositionProfit(dir, p, open, volume, unit);
                    const double each = CalcPositionProfit(dir, p, open, volume);
                    // Compares bytes because EXPECT_EQ on doubles would accept 0.0 against -0.0,
                    // which matters for the product without prices.
                    EXPECT_EQ(std::memcmp(&once, &each, sizeof once), 0)
                        << "code " << p->nCodeId << " dir " << dir << " open " << open << " lots " << volume << ": "
                        << once << " against " << each;
                }
        }
    }
    EXPECT_EQ(PositionUnitConversion(1, nullptr), 0);
    // A ready conversion of 2.0 does not get round the check for a missing product.
    EXPECT_EQ(CalcPositionProfit(1, nullptr, 1.0, 1.0, 2.0), 0);
}

TEST_F(MoneyTest, UnknownCrossPairPassesTheAmountUnchanged) {
    SetCurrency(u"USD");
    TradeProduct* chfjpy = Product(6, u"CHFJPY", u"CJ", 3, u"CHF", u"JPY", 170.1, 170.0);
    EXPECT_DOUBLE_EQ(ConvertProfitToAccountCurrency(1, chfjpy, 250.0, 170.1, 170.0), 250.0);
    EXPECT_EQ(GetUsdConversionCode(chfjpy), 0);
    // The lookup that just returned 0 must not be remembered: a pair added later is found by the
    // next call.
    TradeProduct* usdjpy = Product(7, u"USDJPY", u"JPY", 3, u"USD", u"JPY", 150.0, 150.0);
    EXPECT_EQ(GetUsdConversionCode(chfjpy), static_cast<int>(usdjpy->nCodeId)); // "USD" + JPY now known
}

TEST_F(MoneyTest, AccountCurrencyConversion) {
    SetCurrency(u"USD");
    EXPECT_DOUBLE_EQ(ConvertUsdToAccountCurrency(10), 10);
    SetCurrency(u"CNY");
    EXPECT_DOUBLE_EQ(ConvertUsdToAccountCurrency(10), 10); // no USDCNY product: unchanged
    TradeProduct* usdcny = Product(8, u"USDCNY", u"CNY", 4, u"USD", u"CNY", 7.1, 7.0);
    usdcny->dLastPrice = 7.2;
    // 10 * 7.2 uses the last price; the buy price would give 71 and the sell price 70.
    EXPECT_DOUBLE_EQ(ConvertUsdToAccountCurrency(10), 72);
}

TEST_F(MoneyTest, SessionHoldsAtBothEndsAndNeedsTheClock) {
    ZEP4_TRADETIME_INFO t;
    t.ID = 1;
    t.SymbolID = 7;
    t.DayOfWeek = 1; // Monday
    // Session times are minutes after midnight, so the session runs from 540 to 1020.
    t.StartTime = 9 * 60;
    t.EndTime = 17 * 60;
    t.Enable = 1;
    Store().AddOrUpdateTradeTime(t);
    const std::int64_t monday = 1704067200; // 2024-01-01 00:00 UTC
    EXPECT_FALSE(IsInTradingSessionNow(7)); // the trade clock is 0
    struct Case {
        int minute;
        bool in;
    } cases[] = {{9 * 60 - 1, false}, {9 * 60, true}, {17 * 60, true}, {17 * 60 + 1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsInTradingSessionAt(7, monday + c.minute * 60 + 59), c.in) << c.minute;
    // Second 59 of each minute is tested, so the bounds work on whole minutes: 17:00:59 is still
    // inside, 08:59:59 still outside.
    SetTradeTime(monday + 17 * 3600);
    EXPECT_TRUE(IsInTradingSessionNow(7));
    t.Enable = 0;
    // The record keeps ID 1, so this replaces the stored session with a disabled one instead of
    // adding a second.
    Store().AddOrUpdateTradeTime(t);
    EXPECT_FALSE(IsInTradingSessionNow(7));
}

TEST_F(MoneyTest, HolidaysNameTheirSymbols) {
    const std::int64_t now = 1704067200;
    ZEP4_HOLIDAY_INFO h;
    h.ID = 1;
    h.FromTime = now - 10;
    h.ToTime = now + 3600;
    h.Enable = 1;
    h.SymbolList = u"XAUUSD,XAGUSD";
    Store().AddOrUpdateHoliday(h);
    EXPECT_FALSE(IsProductOnHoliday("XAUUSD")); // the trade clock is 0
    SetTradeTime(now);
    EXPECT_TRUE(IsProductOnHoliday("XAUUSD"));
    EXPECT_FALSE(IsProductOnHoliday("EURUSD"));
    EXPECT_FALSE(IsProductOnHoliday(""));
    // A holiday is removed by sending the same ID again with Deleted set, although its time window
    // still covers the clock.
    h.Deleted = 1;
    Store().AddOrUpdateHoliday(h);
    EXPECT_FALSE(IsProductOnHoliday("XAUUSD"));
}

} // namespace
