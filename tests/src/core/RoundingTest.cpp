#include "core/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(RoundingTest, RoundByFormatRoundsTheSingleValueByItsDecimalDigits) {
    struct Case {
        int digits;
        float value;
        float expected;
    };
    const Case cases[] = {
        {2, 1.005f, 1.00f},         // the single value nearest 1.005 lies just below it
        {2, 1.195f, 1.20f},         // ... and this one just above
        {2, 12345.678f, 12345.68f}, // seven significant digits come back
        {0, 0.5f, 0.0f},            // exact halves follow the fixed-point formatting: to even
        {0, 1.5f, 2.0f},
        {0, 2.5f, 2.0f},
        {2, 0.125f, 0.12f},
        {2, 0.375f, 0.38f},
        {0, -1.6f, -2.0f}, // negative values round symmetrically
        {0, -2.5f, -2.0f},
        {2, -1.006f, -1.01f},
        {3, 1.23456f, 1.235f},
        {4, 1.23456f, 1.2346f},
        {5, 1.23456f, 1.23456f},
        {1, 0.05f, 0.1f},      // 0.05f lies above 0.05
        {1, 9.96f, 10.0f},     // carries into a new digit
        {-1, 3.7f, 4.0f},      // a negative digit count counts as 0
        {500, 0.1f, 0.1f},     // a huge digit count changes nothing
        {2, 3.0e38f, 3.0e38f}, // the widest single values survive
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundByFormat(c.digits, c.value), c.expected) << "digits " << c.digits << " value " << c.value;

    EXPECT_TRUE(std::signbit(RoundByFormat(2, -0.001f))); // "-0.00" reads back as negative zero
    EXPECT_TRUE(std::isnan(RoundByFormat(2, std::numeric_limits<float>::quiet_NaN())));
    EXPECT_TRUE(std::isinf(RoundByFormat(2, std::numeric_limits<float>::infinity())));
}

TEST(RoundingTest, CompareRoundedComparesTheRoundedValuesWithATolerance) {
    struct Case {
        int digits;
        float a;
        float b;
        int expected;
    };
    const Case cases[] = {
        {0, 1.04f, 1.0f, 0}, // both round to 1
        {0, 1.6f, 1.0f, 1},        {0, 1.0f, 1.6f, -1},       {2, 1.2349f, 1.23f, 0},
        {2, 1.24f, 1.23f, 1},      {2, 1.23f, 1.24f, -1},     {2, 1.004f, 1.0f, 0}, // below the last digit
        {2, -1.23f, -1.24f, 1},    {2, -0.001f, 0.0f, 0},                           // negative zero equals zero
        {4, 1.00016f, 1.0001f, 1}, {4, 1.00015f, 1.0001f, 0},                       // 1.00015f lies below the half
        {4, 1.00004f, 1.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareRounded(c.digits, c.a, c.b), c.expected)
            << "digits " << c.digits << " a " << c.a << " b " << c.b;
}

TEST(RoundingTest, IsPriceInRangeAcceptsValuesOnTheBoundsAfterRounding) {
    struct Case {
        int digits;
        float value;
        float upper;
        float lower;
        bool expected;
    };
    const Case cases[] = {
        {2, 1.2349f, 1.23f, 1.20f, true}, // rounds to the upper bound
        {2, 1.24f, 1.23f, 1.20f, false},  // 0.01 above, more than 0.001
        {2, 1.195f, 1.23f, 1.20f, true},  // 1.195f lies above 1.195: rounds to 1.20
        {2, 1.19f, 1.23f, 1.20f, false},       {2, 1.21f, 1.23f, 1.20f, true}, {0, 1234.4f, 1234.0f, 1200.0f, true},
        {0, 1234.6f, 1234.0f, 1200.0f, false}, {3, -5.0f, -4.0f, -6.0f, true}, {3, -6.001f, -4.0f, -6.0f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPriceInRange(c.digits, c.value, c.upper, c.lower), c.expected)
            << "digits " << c.digits << " value " << c.value << " [" << c.lower << ", " << c.upper << "]";
}
