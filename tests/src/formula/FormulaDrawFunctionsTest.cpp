// Zigzag family and drawing functions on the ten-bar fixture (closes 10 11 12 10 9 12 13 11 11 14), whose
// 5% turning points are, by hand: 0 (10), 2 (12, a peak), 4 (9, a trough), 6 (13, a peak), 7 (11, a trough),
// 9 (14, the last bar).

#include <gtest/gtest.h>

#include <bit>

#include "FormulaTestSupport.h"
#include "platform/Encoding.h"

using namespace formula_test;

TEST(FormulaDrawFunctionsTest, PeaksAndTroughsOfASeries) {
    FormulaRun run(u"a1:peak2(c,5,1);a2:peakbars2(c,5,1);a3:trough2(c,5,1);a4:troughbars2(c,5,1);"
                   u"a5:trough2(c,5,2);a6:winnertype(c,5,1);a7:peak(3,5,1)");
    ASSERT_EQ(run.result, 0);
    // The latest peak strictly before each bar, from the bar after the first peak.
    ExpectSeries(run.Line(0), 3, {12, 12, 12, 12, 13, 13, 13});
    ExpectSeries(run.Line(1), 3, {1, 2, 3, 4, 1, 2, 3});
    ExpectSeries(run.Line(2), 1, {10, 10, 10, 10, 9, 9, 9, 11, 11});
    ExpectSeries(run.Line(3), 1, {1, 2, 3, 4, 1, 2, 3, 1, 2});
    // The second-to-last trough.
    ExpectSeries(run.Line(4), 5, {10, 10, 10, 9, 9});
    // winnertype is troughbars2; peak over the closes is peak2.
    ExpectSeries(run.Line(5), 1, {1, 2, 3, 4, 1, 2, 3, 1, 2});
    ExpectSeries(run.Line(6), 3, {12, 12, 12, 12, 13, 13, 13});
}

TEST(FormulaDrawFunctionsTest, PeakOfLowsReadsTheLowColumn) {
    // Lows 9 10 10 9 8 9 11 10 10 11; with reversals above 10% the turning points are 0 (9), 1 (10), 4 (8) and
    // the last bar: one peak at bar 1, and the last bar.
    FormulaRun run(u"a:peak(2,10,1)");
    ASSERT_EQ(run.result, 0);
    ExpectSeries(run.Line(0), 2, std::vector<double>(8, 10));
}

TEST(FormulaDrawFunctionsTest, ZigzagEndsAtTheSecondToLastBar) {
    FormulaRun run(u"z:zig(3,5)");
    ASSERT_EQ(run.result, 0);
    ExpectSeries(run.Line(0), 0, {10, 11, 12, 10.5, 9, 11, 13, 11, 11, NaN});
    EXPECT_EQ(run.Line(0).m_nEnd, 9);
}

TEST(FormulaDrawFunctionsTest, AFirstValueOfZeroGivesOnlyTheFirstAndLastPoints) {
    std::vector<ValueFoot> foots;
    ExtFuncContext c;
    c.nRows = 5;
    double x[5] = {0, 5, 1, 9, 2};
    double p[5] = {5, 5, 5, 5, 5};
    c.args[0].AttachValues(x, 5);
    c.args[0].m_nEnd = 4;
    c.args[1].AttachValues(p, 5);
    c.args[1].m_nEnd = 4;
    c.BuildValueFoots(foots);
    ASSERT_EQ(foots.size(), 2u);
    EXPECT_EQ(foots[0].nIndex, 0);
    EXPECT_EQ(foots[1].nIndex, 4);
    EXPECT_EQ(foots[1].fValue, 2.0f);
}

TEST(FormulaDrawFunctionsTest, SticklineCarriesWidthsStyleAndPoints) {
    FormulaRun run(u"s:stickline(c>o,o,c,0.8,1)");
    ASSERT_EQ(run.result, 0);
    const ARRAY_BE& s = run.Line(0);
    EXPECT_EQ(s.m_nKind, SERIES_KIND_STICKS);
    EXPECT_EQ(CStringToUtf8(s.m_strName), "0.80 1");
    EXPECT_EQ(s.m_nWord1, 1); // hollow
    ExpectSeries(s, 0, {10, 11, 12, 10, 9, 12, 13, 11, 11, 14});
    ASSERT_EQ(s.m_arrAux1.size(), 10u);
    EXPECT_EQ(std::bit_cast<float>(s.m_arrAux1[4]), 0.8f);
    const std::vector<std::pair<int, double>> points = {{1, 10}, {2, 11}, {5, 9}, {6, 12}, {9, 11}};
    ASSERT_EQ(s.m_arrLoose.size(), points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        EXPECT_EQ(s.m_arrLoose[k].nIndex, points[k].first);
        EXPECT_EQ(s.m_arrLoose[k].dValue, points[k].second);
    }
    FormulaRun solid(u"s:stickline(c>o,o,c,2,10)");
    EXPECT_EQ(solid.Line(0).m_nWord1, 0);
    EXPECT_EQ(CStringToUtf8(solid.Line(0).m_strName), "2.00 0");
}

TEST(FormulaDrawFunctionsTest, DrawTextIconLineAndPolyline) {
    FormulaRun run(u"t:drawtext(c>12,h,'up');i:drawicon(c>12,l,7);d:drawline(c>11,h,c<11,l,0);p:polyline(c<10,c)");
    ASSERT_EQ(run.result, 0);
    const ARRAY_BE& t = run.Line(0);
    EXPECT_EQ(t.m_nKind, SERIES_KIND_TEXTS);
    EXPECT_EQ(CStringToUtf8(t.m_strName), "up");
    ASSERT_EQ(t.m_arrLoose.size(), 2u);
    EXPECT_EQ(t.m_arrLoose[0].nIndex, 6);
    EXPECT_EQ(t.m_arrLoose[0].dValue, 14);
    EXPECT_EQ(t.m_arrLoose[1].nIndex, 9);
    EXPECT_EQ(t.m_arrLoose[1].dValue, 15);

    const ARRAY_BE& i = run.Line(1);
    EXPECT_EQ(i.m_nKind, SERIES_KIND_ICONS);
    EXPECT_EQ(CStringToUtf8(i.m_strName), "7");
    ASSERT_EQ(i.m_arrLoose.size(), 2u);
    EXPECT_EQ(i.m_arrLoose[1].dValue, 11);

    // Segments open where c > 11 and close at the next bar where c < 11: (2, 13)-(3, 9), then (5, 12) left open.
    const ARRAY_BE& d = run.Line(2);
    EXPECT_EQ(d.m_nKind, SERIES_KIND_SEGMENTS);
    const std::vector<std::pair<int, double>> points = {{2, 13}, {3, 9}, {5, 12}};
    ASSERT_EQ(d.m_arrLoose.size(), points.size());
    for (std::size_t k = 0; k < points.size(); ++k) {
        EXPECT_EQ(d.m_arrLoose[k].nIndex, points[k].first);
        EXPECT_EQ(d.m_arrLoose[k].dValue, points[k].second);
    }
    ExpectSeries(d, 0, {11, 12, 13, 12, 11, 12, 14, 13, 12, 15});

    const ARRAY_BE& p = run.Line(3);
    EXPECT_EQ(p.m_nKind, SERIES_KIND_POLYLINE);
    ASSERT_EQ(p.m_arrLoose.size(), 1u);
    EXPECT_EQ(p.m_arrLoose[0].nIndex, 4);
}

TEST(FormulaDrawFunctionsTest, DistributionBoxCannotBeCopiedAndEndsTheRun) {
    // deploysum acts only with the reference bar (bar 0) inside its window: begin 0 and period 0.
    EXPECT_EQ(FormulaRun(u"x:deploysum(v,0)").result, FORMULA_RUN_FAILED);
    // Otherwise it does nothing and its output starts at bar 0.
    FormulaRun idle(u"x:deploysum(v,3)");
    EXPECT_EQ(idle.result, 0);
    ExpectSeries(idle.Line(0), 0, std::vector<double>(10, NaN));
}
