/*
 * Pins the behaviour of CString and of the number texts built beside it. The string tests cover
 * clamped indexes, editing with parts of the string itself, tokens and direct buffer access. The
 * format tests cover the wide printf dialect and what a mismatched argument prints. The last two
 * tests compare FixedPointText and RoundedAsPrinted with CString::Format and with the standard
 * library, so that the same value is shown and rounded alike whichever way it is printed.
 */
#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "platform/FixedText.h"
#include "platform/String.h"

namespace {

// Despite its name this does not encode UTF-8: a unit outside ASCII becomes '#', and a surrogate
// pair becomes two. That is enough for failure messages and for comparing number texts.
std::string U8(const CString& s) {
    std::string out;
    for (char16_t c : s.str())
        out.push_back(c < 0x80 ? static_cast<char>(c) : '#');
    return out;
}

} // namespace

TEST(String, ConstructsFromWideAndUtf8Text) {
    EXPECT_EQ(CString(u"abc"), CString("abc"));
    EXPECT_EQ(CString("错误"), CString(u"错误"));
    EXPECT_EQ(CString(u"abcdef", 3), u"abc");
    EXPECT_EQ(CString("abcdef", 2), u"ab");
    EXPECT_EQ(CString(u'x', 3), u"xxx");
    EXPECT_EQ(CString(static_cast<const char16_t*>(nullptr)), u"");
    EXPECT_EQ(CString(static_cast<const char*>(nullptr)).GetLength(), 0);
    // Invalid UTF-8 becomes a replacement character, never a failure.
    EXPECT_EQ(CString("a\xFF"
                      "b"),
              CString(u"a\uFFFDb"));
}

// Indexes and counts outside the text are clamped and do not fail. A negative start for Mid
// becomes 0 while the count stays, so Mid(-3, 2) gives "He".
TEST(String, ExtractsWithClampedIndexes) {
    CString s(u"Hello, World");
    EXPECT_EQ(s.Left(5), u"Hello");
    EXPECT_EQ(s.Left(100), s);
    EXPECT_EQ(s.Left(-1), u"");
    EXPECT_EQ(s.Right(5), u"World");
    EXPECT_EQ(s.Right(100), s);
    EXPECT_EQ(s.Mid(7), u"World");
    EXPECT_EQ(s.Mid(7, 2), u"Wo");
    EXPECT_EQ(s.Mid(50), u"");
    EXPECT_EQ(s.Mid(-3, 2), u"He");
    EXPECT_EQ(s.GetAt(0), u'H');
    EXPECT_EQ(s[4], u'o');
    // Reading past the end gives a zero character.
    EXPECT_EQ(s.GetAt(99), 0);
    EXPECT_EQ(s.SpanIncluding(u"Hel"), u"Hell");
    EXPECT_EQ(s.SpanExcluding(u",!"), u"Hello");
}

TEST(String, FindsCharactersAndSubstrings) {
    CString s(u"a,b,,c");
    EXPECT_EQ(s.Find(u','), 1);
    EXPECT_EQ(s.Find(u',', 2), 3);
    EXPECT_EQ(s.Find(u',', 99), -1);
    EXPECT_EQ(s.Find(u",,"), 3);
    EXPECT_EQ(s.Find(u"c", 5), 5);
    EXPECT_EQ(s.Find(u"zz"), -1);
    EXPECT_EQ(s.ReverseFind(u','), 4);
    EXPECT_EQ(s.ReverseFind(u'z'), -1);
    // The result is the earliest position in the text, not that of the first character in the set:
    // 'b' at 2 comes before 'c' at 5.
    EXPECT_EQ(s.FindOneOf(u"cb"), 2);
    EXPECT_EQ(s.FindOneOf(u""), -1);
}

// Replace and Remove return how many places changed, Insert and Delete the new length. In the
// trace, "aXbc" has 4 units, "aXbcYZ" 6, and deleting the X leaves 5.
TEST(String, EditsAndCounts) {
    CString s(u"a-b-c");
    EXPECT_EQ(s.Replace(u'-', u'+'), 2);
    EXPECT_EQ(s, u"a+b+c");
    EXPECT_EQ(s.Replace(u"+", u"--"), 2);
    EXPECT_EQ(s, u"a--b--c");
    // Empty search text matches nothing; taken as a match at each position it would have no
    // sensible end.
    EXPECT_EQ(s.Replace(u"", u"x"), 0);
    EXPECT_EQ(s.Remove(u'-'), 4);
    EXPECT_EQ(s, u"abc");
    EXPECT_EQ(s.Insert(1, u'X'), 4);
    // An index past the end appends.
    EXPECT_EQ(s.Insert(99, u"YZ"), 6);
    EXPECT_EQ(s, u"aXbcYZ");
    EXPECT_EQ(s.Delete(1), 5);
    EXPECT_EQ(s.Delete(3, 99), 3);
    EXPECT_EQ(s, u"abc");
    // Replacing with text taken from the string itself.
    CString t(u"aaa");
    // The replacement is the string being changed, so its text from before the call must be used:
    // three letters, each turned into "aaa", make nine.
    EXPECT_EQ(t.Replace(t.Left(1), t), 3);
    EXPECT_EQ(t, u"aaaaaaaaa");
    // Assigning and appending a part of the string itself.
    CString u(u"0123456789");
    // The source pointer lies inside the string's own buffer, so the characters have to be read
    // before that buffer is overwritten or released.
    u = u.GetString() + 5;
    EXPECT_EQ(u, u"56789");
    // Position 3 of "56789" is "89", which gives "5678989" before "xy" is added.
    u.Append(u.GetString() + 3);
    u.Append(u"xyz", 2);
    EXPECT_EQ(u, u"5678989xy");
}

// The default set of blanks includes the ideographic space U+3000 besides blank, tab and line
// ends. Text made up of blanks alone becomes empty from either side.
TEST(String, TrimsCasesAndReverses) {
    struct Case {
        const char16_t* in;
        const char16_t* trimmed;
        const char16_t* left;
        const char16_t* right;
    } cases[] = {
        {u"  ab c \t\r\n", u"ab c", u"ab c \t\r\n", u"  ab c"},
        {u"", u"", u"", u""},
        {u" \t ", u"", u"", u""},
        {u"\u3000全角\u3000", u"全角", u"全角\u3000", u"\u3000全角"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CString(c.in).Trim(), c.trimmed);
        EXPECT_EQ(CString(c.in).TrimLeft(), c.left);
        EXPECT_EQ(CString(c.in).TrimRight(), c.right);
    }
    EXPECT_EQ(CString(u"xxabxx").Trim(u'x'), u"ab");
    // The characters form a set, so nested quotes of both kinds go, in whatever order they stand.
    EXPECT_EQ(CString(u"\"'ab'\"").Trim(u"\"'"), u"ab");
    EXPECT_EQ(CString(u"0012300").TrimLeft(u'0'), u"12300");
    EXPECT_EQ(CString(u"0012300").TrimRight(u"0"), u"00123");
    EXPECT_EQ(CString(u"aBc ÄÖ").MakeUpper(), u"ABC ÄÖ");
    // Lower case reaches beyond ASCII: the umlauts change too.
    EXPECT_EQ(CString(u"aBc ÄÖ").MakeLower(), u"abc äö");
    // The emoji is a surrogate pair. Reversing unit by unit would swap its halves and leave
    // invalid UTF-16, so the pair has to keep its order.
    EXPECT_EQ(CString(u"ab😀c").MakeReverse(), u"c😀ba");
}

TEST(String, ComparesOrdinallyAndWithoutCase) {
    EXPECT_EQ(CString(u"abc").Compare(u"abc"), 0);
    EXPECT_LT(CString(u"abc").Compare(u"abd"), 0);
    EXPECT_GT(CString(u"abc").Compare(u"ab"), 0);
    // Ordinal order compares code units, and 'B' (0x42) comes before 'a' (0x61). Without case the
    // order turns round, as the check with CompareNoCase shows.
    EXPECT_LT(CString(u"B").Compare(u"a"), 0);
    EXPECT_EQ(CString(u"ABC").CompareNoCase(u"abc"), 0);
    EXPECT_GT(CString(u"B").CompareNoCase(u"a"), 0);
    EXPECT_TRUE(CString(u"a") < CString(u"b"));
    EXPECT_TRUE(u"a" != CString(u"b"));
    EXPECT_TRUE(CString(u"a") == u"a");
}

TEST(String, TokenizesSkippingEmptyFields) {
    CString s(u",a,,bc;d,");
    // Tokenize keeps its place in pos and sets it to -1 when no token is left. The loop tests pos
    // after the call, so "d" is still collected although just a delimiter follows it.
    int pos = 0;
    std::vector<std::u16string> tokens;
    for (CString t = s.Tokenize(u",;", pos); pos != -1; t = s.Tokenize(u",;", pos))
        tokens.push_back(t.str());
    EXPECT_EQ(tokens, (std::vector<std::u16string>{u"a", u"bc", u"d"}));
    // No delimiters: the rest is one token, then the loop ends.
    pos = 1;
    EXPECT_EQ(s.Tokenize(u"", pos), u"a,,bc;d,");
    s.Tokenize(u"", pos);
    EXPECT_EQ(pos, -1);
}

TEST(String, ConcatenatesAndHashes) {
    CString a(u"ab");
    CString b = a + u"c" + u'd' + CString(u"e");
    EXPECT_EQ(b, u"abcde");
    EXPECT_EQ(u"x" + a, u"xab");
    EXPECT_EQ(u'x' + a, u"xab");
    a += u"!";
    a += u'?';
    // Narrow text is decoded as UTF-8 when appended, as in the constructor.
    a += "é";
    EXPECT_EQ(a, u"ab!?é");
    std::unordered_map<CString, int> map;
    map[CString(u"k")] = 1;
    // Keys with equal text must have equal hashes, whether they were built from wide or narrow
    // literals.
    EXPECT_EQ(map.count(CString("k")), 1u);
    const char16_t* p = b;
    EXPECT_EQ(std::u16string(p), u"abcde");
}

TEST(String, GetBufferAndReleaseBuffer) {
    CString s(u"abc");
    char16_t* p = s.GetBuffer(10);
    p[0] = u'x';
    p[1] = u'y';
    // ReleaseBuffer without a length measures up to the first zero, so the writer has to put one
    // there.
    p[2] = 0;
    s.ReleaseBuffer();
    EXPECT_EQ(s, u"xy");
    p = s.GetBuffer(5);
    p[0] = u'1';
    p[1] = u'2';
    p[2] = u'3';
    p[3] = u'4';
    // With a length given no zero is needed, and the '4' written behind it is dropped.
    s.ReleaseBuffer(3);
    EXPECT_EQ(s, u"123");
    EXPECT_EQ(s.GetLength(), 3);
}

TEST(StringFormat, CoversTheWideDialect) {
    CString cs(u"Tx");
    std::string narrow = "nar";
    struct Case {
        std::u16string expected;
        CString actual;
    };
    // Takes arguments by reference to keep their exact types, so literals arrive as arrays and
    // Format sees what a direct call would pass.
    auto F = [](const char16_t* fmt, const auto&... args) {
        CString s;
        s.Format(fmt, args...);
        return s;
    };
    // The argument's type and the conversion together decide the output. A 32-bit 0xFFFFFFFF
    // prints as -1 with %d, while a 64-bit value keeps its full width. With %hd the value is cut
    // to 16 bits: 70000 - 65536 = 4464, and 0xFFFF becomes -1. %s takes wide text and %S narrow
    // UTF-8, a '*' takes its width or precision from the arguments, %p prints 16 upper-case hex
    // digits, and an unknown conversion such as %y is copied as it stands.
    const Case cases[] = {
        {u"42", F(u"%d", 42)},
        {u"-42", F(u"%i", -42)},
        {u"  42|42  |00042", F(u"%4d|%-4d|%05d", 42, 42, 42)},
        {u"+5 5", F(u"%+d% d", 5, 5)},
        {u"007", F(u"%.3d", 7)},
        {u"4294967295", F(u"%u", 0xFFFFFFFFu)},
        {u"4294967295", F(u"%u", -1)},
        {u"-1", F(u"%d", 0xFFFFFFFFu)},
        {u"ff FF 0xff 17", F(u"%x %X %#x %o", 255, 255, 255, 15)},
        {u"ffffffff", F(u"%x", -1)},
        {u"9223372036854775807", F(u"%I64d", 9223372036854775807LL)},
        {u"18446744073709551615", F(u"%I64u", 18446744073709551615ULL)},
        {u"-9000000000", F(u"%lld", -9000000000LL)},
        {u"-7 7", F(u"%ld %lu", -7, 7u)},
        {u"12345678901", F(u"%d", 12345678901LL)}, // a 64-bit value is never cut
        {u"4464 -1 255", F(u"%hd %hd %hhu", 70000, 0xFFFF, -1)},
        {u"A", F(u"%c", u'A')},
        {u"中", F(u"%c", u'中')},
        {u"1.500000", F(u"%f", 1.5)},
        {u"1.50", F(u"%.2f", 1.5)},
        {u"  1.5", F(u"%5.1f", 1.5)},
        {u"-001.5", F(u"%06.1f", -1.5)},
        {u"2", F(u"%.0f", 1.5)},
        {u"3.", F(u"%#.0f", 3.0)},
        {u"1.234560e+03", F(u"%e", 1234.56)},
        {u"1.23E+03", F(u"%.2E", 1234.56)},
        {u"1234.56", F(u"%g", 1234.56)},
        {u"1e+06", F(u"%g", 1000000.0)},
        {u"0.0001", F(u"%g", 0.0001)},
        {u"1e-05", F(u"%g", 0.00001)},
        {u"1.00000", F(u"%#g", 1.0)},
        {u"0.333", F(u"%.3g", 1.0 / 3)},
        {u"inf -inf", F(u"%f %f", 1.0 / 0.0, -1.0 / 0.0)},
        {u"1.25", F(u"%.2f", 1.25f)},
        {u"Tx wide 文字", F(u"%s %s %s", cs, u"wide", std::u16string(u"文字"))},
        {u"nar 文字 lit", F(u"%S %S %S", narrow, "文字", "lit")},
        {u"Tx|nar", F(u"%ls|%hs", cs, "nar")},
        {u"  Tx|Tx  |T", F(u"%4s|%-4s|%.1s", cs, cs, cs)},
        {u"(null)", F(u"%s", static_cast<const char16_t*>(nullptr))},
        {u"   42|42   ", F(u"%*d|%-*d", 5, 42, 5, 42)},
        {u"3.14", F(u"%.*f", 2, 3.14159)},
        {u"100%", F(u"%d%%", 100)},
        {u"0000000000000000 00000000000000FF", F(u"%p %p", nullptr, reinterpret_cast<const int*>(0xFF))},
        {u"no args", F(u"no args")},
        {u"%y", F(u"%y", 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual.str(), c.expected) << U8(CString(c.expected));
}

// A conversion whose argument has the wrong kind or is missing prints one '?' in its place, and
// the text around it is still written. This covers a bad '*' width too, where the number that
// follows is not printed.
TEST(StringFormat, MismatchedArgumentsShowAQuestionMark) {
    struct Bogus {
        int a;
    };
    auto F = [](const char16_t* fmt, const auto&... args) {
        CString s;
        s.Format(fmt, args...);
        return s;
    };
    const std::pair<std::u16string, CString> cases[] = {
        {u"[?]", F(u"[%s]", 42)},               // number for wide text
        {u"[?]", F(u"[%d]", u"text")},          // text for a number
        {u"[?]", F(u"[%f]", 3)},                // integer for a float
        {u"[?]", F(u"[%d]", 2.5)},              // float for an integer
        {u"[?]", F(u"[%s]", "narrow")},         // narrow text for %s
        {u"[?]", F(u"[%S]", CString(u"wide"))}, // wide text for %S
        {u"[?] [?]", F(u"[%d] [%s]")},          // missing arguments
        {u"[1] [?]", F(u"[%d] [%d]", 1)},       // one missing
        {u"[?]", F(u"[%d]", Bogus{1})},         // unsupported type
        {u"[?]", F(u"[%*d]", u"w", 5)},         // bad '*' width
        {u"[1]", F(u"[%d]", 1, 2, 3)},          // extra arguments are ignored
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second.str(), c.first) << U8(CString(c.first));
}

TEST(StringFormat, AppendFormatKeepsTheText) {
    CString s(u"a");
    s.AppendFormat(u"%d", 1);
    // The string is both target and argument. It must be read as "a1" before anything is added to
    // it, which gives "a1-a1".
    s.AppendFormat(u"-%s", s);
    EXPECT_EQ(s, u"a1-a1");
    s.Format(u"%d", 2);
    EXPECT_EQ(s, u"2");
    // A fixed buffer is read only up to its zero, or its end.
    char16_t buf[4] = {u'a', u'b', u'c', u'd'};
    s.Format(u"%s", buf);
    EXPECT_EQ(s, u"abcd");
}

TEST(StringFormat, FormatsItselfSafely) {
    CString s(u"abcdefghijklmnopqrstuvwxyz");
    // Both arguments refer to the text that Format is about to replace, one of them by raw
    // pointer, so the result has to be complete before the old buffer goes.
    s.Format(u"%s|%s", s, s.GetString());
    EXPECT_EQ(s, u"abcdefghijklmnopqrstuvwxyz|abcdefghijklmnopqrstuvwxyz");
}

// The number texts drawn on every quote skip the format parser: they must print what the format prints.
TEST(FixedPointText, PrintsWhatTheFormatPrints) {
    // Chosen for rounding and sign. 1.005 is stored slightly below its decimal value and prints as
    // 1.00 at two decimals, 0.125 is an exact tie, and -1e-9 becomes a negative zero at few
    // decimals. The float literals carry their float error into the double.
    const double values[] = {0.0,     -0.0,     1.005,   2.675,    0.125,       -0.125,     1999.995, 24.5f,
                             1.085f,  -3.14159, 1e-9,    -1e-9,    123456789.0, 9.0e15,     1e300,    -1e300,
                             0.5,     1.5,      2.5,     150.2f,   std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double v : values)
        for (int digits = 0; digits <= 10; ++digits) {
            CString format;
            // Builds the format itself: with digits 2 the text becomes "%.2f".
            format.Format(u"%%.%df", digits);
            CString expected;
            expected.Format(format.GetString(), v);
            EXPECT_EQ(U8(FixedPointText(v, digits)), U8(expected)) << v << " at " << digits;
        }
    // Out-of-range digit counts are clamped, never read as a huge precision.
    EXPECT_EQ(U8(FixedPointText(1.5, -3)), "2");
    // 99 is cut to 64 decimals, here one 5 and 63 zeros.
    EXPECT_EQ(U8(FixedPointText(0.5, 99)), "0." + std::string(1, '5') + std::string(63, '0'));
}

// The text and the rounding are computed from the value's binary form; the library's conversions are the reference
// over values of every size, decimals 0 to 24 (past the exact integer range too), exact ties and their neighbours.
TEST(FixedPointText, AgreesWithTheLibraryConversionsOverValuesOfEverySize) {
    // The fixed seed makes the generator repeat the same sequence on every run, so a failure can
    // be reproduced.
    std::mt19937_64 random(20261215);
    std::vector<double> values;
    for (int i = 0; i < 4000; ++i) {
        const double mantissa = std::uniform_real_distribution<double>(1.0, 10.0)(random);
        const int exponent = std::uniform_int_distribution<int>(-25, 22)(random);
        values.push_back((i % 2 ? -1 : 1) * mantissa * std::pow(10.0, exponent));
    }
    for (int k = 0; k < 200; ++k) { // exact binary ties at a few decimals, and the doubles on either side
        // An odd number of eighths ends in a 5 at the third decimal (0.125, 0.375, 0.625, 0.875)
        // and is exact in binary, so it is a true tie at two decimals. Its neighbours must round
        // down and up instead.
        const double tie = (2 * k + 1) / 8.0;
        values.insert(values.end(), {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e9), -tie});
    }
    // The ends of the range: both zeros, the smallest subnormal, the smallest normal and the
    // largest double. 9007199254740993 is 2^53 + 1 and cannot be held exactly, and 1.8e19 lies
    // just below 2^64.
    values.insert(values.end(), {0.0, -0.0, 5e-324, 1e-310, 2.2250738585072014e-308, 1.7976931348623157e308,
                                 9007199254740993.0, 1e19, 1.8e19});
    for (double v : values)
        for (int digits = 0; digits <= 24; ++digits) {
            // The longest text comes from the largest double: 309 integer digits, a point and 24
            // decimals, 334 characters, or 335 with a sign.
            char text[400];
            const auto written = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, digits);
            ASSERT_EQ(written.ec, std::errc());
            const std::string expected(text, written.ptr);
            ASSERT_EQ(U8(FixedPointText(v, digits)), expected) << v << " at " << digits;
            double parsed = 0;
            std::from_chars(text, written.ptr, parsed);
            // RoundedAsPrinted must give the very double that reading the printed text back gives,
            // so a comparison made with it agrees with what is displayed.
            ASSERT_EQ(RoundedAsPrinted(v, digits), parsed) << v << " at " << digits;
            // Equality treats 0.0 and -0.0 as the same, so the sign is checked separately: a tiny
            // negative value printed as -0.00 must stay negative.
            ASSERT_EQ(std::signbit(RoundedAsPrinted(v, digits)), std::signbit(parsed)) << v << " at " << digits;
        }
    // A NaN is unequal even to itself, so it needs isnan. Infinity passes through unrounded.
    EXPECT_TRUE(std::isnan(RoundedAsPrinted(std::nan(""), 2)));
    EXPECT_EQ(RoundedAsPrinted(-HUGE_VAL, 2), -HUGE_VAL);
}
