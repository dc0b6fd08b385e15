#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/PriceMath.h"

namespace {

TEST(PriceMath, RoundToDigitsLooksAtOneDigitAndRoundsHalfAway) {
    struct Case {
        int d;
        double v;
        double expected;
    } cases[] = {
        {2, 1.2345, 1.23}, {2, -1.2355, -1.24}, {2, 1.235, 1.24}, {2, -1.234, -1.23}, {0, 2.5, 3.0}, {0, -2.5, -3.0},
        {3, 0.0004, 0.0},  {2, 0.0, 0.0},       {-3, 1.6, 2.0},   {40, 1.25, 1.25}, // digit counts are clamped to 0..10
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RoundToDigits(c.d, c.v), c.expected, 1e-12) << c.d << " " << c.v;
}

TEST(PriceMath, NonFiniteAndHugeValuesNeverReachAnIntegerConversion) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(TruncToInt64(nan), 0);
    EXPECT_EQ(TruncToInt64(inf), 0);
    EXPECT_EQ(TruncToInt64(-inf), 0);
    EXPECT_EQ(TruncToInt64(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(TruncToInt64(-1e300), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(TruncToInt64(-2.9), -2);
    EXPECT_EQ(RoundToDigits(2, nan), 0);
    EXPECT_EQ(RoundToDigits(2, inf), 0);
    // Beyond what the rounding can look at the figure stays as it is, at both ends of the 64-bit range and past them.
    for (const double huge : {1e300, -1e300, 9.3e16, -9.3e16, 9.2e18, -9.2e18, 1e16})
        EXPECT_EQ(RoundToDigits(2, huge), huge) << huge;
    EXPECT_EQ(RoundToDigits(10, 1e300), 1e300);
    EXPECT_EQ(PriceDiffInPoints(5, 1e300, 0), std::numeric_limits<int>::max());
    EXPECT_EQ(PriceDiffInPoints(5, nan, 0), 0);
    EXPECT_TRUE(std::isfinite(MultiplyRounded(2, inf, 2)));
    EXPECT_TRUE(std::isfinite(DivideRounded(2, nan, 2)));
}

TEST(PriceMath, FixedPointMoneyArithmetic) {
    EXPECT_DOUBLE_EQ(MultiplyRounded(2, 1.234, 2.0), 2.46); // 123 x 200 / 100 / 100
    EXPECT_DOUBLE_EQ(MultiplyRounded(2, 1.236, 2.0), 2.48); // 124 x 200
    EXPECT_DOUBLE_EQ(MultiplyRounded(2, -1.5, 2.0), -3.0);
    // d = 0 works in thousandths, not in units.
    EXPECT_DOUBLE_EQ(RoundedDiff(0, 2.5, 1.25), 1.25);
    // A value that rounds to 0 at d decimals is taken 0.501 down: 0.2 counts as 199 thousandths.
    EXPECT_DOUBLE_EQ(RoundedDiff(0, 1.2345, 0.2), 1.036);
    EXPECT_DOUBLE_EQ(RoundedDiff(2, 1.239, 1.0), 0.24);
    EXPECT_DOUBLE_EQ(RoundedSum(2, 1.004, 2.006), 3.01);
    EXPECT_DOUBLE_EQ(DivideRounded(2, 10.0, 4.0), 2.5);
    EXPECT_DOUBLE_EQ(DivideRounded(2, 10.0, 0.0), 0.0); // a divisor that rounds to 0 gives 0
    EXPECT_DOUBLE_EQ(ScaleRoundedCents(3, 1.234), 3.69);
}

TEST(PriceMath, PointsAndSteps) {
    EXPECT_EQ(PriceDiffInPoints(2, 1900.55, 1900.05), 50);
    EXPECT_EQ(PriceDiffInPoints(5, 1.10001, 1.10011), -10);
    EXPECT_DOUBLE_EQ(ScaledPriceDiff(2, 3.5, 1.25), 225);
    EXPECT_DOUBLE_EQ(DivideByPowerOf10(3, 1500), 1.5);
    EXPECT_DOUBLE_EQ(DivideByPowerOf10(-2, 1.5), 150);
    struct Count {
        std::int64_t k;
        int n;
    } counts[] = {{0, 0}, {9, 0}, {10, 1}, {99, 1}, {100, 2}, {-5, 0}};
    for (const Count& c : counts)
        EXPECT_EQ(CountExtraDigits(c.k), c.n) << c.k;
    EXPECT_DOUBLE_EQ(PriceDiffInSteps(1, 0, 12.34, 12.14), 2); // step 0 counts as 1; tenths
    EXPECT_NEAR(PriceDiffInSteps(2, 5, 1.50, 1.00), 10, 1e-9); // 0.5 / (5 x 0.01)
    EXPECT_DOUBLE_EQ(RoundViaFormat(2, 1.239), 1.24);
}

} // namespace

TEST(PriceMath, PowersOfTenAreTheValuesThePowerFunctionGives) {
    // The table must give bit for bit what std::pow gives, inside its range and beyond it, both signs.
    for (int e = -30; e <= 30; ++e)
        EXPECT_EQ(PowerOfTen(e), std::pow(10.0, e)) << e;
}
