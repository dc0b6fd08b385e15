// The extended functions of the formula language (token codes 8400-8466): the dispatcher with its argument
// checks and common tail, and the bodies that yield plain value series. The zigzag family and the drawing
// functions are in FormulaDrawFunctions.cpp.
//
// Every call's output arrives filled with the no-value marker, so a slot a body does not compute never shows an
// earlier step's values.

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "formula/FormulaExtSupport.h"
#include "formula/FormularCompute.h"
#include "marketdata/KLineData.h"

using namespace formula_ext;

namespace {

// Index of each extended function (token code - 8400).
enum : int {
    // The values are fixed by the token codes: code 8460 less 8400 selects EXT_FILTER (60).
    // Numbers left out of the list fall to the dispatcher's default case.
    EXT_BEELINE = 0,
    EXT_RADIAL = 1,
    EXT_WIREBAR = 2,
    EXT_BACKSET = 3,
    EXT_BARSCOUNT = 4,
    EXT_BARSLAST = 5,
    EXT_BARSSINCE = 6,
    EXT_DMA = 7,
    EXT_HHVBARS = 8,
    EXT_LLVBARS = 9,
    EXT_PEAK2 = 11,
    EXT_PEAKBARS2 = 12,
    EXT_TROUGH2 = 13,
    EXT_TROUGHBARS2 = 14,
    EXT_FORCAST = 15,
    EXT_SLOPE = 16,
    EXT_UPWARD = 17,
    EXT_DOWNWARD = 18,
    EXT_SLOWUPCROSS = 19,
    EXT_SLOWDOWNCROSS = 20,
    EXT_VALUEDAY = 23,
    EXT_SELFADD = 24,
    EXT_SIN = 25,
    EXT_COS = 26,
    EXT_TAN = 27,
    EXT_ASIN = 28,
    EXT_ACOS = 29,
    EXT_ATAN = 30,
    EXT_BACKSET2 = 31,
    EXT_TOWERVALUE = 32,
    EXT_INTPART = 33,
    EXT_REFLAST = 35,
    EXT_REFBEGIN = 36,
    EXT_VALUEAVERAGE = 37,
    EXT_ZIG = 39,
    EXT_PEAK = 40,
    EXT_PEAKBARS = 41,
    EXT_TROUGH = 42,
    EXT_TROUGHBARS = 43,
    EXT_DRAWICON = 46,
    EXT_DRAWLINE = 47,
    EXT_DRAWTEXT = 48,
    EXT_DEPLOYREF = 50,
    EXT_DEPLOYSUM = 51,
    EXT_DEPLOYWIN = 52,
    EXT_POLYLINE = 53,
    EXT_STICKLINE = 54,
    EXT_POLYLINEVALUE = 56,
    EXT_POLYLINETIME = 57,
    EXT_BETWEEN = 58,
    EXT_CEILING = 59,
    EXT_FILTER = 60,
    EXT_FLOOR = 61,
    EXT_LONGCROSS = 62,
    EXT_RANGE = 63,
    EXT_PARTLINE = 64,
    EXT_RGB = 65,
    EXT_SIN2 = 66,
};

// The number of arguments each body reads; a call that collected fewer is refused.
int RequiredArgs(int nIndex, int nRegistered) {
    // Partline runs with its first argument alone and is told how many were collected; the other
    // functions need their full registered count.
    return nIndex == EXT_PARTLINE ? 1 : nRegistered;
}

// Draws the straight line through (x1, p1) and (x2, p2), where x2 is an offset from x1 and x1 is 0
// when the date and time arguments pass their check, -1 when they do not. The line does not stop
// at x2: rows beyond it are extrapolated up to the last one.
void BeeLine(ExtFuncContext& c, int nIndex) {
    const int x1 = c.CheckDateTimeArgs();
    const long long x2 = IntPart64(x1 + At(c, 3));
    const double p1 = At(c, 2);
    const double p2 = static_cast<float>(At(c, 4));
    long long start = std::max(B(c, 2), B(c, 4));
    if (nIndex == EXT_WIREBAR)
        start = std::max<long long>(start, x1);
    // With x1 = 0, p1 = 10, x2 = 4 and p2 = 18, row 2 gives 8 * (2 - 4) / 4 + 18 = 14. Equal ends
    // would divide by zero, so they give a flat line at p2.
    double* o = Out(c);
    for (long long i = std::max(start, 0LL); i < c.nRows; ++i)
        o[i] = x2 == x1 ? p2 : (p2 - p1) * static_cast<double>(i - x2) / static_cast<double>(x2 - x1) + p2;
    c.output.m_nBegin = static_cast<int>(start);
}

// Marks each signal row and the n - 1 rows before it with 1, n being read at the signal row. With
// n = 3 a signal at row 5 sets rows 3, 4 and 5.
void BackSet(ExtFuncContext& c) {
    const int start = std::max(B(c, 0), B(c, 1));
    const double* x = A(c, 0);
    const double* n = A(c, 1);
    double* o = Out(c);
    for (int i = start; i < c.nRows; ++i) {
        // Row i gets its own value before later signals reach back over it, so the loop must run
        // forward; a backward pass would erase those marks. The reach back stops at start, where
        // both arguments have become valid.
        o[i] = IsSignal(x[i]) ? 1.0 : 0.0;
        if (o[i] == 1.0 && n[i] > 1) {
            int set = 1;
            for (int j = i - 1; j >= start && set < n[i]; --j, ++set)
                o[j] = 1.0;
        }
    }
    c.output.m_nBegin = start;
    c.output.m_nWord2 = 1;
}

// Counts rows from the first signal, which itself counts as 1: a first signal at row 4 gives 3 at
// row 6. Later signals change nothing. Without a signal k ends at the row count, and the
// dispatcher's tail refuses that begin.
void BarsCount(ExtFuncContext& c) {
    const double* x = A(c, 0);
    int k = B(c, 0);
    while (k < c.nRows && !IsSignal(x[k]))
        ++k;
    double* o = Out(c);
    for (int i = k; i < c.nRows; ++i)
        o[i] = i - k + 1;
    c.output.m_nBegin = k;
}

// Gives the distance to the latest signal: with signals at rows 3 and 7, row 6 holds 3 and row 7
// holds 0. The begin is first set past the last row, so a series without a signal is refused.
void BarsLast(ExtFuncContext& c) {
    const double* x = A(c, 0);
    double* o = Out(c);
    int last = -1;
    c.output.m_nBegin = c.nRows;
    for (int i = B(c, 0); i < c.nRows; ++i) {
        if (IsSignal(x[i])) {
            if (last < 0)
                c.output.m_nBegin = i;
            last = i;
        }
        if (last >= 0)
            o[i] = i - last;
    }
}

// Like BarsCount, but the first signal's row counts as 0.
void BarsSince(ExtFuncContext& c) {
    const double* x = A(c, 0);
    int ref = B(c, 0);
    while (ref < c.nRows && !IsSignal(x[ref]))
        ++ref;
    // With no signal at all the count starts at the argument's first valid row instead of being
    // refused.
    if (ref >= c.nRows)
        ref = B(c, 0);
    double* o = Out(c);
    for (int i = ref; i < c.nRows; ++i)
        o[i] = i - ref;
    c.output.m_nBegin = ref;
}

// Moving average with a weight per row: each result mixes the previous result and the current
// value. A weight of 0.25, a previous result of 10 and a value of 14 give 7.5 + 3.5 = 11.
void Dma(ExtFuncContext& c) {
    const int s = std::max(B(c, 0), B(c, 1)) + 1;
    c.output.m_nBegin = s;
    if (s >= c.nRows)
        return;
    const double* x = A(c, 0);
    const double* w = A(c, 1);
    double* o = Out(c);
    // The seed sits one slot before the published begin. Being x[s] itself, it makes the first
    // result equal x[s] whatever the weight, and s is at least 1, so the slot exists.
    o[s - 1] = x[s];
    for (int i = s; i < c.nRows; ++i) {
        // A weight above 1 would make the factor of the previous result negative, so it is cut to
        // 1, which yields the current value.
        const double weight = std::min(static_cast<double>(static_cast<float>(w[i])), 1.0);
        o[i] = (1.0 - weight) * o[i - 1] + weight * x[i];
    }
}

// Gives how many rows back the highest or lowest value lies. The window length n is read once, at
// the argument's begin, and holds for the whole series; 0 means a window that grows from the first
// valid row.
void ExtremeBars(ExtFuncContext& c, bool bHighest) {
    const long long n = IntPart64(At(c, 1));
    if (n < 0)
        return; // not computed: the slots keep the no-value marker
    const double* x = A(c, 0);
    double* o = Out(c);
    const int b = B(c, 0);
    auto better = [bHighest](double v, double ext) { return bHighest ? v > ext : v < ext; };
    // Growing window: one pass keeps the running extreme. The comparison is strict and in float
    // precision, so an equal later value does not replace the earlier one: 5, 3, 5 gives 2 at the
    // last row when looking for the highest.
    if (n == 0) {
        c.output.m_nBegin = b;
        float ext = static_cast<float>(x[b]);
        int idx = b;
        for (int i = b; i < c.nRows; ++i) {
            if (better(static_cast<float>(x[i]), ext)) {
                ext = static_cast<float>(x[i]);
                idx = i;
            }
            o[i] = i - idx;
        }
        return;
    }
    // The first row with n valid values up to and including itself. It is kept in 64 bits because
    // n may be far larger than an int.
    const long long first = b + n - 1;
    c.output.m_nBegin = ClampInt(first);
    for (long long i = first; i < c.nRows; ++i) {
        // The search starts from the current row and then runs from the oldest row on. A tie with
        // the current row therefore gives 0, while a tie between older rows goes to the oldest:
        // for n = 3, the values 5, 3, 5 give 0 and 5, 5, 3 give 2 when looking for the highest.
        double ext = x[i];
        long long idx = i;
        for (long long j = i - n + 1; j <= i; ++j) {
            if (better(x[j], ext)) {
                ext = x[j];
                idx = j;
            }
        }
        o[i] = static_cast<double>(i - idx);
    }
}

// Fits a least-squares line to the n rows ending at row i, with n read anew at each row, and
// yields its slope or its height at row i. The values 2, 4, 9 at rows 0 to 2 with n = 3 have means
// 1 and 5, sxy = 7 and sxx = 2, so the slope is 3.5 and the fitted value 5 - 3.5 + 7 = 8.5.
void Regression(ExtFuncContext& c, bool bSlope) {
    const int s = std::max(B(c, 0), B(c, 1));
    const double* x = A(c, 0);
    const double* nArg = A(c, 1);
    double* o = Out(c);
    c.output.m_nBegin = c.nRows;
    for (int i = s; i < c.nRows; ++i) {
        const double n = nArg[i];
        // The negated test also catches a missing n, for which every comparison is false. The
        // second test keeps the window from reaching before s.
        if (!(n > 0) || n > i - s + 1)
            continue; // the window does not fit: no value
        // The begin is the first row that got a value. Later rows can still hold the no-value
        // marker, because n may grow from row to row.
        if (c.output.m_nBegin == c.nRows)
            c.output.m_nBegin = i;
        double sumX = 0, sumY = 0;
        int k = 0;
        for (; k < n; ++k) {
            sumX += i - k;
            sumY += x[i - k];
        }
        const double meanX = sumX / n;
        const double meanY = sumY / n;
        double sxy = 0, sxx = 0;
        for (int j = 0; j < k; ++j) {
            sxy += (x[i - j] - meanY) * ((i - j) - meanX);
            sxx += ((i - j) - meanX) * ((i - j) - meanX);
        }
        const double slope = sxy / sxx; // one bar: no slope (the no-value marker)
        o[i] = bSlope ? slope : meanY - slope * meanX + slope * i;
    }
}

// Yields 1 where the series has gone without a step in the wrong direction for at least n rows. An
// unchanged value counts as holding in both directions. With n = 2 the values 1, 2, 3 give 0, 0,
// 1.
void Upward(ExtFuncContext& c, bool bUp) {
    const int s = std::max(B(c, 0), B(c, 1));
    const double* x = A(c, 0);
    const double* n = A(c, 1);
    double* o = Out(c);
    o[s] = 0.0;
    // The first row has no predecessor to compare with, so it is treated as a break and the run is
    // counted from there.
    int lastBreak = s;
    for (int i = s + 1; i < c.nRows; ++i) {
        o[i] = 0.0;
        const bool bHolds = bUp ? x[i] >= x[i - 1] : x[i - 1] >= x[i];
        if (bHolds) {
            if (n[i] <= i - lastBreak)
                o[i] = 1.0;
        } else {
            lastBreak = i;
        }
    }
    c.output.m_nBegin = s;
}

// slowupcross(n, a, b), slowdowncross(n, a, b), longcross(a, b, n).
void SlowCross(ExtFuncContext& c, int nIndex) {
    // Yields 1 on a row where the lines touch or have crossed after at least n rows without that.
    // Equality counts as a touch.
    const int s = std::max({B(c, 0), B(c, 1), B(c, 2)});
    const bool bLong = nIndex == EXT_LONGCROSS;
    const double* n = A(c, bLong ? 2 : 0);
    const double* a = A(c, bLong ? 0 : 1);
    const double* b = A(c, bLong ? 1 : 2);
    double* o = Out(c);
    // Acts as a touch just before the first row, so the untouched rows are counted from s. With s
    // = 0, n = 3 and the first touch at row 3, the count is 3 - (-1) - 1 = 3 and the row gets 1; a
    // touch at row 4 then counts 0 and gets 0.
    int lastTouch = s - 1;
    for (int i = s; i < c.nRows; ++i) {
        o[i] = 0.0;
        const bool bTouch = nIndex == EXT_SLOWDOWNCROSS ? b[i] >= a[i] : a[i] >= b[i];
        if (bTouch) {
            if (n[i] <= i - lastTouch - 1)
                o[i] = 1.0;
            lastTouch = i;
        }
    }
    c.output.m_nBegin = s;
}

// Looks up the value of the third argument at a given date and time and spreads it over the rows
// from s on, so the result is a constant series.
void ValueDay(ExtFuncContext& c) {
    const int s = std::max({B(c, 0), B(c, 1), B(c, 2)});
    c.output.m_nBegin = s;
    if (!c.pRows)
        return; // no bar times: not computed
    const double* x = A(c, 2);
    const bool bDateOnly = (c.nPeriod >= PERIOD_DAY && c.nPeriod <= PERIOD_YEAR) || c.nPeriod == PERIOD_NDAYS;
    const double a0 = At(c, 0);
    const double a1 = At(c, 1);
    double targetDate = a0;
    double targetTime = a1;
    // A first argument too small for a full date is read as year and month, with the second
    // holding day, hour and minute: 202403 and 150930 become the date 20240315 and the time 930.
    if (a0 < 19700101) {
        targetDate = a0 * 100 + IntPart64(a1 / 10000);
        targetTime = static_cast<double>(IntPart64(a1) % 10000);
    }
    float candidate = 0.0f;
    for (int i = s; i < c.nRows; ++i) {
        // Set before the test, so when no row matches, the last row's value is what remains.
        candidate = static_cast<float>(x[i]);
        FormulaTimeParts parts;
        DecomposeFormulaTime(c.pRows[i].m_dwTime, parts);
        const double date = parts.nYear * 10000.0 + parts.nMonth * 100 + parts.nDay;
        const double time = parts.nHour * 100.0 + parts.nMinute;
        if (date >= targetDate && (bDateOnly || time >= targetTime))
            break;
    }
    Out(c, s, candidate);
}

// Recursive series: while the switch sw is positive, a row is factor times the previous result
// plus add; otherwise the previous result is carried on unchanged.
void SelfAdd(ExtFuncContext& c) {
    const int s = std::max({B(c, 0), B(c, 1), B(c, 2)});
    const double* add = A(c, 0);
    const double* factor = A(c, 1);
    const double* sw = A(c, 2);
    double* o = Out(c);
    // The series starts from a base of 100. With factor 0.5, add 10 and a switch of 1 the first
    // row is 60 and the next 0.5 * 60 + 10 = 40; a first switch of 2 or not above 0 leaves the
    // base itself.
    o[s] = (sw[s] == 2 || sw[s] <= 0) ? 100.0 : factor[s] * 100 + add[s];
    for (int i = s + 1; i < c.nRows; ++i)
        o[i] = sw[i] > 0 ? factor[i] * o[i - 1] + add[i] : o[i - 1];
    c.output.m_nBegin = s;
}

template <typename F> void Unary(ExtFuncContext& c, F f) {
    const double* x = A(c, 0);
    double* o = Out(c);
    for (int i = B(c, 0); i < c.nRows; ++i)
        o[i] = f(x[i]);
    c.output.m_nBegin = B(c, 0);
}

// Writes each row's value over itself and the k rows before it. Later rows overwrite earlier ones,
// so with n = 2 throughout, a slot ends up with the value from two rows ahead, as far as such a
// row exists.
void BackSet2(ExtFuncContext& c) {
    const double* x = A(c, 0);
    const double* n = A(c, 1);
    // The largest n of the series sets the first row, so i - k cannot fall before the arguments'
    // valid rows. One very large n therefore moves the begin past the last row and the call is
    // refused.
    long long guard = 0;
    for (int j = B(c, 1); j < c.nRows; ++j)
        guard = std::max(guard, IntPart64(n[j]));
    const long long first = static_cast<long long>(std::max(B(c, 0), B(c, 1))) + 1 + guard;
    c.output.m_nBegin = ClampInt(first);
    double* o = Out(c);
    for (long long i = first; i < c.nRows; ++i) {
        const long long k = std::max(0LL, IntPart64(n[i]));
        for (long long j = i - k; j <= i; ++j)
            o[j] = x[i];
    }
}

// Follows closing prices as blocks between two levels: t, the level reached in the current
// direction, and u, the level whose crossing turns it. The argument, read once at row s, picks
// which of the four values of each block is returned.
void TowerValue(ExtFuncContext& c) {
    const int s = std::max(0, B(c, 0) + 1);
    // An early return leaves this begin in place, and the tail refuses it.
    c.output.m_nBegin = -1;
    if (s >= c.nRows || !c.pRows)
        return;
    const long long q = IntPart64(A(c, 0)[s]);
    if (q < 1 || q > 4)
        return;
    // The row before s supplies the first block, which is why s is one past the argument's begin.
    float t = c.pRows[s - 1].m_fClose;
    float u = c.pRows[s - 1].m_fOpen;
    double* o = Out(c);
    for (int i = s; i < c.nRows; ++i) {
        const float cl = c.pRows[i].m_fClose;
        float f[4];
        float nt, nu;
        // t at or above u means a rising block. From t = 10 and u = 8, a close of 11 extends it (t
        // = 11, u = 10); a close of 9 keeps t and raises the turning level to 9; a close of 7
        // turns it (t = 7, u = 10), so the next row takes the falling branch. The fourth value is
        // 1 for rising, 2 for falling and 3 for a turn.
        if (t >= u) {
            if (cl >= t) {
                f[0] = cl, f[1] = t, f[2] = cl, f[3] = 1, nt = cl, nu = t;
            } else if (cl >= u) {
                f[0] = cl, f[1] = t, f[2] = cl, f[3] = 1, nt = t, nu = cl;
            } else {
                f[0] = t, f[1] = cl, f[2] = u, f[3] = 3, nt = cl, nu = t;
            }
        } else {
            if (cl <= t) {
                f[0] = t, f[1] = cl, f[2] = cl, f[3] = 2, nt = cl, nu = t;
            } else if (cl <= u) {
                f[0] = cl, f[1] = t, f[2] = t, f[3] = 2, nt = t, nu = cl;
            } else {
                f[0] = cl, f[1] = t, f[2] = u, f[3] = 3, nt = cl, nu = t;
            }
        }
        t = nt;
        u = nu;
        o[i] = f[q - 1];
    }
    c.output.m_nBegin = s;
}

// Takes one value at n rows from the last or the first row and repeats it from b0 on. With 100
// rows and n = 5 that is row 94 or row 5.
void RefEdge(ExtFuncContext& c, bool bLast) {
    const int b0 = B(c, 0);
    c.output.m_nBegin = b0;
    if (B(c, 1) >= c.nRows)
        return;
    const long long n = std::clamp<long long>(IntPart64(At(c, 1)), 0, c.nRows - 1);
    // The position is raised to b0 where needed, since slots before it hold no valid value.
    const long long at = bLast ? std::max<long long>(c.nRows - n - 1, b0) : std::max<long long>(n, b0);
    Out(c, b0, A(c, 0)[at]);
}

// Weighted quantile: finds the smallest value at which the weights, added up in ascending order of
// value, reach the given share of their total. The values 10, 12, 15 with weights 1, 2, 1 and a
// share of 0.5 have a target of 2; the sums are 1, then 3, so the result is 12.
void ValueAverage(ExtFuncContext& c) {
    const int s = std::max({B(c, 0), B(c, 1), B(c, 2)});
    const double* x = A(c, 0);
    const double* w = A(c, 1);
    double total = 0;
    // Value and weight are sorted as pairs in a copy, which keeps them together and leaves the
    // argument series in row order.
    std::vector<std::pair<double, double>> pairs;
    pairs.reserve(static_cast<std::size_t>(c.nRows - s));
    for (int j = s; j < c.nRows; ++j) {
        total += w[j];
        pairs.emplace_back(x[j], w[j]);
    }
    // The share is read at row s only; one result stands for the whole range.
    const double target = A(c, 2)[s] * total;
    std::stable_sort(
        pairs.begin(), pairs.end(),
        [](const std::pair<double, double>& l, const std::pair<double, double>& r) { return l.first < r.first; });
    double sum = 0;
    for (const auto& [value, weight] : pairs) {
        sum += weight;
        if (sum >= target) {
            Out(c, s, value);
            c.output.m_nBegin = s;
            return;
        }
    }
    // The target is never reached: not computed, the slots keep the no-value marker.
}

// Both limits are inclusive. For 5 with the limits 8 and 3, between gives 1 because it accepts
// either order, and range gives 0. A missing value fails the comparisons and gives 0.
void Between(ExtFuncContext& c, bool bEitherOrder) {
    const int s = std::max({B(c, 0), B(c, 1), B(c, 2)});
    const double* a = A(c, 0);
    const double* lo = A(c, 1);
    const double* hi = A(c, 2);
    double* o = Out(c);
    for (int i = s; i < c.nRows; ++i) {
        const bool bIn = (lo[i] <= a[i] && a[i] <= hi[i]) || (bEitherOrder && hi[i] <= a[i] && a[i] <= lo[i]);
        o[i] = bIn ? 1.0 : 0.0;
    }
    c.output.m_nBegin = s;
}

// Passes the series through, but after a signal sets the next n rows to 0. Signals in that stretch
// are dropped and do not extend it: with n = 3 a signal at row 2 clears rows 3 to 5, and row 6 is
// examined again.
void Filter(ExtFuncContext& c) {
    const int s = std::max(B(c, 0), B(c, 1));
    const double* x = A(c, 0);
    const double* nArg = A(c, 1);
    double* o = Out(c);
    c.output.m_nBegin = s;
    for (int i = s; i < c.nRows; ++i) {
        o[i] = x[i];
        if (!IsSignal(x[i]))
            continue;
        const double n = nArg[i];
        if (n >= 1) {
            const long long last = std::min<long long>(c.nRows - 1, i + IntPart64(n));
            for (long long j = i + 1; j <= last; ++j)
                o[j] = 0.0;
            // The loop's own increment then moves to the first row after the cleared stretch.
            i = static_cast<int>(last);
        } else if (n == 0) {
            for (int j = i + 1; j < c.nRows; ++j)
                o[j] = 0.0;
            return;
        }
    }
}

// Packs three components into one number with the first in the lowest byte: 255, 128, 0 gives 255
// + 256 * 128 = 33023. Only the low eight bits of each count, so 300 acts as 44.
void Rgb(ExtFuncContext& c) {
    const int s = std::max({B(c, 0), B(c, 1), B(c, 2)});
    double* o = Out(c);
    for (int i = s; i < c.nRows; ++i) {
        const long long r = IntPart64(A(c, 0)[i]) & 0xFF;
        const long long g = IntPart64(A(c, 1)[i]) & 0xFF;
        const long long b = IntPart64(A(c, 2)[i]) & 0xFF;
        o[i] = static_cast<double>(r + 256 * g + 65536 * b);
    }
    c.output.m_nBegin = s;
}

} // namespace

namespace formula_ext {

// The range is limited before the cast because converting an out-of-range double to an integer is
// undefined, and NaN is handled first because clamp would let it through. The limit also leaves
// ample room to add row numbers in 64 bits.
long long IntPart64(double v) {
    if (std::isnan(v))
        return 0;
    constexpr double kLimit = 1e15;
    return static_cast<long long>(std::clamp(v, -kLimit, kLimit));
}

// A begin too large for an int stays past the last row and is refused, where a plain cast could
// wrap it into the valid range.
int ClampInt(long long v) {
    return static_cast<int>(std::clamp(v, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

void Out(ExtFuncContext& c, int from, double v) {
    c.output.Fill(from, c.nRows - 1, v);
}

} // namespace formula_ext

// Returns 0 when the first argument reads as year and month from 198001 to 203701 and the second
// as day, hour and minute, and -1 otherwise. 150930 splits into day 15, hour 9 and minute 30.
int ExtFuncContext::CheckDateTimeArgs() const {
    if (!args[0].m_pValues || !args[1].m_pValues)
        return -1;
    const double ym = std::round(args[0].m_pValues[args[0].m_nBegin]);
    if (!(ym >= 198001 && ym <= 198001 + 5700))
        return -1;
    const long long dhm = IntPart64(args[1].m_pValues[args[1].m_nBegin]);
    if (dhm < 0)
        return -1;
    const long long day = dhm / 10000;
    const long long hour = dhm / 100 % 100;
    const long long minute = dhm % 100;
    return day <= 31 && hour <= 24 && minute <= 59 ? 0 : -1;
}

// Checks the arguments, runs the body chosen by nIndex and judges the result by the begin it left:
// bodies return nothing and signal failure by a begin outside the rows.
int CFormularComputeParent::ExtendedFunctions(ExtFuncContext* pContext, int nIndex) {
    ExtFuncContext& c = *pContext;
    if (c.nRows <= 0)
        return EXT_RESULT_REFUSED;
    int count = 0;
    if (!FindArgCount(FT_EXT_FIRST + nIndex, count))
        count = 0;
    int present = 0;
    // Counting stops at the first argument without a large enough buffer, so present is an
    // unbroken run from argument 0. A buffer with an invalid range refuses the call at once.
    for (int k = 0; k < std::min(count, FORMULA_EXT_ARGS); ++k) {
        const ARRAY_BE& arg = c.args[k];
        if (!arg.m_pValues || arg.GetCapacity() < c.nRows)
            break;
        if (arg.m_nBegin < 0 || arg.m_nBegin > arg.m_nEnd)
            return EXT_RESULT_REFUSED;
        ++present;
    }
    ARRAY_BE& out = c.output;
    if (present < RequiredArgs(nIndex, count) || !out.m_pValues || out.GetCapacity() < c.nRows) {
        out.m_nBegin = c.nRows; // arguments missing: refused by the tail
    } else {
        for (int k = 0; k < present; ++k) // an argument valid past the last row is never read there
            if (c.args[k].m_nBegin >= c.nRows) {
                out.m_nBegin = c.nRows;
                out.m_nEnd = c.nRows - 1;
                return EXT_RESULT_REFUSED;
            }
        switch (nIndex) {
        case EXT_BEELINE:
        case EXT_RADIAL:
        case EXT_WIREBAR:
            BeeLine(c, nIndex);
            break;
        case EXT_BACKSET:
            BackSet(c);
            break;
        case EXT_BARSCOUNT:
            BarsCount(c);
            break;
        case EXT_BARSLAST:
            BarsLast(c);
            break;
        case EXT_BARSSINCE:
            BarsSince(c);
            break;
        case EXT_DMA:
            Dma(c);
            break;
        case EXT_HHVBARS:
        case EXT_LLVBARS:
            ExtremeBars(c, nIndex == EXT_HHVBARS);
            break;
        case EXT_PEAK2:
        case EXT_PEAKBARS2:
        case EXT_TROUGH2:
        case EXT_TROUGHBARS2:
            PeakTrough(c, nIndex == EXT_PEAK2 || nIndex == EXT_PEAKBARS2,
                       nIndex == EXT_PEAKBARS2 || nIndex == EXT_TROUGHBARS2);
            break;
        case EXT_PEAK:
        case EXT_PEAKBARS:
        case EXT_TROUGH:
        case EXT_TROUGHBARS:
            // Both peak and trough families end in PeakTrough; this one first calls
            // LoadPriceColumn.
            c.LoadPriceColumn();
            PeakTrough(c, nIndex == EXT_PEAK || nIndex == EXT_PEAKBARS,
                       nIndex == EXT_PEAKBARS || nIndex == EXT_TROUGHBARS);
            break;
        case EXT_FORCAST:
        case EXT_SLOPE:
            Regression(c, nIndex == EXT_SLOPE);
            break;
        case EXT_UPWARD:
        case EXT_DOWNWARD:
            Upward(c, nIndex == EXT_UPWARD);
            break;
        case EXT_SLOWUPCROSS:
        case EXT_SLOWDOWNCROSS:
        case EXT_LONGCROSS:
            SlowCross(c, nIndex);
            break;
        case EXT_VALUEDAY:
            ValueDay(c);
            break;
        case EXT_SELFADD:
            SelfAdd(c);
            break;
        case EXT_SIN:
            Unary(c, [](double v) { return std::sin(v); });
            break;
        case EXT_COS:
            Unary(c, [](double v) { return std::cos(v); });
            break;
        case EXT_TAN:
            Unary(c, [](double v) { return std::tan(v); });
            break;
        case EXT_ATAN:
            Unary(c, [](double v) { return std::atan(v); });
            break;
        case EXT_ASIN:
        case EXT_ACOS: {
            const bool bSin = nIndex == EXT_ASIN;
            Unary(c, [bSin](double v) {
                // The input is limited to the domain of both functions, so a value just outside it
                // through rounding, such as 1.0000001, gives the edge result and not NaN.
                const float x = std::clamp(static_cast<float>(v), -1.0f, 1.0f);
                return static_cast<double>(static_cast<float>(bSin ? std::asin(x) : std::acos(x)));
            });
            break;
        }
        case EXT_BACKSET2:
            BackSet2(c);
            break;
        case EXT_TOWERVALUE:
            TowerValue(c);
            break;
        case EXT_INTPART:
            Unary(c, [](double v) { return std::trunc(v); });
            break;
        case EXT_CEILING:
            // Truncation goes toward zero, so only positive fractions need the step up: 2.5
            // becomes 3, while -2.5 is already right at -2.
            Unary(c, [](double v) {
                const double t = std::trunc(v);
                return t < v ? t + 1 : t;
            });
            break;
        case EXT_FLOOR:
            // The mirror case: -2.5 truncates to -2, which lies above it, and is stepped down to
            // -3.
            Unary(c, [](double v) {
                const double t = std::trunc(v);
                return t > v ? t - 1 : t;
            });
            break;
        case EXT_REFLAST:
        case EXT_REFBEGIN:
            RefEdge(c, nIndex == EXT_REFLAST);
            break;
        case EXT_VALUEAVERAGE:
            ValueAverage(c);
            break;
        case EXT_ZIG:
            Zig(c);
            break;
        case EXT_DRAWICON:
        case EXT_DRAWTEXT:
            DrawIconText(c, nIndex == EXT_DRAWTEXT);
            break;
        case EXT_DRAWLINE:
            DrawLine(c);
            break;
        case EXT_POLYLINE:
            PolyLine(c);
            break;
        case EXT_STICKLINE:
            StickLine(c);
            break;
        case EXT_PARTLINE:
            PartLine(c, present);
            break;
        case EXT_POLYLINEVALUE:
            PolyLineValue(c, false);
            break;
        case EXT_POLYLINETIME:
            PolyLineValue(c, true);
            break;
        case EXT_DEPLOYREF:
        case EXT_DEPLOYSUM:
        case EXT_DEPLOYWIN:
            // The three codes are consecutive, so the difference is the 0, 1 or 2 that Deploy
            // expects.
            Deploy(c, nIndex - EXT_DEPLOYREF);
            break;
        case EXT_BETWEEN:
        case EXT_RANGE:
            Between(c, nIndex == EXT_BETWEEN);
            break;
        case EXT_FILTER:
            Filter(c);
            break;
        case EXT_RGB:
            Rgb(c);
            break;
        case EXT_SIN2:
            ExtraFunction(pContext, nIndex);
            break;
        default:
            // zig2, floatpercent, floattype, floatcommerce, floatcommercetype, winner, cost, extdata and
            // SetLineWidth have no body: the series covers every row and holds the no-value marker.
            break;
        }
    }
    // The end is set here for the bodies, which choose only where their output begins.
    out.m_nEnd = c.nRows - 1;
    if (out.m_nBegin < 0 || out.m_nBegin > out.m_nEnd)
        return EXT_RESULT_REFUSED;
    return 0;
}
