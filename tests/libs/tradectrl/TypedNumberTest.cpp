#include <gtest/gtest.h>

#include "platform/Encoding.h"
#include "tradectrl/TypedNumber.h"

namespace {

// A box holds one whole number of its form or none: never the number a prefix of the text makes. The box forms are
// those of the trade windows: lots (2 decimals), a price of a 2-digit product, a whole range, and a signed box.
TEST(TypedNumberTest, ReadsOneWholeNumberOfTheBoxsForm) {
    constexpr bool kNone = false;
    struct Case {
        const char16_t* text;
        int decimals;
        bool signedBox;
        bool number;
        double value;
    } cases[] = {
        // What a trader types into any box: taken whole or refused, never cut short.
        {u"0.50.01", 2, false, kNone, 0},
        {u"2700.5.5", 2, false, kNone, 0},
        {u"1e2", 2, false, kNone, 0},
        {u"0x10", 2, false, kNone, 0},
        {u"0,5", 2, false, kNone, 0},
        {u"５", 2, false, kNone, 0}, // a full-width digit
        {u"0.５", 2, false, kNone, 0},
        {u" 0.5 ", 2, false, kNone, 0}, // a blank is no part of a figure, around it or inside
        {u"\t0.5", 2, false, kNone, 0},
        {u"0.5 ", 2, false, kNone, 0}, // a blank after it only, as a paste leaves it
        {u" 0.5", 2, false, kNone, 0},
        {u"-0.1", 2, false, kNone, 0}, // no sign where the box takes none
        {u"0.5abc", 2, false, kNone, 0},
        {u"", 2, false, kNone, 0},
        // The box's own form.
        {u"0.50", 2, false, true, 0.5},
        {u"10.20", 2, false, true, 10.2},
        {u"2650.125", 3, false, true, 2650.125},
        {u"0.125", 2, false, kNone, 0}, // more decimals than the box takes
        {u".5", 2, false, true, 0.5},
        {u"5.", 2, false, true, 5},
        {u"30", 0, false, true, 30},
        {u"1.5", 0, false, kNone, 0}, // a whole-number box takes no point
        {u"30.", 0, false, kNone, 0},
        {u"-3", 2, true, true, -3},
        {u"-0.1", 2, true, true, -0.1},
        // Never a number.
        {u"   ", 2, false, kNone, 0},
        {u".", 2, false, kNone, 0},
        {u"-", 2, true, kNone, 0},
        {u"1-2", 2, true, kNone, 0},
        {u"--1", 2, true, kNone, 0},
        {u"+1", 2, false, kNone, 0},
        {u"1..2", 2, false, kNone, 0},
        {u"1 2", 2, false, kNone, 0}, // a blank inside the number
        {u"0. 5", 2, false, kNone, 0},
        {u"1a", 2, false, kNone, 0},
        {u"inf", 2, false, kNone, 0},
        {u"nan", 2, false, kNone, 0},
        {u"1E5", 2, false, kNone, 0},
        {u"0X1A", 2, false, kNone, 0},
        {u"1\u00a0", 2, false, kNone, 0}, // a no-break space
        {u"0.5\n", 2, false, kNone, 0},
    };
    for (const Case& c : cases) {
        double value = -1;
        EXPECT_EQ(ReadTypedNumber(c.text, c.decimals, c.signedBox, &value), c.number)
            << "\"" << CStringToUtf8(CString(c.text)) << "\" with " << c.decimals << " decimals";
        EXPECT_DOUBLE_EQ(value, c.value) << CStringToUtf8(CString(c.text));
    }
}

// The filters' reading: a text in progress is 0, a whole number its value, a malformed text never its prefix.
TEST(TypedNumberTest, AnyDecimalsAndASignOrZero) {
    const std::pair<const char16_t*, double> cases[] = {
        {u"", 0},
        {u"-", 0},
        {u"1.", 1},
        {u"-2.125", -2.125},
        {u"0.50.01", 0},
        {u"1e2", 0},
        {u"2700.5.5", 0},
        {u" 7 ", 0}, // blanks: no number
        {u"0.1234567891", 0.1234567891},
        {u"1"
         u"00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         u"00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         u"00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
         0}, // beyond a double: no number
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(TypedNumberOrZero(text), value) << CStringToUtf8(CString(text));
}

} // namespace
