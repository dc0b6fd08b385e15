#include "core/PinyinInitials.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Encoding.h"

namespace {

std::string Gbk(const char16_t* text) {
    return CStringToAnsi(CString(text));
}

// The letter set of one character given as wide text.
std::string SetOf(const char16_t* ch) {
    const std::string bytes = Gbk(ch);
    int len = 0;
    const int index = PinyinSetIndexAt(bytes, 0, len);
    const char* set = GetPinyinLetterSet(index);
    return set ? set : "<none>";
}

} // namespace

TEST(PinyinInitialsTest, GbIndexCoversBothLevelsAndSkipsTheEmptyCellsOfRowD7) {
    EXPECT_EQ(GbIndexOfChar(0xB0A1), 0);
    EXPECT_EQ(GbIndexOfChar(0xD7F9), 3754); // last character of level 1
    EXPECT_EQ(GbIndexOfChar(0xD8A1), 3755); // first of level 2
    EXPECT_EQ(GbIndexOfChar(0xF7FE), PINYIN_HANZI_COUNT - 1);
    for (unsigned code : {0xAFFFu, 0xB0A0u, 0xB0FFu, 0xD7FAu, 0xD7FEu, 0xF8A1u, 0xA1A1u, 0x0041u})
        EXPECT_EQ(GbIndexOfChar(code), -1) << std::hex << code;
}

TEST(PinyinInitialsTest, GeneratedTablesFollowTheSetOrder) {
    using namespace pinyin_tables;
    ASSERT_GT(kHanziSetCount, 23);
    EXPECT_EQ(kSetCount, kHanziSetCount + 15);
    EXPECT_STREQ(kSets[0], "a");
    EXPECT_STREQ(kSets[kHanziSetCount - 1], "z");
    for (int i = 1; i < kHanziSetCount; ++i)
        EXPECT_LT(std::string(kSets[i - 1]), std::string(kSets[i])) << i;
    for (int d = 0; d < 10; ++d)
        EXPECT_EQ(std::string(kSets[kDigitBase + d]), std::string(1, static_cast<char>('0' + d)));
    EXPECT_STREQ(kSets[kStarIndex], "*");
    EXPECT_STREQ(kSets[kSpaceIndex], " ");
    EXPECT_STREQ(kSets[kSetCount - 3], "i");
    EXPECT_STREQ(kSets[kSetCount - 2], "u");
    EXPECT_STREQ(kSets[kSetCount - 1], "v");
    for (char c = 'a'; c <= 'z'; ++c)
        EXPECT_EQ(std::string(kSets[kLetterIndex[c - 'a']]), std::string(1, c));
    for (int i = 0; i < PINYIN_HANZI_COUNT; ++i)
        ASSERT_LT(kHanziSets[i], kHanziSetCount) << i;
    EXPECT_EQ(GetPinyinLetterSet(-1), nullptr);
    EXPECT_EQ(GetPinyinLetterSet(kSetCount), nullptr);
}

TEST(PinyinInitialsTest, KnownCharactersIncludingSeveralReadings) {
    const struct {
        const char16_t* ch;
        const char* set;
    } cases[] = {
        {u"阿", "ae"}, {u"黄", "h"},  {u"金", "j"},  {u"银", "y"},  {u"长", "cz"}, {u"单", "cds"},
        {u"行", "hx"}, {u"乐", "ly"}, {u"重", "cz"}, {u"藏", "cz"}, {u"座", "z"},  {u"A", "a"},
        {u"啊", "a"},  {u"和", "h"}, // readings in common use only: no e for 啊, no t for 重
        {u"q", "q"},   {u"Ｑ", "q"},  {u"7", "7"},   {u"７", "7"},  {u"*", "*"},   {u"＊", "*"},
        {u" ", " "},   {u"　", " "},  {u"/", "a"},   {u"i", "i"},   {u"v", "v"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetOf(c.ch), c.set) << CStringToUtf8(CString(c.ch));
    EXPECT_EQ(SetOf(u"（"), "<none>"); // a full-width punctuation mark has no set
}

TEST(PinyinInitialsTest, InitialsTakeTheFirstLetterOfEachSet) {
    EXPECT_EQ(GetPinyinInitials(u"黄金"), u"hj");
    EXPECT_EQ(GetPinyinInitials(u"长单"), u"cc");
    EXPECT_EQ(GetPinyinInitials(u"Au9999"), u"au9999");
    EXPECT_EQ(GetPinyinInitials(u"伦敦金 T+D"), u"ldj tad"); // "+" has the set "a"
    EXPECT_EQ(GetPinyinInitials(u""), u"");
    CString out;
    StorePinyinInitials(u"现货白银", out);
    EXPECT_EQ(out, u"xhby");
    // At most 512 bytes are read, never half a character.
    CString longText;
    for (int i = 0; i < 300; ++i)
        longText += u"金";
    EXPECT_EQ(GetPinyinInitials(longText).GetLength(), 256);
}

TEST(PinyinInitialsTest, NameMatchRules) {
    const struct {
        const char16_t* name;
        const char* typed;
        bool skip;
        bool match;
    } cases[] = {
        {u"现货黄金", "hj", true, true},  {u"现货黄金", "xhhj", true, true},
        {u"现货黄金", "jh", true, false}, {u"长江", "c", true, true},
        {u"长江", "z", true, true},       {u"长江", "zj", true, true},
        {u"单", "d", true, true},         {u"单", "s", true, true},
        {u"黄黄金", "hj", true, true},  // a broken run restarts on the same character
        {u"黄 金", "hj", true, true},   // spaces passed over when the typed text has none
        {u"黄 金", "hj", false, false}, // ... and are characters of their own otherwise
        {u"黄 金", "h j", false, true},   {u"黄　金", "h j", false, true}, // the ideographic space too
        {u"（黄金", "hj", true, false}, // a double-byte character without a set ends the walk
        {u"ＡＢ金", "abj", true, true},   {u"Au(T+D)", "au", true, true},
        {u"a/b", "aab", true, true}, // other ASCII counts as "a"
        {u"金", "jj", true, false},  // fewer characters than typed letters
        {u"金", "", true, false},         {u"白银9999", "by99", true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PinyinMatchName(Gbk(c.name), c.typed, c.skip), c.match)
            << CStringToUtf8(CString(c.name)) << " / " << c.typed;
    // A lead byte cut off at the end of the name ends the walk.
    EXPECT_FALSE(PinyinMatchName(std::string("a\xBB", 2), "ah", true));
}
