#pragma once

// The checks the formula editor runs over what the user typed before a definition is stored, and the token
// colours of its formula text. Both work on a plain copy of the editor's fields so that they can run without
// the dialog: the editor copies its controls in, runs them and shows the outcome (focus, caret, status line,
// the colours in its text box).

#include <vector>

#include "formula/FormularContent.h"
#include "platform/String.h"
#include "platform/Types.h"

// Columns of the editor's parameter table.
enum : int {
    FORMULA_PARAM_NAME = 0,
    FORMULA_PARAM_MAX = 1,
    FORMULA_PARAM_MIN = 2,
    FORMULA_PARAM_DEFAULT = 3,
    FORMULA_PARAM_COLUMNS = 4,
};

// The editor's parameter table as typed: one row per parameter, columns name, maximum, minimum, default.
struct FormulaParamTable {
    CString cell[FORMULA_MAX_PARAMS][FORMULA_PARAM_COLUMNS];
};

// The formula kind of the indicator editor, the only kind its callers open; 0 and 1 keep the stricter rule of
// one output line.
constexpr int FORMULA_KIND_INDICATOR = 2;

// Where the test found its fault, which decides how the editor shows it.
enum class FormulaTestOutcome {
    Compiled,     // the formula was compiled: m_nErrorPos is -1 or a position in the compiled text
    ParamOrLines, // a parameter cell (r x 10 + c + 11) or the lines text (position + 1000)
    EmptyFormula, // nothing but blanks in the formula text
};

struct FormulaTestRun {
    // In: the editor's fields. The test lower-cases declared parameter names in the table and takes the blanks
    // out of the lines text, as the editor then shows them.
    FormulaParamTable params;
    CString strLines;
    CString strFormula; // the formula box's text; error positions index into it
    int nKind = FORMULA_KIND_INDICATOR;
    // Out.
    int nErrorPos = -1;
    CString strError;
    FormulaTestOutcome outcome = FormulaTestOutcome::Compiled;
};

// Every character is "+", "-", "." or a digit (an empty text passes).
bool IsNumberText(const CString& strText);
// The parameter name with its blanks taken out passes the name's character classes; otherwise false with the
// message of the first bad character in strError.
bool CheckFormulaParamName(const CString& strName, CString& strError);
// Checks the parameter table, the lines text (indicator kind) and the formula, in that order.
void RunFormulaTest(FormulaTestRun& run);

// Counts the rows that the editor stores: from row 1 while the row's name and default are both filled.
int CountFormulaParams(const FormulaParamTable& params);

// ---- colouring ----

// The colour of each token class the engine records (classes 0 to 9); false for any other class.
bool GetFormulaTokenColor(int nClass, COLORREF& clr);

struct FormulaColorRun {
    int nStart = 0;
    int nEnd = 0; // one past the run's last character
    COLORREF clr = 0;
};

enum class FormulaColorOutcome {
    Empty,        // nothing to colour
    ParamRefused, // the engine refused a parameter name: the caller says so and colours nothing
    NotCompiled,  // the text does not compile (or recorded nothing): the colours stay
    Colored,      // runs hold one entry per recorded token of a colour class
};

// Compiles the text with the declared parameters (names lower-cased in the table) and returns, for each
// recorded token, the characters from its start up to the next token's start (the last to the end of the text)
// with its class colour.
FormulaColorOutcome BuildFormulaColorRuns(const CString& strText, FormulaParamTable& params,
                                          std::vector<FormulaColorRun>& runs);
