#include "marketdata/Dict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/LangPublic.h"
#include "platform/Encoding.h"
#include "platform/String.h"

namespace {

template <std::size_t N> void SetText(char16_t (&field)[N], const CString& text) {
    std::fill(std::begin(field), std::end(field), u'\0');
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
    void Add(int id, const CString& code, const CString& name) {
        auto info = std::make_unique<SymbolInfo>();
        SetText(info->szCode, code);
        SetText(info->szName, name);
        SetText(info->szNameGB, name);
        dict.m_mapSymbols[id] = std::move(info);
    }
    // "key:code" of every result, in the map's order.
    std::vector<std::string> Search(const CString& text, bool* matched = nullptr) {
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
    Add(3, u"0001", u"一号");
    Add(1, u"1", u"壹号");
    Add(2, u"XAUUSD", u"现货黄金");
    Add(4, u"XAGUSD", u"现货白银");
    EXPECT_EQ(Search(u"1"), (Strings{"1:1", "1:0001"})); // equal keys in code-id order
    EXPECT_EQ(Search(u"usd"), (Strings{"0:XAUUSD", "0:XAGUSD"}));
    bool matched = true;
    EXPECT_TRUE(Search(u"", &matched).empty());
    EXPECT_FALSE(matched);
    EXPECT_EQ(Search(u"xhhj"), (Strings{"0:XAUUSD"}));
    EXPECT_EQ(Search(u"现货"), (Strings{"0:XAUUSD", "0:XAGUSD"}));
    // A changed name is matched by its new initials.
    SetText(dict.m_mapSymbols[2]->szNameGB, CString(u"伦敦金"));
    EXPECT_TRUE(Search(u"xhhj").empty());
    EXPECT_EQ(Search(u"ldj"), (Strings{"0:XAUUSD"}));
}

// Texts that match no code text (punctuation, full-width letters, characters without a code page 936 form) are
// still found in the display names, and only there.
TEST_F(DictSearchTest, TextsOfNoClassAreLookedForInTheDisplayNames) {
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
    ASSERT_EQ(dict.m_mapSymbols.size(), 49u);
    Add(500, u"ZZZ", u"安全"); // its initials begin with a
    EXPECT_EQ(Search(u"a").size(), 49u);
    dict.m_mapSymbols.erase(148); // 48 code matches: the pinyin pass runs
    const Strings found = Search(u"a");
    EXPECT_EQ(found.size(), 49u);
    EXPECT_NE(std::find(found.begin(), found.end(), "0:ZZZ"), found.end());
}
