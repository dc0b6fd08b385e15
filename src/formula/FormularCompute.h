#pragma once

// The indicator formula engine. One engine compiles one formula text into postfix token codes and evaluates it
// over an array of bar rows, leaving up to 64 output lines, each a series with a valid range and draw
// attributes. The market-data stores make one engine per evaluation through CreateFormulaCompute; the formula
// editor and the test compile make engines that only compile. Engines run on the interface thread.
//
// Token codes (one int per token):
//   1001 ":"  1002 ":="  2001 or  3001 and  4001-4009 comparisons  5001 "+"  5002 "-"
//   6001 "*"  6002 "/"  6003 "*-"  6004 "/-"   (precedence = code / 1000)
//   8001-8053 built-in functions, 8400-8466 extended functions, 8800+n quoted references
//   9001 "(", 9002 ")", 9005 ",", 9009 the zero series (unary minus), 9010-9498 draw styles
//   9521-9580 data series, 10000+n variables, 11000+n output lines, 12000+n float constants and
//   parameters, 13000+n integer constants, 13500+n draw texts, 14000+n temporaries

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

#include "formula/ArrayBE.h"
#include "platform/String.h"
#include "platform/Types.h"

struct BarRow;
class CFormularContent;

// Table sizes of one engine.
constexpr int FORMULA_MAX_LINES = 64;
constexpr int FORMULA_MAX_VARIABLES = 99;
constexpr int FORMULA_MAX_FLOATS = 299;
constexpr int FORMULA_MAX_INTS = 299;
constexpr int FORMULA_MAX_TEMPS = 199;
constexpr int FORMULA_MAX_REFS = 99;
constexpr int FORMULA_MAX_DRAW_TEXTS = 20;
constexpr int FORMULA_MAX_COLORS = 81;
constexpr int FORMULA_MAX_TOKENS = 2000;   // per statement and for the whole postfix list
constexpr int FORMULA_MAX_NUMBER_LEN = 20; // characters of one number literal
constexpr int FORMULA_MAX_NAME_LEN = 36;   // characters of a new variable or output name
constexpr int FORMULA_MAX_TOKEN_RECORDS = 8000;
constexpr int FORMULA_EXT_ARGS = 21;

// Token codes the engine refers to by name.
enum : int {
    FT_OUTPUT = 1001,
    FT_ASSIGN = 1002,
    FT_OR = 2001,
    FT_AND = 3001,
    FT_GT = 4001,
    FT_LT = 4002,
    FT_GE = 4005,
    FT_LE = 4006,
    FT_EQ = 4008,
    FT_NE = 4009,
    FT_PLUS = 5001,
    FT_MINUS = 5002,
    FT_MUL = 6001,
    FT_DIV = 6002,
    FT_MUL_NEG = 6003,
    FT_DIV_NEG = 6004,
    FT_FUNC_FIRST = 8001,
    FT_FUNC_LAST = 8053,
    FT_EXT_FIRST = 8400,
    FT_PARTLINE = 8464,
    FT_SIN2 = 8466,
    FT_DEPLOYREF = 8450,
    FT_DEPLOYWIN = 8452,
    FT_REF_FIRST = 8800,
    FT_LPAREN = 9001,
    FT_RPAREN = 9002,
    FT_COMMA = 9005,
    FT_ZERO = 9009,
    FT_STYLE_FIRST = 9010,
    FT_STYLE_LAST = 9498,
    // Placed just before a "partline" call in the postfix list: 9600 + the call's argument count.
    FT_ARG_COUNT = 9600,
    FT_COLOR_FIRST = 9100,
    FT_CUSTOM_COLOR = 9200,
    FT_THICK_FIRST = 9300,
    FT_LINEDOT = 9350,
    FT_VARIABLE = 10000,
    FT_LINE = 11000,
    FT_FLOAT = 12000,
    FT_INT = 13000,
    FT_DRAW_TEXT = 13500,
    FT_TEMP = 14000,
};

// Classes of recorded tokens (syntax colouring of the formula editor).
enum : int {
    FORMULA_TOKEN_NUMBER = 0,
    FORMULA_TOKEN_OPERATOR = 1,
    FORMULA_TOKEN_DECLARED = 2, // a name the formula declares, or a colour literal
    FORMULA_TOKEN_KNOWN = 3,    // a name the engine knows: function, keyword, parameter, declared variable
    FORMULA_TOKEN_QUOTED = 4,
};

struct FormulaTokenRecord {
    int nClass = 0;
    int nPos = 0; // character index into the compiled text
};

// Calendar parts of a bar time.
struct FormulaTimeParts {
    int nSecond = 0;
    int nMinute = 0;
    int nHour = 0;
    int nDay = 0;     // day of month
    int nMonth = 0;   // 1-12
    int nYear = 0;    // four digits
    int nWeekDay = 0; // 0 = Sunday
    int nYearDay = 0;
    int nDst = 0;
    void Clear() { *this = FormulaTimeParts(); }
};

// Hour offset applied to bar times by the calendar series; the chart host keeps it equal to the display time
// zone. Interface thread only.
extern int g_nFormulaTimeZone;
// Splits a bar time (seconds since 1970 UTC) shifted by g_nFormulaTimeZone hours. An offset outside -15..15
// leaves every part 0.
void DecomposeFormulaTime(DWORD dwTime, FormulaTimeParts& parts);
// The period code of a period name ("hsdata" 25, "min1" 35, "min5" 1, "min15" 2, "min30" 3, "min60" 4, "day" 5,
// "week" 6, "month" 7, "year" 8) after folding it to lower case; 0 for any other name.
int IsPeriodName(const CString& strName);
// 16 x value(first) + value(second); a digit's value for "0"-"9", else the character code minus 87.
int ParseHexPair(char16_t chFirst, char16_t chSecond);

// The caller's market-data object: the row count of an engine made without a row pointer.
class IFormulaDataObject {
public:
    virtual ~IFormulaDataObject() = default;
    virtual int GetCount() const = 0;
};

// What CreateFormulaCompute is asked to compute.
struct FormulaComputeRequest {
    int nLastIndex = -1;
    int nFirstIndex = 0;
    const BarRow* pRows = nullptr;
    CFormularContent* pDefinition = nullptr; // not owned
    CString strFormulaName;
    IFormulaDataObject* pDataObject = nullptr; // not owned
    int nPeriod = -1;
    int nReserved = 0;
    int nCallerTag = 0;
};

// One turning point of a zigzag: a bar index and its value (single precision).
struct ValueFoot {
    int nIndex = 0;
    float fValue = 0.0f;
};

// The arguments and the output of one extended-function call.
struct ExtFuncContext {
    int nRows = 0;
    const BarRow* pRows = nullptr;
    int nTickWord = 0;
    ARRAY_BE args[FORMULA_EXT_ARGS]; // the slot after the last argument has no values buffer
    ARRAY_BE output;
    int nPeriod = -1;
    int nCallerTag = 0;

    // 0 when argument 0 (rounded) is a year and month YYYYMM from 198001 to 203701 and argument 1 (truncated) a
    // day, hour and minute DDHHMM (day 0-31, hour 0-24, minute 0-59), both read at their begins; else -1.
    int CheckDateTimeArgs() const;
    // Argument 0 becomes the price column chosen by its integer part at its begin (0 open, 1 high, 2 low,
    // 3 close, clamped), from its begin to the last row.
    void LoadPriceColumn();
    // The zigzag turning points of argument 0 with the reversal percentage of argument 1, in bar order; the
    // output begins at argument 0's begin.
    int BuildValueFoots(std::vector<ValueFoot>& foots);
};

class CFormularComputeParent {
public:
    // Compile-only form: an engine over one row (the row pointer may be null) for a prepared text.
    CFormularComputeParent(const BarRow* pRows, const CString& strText);
    // Request form: the request's rows and range, the definition's formula folded to lower case.
    explicit CFormularComputeParent(const FormulaComputeRequest& request);
    CFormularComputeParent(const CFormularComputeParent&) = delete;
    CFormularComputeParent& operator=(const CFormularComputeParent&) = delete;

    // Extension hook of the extended functions: (argument block, extended-function index). The base does
    // nothing and returns 0.
    virtual int ExtraFunction(ExtFuncContext* pContext, int nIndex);
    virtual ~CFormularComputeParent();

    // Resets the engine for a new text: rows = nLast + 1 starting at nFirst (a negative first index reads 0).
    void Init(int nFirst, int nLast, const BarRow* pRows, const CString& strText);
    // Declares a parameter before Run: 0 done, 1 when 8 exist, 2 when the name is a keyword or declared.
    int AddParameter(const CString& strName, float fValue);
    // Compiles the prepared text; m_nErrorPos is -1 on success, else the character index of the fault.
    void Compile();
    // Compiles and evaluates: 0, -100 (not compiled, run twice, could not go on) or a function's error code.
    int Run();
    // Evaluates the formula a Run compiled again, over other rows (rows = nLast + 1 from nFirst), computing what a
    // new engine given the same text and parameters would: the result as Run gives it; -100 as well when no Run
    // compiled the text.
    int Rerun(int nFirst, int nLast, const BarRow* pRows);
    // Gives the buffers of every series back to the thread's pool; the compiled formula stays for a Rerun.
    void ReleaseSeries();
    // Copies output line n into the target (whose buffer holds at least end + 1 slots) and its name.
    // 1 when there is no such line (nothing copied), else 0.
    int GetLine(int& n, ARRAY_BE& target, CString& strName);

    // Keyword tables, shared by every engine and built once.
    static void InitKeywordTables();
    BOOL IsKnownName(const CString& strName, int& nCode) const;
    BOOL FindArgCount(int nCode, int& nCount) const;
    int GetRefArgCount(int nCode);
    // The token stack.
    int Push(int nCode);
    int Pop();
    // Fills the series for an operand code: 0, 1 for a quoted reference, -100 when it cannot be copied. A series
    // only read (bReadOnly) shows a variable's or output line's own values instead of a copy of them.
    int GetSeries(int nCode, ARRAY_BE& series, bool bReadOnly = false);
    // The slot of a bar column code in m_columns, -1 for another code.
    static int BarColumnSlot(int nCode);
    // Values buffers of the row count, reused across evaluation steps and, through a pool of the thread, across
    // engines: FALSE when memory is exhausted.
    BOOL AcquireValues(ARRAY_BE& series);
    void ReleaseValues(ARRAY_BE& series);
    // What is known of a line's or variable's buffer: every slot the no-value marker (bClean) but the slots
    // [nFrom, nTo] (none when nFrom > nTo).
    struct NoValueState {
        bool bClean = false;
        int nFrom = 0;
        int nTo = -1;
    };
    // A buffer of the row count whose every slot is the no-value marker, as ARRAY_BE::AllocValues gives.
    BOOL AllocNoValues(ARRAY_BE& series, NoValueState& state);
    // Records that the slots [nFrom, nTo] of a clean buffer were written.
    static void NoteWritten(NoValueState& state, int nFrom, int nTo);
    // Hands a line's or variable's buffer to the thread's pool, clean (its recorded slots marked again) when the
    // state says it was; the state is reset.
    void GiveNoValuesBack(ARRAY_BE& series, NoValueState& state);
    // An argument series whose values buffer goes back to the engine when it leaves scope.
    class CScopedSeries {
    public:
        explicit CScopedSeries(CFormularComputeParent& engine) : m_engine(engine) {}
        CScopedSeries(const CScopedSeries&) = delete;
        CScopedSeries& operator=(const CScopedSeries&) = delete;
        ~CScopedSeries() { m_engine.ReleaseValues(s); }
        ARRAY_BE s;

    private:
        CFormularComputeParent& m_engine;
    };

    // Results.
    int m_nCallerTag = 0;
    BYTE m_bDeploy = 0;
    ARRAY_BE m_line[FORMULA_MAX_LINES];
    CString m_strLineName[FORMULA_MAX_LINES];
    int m_nLineCount = 0;
    CString m_strText;
    CString m_strError;
    int m_nErrorPos = -1;
    int m_nErrorText = 0;       // the text number of m_strError (0 when there is none)
    int m_nErrorNameLength = 0; // an unknown function's or name's length at m_nErrorPos
    int m_nLineType[FORMULA_MAX_LINES];
    int m_nLineColor[FORMULA_MAX_LINES];
    int m_nLineThick[FORMULA_MAX_LINES];

    // Token recording: set m_bRecordTokens before Compile to keep every token compiled, in order.
    BOOL m_bRecordTokens = FALSE;
    std::vector<FormulaTokenRecord> m_arrTokens;
    int m_nTokenCount = 0;

    // Evaluation state the extended functions read.
    int m_nRows = 0;
    int m_nFirst = 0;
    const BarRow* m_pRows = nullptr;
    int m_nPeriod = -1;
    IFormulaDataObject* m_pDataObject = nullptr;
    BOOL m_bOwnDataObject = FALSE; // the engine deletes the data object
    CFormularContent* m_pDefinition = nullptr;
    CString m_strFormulaName;

protected:
    // Compiler.
    int CompileStatement(const CString& strStatement);
    int FinishStatement();
    int CheckSyntax();
    int CheckOperands(int nFirst, int nDepth);
    int ToPostfix(int a, int e);
    // Evaluator.
    int Evaluate();
    int EvalReference(int nCode);
    int EvalOperator(int nCode);
    int EvalFunction(int nCode);
    int EvalQuoteFunction(int nCode);
    int EvalSumBars();
    int EvalFinance();
    const std::vector<BarRow>& GetIndexRows();
    int CallExtendedFunction(int nCode);
    int ExtendedFunctions(ExtFuncContext* pContext, int nIndex);

private:
    void Construct();
    void ResetTables();
    int Fail(int nText, int nIndex);
    int PushToken(int nCode, int nPos);
    void RecordToken(int nClass, int nPos);
    int DeclareLine(const CString& strName, int& nCode);
    int FetchArgument(ARRAY_BE& series);
    int NewTemporary(int& n);
    int PushTemporary(int n);
    int AssignTo(int nTarget, ARRAY_BE& value);
    int EvalBinary(int nCode);
    int EvalUnary(int nCode);
    int EvalIf();
    int EvalWindow(int nCode);
    int EvalSma();
    int EvalCross();
    int EvalSar(int nCode);
    int PeriodFirstValue(const ARRAY_BE& n, int& nPeriod) const;
    int PeriodLargestValue(const ARRAY_BE& n) const;

    int m_nCurStatement = -1;
    CString m_strRef[FORMULA_MAX_REFS];
    int m_nRefCount = 0;
    CString m_strDrawText[FORMULA_MAX_DRAW_TEXTS];
    int m_nDrawTextCount = 0;
    CString m_strColor[FORMULA_MAX_COLORS];
    int m_nColorCount = 0;
    std::vector<int> m_infix;
    std::vector<int> m_infixPos;
    std::vector<int> m_postfix;
    ARRAY_BE m_var[FORMULA_MAX_VARIABLES];
    CString m_strVarName[FORMULA_MAX_VARIABLES];
    int m_nVarCount = 0;
    float m_fConst[FORMULA_MAX_FLOATS] = {};
    int m_nFloatCount = 0;
    CString m_strParamName[8];
    int m_nParamCount = 0;
    int m_nIntConst[FORMULA_MAX_INTS] = {};
    int m_nIntCount = 0;
    ARRAY_BE m_temp[FORMULA_MAX_TEMPS];
    int m_nTempCount = 0;
    int m_nTempsReached = 0; // temporaries [0, reached) may hold a buffer
    std::vector<int> m_stack;
    std::unordered_map<std::u16string, int> m_nameMap;
    std::unordered_map<int, int> m_refArgMap;
    std::vector<BarRow> m_indexRows;
    BOOL m_bRunning = FALSE;
    // A Run compiled the text: the output lines it declared (a run adds unnamed ones after them).
    bool m_bCompiled = false;
    int m_nCompiledLines = 0;
    // Compile state of the statement being tokenized: its token count and where it starts in the text.
    int m_nStmtTokens = 0;
    int m_nStmtStart = 0;
    // Free values buffers of the row count.
    std::vector<std::unique_ptr<double[]>> m_freeValues;
    // Buffers of the row count holding one number in every slot, by the number's bits: lent to the bodies that read
    // a constant, and handed on through the thread's pool to the next engine, which need not fill them again.
    std::vector<std::pair<std::uint64_t, std::unique_ptr<double[]>>> m_constants;
    // The buffer of m_constants for a number (null when memory is exhausted).
    double* ConstantValues(double value);
    // Whether the values are one of m_constants' buffers (one number in every row).
    bool IsConstantValues(const double* pValues) const;
    // The bar columns read so far in this run (BarColumnSlot): open, close, high, low, amount, volume.
    static constexpr int kBarColumns = 6;
    ARRAY_BE m_columns[kBarColumns];
    // What is known of the lines' and variables' buffers.
    NoValueState m_lineState[FORMULA_MAX_LINES];
    NoValueState m_varState[FORMULA_MAX_VARIABLES];
    // What each moving-average call (EMA, MA) of the last run read and wrote, by the call's order in the run (the first
    // eight). A row of their output depends only on the rows up to it of their series and periods, so a run whose
    // inputs still match over the leading rows takes those rows' output as it was and computes on from the first row
    // that differs: a new live bar changes the last row only. Kept for series of at most kMaxKeptWindowRows rows.
    struct KeptWindow {
        int nCode = 0;
        int nBegin = -1; // the series' first row: `in` holds [nBegin, nEnd]
        int nFirst = -1; // the output's first row: `out` and `periods` hold [nFirst, nEnd]
        int nEnd = -1;
        int nPeriodBegin = -1, nPeriodEnd = -1; // the period series' range: bars outside it read no period
        std::vector<double> in, periods, out;
    };
    static constexpr int kMaxKeptWindowRows = 2048;
    static constexpr int kMaxKeptWindows = 8; // calls of one run kept (at most 8 x 48 KB)
    std::vector<KeptWindow> m_keptWindows;
    int m_nWindowCalls = 0; // moving-average calls so far in this run
};

class CFormularCompute : public CFormularComputeParent {
public:
    using CFormularComputeParent::CFormularComputeParent;
    // sin2: for i from the argument's begin to rows - 1, output[i] = sin(argument[i]).
    int ExtraFunction(ExtFuncContext* pContext, int nIndex) override;
};

// Puts "sin2" (one argument) into the keyword tables; registering twice changes nothing.
void RegisterSin2Function();

// Makes an engine for the request, declares the definition's parameters (at most 8) and runs it. The engine
// stays with the caller (null when it could not be made, result -100). Returns the run's result.
int CreateFormulaCompute(CFormularComputeParent*& pEngine, const FormulaComputeRequest& request);
