/*
 * Checks the figures derived from a product: digits, price texts, contract names, margin, trade
 * state and quote status. Most tests put symbols into the shared Store(), the dictionary or both,
 * then ask by code id or by name, because the answer depends on which of the two knows the code.
 * Trade state also depends on a clock the tests set by hand, and quote status on the group mode
 * and the demo flag. Unknown codes are asked for throughout, since callers get fixed fallback
 * values for them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "src/trading/TradeTestSupport.h"
#include "core/Config.h"
#include "platform/Encoding.h"
#include "tradedata/ProductInfo.h"
#include "tradedata/ProductRule.h"

namespace {

class ProductInfoTest : public TradeSideTest {};

TEST_F(ProductInfoTest, ProductByDisplayNameTriesTheNameWithoutDots) {
    TradeProduct* p = AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU"));
    EXPECT_EQ(Store().FindProductByName("XAU.USD"), p);
    EXPECT_EQ(Store().FindProductByNameW(u"XAUUSD"), p);
    EXPECT_EQ(Store().FindProductByName("XAG.USD"), nullptr);
    EXPECT_EQ(Store().FindProductInfo("XAU"), p);
}

// EUR is a product with 5 digits and shows one less, 4. XAU is in the dictionary alone: it shows
// 2, while GetDigitsOfCode still gives its own 3. ZZZ is in neither, so the fallback of 2 digits
// applies and shows as 1.
TEST_F(ProductInfoTest, QuoteDisplayDigits) {
    AddProduct(MakeSymbol(1, u"EURUSD", u"EUR", 5));
    AddDictSymbol(CodeIdOf("EUR"), u"EURUSD", 5);
    AddDictSymbol(CodeIdOf("XAU"), u"XAUUSD", 3); // known to the dictionary: always 2
    EXPECT_EQ(GetQuoteDisplayDigits(CodeIdOf("EUR")), 4);
    EXPECT_EQ(GetQuoteDisplayDigits(CodeIdOf("ZZZ")), 1); // unknown anywhere: 2 - 1
    EXPECT_EQ(GetQuoteDisplayDigits(CodeIdOf("XAU")), 2);
    EXPECT_EQ(GetDigitsOfCode(CodeIdOf("XAU")), 3);
    EXPECT_EQ(GetDigitsOfCode(CodeIdOf("ZZZ")), 2);
}

TEST_F(ProductInfoTest, PriceTextsRoundedToTen) {
    struct Case {
        double price;
        bool up;
        const char* text;
    } cases[] = {{1.23456, false, "1.23450"}, {1.23456, true, "1.23460"}, {1.23450, true, "1.23450"}};
    // At 5 digits 1.23456 is 123456 points, which goes down to 123450 or up to 123460. 1.23450 is
    // already a multiple of ten points and must not move when rounded up.
    for (const Case& c : cases)
        EXPECT_EQ(CStringToUtf8(FormatPriceRoundedToTen(c.price, 5, c.up)), c.text) << c.price << c.up;
}

TEST_F(ProductInfoTest, ContractNames) {
    struct Case {
        const char16_t* code;
        const char* name;
    } cases[] = {{u"BZ4", "UKOil1412"}, {u"CLF5", "USOil1501"}, {u"XAUUSD", "XAUUSD"}, {u"BA4", "UKOil14"}};
    // The last digit is the year and the letter before it the futures month: in BZ4 the Z is
    // December, so 14 and 12 give UKOil1412. A is no month letter, so BA4 gets the year alone. A
    // text that is no such contract passes unchanged, and the call still returns true.
    for (const Case& c : cases) {
        CString name;
        EXPECT_TRUE(FormatContractName(c.code, name));
        EXPECT_EQ(CStringToUtf8(name), c.name);
    }
    CString letters, digits;
    // The part up to the slash is dropped, and the number ends at the first character after it
    // that is no digit, so "X9" is lost.
    SplitCodePrefixAndNumber(u"SH/IF2403X9", letters, digits);
    EXPECT_EQ(CStringToUtf8(letters), "IF");
    EXPECT_EQ(CStringToUtf8(digits), "2403");
}

// A tier covers a range of volume in lots, and the margin is the charge for each lot that falls
// inside it.
ZEP4_SYMBOL_MARGIN_LEVEL Tier(std::uint32_t id, std::uint32_t symbol, double from, double to, double margin) {
    ZEP4_SYMBOL_MARGIN_LEVEL t;
    t.uID = id;
    t.symbolid = symbol;
    t.RangeMin = from;
    t.rangeMax = to;
    t.MarginInit = margin;
    return t;
}

TEST_F(ProductInfoTest, MarginByVolumeTiers) {
    AddProduct(MakeSymbol(9, u"XAUUSD", u"XAU"));
    ZEP4_GROUP_INFO group;
    group.LevelMargin = 1;
    group.Currency = u"USD";
    Store().SetAccountGroup(group);
    // The upper tier is given first, so the result must not depend on the order in which tiers
    // arrive.
    Store().ApplyMarginLevelList(true, {Tier(2, 9, 10, 50, 200), Tier(1, 9, 0, 10, 100)});
    const int code = CodeIdOf("XAU");
    // Each lot pays the rate of its own tier: 10 x 100 + 5 x 200 = 2000. Above the last tier its
    // rate goes on, so 60 lots cost 10 x 100 + 50 x 200 = 11000.
    EXPECT_DOUBLE_EQ(Store().EstimateMargin(code, true, 15), 2000);
    EXPECT_DOUBLE_EQ(Store().EstimateMargin(code, true, 60), 11000);
    // A volume this small costs nothing rather than 0.09, and a volume that is not a number gives
    // 0 instead of spreading into the sum.
    EXPECT_DOUBLE_EQ(Store().EstimateMargin(code, true, 0.0009), 0);
    EXPECT_DOUBLE_EQ(Store().EstimateMargin(code, true, std::nan("")), 0);

    // Held lots on the same side count first: 5 held, 10 more cost M(15) - M(5).
    ZEP4_CHICANG_INDENT row;
    row.strPosId = u"1";
    row.volume = 5;
    row.dir = 1;
    row.pProduct = Store().FindProductInfo("XAU");
    Store().AddPositionObject(row);
    EXPECT_DOUBLE_EQ(Store().EstimateMargin(code, true, 10), 2000 - 500);
    EXPECT_DOUBLE_EQ(Store().EstimateMargin(code, false, 10), 1000); // the other side holds nothing

    group.LevelMargin = 0; // per-lot margin of the symbol
    Store().SetAccountGroup(group);
    // With LevelMargin 0 the tiers and the 5 held lots no longer count: 2 x 1000 = 2000. By tiers
    // it would be M(7) - M(5) = 200.
    Store().FindProductInfo("XAU")->pSymbol->marginInitial = 1000;
    EXPECT_DOUBLE_EQ(Store().EstimateMargin(code, true, 2), 2000);
}

// Sets up one dated contract (type 2) that lives for one hour, and one session that fills Monday
// from minute 0 to 1439. The session outlasts the contract, so a test can leave the contract's
// dates while the market is still open.
class TradeStateTest : public ProductInfoTest {
protected:
    void SetUp() override {
        ProductInfoTest::SetUp();
        ZEP4_TRADETIME_INFO t;
        t.ID = 1;
        t.SymbolID = 5;
        t.DayOfWeek = 1;
        t.StartTime = 0;
        t.EndTime = 1439;
        t.Enable = 1;
        Store().AddOrUpdateTradeTime(t);
        ZEP4_DATA_SYMBOL s = MakeSymbol(5, u"OIL24", u"OIL");
        s.type = 2;
        s.starttime = kMonday;
        s.endtime = kMonday + 3600;
        AddProduct(s);
    }
    // Unix seconds of a Monday midnight in UTC; seconds added to it, divided by 60, give the
    // minute of the day.
    static constexpr std::int64_t kMonday = 1704067200;
};

TEST_F(TradeStateTest, DatedContractOutsideItsDatesIsExpired) {
    int reason = 0;
    // The last second of the contract still counts as inside its dates; expiry begins one second
    // later.
    SetTradeTime(kMonday + 3600);
    EXPECT_TRUE(Store().GetTradeState("OIL24", &reason));
    EXPECT_EQ(reason, 1);
    SetTradeTime(kMonday + 3601);
    EXPECT_FALSE(Store().GetTradeState("OIL24", &reason));
    EXPECT_EQ(reason, TRADE_REASON_EXPIRED);
    // By now the contract is past its end as well, yet the reason is CLOSED: a missing session is
    // reported ahead of expiry.
    SetTradeTime(kMonday + 86400); // Tuesday: no session at all
    EXPECT_FALSE(Store().GetTradeState("OIL24", &reason));
    EXPECT_EQ(reason, TRADE_REASON_CLOSED);
    EXPECT_FALSE(Store().GetTradeState("NOPE", &reason));
    EXPECT_EQ(reason, TRADE_REASON_UNKNOWN);
    EXPECT_FALSE(Store().GetProductState("NOPE", &reason));
}

TEST_F(TradeStateTest, CloseOnlyIsTradableForTheEntryChecksOnly) {
    // One minute into both the session and the contract, so that only the state and the Enable
    // flag set below can refuse the trade.
    SetTradeTime(kMonday + 60);
    Store().FindProductInfo("OIL")->pSymbol->uTradeState = 3;
    int reason = 0;
    EXPECT_FALSE(Store().GetTradeState("OIL24", &reason));
    // The symbol's own trade state is handed out as the reason.
    EXPECT_EQ(reason, 3);
    EXPECT_TRUE(Store().IsSymbolTradable("OIL24"));
    Store().FindProductInfo("OIL")->pSymbol->Enable = 2;
    EXPECT_FALSE(Store().IsSymbolTradable("OIL24")); // a dated contract needs Enable exactly 1
}

TEST_F(ProductInfoTest, QuoteStatusAndDisplayRule) {
    SetAccountGroupLoaded(true);
    SetGroupType(GROUP_TYPE_FX);
    AddProduct(MakeSymbol(1, u"XAUUSD", u"XAU", 2));
    AddDictSymbol(CodeIdOf("XAU"), u"XAUUSD", 2);
    AddDictSymbol(CodeIdOf("HID"), u"HIDDEN", 4, 2); // mask shares no bit with company mode 1
    AddDictSymbol(CodeIdOf("REF"), u"REFONLY", 4);

    CKBItem rule;
    // The return value tells whether the code is known, and m_nShow whether it is tradable: REF
    // below returns true with m_nShow 0. A caller has to look at both.
    EXPECT_TRUE(Store().GetQuoteStatus(CodeIdOf("XAU"), rule));
    EXPECT_EQ(rule.m_nShow, 1);
    EXPECT_EQ(rule.m_nDigits, 2);
    EXPECT_EQ(rule.m_nState, 1);

    CKBItem hidden;
    Store().GetQuoteStatus(CodeIdOf("HID"), hidden);
    EXPECT_EQ(hidden.m_nShow, 0);

    CKBItem reference; // listed by the dictionary, not a product: not tradable, dictionary digits
    EXPECT_TRUE(Store().GetQuoteStatus(CodeIdOf("REF"), reference));
    EXPECT_EQ(reference.m_nShow, 0);
    EXPECT_EQ(reference.m_nDigits, 4);

    CKBItem unknown;
    // Even when the call fails, the rule is filled with usable defaults.
    EXPECT_FALSE(Store().GetQuoteStatus(CodeIdOf("ZZZ"), unknown));
    EXPECT_EQ(unknown.m_nDigits, 2);
    EXPECT_EQ(unknown.m_nPipsRatio, 10);

    // Built-in digits of codes nobody knows.
    struct Case {
        const char* code;
        int digits;
    } cases[] = {{"XAGUSD", 3}, {"USDJPY", 3}, {"CLWTI", 2}, {"LLG", 2}, {"LLS", 3}, {"FX/XAGUSD", 3}};
    // The prefix in "FX/XAGUSD" does not change the result. The call succeeds for all of these
    // codes, but m_nShow stays 0, as digits alone make nothing tradable.
    for (const Case& c : cases) {
        CKBItem r;
        EXPECT_TRUE(Store().GetQuoteFormatRule(r, nullptr, c.code));
        EXPECT_EQ(r.m_nDigits, c.digits) << c.code;
        EXPECT_EQ(r.m_nShow, 0) << c.code;
    }
}

TEST_F(ProductInfoTest, Code121IsNeverTradableInDemo) {
    SetAccountGroupLoaded(true);
    SetGroupType(GROUP_TYPE_PM);
    AddProduct(MakeSymbol(1, u"121", u"121", 2));
    AddDictSymbol(CodeIdOf("121"), u"121", 2);
    // The flag sits in the one shared CConfig, so it is put back at the end; otherwise later tests
    // would run in the mode left here.
    const BYTE demo = CConfig::GetInstance()->m_bDemo;
    CConfig::GetInstance()->m_bDemo = 1;
    CKBItem rule;
    Store().GetQuoteStatus(CodeIdOf("121"), rule);
    EXPECT_EQ(rule.m_nShow, 0);
    CConfig::GetInstance()->m_bDemo = 0;
    CKBItem real;
    Store().GetQuoteStatus(CodeIdOf("121"), real);
    EXPECT_EQ(real.m_nShow, 1);
    CConfig::GetInstance()->m_bDemo = demo;
}

TEST_F(ProductInfoTest, NumbersOfAProduct) {
    ZEP4_DATA_SYMBOL s = MakeSymbol(1, u"EURUSD", u"EUR", 5);
    s.PipsRatio = 10;
    s.Contract = 100000;
    AddProduct(s);
    AddDictSymbol(CodeIdOf("EUR"), u"EURUSD", 5);
    EXPECT_EQ(Store().GetSymbolDigits("EURUSD"), 5);
    EXPECT_EQ(Store().GetContractSize("EURUSD"), 100000u);
    EXPECT_EQ(Store().GetContractSize("NOPE"), 1u);
    // Five digits make a point 1e-5; PipsRatio 10 makes a pip ten points, 1e-4, and the scale
    // factor is its inverse, 1e4. An unknown name gets 1 for contract and point size, so
    // multiplying or dividing by them changes nothing.
    EXPECT_DOUBLE_EQ(Store().GetPointSize("EURUSD"), 1e-5);
    EXPECT_DOUBLE_EQ(Store().GetPointSize("NOPE"), 1.0);
    EXPECT_DOUBLE_EQ(Store().PipsToValue("EURUSD"), 1e-4);
    EXPECT_DOUBLE_EQ(Store().GetScaleFactor("EURUSD"), 1e4);
    EXPECT_EQ(Store().GetSymbolEnableState("EURUSD"), 1);
    EXPECT_EQ(Store().GetSymbolEnableState("NOPE"), 2);
    int enable = 0, state = 0;
    Store().GetSymbolTradeStatus("NOPE", enable, state);
    EXPECT_EQ(enable, -1);
    EXPECT_EQ(state, -1);
    // Started at 5 to show that the call overwrites both figures even for an unknown code.
    double minimum = 5, maximum = 5;
    std::vector<double> tiers;
    Store().GetProductExtra(CodeIdOf("ZZZ"), minimum, maximum, tiers);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 1.0);
}

TEST_F(ProductInfoTest, SymbolDisposition) {
    struct Case {
        int type;
        int enable;
        bool named;
        int expected;
    } cases[] = {{2, 1, true, 1},  {2, 0, true, 2},  {2, 2, true, 2}, {2, 3, true, -1}, {2, 1, false, -1},
                 {0, 0, true, 2},  {1, 2, true, 2},  {0, 1, true, -1}, {5, 0, true, -1}};
    // A named symbol of type 2 gives 1 when enabled and 2 for Enable 0 or 2; any other Enable
    // value, or a missing name, gives -1. Types 0 and 1 can only yield 2 here, and only when not
    // enabled; type 5 yields -1. The unnamed row has Enable 1, so the missing name alone turns its
    // 1 into -1.
    for (const Case& c : cases) {
        ZEP4_DATA_SYMBOL s;
        s.type = static_cast<std::uint8_t>(c.type);
        s.Enable = static_cast<std::uint8_t>(c.enable);
        if (c.named)
            s.Name = u"X";
        EXPECT_EQ(ClassifySymbol(s), c.expected) << c.type << "/" << c.enable;
    }
}

} // namespace
