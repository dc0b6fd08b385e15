// The operators and built-in functions of the formula language. Every body pops its operands (the first popped
// is the left operand or the first argument), fetches them as series, writes its result into a new temporary,
// pushes it and returns 0, 999 (empty or invalid range; the run goes on) or its own error code.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "formula/FormulaNumbers.h"
#include "formula/FormularCompute.h"
#include "marketdata/KLineData.h"

int IntPart(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

namespace {

constexpr int RESULT_EMPTY_RANGE = 999;

bool ValidRange(int b, int e, int rows) {
    return b >= 0 && b <= e && e <= rows - 1;
}

// The begin of a result that starts an offset after a series' begin; a period beyond any row count gives a begin
// past every row instead of an overflow.
int OffsetBegin(int begin, int offset) {
    const long long v = static_cast<long long>(begin) + offset;
    return static_cast<int>(std::clamp(v, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

// How many leading values of a and b are the same bits (n <= 0: none).
int SameLeadingBits(const double* a, const double* b, int n) {
    constexpr int kBlock = 32;
    int i = 0;
    while (i + kBlock <= n && std::memcmp(a + i, b + i, kBlock * sizeof(double)) == 0)
        i += kBlock;
    while (i < n && std::memcmp(a + i, b + i, sizeof(double)) == 0)
        ++i;
    return i;
}

} // namespace

int CFormularComputeParent::EvalOperator(int nCode) {
    if (nCode == FT_OUTPUT || nCode == FT_ASSIGN) {
        const int nTarget = Pop();
        CScopedSeries value(*this);
        if (FetchArgument(value.s) == FORMULA_RUN_FAILED)
            return FORMULA_RUN_FAILED;
        return AssignTo(nTarget, value.s);
    }
    return EvalBinary(nCode);
}

int CFormularComputeParent::AssignTo(int nTarget, ARRAY_BE& value) {
    ARRAY_BE* pTarget = nullptr;
    NoValueState* pState = nullptr;
    if (nTarget >= FT_LINE && nTarget < FT_LINE + m_nLineCount) {
        pTarget = &m_line[nTarget - FT_LINE];
        pState = &m_lineState[nTarget - FT_LINE];
    } else if (nTarget >= FT_VARIABLE && nTarget < FT_VARIABLE + m_nVarCount) {
        pTarget = &m_var[nTarget - FT_VARIABLE];
        pState = &m_varState[nTarget - FT_VARIABLE];
    }
    if (!pTarget)
        return FORMULA_RUN_FAILED;
    if (!value.IsValidRange(m_nRows)) {
        pTarget->m_nBegin = value.m_nBegin;
        pTarget->m_nEnd = value.m_nEnd;
        return RESULT_EMPTY_RANGE;
    }
    // A value covering most of the buffer hands its own buffer over (below); a shorter one is copied.
    const int capacity = pTarget->GetCapacity();
    const bool bMostSlots = 2LL * (static_cast<long long>(value.m_nEnd) - value.m_nBegin + 1) > capacity;
    double* const shown = value.m_pValues;
    std::unique_ptr<double[]> incoming =
        bMostSlots && capacity == m_nRows && value.GetCapacity() == capacity && pTarget->m_pValues
            ? value.DetachValues()
            : nullptr;
    if (!incoming) {
        if (!value.m_pValues && shown) // a view of another series' values: shown again, and copied
            value.AttachValues(shown, capacity);
        const int result = pTarget->Assign(value);
        if (result == 0 && pTarget->m_pValues && value.m_pValues)
            NoteWritten(*pState, pTarget->m_nBegin, std::min({pTarget->m_nEnd, capacity - 1, value.GetCapacity() - 1}));
        return result;
    }
    // The value's own buffer becomes the target's, holding what a copy would leave there: the value's slots in
    // its range and the target's earlier ones outside it. The target's old buffer goes back to the pool, clean
    // when it was (as a line's first value finds it), so that the next engine's lines need not mark theirs.
    if (pTarget->AssignAttributes(value) != 0) {
        value.AdoptValues(std::move(incoming), capacity);
        return FORMULA_RUN_FAILED;
    }
    const double* old = pTarget->m_pValues;
    const int last = std::min(pTarget->m_nEnd, capacity - 1);
    std::copy(old, old + pTarget->m_nBegin, incoming.get());
    std::copy(old + last + 1, old + capacity, incoming.get() + last + 1);
    ARRAY_BE replaced;
    replaced.AdoptValues(pTarget->DetachValues(), capacity);
    pTarget->AdoptValues(std::move(incoming), capacity);
    GiveNoValuesBack(replaced, *pState);
    pState->bClean = false;
    return 0;
}

int CFormularComputeParent::EvalFunction(int nCode) {
    switch (nCode) {
    case 8001: // max
    case 8004: // min
    case 8005: // mod
    case 8012: // pow
        return EvalBinary(nCode);
    case 8002: // abs
    case 8003: // exp
    case 8006: // reverse
    case 8008: // ln
    case 8009: // not
    case 8010: // sgn
    case 8011: // log
    case 8013: // sqrt
        return EvalUnary(nCode);
    case 8007:
        return EvalIf();
    case 8032:
        return EvalCross();
    case 8037:
    case 8038:
        return EvalSar(nCode);
    case 8046:
        return EvalSma();
    case 8047:
        return EvalSumBars();
    case 8048:
    case 8049:
    case 8050:
    case 8051:
        return EvalQuoteFunction(nCode);
    case 8052:
    case 8053:
        return EvalFinance();
    case 8030:
    case 8031:
    case 8033:
    case 8034:
    case 8035:
    case 8036:
    case 8039:
    case 8040:
    case 8041:
    case 8042:
    case 8043:
    case 8044:
    case 8045:
        return EvalWindow(nCode);
    default:
        return 0;
    }
}

int CFormularComputeParent::EvalBinary(int nCode) {
    CScopedSeries A(*this), B(*this);
    if (FetchArgument(A.s) == FORMULA_RUN_FAILED || FetchArgument(B.s) == FORMULA_RUN_FAILED)
        return FORMULA_RUN_FAILED;
    int n;
    if (NewTemporary(n) != 0)
        return FORMULA_RUN_FAILED;
    ARRAY_BE& R = m_temp[n];
    const ARRAY_BE& a = A.s;
    const ARRAY_BE& b = B.s;
    int r = 0;
    switch (nCode) {
    case FT_PLUS:
        r = R.Add(a, b);
        break;
    case FT_MINUS:
        r = R.Sub(a, b);
        break;
    case FT_MUL:
        r = R.Mul(a, b);
        break;
    case FT_DIV:
        r = R.Div(a, b);
        break;
    case FT_MUL_NEG:
        r = R.Mul(a, b);
        if (r == 0)
            r = R.MulScalar(-1.0f, R);
        break;
    case FT_DIV_NEG:
        r = R.Div(a, b);
        if (r == 0)
            r = R.DivScalar(-1.0f, R);
        break;
    default: {
        R.m_nBegin = std::max(a.m_nBegin, b.m_nBegin);
        R.m_nEnd = std::min(a.m_nEnd, b.m_nEnd);
        if (!R.IsValidRange(m_nRows))
            break;
        const double* x = a.m_pValues;
        const double* y = b.m_pValues;
        double* out = R.m_pValues;
        for (int i = R.m_nBegin; i <= R.m_nEnd; ++i) {
            const double p = x[i];
            const double q = y[i];
            double v = 0.0;
            switch (nCode) {
            case FT_OR:
                v = (p != 0.0 || q != 0.0) ? 1.0 : 0.0;
                break;
            case FT_AND:
                v = (p == 0.0 || q == 0.0) ? 0.0 : 1.0;
                break;
            case FT_GT:
                v = p > q ? 1.0 : 0.0;
                break;
            case FT_LT:
                v = p < q ? 1.0 : 0.0;
                break;
            case FT_GE:
                v = p >= q ? 1.0 : 0.0;
                break;
            case FT_LE:
                v = p <= q ? 1.0 : 0.0;
                break;
            case FT_EQ:
                v = p == q ? 1.0 : 0.0;
                break;
            case FT_NE:
                v = p != q ? 1.0 : 0.0;
                break;
            case 8001:
                v = (std::isnan(p) || std::isnan(q)) ? FORMULA_NO_VALUE : std::max(p, q);
                break;
            case 8004:
                v = (std::isnan(p) || std::isnan(q)) ? FORMULA_NO_VALUE : std::min(p, q);
                break;
            case 8005: { // remainder of the integer parts, with the sign of the dividend
                const double tp = std::trunc(p);
                const double tq = std::trunc(q);
                v = tq == 0.0 ? 0.0 : std::fmod(tp, tq);
                break;
            }
            case 8012:
                v = std::pow(p, q);
                break;
            default:
                break;
            }
            out[i] = v;
        }
        break;
    }
    }
    if (r != 0)
        return FORMULA_RUN_FAILED;
    PushTemporary(n);
    return R.IsValidRange(m_nRows) ? 0 : RESULT_EMPTY_RANGE;
}

int CFormularComputeParent::EvalUnary(int nCode) {
    CScopedSeries S(*this);
    if (FetchArgument(S.s) == FORMULA_RUN_FAILED)
        return FORMULA_RUN_FAILED;
    int n;
    if (NewTemporary(n) != 0)
        return FORMULA_RUN_FAILED;
    ARRAY_BE& R = m_temp[n];
    const ARRAY_BE& s = S.s;
    R.m_nBegin = s.m_nBegin;
    R.m_nEnd = s.m_nEnd;
    if (nCode == 8006 && R.SubFromScalar(0.0f, s) != 0)
        return FORMULA_RUN_FAILED;
    if (!R.IsValidRange(m_nRows)) {
        PushTemporary(n);
        return RESULT_EMPTY_RANGE;
    }
    const double* x = s.m_pValues;
    double* out = R.m_pValues;
    for (int i = R.m_nBegin; i <= R.m_nEnd; ++i) {
        const double v = x[i];
        switch (nCode) {
        case 8002:
            out[i] = std::fabs(v);
            break;
        case 8003:
            out[i] = std::exp(v);
            break;
        case 8008:
        case 8011:
            if (v <= 0.0) {
                R.Fill(i, R.m_nEnd, FORMULA_NO_VALUE);
                PushTemporary(n);
                return nCode == 8008 ? 8 : 11;
            }
            out[i] = nCode == 8008 ? std::log(v) : std::log10(v);
            break;
        case 8009:
            out[i] = std::isnan(v) ? FORMULA_NO_VALUE : (std::trunc(v) != 0.0 ? 0.0 : 1.0);
            break;
        case 8010: {
            const double t = std::trunc(v);
            out[i] = std::isnan(v) ? FORMULA_NO_VALUE : (t > 0.0 ? 1.0 : (t < 0.0 ? -1.0 : 0.0));
            break;
        }
        case 8013:
            if (v < 0.0) {
                if (i == R.m_nBegin) {
                    R.Fill(i, R.m_nEnd, FORMULA_NO_VALUE);
                    PushTemporary(n);
                    return 12;
                }
                out[i] = out[i - 1];
            } else {
                out[i] = std::sqrt(v);
            }
            break;
        default: // reverse: computed above
            break;
        }
    }
    PushTemporary(n);
    return 0;
}

int CFormularComputeParent::EvalIf() {
    CScopedSeries C(*this), A(*this), B(*this);
    if (FetchArgument(C.s) == FORMULA_RUN_FAILED || FetchArgument(A.s) == FORMULA_RUN_FAILED ||
        FetchArgument(B.s) == FORMULA_RUN_FAILED)
        return FORMULA_RUN_FAILED;
    int n;
    if (NewTemporary(n) != 0)
        return FORMULA_RUN_FAILED;
    ARRAY_BE& R = m_temp[n];
    R.m_nBegin = std::max({C.s.m_nBegin, A.s.m_nBegin, B.s.m_nBegin});
    R.m_nEnd = std::min({C.s.m_nEnd, A.s.m_nEnd, B.s.m_nEnd});
    if (!R.IsValidRange(m_nRows)) {
        PushTemporary(n);
        return RESULT_EMPTY_RANGE;
    }
    for (int i = R.m_nBegin; i <= R.m_nEnd; ++i) {
        const double c = C.s.m_pValues[i];
        R.m_pValues[i] =
            std::isnan(c) ? FORMULA_NO_VALUE : (std::trunc(c) != 0.0 ? A.s.m_pValues[i] : B.s.m_pValues[i]);
    }
    PushTemporary(n);
    return 0;
}

int CFormularComputeParent::EvalCross() {
    CScopedSeries A(*this), B(*this);
    if (FetchArgument(A.s) == FORMULA_RUN_FAILED || FetchArgument(B.s) == FORMULA_RUN_FAILED)
        return FORMULA_RUN_FAILED;
    int n;
    if (NewTemporary(n) != 0)
        return FORMULA_RUN_FAILED;
    ARRAY_BE& R = m_temp[n];
    R.m_nBegin = OffsetBegin(std::max(A.s.m_nBegin, B.s.m_nBegin), 1);
    R.m_nEnd = std::min(A.s.m_nEnd, B.s.m_nEnd);
    if (!R.IsValidRange(m_nRows)) {
        PushTemporary(n);
        return RESULT_EMPTY_RANGE;
    }
    const double* a = A.s.m_pValues;
    const double* b = B.s.m_pValues;
    for (int i = R.m_nBegin; i <= R.m_nEnd; ++i)
        R.m_pValues[i] = (b[i - 1] > a[i - 1] && a[i] > b[i]) ? 1.0 : 0.0;
    PushTemporary(n);
    return 0;
}

// The period read from N's first value; false when N has no first value.
int CFormularComputeParent::PeriodFirstValue(const ARRAY_BE& N, int& nPeriod) const {
    if (N.m_nBegin < 0 || N.m_nBegin > m_nRows - 1 || !N.m_pValues)
        return FALSE;
    nPeriod = IntPart(N.m_pValues[N.m_nBegin]);
    return TRUE;
}

// The largest integer part of N over its range: -1 when N's begin is negative; the largest value when it is
// positive or equals the first value, else 1.
int CFormularComputeParent::PeriodLargestValue(const ARRAY_BE& N) const {
    if (N.m_nBegin < 0 || N.m_nBegin > m_nRows - 1 || !N.m_pValues)
        return -1;
    const int first = IntPart(N.m_pValues[N.m_nBegin]);
    int largest = first;
    const int last = std::min(N.m_nEnd, m_nRows - 1);
    for (int i = N.m_nBegin + 1; i <= last; ++i)
        largest = std::max(largest, IntPart(N.m_pValues[i]));
    return (largest > 0 || largest == first) ? largest : 1;
}

int CFormularComputeParent::EvalWindow(int nCode) {
    CScopedSeries S(*this), N(*this);
    if (FetchArgument(S.s) == FORMULA_RUN_FAILED || FetchArgument(N.s) == FORMULA_RUN_FAILED)
        return FORMULA_RUN_FAILED;
    const int errorCode = nCode - 8000;
    const bool bLargestRule = nCode == 8035 || nCode == 8036 || nCode == 8039 || nCode == 8040 || nCode == 8043;
    int p = 0;
    if (bLargestRule) {
        p = PeriodLargestValue(N.s);
    } else if (!PeriodFirstValue(N.s, p)) {
        return errorCode;
    }
    // The smallest period each function accepts.
    int minimum = 1;
    switch (nCode) {
    case 8031:
    case 8035:
    case 8036:
    case 8043:
        minimum = 0;
        break; // count, hhv, llv, sum
    case 8041:
    case 8044:
    case 8045:
        minimum = 2;
        break; // std, varp, var
    default:
        break;
    }
    if (p < minimum)
        return errorCode;

    int n;
    if (NewTemporary(n) != 0)
        return FORMULA_RUN_FAILED;
    ARRAY_BE& R = m_temp[n];
    const int b = S.s.m_nBegin;
    const int e = S.s.m_nEnd;
    int rb = OffsetBegin(b, p - 1);
    if (nCode == 8035 || nCode == 8036 || ((nCode == 8031 || nCode == 8043) && p == 0))
        rb = b;
    else if (nCode == 8039)
        rb = OffsetBegin(b, p);
    R.m_nBegin = rb;
    R.m_nEnd = e;
    if (!ValidRange(rb, e, m_nRows) || !S.s.IsValidRange(m_nRows)) {
        PushTemporary(n);
        return nCode == 8043 ? 0 : RESULT_EMPTY_RANGE;
    }
    const double* x = S.s.m_pValues;
    const double* np = N.s.m_pValues;
    const int nb = N.s.m_nBegin;
    const int ne = N.s.m_nEnd;
    double* out = R.m_pValues;
    // N at a bar; a bar outside N's range has no value there, whatever its buffer holds.
    auto periodAt = [&](int i) { return i >= nb && i <= ne ? np[i] : FORMULA_NO_VALUE; };
    // Per-bar period: max(1, integer part of N at the bar).
    auto barPeriod = [&](int i) { return std::max(1, IntPart(periodAt(i))); };
    const double dn = static_cast<double>(p);

    // EMA and MA compute from `resume` on: the rows before it are those of the last run's same call whose series
    // (from b) and periods (from rb) are the same bits, their output taken as it was.
    const bool keepable = (nCode == 8034 || nCode == 8040) && rb >= b;
    KeptWindow* kept = nullptr;
    int resume = rb;
    int keptIn = b, keptPeriods = rb; // the kept series and periods hold these rows' bits already before them
    if (keepable && m_nWindowCalls < kMaxKeptWindows) {
        const auto site = static_cast<std::size_t>(m_nWindowCalls++);
        if (m_keptWindows.size() <= site)
            m_keptWindows.resize(site + 1);
        kept = &m_keptWindows[site];
        if (kept->nCode == nCode && kept->nBegin == b && kept->nFirst == rb && kept->nPeriodBegin == nb &&
            kept->nPeriodEnd == ne) {
            const int upTo = std::min(kept->nEnd, e);
            const int sameIn = b + SameLeadingBits(x + b, kept->in.data(), upTo - b + 1);
            const int samePeriods = rb + SameLeadingBits(np + rb, kept->periods.data(), upTo - rb + 1);
            keptIn = sameIn;
            keptPeriods = samePeriods;
            resume = std::max(rb, std::min(sameIn, samePeriods));
            std::copy(kept->out.begin(), kept->out.begin() + (resume - rb), out + rb);
        }
    }

    switch (nCode) {
    case 8040: // ma
    case 8043: // sum
        if (nCode == 8043 && p == 0) {
            out[b] = x[b];
            for (int i = b + 1; i <= e; ++i)
                out[i] = out[i - 1] + x[i];
            break;
        }
        for (int i = resume; i <= e; ++i) {
            const int k = barPeriod(i);
            if (i - k + 1 < b) { // a window reaching before the series' data has no value
                out[i] = FORMULA_NO_VALUE;
                continue;
            }
            double sum = 0.0;
            for (int j = i - k + 1; j <= i; ++j)
                sum += x[j];
            out[i] = nCode == 8040 ? sum / k : sum;
        }
        break;
    case 8035:   // hhv
    case 8036: { // llv
        auto extremes = [&](auto better) {
            for (int i = b; i <= e; ++i) {
                const int from = p == 0 ? b : std::max(b, i - barPeriod(i) + 1);
                double extreme = x[from];
                for (int j = from + 1; j <= i; ++j)
                    extreme = better(x[j], extreme) ? x[j] : extreme;
                out[i] = extreme;
            }
        };
        if (nCode == 8035)
            extremes([](double v, double best) { return v > best; });
        else
            extremes([](double v, double best) { return v < best; });
        break;
    }
    case 8039: // ref
        for (int i = rb; i <= e; ++i) {
            const int k = barPeriod(i);
            out[i] = i - k >= b ? x[i - k] : FORMULA_NO_VALUE;
        }
        break;
    case 8031: // count
        if (p == 0) {
            for (int i = b; i <= e; ++i)
                out[i] = static_cast<double>(i + 1);
            break;
        }
        for (int i = rb; i <= e; ++i) {
            int count = 0;
            for (int j = i - p + 1; j <= i; ++j)
                if (x[j] != 0.0)
                    ++count;
            out[i] = count;
        }
        break;
    case 8034: { // ema
        // y(i) = y(i-1) + (S(i) - y(i-1)) * f, f = 2 / k, that is y(i) = g y(i-1) + f S(i) with g = 1 - f. Rows go
        // in blocks of four from rb + 1 on, each row computed from the row before its block: y(s - 1 + m) =
        // g^m y(s - 1) + q(m), q(m) = g q(m - 1) + f S(s - 1 + m). The chain from one bar to the next is then one
        // step a block instead of one a bar; the q do not wait for it. A block whose period changes inside it, or
        // whose last value is not finite (a NaN or an infinity in S), goes bar by bar as y += (S - y) * f.
        // Every row depends only on the row before its block, so a run resumed after kept rows starts at the
        // block that holds the first row to compute and gives the bits a whole run gives.
        constexpr int kBlock = 4;
        if (resume == rb)
            out[rb] = x[rb];
        const int from = resume <= rb + 1 ? rb + 1 : rb + 1 + (resume - rb - 1) / kBlock * kBlock;
        auto periodOf = [&](int i) { return std::max(IntPart(periodAt(i) + 1.0), 1); };
        int lastK = 0;
        double lastN = FORMULA_NO_VALUE; // an N value whose period is lastK (none yet)
        double f = 0.0, g = 0.0, g2 = 0.0, g3 = 0.0, g4 = 0.0;
        auto usePeriod = [&](int k) {
            if (k == lastK)
                return;
            lastK = k;
            f = 2.0 / k;
            g = 1.0 - f;
            g2 = g * g;
            g3 = g2 * g;
            g4 = g2 * g2;
        };
        double y = out[from - 1];
        // A number given as N holds its value in every row, which then need not be read one by one.
        const bool bNumberN = IsConstantValues(np);
        for (int s = from; s <= e;) {
            // The usual case: N holds the value of the last period all along.
            for (; s + kBlock - 1 <= e && s >= nb && s + kBlock - 1 <= ne &&
                   (bNumberN ? np[nb] == lastN
                             : np[s] == lastN && np[s + 1] == lastN && np[s + 2] == lastN && np[s + 3] == lastN);
                 s += kBlock) {
                const double q0 = f * x[s];
                const double q1 = q0 * g + f * x[s + 1];
                const double q2 = q1 * g + f * x[s + 2];
                const double q3 = q2 * g + f * x[s + 3];
                const double y3 = g4 * y + q3;
                if (!std::isfinite(y3))
                    break;
                out[s] = g * y + q0;
                out[s + 1] = g2 * y + q1;
                out[s + 2] = g3 * y + q2;
                out[s + 3] = y3;
                y = y3;
            }
            if (s > e)
                break;
            const int last = std::min(s + kBlock - 1, e);
            const int k = periodOf(s);
            bool samePeriod = true;
            for (int i = s + 1; i <= last && samePeriod; ++i)
                samePeriod = periodOf(i) == k;
            usePeriod(k);
            // The same steps as above, for a block of any length.
            bool done = false;
            if (samePeriod) {
                const double powers[kBlock] = {g, g2, g3, g4};
                double q = f * x[s];
                out[s] = g * y + q;
                for (int i = s + 1; i <= last; ++i) {
                    q = q * g + f * x[i];
                    out[i] = powers[i - s] * y + q;
                }
                done = std::isfinite(out[last]);
                if (done)
                    y = out[last];
            }
            for (int i = s; i <= last && !done; ++i) {
                usePeriod(periodOf(i));
                y += (x[i] - y) * f;
                out[i] = y;
            }
            lastN = last >= nb && last <= ne ? np[last] : FORMULA_NO_VALUE;
            s = last + 1;
        }
        break;
    }
    case 8030: // avedev
    case 8033: // devsq
        for (int i = rb; i <= e; ++i) {
            double sum = 0.0;
            for (int j = i - p + 1; j <= i; ++j)
                sum += x[j];
            const double mean = sum / dn;
            double dev = 0.0;
            for (int j = i - p + 1; j <= i; ++j)
                dev += nCode == 8030 ? std::fabs(x[j] - mean) : (x[j] - mean) * (x[j] - mean);
            out[i] = nCode == 8030 ? dev / dn : dev;
        }
        break;
    default: // std, stdp, var, varp
        for (int i = rb; i <= e; ++i) {
            double s1 = 0.0, s2 = 0.0;
            for (int j = i - p + 1; j <= i; ++j) {
                s1 += x[j];
                s2 += x[j] * x[j];
            }
            const double q = dn * s2 - s1 * s1;
            switch (nCode) {
            case 8041:
                out[i] = std::sqrt(std::fabs(q) / dn / (dn - 1.0));
                break;
            case 8042:
                out[i] = std::sqrt(q / dn / dn);
                break;
            case 8045:
                out[i] = q / dn / (dn - 1.0);
                break;
            default:
                out[i] = q / dn / dn;
                break;
            }
        }
        break;
    }
    if (kept) {
        kept->nCode = 0; // not to be matched until whole again
        if (e - b + 1 > kMaxKeptWindowRows) {
            *kept = KeptWindow{};
        } else {
            kept->in.resize(static_cast<std::size_t>(e - b + 1));
            kept->periods.resize(static_cast<std::size_t>(e - rb + 1));
            kept->out.resize(static_cast<std::size_t>(e - rb + 1));
            std::copy(x + keptIn, x + e + 1, kept->in.begin() + (keptIn - b));
            std::copy(np + keptPeriods, np + e + 1, kept->periods.begin() + (keptPeriods - rb));
            std::copy(out + resume, out + e + 1, kept->out.begin() + (resume - rb));
            kept->nCode = nCode;
            kept->nBegin = b;
            kept->nFirst = rb;
            kept->nEnd = e;
            kept->nPeriodBegin = nb;
            kept->nPeriodEnd = ne;
        }
    }
    PushTemporary(n);
    return 0;
}

int CFormularComputeParent::EvalSma() {
    CScopedSeries S(*this), N(*this), M(*this);
    if (FetchArgument(S.s) == FORMULA_RUN_FAILED || FetchArgument(N.s) == FORMULA_RUN_FAILED ||
        FetchArgument(M.s) == FORMULA_RUN_FAILED)
        return FORMULA_RUN_FAILED;
    constexpr int errorCode = 46;
    int nn = 0, mm = 0;
    if (!PeriodFirstValue(N.s, nn) || !PeriodFirstValue(M.s, mm) || !(nn > 0 && mm > 0 && mm < nn))
        return errorCode;
    int n;
    if (NewTemporary(n) != 0)
        return FORMULA_RUN_FAILED;
    ARRAY_BE& R = m_temp[n];
    const int b = S.s.m_nBegin;
    const int e = S.s.m_nEnd;
    const int rb = OffsetBegin(b, nn - 1);
    R.m_nBegin = rb;
    R.m_nEnd = e;
    if (!ValidRange(rb, e, m_nRows) || !S.s.IsValidRange(m_nRows)) {
        PushTemporary(n);
        return RESULT_EMPTY_RANGE;
    }
    const double* x = S.s.m_pValues;
    double sum = 0.0;
    for (int j = b; j <= rb; ++j)
        sum += x[j];
    const double dn = nn;
    const double dm = mm;
    R.m_pValues[rb] = sum / dn;
    for (int i = rb + 1; i <= e; ++i)
        R.m_pValues[i] = (R.m_pValues[i - 1] * (dn - dm) + x[i] * dm) / dn;
    PushTemporary(n);
    return 0;
}

int CFormularComputeParent::EvalSar(int nCode) {
    CScopedSeries N(*this), STEP(*this), MAXS(*this);
    if (FetchArgument(N.s) == FORMULA_RUN_FAILED || FetchArgument(STEP.s) == FORMULA_RUN_FAILED ||
        FetchArgument(MAXS.s) == FORMULA_RUN_FAILED)
        return FORMULA_RUN_FAILED;
    const bool bTurn = nCode == 8038;
    const int errorCode = nCode - 8000;
    int p = 0;
    if (!PeriodFirstValue(N.s, p) || p < 1)
        return errorCode;
    auto firstValue = [&](const ARRAY_BE& v, double& d) {
        if (v.m_nBegin < 0 || v.m_nBegin > m_nRows - 1)
            return false;
        d = v.m_pValues[v.m_nBegin];
        return true;
    };
    double step = 0.0, limit = 0.0;
    if (!firstValue(STEP.s, step) || !firstValue(MAXS.s, limit))
        return errorCode;
    step /= 100.0;
    limit /= 100.0;
    const double stepMin = bTurn ? 0.01 : 0.001;
    const double limitMin = bTurn ? 0.1 : 0.01;
    if (!(step >= stepMin && step <= 0.05 && limit >= limitMin && limit <= 0.8))
        return errorCode;

    int n;
    if (NewTemporary(n) != 0)
        return FORMULA_RUN_FAILED;
    ARRAY_BE& R = m_temp[n];
    const int i0 = OffsetBegin(N.s.m_nBegin, p - 1);
    const int e = N.s.m_nEnd;
    R.m_nBegin = i0;
    R.m_nEnd = e;
    if (!ValidRange(i0, e, m_nRows)) {
        PushTemporary(n);
        return RESULT_EMPTY_RANGE;
    }
    if (!m_pRows) {
        R.Fill(i0, e, FORMULA_NO_VALUE);
        PushTemporary(n);
        return 0;
    }
    const BarRow* rows = m_pRows;
    auto high = [&](int i) { return static_cast<double>(rows[i].m_fHigh); };
    auto low = [&](int i) { return static_cast<double>(rows[i].m_fLow); };
    auto close = [&](int i) { return static_cast<double>(rows[i].m_fClose); };
    auto highest = [&](int i) {
        double v = high(i - p + 1);
        for (int j = i - p + 2; j <= i; ++j)
            v = std::max(v, high(j));
        return v;
    };
    auto lowest = [&](int i) {
        double v = low(i - p + 1);
        for (int j = i - p + 2; j <= i; ++j)
            v = std::min(v, low(j));
        return v;
    };
    enum { RISING = 0, FALLING = 1, START_RISING = 2, START_FALLING = 3 };
    int state = close(i0) > close(i0 - p + 1) ? START_RISING : START_FALLING;
    double a = 0.0;
    double extreme = 0.0;
    double prev = 0.0;
    for (int i = i0; i <= e; ++i) {
        double r = prev;
        switch (state) {
        case START_RISING:
            r = lowest(i);
            extreme = highest(i);
            a = 0.0;
            state = RISING;
            break;
        case START_FALLING:
            r = highest(i);
            extreme = lowest(i);
            a = 0.0;
            state = FALLING;
            break;
        case RISING:
            if (!bTurn) {
                a = std::min(a + step, limit);
            } else if (high(i) > extreme) {
                extreme = high(i);
                a = std::min(a + step, limit);
            }
            r = high(i) > high(i - 1) ? prev + a * (high(i - 1) - prev) : prev;
            if (prev >= close(i))
                state = START_FALLING;
            break;
        default: // FALLING
            if (!bTurn) {
                a = std::min(a + step, limit);
            } else if (low(i) < extreme) { // a new lowest low while falling
                extreme = low(i);
                a = std::min(a + step, limit);
            }
            r = low(i) < low(i - 1) ? prev + a * (low(i - 1) - prev) : prev;
            if (close(i) >= prev)
                state = START_RISING;
            break;
        }
        R.m_pValues[i] = r;
        prev = r;
    }
    PushTemporary(n);
    return 0;
}
