#include <gtest/gtest.h>

#include <vector>

#include "formula/ArrayBE.h"

namespace {

struct Series {
    ARRAY_BE s;
    Series(int begin, int end, std::vector<double> values) {
        s.AllocValues(static_cast<int>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i)
            s.m_pValues[i] = values[i];
        s.m_nBegin = begin;
        s.m_nEnd = end;
    }
};

} // namespace

TEST(ArrayBETest, RangeOfAnElementWiseResultIsTheCommonRange) {
    Series a(5, 100, std::vector<double>(101, 1.0));
    Series b(20, 90, std::vector<double>(101, 2.0));
    ARRAY_BE r;
    r.AllocValues(101);
    ASSERT_EQ(r.Add(a.s, b.s), 0);
    EXPECT_EQ(r.m_nBegin, 20);
    EXPECT_EQ(r.m_nEnd, 90);
    EXPECT_EQ(r.m_pValues[20], 3.0);
    EXPECT_EQ(r.m_pValues[90], 3.0);
    EXPECT_TRUE(IsFormulaNoValue(r.m_pValues[19])); // a new buffer holds the no-value marker
    EXPECT_TRUE(IsFormulaNoValue(r.m_pValues[91]));
}

TEST(ArrayBETest, DivisionNearZero) {
    // A near-zero divisor repeats the previous result (0 at the first slot); a near-zero dividend gives 0.
    Series a(0, 4, {6, 4, 5, 1e-8, 9});
    Series b(0, 4, {0, 2, 0, 0, 3});
    ARRAY_BE r;
    r.AllocValues(5);
    ASSERT_EQ(r.Div(a.s, b.s), 0);
    const double expected[] = {0, 2, 2, 0, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(r.m_pValues[i], expected[i]) << i;

    // The range starts later: the first slot of the range has no previous result.
    Series c(2, 4, {7, 7, 7, 7, 7});
    r.AllocValues(5);
    ASSERT_EQ(r.Div(c.s, b.s), 0);
    EXPECT_EQ(r.m_pValues[2], 0.0);
    EXPECT_EQ(r.m_pValues[3], 0.0);
    EXPECT_NEAR(r.m_pValues[4], 7.0 / 3, 1e-12);

    ARRAY_BE q;
    q.AllocValues(5);
    ASSERT_EQ(q.DivScalar(0.0f, c.s), 0);
    EXPECT_EQ(q.m_pValues[2], 0.0);
    ASSERT_EQ(q.DivScalar(-1.0f, c.s), 0);
    EXPECT_EQ(q.m_pValues[4], -7.0);
}

TEST(ArrayBETest, NameAndKindOfAResult) {
    Series a(0, 1, {1, 2});
    Series b(0, 1, {3, 4});
    a.s.m_strName = u"left";
    b.s.m_nKind = SERIES_KIND_STICKS;
    ARRAY_BE r;
    r.AllocValues(2);
    ASSERT_EQ(r.Mul(a.s, b.s), 0);
    EXPECT_EQ(r.m_strName, CString(u"left"));
    EXPECT_EQ(r.m_nKind, SERIES_KIND_STICKS);
    b.s.m_strName = u"right";
    ASSERT_EQ(r.Sub(a.s, b.s), 0);
    EXPECT_EQ(r.m_strName, CString(u"right"));
    ASSERT_EQ(r.SubFromScalar(0.0f, a.s), 0);
    EXPECT_EQ(r.m_pValues[1], -2.0);
    EXPECT_EQ(r.m_strName, CString(u"left"));
}

// A distribution box cannot be copied or computed with: the run ends with -100, checked, not by a failed allocation.
TEST(ArrayBETest, DistributionBoxIsRefused) {
    Series box(0, 1, {1, 2});
    box.s.m_nKind = SERIES_KIND_BOX;
    box.s.m_box.m_arrBox.assign(4, 1.0f);
    Series plain(0, 1, {3, 4});
    ARRAY_BE r;
    r.AllocValues(2);
    r.m_nBegin = 7;
    EXPECT_EQ(r.Assign(box.s), FORMULA_RUN_FAILED);
    EXPECT_EQ(r.m_nBegin, 7); // unchanged
    EXPECT_EQ(r.Add(plain.s, box.s), FORMULA_RUN_FAILED);
    EXPECT_EQ(r.m_nKind, SERIES_KIND_BOX);
    EXPECT_EQ(r.Div(box.s, plain.s), FORMULA_RUN_FAILED);
    EXPECT_EQ(r.MulScalar(2.0f, box.s), FORMULA_RUN_FAILED);
}

TEST(ArrayBETest, AssignCopiesTheRangeAndTheDrawingExtras) {
    Series src(1, 2, {9, 8, 7, 6});
    src.s.m_nKind = SERIES_KIND_STICKS;
    src.s.m_strName = u"0.80 1";
    src.s.m_arrAux1 = {1, 2, 3, 4};
    src.s.m_arrLoose = {{1, 8.0}, {2, 7.0}};
    src.s.m_nWord1 = 1;
    std::vector<double> buffer(4, -5.0);
    ARRAY_BE target;
    target.AttachValues(buffer.data(), 4);
    ASSERT_EQ(target.Assign(src.s), 0);
    EXPECT_EQ(buffer, (std::vector<double>{-5, 8, 7, -5}));
    EXPECT_EQ(target.m_arrAux1, (std::vector<std::int32_t>{1, 2, 3})); // end + 1 entries
    ASSERT_EQ(target.m_arrLoose.size(), 2u);
    EXPECT_EQ(target.m_nWord1, 1);
    EXPECT_EQ(target.m_strName, CString(u"0.80 1"));

    // A target smaller than the range is filled only as far as it reaches.
    std::vector<double> small(2, -5.0);
    ARRAY_BE shortTarget;
    shortTarget.AttachValues(small.data(), 2);
    ASSERT_EQ(shortTarget.Assign(src.s), 0);
    EXPECT_EQ(small, (std::vector<double>{-5, 8}));
}
