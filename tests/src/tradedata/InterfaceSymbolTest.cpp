/*
 * Checks how trade symbol texts become numeric code ids and back, and how the symbol table matches
 * incoming records. The group name picks a mode; the conversion then either takes short codes with
 * no dictionary entry or looks texts up among dictionary symbols. Mode and group-loaded flag live
 * outside the test bodies, so each conversion test sets both before its first conversion. The
 * later tests go to CInterfaceSymbol directly, for records matched by id or by name and for
 * display names looked up in a caller's map.
 */
#include <gtest/gtest.h>

#include <map>

#include "src/trading/TradeTestSupport.h"
#include "platform/Encoding.h"

namespace {

class SymbolMappingTest : public TradeSideTest {};

TEST_F(SymbolMappingTest, GroupNameChoosesTheMode) {
    struct Case {
        const char16_t* name;
        int mode;
    } cases[] = {{u"DEMO_PM_USD", GROUP_TYPE_PM}, {u"demo_fx", GROUP_TYPE_FX},   {u"PM_FX", GROUP_TYPE_NONE},
                 {u"TRMQ_PM_FX", GROUP_TYPE_TRMQ}, {u"trmq", GROUP_TYPE_TRMQ},   {u"", GROUP_TYPE_NONE},
                 {u"OTHER", GROUP_TYPE_NONE}};
    // The start of the name decides, whatever its case: "TRMQ_PM_FX" is TRMQ although it also
    // holds PM and FX, and "PM_FX" alone is none. The empty name follows "trmq", so the row also
    // shows that an earlier mode does not linger.
    for (const Case& c : cases) {
        ZEP4_GROUP_INFO g;
        g.Name = c.name;
        Store().SetAccountGroup(g);
        EXPECT_EQ(MakeGroupType(), c.mode != GROUP_TYPE_NONE) << CStringToUtf8(c.name);
        EXPECT_EQ(GetGroupType(), c.mode) << CStringToUtf8(c.name);
    }
}

TEST_F(SymbolMappingTest, PmModeRoundTripsShortCodes) {
    SetGroupType(GROUP_TYPE_PM);
    SetAccountGroupLoaded(true);
    // No dictionary symbol is added here, so the id has to come from the one to four characters
    // themselves.
    for (const char* code : {"A", "XAU", "LLG", "ABCD"}) {
        int id = 0;
        ASSERT_TRUE(TradeSymbolToCodeId(code, id));
        std::string text;
        ASSERT_TRUE(CodeIdToTradeSymbol(id, text));
        EXPECT_EQ(text, code);
        int again = 0;
        TradeSymbolToCodeId(text, again);
        EXPECT_EQ(again, id);
    }
    SetAccountGroupLoaded(false); // before the group arrives: text to id fails
    int id = 0;
    EXPECT_FALSE(TradeSymbolToCodeId("XAU", id));
}

TEST_F(SymbolMappingTest, DictionaryModesMatchCodeTextsWithAndWithoutSlashes) {
    SetGroupType(GROUP_TYPE_FX);
    SetAccountGroupLoaded(true);
    AddDictSymbol(3000, u"EUR/USD", 5);
    AddDictSymbol(3001, u"HIDDEN", 5, 4);
    int id = 0;
    EXPECT_TRUE(TradeSymbolToCodeId("EUR/USD", id));
    EXPECT_EQ(id, 3000);
    // Reset, so that the 3000 below cannot be left over from the lookup with the slash.
    id = 0;
    EXPECT_TRUE(TradeSymbolToCodeId("EURUSD", id));
    EXPECT_EQ(id, 3000);
    EXPECT_FALSE(TradeSymbolToCodeId("HIDDEN", id)); // no common bit with the company mode
    std::string text;
    EXPECT_TRUE(CodeIdToTradeSymbol(3000, text));
    EXPECT_EQ(text, "EUR/USD");
    EXPECT_FALSE(CodeIdToTradeSymbol(3001, text));
    EXPECT_FALSE(CodeIdToTradeSymbol(9999, text));
}

TEST_F(SymbolMappingTest, UpdateFindsARenamedSymbolByIdAndKeepsTheStoredNames) {
    CInterfaceSymbol* table = CInterfaceSymbol::GetInstance();
    ZEP4_DATA_SYMBOL s = MakeSymbol(7, u"GOLD", u"XAU", 2);
    s.DipName = u"黄金";
    s.UUID = 11;
    EXPECT_EQ(table->Add(s), 1);

    ZEP4_DATA_SYMBOL renamed = s;
    renamed.Name = u"GOLD2"; // renamed by the server
    renamed.Digits = 3;
    renamed.DipName = u"新黄金";
    renamed.UUID = 99;
    EXPECT_EQ(table->Update(renamed), 1);
    const ZEP4_DATA_SYMBOL* stored = table->Find(7);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Digits, 3);
    EXPECT_EQ(stored->Name, CString(u"GOLD2"));
    // The display name and UUID first stored stay; the new display name goes to strUpdateName
    // instead.
    EXPECT_EQ(stored->DipName, CString(u"黄金"));
    EXPECT_EQ(stored->strUpdateName, CString(u"新黄金"));
    EXPECT_EQ(stored->UUID, 11u);

    // A new id of the same name and group is matched by name.
    ZEP4_DATA_SYMBOL byName = MakeSymbol(8, u"GOLD2", u"XAU", 4);
    EXPECT_EQ(table->Update(byName), 1);
    EXPECT_EQ(table->Find(7)->Digits, 4);
    EXPECT_EQ(table->Find(8), nullptr);
    // With another group the shared name no longer matches. Update returns 0 and does not insert
    // the record, so id 8 exists only after the Add below.
    byName.Groupid = 5;
    EXPECT_EQ(table->Update(byName), 0);

    EXPECT_EQ(table->Add(byName), 1);
    EXPECT_EQ(table->MarkDisabled(8), 1);
    EXPECT_EQ(table->Find(8)->Enable, 2);
    EXPECT_EQ(table->MarkDisabled(80), 0);
}

TEST_F(SymbolMappingTest, NormalizeNameAliasesAndSlashes) {
    const std::map<CString, int> table{{u"AAPL", 1}, {u"EURUSD", 2}, {u"00005HK", 3}, {u"XAU.USD", 4}};
    struct Case {
        const char16_t* name;
        int value; // 0: none
    } cases[] = {{u"Apple Inc", 1}, {u"EUR/USD", 2}, {u"HSBC Holdings", 3}, {u"XAU.USD", 4}, {u"Nothing", 0}};
    // Row by row: an alias leads to AAPL, a dropped slash to EURUSD, another alias to 00005HK, and
    // "XAU.USD" is found with its dot kept.
    for (const Case& c : cases) {
        const int* found = CInterfaceSymbol::NormalizeName(CString(c.name), table);
        if (c.value == 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr) << CStringToUtf8(c.name);
            EXPECT_EQ(*found, c.value);
        }
    }
}

} // namespace
