/*
 * Pins down the text conversions between UTF-8, UTF-16 and code page 936, including how many
 * replacement characters bad input gives. The plain functions come first, then the Windows-style
 * calls with their length and buffer rules. The ANSI tests set no locale yet expect code page 936
 * bytes, while the last test changes the locale variables and checks GetACP, which reports other
 * pages too. Those variables belong to the whole process, so ScopedLocaleEnv restores them after
 * each row.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Encoding.h"

TEST(Encoding, Utf8RoundTripAndReplacement) {
    const std::u16string text = u"abc 错误报告 é 😀";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
    EXPECT_EQ(Utf16ToUtf8(u"é"), "\xC3\xA9");
    // One U+FFFD stands for the longest start of a valid sequence, or else for a single byte. E4
    // B8 begins a three-byte form and gives one; in ED A0 80 the A0 may not follow ED, so the
    // three bytes give one each. The byte that breaks a sequence is read again, so the x survives.
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},                                     // byte that never starts a sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // encoded surrogate
        {"\xE4\xB8", u"\uFFFD"},                           // cut at the end
        {"\xE4\xB8x", u"\uFFFDx"},                         // cut in the middle
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.in), c.out);
    // A lone surrogate becomes U+FFFD in UTF-8.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

TEST(Encoding, CodePage936RoundTrip) {
    const std::string bytes = Utf16ToAnsi(u"错误报告");
    EXPECT_EQ(bytes, "\xB4\xED\xCE\xF3\xB1\xA8\xB8\xE6");
    EXPECT_EQ(AnsiToUtf16(bytes), u"错误报告");
    const std::u16string mixed = u"黄金 T+D 延期交收，买入 1.5 手";
    EXPECT_EQ(AnsiToUtf16(Utf16ToAnsi(mixed)), mixed);
    EXPECT_EQ(AnsiToCString(CStringToAnsi(CString(mixed))), CString(mixed));
}

TEST(Encoding, CodePage936ReplacesWhatItCannotHold) {
    // A character outside the code page and a lone surrogate each become one '?'.
    EXPECT_EQ(Utf16ToAnsi(u"a😀b"), "a?b");
    EXPECT_EQ(Utf16ToAnsi(std::u16string(u"a") + char16_t(0xDC00) + u"错"), "a?\xB4\xED");
    // Invalid and truncated bytes become U+FFFD and the rest still converts.
    EXPECT_EQ(AnsiToUtf16("\xB4\xED\xFF"), u"错\uFFFD");
    EXPECT_EQ(AnsiToUtf16("\xB4"), u"\uFFFD");
    EXPECT_EQ(AnsiToUtf16("x\xB4\xED"), u"x错");
}

TEST(Encoding, WindowsConversionCalls) {
    char16_t wide[16] = {};
    // A length of -1 means zero-terminated input and counts the terminator; an output size of 0
    // only asks for the length needed.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xE9\x94\x99", -1, nullptr, 0), 2); // with the terminator
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xE9\x94\x99", -1, wide, 16), 2);
    EXPECT_EQ(std::u16string(wide), u"错");
    // With an explicit length no terminator is written, hence the count of 2 when the result is
    // read back.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xB4\xED\xCE\xF3", 4, wide, 16), 2);
    EXPECT_EQ(std::u16string(wide, 2), u"错误");
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, wide, 2), 0); // too small
    char narrow[16] = {};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"错", -1, nullptr, 0, nullptr, nullptr), 4);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"错", -1, narrow, 16, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(narrow), "\xE9\x94\x99");
    // Starts as TRUE so that the next call has to clear it.
    BOOL used = TRUE;
    EXPECT_EQ(WideCharToMultiByte(936, 0, u"错", 1, narrow, 16, nullptr, &used), 2);
    EXPECT_FALSE(used);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"😀", 2, narrow, 16, "*", &used), 1);
    EXPECT_EQ(narrow[0], '*');
    EXPECT_TRUE(used);
    EXPECT_EQ(WideCharToMultiByte(1251, 0, u"a", 1, narrow, 16, nullptr, nullptr), 0);
}

namespace {

// Sets the locale variables for one test and puts them back afterwards.
class ScopedLocaleEnv {
public:
    ScopedLocaleEnv(const char* lcAll, const char* lcCtype, const char* lang) {
        Save("LC_ALL", lcAll);
        Save("LC_CTYPE", lcCtype);
        Save("LANG", lang);
    }
    ~ScopedLocaleEnv() {
        for (auto& [name, value, had] : m_saved) {
            if (had)
                setenv(name.c_str(), value.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    void Save(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // Copied before the change, since setenv may invalidate the pointer from getenv; the flag
        // keeps an unset variable apart from an empty one.
        m_saved.push_back({name, old ? old : "", old != nullptr});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    struct Saved {
        std::string name;
        std::string value;
        bool had;
    };
    std::vector<Saved> m_saved;
};

} // namespace

// GetACP has to read the environment at each call, because one process goes through all rows. An
// empty LC_ALL counts as unset: that row falls through to LC_CTYPE and gives 950, whereas C.UTF-8
// in LC_ALL hides the Chinese LANG and gives 1252.
TEST(Encoding, GetACPFollowsTheUserLocale) {
    struct Case {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        UINT acp;
    } cases[] = {
        {nullptr, nullptr, "zh_CN.UTF-8", 936},    {nullptr, nullptr, "zh_SG.GBK", 936},
        {nullptr, nullptr, "zh_TW.UTF-8", 950},    {nullptr, nullptr, "zh_HK.UTF-8", 950},
        {nullptr, nullptr, "en_US.UTF-8", 1252},   {nullptr, nullptr, "de_DE.UTF-8", 1252},
        {nullptr, nullptr, nullptr, 1252},         {"zh_CN.UTF-8", nullptr, "en_US.UTF-8", 936}, // LC_ALL first
        {"", "zh_TW.UTF-8", "zh_CN.UTF-8", 950},                                                 // then LC_CTYPE
        {"C.UTF-8", nullptr, "zh_CN.UTF-8", 1252},
    };
    for (const Case& c : cases) {
        ScopedLocaleEnv env(c.lcAll, c.lcCtype, c.lang);
        EXPECT_EQ(GetACP(), c.acp) << (c.lang ? c.lang : "(none)");
    }
}
