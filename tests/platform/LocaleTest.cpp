/*
 * Checks that number parsing and formatting give the same results whatever locale the process runs
 * in. The first three tests cover the parsers: leading blanks, trailing text, clamping and end
 * pointers. The last two switch the process to German, so LocaleGuard must be built before
 * EnsureGermanLocale, which leaves that locale active when it succeeds.
 */
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "platform/Locale.h"
#include "platform/String.h"

TEST(Locale, WideParsersReadTheLeadingNumber) {
    struct Case {
        const char16_t* text;
        int i;
        double d;
    } cases[] = {
        {u"12", 12, 12.0},
        {u"12abc", 12, 12.0},
        {u"  \t-7x", -7, -7.0},
        {u"+3", 3, 3.0},
        {u"1.5", 1, 1.5},
        {u"1,5", 1, 1.0},
        {u"-0.25e2z", 0, -25.0},
        {u"abc", 0, 0.0},
        {u"", 0, 0.0},
        {u"1.5中", 1, 1.5},
        {u"99999999999", std::numeric_limits<int>::max(), 99999999999.0},
        {u"-99999999999", std::numeric_limits<int>::min(), -99999999999.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(_wtoi(c.text), c.i) << CString(c.text).GetLength();
        EXPECT_EQ(_ttoi(c.text), c.i);
        EXPECT_DOUBLE_EQ(_wtof(c.text), c.d);
        EXPECT_DOUBLE_EQ(_ttof(c.text), c.d);
    }
    // A null pointer counts as text without a number and gives zero.
    EXPECT_EQ(_wtoi(nullptr), 0);
    EXPECT_EQ(_wtof(nullptr), 0.0);
    // Nine thousand million does not fit in 32 bits, so a result that passed through int would
    // come back changed.
    EXPECT_EQ(_wtoi64(u"9000000000x"), 9000000000LL);
    EXPECT_EQ(_ttoi64(u"-9000000000"), -9000000000LL);
    EXPECT_TRUE(std::isinf(_wtof(u"1e999")));
}

TEST(Locale, EndPointerParsers) {
    const char16_t* text = u" 2.5kg";
    char16_t* end = nullptr;
    EXPECT_DOUBLE_EQ(_tcstod(text, &end), 2.5);
    // The skipped blank counts too: one blank plus "2.5" puts the end pointer 4 units in.
    EXPECT_EQ(end - text, 4);
    const char16_t* hex = u"ff;";
    EXPECT_EQ(_tcstol(hex, &end, 16), 255);
    EXPECT_EQ(end - hex, 2);
    const char16_t* none = u"x1";
    EXPECT_EQ(_tcstol(none, &end, 10), 0);
    // Without a digit the end pointer goes back to the start, which is how a caller tells "no
    // number" from a real 0.
    EXPECT_EQ(end, none);
    EXPECT_EQ(_tcstoul(u"4294967295", nullptr, 10), 4294967295UL);
    // The clamp is at the 32-bit maximum, even where unsigned long has 64 bits.
    EXPECT_EQ(_tcstoul(u"99999999999", nullptr, 10), 4294967295UL);
}

TEST(Locale, NarrowParsers) {
    EXPECT_DOUBLE_EQ(AnsiAtof("3.25 lots"), 3.25);
    EXPECT_DOUBLE_EQ(AnsiAtof("x"), 0.0);
    EXPECT_DOUBLE_EQ(AnsiAtof(nullptr), 0.0);
    EXPECT_EQ(AnsiAtoi("12abc"), 12);
    EXPECT_EQ(AnsiAtoi("-5000000000"), std::numeric_limits<int>::min());
    EXPECT_EQ(AnsiAtoi64("-5000000000"), -5000000000LL);
}

namespace {

// Makes the de_DE.UTF-8 locale available, generating it when the system lacks it.
bool EnsureGermanLocale() {
    if (std::setlocale(LC_ALL, "de_DE.UTF-8"))
        return true;
    // localedef may report warnings with a non-zero status and still produce the locale: try it either way.
    [[maybe_unused]] int status = std::system("localedef -i de_DE -f UTF-8 de_DE.UTF-8 >/dev/null 2>&1");
    return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

// Restores the process locale and one environment variable at the end of a test.
class LocaleGuard {
public:
    // A null locale argument only queries. The name is copied because a later setlocale call may
    // overwrite the returned text.
    LocaleGuard() : m_saved(std::setlocale(LC_ALL, nullptr)) {
        const char* v = std::getenv("LC_ALL");
        // Kept apart from the value, so that a variable that was unset is removed again and not
        // left as an empty one.
        m_hadEnv = v != nullptr;
        m_env = v ? v : "";
    }
    ~LocaleGuard() {
        std::setlocale(LC_ALL, m_saved.c_str());
        if (m_hadEnv)
            setenv("LC_ALL", m_env.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::string m_saved;
    std::string m_env;
    bool m_hadEnv = false;
};

} // namespace

TEST(Locale, DecimalCommaLocaleChangesNoNumber) {
    LocaleGuard guard;
    if (!EnsureGermanLocale())
        GTEST_SKIP() << "de_DE.UTF-8 is not available and cannot be generated here";
    // The C library now writes a decimal comma...
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // ...but the program's formatting and parsing do not.
    CString s;
    s.Format(u"%.2f", 1.5);
    EXPECT_EQ(s, u"1.50");
    s.Format(u"%g|%e|%f", 0.5, 2.5, 1234.5);
    EXPECT_EQ(s, u"0.5|2.500000e+00|1234.500000");
    EXPECT_DOUBLE_EQ(_wtof(u"1.5"), 1.5);
    EXPECT_DOUBLE_EQ(_ttof(u"1.5"), 1.5);
    EXPECT_DOUBLE_EQ(AnsiAtof("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(_tcstod(u"1.5", nullptr), 1.5);
    // The comma still ends the number under the German locale, so 1,5 reads as 1.
    EXPECT_DOUBLE_EQ(_wtof(u"1,5"), 1.0);
}

TEST(Locale, UserDefaultLocaleKeepsNumericC) {
    LocaleGuard guard;
    if (!EnsureGermanLocale())
        GTEST_SKIP() << "de_DE.UTF-8 is not available and cannot be generated here";
    // EnsureGermanLocale left German active. Going back to "C" makes the checks below depend on
    // what SetUserDefaultLocale does.
    std::setlocale(LC_ALL, "C");
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_TRUE(SetUserDefaultLocale());
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
    // Character handling follows the user's locale while the numeric category stays behind.
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "de_DE.UTF-8");
    // An unknown user locale: the call says so, and numbers still stay "C".
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    EXPECT_FALSE(SetUserDefaultLocale());
    EXPECT_STREQ(std::localeconv()->decimal_point, ".");
}
