/*
 * Checks a formula definition on its own, without any dialog: its starting values, parameter
 * lookup by period, the flags a test compile leaves, the text offered for display and copying. The
 * definitions are local to each test, but the list of period keys sits outside them, so the lookup
 * test sets it and empties it again. Lookup goes from the period to its place in that list, then
 * to the row of values with that index.
 */
#include <gtest/gtest.h>

#include "formula/FormulaText.h"
#include "formula/FormularContent.h"
#include "marketdata/KLineData.h"
#include "platform/Encoding.h"

TEST(FormularContentTest, NewDefinitionShowsInEveryPeriodWithoutParametersOrStyle) {
    CFormularContent d;
    for (BYTE flag : d.m_byPeriods)
        EXPECT_EQ(flag, 1);
    EXPECT_EQ(d.m_byParamCount, 0);
    EXPECT_EQ(d.m_pDrawStyle, nullptr);
    EXPECT_EQ(d.m_bSystem, 1);
    EXPECT_EQ(d.m_bInStrip, 0);
    const FormulaDrawStyle style;
    EXPECT_EQ(style.clr[0], 16711680u);
    EXPECT_EQ(style.clr[1], 65280u);
    EXPECT_FLOAT_EQ(style.fValue[3], 10000.0f);
}

TEST(FormularContentTest, ParameterValuePerPeriod) {
    CFormularContent d;
    d.m_byParamCount = 4;
    for (int i = 0; i < 4; ++i)
        d.m_fDefault[i] = 10.0f + i;
    d.ResetPeriodValues();
    ASSERT_EQ(d.m_arrPeriodValue.size(), 4u);
    d.m_arrPeriodValue.resize(3);
    d.m_arrPeriodValue[0].fValue[0] = 5;
    d.m_arrPeriodValue[0].fValue[2] = 7;
    // The position in this list picks the slot: PERIOD_DAY is third, so it reads slot 2, which
    // holds 7.
    SetFormulaPeriodKeys({PERIOD_MIN1, PERIOD_MIN5, PERIOD_DAY});
    EXPECT_EQ(GetFormulaParamValue(0, PERIOD_DAY, &d), 7.0f);
    EXPECT_EQ(GetFormulaParamValue(0, PERIOD_MONTH, &d), 5.0f); // not in the list: slot 0
    // The rows were cut from four to three, so parameter 3 falls back to 10 + 3 = 13.
    EXPECT_EQ(GetFormulaParamValue(3, PERIOD_DAY, &d), 13.0f);  // no row: the default
    d.m_byUseCurrentValue = 1;
    d.m_fCurrentValue[0] = 42;
    EXPECT_EQ(GetFormulaParamValue(0, PERIOD_DAY, &d), 42.0f);
    SetFormulaPeriodKeys({});
    d.m_byUseCurrentValue = 0;
    EXPECT_EQ(GetFormulaParamValue(0, PERIOD_DAY, &d), 5.0f);
}

TEST(FormularContentTest, TestCompileRecordsDeployAndFailure) {
    CFormularContent d;
    d.m_strFormula = u"MA(CLOSE,N)";
    d.m_byParamCount = 1;
    d.m_strParamName[0] = u"N";
    d.m_fDefault[0] = 5;
    EXPECT_EQ(d.TestCompile(), 0);
    EXPECT_FALSE(d.m_bCompileFailed);

    d.m_strFormula = u"DEPLOYSUM(VOL,N)";
    EXPECT_EQ(d.TestCompile(), 1);
    EXPECT_EQ(d.m_byDeploy, 1);

    d.m_strFormula = u"MA(CLOSE,";
    // The flags must follow the latest compile: the 1 left in m_byDeploy by the formula before has
    // to go back to 0.
    d.TestCompile();
    EXPECT_TRUE(d.m_bCompileFailed);
    EXPECT_EQ(d.m_byDeploy, 0);
}

TEST(FormularContentTest, DisplayTextHidesLockedAndProtectedFormulas) {
    CFormularContent d;
    d.m_strFormula = u"MA(CLOSE,5)";
    EXPECT_EQ(GetFormulaDisplayText(&d), CString(u"MA(CLOSE,5)"));
    d.m_bPassword = 1;
    d.m_strPassword = u"secret";
    EXPECT_EQ(GetFormulaDisplayText(&d), FormulaResText(FORMULA_TEXT_PROTECTED));
    d.m_bPassword = 0;
    d.m_strLock2 = u"x";
    EXPECT_TRUE(GetFormulaDisplayText(&d).IsEmpty());
    EXPECT_TRUE(GetFormulaDisplayText(nullptr).IsEmpty());
}

TEST(FormularContentTest, CopyFromKeepsLanguageVersionsAndCurrentValues) {
    CFormularContent s;
    s.m_strName = u"K";
    s.m_strFormula = u"C";
    s.m_bInStrip = 1;
    s.m_byStyle = 1;
    s.m_pDrawStyle = std::make_unique<FormulaDrawStyle>();
    s.m_pDrawStyle->nStyle[0] = 9;
    s.m_strDescriptionLang[1] = u"en";
    s.m_fCurrentValue[0] = 3;
    // With a parameter count of 0, index 7 is unused, so this shows that the copy doesn't stop at
    // the count.
    s.m_fMax[7] = 99;
    s.m_arrPeriodValue.resize(2);

    CFormularContent d;
    d.m_strDescriptionLang[1] = u"kept";
    d.m_fCurrentValue[0] = 8;
    d.CopyFrom(&s);
    EXPECT_EQ(d.m_strName, s.m_strName);
    EXPECT_EQ(d.m_bInStrip, 1);
    ASSERT_NE(d.m_pDrawStyle, nullptr);
    EXPECT_EQ(d.m_pDrawStyle->nStyle[0], 9);
    EXPECT_EQ(d.m_fMax[7], 99.0f);
    EXPECT_EQ(d.m_arrPeriodValue.size(), 2u);
    EXPECT_EQ(d.m_strDescriptionLang[1], CString(u"kept"));
    EXPECT_EQ(d.m_fCurrentValue[0], 8.0f);
    // A null source leaves the target as it was.
    d.CopyFrom(nullptr);
    EXPECT_EQ(d.m_strName, s.m_strName);
}
