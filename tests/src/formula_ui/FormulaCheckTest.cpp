/*
 * Checks the formula tester, the two text checks and the colouring by calling them directly, with
 * no window open. Most tests are tables: each row is turned into a run, handed to RunFormulaTest
 * and compared with an expected code and text. The run is both input and output, so the fault
 * place, the message, the outcome and the normalised names and lines are read back from it.
 * Expected messages are mostly loaded by number from the same text resources, so the fixture has
 * to set a language before a test body starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LangPublic.h"
#include "formula/FormulaText.h"
#include "formula/FormularCompute.h"
#include "formula_ui/FormulaCheck.h"
#include "platform/Encoding.h"
#include "textres/TextRes.h"

namespace {

// Field order follows the table's columns, with the maximum before the minimum: {n, 5, 1, 2} is a
// parameter n with maximum 5, minimum 1 and default 2.
struct Row {
    const char16_t* name;
    const char16_t* max;
    const char16_t* min;
    const char16_t* def;
};

// Fills the table from the top and leaves the cells below the given rows as FormulaTestRun creates
// them. Nothing limits the row count here, so a caller must not give more rows than the table
// holds; the longest case uses six, to get past the first page.
FormulaTestRun MakeRun(std::vector<Row> rows, const char16_t* lines, const char16_t* formula,
                       int kind = FORMULA_KIND_INDICATOR) {
    FormulaTestRun run;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        run.params.cell[r][FORMULA_PARAM_NAME] = rows[r].name;
        run.params.cell[r][FORMULA_PARAM_MAX] = rows[r].max;
        run.params.cell[r][FORMULA_PARAM_MIN] = rows[r].min;
        run.params.cell[r][FORMULA_PARAM_DEFAULT] = rows[r].def;
    }
    run.strLines = lines;
    run.strFormula = formula;
    run.nKind = kind;
    return run;
}

class FormulaCheckTest : public ::testing::Test {
protected:
    // The language directory is set before the language, so that the texts come from the
    // application's own lang folder. A failed ASSERT in SetUp makes gtest skip the test body,
    // which would have no texts to compare with.
    void SetUp() override {
        CTextRes::SetLangDir(CString(TESSERA_APP_DIR) + u"/lang");
        ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_SIMPLIFIED_CHINESE));
    }
    // Both settings are shared by the whole process, so they are cleared for whichever test runs
    // next.
    void TearDown() override {
        CLangPublic::GetInstance()->Clear();
        CTextRes::SetLangDir(CString());
    }
};

TEST_F(FormulaCheckTest, NumberTextAndParameterNameClasses) {
    struct NumberCase {
        const char16_t* text;
        bool number;
    };
    // Empty text and a lone sign count as numbers. An exponent, an inner blank, a full-width digit
    // and a hexadecimal prefix do not.
    const NumberCase numbers[] = {{u"", true},     {u"12.5", true}, {u"-", true},   {u"+3", true},
                                  {u"1e3", false}, {u"1 2", false}, {u"１", false}, {u"0x1", false}};
    for (const NumberCase& c : numbers)
        EXPECT_EQ(IsNumberText(c.text), c.number) << CStringToUtf8(CString(c.text));

    struct NameCase {
        const char16_t* name;
        bool ok;
        UINT text; // the refusal's text
    };
    // Two different refusals: 4929 for a name that starts with a digit or an underscore, 4930 for
    // a forbidden character further on. A blank inside the name and a leading bracket pass.
    const NameCase names[] = {
        {u"n", true, 0},      {u"a1_", true, 0},    {u"周期", true, 0},    {u"[x", true, 0},      {u"m a", true, 0},
        {u"1a", false, 4929}, {u"_a", false, 4929}, {u"a-b", false, 4930}, {u"a.b", false, 4930}, {u"a 1", true, 0},
    };
    for (const NameCase& c : names) {
        // A fresh string for each name, so the comparison below also shows that an accepted name
        // leaves the error text empty.
        CString error;
        EXPECT_EQ(CheckFormulaParamName(c.name, error), c.ok) << CStringToUtf8(CString(c.name));
        EXPECT_EQ(error, c.ok ? CString() : LoadResText(c.text)) << CStringToUtf8(CString(c.name));
    }
}

TEST_F(FormulaCheckTest, FaultsGetTheirCodeAndText) {
    struct Case {
        const char* what;
        std::vector<Row> rows;
        const char16_t* lines;
        const char16_t* formula;
        // -1 is a pass. A parameter fault is ten times the row plus the column, both from 1: the
        // default of row 6 gives 6 * 10 + 4 = 64. A fault in the lines is 1000 plus the offset: in
        // "1;a" the letter stands at 2, giving 1002. Other values are places in the formula.
        int code;
        UINT text; // 0: passed
        // Tells how far the run got, not whether it passed: "x:=close" has the outcome Compiled
        // and still the fault 8, the length of its text, because it has no output line.
        FormulaTestOutcome outcome;
    };
    const auto P = FormulaTestOutcome::ParamOrLines;
    const auto C = FormulaTestOutcome::Compiled;
    const char16_t* ok = u"a:ma(close,5)";
    const Case cases[] = {
        {"empty table, one output line", {}, u"", ok, -1, 0, C},
        {"a name without values ends the list", {{u"n", u"", u"", u""}, {u"", u"9", u"1", u"2"}}, u"", ok, -1, 0, C},
        {"default above the maximum", {{u"n", u"5", u"1", u"10"}}, u"", ok, 14, 4913, P},
        {"default below the minimum", {{u"n", u"1", u"5", u"3"}}, u"", ok, 14, 4913, P},
        {"a lone minus counts as 0", {{u"n", u"5", u"-", u"1"}}, u"", u"a:ma(close,n)", -1, 0, C},
        {"name missing in the second row", {{u"n", u"5", u"1", u"2"}, {u"", u"5", u"1", u"2"}}, u"", ok, 21, 4692, P},
        {"minimum missing", {{u"n", u"5", u"", u"2"}}, u"", ok, 13, 4911, P},
        {"maximum not a number", {{u"n", u"1e3", u"1", u"2"}}, u"", ok, 12, 4912, P},
        {"a later row's value fault wins", {{u"n", u"", u"1", u"2"}, {u"m", u"5", u"1", u"x"}}, u"", ok, 24, 4912, P},
        {"name of a function", {{u"ma", u"5", u"1", u"2"}}, u"", ok, 11, 4917, P},
        {"same name twice", {{u"n", u"5", u"1", u"2"}, {u"N", u"5", u"1", u"2"}}, u"", ok, 21, 4917, P},
        {"name begins with a digit", {{u"1n", u"5", u"1", u"2"}}, u"", ok, 11, 4929, P},
        {"name begins with _", {{u"_n", u"5", u"1", u"2"}}, u"", ok, 11, 4929, P},
        {"digit and _ after the first letter", {{u"n_1", u"5", u"1", u"2"}}, u"", u"a:ma(close,n_1)", -1, 0, C},
        {"row 6 on the second page",
         {{u"a", u"5", u"1", u"2"},
          {u"b", u"5", u"1", u"2"},
          {u"c", u"5", u"1", u"2"},
          {u"d", u"5", u"1", u"2"},
          {u"e", u"5", u"1", u"2"},
          {u"f", u"5", u"9", u"2"}},
         u"",
         ok,
         64,
         4913,
         P},
        {"two lines", {}, u"1;2", ok, -1, 0, C},
        {"blanks and CR LF in the lines", {}, u" 20 ;\r\n80", ok, -1, 0, C},
        {"seven lines", {}, u"1;2;3;4;5;6;7", ok, -1, 0, C},
        {"eight lines", {}, u"1;2;3;4;5;6;7;8", ok, 1014, 4915, P},
        {"letter after a separator", {}, u"1;a", ok, 1002, 4914, P},
        {"no output line", {}, u"", u"x:=close", 8, 4921, C},
        {"blanks only", {{u"n", u"5", u"1", u"10"}}, u"", u"  \r\n ", 0, 4931, FormulaTestOutcome::EmptyFormula},
    };
    for (const Case& c : cases) {
        FormulaTestRun run = MakeRun(c.rows, c.lines, c.formula);
        RunFormulaTest(run);
        EXPECT_EQ(run.nErrorPos, c.code) << c.what;
        // For a row that passes only the code and the outcome are compared; whatever the error
        // text holds then is left open.
        if (c.text) {
            EXPECT_EQ(run.strError, LoadResText(c.text)) << c.what;
        }
        EXPECT_EQ(run.outcome, c.outcome) << c.what;
    }
}

TEST_F(FormulaCheckTest, CompileFaultsCarryTheEnginesPlaceAndText) {
    FormulaTestRun run = MakeRun({}, u"", u"a:ma(close,5");
    RunFormulaTest(run);
    ASSERT_NE(run.nErrorPos, -1);
    // The formula has 12 characters, so the place may be anywhere in it or just behind its end,
    // where the closing bracket is missing.
    EXPECT_LE(run.nErrorPos, 12);
    EXPECT_FALSE(run.strError.IsEmpty());

    // A trailing ";" is dropped before compiling: the same verdict as without it.
    for (const char16_t* text : {u"a:ma(close,5);", u"A:MA(CLOSE,5)"}) {
        FormulaTestRun same = MakeRun({}, u"", text);
        RunFormulaTest(same);
        EXPECT_EQ(same.nErrorPos, -1) << CStringToUtf8(CString(text));
    }
}

// Malformed formulas as the editor's 测试 reports them, in the three languages: each names its own fault, an unknown
// function with its name as typed and where it stands, never as an illegal colour.
TEST_F(FormulaCheckTest, MalformedFormulasNameTheirOwnFault) {
    struct Case {
        const char16_t* formula;
        int pos;
        const char* simplified;
        const char* traditional;
        const char* english;
    };
    // The second formula has two faults, the unknown FOO and its unclosed bracket, and the unknown
    // function is the one reported. In the third the place is the opening bracket without a
    // partner, at 5, not the end of the text.
    const Case cases[] = {
        {u"ZZ:MA(CLOSE,5)-MA(CLOSE,20);YY:FOO(CLOSE);", 31, "未知的函数“FOO”（第1行第32个字）",
         "未知的函式「FOO」（第1行第32個字）", "Unknown function \"FOO\" (line 1, character 32)"},
        {u"ZZ:MA(CLOSE,5)-MA(CLOSE,20);YY:FOO(CLOSE;", 31, "未知的函数“FOO”（第1行第32个字）",
         "未知的函式「FOO」（第1行第32個字）", "Unknown function \"FOO\" (line 1, character 32)"},
        {u"ZZ:MA(CLOSE,5-MA(CLOSE,20);YY:FOO(CLOSE);", 5, "括号没有闭合", "括號沒有閉合", "Unclosed \"(\""},
        {u"A:=CLOSE;\r\nB:Fooz+1;", 13, "未知的名称“Fooz”（第2行第3个字）", "未知的名稱「Fooz」（第2行第3個字）",
         "Unknown name \"Fooz\" (line 2, character 3)"},
        {u"A:CLOSE,COLOR00FF0;", 8, "颜色不合法", "顏色不合法", "The colour is not valid"},
        {u"A:MA(CLOSE);", 2, "函数参数个数不对", "函式參數個數不對", "Wrong number of function arguments"},
    };
    // A pointer to member picks the column of expected texts for each language, so one loop serves
    // all three.
    const struct {
        int lang;
        const char* Case::*expected;
    } languages[] = {{LANG_SIMPLIFIED_CHINESE, &Case::simplified},
                     {LANG_TRADITIONAL_CHINESE, &Case::traditional},
                     {LANG_ENGLISH, &Case::english}};
    SetFormulaTextHook(&LoadResText); // the engine's texts by number, as the program sets them
    for (const auto& language : languages) {
        // EXPECT and not ASSERT: an ASSERT would leave the test at once and skip the call at its
        // end that takes the hook out again, and the fixture's TearDown does not do that.
        EXPECT_TRUE(CLangPublic::GetInstance()->SetLanguage(language.lang));
        for (const Case& c : cases) {
            SCOPED_TRACE(CStringToUtf8(CString(c.formula)) + " in language " + std::to_string(language.lang));
            FormulaTestRun run = MakeRun({}, u"", c.formula);
            RunFormulaTest(run);
            EXPECT_EQ(run.nErrorPos, c.pos);
            EXPECT_EQ(CStringToUtf8(run.strError), c.*language.expected);
        }
    }
    SetFormulaTextHook(nullptr);
}

// RunFormulaTest writes its normalised input back into the run: "Len" becomes "len" and " 1 ; 2"
// becomes "1;2". The formula says LEN, so the pass also shows that case does not matter when a
// parameter is looked up.
TEST_F(FormulaCheckTest, TheTestLeavesNamesLowerAndLinesWithoutBlanks) {
    FormulaTestRun run = MakeRun({{u"Len", u"50", u"1", u"5"}}, u" 1 ; 2", u"a:ma(close,LEN)");
    RunFormulaTest(run);
    EXPECT_EQ(run.nErrorPos, -1);
    EXPECT_EQ(run.params.cell[0][FORMULA_PARAM_NAME], CString(u"len"));
    EXPECT_EQ(run.strLines, CString(u"1;2"));
}

TEST_F(FormulaCheckTest, OtherKindsTakeExactlyOneOutputLine) {
    struct Case {
        const char16_t* formula;
        int code;
        UINT text;
    };
    const Case cases[] = {
        {u"close>open", -1, 0},
        {u"x:=close", 8, 4919},
        // Two outputs: the place is the end of the first output statement.
        {u"a:close;b:open", 7, 4920},
        {u"x:=close;a:x;b:open;", 12, 4920},
    };
    for (const Case& c : cases) {
        // Kind 0 stands for a formula that is not an indicator. The lines are deliberately no
        // numbers: an indicator would be refused for them, and the first case passing here shows
        // that this kind does not have them checked.
        FormulaTestRun run = MakeRun({}, u"abc", c.formula, 0);
        RunFormulaTest(run);
        EXPECT_EQ(run.nErrorPos, c.code) << CStringToUtf8(CString(c.formula));
        if (c.text) {
            EXPECT_EQ(run.strError, LoadResText(c.text)) << CStringToUtf8(CString(c.formula));
        }
    }
}

TEST_F(FormulaCheckTest, ColourRunsFollowTheEnginesTokens) {
    struct Probe {
        int pos;
        COLORREF clr;
    };
    struct Case {
        const char16_t* formula;
        std::vector<Probe> probes;
    };
    // The same red covers functions, price fields, parameters and named colours. The dark red is
    // for names the formula declares itself and for colour literals.
    const COLORREF number = RGB(0, 0, 255), op = RGB(0, 150, 0), declared = RGB(120, 0, 0), known = RGB(255, 0, 0);
    const Case cases[] = {
        // x:=close*2+ma(close,n);
        // 0123456789012345678901
        {u"x:=close*2+ma(close,n);",
         {{0, declared}, {1, op}, {3, known}, {8, op}, {9, number}, {11, known}, {13, op}, {20, known}, {22, op}}},
        // A colour literal is a name of its own; a named colour is a keyword.
        {u"a:ma(close,5),colorff0000,colorred;",
         {{0, declared}, {2, known}, {11, number}, {14, declared}, {27, known}}},
    };
    for (const Case& c : cases) {
        FormulaParamTable params;
        // The name is in upper case while the formula writes n, and the maximum and minimum stay
        // empty. Colouring needs neither matching case nor limits, unlike the test run, which
        // refuses a missing minimum.
        params.cell[0][FORMULA_PARAM_NAME] = u"N";
        params.cell[0][FORMULA_PARAM_DEFAULT] = u"5";
        std::vector<FormulaColorRun> runs;
        ASSERT_EQ(BuildFormulaColorRuns(c.formula, params, runs), FormulaColorOutcome::Colored);
        ASSERT_FALSE(runs.empty());
        // The runs tile the text from the first token to its very end.
        for (std::size_t i = 1; i < runs.size(); ++i)
            EXPECT_EQ(runs[i].nStart, runs[i - 1].nEnd);
        EXPECT_EQ(runs.back().nEnd, CString(c.formula).GetLength());
        for (const Probe& p : c.probes) {
            // RGB leaves the top byte 0, so no run can have this value. A position that no run
            // covers therefore fails the comparison instead of matching by accident.
            COLORREF got = 0xFFFFFFFF;
            for (const FormulaColorRun& r : runs)
                if (p.pos >= r.nStart && p.pos < r.nEnd)
                    got = r.clr;
            EXPECT_EQ(got, p.clr) << CStringToUtf8(CString(c.formula)) << " at " << p.pos;
        }
    }
}

// Each of the three refusals has its own outcome, and none leaves runs behind. The parameter named
// like the function ma is refused even though the formula "a:close" does not use it.
TEST_F(FormulaCheckTest, ColouringRefusesBadParametersAndLeavesBrokenTextAlone) {
    std::vector<FormulaColorRun> runs;
    FormulaParamTable none;
    EXPECT_EQ(BuildFormulaColorRuns(u"", none, runs), FormulaColorOutcome::Empty);
    EXPECT_EQ(BuildFormulaColorRuns(u"a:ma(close,", none, runs), FormulaColorOutcome::NotCompiled);
    EXPECT_TRUE(runs.empty());

    FormulaParamTable taken;
    taken.cell[0][FORMULA_PARAM_NAME] = u"ma";
    taken.cell[0][FORMULA_PARAM_DEFAULT] = u"5";
    EXPECT_EQ(BuildFormulaColorRuns(u"a:close", taken, runs), FormulaColorOutcome::ParamRefused);
    EXPECT_TRUE(runs.empty());

    // Token classes reach up to 9. The values on either side of the range, 10 and -1, must return
    // false, so a caller has to look at the result before using the colour.
    COLORREF clr = 0;
    EXPECT_TRUE(GetFormulaTokenColor(5, clr));
    EXPECT_EQ(clr, RGB(0, 0, 120));
    EXPECT_TRUE(GetFormulaTokenColor(9, clr));
    EXPECT_EQ(clr, RGB(0, 0, 0));
    EXPECT_FALSE(GetFormulaTokenColor(10, clr));
    EXPECT_FALSE(GetFormulaTokenColor(-1, clr));
}

} // namespace
