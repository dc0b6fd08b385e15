// The formula evaluator: the run, the operand fetch with the data series, the data-access functions of the
// engine core and the calling path of the extended functions.

#include <algorithm>
#include <cmath>
#include <ctime>
#include <new>

#include "formula/FormulaText.h"
#include "formula/FormularCompute.h"
#include "marketdata/KLineData.h"

// Hours added to a bar's time stamp before it is split into calendar parts. With 8, a stamp of 0
// decodes as 08:00 on the first day of the epoch.
int g_nFormulaTimeZone = 0;

namespace {
// A status that does not end the run: Evaluate records the error text and goes on with the next
// code. A function returning it must already have pushed its result.
constexpr int RESULT_EMPTY_RANGE = 999;
} // namespace

// Clears the parts first, so a zone outside -15 to 15 or a failed conversion leaves them as Clear
// set them. There is no error return, and callers use the parts either way.
void DecomposeFormulaTime(DWORD dwTime, FormulaTimeParts& parts) {
    parts.Clear();
    if (g_nFormulaTimeZone < -15 || g_nFormulaTimeZone > 15)
        return;
    // The sum is made in 64 bits because a negative zone can take a small unsigned stamp below
    // zero. A stamp of 0 with zone -1 must give -3600, not wrap to a far future time.
    const std::time_t t =
        static_cast<std::time_t>(static_cast<long long>(dwTime) + static_cast<long long>(g_nFormulaTimeZone) * 3600);
    std::tm tm{};
    if (!gmtime_r(&t, &tm))
        return;
    parts.nSecond = tm.tm_sec;
    parts.nMinute = tm.tm_min;
    parts.nHour = tm.tm_hour;
    parts.nDay = tm.tm_mday;
    // The C library counts months from 0 and years from 1900, while formulas expect 1 to 12 and
    // the full year.
    parts.nMonth = tm.tm_mon + 1;
    parts.nYear = tm.tm_year + 1900;
    parts.nWeekDay = tm.tm_wday;
    parts.nYearDay = tm.tm_yday;
    parts.nDst = tm.tm_isdst;
}

// Compiles and evaluates once per object. Run leaves m_bRunning set on success and failure alike,
// so a second call is refused; a new range of rows goes through Rerun, which reuses the compiled
// codes.
int CFormularComputeParent::Run() {
    if (m_bRunning) {
        m_strError = FormulaResText(FORMULA_TEXT_RUN_TWICE) + u"--SETNEW";
        return FORMULA_RUN_FAILED;
    }
    m_bRunning = TRUE;
    try {
        Compile();
        if (m_nErrorPos != -1 || m_nRows <= 0)
            return FORMULA_RUN_FAILED;
        // Set only after the compile reported no error position and there is at least one row.
        // Rerun depends on this flag.
        m_bCompiled = true;
        // The count is kept before Evaluate appends unnamed lines for leftover operands, so that
        // Rerun can tell the declared lines from the appended ones.
        m_nCompiledLines = m_nLineCount;
        return Evaluate();
    } catch (...) {
        m_strError = FormulaResText(FORMULA_TEXT_RUN_FAILED);
        return FORMULA_RUN_FAILED;
    }
}

// Evaluates the compiled codes again over other rows. nLast is inclusive and pRows is indexed from
// row 0, not from nFirst; nFirst only moves the start of the computed range. The rows are kept by
// pointer and so must outlive the evaluation.
int CFormularComputeParent::Rerun(int nFirst, int nLast, const BarRow* pRows) {
    if (!m_bCompiled)
        return FORMULA_RUN_FAILED;
    ReleaseSeries();
    m_pRows = pRows;
    // Adding 1 in 64 bits keeps an nLast of INT32_MAX from overflowing. An nLast of 99 gives 100
    // rows, and -1 gives 0, which fails below.
    m_nRows = static_cast<int>(std::clamp(static_cast<long long>(nLast) + 1, 0LL, static_cast<long long>(INT32_MAX)));
    m_nFirst = std::max(nFirst, 0);
    m_strError = u" ";
    if (m_nRows <= 0)
        return FORMULA_RUN_FAILED;
    try {
        // The state the compile leaves: declared lines and variables with clean buffers, no unnamed lines.
        for (int i = 0; i < m_nLineCount; ++i) {
            m_line[i].ResetAttributes();
            if (i >= m_nCompiledLines)
                m_strLineName[i].Empty();
        }
        // The count is cut back only after the loop above, which still needs the old count to
        // reach the unnamed lines of the previous run.
        m_nLineCount = m_nCompiledLines;
        for (int i = 0; i < m_nLineCount; ++i)
            if (!AllocNoValues(m_line[i], m_lineState[i]))
                return FORMULA_RUN_FAILED;
        for (int i = 0; i < m_nVarCount; ++i) {
            m_var[i].ResetAttributes();
            if (!AllocNoValues(m_var[i], m_varState[i]))
                return FORMULA_RUN_FAILED;
        }
        return Evaluate();
    } catch (...) {
        m_strError = FormulaResText(FORMULA_TEXT_RUN_FAILED);
        return FORMULA_RUN_FAILED;
    }
}

// Walks the postfix codes, sending each to its handler by number range: operands are only pushed,
// functions and operators take them from the stack. The status of a step is checked when the next
// code comes up. Whatever remains on the stack at the end is turned into output lines.
int CFormularComputeParent::Evaluate() {
    m_stack.clear();
    m_nTempCount = 0;
    m_nWindowCalls = 0;
    int result = 0;
    for (int nCode : m_postfix) {
        // RESULT_EMPTY_RANGE leaves the error text set but lets the run continue; any other status
        // that is not 0 ends it here. Since this looks at the previous step, the final code needs
        // the separate check after the loop.
        if (result != 0) {
            m_strError = FormulaResText(FORMULA_TEXT_RUN_FAILED);
            if (result != RESULT_EMPTY_RANGE)
                return result;
        }
        if (nCode >= FT_ZERO) {
            Push(nCode);
            result = 0;
        } else if (nCode >= FT_REF_FIRST && nCode <= 8899) {
            result = EvalReference(nCode);
        } else if (nCode >= FT_EXT_FIRST && nCode <= 8600) {
            result = CallExtendedFunction(nCode);
        } else if (nCode >= FT_OUTPUT && nCode <= FT_DIV_NEG) {
            result = EvalOperator(nCode);
        } else if (nCode >= FT_FUNC_FIRST && nCode <= FT_FUNC_LAST) {
            result = EvalFunction(nCode);
        } else {
            // A code outside these ranges is passed over without touching the stack.
            result = 0;
        }
    }
    // The last code's result is not examined, except a run that cannot go on.
    if (result == FORMULA_RUN_FAILED) {
        m_strError = FormulaResText(FORMULA_TEXT_RUN_FAILED);
        return result;
    }
    // Operands left on the stack become unnamed output lines.
    while (m_nLineCount < FORMULA_MAX_LINES) {
        // Pop gives 0 when there is nothing more to take. The operand pushed last gets the first
        // free line, and operands beyond FORMULA_MAX_LINES are not turned into lines.
        const int nCode = Pop();
        if (nCode == 0)
            break;
        CScopedSeries value(*this);
        if (GetSeries(nCode, value.s) == FORMULA_RUN_FAILED)
            return FORMULA_RUN_FAILED;
        ARRAY_BE& line = m_line[m_nLineCount];
        if (!AllocNoValues(line, m_lineState[m_nLineCount]))
            return FORMULA_RUN_FAILED;
        line.m_nBegin = value.s.m_nBegin;
        line.m_nEnd = value.s.m_nEnd;
        // An empty or out-of-bounds range skips the copy, but the line is still added and keeps
        // its no-value buffer. m_nEnd is inclusive, hence the + 1 in the copy.
        if (line.IsValidRange(m_nRows)) {
            std::copy(value.s.m_pValues + line.m_nBegin, value.s.m_pValues + line.m_nEnd + 1,
                      line.m_pValues + line.m_nBegin);
            NoteWritten(m_lineState[m_nLineCount], line.m_nBegin, line.m_nEnd);
        }
        m_strLineName[m_nLineCount].Empty();
        ++m_nLineCount;
    }
    return 0;
}

// Pushes no operand and reports 1, the same status GetSeries gives for these codes, so the run
// stops as soon as another code follows.
int CFormularComputeParent::EvalReference(int /*nCode*/) {
    return 1;
}

int CFormularComputeParent::FetchArgument(ARRAY_BE& series) {
    // The built-in functions only read their arguments.
    return GetSeries(Pop(), series, true);
}

// Offers the next free slot without claiming it: m_nTempCount moves only in PushTemporary. A
// second call before that push would hand out the same slot. Callers fetch their arguments first,
// so that slots freed by the fetch can be reused for the result. With temporaries 0 and 1 as
// arguments, fetching 1 and then 0 brings the count to 0, and the result lands in slot 0.
int CFormularComputeParent::NewTemporary(int& n) {
    n = m_nTempCount;
    if (n >= FORMULA_MAX_TEMPS)
        return FORMULA_RUN_FAILED;
    ARRAY_BE& temp = m_temp[n];
    // Keeps the highest number of slots touched, including a slot whose result was never pushed
    // because a later step failed.
    m_nTempsReached = std::max(m_nTempsReached, n + 1);
    temp.ResetAttributes();
    if (!AcquireValues(temp))
        return FORMULA_RUN_FAILED;
    return 0;
}

// Claims the slot and makes it an operand in one step. The slot's range and values should be
// complete by now, since the next code may consume it.
int CFormularComputeParent::PushTemporary(int n) {
    Push(FT_TEMP + n);
    m_nTempCount = n + 1;
    return 0;
}

// Maps the six bar columns that are cached per run to their index in m_columns. The -1 for other
// codes makes GetSeries fill a fresh buffer each time.
int CFormularComputeParent::BarColumnSlot(int nCode) {
    switch (nCode) {
    case 9521: // open
        return 0;
    case 9522: // close
        return 1;
    case 9523: // high
        return 2;
    case 9524: // low
        return 3;
    case 9532: // amount
        return 4;
    case 9533: // volume
        return 5;
    default:
        return -1;
    }
}

// Turns an operand code into a series in one of three ways: a temporary's buffer is moved in, a
// shared buffer is lent if bReadOnly is set, or an own buffer is acquired and filled. With
// bReadOnly the caller must not write to the values, as they may belong to a variable, a line, a
// constant or a cached column. Returns 0, 1 for a reference code, or FORMULA_RUN_FAILED. Two of
// the allocation failures are thrown instead and caught in Run or Rerun.
int CFormularComputeParent::GetSeries(int nCode, ARRAY_BE& series, bool bReadOnly) {
    if (nCode >= FT_TEMP && nCode < FT_TEMP + FORMULA_MAX_TEMPS) {
        const int n = nCode - FT_TEMP;
        ARRAY_BE& temp = m_temp[n];
        // A slot above the live count, or one without a buffer, is not taken here and falls
        // through to the cases below.
        if (n < m_nTempCount && temp.m_pValues) {
            if (series.AssignAttributes(temp) != 0)
                return FORMULA_RUN_FAILED;
            // The temporary's buffer moves into the series: the copy and the free in one step.
            ReleaseValues(series);
            const int capacity = temp.GetCapacity();
            series.AdoptValues(temp.DetachValues(), capacity);
            // Only taking the top slot lowers the count. With three live temporaries, fetching
            // slot 2 brings it to 2, while fetching slot 0 leaves it at 3, so that slots 1 and 2
            // stay valid.
            if (n == m_nTempCount - 1)
                --m_nTempCount;
            return 0;
        }
    }
    if (nCode >= FT_REF_FIRST && nCode <= 8899)
        return 1;
    const ARRAY_BE* named = nullptr;
    if (nCode >= FT_VARIABLE && nCode < FT_VARIABLE + m_nVarCount)
        named = &m_var[nCode - FT_VARIABLE];
    else if (nCode >= FT_LINE && nCode < FT_LINE + m_nLineCount)
        named = &m_line[nCode - FT_LINE];
    // Lending saves a copy of the whole series. It is limited to readers because a write through
    // the series would change the variable or line itself; other callers get a copy through Assign
    // further down.
    if (named && bReadOnly && named->m_pValues) {
        if (series.AssignAttributes(*named) != 0)
            return FORMULA_RUN_FAILED;
        ReleaseValues(series);
        series.AttachValues(named->m_pValues, named->GetCapacity());
        return 0;
    }
    // A number the bodies read is lent the same way, from a buffer that holds it in every row.
    if (bReadOnly && (nCode == FT_ZERO || (nCode >= FT_FLOAT && nCode < FT_FLOAT + m_nFloatCount) ||
                      (nCode >= FT_INT && nCode < FT_INT + m_nIntCount))) {
        // The choice depends on the integer codes lying above the float codes: any code from
        // FT_INT up is looked up in the integer table, the rest in the float table.
        const double value = nCode == FT_ZERO        ? 0.0
                             : nCode >= FT_INT ? static_cast<double>(m_nIntConst[nCode - FT_INT])
                                               : static_cast<double>(m_fConst[nCode - FT_FLOAT]);
        double* values = ConstantValues(value);
        if (!values)
            throw std::bad_alloc();
        ReleaseValues(series);
        series.ResetAttributes();
        series.AttachValues(values, m_nRows);
        // The lent buffer holds the number in every row, but the series still starts at m_nFirst,
        // like a series filled from the bars.
        series.m_nBegin = m_nFirst;
        series.m_nEnd = m_nRows - 1;
        return 0;
    }
    // A bar column that functions read (MACD reads CLOSE twice) is filled once per run and then lent like a
    // variable.
    if (const int slot = BarColumnSlot(nCode); bReadOnly && slot >= 0) {
        ARRAY_BE& column = m_columns[slot];
        // The call passes false, so it does not come back into this branch: it runs on to the fill
        // below, and the recursion ends after one level. The cache keeps the buffer, and the
        // caller only gets a view of it.
        if (!column.m_pValues && GetSeries(nCode, column, false) != 0)
            return FORMULA_RUN_FAILED;
        if (series.AssignAttributes(column) != 0)
            return FORMULA_RUN_FAILED;
        ReleaseValues(series);
        series.AttachValues(column.m_pValues, column.GetCapacity());
        return 0;
    }
    // From here on the series has its own buffer, which the caller may change freely.
    if (!AcquireValues(series))
        throw std::bad_alloc();
    if (nCode >= FT_VARIABLE && nCode < FT_VARIABLE + m_nVarCount)
        return series.Assign(m_var[nCode - FT_VARIABLE]);
    if (nCode >= FT_LINE && nCode < FT_LINE + m_nLineCount)
        return series.Assign(m_line[nCode - FT_LINE]);

    series.ResetAttributes();
    series.m_nBegin = m_nFirst;
    series.m_nEnd = m_nRows - 1;
    const int first = m_nFirst;
    const int last = m_nRows - 1;
    double* v = series.m_pValues;
    auto fill = [&](double value) { series.Fill(first, last, value); };
    // Without bar rows every bar-based code yields the no-value marker instead of reading through
    // a null pointer.
    auto fromRows = [&](auto field) {
        if (!m_pRows) {
            fill(FORMULA_NO_VALUE);
            return;
        }
        for (int i = first; i <= last; ++i)
            v[i] = field(m_pRows[i]);
    };
    // Decodes the stamp again for each row, so a change of the time zone takes effect at the next
    // fill.
    auto fromTime = [&](auto part) {
        fromRows([&](const BarRow& row) {
            FormulaTimeParts parts;
            DecomposeFormulaTime(row.m_dwTime, parts);
            return static_cast<double>(part(parts));
        });
    };
    // A volume of -1 in the row means that it is not known, so it becomes the no-value marker
    // rather than a number.
    auto activeBuy = [](const BarRow& row) {
        return row.m_nVolume == -1 ? FORMULA_NO_VALUE : static_cast<double>(row.m_nVolume);
    };

    switch (nCode) {
    case FT_ZERO:
        fill(0.0);
        break;
    case 9521:
        fromRows([](const BarRow& r) { return static_cast<double>(r.m_fOpen); });
        break;
    case 9522:
        fromRows([](const BarRow& r) { return static_cast<double>(r.m_fClose); });
        break;
    case 9523:
        fromRows([](const BarRow& r) { return static_cast<double>(r.m_fHigh); });
        break;
    case 9524:
        fromRows([](const BarRow& r) { return static_cast<double>(r.m_fLow); });
        break;
    case 9532:
        fromRows([](const BarRow& r) { return static_cast<double>(r.m_fAmount); });
        break;
    case 9533:
        fromRows([](const BarRow& r) { return static_cast<double>(r.m_fVolume); });
        break;
    case 9553:
        fromRows(activeBuy);
        break;
    case 9554:
        fromRows([&](const BarRow& r) { return static_cast<double>(r.m_fVolume) - activeBuy(r); });
        break;
    case 9534:
        fromRows([](const BarRow& r) { return r.m_fClose > r.m_fOpen ? 1.0 : 0.0; });
        break;
    case 9535:
        fromRows([](const BarRow& r) { return r.m_fOpen > r.m_fClose ? 1.0 : 0.0; });
        break;
    case 9536:
        fromRows([](const BarRow& r) { return r.m_fOpen == r.m_fClose ? 1.0 : 0.0; });
        break;
    case 9525: // advancing and declining counts: bar rows carry none
    case 9537:
        fromRows([](const BarRow&) { return 0.0; });
        break;
    case 9526:
        fromTime([](const FormulaTimeParts& p) { return p.nWeekDay; });
        break;
    case 9527:
        fromTime([](const FormulaTimeParts& p) { return p.nDay; });
        break;
    case 9528:
        fromTime([](const FormulaTimeParts& p) { return p.nMonth; });
        break;
    case 9529:
        fromTime([](const FormulaTimeParts& p) { return p.nYear; });
        break;
    case 9530:
        fromTime([](const FormulaTimeParts& p) { return p.nHour; });
        break;
    case 9531:
        fromTime([](const FormulaTimeParts& p) { return p.nMinute; });
        break;
    case 9560:
        // Packs the time into one comparable number: 14:35:07 gives 143507, and 09:05:00 gives
        // 90500.
        fromTime([](const FormulaTimeParts& p) { return p.nHour * 10000 + p.nMinute * 100 + p.nSecond; });
        break;
    case 9561:
        // Packs year, month and day with two-digit years. Years from 2000 on get 1000000 added so
        // that they sort after the 1900s: day 31 of month 12 in 1999 gives 991231, day 5 of month
        // 3 in 2024 gives 1240305.
        fromTime([](const FormulaTimeParts& p) {
            return (p.nYear % 100) * 10000 + p.nMonth * 100 + p.nDay + (p.nYear >= 2000 ? 1000000 : 0);
        });
        break;
    case 9580:
        fill(100.0);
        break;
    case 9541:
    case 9542:
    case 9543:
    case 9544:
    case 9545:
    case 9546:
    case 9547:
    case 9548: {
        if (m_nPeriod == PERIOD_NONE) {
            fill(FORMULA_NO_VALUE);
            break;
        }
        const std::vector<BarRow>& index = GetIndexRows();
        for (int i = first; i <= last; ++i) {
            // The index rows are matched to the bars by position, not by time, so there must be at
            // least m_nRows of them.
            const BarRow& row = index[static_cast<std::size_t>(i)];
            double value = 0.0; // the index rows carry no advancing or declining counts
            switch (nCode) {
            case 9541:
                value = row.m_fOpen;
                break;
            case 9542:
                value = row.m_fClose;
                break;
            case 9543:
                value = row.m_fHigh;
                break;
            case 9544:
                value = row.m_fLow;
                break;
            case 9545:
                value = row.m_fVolume;
                break;
            case 9546:
                value = row.m_fAmount;
                break;
            default:
                break;
            }
            v[i] = value;
        }
        break;
    }
    default:
        if (nCode >= FT_FLOAT && nCode < FT_FLOAT + m_nFloatCount)
            fill(static_cast<double>(m_fConst[nCode - FT_FLOAT]));
        else if (nCode >= FT_INT && nCode < FT_INT + m_nIntCount)
            fill(static_cast<double>(m_nIntConst[nCode - FT_INT]));
        else if (nCode >= FT_DRAW_TEXT && nCode < FT_DRAW_TEXT + m_nDrawTextCount) {
            // A text operand travels as a series: the string goes in m_strName, the kind marks it
            // as text, and the numbers hold only the no-value marker.
            series.m_strName = m_strDrawText[nCode - FT_DRAW_TEXT];
            series.m_nKind = SERIES_KIND_TEXTS;
            fill(FORMULA_NO_VALUE);
        } else // capital, buyvol, sellvol, isbuyorder and anything else without a column
            fill(FORMULA_NO_VALUE);
        break;
    }
    return 0;
}

// Supplies one zeroed row per bar if no index rows are present, so index codes then read 0 instead
// of the no-value marker. Rows already there are kept. The result is empty if the period is
// PERIOD_NONE or there are no rows, which is why GetSeries tests the period first.
const std::vector<BarRow>& CFormularComputeParent::GetIndexRows() {
    if (m_indexRows.empty() && m_nPeriod != PERIOD_NONE && m_nRows > 0) {
        BarRow zero;
        zero.m_nVolume = 0;
        m_indexRows.assign(static_cast<std::size_t>(m_nRows), zero);
    }
    return m_indexRows;
}

int CFormularComputeParent::EvalQuoteFunction(int /*nCode*/) {
    CScopedSeries arg(*this);
    if (FetchArgument(arg.s) == FORMULA_RUN_FAILED)
        return FORMULA_RUN_FAILED;
    int n;
    if (NewTemporary(n) != 0)
        return FORMULA_RUN_FAILED;
    ARRAY_BE& r = m_temp[n];
    r.m_nBegin = arg.s.m_nBegin;
    r.m_nEnd = arg.s.m_nEnd;
    // The order book is not part of the bar rows: the values are not known.
    r.Fill(r.m_nBegin, r.m_nEnd, FORMULA_NO_VALUE);
    // The result is pushed before the range is checked. Evaluate carries on after
    // RESULT_EMPTY_RANGE, and the next code expects an operand on the stack.
    PushTemporary(n);
    const int dataCount = m_pDataObject ? m_pDataObject->GetCount() : 0;
    if ((m_nPeriod == PERIOD_TICK && m_nRows != dataCount) || !r.IsValidRange(m_nRows))
        return RESULT_EMPTY_RANGE;
    return 0;
}

// For each bar, counts how many bars back the sum of X must reach to be at least A. X comes off
// the stack first, then A. With X = 3, 4, 5, 6 and A = 9 the results are 0, 1, 1, 1: at the third
// bar 5 + 4 reaches 9 after one step back.
int CFormularComputeParent::EvalSumBars() {
    CScopedSeries x(*this), a(*this);
    if (FetchArgument(x.s) == FORMULA_RUN_FAILED || FetchArgument(a.s) == FORMULA_RUN_FAILED)
        return FORMULA_RUN_FAILED;
    int n;
    if (NewTemporary(n) != 0)
        return FORMULA_RUN_FAILED;
    ARRAY_BE& r = m_temp[n];
    const int b = x.s.m_nBegin;
    const int e = x.s.m_nEnd;
    r.m_nBegin = b;
    r.m_nEnd = e;
    // A is read once, at the first bar of X, and that target serves all bars; later values of A
    // have no effect.
    if (x.s.IsValidRange(m_nRows)) {
        // A outside its range has no value: a sum that never reaches it.
        const double target = b >= a.s.m_nBegin && b <= a.s.m_nEnd ? a.s.m_pValues[b] : FORMULA_NO_VALUE;
        const double* X = x.s.m_pValues;
        // The inner walk restarts at each bar and stops at b at the latest. If the target is not
        // reached, the result is the distance to the first bar. A target beyond reach makes the
        // work grow with the square of the range.
        for (int i = b; i <= e; ++i) {
            double sum = 0.0;
            int j = i;
            for (;;) {
                sum += X[j];
                if (sum >= target || j == b)
                    break;
                --j;
            }
            r.m_pValues[i] = static_cast<double>(i - j);
        }
    }
    PushTemporary(n);
    return 0;
}

int CFormularComputeParent::EvalFinance() {
    CScopedSeries arg(*this);
    if (FetchArgument(arg.s) == FORMULA_RUN_FAILED)
        return FORMULA_RUN_FAILED;
    int n;
    if (NewTemporary(n) != 0)
        return FORMULA_RUN_FAILED;
    ARRAY_BE& r = m_temp[n];
    r.m_nBegin = arg.s.m_nBegin;
    r.m_nEnd = arg.s.m_nEnd;
    // Financial and dynamic data are not part of the bar rows: only the first slot is known (0).
    r.Fill(r.m_nBegin, r.m_nEnd, FORMULA_NO_VALUE);
    // This writes straight into the buffer, so the index needs its own check: an argument with an
    // empty range may begin outside the rows.
    if (r.m_nBegin >= 0 && r.m_nBegin < m_nRows)
        r.m_pValues[r.m_nBegin] = 0.0;
    PushTemporary(n);
    return 0;
}

// Runs one extended function: arguments are popped into a context, the body writes to the
// context's output, and that buffer is then moved into a temporary. The arguments are fetched
// without the read-only flag, so a body can change them without altering a variable or line.
int CFormularComputeParent::CallExtendedFunction(int nCode) {
    int count = 0;
    if (!FindArgCount(nCode, count))
        count = 0;
    if (nCode == FT_PARTLINE) {
        // The compiler placed the call's own argument count just before it; the registered 21 is only a limit.
        const int nMarker = Pop();
        // A marker of FT_ARG_COUNT + 5 means that five arguments follow on the stack. Any other
        // operand is a real argument and goes back, and 0 means that nothing was popped.
        if (nMarker >= FT_ARG_COUNT && nMarker <= FT_ARG_COUNT + FORMULA_EXT_ARGS)
            count = nMarker - FT_ARG_COUNT;
        else if (nMarker != 0)
            Push(nMarker);
    }
    // The context has room for FORMULA_EXT_ARGS arguments, so the count must be limited before the
    // loop indexes them.
    count = std::clamp(count, 0, FORMULA_EXT_ARGS);
    auto context = std::make_unique<ExtFuncContext>();
    context->nRows = m_nRows;
    context->pRows = m_pRows;
    context->nTickWord = 0;
    context->nPeriod = m_nPeriod;
    context->nCallerTag = m_nCallerTag;
    // Each return below has to call this first, as the context's buffers are given back by hand.
    auto releaseAll = [&]() {
        for (ARRAY_BE& arg : context->args)
            ReleaseValues(arg);
        ReleaseValues(context->output);
    };
    // args[0] receives the operand on top of the stack. If the stack runs out early, the remaining
    // arguments stay without a buffer.
    for (int k = 0; k < count; ++k) {
        const int nArg = Pop();
        if (nArg == 0)
            break;
        if (GetSeries(nArg, context->args[k]) == FORMULA_RUN_FAILED) {
            releaseAll();
            return FORMULA_RUN_FAILED;
        }
    }
    if (!AcquireValues(context->output)) {
        releaseAll();
        return FORMULA_RUN_FAILED;
    }
    context->output.ResetAttributes();
    // Slots a body does not compute hold the no-value marker, never an earlier step's values.
    context->output.Fill(0, m_nRows - 1, FORMULA_NO_VALUE);
    const int result = ExtendedFunctions(context.get(), nCode - FT_EXT_FIRST);
    // The slot is requested only now, after the arguments were fetched, so that the result can
    // take over a slot they freed.
    int n;
    if (NewTemporary(n) != 0 || m_temp[n].AssignAttributes(context->output) != 0) {
        releaseAll();
        return FORMULA_RUN_FAILED;
    }
    // The output's buffer becomes the temporary's.
    ReleaseValues(m_temp[n]);
    const int capacity = context->output.GetCapacity();
    m_temp[n].AdoptValues(context->output.DetachValues(), capacity);
    // Pushed whatever status the body returned, so the operand exists when Evaluate looks at that
    // status.
    PushTemporary(n);
    releaseAll();
    return result;
}
