/*
 * Checks how the symbol dictionary searches its products and files blocks of wire entries. The
 * search tests write the symbol map of a dictionary of their own, so no filing step touches the
 * data. The filing tests pass wire entries as a block to the dictionary of the shared CData
 * instance, then read back names, option pairs, categories, notices and counters. Both fixtures
 * switch the global interface language to simplified Chinese and restore it afterwards.
 */
#include "marketdata/Dict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/String.h"

namespace {

template <std::size_t N> void SetText(char16_t (&field)[N], const CString& text) {
    std::fill(std::begin(field), std::end(field), u'\0');
    // Stops at N - 1 characters so that the last element stays zero. With the fill above, a
    // shorter name replaces a longer one cleanly: 伦敦金 over 现货黄金 keeps no fourth character.
    for (std::size_t i = 0; i + 1 < N && i < static_cast<std::size_t>(text.GetLength()); ++i)
        field[i] = text[static_cast<int>(i)];
}

class DictSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_nLang = g_nLangType;
        g_nLangType = LANG_SIMPLIFIED_CHINESE;
    }
    void TearDown() override { g_nLangType = m_nLang; }
    // Bypasses OnRecvDict: the id is only the map key, nCodeId and szNameEn are not set, and an id
    // already present gets a new symbol.
    void Add(int id, const CString& code, const CString& name) {
        auto info = std::make_unique<SymbolInfo>();
        SetText(info->szCode, code);
        SetText(info->szName, name);
        SetText(info->szNameGB, name);
        dict.m_mapSymbols[id] = std::move(info);
    }
    // "key:code" of every result, in the map's order.
    std::vector<std::string> Search(const CString& text, bool* matched = nullptr) {
        // A multimap keeps equal keys in insertion order, so the returned strings also show the
        // order in which the search added its matches.
        std::multimap<int, std::unique_ptr<SymbolInfo>> results;
        const bool any = dict.SearchSymbols(text, results);
        if (matched)
            *matched = any;
        std::vector<std::string> out;
        for (const auto& [key, info] : results)
            out.push_back(std::to_string(key) + ":" + CStringToUtf8(CString(info->szCode)));
        return out;
    }
    CDict dict;
    int m_nLang = 0;
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(DictSearchTest, ResultsAreKeyedByTheCodeValueAndNoneIsLost) {
    // 0001 and 1 have the same numeric value and so share key 1, where a plain map would hold only
    // one of them; codes such as XAUUSD get key 0.
    Add(3, u"0001", u"一号");
    Add(1, u"1", u"壹号");
    Add(2, u"XAUUSD", u"现货黄金");
    Add(4, u"XAGUSD", u"现货白银");
    EXPECT_EQ(Search(u"1"), (Strings{"1:1", "1:0001"})); // equal keys in code-id order
    EXPECT_EQ(Search(u"usd"), (Strings{"0:XAUUSD", "0:XAGUSD"}));
    bool matched = true;
    EXPECT_TRUE(Search(u"", &matched).empty());
    EXPECT_FALSE(matched);
    // 现货黄金 gives x, h, h, j, while 现货白银 gives x, h, b, y and stays out.
    EXPECT_EQ(Search(u"xhhj"), (Strings{"0:XAUUSD"}));
    EXPECT_EQ(Search(u"现货"), (Strings{"0:XAUUSD", "0:XAGUSD"}));
    // A changed name is matched by its new initials.
    SetText(dict.m_mapSymbols[2]->szNameGB, CString(u"伦敦金"));
    EXPECT_TRUE(Search(u"xhhj").empty());
    EXPECT_EQ(Search(u"ldj"), (Strings{"0:XAUUSD"}));
}

// Pinyin initials and the names find a product in every interface language; the names' letters in either case, the
// English name as well as the shown one.
TEST_F(DictSearchTest, PinyinAndNamesInEveryLanguage) {
    Add(1, u"XAUUSD", u"现货黄金");
    SetText(dict.m_mapSymbols[1]->szNameEn, CString(u"Spot Gold"));
    Add(2, u"GBPUSD", u"Cable");
    const struct {
        const char16_t* text;
        Strings expected;
    } cases[] = {
        {u"xhhj", {"0:XAUUSD"}}, {u"Xhhj", {"0:XAUUSD"}}, {u"spot", {"0:XAUUSD"}},
        {u"GOLD", {"0:XAUUSD"}}, {u"cab", {"0:GBPUSD"}},  {u"黄金", {"0:XAUUSD"}},
    };
    // The symbols are not added again for each language, so the search has to work on names stored
    // before the switch.
    for (const int lang : {LANG_SIMPLIFIED_CHINESE, LANG_TRADITIONAL_CHINESE, LANG_ENGLISH}) {
        g_nLangType = lang;
        for (const auto& c : cases)
            EXPECT_EQ(Search(c.text), c.expected) << "language " << lang << ": " << CStringToUtf8(CString(c.text));
    }
}

// Texts that match no code text (punctuation, full-width letters, characters without a code page 936 form) are
// still found in the display names, and only there.
TEST_F(DictSearchTest, TextsOfNoClassAreLookedForInTheDisplayNames) {
    // The first three names hold text that their codes lack: USDJPY has no slash, so USD/ can only
    // match the name. XAU-1 is the reverse, with the hyphen in the code alone.
    Add(1, u"USDJPY", u"USD/JPY");
    Add(2, u"GOLD", u"Ｇ金");
    Add(3, u"KRW", u"한국");
    Add(4, u"XAU-1", u"黄金");
    const struct {
        const char16_t* text;
        Strings expected;
    } cases[] = {
        {u"USD/", {"0:USDJPY"}},
        {u"D/J", {"0:USDJPY"}},
        {u"Ｇ", {"0:GOLD"}},
        {u"한", {"0:KRW"}},
        {u"XAU-", {}}, // a code text holding the punctuation does not count
        {u"/X", {}},
    };
    for (const auto& c : cases) {
        bool matched = false;
        EXPECT_EQ(Search(c.text, &matched), c.expected) << CStringToUtf8(CString(c.text));
        EXPECT_EQ(matched, !c.expected.empty());
    }
}

TEST_F(DictSearchTest, AtMostFiftyResultsAndLaterPassesOnlyBelowFortyNine) {
    // Ids 100 to 159 carry A00 to A59, all with the initials hj, so both searches have 60
    // candidates and must stop at 50.
    for (int i = 0; i < 60; ++i) {
        CString code;
        code.Format(u"A%02d", i);
        Add(100 + i, code, u"黄金");
    }
    EXPECT_EQ(Search(u"a").size(), 50u);
    EXPECT_EQ(Search(u"hj").size(), 50u);
    // 49 code matches: the pinyin pass does not run.
    for (int i = 0; i < 60; ++i)
        dict.m_mapSymbols.erase(149 + i);
    // The loop erases ids 149 to 208, and those above 159 are absent, which makes their erase a
    // no-op. Ids 100 to 148 remain, hence 49.
    ASSERT_EQ(dict.m_mapSymbols.size(), 49u);
    Add(500, u"ZZZ", u"安全"); // its initials begin with a
    EXPECT_EQ(Search(u"a").size(), 49u);
    dict.m_mapSymbols.erase(148); // 48 code matches: the pinyin pass runs
    const Strings found = Search(u"a");
    EXPECT_EQ(found.size(), 49u);
    // The size is 49 before and after the removal, so it cannot tell the two cases apart; finding
    // ZZZ proves that the pinyin pass added the last result (48 + 1).
    EXPECT_NE(std::find(found.begin(), found.end(), "0:ZZZ"), found.end());
}

namespace {

template <std::size_t N> void PutText(char16_t (&field)[N], const std::u16string& text) {
    std::fill(std::begin(field), std::end(field), u'\0');
    std::copy_n(text.begin(), std::min(text.size(), N), field); // a full field keeps no terminator
}

wire::DictEntry Entry(int code, std::uint32_t typeWord, const std::u16string& text, const std::u16string& gb,
                      const std::u16string& big5 = u"", const std::u16string& en = u"") {
    wire::DictEntry e;
    e.nCodeId = code;
    e.dwTypeWord = typeWord;
    e.nDigits = 2;
    e.nClientMask = ~0ull;
    PutText(e.szCode, text);
    PutText(e.szNameGB, gb);
    PutText(e.szNameBig5, big5);
    PutText(e.szNameEn, en);
    return e;
}

std::string Utf8(const char16_t* text) {
    return CStringToUtf8(CString(text));
}

class DictFilingTest : public StoreTestBase {
protected:
    void SetUp() override {
        StoreTestBase::SetUp();
        m_nLang = g_nLangType;
        g_nLangType = LANG_SIMPLIFIED_CHINESE;
    }
    void TearDown() override {
        g_nLangType = m_nLang;
        StoreTestBase::TearDown();
    }
    // The block only points at the entries, which are destroyed when this helper returns, so
    // whatever the dictionary keeps must be its own copy.
    static void File(std::vector<wire::DictEntry> entries) {
        wire::DictBlock block;
        block.nCount = static_cast<std::int32_t>(entries.size());
        block.pEntries = entries.data();
        CData::GetInstance()->m_dict.OnRecvDict(&block);
    }
    static SymbolInfo Info(int code) {
        SymbolInfo info;
        EXPECT_TRUE(CData::GetInstance()->m_dict.GetCodeInfo(code, info)) << code;
        return info;
    }
    int m_nLang = 0;
};

} // namespace

// Each language uses its own name without trailing blanks, else the English name, else the code
// text; futures and options then add their date. In CLFM4, M and 4 give 2014/06, and the missing
// Traditional name gives CLFM4期貨2014/06. The 0x020302 row gets the date without the futures word.
// In AUX02500B5, 02500 is the strike 2500, B a February call and 5 the year 2015; N is the
// February put. Z gives month 00 but is still named a put.
TEST_F(DictFilingTest, ContractsAreNamedFromTheirCodes) {
    const struct {
        std::uint32_t typeWord;
        const char16_t* code;
        const char16_t* gb;
        const char16_t* big5;
        const char16_t* en;
        const char16_t* expectedGb;
        const char16_t* expectedBig5;
    } cases[] = {
        {0x020301, u"CLFM4", u"原油 ", u"", u"", u"原油期货2014/06", u"CLFM4期貨2014/06"},
        {0x020302, u"CLFA4", u"", u"原油", u"", u"CLFA42014/00", u"原油2014/00"}, // no month letter: month 00
        {0x030301, u"AUX02500B5", u"黄金", u"黃金", u"", u"黄金2500认购期权2015/02", u"黃金2500認購期權2015/02"},
        {0x030301, u"AUX02500N5", u"黄金", u"黃金", u"", u"黄金2500认沽期权2015/02", u"黃金2500認沽期權2015/02"},
        {0x030301, u"AUX02500Z5", u"黄金", u"黃金", u"", u"黄金2500认沽期权2015/00", u"黃金2500認沽期權2015/00"},
        {0x040301, u"EURUSD", u"", u"", u"Euro", u"Euro", u"Euro"},
        {0x040301, u"GBPUSD", u"英镑 \t", u"", u"Pound", u"英镑", u"Pound"},
    };
    // Incremented before use, so the rows get 101 to 107; the B5 and N5 options are the third and
    // fourth, hence 103 and 104 below.
    int code = 100;
    for (const auto& c : cases) {
        File({Entry(++code, c.typeWord, c.code, c.gb, c.big5, c.en)});
        const SymbolInfo info = Info(code);
        EXPECT_EQ(Utf8(info.szNameGB), Utf8(c.expectedGb)) << Utf8(c.code);
        EXPECT_EQ(Utf8(info.szNameBig5), Utf8(c.expectedBig5)) << Utf8(c.code);
        EXPECT_EQ(Utf8(info.szName), Utf8(c.expectedGb)) << Utf8(c.code); // the simplified interface shows it
    }
    OptionPair pair;
    // The date is packed with the year in the high 16 bits and the month in the low ones: 2015 *
    // 65536 + 2 = 132055042. Call and put came in separate blocks and are paired by product text,
    // date and strike.
    ASSERT_TRUE(CData::GetInstance()->m_dict.GetOptionPair(u"AUX", 2015 * 65536 + 2, 2500, pair));
    EXPECT_EQ(pair.nCall, 103);
    EXPECT_EQ(pair.nPut, 104);
}

TEST_F(DictFilingTest, EntriesJoinTheirCategoriesAndBlocksAnnounceThemselves) {
    NotifyWnd wnd;
    ASSERT_TRUE(wnd.Make());
    CDict& dict = CData::GetInstance()->m_dict;
    dict.AddWnd(wnd.m_hWnd);
    File({Entry(3, 0x040301, u"XAUUSD", u"现货黄金"), Entry(4, 0x040302, u"XAGUSD", u"现货白银")});
    // A block of two entries sends one set of three notices, not one set per entry; comparing the
    // whole list also fixes their order.
    EXPECT_EQ(wnd.Take(), (Notices{{26, 0}, {25, 0}, {27, 0}}));
    CFenLei& fenlei = CData::GetInstance()->m_fenlei;
    std::vector<int> codes;
    EXPECT_TRUE(fenlei.GetCategoryCodes(0x040301, codes));
    EXPECT_EQ(codes, std::vector<int>{3});
    codes.clear();
    // XAGUSD sorts before XAUUSD, so id 4 precedes id 3 although it was filed second.
    EXPECT_TRUE(fenlei.GetCategoryCodes(0x040000, codes)); // by market kind alone, in code-text order
    EXPECT_EQ(codes, (std::vector<int>{4, 3}));
    EXPECT_EQ(dict.GetBlockCounter(), 1);
    File({Entry(5, 0x040301, u"EURUSD", u"欧元")});
    EXPECT_EQ(dict.GetBlockCounter(), 2);
    CState::GetInstance()->m_nMarketState = NET_STATE_RECONNECTED; // a block after a reconnection is a first one
    File({Entry(6, 0x040301, u"GBPUSD", u"英镑")});
    EXPECT_EQ(dict.GetBlockCounter(), 1);
    // CState is a shared instance: a reconnected state left behind could make a later block count
    // as a first one.
    CState::GetInstance()->m_nMarketState = NET_STATE_NONE;
    // Expired symbols go to the past symbols only.
    std::vector<wire::DictEntry> past = {Entry(9, 0x040301, u"OLD", u"", u"", u"Old")};
    wire::DictBlock block{1, past.data()};
    dict.OnRecvPastDict(&block);
    EXPECT_FALSE(dict.HasCode(9));
    ASSERT_EQ(dict.m_mapPastSymbols.count(9), 1u);
    EXPECT_EQ(Utf8(dict.m_mapPastSymbols[9]->szNameGB), "Old");
    dict.Clear();
    EXPECT_FALSE(dict.HasCode(3));
    EXPECT_EQ(dict.GetBlockCounter(), 0);
}

TEST_F(DictFilingTest, CodeTextsAreFoundWithAndWithoutTheirSlash) {
    File({Entry(7, 0x040301, u"USD/JPY", u"美元日元"), Entry(8, 0x040301, u"XAU.USD", u"黄金")});
    CDict& dict = CData::GetInstance()->m_dict;
    for (const char16_t* text : {u"USD/JPY", u"USDJPY"}) {
        SymbolInfo info;
        ASSERT_TRUE(dict.FindByCodeText(text, info)) << Utf8(text);
        EXPECT_EQ(info.nCodeId, 7);
    }
    SymbolInfo info;
    // A dot in the filed code may be left out just like the slash.
    EXPECT_TRUE(dict.FindByCodeText(u"XAUUSD", info));
    EXPECT_EQ(info.nCodeId, 8);
    // USD begins one filed code and ends the other, so a part of a code text is not enough for a
    // match.
    EXPECT_FALSE(dict.FindByCodeText(u"USD", info));
}

TEST_F(DictFilingTest, SpreadGroupsKeepTheirEntriesWithinTheirGroup) {
    // Three groups of 612 bytes; the helper below writes just the 16-bit id at offset 0 and the
    // 16-bit count at offset 8 of a group.
    std::vector<std::uint8_t> notice(3 * 612, 0);
    auto group = [&](int g, std::uint16_t id, std::uint16_t count) {
        std::memcpy(&notice[static_cast<std::size_t>(g) * 612], &id, 2);
        std::memcpy(&notice[static_cast<std::size_t>(g) * 612 + 8], &count, 2);
    };
    group(0, 11, 2);
    group(1, 12, 60000); // a count past its group is cut to the 49 entries it can hold
    group(2, 11, 1);
    CDict& dict = CData::GetInstance()->m_dict;
    dict.OnSpreadInfo(notice.data());
    // Groups 0 and 2 share id 11, so the later count joins the first: 2 + 1 = 3, and index 2
    // reports 0.
    EXPECT_EQ(dict.GetSpreadEntryCount(0), 3);
    EXPECT_EQ(dict.GetSpreadEntryCount(1), 49);
    EXPECT_EQ(dict.GetSpreadEntryCount(2), 0);
}

// A block filed in any interface language (as after a login over the visitor's session) names its products in that
// language; the product-name mode 2 names them in English under every language.
TEST_F(DictFilingTest, EveryBlockNamesItsProductsInTheInterfaceLanguage) {
    CLangPublic* lang = CLangPublic::GetInstance();
    CConfig* config = CConfig::GetInstance();
    const int languageBefore = lang->m_nLangType;
    const int modeBefore = config->m_nNameMode;
    const struct {
        int language, mode;
        const char* shown;
    } cases[] = {
        {0, 0, "现货黄金"},  {1, 1, "現貨黃金"},  {2, 0, "Spot Gold"}, {2, 1, "Spot Gold"},
        {0, 2, "Spot Gold"}, {1, 2, "Spot Gold"}, {2, 2, "Spot Gold"},
    };
    // Every row files under a new id, 301 to 307, so Info cannot return a name left by an earlier
    // row.
    int code = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + ", mode " + std::to_string(c.mode));
        lang->m_nLangType = c.language;
        config->m_nNameMode = c.mode;
        File({Entry(++code, 0x040301, u"XAUUSD", u"现货黄金", u"現貨黃金", u"Spot Gold")});
        EXPECT_EQ(Utf8(Info(code).szName), c.shown);
        // Mode 2 overrides the language but mode 1 does not: language 2 with mode 1 still gives 2.
        EXPECT_EQ(ProductNameLanguage(), c.mode == 2 ? 2 : c.language);
    }
    lang->m_nLangType = LANG_NONE; // before a language is loaded: the Chinese names of the mode
    EXPECT_EQ(ProductNameLanguage(0), 0);
    EXPECT_EQ(ProductNameLanguage(1), 1);
    EXPECT_EQ(ProductNameLanguage(2), 2);
    lang->m_nLangType = languageBefore;
    config->m_nNameMode = modeBefore;
}
