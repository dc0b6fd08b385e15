// Extended functions on the ten-bar fixture, against values worked out by hand.

#include <gtest/gtest.h>

#include "FormulaTestSupport.h"
#include "platform/Encoding.h"

using namespace formula_test;

namespace {

// ExpectSeries checks only as many slots as values lists, so a list that stops before bar 9 would
// leave the tail of the line untested. Slots ahead of begin are not looked at.
struct ExtCase {
    const char16_t* formula; // one output line
    int begin;
    std::vector<double> values; // from begin to the last row
};

} // namespace

TEST(FormulaExtFunctionsTest, ValuesMatchHandComputation) {
    // Each row can be redone from the closes. hhvbars(c,3) at bar 4 sees 12, 10, 9, so the high
    // lies 2 bars back. filter(c>10,2) fires at bar 1, then ignores the next two bars. dma starts
    // from 11 at bar 1 and gives 0.5*12 + 0.5*11 = 11.5 at bar 2. rgb keeps the low byte of each
    // part, so 256+1 counts as 1, and blue is weighted by 65536.
    const std::vector<ExtCase> cases = {
        {u"x:barslast(c>12)", 6, {0, 1, 2, 0}},
        {u"x:barscount(c>12)", 6, {1, 2, 3, 4}},
        {u"x:barssince(c>12)", 6, {0, 1, 2, 3}},
        {u"x:barssince(c>100)", 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {u"x:hhvbars(c,3)", 2, {0, 1, 2, 0, 0, 1, 2, 0}},
        {u"x:llvbars(c,0)", 0, {0, 1, 2, 3, 0, 1, 2, 3, 4, 5}},
        {u"x:upward(c,2)", 0, {0, 0, 1, 0, 0, 0, 1, 0, 0, 1}},
        {u"x:downward(c,1)", 0, {0, 0, 0, 1, 1, 0, 0, 1, 1, 0}},
        {u"x:filter(c>10,2)", 0, {0, 1, 0, 0, 0, 1, 0, 0, 1, 0}},
        {u"x:filter(c>10,0)", 0, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {u"x:rgb(255,0,0)", 0, std::vector<double>(10, 255)},
        {u"x:rgb(0,0,255)", 0, std::vector<double>(10, 16711680)},
        {u"x:rgb(256+1,2,3)", 0, std::vector<double>(10, 1 + 2 * 256 + 3 * 65536)},
        {u"x:ceiling(-1.5)", 0, std::vector<double>(10, -1)},
        {u"x:floor(-1.5)", 0, std::vector<double>(10, -2)},
        {u"x:intpart(-1.5)", 0, std::vector<double>(10, -1)},
        {u"x:between(c,12,10)", 0, {1, 1, 1, 1, 0, 1, 0, 1, 1, 0}},
        {u"x:range(c,12,10)", 0, std::vector<double>(10, 0)},
        {u"x:reflast(c,1)", 0, std::vector<double>(10, 11)},
        {u"x:refbegin(c,2)", 0, std::vector<double>(10, 12)},
        {u"x:backset(c>13,3)", 0, {0, 0, 0, 0, 0, 0, 0, 1, 1, 1}},
        {u"x:backset2(c,1)", 2, {10, 9, 12, 13, 11, 11, 14, 14}},
        {u"x:selfadd(1,1,1)", 0, {101, 102, 103, 104, 105, 106, 107, 108, 109, 110}},
        {u"x:dma(c,0.5)", 1, {11, 11.5, 10.75, 9.875, 10.9375, 11.96875, 11.484375, 11.2421875, 12.62109375}},
        {u"x:slope(c,3)", 2, {1, -0.5, -1.5, 1, 2, -0.5, -1, 1.5}},
        {u"x:forcast(c,3)", 2, {12, 10.5, 8.8333333333, 11.3333333333, 13.3333333333, 11.5, 10.6666666667, 13.5}},
        {u"x:valueaverage(c,1,0.5)", 0, std::vector<double>(10, 11)},
        {u"x:slowupcross(2,c,11)", 0, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {u"x:longcross(c,11,2)", 0, {0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {u"x:slowdowncross(1,c,10)", 0, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {u"x:beeline(202401,101010,10,4,14)", 0, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {u"x:beeline(100,0,10,4,14)", 0, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {u"x:wirebar(202401,101010,10,4,14)", 0, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {u"x:towervalue(4)", 1, {1, 1, 3, 2, 3, 1, 3, 2, 1}},
        {u"x:valueday(20240413,0,c)", 0, std::vector<double>(10, 10)},
        {u"x:sin(0)+cos(0)+atan(0)+asin(2)-asin(1)", 0, std::vector<double>(10, 1)},
    };
    for (const ExtCase& t : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(t.formula)));
        FormulaRun run(t.formula, TenBars(), PERIOD_DAY);
        // A failed ASSERT leaves the whole test, so the cases after a refused formula are not run.
        // The trace above names the formula concerned.
        ASSERT_EQ(run.result, 0);
        // ExpectSeries compares the start of the range but not its end, so the end is checked
        // here.
        EXPECT_EQ(run.Line(0).m_nEnd, 9);
        ExpectSeries(run.Line(0), t.begin, t.values, 1e-6);
    }
}

TEST(FormulaExtFunctionsTest, RefusedCallsEndTheRunWith800) {
    // No close in the fixture exceeds 14, so c>100 never holds, and a window of 20 is longer than
    // the ten bars.
    for (const char16_t* formula : {u"x:barslast(c>100)", u"x:towervalue(5)", u"x:slope(c,20)"}) {
        SCOPED_TRACE(CStringToUtf8(CString(formula)));
        EXPECT_EQ(FormulaRun(formula).result, 800);
    }
}

// Results that are not computed hold the no-value marker inside their range; the run goes on.
TEST(FormulaExtFunctionsTest, SlotsNotComputedHoldTheNoValueMarker) {
    // Ten markers from bar 0 mean the range is still the full one; only the values are absent.
    // ExpectSeries tests these slots with isnan, because NaN compares unequal even to itself.
    const std::vector<double> none(10, NaN);
    for (const char16_t* formula : {u"x:hhvbars(c,-1)", u"x:llvbars(c,-2)", u"x:valueaverage(c,1,2)", u"x:zig2(c,5)",
                                    u"x:winner(c)", u"x:cost(c)", u"x:floatpercent(c)", u"x:peak2(c,5,4)",
                                    u"x:polylinevalue(c>100,c,1)", u"x:polylinetime(c>11,c,0)"}) {
        SCOPED_TRACE(CStringToUtf8(CString(formula)));
        FormulaRun run(formula);
        ASSERT_EQ(run.result, 0);
        EXPECT_EQ(run.Line(0).m_nEnd, 9);
        ExpectSeries(run.Line(0), 0, none);
    }
}

TEST(FormulaExtFunctionsTest, PolylineValueAndTimeBeginAfterTheNthSignal) {
    // The closes above 11 are at bars 2, 5, 6 and 9. A signal counts only from the following bar:
    // bar 6 still shows 12 from bar 5, and bar 7 is the first to show 13.
    FormulaRun value(u"x:polylinevalue(c>11,c,1)");
    ASSERT_EQ(value.result, 0);
    ExpectSeries(value.Line(0), 3, {12, 12, 12, 12, 13, 13, 13});
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isnan(value.Line(0).m_pValues[i])) << i;

    // The same signals give the distance back: bar 5 is 3 bars after bar 2, although bar 5 is
    // itself a signal.
    FormulaRun time(u"x:polylinetime(c>11,c,1)");
    ASSERT_EQ(time.result, 0);
    ExpectSeries(time.Line(0), 3, {1, 2, 3, 1, 1, 2, 3});
}

// partline takes as many arguments as the call gives: an operand below them on the stack stays there.
TEST(FormulaExtFunctionsTest, PartlinePopsOnlyItsOwnArguments) {
    // Line b adds the closes to the result of partline, so each value is twice the close.
    FormulaRun run(u"a:partline(c,c>11,255,c<=11,65280);b:partline(c,c>11,255)+c");
    ASSERT_EQ(run.result, 0);
    const ARRAY_BE& a = run.Line(0);
    ExpectSeries(a, 0, {10, 11, 12, 10, 9, 12, 13, 11, 11, 14});
    EXPECT_EQ(a.m_nKind, SERIES_KIND_PARTLINE);
    ASSERT_EQ(a.m_arrAux2.size(), 10u);
    EXPECT_EQ(a.m_arrAux2[1], 65280); // 11 <= 11
    EXPECT_EQ(a.m_arrAux2[2], 255);   // 12 > 11
    // Two points for each of the nine steps between ten bars.
    ASSERT_EQ(a.m_arrLoose.size(), 18u);
    EXPECT_EQ(a.m_arrLoose[0].nIndex, 0);
    EXPECT_EQ(a.m_arrLoose[1].nIndex, 1);
    ExpectSeries(run.Line(1), 0, {20, 22, 24, 20, 18, 24, 26, 22, 22, 28});
}

TEST(FormulaExtFunctionsTest, BacksetMarksItsOutput) {
    FormulaRun run(u"x:backset(c>13,3)");
    ASSERT_EQ(run.result, 0);
    // The values of this same formula are checked in the table test; here only the mark on the
    // line matters.
    EXPECT_EQ(run.Line(0).m_nWord2, 1);
}
