/*
 * Tests a formula with its parameters and horizontal lines, and splits formula text into coloured
 * runs. RunFormulaTest checks the tables first, then that the formula is not empty, and last
 * declares the parameters to an engine and compiles a lower-cased copy. The steps share one
 * FormulaTestRun: a later fault overwrites the place and message of an earlier one, and the
 * outcome tells which kind of place is meant. BuildFormulaColorRuns prepares the engine in a
 * similar way, with token recording switched on, and maps the recorded positions back onto the
 * original text.
 */
#include "formula_ui/FormulaCheck.h"

#include <algorithm>

#include "core/LangPublic.h"
#include "formula/FormulaText.h"
#include "formula/FormularCompute.h"
#include "platform/Locale.h"

namespace {

constexpr UINT kTextNameMissing = 4692;
constexpr UINT kTextValueMissing = 4911;
constexpr UINT kTextValueNotNumber = 4912;
constexpr UINT kTextDefaultOutside = 4913;
constexpr UINT kTextBadLineChar = 4914;
constexpr UINT kTextTooManyLines = 4915;
constexpr UINT kTextTooManyParams = 4916;
constexpr UINT kTextParamNameTaken = 4917;
constexpr UINT kTextNoOutputLine = 4919;
constexpr UINT kTextOneOutputLine = 4920;
constexpr UINT kTextNoOutput = 4921;
constexpr UINT kTextTooManyOutputs = 4922;
constexpr UINT kTextBadFirstChar = 4929;
constexpr UINT kTextBadLaterChar = 4930;
constexpr UINT kTextEmptyFormula = 4931;

// Parameter cells are coded r x 10 + c + 2011 and line positions position + 3000 while the test runs; both are
// reduced by 2000 before they are shown.
constexpr int kParamCodeBase = 2011;
constexpr int kLineCodeBase = 3000;
// Row 2, column 1 is coded 20 + 1 + 2011 = 2032 and shown as 32; line position 5 is coded 3005 and
// shown as 1005. Line faults therefore show from 1000 upwards.
constexpr int kCodeReduction = 2000;
constexpr int kMaxHorizLines = FORMULA_HORIZ_LINES;

// Engine answers of AddParameter.
constexpr int kParamsFull = 1;

bool IsDigit(char16_t ch) {
    return ch >= u'0' && ch <= u'9';
}
bool IsNameLetter(char16_t ch) {
    // The range also spans the characters between Z and a, the underscore among them, which is why
    // CheckFormulaParamName rules that one out separately for the first place.
    return ch >= 0x41 && ch <= 0x7A;
}

CString WithoutBlanks(const CString& text) {
    CString out = text;
    out.Remove(u' ');
    out.Remove(u'\t');
    return out;
}

CString WithoutWhiteSpace(const CString& text) {
    CString out = WithoutBlanks(text);
    out.Remove(u'\r');
    out.Remove(u'\n');
    return out;
}

void SetError(FormulaTestRun& run, int nCode, UINT nText) {
    run.nErrorPos = nCode;
    run.strError = LoadResText(nText);
}

// Step 2: the parameter table. True when a fault was found.
bool CheckParamTable(FormulaTestRun& run) {
    bool failed = false;
    for (int r = 0; r < FORMULA_MAX_PARAMS; ++r) {
        const CString* row = run.params.cell[r];
        if (row[FORMULA_PARAM_MAX].IsEmpty() && row[FORMULA_PARAM_MIN].IsEmpty() &&
            row[FORMULA_PARAM_DEFAULT].IsEmpty())
            break; // the parameter list ends here
        const int code = r * 10 + kParamCodeBase;
        if (row[FORMULA_PARAM_NAME].IsEmpty()) {
            // A name fault ends the scan at once, while a value fault lets it go on to the next
            // row. The place finally reported is thus that of the last faulty row reached.
            SetError(run, code, kTextNameMissing);
            return true;
        }
        if (!CheckFormulaParamName(row[FORMULA_PARAM_NAME], run.strError)) {
            // The name check has already written its own message, so only the place is set here.
            run.nErrorPos = code;
            return true;
        }
        bool cellFailed = false;
        for (int c = FORMULA_PARAM_MAX; c <= FORMULA_PARAM_DEFAULT && !cellFailed; ++c) {
            if (row[c].IsEmpty()) {
                SetError(run, code + c, kTextValueMissing);
                cellFailed = true;
            } else if (!IsNumberText(row[c])) {
                SetError(run, code + c, kTextValueNotNumber);
                cellFailed = true;
            }
        }
        if (cellFailed) {
            failed = true;
            // The range test below needs three readable numbers, so a row with a bad cell skips
            // it.
            continue;
        }
        const double fMax = _wtof(row[FORMULA_PARAM_MAX]);
        const double fMin = _wtof(row[FORMULA_PARAM_MIN]);
        const double fDefault = _wtof(row[FORMULA_PARAM_DEFAULT]);
        // Both limits are inclusive: with 1 to 10, a default of 10 passes and 11 fails. A maximum
        // below the minimum needs no test of its own, since no default fits: for maximum 5 and
        // minimum 10, a default of 7 fails on the maximum.
        if (fDefault > fMax || fMin > fDefault) {
            SetError(run, code + FORMULA_PARAM_DEFAULT, kTextDefaultOutside);
            failed = true;
        }
    }
    return failed;
}

// Step 3: the horizontal-lines text, blanks removed in place. True when a fault was found.
bool CheckHorizLines(FormulaTestRun& run) {
    // The stripped text is stored back so that the positions reported below count in the text the
    // caller holds afterwards.
    run.strLines = WithoutBlanks(run.strLines);
    const CString& text = run.strLines;
    const int len = text.GetLength();
    int pieceStart = 0;
    int lines = 0;
    for (int i = 0; i < len; ++i) {
        const char16_t ch = text[i];
        int separator = -1; // where the piece ends (exclusive)
        int next = i;       // the last character the separator takes
        // A piece ends at a semicolon, at a CR LF pair or at the end of the text. A CR or LF on
        // its own falls through to the bad-character fault.
        if (ch == u';') {
            separator = i;
        } else if (ch == u'\r' && i + 1 < len && text[i + 1] == u'\n') {
            separator = i;
            next = i + 1;
        } else if (!IsDigit(ch) && ch != u'-' && ch != u'.') {
            SetError(run, i + kLineCodeBase, kTextBadLineChar);
            return true;
        } else if (i == len - 1) {
            separator = len; // the last character belongs to the last piece
        }
        if (separator < 0)
            continue;
        // Empty pieces are not counted: "10;;20" makes two lines.
        if (separator > pieceStart && ++lines > kMaxHorizLines) {
            // For the last piece the separator lies one past the text, so the place is pulled back
            // to the last character.
            SetError(run, std::min(separator, len - 1) + kLineCodeBase, kTextTooManyLines);
            return true;
        }
        // Moving to the separator's last character keeps the loop from meeting the LF of a CR LF
        // pair by itself.
        i = next;
        pieceStart = i + 1;
        while (pieceStart < len && !IsDigit(text[pieceStart]))
            ++pieceStart;
    }
    return false;
}

// Kinds 0 and 1 take exactly one output line: the end of the first output statement is the fault's place.
void CheckSingleOutput(FormulaTestRun& run, const CString& strPrepared, int nLineCount) {
    if (nLineCount == 0) {
        SetError(run, strPrepared.GetLength(), kTextNoOutputLine);
        return;
    }
    CString text = strPrepared;
    // Trailing separators are cut and one semicolon is put back, so the last statement is closed
    // exactly once.
    text.TrimRight(u" ;\t\n\r");
    text += u';';
    int count = 0;
    int previousSemicolon = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        if (text[i] == u':' && i + 1 < text.GetLength() && text[i + 1] == u'=') {
            ++count;
        } else if (text[i] == u';') {
            // A ":=" adds one and a semicolon takes one, so an assignment comes to zero and an
            // output to minus one. The second output brings minus two and stops the loop. In
            // "a:=1;b;c;" the semicolons at 4, 6 and 8 give 0, -1 and -2, and the place is 6.
            if (--count < -1)
                break;
            previousSemicolon = i;
        }
    }
    SetError(run, previousSemicolon, kTextOneOutputLine);
}

} // namespace

bool IsNumberText(const CString& strText) {
    // Only the kind of characters is looked at, and empty text passes, so CheckParamTable tests
    // for an empty cell first.
    for (int i = 0; i < strText.GetLength(); ++i) {
        const char16_t ch = strText[i];
        if (ch != u'+' && ch != u'-' && ch != u'.' && !IsDigit(ch))
            return false;
    }
    return true;
}

bool CheckFormulaParamName(const CString& strName, CString& strError) {
    const CString name = WithoutBlanks(strName);
    for (int i = 0; i < name.GetLength(); ++i) {
        const char16_t ch = name[i];
        // Characters from 0x80 up are allowed anywhere, so names need not be Latin. "n1" passes,
        // "1n" fails with the first-character text and "n-1" with the later-character text.
        const bool ok =
            i == 0 ? (IsNameLetter(ch) && ch != u'_') || ch >= 0x80 : IsDigit(ch) || IsNameLetter(ch) || ch >= 0x80;
        if (!ok) {
            strError = LoadResText(i == 0 ? kTextBadFirstChar : kTextBadLaterChar);
            return false;
        }
    }
    return true;
}

int CountFormulaParams(const FormulaParamTable& params) {
    int n = 0;
    // Counting stops at the first row lacking a name or default, whereas DeclareParams skips such
    // a row: with rows 0 and 2 filled, this gives 1.
    while (n < FORMULA_MAX_PARAMS && !params.cell[n][FORMULA_PARAM_NAME].IsEmpty() &&
           !params.cell[n][FORMULA_PARAM_DEFAULT].IsEmpty())
        ++n;
    return n;
}

namespace {

// Declares every row with a name and a default (names lower-cased in the table). Returns the engine's first
// refusal (1 full, 2 keyword or taken) with its row, or 0. With bStopAfterFailure an earlier fault ends the
// declarations after the first one that succeeds.
int DeclareParams(CFormularComputeParent& engine, FormulaParamTable& params, bool bStopAfterFailure, int& nRow) {
    for (int r = 0; r < FORMULA_MAX_PARAMS; ++r) {
        CString& name = params.cell[r][FORMULA_PARAM_NAME];
        const CString& value = params.cell[r][FORMULA_PARAM_DEFAULT];
        if (name.IsEmpty() || value.IsEmpty())
            continue;
        // The formula is lower-cased too, so the names must match it. This changes the caller's
        // own table.
        name.MakeLower();
        const int result = engine.AddParameter(name, static_cast<float>(_wtof(value)));
        if (result != 0) {
            nRow = r;
            return result;
        }
        if (bStopAfterFailure)
            break;
    }
    return 0;
}

} // namespace

void RunFormulaTest(FormulaTestRun& run) {
    run.nErrorPos = -1;
    run.strError.Empty();
    run.outcome = FormulaTestOutcome::Compiled;

    bool failed = CheckParamTable(run);
    if (run.nKind == FORMULA_KIND_INDICATOR && CheckHorizLines(run))
        failed = true;

    // This test comes before any exit for table faults, so an empty formula replaces them, and its
    // place 0 is not a reduced code.
    if (WithoutWhiteSpace(run.strFormula).IsEmpty()) {
        run.strError = LoadResText(kTextEmptyFormula);
        run.nErrorPos = 0;
        run.outcome = FormulaTestOutcome::EmptyFormula;
        return;
    }

    CString prepared = run.strFormula;
    // Only the end is shortened, so positions in the prepared copy still fit the text the user
    // wrote.
    if (!prepared.IsEmpty() && prepared[prepared.GetLength() - 1] == u';')
        prepared = prepared.Left(prepared.GetLength() - 1);
    prepared.MakeLower();
    RegisterSin2Function();
    CFormularCompute engine(nullptr, prepared);

    int row = 0;
    const int declared = DeclareParams(engine, run.params, failed, row);
    if (declared != 0) {
        SetError(run, row * 10 + kParamCodeBase, declared == kParamsFull ? kTextTooManyParams : kTextParamNameTaken);
        failed = true;
    }
    if (failed) {
        // Every fault that leads here carries a cell or line code, so one subtraction serves them
        // all; row 0's name goes from 2011 to 11.
        run.nErrorPos -= kCodeReduction;
        run.outcome = FormulaTestOutcome::ParamOrLines;
        return;
    }

    engine.Compile();
    run.nErrorPos = engine.m_nErrorPos;
    run.strError = engine.m_strError;
    // The engine reads the text lower-cased: an unknown name is named as the trader wrote it.
    if (engine.m_nErrorText == FORMULA_TEXT_UNKNOWN_FUNCTION || engine.m_nErrorText == FORMULA_TEXT_UNKNOWN_NAME)
        run.strError =
            FormulaUnknownNameText(engine.m_nErrorText, run.strFormula, engine.m_nErrorPos, engine.m_nErrorNameLength);
    // From here on the place is a character index in the formula and -1 means no fault. The
    // outcome stays Compiled even when compiling fails, so a caller has to look at nErrorPos as
    // well.
    if (engine.m_nErrorPos != -1)
        return;
    if (run.nKind != FORMULA_KIND_INDICATOR) {
        if (engine.m_nLineCount != 1)
            CheckSingleOutput(run, prepared, engine.m_nLineCount);
        return;
    }
    // No single statement is to blame for a wrong number of outputs, so the place is the end of
    // the text.
    if (engine.m_nLineCount == 0)
        SetError(run, prepared.GetLength(), kTextNoOutput);
    else if (engine.m_nLineCount > FORMULA_MAX_LINES)
        SetError(run, prepared.GetLength(), kTextTooManyOutputs);
}

bool GetFormulaTokenColor(int nClass, COLORREF& clr) {
    static constexpr COLORREF kClassColors[] = {
        RGB(0, 0, 255),   // numbers
        RGB(0, 150, 0),   // operators and separators
        RGB(120, 0, 0),   // names the formula declares, colour literals
        RGB(255, 0, 0),   // names the engine knows
        RGB(0, 255, 255), // quoted references
        RGB(0, 0, 120),   RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0),
    };
    // A class without an entry returns false and leaves clr untouched.
    if (nClass < 0 || nClass >= static_cast<int>(std::size(kClassColors)))
        return false;
    clr = kClassColors[nClass];
    return true;
}

FormulaColorOutcome BuildFormulaColorRuns(const CString& strText, FormulaParamTable& params,
                                          std::vector<FormulaColorRun>& runs) {
    runs.clear();
    if (strText.IsEmpty())
        return FormulaColorOutcome::Empty;
    CString lower = strText;
    lower.MakeLower();
    RegisterSin2Function();
    CFormularCompute engine(nullptr, lower);
    // Recording has to be on before Compile, since the runs are built from what it notes down.
    engine.m_bRecordTokens = TRUE;
    int row = 0;
    if (DeclareParams(engine, params, false, row) != 0)
        return FormulaColorOutcome::ParamRefused;
    engine.Compile();
    if (engine.m_nErrorPos != -1 || engine.m_nTokenCount <= 0)
        return FormulaColorOutcome::NotCompiled;
    const int len = strText.GetLength();
    // The count is held to the size of the array, so the loop cannot read past the recorded
    // tokens.
    const int n = std::min<int>(engine.m_nTokenCount, static_cast<int>(engine.m_arrTokens.size()));
    runs.reserve(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        const FormulaTokenRecord& token = engine.m_arrTokens[static_cast<std::size_t>(j)];
        FormulaColorRun run;
        run.nStart = std::clamp(token.nPos, 0, len);
        // A run reaches to the start of the next token, so blanks take the colour of the token
        // before them. Tokens at 0 and 4 in a text of length 6 give 0 to 4 and 4 to 6.
        run.nEnd = std::clamp(j + 1 < n ? engine.m_arrTokens[static_cast<std::size_t>(j) + 1].nPos : len, 0, len);
        if (GetFormulaTokenColor(token.nClass, run.clr))
            runs.push_back(run);
    }
    return FormulaColorOutcome::Colored;
}
