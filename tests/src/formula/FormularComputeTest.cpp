/*
 * Tests of the formula engine: formula texts are compiled and run over bar rows, and the resulting
 * lines, error texts, error positions and draw styles are compared with worked-out values. Most
 * run tests go through Engine, which sets up and runs in its constructor, and hand a line to
 * ExpectValues; Compile and CompiledDefinition stop after compilation. Tests of
 * CreateFormulaCompute take over the engine it hands out. The last tests compare runs with each
 * other bit by bit, or follow a recurrence bar by bar. The time zone and the two hooks are shared
 * by the whole process, so a test that sets one puts it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FormulaTestSupport.h"
#include "formula/FormulaText.h"
#include "formula/FormularCompute.h"
#include "formula/FormularContent.h"
#include "marketdata/KLineData.h"
#include "platform/Encoding.h"

// Readable failure messages for texts.
void PrintTo(const CString& text, std::ostream* os) {
    *os << '"' << CStringToUtf8(text) << '"';
}

namespace {

// The shared ten bars, a minute apart.
std::vector<BarRow> MakeBars() {
    return formula_test::TenBars(60u);
}

// Compiles and runs one text over its own copy of the ten bars. The outcome is kept in result and
// not asserted here, because several tests expect a refusal. rows stands before engine: the engine
// is given the address of its data, and members are destroyed in reverse order, so the bars
// outlive the engine.
struct Engine {
    std::vector<BarRow> rows = MakeBars();
    std::unique_ptr<CFormularCompute> engine;
    int result = 0;
    Engine(const char16_t* text, int first = 0, int period = PERIOD_NONE) {
        engine = std::make_unique<CFormularCompute>(nullptr, CString());
        // The last index is inclusive, so ten bars give 9. The text goes in through Init, while
        // the constructor gets an empty one.
        engine->Init(first, static_cast<int>(rows.size()) - 1, rows.data(), CString(text));
        // The period has to be set between Init and Run, since the run reads it: indexc has no
        // value under PERIOD_NONE but has one under PERIOD_DAY.
        engine->m_nPeriod = period;
        result = engine->Run();
    }
    // Lines are numbered from 0 in the order of the text, and a := statement takes no number: in
    // "a:=c;a;b:o" the unnamed line a is 0 and b is 1.
    const ARRAY_BE& Line(int n) const { return engine->m_line[n]; }
};

// Compiles without rows and without running. It returns the error text and puts the zero-based
// position of the fault into pos, or -1 when the text compiles. Callers preset pos to -2, which is
// neither, so a position that was never written cannot pass for a result.
CString Compile(const char16_t* text, int& pos) {
    CFormularCompute engine(nullptr, CString(text));
    RegisterSin2Function();
    engine.Compile();
    pos = engine.m_nErrorPos;
    return engine.m_strError;
}

// A definition's formula compiled as the charts compile it (the text in lower case).
struct CompiledDefinition {
    // The request carries the addresses of definition and row, so both are members and stand
    // before engine, to be destroyed after it. A local definition in the constructor would be gone
    // before a test looks at the engine.
    CFormularContent definition;
    BarRow row;
    std::unique_ptr<CFormularCompute> engine;
    CompiledDefinition(const char16_t* name, const char16_t* formula) {
        definition.m_strName = name;
        definition.m_strFormula = formula;
        FormulaComputeRequest request;
        // Index 0 is the single default row; its contents do not matter here, because the engine
        // is compiled and not run.
        request.nLastIndex = 0;
        request.pRows = &row;
        request.pDefinition = &definition;
        engine = std::make_unique<CFormularCompute>(request);
        engine->Compile();
    }
};

using formula_test::NaN;

// Checks the range of a line and then its values, where values[0] belongs to bar begin: with begin
// 2, bar 5 is compared with values[3]. A NaN among the expected values stands for the no-value
// marker. The ASSERT on the size keeps the loop from indexing past values, but it leaves just this
// helper; the calling test goes on.
void ExpectValues(const ARRAY_BE& line, int begin, int end, const std::vector<double>& values, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(line.m_nBegin, begin);
    EXPECT_EQ(line.m_nEnd, end);
    ASSERT_EQ(values.size(), static_cast<std::size_t>(end - begin + 1));
    for (int i = begin; i <= end; ++i) {
        const double expected = values[static_cast<std::size_t>(i - begin)];
        // A NaN compares false with everything, itself included, so EXPECT_NEAR could never
        // confirm it; the marker needs its own check.
        if (std::isnan(expected))
            EXPECT_TRUE(IsFormulaNoValue(line.m_pValues[i])) << "bar " << i;
        else
            EXPECT_NEAR(line.m_pValues[i], expected, 1e-9) << "bar " << i;
    }
}

} // namespace

// Closes of the fixture: 10, 11, 12, 10, 9, 12, 13, 11, 11, 14.
TEST(FormularComputeTest, FunctionsOnTheFixture) {
    // begin and end are the inclusive range the line must report, and values holds one entry for
    // each bar in it.
    struct Case {
        const char16_t* formula;
        int begin;
        int end;
        std::vector<double> values;
    };
    // The ranges follow from the periods: ma(c,3) starts at bar 2 with (10 + 11 + 12) / 3 = 11,
    // ref(c,2) at bar 2, and cross one bar after its inputs, while hhv and llv start at bar 0 with
    // a shortened window. ema starts with the close itself, 12 at bar 2, then 12 + (10 - 12) * 2 /
    // 4 = 11. sma starts with the mean 11, then (10 * 1 + 11 * 2) / 3 = 32 / 3. Period 0 reaches
    // back to the first bar; for count it yields the index plus one, whatever the condition.
    const Case cases[] = {
        {u"x:ma(c,3)", 2, 9, {11, 11, 31.0 / 3, 31.0 / 3, 34.0 / 3, 12, 35.0 / 3, 12}},
        {u"x:ema(close,3)", 2, 9, {12, 11, 10, 11, 12, 11.5, 11.25, 12.625}},
        {u"x:sma(c,3,1)",
         2,
         9,
         {11, 32.0 / 3, 91.0 / 9, 290.0 / 27, 931.0 / 81, 2753.0 / 243, 8179.0 / 729, 26564.0 / 2187}},
        {u"x:ref(c,2)", 2, 9, {10, 11, 12, 10, 9, 12, 13, 11}},
        {u"x:ref(c,1)", 1, 9, {10, 11, 12, 10, 9, 12, 13, 11, 11}},
        {u"x:hhv(h,3)", 0, 9, {11, 12, 13, 13, 13, 12, 14, 14, 14, 15}},
        {u"x:llv(l,3)", 0, 9, {9, 9, 9, 9, 8, 8, 8, 9, 10, 10}},
        {u"x:hhv(h,0)", 0, 9, {11, 12, 13, 13, 13, 13, 14, 14, 14, 15}},
        {u"x:cross(c,10.5)", 1, 9, {1, 0, 0, 0, 1, 0, 0, 0, 0}},
        {u"x:if(c>o,h,l)", 0, 9, {9, 12, 13, 9, 8, 12, 14, 10, 10, 15}},
        {u"x:count(c>o,3)", 2, 9, {2, 2, 1, 1, 2, 2, 1, 1}},
        {u"x:count(c>o,0)", 0, 9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {u"x:sum(v,3)", 2, 9, {450, 650, 700, 650, 750, 550, 570, 670}},
        {u"x:sum(v,0)", 0, 9, {100, 300, 450, 750, 1000, 1100, 1500, 1550, 1670, 2170}},
        {u"x:c>=11", 0, 9, {0, 1, 1, 0, 0, 1, 1, 1, 1, 1}},
        {u"x:c<=10", 0, 9, {1, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
        {u"x:c>11", 0, 9, {0, 0, 1, 0, 0, 1, 1, 0, 0, 1}},
        {u"x:c<11", 0, 9, {1, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
        {u"x:c=11", 0, 9, {0, 1, 0, 0, 0, 0, 0, 1, 1, 0}},
        {u"x:c<>11", 0, 9, {1, 0, 1, 1, 1, 1, 1, 0, 0, 1}},
        {u"x:c!=11", 0, 9, {1, 0, 1, 1, 1, 1, 1, 0, 0, 1}},
        {u"x:c>o and v>100", 0, 9, {0, 1, 1, 0, 0, 0, 1, 0, 0, 1}},
        {u"x:c>o or v>100", 0, 9, {0, 1, 1, 1, 1, 1, 1, 0, 1, 1}},
        {u"x:not(c>o)", 0, 9, {1, 0, 0, 1, 1, 0, 0, 1, 1, 0}},
        {u"x:(h+l)/2", 0, 9, {10, 11, 11.5, 10.5, 9.5, 10.5, 12.5, 11.5, 11, 13}},
        {u"x:-c+1", 0, 9, {-9, -10, -11, -9, -8, -11, -12, -10, -10, -13}},
        {u"x:c*-2", 0, 9, {-20, -22, -24, -20, -18, -24, -26, -22, -22, -28}},
        {u"x:c/-2", 0, 9, {-5, -5.5, -6, -5, -4.5, -6, -6.5, -5.5, -5.5, -7}},
        {u"x:max(o,c)-min(o,c)", 0, 9, {0, 1, 1, 2, 1, 3, 1, 2, 0, 3}},
        {u"x:abs(o-c)", 0, 9, {0, 1, 1, 2, 1, 3, 1, 2, 0, 3}},
        {u"x:sgn(c-o)", 0, 9, {0, 1, 1, -1, -1, 1, 1, -1, 0, 1}},
        {u"x:reverse(c)", 0, 9, {-10, -11, -12, -10, -9, -12, -13, -11, -11, -14}},
        {u"x:isequal", 0, 9, {1, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {u"x:isup", 0, 9, {0, 1, 1, 0, 0, 1, 1, 0, 0, 1}},
        {u"x:isdown", 0, 9, {0, 0, 0, 1, 1, 0, 0, 1, 0, 0}},
        {u"x:mod(v,7)", 0, 9, {2, 4, 3, 6, 5, 2, 1, 1, 1, 3}},
        {u"x:sumbars(v,300)", 0, 9, {0, 1, 1, 0, 1, 1, 0, 1, 2, 0}},
        {u"x:stdp(c,1)", 0, 9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {u"x:devsq(c,2)", 1, 9, {0.5, 0.5, 2, 0.5, 4.5, 0.5, 2, 0, 4.5}},
        {u"x:avedev(c,2)", 1, 9, {0.5, 0.5, 1, 0.5, 1.5, 0.5, 1, 0, 1.5}},
        {u"x:var(c,2)", 1, 9, {0.5, 0.5, 2, 0.5, 4.5, 0.5, 2, 0, 4.5}},
        {u"x:varp(c,2)", 1, 9, {0.25, 0.25, 1, 0.25, 2.25, 0.25, 1, 0, 2.25}},
        {u"x:std(c,2)",
         1,
         9,
         {std::sqrt(0.5), std::sqrt(0.5), std::sqrt(2.0), std::sqrt(0.5), std::sqrt(4.5), std::sqrt(0.5),
          std::sqrt(2.0), 0, std::sqrt(4.5)}},
        {u"x:c/(c-11)", 0, 9, {-10, -10, 12, -10, -4.5, 12, 6.5, 6.5, 6.5, 14.0 / 3}},
        {u"x:(c-c)/0", 0, 9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {u"x:activebuyvol-activesellvol", 0, 9, {100, 200, 150, 300, 250, 100, 400, 50, 120, 500}},
        {u"x:volunit+advance+decline", 0, 9, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}},
    };
    // Rows of the table to know before changing an operator: division by zero repeats the previous
    // bar's result, so c/(c-11) gives -10 at bar 1 again, and 0 when there is no previous bar.
    // sumbars gives how many bars back the sum reaches the target: at bar 8, 120 + 50 is short of
    // 300 and adding 400 passes it, so 2; bar 0 never gets there and gives 0. reverse changes the
    // sign and not the order of the bars.
    for (const Case& c : cases) {
        Engine e(c.formula);
        // The pointer difference is the zero-based index of the table row, which tells the failing
        // formula.
        SCOPED_TRACE(testing::Message() << "formula #" << (&c - cases));
        ASSERT_EQ(e.result, 0) << e.engine->m_strError.GetLength();
        ASSERT_EQ(e.engine->m_nLineCount, 1);
        ExpectValues(e.Line(0), c.begin, c.end, c.values, "line");
    }
}

TEST(FormularComputeTest, TooFewBarsGiveAnEmptyRangeAndTheRunGoesOn) {
    struct Case {
        const char16_t* formula;
        int begin;
        int end;
    };
    // An empty range is one whose begin lies beyond its end; it is no error. A period N moves the
    // begin N - 1 bars on, so ma(c,20) gives 19, while ref(c,12) gives 12. Shifts add up: ref(c,9)
    // starts at 9 and cross needs one bar more, so 10.
    const Case cases[] = {
        {u"x:ma(c,20)", 19, 9},      {u"x:ema(c,11)", 10, 9},    {u"x:ref(c,12)", 12, 9},
        {u"x:count(c>o,12)", 11, 9}, {u"x:sum(v,12)", 11, 9},    {u"x:sma(c,11,1)", 10, 9},
        {u"x:std(c,11)", 10, 9},     {u"x:sar(11,2,20)", 10, 9}, {u"x:cross(ref(c,9),c)", 10, 9},
    };
    for (const Case& c : cases) {
        Engine e(c.formula);
        SCOPED_TRACE(testing::Message() << "formula #" << (&c - cases));
        EXPECT_EQ(e.result, 0);
        ASSERT_EQ(e.engine->m_nLineCount, 1);
        EXPECT_EQ(e.Line(0).m_nBegin, c.begin);
        EXPECT_EQ(e.Line(0).m_nEnd, c.end);
    }
    // A period beyond every row count is an empty range too.
    for (const char16_t* text :
         {u"x:ma(c,99999999999)", u"x:ref(c,99999999999)", u"x:ema(c,99999999999)", u"x:sma(c,99999999999,1)",
          u"x:sar(99999999999,2,20)", u"x:std(c,99999999999)", u"x:cross(ma(c,99999999999),c)"}) {
        // 99999999999 is above the largest 32-bit int, 2147483647, so the test asks just that the
        // range is not valid for ten rows and does not fix where it begins. The run starts at bar
        // 2, so the period meets a start index other than 0.
        Engine e(text, 2);
        EXPECT_EQ(e.result, 0);
        EXPECT_FALSE(e.Line(0).IsValidRange(10));
    }
    // hhv keeps its whole range: the window is shortened at the start.
    Engine h(u"x:hhv(h,20)");
    ExpectValues(h.Line(0), 0, 9, {11, 12, 13, 13, 13, 13, 14, 14, 14, 15}, "hhv(h,20)");
    // Later statements still run after an empty one.
    Engine two(u"x:ma(c,20);y:c");
    EXPECT_EQ(two.result, 0);
    ExpectValues(two.Line(1), 0, 9, {10, 11, 12, 10, 9, 12, 13, 11, 11, 14}, "y");
}

TEST(FormularComputeTest, FirstIndexNarrowsEveryRange) {
    // Bars before the first index are not used by ma: with first index 3 its window of three is
    // full at bar 5, (10 + 9 + 12) / 3 = 31 / 3. count with period 0 still goes by the bar's index
    // and starts with 4 at bar 3.
    Engine e(u"x:c;y:ma(c,3);z:count(c,0)", 3);
    ASSERT_EQ(e.result, 0);
    ExpectValues(e.Line(0), 3, 9, {10, 9, 12, 13, 11, 11, 14}, "close");
    ExpectValues(e.Line(1), 5, 9, {31.0 / 3, 34.0 / 3, 12, 35.0 / 3, 12}, "ma");
    ExpectValues(e.Line(2), 3, 9, {4, 5, 6, 7, 8, 9, 10}, "count");
}

TEST(FormularComputeTest, RefusedPeriodsEndTheRunWithTheFunctionsCode) {
    struct Case {
        const char16_t* formula;
        int result;
    };
    // The codes belong to the function and not to the kind of fault, while the message is the same
    // for all of these cases. The smallest accepted period differs: ma, ema and ref refuse 0, hhv,
    // llv, sum and count take 0 but refuse -1, and std, var and varp refuse 1. sma refuses a
    // weight equal to its period. An argument outside the domain, such as the logarithm of c-c =
    // 0, ends the run as well.
    const Case cases[] = {
        {u"x:ma(c,0)", 40},         {u"x:ref(c,0)", 39},          {u"x:std(c,1)", 41},
        {u"x:var(c,1)", 45},        {u"x:varp(c,1)", 44},         {u"x:sma(c,3,3)", 46},
        {u"x:ema(c,0)", 34},        {u"x:avedev(c,0)", 30},       {u"x:count(c,-1)", 31},
        {u"x:hhv(c,-1)", 35},       {u"x:llv(c,-1)", 36},         {u"x:sum(c,-1)", 43},
        {u"x:ln(c-c)", 8},          {u"x:log(c-c)", 11},          {u"x:sqrt(-1)", 12},
        {u"x:sar(10,0.05,20)", 37}, {u"x:sarturn(3,0.5,20)", 38},
    };
    for (const Case& c : cases) {
        Engine e(c.formula);
        SCOPED_TRACE(testing::Message() << "formula #" << (&c - cases));
        EXPECT_EQ(e.result, c.result);
        EXPECT_EQ(e.engine->m_strError, FormulaResText(FORMULA_TEXT_RUN_FAILED));
    }
}

// The modulus is the remainder of the integer parts with the sign of the dividend, 0 for a zero divisor.
TEST(FormularComputeTest, ModIsTheRemainder) {
    // -7 by 2 leaves -1. 7.9 and 2.5 are cut to 7 and 2 before the division and leave 1, and 7 by
    // -2 leaves 1 too, as the sign of the divisor has no effect. The third line is named c1
    // because c alone reads the close.
    Engine e(u"a:mod(7,2);b:mod(0-7,2);c1:mod(7,0);d:mod(7.9,2.5);e1:mod(7,0-2)");
    ASSERT_EQ(e.result, 0);
    EXPECT_EQ(e.Line(0).m_pValues[0], 1.0);
    EXPECT_EQ(e.Line(1).m_pValues[0], -1.0);
    EXPECT_EQ(e.Line(2).m_pValues[0], 0.0);
    EXPECT_EQ(e.Line(3).m_pValues[0], 1.0);
    EXPECT_EQ(e.Line(4).m_pValues[0], 1.0);
}

TEST(FormularComputeTest, SarBeginsAfterItsWindow) {
    // A window of 10 over ten bars leaves room for a value at bar 9 and nowhere else.
    Engine e(u"x:sar(10,2,20)");
    ASSERT_EQ(e.result, 0);
    // close(9) = 14 > close(0) = 10: a rising start at the lowest low of bars 0..9.
    ExpectValues(e.Line(0), 9, 9, {8}, "sar");
}

// While falling, the extreme point is the lowest low and the factor grows on a new lower low.
TEST(FormularComputeTest, SarTurnFallingFollowsTheLowestLow) {
    std::vector<BarRow> rows(6);
    // The columns are high, low and close. Whole numbers and 15.5 are exact in a float, so the
    // bars add no rounding error of their own to the comparison within 1e-9.
    const float hlc[6][3] = {{20, 18, 19}, {19, 17, 18}, {18, 16, 17}, {17, 15, 16}, {17, 15.5f, 16}, {16, 14, 15}};
    for (int i = 0; i < 6; ++i) {
        rows[i].m_fHigh = hlc[i][0];
        rows[i].m_fLow = hlc[i][1];
        rows[i].m_fClose = hlc[i][2];
        rows[i].m_fOpen = hlc[i][2];
    }
    CFormularCompute engine(nullptr, CString());
    engine.Init(0, 5, rows.data(), CString(u"x:sarturn(3,2,20)"));
    ASSERT_EQ(engine.Run(), 0);
    // The window of 3 puts the first value at bar 2. The close fell from 19 to 17 there, so it is
    // the highest high of bars 0 to 2, 20. The next one is 20 + 0.02 * (16 - 20) = 19.92, with the
    // step 2 taken as a percentage and 16 as the lowest low so far.
    ExpectValues(engine.m_line[0], 2, 5, {20, 19.92, 19.92, 19.92 + 0.04 * (15.5 - 19.92)}, "sarturn");
}

TEST(FormularComputeTest, CalendarSeriesFollowTheTimeZone) {
    // The zone is a global that other tests read too, so it is set here and not taken as found.
    g_nFormulaTimeZone = 0;
    Engine e(u"a:date;b:time;c1:weekday;d:year;f:hour*100+minute");
    ASSERT_EQ(e.result, 0);
    // date is (year - 1900) * 10000 + month * 100 + day: 2024-04-10 gives 124 * 10000 + 410 =
    // 1240410, and 1999-12-31 below gives 991231. time is hour * 10000 + minute * 100 + second, so
    // 09:30:15 gives 93015.
    EXPECT_EQ(e.Line(0).m_pValues[0], 1000000.0 + 240410.0);
    EXPECT_EQ(e.Line(1).m_pValues[0], 93015.0);
    EXPECT_EQ(e.Line(2).m_pValues[0], 3.0); // a Wednesday
    EXPECT_EQ(e.Line(3).m_pValues[0], 2024.0);
    EXPECT_EQ(e.Line(4).m_pValues[1], 931.0);

    g_nFormulaTimeZone = 8;
    Engine shifted(u"b:time");
    // The run has already happened in the constructor, so the zone can go back before the result
    // is checked. Eight hours on from 09:30:15 is 17:30:15, or 173015.
    g_nFormulaTimeZone = 0;
    EXPECT_EQ(shifted.Line(0).m_pValues[0], 173015.0);

    std::vector<BarRow> old(1);
    old[0].m_dwTime = 946598400u; // 1999-12-31 00:00 UTC
    CFormularCompute engine(nullptr, CString());
    engine.Init(0, 0, old.data(), CString(u"a:date"));
    ASSERT_EQ(engine.Run(), 0);
    EXPECT_EQ(engine.m_line[0].m_pValues[0], 991231.0);
}

// Values the bar rows cannot give are the no-value marker, never left unset.
TEST(FormularComputeTest, UncomputedValuesAreMarked) {
    Engine e(u"a:bidprice(c);b:finance(1);c1:capital;d:indexc;f:buyvol");
    ASSERT_EQ(e.result, 0);
    ExpectValues(e.Line(0), 0, 9, std::vector<double>(10, NaN), "bidprice");
    // finance has a value at the first bar, 0, and the marker on the bars after it.
    std::vector<double> finance(10, NaN);
    finance[0] = 0;
    ExpectValues(e.Line(1), 0, 9, finance, "finance");
    ExpectValues(e.Line(2), 0, 9, std::vector<double>(10, NaN), "capital");
    ExpectValues(e.Line(3), 0, 9, std::vector<double>(10, NaN), "index without a period");
    ExpectValues(e.Line(4), 0, 9, std::vector<double>(10, NaN), "buyvol");

    // With a period set, the index series give 0 instead of the marker, so their sum is 0 on the
    // ten bars.
    Engine withPeriod(u"d:indexc+indexadv", 0, PERIOD_DAY);
    ExpectValues(withPeriod.Line(0), 0, 9, std::vector<double>(10, 0.0), "index with a period");

    // A bar opened from quotes has no integer volume.
    std::vector<BarRow> rows = MakeBars();
    // The volume has to change before the run, and Engine runs in its constructor, so this engine
    // is set up by hand. Bar 2 alone loses its values; bar 3 still gives its 300.
    rows[2].m_nVolume = -1;
    CFormularCompute engine(nullptr, CString());
    engine.Init(0, 9, rows.data(), CString(u"a:activebuyvol;b:activesellvol"));
    ASSERT_EQ(engine.Run(), 0);
    EXPECT_TRUE(IsFormulaNoValue(engine.m_line[0].m_pValues[2]));
    EXPECT_TRUE(IsFormulaNoValue(engine.m_line[1].m_pValues[2]));
    EXPECT_EQ(engine.m_line[0].m_pValues[3], 300.0);
}

TEST(FormularComputeTest, Sin2ReachesItsBody) {
    std::vector<BarRow> rows = MakeBars();
    CFormularContent definition;
    definition.m_strName = u"SINE";
    definition.m_strFormula = u"X:SIN2(C)";
    FormulaComputeRequest request;
    request.nLastIndex = 9;
    request.pRows = rows.data();
    request.pDefinition = &definition;
    CFormularComputeParent* pEngine = nullptr;
    // CreateFormulaCompute compiles and runs in one go: the lines are read below without a call to
    // Run. The caller owns the engine it hands out, hence the unique_ptr. The text is in upper
    // case and still finds sin2.
    ASSERT_EQ(CreateFormulaCompute(pEngine, request), 0);
    std::unique_ptr<CFormularComputeParent> owner(pEngine);
    const ARRAY_BE& line = pEngine->m_line[0];
    EXPECT_EQ(line.m_nBegin, 0);
    EXPECT_EQ(line.m_nEnd, 9);
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(line.m_pValues[i], std::sin(static_cast<double>(rows[i].m_fClose)));
}

TEST(FormularComputeTest, CreateFormulaComputeDeclaresTheDefinitionsParameters) {
    std::vector<BarRow> rows = MakeBars();
    CFormularContent definition;
    definition.m_strName = u"MA";
    // P2 to P8 are multiplied by 0, so they leave the average as it is, but the text compiles only
    // if each of them was declared as a parameter. N has the default 3, which makes the line
    // ma(close,3).
    definition.m_strFormula = u"MA(CLOSE,N)+P2*0+P3*0+P4*0+P5*0+P6*0+P7*0+P8*0";
    definition.m_byParamCount = 9;
    const char16_t* names[9] = {u"N", u"P2", u"P3", u"P4", u"P5", u"P6", u"P7", u"P8", u"P9"};
    // The count says nine, but eight names are filled in, as many as an engine takes; creation
    // must succeed all the same.
    for (int i = 0; i < 8; ++i) {
        definition.m_strParamName[i] = names[i];
        definition.m_fDefault[i] = i == 0 ? 3.0f : 1.0f;
    }
    FormulaComputeRequest request;
    request.nLastIndex = 9;
    request.pRows = rows.data();
    request.pDefinition = &definition;
    CFormularComputeParent* pEngine = nullptr;
    ASSERT_EQ(CreateFormulaCompute(pEngine, request), 0);
    std::unique_ptr<CFormularComputeParent> owner(pEngine);
    EXPECT_EQ(definition.m_strParamName[0], CString(u"n")); // folded in place
    // The line is copied into memory that the caller provides. The buffer is filled with -1.0, a
    // value this average never has, so a write before bar 2 would show.
    ARRAY_BE target;
    std::vector<double> buffer(10, -1.0);
    target.AttachValues(buffer.data(), 10);
    CString name;
    int n = 0;
    ASSERT_EQ(pEngine->GetLine(n, target, name), 0);
    EXPECT_EQ(name, CString(u"MA")); // an unnamed line takes the definition's name
    ExpectValues(target, 2, 9, {11, 11, 31.0 / 3, 31.0 / 3, 34.0 / 3, 12, 35.0 / 3, 12}, "ma(close,n)");
    EXPECT_EQ(buffer[0], -1.0); // nothing written outside the range

    // The line count is one past the last valid index. GetLine answers 1 and leaves target as the
    // earlier call filled it.
    n = pEngine->m_nLineCount;
    EXPECT_EQ(pEngine->GetLine(n, target, name), 1);
    EXPECT_EQ(target.m_nBegin, 2);
}

TEST(FormularComputeTest, NoRowPointerTakesTheCountFromTheDataObject) {
    struct Data : IFormulaDataObject {
        int GetCount() const override { return 5; }
    } data;
    CFormularContent definition;
    definition.m_strFormula = u"x:c;y:5";
    FormulaComputeRequest request;
    // Both indexes are deliberately out of step with the data object: its count of 5 decides, so
    // the range becomes 0 to 4 and neither 99 nor 3 has any effect. Without rows the close has no
    // value, while a constant needs none and is 5 on each bar.
    request.nLastIndex = 99;
    request.nFirstIndex = 3;
    request.pDataObject = &data;
    request.pDefinition = &definition;
    CFormularComputeParent* pEngine = nullptr;
    ASSERT_EQ(CreateFormulaCompute(pEngine, request), 0);
    std::unique_ptr<CFormularComputeParent> owner(pEngine);
    ExpectValues(pEngine->m_line[0], 0, 4, std::vector<double>(5, NaN), "close without rows");
    ExpectValues(pEngine->m_line[1], 0, 4, std::vector<double>(5, 5.0), "constant");
}

TEST(FormularComputeTest, RunTwiceIsRefused) {
    // The constructor was the first run, so the call below is the second. An engine that is to
    // compute again goes through Rerun instead.
    Engine e(u"x:c");
    ASSERT_EQ(e.result, 0);
    EXPECT_EQ(e.engine->Run(), FORMULA_RUN_FAILED);
    EXPECT_EQ(e.engine->m_strError, FormulaResText(FORMULA_TEXT_RUN_TWICE) + u"--SETNEW");
}

TEST(FormularComputeTest, DrawStylesApplyToTheirLine) {
    // The style words may follow the expression after commas or after spaces, with the same
    // result. A line without a name, on an engine without a definition, is called l0.
    for (const char16_t* text : {u"close,colorred,linethick2,stick", u"close colorred linethick2 stick"}) {
        Engine e(text);
        ASSERT_EQ(e.result, 0);
        EXPECT_EQ(e.engine->m_strLineName[0], CString(u"l0"));
        EXPECT_EQ(e.engine->m_nLineColor[0], static_cast<int>(RGB(255, 0, 0)));
        EXPECT_EQ(e.engine->m_nLineThick[0], 2);
        EXPECT_EQ(e.engine->m_nLineType[0], 2);
    }
    // linedot is stored as thickness 101 and buycase as line type 107, so a style word does not
    // always land in the field its name suggests. The := statement draws nothing, which leaves two
    // lines.
    Engine custom(u"a:=c;a,color00ff00,linedot;b:o,buycase,colorpurple");
    ASSERT_EQ(custom.result, 0);
    ASSERT_EQ(custom.engine->m_nLineCount, 2);
    EXPECT_EQ(custom.engine->m_strLineName[0], CString(u"l0"));
    EXPECT_EQ(custom.engine->m_nLineColor[0], static_cast<int>(RGB(0, 255, 0)));
    EXPECT_EQ(custom.engine->m_nLineThick[0], 101);
    EXPECT_EQ(custom.engine->m_nLineType[1], 107);
    EXPECT_EQ(custom.engine->m_nLineColor[1], static_cast<int>(RGB(255, 0, 255)));
    for (const char16_t* text : {u"c,pointdot", u"c,circledot"}) {
        Engine dots(text);
        EXPECT_EQ(dots.engine->m_nLineType[0], 3);
    }
    // Unnamed lines take the definition's name; a definition named like a period is refused.
    const CompiledDefinition named(u"Day", u"c");
    EXPECT_EQ(named.engine->m_strError, FormulaResText(FORMULA_TEXT_PERIOD_NAME));
    EXPECT_EQ(named.engine->m_nErrorPos, 0);
}

TEST(FormularComputeTest, CompileErrorsGiveTextAndPosition) {
    struct Case {
        const char16_t* formula;
        int text;
        int pos;
    };
    // Positions are zero-based and point at the start of the token at fault: in
    // "a:=close;b:fooz+1" the f of fooz is character 11. A missing operand is reported at the
    // operator before it, "c+" at 1, or at the closing bracket, "max(c,)" at 6. The first fault
    // met decides: an unclosed bracket is reported before an unknown function in the next
    // statement, but an unknown function comes before the unclosed bracket of its own call.
    const Case cases[] = {
        {u"foo", FORMULA_TEXT_UNKNOWN_NAME, 0},
        {u"a:=close;b:fooz+1", FORMULA_TEXT_UNKNOWN_NAME, 11},
        {u"color00ff0", FORMULA_TEXT_BAD_COLOR, 0},
        {u"c,color00ff00ff", FORMULA_TEXT_BAD_COLOR, 2},
        {u"zz:ma(close,5)-ma(close,20);yy:foo(close)", FORMULA_TEXT_UNKNOWN_FUNCTION, 31},
        {u"yy:foo (close)", FORMULA_TEXT_UNKNOWN_FUNCTION, 3},
        {u"zz:ma(close,5-ma(close,20);yy:foo(close)", FORMULA_TEXT_UNCLOSED_OPEN, 5},
        {u"zz:ma(close,5);yy:foo(close", FORMULA_TEXT_UNKNOWN_FUNCTION, 18},
        {u"ma(c)", FORMULA_TEXT_ARGUMENT_COUNT, 0},
        {u"c+ma(c,5,1)", FORMULA_TEXT_ARGUMENT_COUNT, 2},
        {u"ma c", FORMULA_TEXT_NO_ARGUMENT_LIST, 0},
        {u"ma(c,5", FORMULA_TEXT_UNCLOSED_OPEN, 2},
        {u"(c+(o)", FORMULA_TEXT_UNCLOSED_OPEN, 0},
        {u"c)", FORMULA_TEXT_UNMATCHED_CLOSE, 1},
        {u"()", FORMULA_TEXT_EMPTY_GROUP, 1},
        {u"ma()", FORMULA_TEXT_EMPTY_GROUP, 3},
        {u"c o", FORMULA_TEXT_OPERATOR_MISSING, 2},
        {u"c+", FORMULA_TEXT_OPERAND_MISSING, 1},
        {u"a:", FORMULA_TEXT_COLON_AT_END, 1},
        {u"a:=", FORMULA_TEXT_OPERAND_MISSING, 1},
        {u"c>=", FORMULA_TEXT_OPERATOR_AT_END, 1},
        {u"x:=5;x:=6", FORMULA_TEXT_NAME_DECLARED, 5},
        {u"a:close;a:open", FORMULA_TEXT_NAME_DECLARED, 8},
        {u"close:=1", FORMULA_TEXT_ASSIGN_TO_KEYWORD, 5},
        {u"c+a:1", FORMULA_TEXT_UNKNOWN_NAME, 2},
        {u"\"ref\"", FORMULA_TEXT_QUOTED_REFERENCE, 0},
        {u"c+\"ref", FORMULA_TEXT_DOUBLE_QUOTE_OPEN, 2},
        {u"c+'text", FORMULA_TEXT_SINGLE_QUOTE_OPEN, 2},
        {u"min5:close", FORMULA_TEXT_PERIOD_NAME, 0},
        {u"day:close", FORMULA_TEXT_ASSIGN_TO_KEYWORD, 3},
        {u"c==o", FORMULA_TEXT_BAD_OPERATOR_PAIR, 1},
        {u"c<<o", FORMULA_TEXT_BAD_OPERATOR_PAIR, 1},
        {u"c!o", FORMULA_TEXT_OPERATOR_AT_END, 1},
        {u"c>", FORMULA_TEXT_OPERATOR_AT_END, 1},
        {u"c;;o", FORMULA_TEXT_SYNTAX, 2},
        {u";c", FORMULA_TEXT_SYNTAX, 0},
        {u"{open brace close", FORMULA_TEXT_SYNTAX, 0},
        {u"close}", FORMULA_TEXT_SYNTAX, 5},
        {u"ma(,5)", FORMULA_TEXT_SYNTAX, 3},
        {u"max(c,)", FORMULA_TEXT_OPERAND_MISSING, 6},
        {u"c,o", FORMULA_TEXT_OPERATOR_MISSING, 2},
        {u"abcdefghijabcdefghijabcdefghijabcdefg:c", FORMULA_TEXT_NAME_TOO_LONG, 0},
        {u"c+123456789012345678901", FORMULA_TEXT_SYNTAX, 2},
    };
    for (const Case& c : cases) {
        // -2 is neither "no error" nor a position, so it shows if nothing was written.
        int pos = -2;
        const CString error = Compile(c.formula, pos);
        SCOPED_TRACE(testing::Message() << "formula #" << (&c - cases));
        EXPECT_EQ(error, FormulaResText(c.text));
        EXPECT_EQ(pos, c.pos);
    }
}

// A "color" name is a colour only with six hex digits after it, in either letter case (the store's text is compiled
// in lower case); any other is an illegal colour where it stands.
TEST(FormularComputeTest, ColourNamesAreSixHexDigits) {
    // The six digits are read as blue, green, red: 0000ff gives RGB(255, 0, 0), and abcdef gives
    // red EF, green CD and blue AB. The position is 2 in the refused cases, where the colour name
    // starts after "c,".
    const struct {
        const char16_t* formula;
        int colour; // -1: refused as an illegal colour at position 2
    } cases[] = {
        {u"c,color00ff00", static_cast<int>(RGB(0, 255, 0))},
        {u"C,COLOR0000FF", static_cast<int>(RGB(255, 0, 0))},
        {u"c,colorAbCdEf", static_cast<int>(RGB(0xEF, 0xCD, 0xAB))},
        {u"C,COLORGGGGGG", -1},
        {u"C,COLOR12345G", -1},
        {u"c,colorg12345", -1},
        {u"c,color00ff0", -1},
        {u"c,color00ff00f", -1},
        {u"c,color", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.formula)));
        const CompiledDefinition compiled(u"colours", c.formula);
        const CFormularCompute& engine = *compiled.engine;
        // No colour can be mistaken for -1, since RGB yields 24 bits and so never a negative int.
        if (c.colour == -1) {
            EXPECT_EQ(CStringToUtf8(engine.m_strError), CStringToUtf8(FormulaResText(FORMULA_TEXT_BAD_COLOR)));
            EXPECT_EQ(engine.m_nErrorPos, 2);
        } else {
            EXPECT_EQ(engine.m_nErrorPos, -1) << CStringToUtf8(engine.m_strError);
            EXPECT_EQ(engine.m_nLineColor[0], c.colour);
        }
    }
}

// An unknown name is named in its message with its line and its character in the line, a function apart from any
// other name; a name the engine knows in another letter case is no fault.
TEST(FormularComputeTest, AnUnknownNameIsNamedWithWhereItStands) {
    // The hook replaces the two message texts with short formats, so that the name, line and
    // character put into them can be read back. For other ids it returns an empty text.
    SetFormulaTextHook([](UINT id) -> CString {
        return id == FORMULA_TEXT_UNKNOWN_FUNCTION ? CString(u"function %s at %d:%d")
               : id == FORMULA_TEXT_UNKNOWN_NAME   ? CString(u"name %s at %d:%d")
                                                   : CString();
    });
    struct Case {
        const char16_t* formula;
        const char16_t* message;
    };
    const Case cases[] = {
        {u"zz:ma(close,5)-ma(close,20);yy:foo(close)", u"function foo at 1:32"},
        {u"a:=close;\r\nb:fooz+1", u"name fooz at 2:3"},
        {u"a:=close;\r\n\r\n  b:a+bar2 (1)", u"function bar2 at 3:7"},
        {u"c+a:1", u"name a at 1:3"},
    };
    for (const Case& c : cases) {
        int pos = -2;
        // An EXPECT, so that a mismatch does not leave the test before the hook is taken out again
        // below.
        EXPECT_EQ(CStringToUtf8(Compile(c.formula, pos)), CStringToUtf8(CString(c.message)))
            << CStringToUtf8(CString(c.formula));
    }
    SetFormulaTextHook(nullptr);
}

TEST(FormularComputeTest, ValidTextsCompile) {
    for (const char16_t* text : {u"a:=close; a", u"{comment} close", u"{one}c{two}", u"close;", u"close;\r\n  ",
                                 u"1.5+15", u"1.2.3", u"变量:=c;变量", u"x:c*-o", u"-c", u"'text'", u"o+c+h+l+v"}) {
        int pos = -2;
        const CString error = Compile(text, pos);
        // -1 is the position of a text without a fault; on a failure the length of the error text
        // is printed.
        EXPECT_EQ(pos, -1) << "#" << error.GetLength();
    }
    // "1.2.3" reads up to its second point; 15 is an integer constant.
    Engine e(u"a:1.2.3;b:15/2");
    ASSERT_EQ(e.result, 0);
    // The constant is kept as a float and widened, so it equals 1.2f and not the double 1.2, which
    // differs from about the eighth decimal on. 15 / 2 gives 7.5: integer constants are not
    // divided as integers.
    EXPECT_DOUBLE_EQ(e.Line(0).m_pValues[0], static_cast<double>(1.2f));
    EXPECT_EQ(e.Line(1).m_pValues[0], 7.5);
}

TEST(FormularComputeTest, LimitsAreCompileErrors) {
    // The separator goes between the items and not after the last, since a trailing + would be a
    // missing operand and hide the limit under test.
    auto repeat = [](const std::u16string& item, int count, const std::u16string& separator) {
        std::u16string text;
        for (int i = 0; i < count; ++i) {
            if (i)
                text += separator;
            text += item;
        }
        return text;
    };
    auto numbered = [](const std::u16string& prefix, const std::u16string& suffix, int count) {
        std::u16string text;
        for (int i = 0; i < count; ++i) {
            // Digits are ASCII, so copying the chars one by one into a UTF-16 string gives the
            // same digits.
            std::string n = std::to_string(i);
            text += prefix + std::u16string(n.begin(), n.end()) + suffix;
        }
        return text;
    };
    struct Case {
        std::u16string formula;
        int text;
        int pos;
    };
    // Each text goes past one limit, and the position expected is that of the first item too many.
    // Names grow from two to three characters at 10, so their positions are searched for; fixed
    // items are calculated: 300 times "1.0+" puts the last at 299 * 4 = 1196. In colors an item is
    // 12 characters long after a leading c, and the final + 1 skips the comma.
    const std::u16string vars = numbered(u"v", u":=1;", 100);
    const std::u16string lines = numbered(u"o", u":1;", 65);
    const std::u16string unnamed = repeat(u"1", 65, u";");
    const std::u16string floats = repeat(u"1.0", 300, u"+");
    const std::u16string ints = repeat(u"1", 300, u"+");
    const std::u16string texts = repeat(u"'a'", 21, u"+");
    const std::u16string colors = u"c" + repeat(u",color000000", 82, u"");
    const std::u16string refs = repeat(u"\"r\"", 100, u"+");
    const std::u16string tokens = repeat(u"c", 1001, u"+");
    // Neither statement is too long alone, as 999 terms compile, but together they pass the limit.
    // So it holds for the text as a whole, and the fault is reported where the second statement
    // starts: 700 terms, 699 plus signs and the semicolon make 1400 characters.
    const std::u16string postfix = repeat(u"c", 700, u"+") + u";" + repeat(u"c", 700, u"+");
    const Case cases[] = {
        {vars, FORMULA_TEXT_TOO_MANY_VARIABLES, static_cast<int>(vars.find(u"v99:"))},
        {lines, FORMULA_TEXT_TOO_MANY_LINES, static_cast<int>(lines.find(u"o64:"))},
        {unnamed, FORMULA_TEXT_TOO_MANY_LINES, 64 * 2},
        {floats, FORMULA_TEXT_TOO_MANY_FLOATS, 299 * 4},
        {ints, FORMULA_TEXT_TOO_MANY_INTS, 299 * 2},
        {texts, FORMULA_TEXT_SYNTAX, 20 * 4},
        {colors, FORMULA_TEXT_SYNTAX, 1 + 81 * 12 + 1},
        {refs, FORMULA_TEXT_QUOTED_REFERENCE, 99 * 4},
        {tokens, FORMULA_TEXT_SYNTAX, 2000},
        {postfix, FORMULA_TEXT_SYNTAX, 1400},
    };
    for (const Case& c : cases) {
        int pos = -2;
        const CString error = Compile(c.formula.c_str(), pos);
        SCOPED_TRACE(testing::Message() << "limit #" << (&c - cases));
        EXPECT_EQ(error, FormulaResText(c.text));
        EXPECT_EQ(pos, c.pos);
    }
    // One below each limit compiles.
    for (const std::u16string& text : {numbered(u"v", u":=1;", 99), numbered(u"o", u":1;", 64),
                                       repeat(u"1.0", 299, u"+"), repeat(u"1", 299, u"+"), repeat(u"c", 999, u"+")}) {
        // The error text is dropped here; the position of -1 already says that the text compiled.
        int pos = -2;
        Compile(text.c_str(), pos);
        EXPECT_EQ(pos, -1);
    }
}

TEST(FormularComputeTest, Parameters) {
    CFormularCompute engine(nullptr, CString(u"ma(c,n)"));
    // AddParameter returns 0 when it takes the name, 1 when eight are already taken and 2 when the
    // name is in use, by the engine as here or by an earlier parameter. A refused name uses up no
    // place: eight more still fit after this one.
    EXPECT_EQ(engine.AddParameter(u"close", 1.0f), 2);
    for (int i = 0; i < 8; ++i) {
        std::string n = "p" + std::to_string(i);
        EXPECT_EQ(engine.AddParameter(CString(n.c_str()), 1.0f), 0);
    }
    EXPECT_EQ(engine.AddParameter(u"n", 1.0f), 1); // a ninth
    CFormularCompute twice(nullptr, CString(u"c"));
    EXPECT_EQ(twice.AddParameter(u"n", 1.0f), 0);
    EXPECT_EQ(twice.AddParameter(u"n", 2.0f), 2);
}

TEST(FormularComputeTest, TokenRecording) {
    CFormularCompute engine(nullptr, CString(u"a:=ma(close,n);a,colorred,color0000ff;'t'+1.5"));
    // Parameters and the recording flag have to be set before Compile, which looks up the names
    // and notes the tokens in the same pass.
    engine.AddParameter(u"n", 5.0f);
    engine.m_bRecordTokens = TRUE;
    engine.Compile();
    ASSERT_EQ(engine.m_nErrorPos, -1);
    // Pairs of token class and zero-based start. := is one operator at 1, and the semicolons at 14
    // and 37 leave no token. A name is declared where it is first assigned and known when it is
    // used again, as a is at 0 and 15. A colour word such as colorred is known, but one spelled
    // out in digits, at 26, counts as declared.
    const std::vector<std::pair<int, int>> expected = {
        {FORMULA_TOKEN_DECLARED, 0},  {FORMULA_TOKEN_OPERATOR, 1},  {FORMULA_TOKEN_KNOWN, 3},
        {FORMULA_TOKEN_OPERATOR, 5},  {FORMULA_TOKEN_KNOWN, 6},     {FORMULA_TOKEN_OPERATOR, 11},
        {FORMULA_TOKEN_KNOWN, 12},    {FORMULA_TOKEN_OPERATOR, 13}, {FORMULA_TOKEN_KNOWN, 15},
        {FORMULA_TOKEN_OPERATOR, 16}, {FORMULA_TOKEN_KNOWN, 17},    {FORMULA_TOKEN_OPERATOR, 25},
        {FORMULA_TOKEN_DECLARED, 26}, {FORMULA_TOKEN_QUOTED, 38},   {FORMULA_TOKEN_OPERATOR, 41},
        {FORMULA_TOKEN_NUMBER, 42},
    };
    ASSERT_EQ(engine.m_nTokenCount, static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(engine.m_arrTokens[i].nClass, expected[i].first) << i;
        EXPECT_EQ(engine.m_arrTokens[i].nPos, expected[i].second) << i;
    }
    // Without the flag nothing is kept.
    CFormularCompute quiet(nullptr, CString(u"c+1"));
    quiet.Compile();
    EXPECT_EQ(quiet.m_nTokenCount, 0);
}

TEST(FormularComputeTest, QuotedReferenceWithoutArgumentCountGoesToTheMessageHook) {
    // Static, so that the lambda reaches them without a capture; a lambda that captures nothing
    // can serve as a plain function pointer.
    static int shown = 0;
    static CString text;
    SetFormulaMessageBoxHook([](const CString& strText, UINT) {
        ++shown;
        text = strText;
        return 1;
    });
    CFormularCompute engine(nullptr, CString(u"c"));
    EXPECT_EQ(engine.GetRefArgCount(8800), 0);
    SetFormulaMessageBoxHook(nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(text, FormulaResText(FORMULA_TEXT_REF_ARGS_UNKNOWN));
}

TEST(FormularComputeTest, HelperFunctions) {
    // The result is the number of the period, or 0 for any other name. Letter case does not
    // matter, but the whole name must match, so "days" is none. ParseHexPair takes the high digit
    // first: 0 and a make 10.
    EXPECT_EQ(IsPeriodName(u"DAY"), 5);
    EXPECT_EQ(IsPeriodName(u"hsdata"), 25);
    EXPECT_EQ(IsPeriodName(u"min1"), 35);
    EXPECT_EQ(IsPeriodName(u"days"), 0);
    EXPECT_EQ(ParseHexPair(u'f', u'f'), 255);
    EXPECT_EQ(ParseHexPair(u'0', u'a'), 10);
}

TEST(FormularComputeTest, RunWithoutRowsOrWithAnUnbuiltFunction) {
    // No rows: nothing is compiled and the run is refused.
    CFormularCompute empty(nullptr, CString());
    // A last index of -1 means no rows at all.
    empty.Init(0, -1, nullptr, CString(u"x:c"));
    EXPECT_EQ(empty.Run(), FORMULA_RUN_FAILED);
    EXPECT_EQ(empty.m_nLineCount, 0);

    // An extended function without a body covers every row with the no-value marker; the run goes on.
    Engine e(u"x:zig2(c,5);y:c");
    EXPECT_EQ(e.result, 0);
    ExpectValues(e.Line(0), 0, 9, std::vector<double>(10, NaN), "zig2");
}

TEST(FormularComputeTest, CalendarPartsOutsideTheOffsetRangeAreZero) {
    FormulaTimeParts parts;
    // Sixteen hours is outside the accepted offsets, so the parts come out as 0 instead of a
    // shifted time. Fifteen hours back is inside: from time 0, the start of 1970 in UTC, it leads
    // to 09:00 on the last day of 1969, so the calculation must cope with times before zero. The
    // global is put back right after each call.
    g_nFormulaTimeZone = 16;
    DecomposeFormulaTime(1712741415u, parts);
    g_nFormulaTimeZone = 0;
    EXPECT_EQ(parts.nYear, 0);
    EXPECT_EQ(parts.nHour, 0);
    g_nFormulaTimeZone = -15;
    DecomposeFormulaTime(0u, parts);
    g_nFormulaTimeZone = 0;
    EXPECT_EQ(parts.nYear, 1969);
    EXPECT_EQ(parts.nHour, 9);
}

// An engine of the base class has no sin2 body: its output holds the no-value marker, not an earlier step's values.
TEST(FormularComputeTest, ExtendedOutputWithoutABodyIsMarked) {
    std::vector<BarRow> rows = MakeBars();
    // Registering makes the name sin2 compile; the body that computes it comes with the class of
    // the engine.
    RegisterSin2Function();
    CFormularComputeParent engine(nullptr, CString());
    // c*2 is computed first on purpose: it leaves real values behind, which would show in the
    // second line if that were not marked.
    engine.Init(0, 9, rows.data(), CString(u"a:c*2;b:sin2(c)"));
    ASSERT_EQ(engine.Run(), 0);
    ExpectValues(engine.m_line[1], 0, 9, std::vector<double>(10, NaN), "sin2 without a body");
}

namespace {

// n bars of a wave on a drift, so that crossings, new highs and new lows come all along.
std::vector<BarRow> WaveBars(int n, int from = 0) {
    std::vector<BarRow> rows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(i + from);
        const float close = 1900.0f + 20.0f * std::sin(x * 0.07f) + 0.05f * x;
        BarRow& r = rows[static_cast<std::size_t>(i)];
        r.m_dwTime = 1712741400u + static_cast<DWORD>(i + from) * 60u;
        r.m_fOpen = close - 0.5f * std::cos(x);
        r.m_fHigh = close + 1.0f + std::fabs(std::sin(x * 1.3f));
        r.m_fLow = close - 1.0f - std::fabs(std::cos(x * 0.9f));
        r.m_fClose = close;
        r.m_fVolume = 10.0f + static_cast<float>((i + from) % 7);
        r.m_fAmount = r.m_fVolume * close;
        r.m_nVolume = static_cast<int>(r.m_fVolume);
    }
    return rows;
}

} // namespace

namespace {

// A line's range and the bits of its values in that range (NaN as one value).
struct LineBits {
    int begin = 0, end = 0;
    std::vector<std::uint64_t> bits;
    // Compares the ranges and then the bits, which is stricter than comparing doubles: 0.0 and
    // -0.0 differ, and no tolerance hides a change in the order of calculation.
    bool operator==(const LineBits&) const = default;
};

std::vector<LineBits> KeepLines(const CFormularComputeParent& engine) {
    std::vector<LineBits> lines;
    for (int n = 0; n < engine.m_nLineCount; ++n) {
        const ARRAY_BE& line = engine.m_line[n];
        LineBits kept{line.m_nBegin, line.m_nEnd, {}};
        // The start is raised to 0 and the end held below the capacity, and a line without a
        // buffer is skipped. An empty range such as 19 to 9 gives no bits, but its bounds are
        // still kept and compared.
        for (int i = std::max(line.m_nBegin, 0); line.m_pValues && i <= line.m_nEnd && i < line.GetCapacity(); ++i) {
            const double v = line.m_pValues[i];
            std::uint64_t b = 0;
            // NaNs can carry different bits, so they are all mapped to one pattern. All ones is
            // itself a NaN pattern and cannot be taken for a number.
            if (std::isnan(v))
                b = ~std::uint64_t{0};
            else
                std::memcpy(&b, &v, sizeof b);
            kept.bits.push_back(b);
        }
        lines.push_back(std::move(kept));
    }
    return lines;
}

// Runs the text on the calling thread and copies the lines out before the engine goes away with
// the return. Its buffers are then left for the next engine of this thread, which is what the test
// below relies on.
std::vector<LineBits> RunAndKeep(const char16_t* text, const std::vector<BarRow>& rows) {
    formula_test::FormulaRun run(text, rows);
    EXPECT_EQ(run.result, 0) << CStringToUtf8(CString(text)) << " " << CStringToUtf8(run.engine->m_strError);
    return KeepLines(*run.engine);
}

} // namespace

// Engines hand their buffers on to the next engine of the thread, names are read where they are kept, and a
// statement's value becomes its line's buffer: whatever an earlier engine left in the buffers (huge numbers, small
// ones, another indicator's), every line comes out as it does on an engine that starts from nothing. Slots before an argument's range hold
// such leftovers: a per-bar period or a sumbars target read there is no value.
TEST(FormularComputeTest, ResultsDoNotDependOnWhatEarlierEnginesLeftInTheirBuffers) {
    const std::vector<BarRow> tenBars = MakeBars();
    const std::vector<BarRow> sixtyBars = WaveBars(60, 15); // rising, then falling over the first ten
    // The later texts use arguments that start late: ref(close,10) has no value before bar 10, so
    // the first ten periods of hhv lie in slots the argument never wrote. The rows are held by
    // reference, and both vectors outlive the table.
    const struct {
        const char16_t* text;
        const std::vector<BarRow>& rows;
    } cases[] = {
        {u"dif:ema(close,3)-ema(close,5);dea:ema(dif,2);macd:(dif-dea)*2;", tenBars},
        {u"rsv:=(close-llv(low,3))/(hhv(high,3)-llv(low,3))*100;k:sma(rsv,3,1);d:sma(k,3,1);j:3*k-2*d;", tenBars},
        {u"xx:=close;yy:xx+xx;zz:=ref(xx,2);ww:zz*yy;vv:xx;", tenBars},
        {u"aa:ref(close,3);bb:cross(aa,close);aa2:=aa;cc:aa2*bb;", tenBars},
        {u"pp:=zig(3,10);qq:pp;rr:ma(pp,2);", tenBars},
        {u"ss:=sum(vol,0);tt:ss/2;tt2:tt;", tenBars},
        {u"mm:=ma(close,4);nn:=if(close>mm,mm,close);out:nn;close-nn;", tenBars},
        {u"x:hhv(high,ref(close,10));", sixtyBars},
        {u"x:sumbars(vol,ma(vol,5)*3);", sixtyBars},
        {u"x:llv(low,ref(close,10));y:ma(close,ref(vol,8));z:sum(vol,ref(vol,8));w:ref(close,ref(vol,8));", sixtyBars},
        {u"x:ema(close,ref(2,8));", sixtyBars},
    };
    // Run before the text under test to fill the buffers. The first reaches huge numbers: a close
    // of 10 makes g1 1e13 and g2 1e26. The second leaves zeros and small values, the others
    // ordinary averages and volumes.
    const char16_t* const leftovers[] = {
        u"g1:=close*1000000*1000000;g2:=g1*g1;g3:=g2+g1;g4:=ref(g3,1);g5:=g4*3;o1:g5;o2:g5+g1;o3:g2-g3;o4:o1*2;",
        u"s1:=close*0;s2:=s1+1;o1:s2*2;o2:s1-s2;o3:s2/3;o4:o1+o2+o3;",
        u"a:ma(close,20);",
        u"vv:vol;m:ma(vol,5);m2:ma(vol,10);",
    };
    for (const auto& c : cases) {
        // A new thread starts with no buffers handed on.
        std::vector<LineBits> fresh;
        // join comes before fresh is read, so the two threads never touch it at the same time.
        std::thread([&] { fresh = RunAndKeep(c.text, c.rows); }).join();
        // Without lines the comparisons below would hold between two empty lists and prove
        // nothing.
        ASSERT_FALSE(fresh.empty());
        for (const char16_t* leftover : leftovers) {
            // The result is dropped on purpose; the run serves to leave its values in the buffers.
            RunAndKeep(leftover, c.rows);
            EXPECT_TRUE(RunAndKeep(c.text, c.rows) == fresh)
                << CStringToUtf8(CString(c.text)) << " after " << CStringToUtf8(CString(leftover));
        }
    }
}

// ema is y(i) = y(i-1) + (S(i) - y(i-1)) * 2 / (N + 1) from its first bar on, on every bar: with a constant period,
// with one that changes from bar to bar, and over a close that has no value or an infinite one on a bar (no value
// from there on), for row counts that do and do not fill its blocks of bars.
TEST(FormularComputeTest, EmaFollowsItsStepOnEveryBar) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char16_t* text;
        int period; // 0: 3 on a rising bar, else 8
        int rows;
        double breakClose; // put into close at bar 100 unless 0
    } cases[] = {
        {u"x:ema(close,12);", 12, 301, 0},
        {u"x:ema(close,12);", 12, 302, 0},
        {u"x:ema(close,1);", 1, 303, 0},
        {u"x:ema(close,if(close>open,3,8));", 0, 300, 0},
        {u"x:ema(close,9);", 9, 300, NaN},
        {u"x:ema(close,9);", 9, 301, inf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CStringToUtf8(CString(c.text)) + " over " + std::to_string(c.rows));
        std::vector<BarRow> rows = WaveBars(c.rows);
        // NaN is unequal to 0, so this condition lets it through as well as infinity.
        if (c.breakClose != 0)
            rows[100].m_fClose = static_cast<float>(c.breakClose);
        formula_test::FormulaRun run(c.text, rows);
        ASSERT_EQ(run.result, 0);
        const ARRAY_BE& line = run.Line(0);
        // Repeats the condition of the formula on the rows, so the expected value uses the same
        // period on each bar as the engine.
        auto period = [&](int i) { return c.period ? c.period : rows[i].m_fClose > rows[i].m_fOpen ? 3 : 8; };
        // The period of bar 0 alone decides where the line starts. Bar 0 of the wave is rising,
        // its open being 0.5 below its close, so the changing period starts with 3 and the line at
        // bar 2; a period of 12 starts it at bar 11.
        const int first = period(0) - 1;
        ASSERT_EQ(line.m_nBegin, first);
        ASSERT_EQ(line.m_nEnd, c.rows - 1);
        double y = rows[first].m_fClose;
        for (int i = first; i < c.rows; ++i) {
            if (i > first)
                y += (static_cast<double>(rows[i].m_fClose) - y) * (2.0 / (period(i) + 1));
            const double got = line.m_pValues[i];
            // An infinite close makes y infinite on bar 100 and NaN from bar 101 on, since
            // infinity is then taken from infinity. The engine may match y or already give NaN
            // there; both count as no value.
            if (!std::isfinite(y))
                ASSERT_TRUE(std::isnan(got) || got == y) << "bar " << i;
            else
                ASSERT_NEAR(got, y, 1e-12 * std::fabs(y)) << "bar " << i;
        }
    }
}

// A kept engine run again over other rows computes what a new engine computes over them, bit for bit, whatever rows
// it ran over before: rows that change in their last bar (twice over, as live quotes do), in a middle bar, shift by
// a bar, shrink, start later, hold one bar, grow again, grow by a bar (buffers of several row counts in turn through
// the thread's pool; the moving averages take the rows their inputs still match from the last run and compute on
// from the first that differs, also with a period that changes from bar to bar and with an average of an average;
// a series longer than they keep is computed whole).
TEST(FormularComputeTest, ARerunComputesWhatANewEngineComputes) {
    const char16_t* const texts[] = {
        u"aa:ma(close,5);bb:ema(close,12);",
        u"diff:ema(close,12)-ema(close,26);dea:ema(diff,9);macd:2*(diff-dea),colorstick;",
        u"rr:ref(close,3);hh:hhv(high,10);ll:llv(low,10);",
        u"ss:sum(vol,7);tt:sum(close,0);",
        u"xx:=ma(close,5);yy:=ma(close,20);up:cross(xx,yy);ii:if(xx>yy,high,low);",
        u"kk:sma(close,9,1);close-open;",
        u"ee:ema(ema(close,5),if(close>open,3,8));mm:ma(close,if(close>open,4,9));m2:ma(ema(high,7),12);",
    };
    std::vector<BarRow> changed = WaveBars(300);
    changed.back().m_fClose += 3.0f;
    changed.back().m_fHigh += 3.0f;
    std::vector<BarRow> changedAgain = changed;
    changedAgain.back().m_fClose -= 1.0f;
    changedAgain.back().m_fOpen += 2.0f;           // a second quote into the same last bar
    std::vector<BarRow> periodOnly = changedAgain; // only the per-bar period of the last formula turns
    // Puts the open on the other side of the close and leaves the close alone. The condition
    // close>open turns in the last bar, so a period such as if(close>open,3,8) changes there
    // although the averaged series does not. A rerun that compared just the series would keep a
    // stale value.
    BarRow& turned = periodOnly.back();
    turned.m_fOpen = turned.m_fClose > turned.m_fOpen ? turned.m_fClose + 1.0f : turned.m_fClose - 1.0f;
    std::vector<BarRow> middle = WaveBars(300);
    middle[150].m_fClose += 5.0f;
    middle[150].m_fHigh += 5.0f;
    struct Rows {
        std::vector<BarRow> rows;
        int first;
    };
    // The order matters, because kept goes through the steps one after the other and meets each
    // set of rows with what the previous one left behind. Moving or removing a step changes the
    // transition that is tested, for example from 40 rows to 300 starting at bar 120.
    const Rows steps[] = {{changed, 0},        {changedAgain, 0},     {periodOnly, 0},    {middle, 0},
                          {WaveBars(300), 0},  {WaveBars(300, 1), 0}, {WaveBars(40), 0},  {WaveBars(300), 120},
                          {WaveBars(1), 0},    {WaveBars(300), 0},    {WaveBars(301), 0}, {WaveBars(300), 0},
                          {WaveBars(2100), 0}, {WaveBars(300), 0}}; // more rows than are kept, then fewer
    RegisterSin2Function();
    for (const char16_t* text : texts) {
        SCOPED_TRACE(CStringToUtf8(CString(text)));
        const std::vector<BarRow> start = WaveBars(300);
        CFormularCompute kept(nullptr, CString());
        kept.Init(0, 299, start.data(), CString(text));
        ASSERT_EQ(kept.Run(), 0) << CStringToUtf8(kept.m_strError) << " at " << kept.m_nErrorPos;
        for (const Rows& step : steps) {
            SCOPED_TRACE(testing::Message() << step.rows.size() << " rows from " << step.first);
            const int last = static_cast<int>(step.rows.size()) - 1;
            CFormularCompute fresh(nullptr, CString());
            fresh.Init(step.first, last, step.rows.data(), CString(text));
            // The result of the new engine is the yardstick and not a fixed 0, so the two must
            // also agree if a run over few rows is refused.
            const int expected = fresh.Run();
            EXPECT_EQ(kept.Rerun(step.first, last, step.rows.data()), expected);
            // An ASSERT, as the loop below indexes both engines by the line count of one.
            ASSERT_EQ(kept.m_nLineCount, fresh.m_nLineCount);
            EXPECT_TRUE(KeepLines(kept) == KeepLines(fresh));
            for (int n = 0; n < fresh.m_nLineCount; ++n) {
                EXPECT_EQ(kept.m_strLineName[n], fresh.m_strLineName[n]);
                EXPECT_EQ(kept.m_nLineType[n], fresh.m_nLineType[n]);
                EXPECT_EQ(kept.m_line[n].m_nKind, fresh.m_line[n].m_nKind);
            }
        }
    }
    // Only a formula that compiled runs again.
    const std::vector<BarRow> rows = WaveBars(10);
    // The text does not compile, so there is nothing to run again and Rerun gives the same refusal
    // as Run. The engine after it has a good text, but Init alone does not compile it, so without
    // a first Run it is refused too.
    CFormularCompute broken(nullptr, CString());
    broken.Init(0, 9, rows.data(), CString(u"a:ma(close,;"));
    EXPECT_EQ(broken.Run(), FORMULA_RUN_FAILED);
    EXPECT_EQ(broken.Rerun(0, 9, rows.data()), FORMULA_RUN_FAILED);
    CFormularCompute neverRun(nullptr, CString());
    neverRun.Init(0, 9, rows.data(), CString(u"a:ma(close,3);"));
    EXPECT_EQ(neverRun.Rerun(0, 9, rows.data()), FORMULA_RUN_FAILED);
}
