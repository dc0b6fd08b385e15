/*
 * Checks the function reference table and the helpers that turn its rows into insertable text or
 * find a row for a word. LoadFunctionHelpTexts fills the global table from the current language,
 * and the tests then compare rows with quoted texts, with resource numbers and with the names
 * known to the formula engine. The "---" between signature and description is what ties these
 * parts together.
 */
#include <gtest/gtest.h>

#include <set>

#include "FormulaUiTestSupport.h"
#include "formula/FormularCompute.h"
#include "formula_ui/FunctionHelp.h"

namespace {

using formula_ui_test::FormulaUiTest;

// The table outlives a single test, so a test that reads it fills it first; otherwise it could see
// the language an earlier test left.
class FunctionHelpTest : public FormulaUiTest {};

// The simplified-Chinese texts are the table's initial rows, so the quoted rows read the same after a fill.
TEST_F(FunctionHelpTest, TheTableHasItsHeadingsAndQuotedRows) {
    LoadFunctionHelpTexts();
    const int headings[] = {0, 26, 36, 56, 69, 84, 89, 99, 115, 124, 200, 217, 226};
    const std::set<int> headingRows(std::begin(headings), std::end(headings));
    // Goes through the whole table, so the rows after the last heading, 226, must be functions as
    // well.
    for (int i = 0; i < FUNCTION_HELP_ROWS; ++i) {
        const bool heading = headingRows.count(i) != 0;
        EXPECT_EQ(FunctionHelpTable[i].category, heading ? FUNCTION_HELP_HEADING : FUNCTION_HELP_FUNCTION) << i;
        if (!heading) {
            // At least 1 means the separator exists and a name stands before it: -1 would be no
            // separator, 0 an empty name.
            EXPECT_GE(FunctionHelpTable[i].text.Find(u"---"), 1) << i;
        }
    }
    struct Quoted {
        int row;
        const char16_t* text;
    };
    const Quoted quoted[] = {
        {32, u"TIME---时分秒"},
        {48, u"MA(X,N)---计算X的N天移动平均值"},
        {59, u"CROSS(A,B)---A线向上穿越B线为1,否则为0"},
        {70, u"ACOS(X)---返回X的反余弦值"},
        {209, u"LINETHICKX---输出线宽"},
        {210, u"PARTLINE---条件画线"},
        {211, u"RGB---指定颜色"},
    };
    for (const Quoted& q : quoted)
        EXPECT_EQ(FunctionHelpTable[q.row].text, CString(q.text)) << q.row;
    EXPECT_EQ(FunctionHelpTable[209].help,
              CString(u"用逗号隔开放置在输出语句之后，设定指标线宽度，X为常数,X可以为1至7"));
}

TEST_F(FunctionHelpTest, TheFillNumbersTheRowsFrom4182AndFollowsTheLanguage) {
    struct Numbered {
        int row;
        UINT text;
        UINT help; // 0: no help text
    };
    // A heading takes one number and a function two, text then help. Row 48 fits this: before it
    // come 3 headings and 44 functions, with row 32 numbered apart, so 4182 + 3 + 88 = 4273.
    const Numbered numbered[] = {
        {0, 4182, 0},        {1, 4183, 4184}, {32, 4620, 4621},  {48, 4273, 4274},
        {209, 50259, 50260}, {226, 4613, 0},  {229, 4618, 4619},
    };
    for (int lang : {LANG_ENGLISH, LANG_SIMPLIFIED_CHINESE}) {
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(lang));
        LoadFunctionHelpTexts();
        for (const Numbered& n : numbered) {
            EXPECT_EQ(FunctionHelpTable[n.row].text, LoadResText(n.text)) << n.row;
            if (n.help) {
                EXPECT_EQ(FunctionHelpTable[n.row].help, LoadResText(n.help)) << n.row;
            }
        }
        // PARTLINE and RGB keep their texts in every language.
        EXPECT_EQ(FunctionHelpTable[210].text, CString(u"PARTLINE---条件画线"));
        EXPECT_EQ(FunctionHelpTable[211].text, CString(u"RGB---指定颜色"));
    }
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_ENGLISH));
    LoadFunctionHelpTexts();
    // A copy, so the next fill cannot change it. It shows that a refill replaces the texts of the
    // former language.
    const CString english = FunctionHelpTable[48].text;
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_SIMPLIFIED_CHINESE));
    LoadFunctionHelpTexts();
    EXPECT_NE(FunctionHelpTable[48].text, english);
    EXPECT_EQ(FunctionHelpTable[48].text, CString(u"MA(X,N)---计算X的N天移动平均值"));
    // The first 10 characters are the signature and the separator, which are the same in both
    // languages.
    EXPECT_EQ(english.Left(10), CString(u"MA(X,N)---"));
}

TEST_F(FunctionHelpTest, InsertTextIsTheSignatureWithThreeUsableForms) {
    struct Case {
        const char16_t* row;
        const char16_t* insert;
    };
    // The insert text is what stands before "---", except for PARTLINE, RGB and LINETHICKX, which
    // get a ready form instead. Without a separator, as in a heading, the result is empty.
    const Case cases[] = {
        {u"MA(X,N)---计算X的N天移动平均值", u"MA(X,N)"},
        {u"CLOSE---收盘价", u"CLOSE"},
        {u"PARTLINE---条件画线", u"PARTLINE(PRICE,COND1,COLOR1,COND2,COLOR2...)"},
        {u"RGB---指定颜色", u"RGB(r , g, b)"},
        {u"LINETHICKX---输出线宽", u",LINETHICK2"},
        {u"MA(X,N) without a separator", u""},
        {u"行情函数", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetFunctionInsertText(c.row), CString(c.insert)) << CStringToUtf8(CString(c.row));
}

TEST_F(FunctionHelpTest, WordsFindTheirRowOnlyWhenTheNameEndsThere) {
    LoadFunctionHelpTexts();
    struct Case {
        const char16_t* word;
        int row;
    };
    // MAX must not stop at MA, and M must not match a longer name. A word may bring a bracketed
    // argument, as BIDPRICE(2) does.
    const Case cases[] = {
        {u"MA", 48},       {u"MAX", 62}, {u"BIDPRICE(2)", 15}, {u"DYNAINFO(7)", 131}, {u"M", -1}, {u"CLOSE", 18},
        {u"行情函数", -1}, {u"", -1},    {u"DEPLOYSUM", -1}, // the distribution functions are left out
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindFunctionHelpRow(c.word), c.row) << CStringToUtf8(CString(c.word));
}

// The reference and the engine cannot drift apart: every function the table lists is a name the engine knows.
TEST_F(FunctionHelpTest, EveryListedFunctionIsANameTheEngineKnows) {
    LoadFunctionHelpTexts();
    // The keyword tables and the extra function are registered before the engine is asked for any
    // name.
    CFormularComputeParent::InitKeywordTables();
    RegisterSin2Function();
    CFormularCompute engine(nullptr, CString());
    for (int i = 0; i < FUNCTION_HELP_ROWS; ++i) {
        if (FunctionHelpTable[i].category != FUNCTION_HELP_FUNCTION)
            continue;
        // Reduces a row to the bare name: MA(X,N) becomes ma, and ",LINETHICK2" loses its comma
        // and becomes linethick2.
        CString name = GetFunctionInsertText(FunctionHelpTable[i].text);
        name.TrimLeft(u',');
        const int paren = name.Find(u'(');
        if (paren >= 0)
            name = name.Left(paren);
        name.MakeLower();
        int code = 0;
        EXPECT_TRUE(engine.IsKnownName(name, code)) << i << " " << CStringToUtf8(name);
    }
}

} // namespace
