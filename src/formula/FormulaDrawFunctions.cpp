// The zigzag family (zig, peak, trough and their bar counts) and the functions that leave drawing data for the
// chart painters (icons, texts, segments, polylines, sticks, coloured part lines, distribution boxes), with the
// two step functions polylinevalue and polylinetime.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "formula/FormulaExtSupport.h"
#include "marketdata/KLineData.h"

namespace formula_ext {

namespace {

// Points keep the order in which they are added; the callers walk the bars upwards, so a painter
// can read them from left to right.
void AddPoint(ExtFuncContext& c, int i, double v) {
    c.output.m_arrLoose.push_back(LooseValue{i, v});
}

float PriceOf(const BarRow& row, long long type) {
    switch (type) {
    case 0:
        return row.m_fOpen;
    case 1:
        return row.m_fHigh;
    case 2:
        return row.m_fLow;
    default:
        return row.m_fClose;
    }
}

// Straight line from (x0, y0) to (x1, y1) over the bars strictly between them, in single precision.
void Interpolate(double* o, int x0, float y0, int x1, float y1) {
    // The end points are not written; callers set them. From (2, 10) to (6, 18), bars 3, 4 and 5
    // get 12, 14 and 16. When the ends coincide or are neighbours the loop does not run, so there
    // is no division by zero.
    for (int k = x0 + 1; k < x1; ++k)
        o[k] = static_cast<float>(y0 + static_cast<float>(k - x0) * (y1 - y0) / static_cast<float>(x1 - x0));
}

} // namespace

// Turns the turning points from BuildValueFoots into a step series: each bar shows the m-th latest
// peak or trough before it, as its price or, with bBars, as the number of bars since it.
void PeakTrough(ExtFuncContext& c, bool bPeak, bool bBars) {
    std::vector<ValueFoot> foots;
    c.BuildValueFoots(foots);
    const long long m = IntPart64(At(c, 2));
    if (foots.empty() || m < 1 || c.output.m_nBegin < 0 || c.output.m_nBegin > c.nRows - 1)
        return; // not computed: the slots keep the no-value marker
    std::vector<ValueFoot> sel;
    for (std::size_t k = 0; k + 1 < foots.size(); ++k) {
        // The feet run in bar order, so comparing each with its successor is enough to tell a peak
        // from a trough. The strict comparison also skips the first foot when BuildValueFoots
        // lists the starting bar twice.
        const bool bTake = bPeak ? foots[k].fValue > foots[k + 1].fValue : foots[k].fValue < foots[k + 1].fValue;
        if (bTake)
            sel.push_back(foots[k]);
    }
    // The last foot closes the final span; without it the bars after the last selected turn would
    // get no value. It counts towards n as well.
    if (sel.empty() || foots.back().nIndex > sel.back().nIndex)
        sel.push_back(foots.back());
    const long long n = static_cast<long long>(sel.size());
    if (n < m)
        return;
    // With selected feet at bars 3, 8 and 15 and m = 2, the result begins at bar 9. Bars 9 to 15
    // refer to the foot at bar 3, so they get its price, or the distances 6 to 12.
    c.output.m_nBegin = sel[static_cast<std::size_t>(m - 1)].nIndex + 1;
    double* o = Out(c);
    for (long long k = m - 1; k <= n - 2; ++k) {
        const ValueFoot& ref = sel[static_cast<std::size_t>(k - m + 1)];
        const int from = sel[static_cast<std::size_t>(k)].nIndex;
        const int to = sel[static_cast<std::size_t>(k + 1)].nIndex;
        for (int i = from + 1; i <= to && i < c.nRows; ++i)
            o[i] = bBars ? static_cast<double>(i - ref.nIndex) : static_cast<double>(ref.fValue);
    }
}

// Walks the prices as a two-state machine. While rising, pv and pi hold the highest price so far
// and qv and qi the lowest since then; while falling the roles are mirrored. A reversal of at
// least the percentage confirms the held extreme as a pivot, and a straight line joins it to the
// previous one.
void Zig(ExtFuncContext& c) {
    const int s = std::max(B(c, 0), B(c, 1));
    c.output.m_nBegin = s;
    const int r = c.nRows;
    if (s >= r - 1 || !c.pRows)
        return;
    const double* type = A(c, 0);
    const double* pct = A(c, 1);
    double* o = Out(c);
    long long t = IntPart64(type[s]);
    if (t < 0 || t > 3)
        t = 3; // a price type outside 0-3 at the start reads the close
    // Keeps state between calls: an invalid price type at a bar reuses the last valid one, so the
    // bars must be read in ascending order.
    auto price = [&](int j) {
        const long long tj = IntPart64(type[j]);
        if (tj >= 0 && tj <= 3)
            t = tj;
        return PriceOf(c.pRows[j], t);
    };
    float a = price(s);
    int anchor = s;
    o[s] = a;
    bool bRising = true;
    float pv = a, qv = a;
    int pi = s, qi = s;
    float v = a;
    // The line is drawn from the old anchor, so anchor and a may move only after Interpolate has
    // run.
    auto confirm = [&](int idx, float value) {
        o[idx] = value;
        Interpolate(o, anchor, a, idx, value);
        anchor = idx;
        a = value;
    };
    for (int j = s + 1; j <= r - 2; ++j) {
        v = price(j);
        const double n = pct[j];
        if (bRising) {
            if (v > pv) {
                // A new high also restarts the low candidate, so that a trough is searched only
                // after the peak.
                pv = v, pi = j, qv = v, qi = j;
            } else if (v < qv) {
                qi = j;
                // Only a new low since the peak can confirm it. With a percentage of 10 and a peak
                // of 100, a price of 95 merely moves the low, while 89 is an 11% drop and confirms
                // the peak. If prices fall from the start, the first pivot confirmed is the
                // starting bar itself.
                if ((pv - v) / pv * 100 >= n) {
                    confirm(pi, pv);
                    bRising = false;
                }
                // Runs after a confirmation too, so the reversal bar becomes the first trough
                // candidate of the falling leg.
                qv = v;
            }
        } else {
            if (v < qv) {
                // The mirror of the rising case: a new low restarts the high candidate, and the
                // rise is measured against the trough.
                qv = v, qi = j, pv = v, pi = j;
            } else if (v > pv) {
                pi = j;
                if ((v - qv) / qv * 100 >= n) {
                    confirm(qi, qv);
                    bRising = true;
                }
                pv = v;
            }
        }
    }
    // The pending candidate, then the last price read at the second-to-last row.
    const int candidate = bRising ? pi : qi;
    if (candidate != anchor)
        confirm(candidate, bRising ? pv : qv);
    o[r - 2] = v;
    // When the candidate is already the second-to-last row, there are no bars between the two and
    // nothing more is written.
    Interpolate(o, candidate, static_cast<float>(o[candidate]), r - 2, v);
    // The last row holds no zigzag value: it keeps the no-value marker.
}

void DrawIconText(ExtFuncContext& c, bool bText) {
    const int start = std::max({B(c, 0), B(c, 1), B(c, 2)});
    // The name carries what is to be drawn: the text itself, or the icon argument at the first bar
    // written as a decimal number.
    if (bText)
        c.output.m_strName = c.args[2].m_strName;
    else
        c.output.m_strName.Format(
            u"%d", static_cast<int>(std::clamp<long long>(IntPart64(A(c, 2)[start]), INT32_MIN, INT32_MAX)));
    const double* cond = A(c, 0);
    const double* price = A(c, 1);
    double* o = Out(c);
    for (int i = start; i < c.nRows; ++i) {
        o[i] = price[i];
        // Every bar gets its price as a value, but only bars with a condition above zero become
        // points. A no-value condition fails the comparison.
        if (cond[i] > 0)
            AddPoint(c, i, price[i]);
    }
    c.output.m_nKind = bText ? SERIES_KIND_TEXTS : SERIES_KIND_ICONS;
    c.output.m_nBegin = start;
}

void DrawLine(ExtFuncContext& c) {
    const int start = std::max({B(c, 0), B(c, 1), B(c, 2), B(c, 3), B(c, 4)});
    c.output.m_strName.Format(u"%d", ClampInt(IntPart64(A(c, 4)[start])));
    const double* cond1 = A(c, 0);
    const double* price1 = A(c, 1);
    const double* cond2 = A(c, 2);
    const double* price2 = A(c, 3);
    double* o = Out(c);
    bool bOpen = false;
    for (int i = start; i < c.nRows; ++i) {
        o[i] = std::max(price1[i], price2[i]);
        // Points are stored in pairs, start then end. While a segment is open further start
        // signals are ignored, and an end signal counts only on a later bar: starts at bars 2 and
        // 4 with ends at 2 and 6 give one segment from 2 to 6. A start without an end stays as a
        // single last point.
        if (!bOpen) {
            if (cond1[i] > 0) {
                AddPoint(c, i, price1[i]);
                bOpen = true;
            }
        } else if (cond2[i] > 0) {
            AddPoint(c, i, price2[i]);
            bOpen = false;
        }
    }
    c.output.m_nKind = SERIES_KIND_SEGMENTS;
    c.output.m_nBegin = start;
}

void PolyLine(ExtFuncContext& c) {
    const int start = std::max(B(c, 0), B(c, 1));
    const double* cond = A(c, 0);
    const double* price = A(c, 1);
    double* o = Out(c);
    for (int i = start; i < c.nRows; ++i) {
        o[i] = price[i];
        // Only the flagged bars become corner points of the polyline; the value slots still hold
        // the price at every bar.
        if (cond[i] > 0)
            AddPoint(c, i, price[i]);
    }
    c.output.m_nKind = SERIES_KIND_POLYLINE;
    c.output.m_nBegin = start;
}

void StickLine(ExtFuncContext& c) {
    const int start = std::max({B(c, 0), B(c, 1), B(c, 2), B(c, 3), B(c, 4)});
    // Only the last decimal digit counts, so 11 and 1 mean the same style. A nonzero digit sets
    // the hollow flag below.
    const long long style = IntPart64(A(c, 4)[start]) % 10;
    // Width and style at the first bar travel in the name: 0.8 and 1 give "0.80 1".
    c.output.m_strName.Format(u"%.2f %d", static_cast<double>(static_cast<float>(A(c, 3)[start])),
                              static_cast<int>(style));
    const double* cond = A(c, 0);
    const double* price1 = A(c, 1);
    const double* price2 = A(c, 2);
    const double* width = A(c, 3);
    double* o = Out(c);
    // One width per bar up to the second price's end, each a single-precision value in a 4-byte entry.
    std::vector<std::int32_t>& widths = c.output.m_arrAux1;
    // Indexed by bar, so the entries before start stay 0. ARRAY_BE::AssignAttributes relies on
    // this indexing when it cuts the list at the range end.
    widths.assign(static_cast<std::size_t>(c.args[2].m_nEnd) + 1, 0);
    for (int i = start; i < c.nRows; ++i) {
        o[i] = price2[i];
        if (static_cast<std::size_t>(i) < widths.size())
            widths[static_cast<std::size_t>(i)] = std::bit_cast<std::int32_t>(static_cast<float>(width[i]));
        if (cond[i] > 0)
            AddPoint(c, i, price1[i]);
    }
    c.output.m_nKind = SERIES_KIND_STICKS;
    c.output.m_nWord1 = style != 0 ? 1 : 0;
    c.output.m_nBegin = start;
}

void PartLine(ExtFuncContext& c, int nArgs) {
    int start = 0;
    // All arguments count here, even a trailing condition that has no colour.
    for (int k = 0; k < nArgs; ++k)
        start = std::max(start, B(c, k));
    const double* price = A(c, 0);
    double* o = Out(c);
    // The colour of the segment ending at each bar, up to the price's end.
    std::vector<std::int32_t>& colours = c.output.m_arrAux2;
    colours.assign(static_cast<std::size_t>(c.args[0].m_nEnd) + 1, 0);
    const int pairs = (nArgs - 1) / 2; // a condition without its colour is ignored
    // The first bar has no predecessor, so it gets a value but can end no segment.
    if (start < c.nRows)
        o[start] = price[start];
    for (int i = start + 1; i < c.nRows; ++i) {
        o[i] = price[i];
        // Pair k has its condition in argument 2k + 1 and its colour in 2k + 2. The first pair
        // that signals wins, so earlier pairs take precedence.
        for (int k = 0; k < pairs; ++k) {
            if (!IsSignal(A(c, 2 * k + 1)[i]))
                continue;
            // Each coloured segment brings both its ends, so signals at bars 5 and 6 store the
            // points 4, 5, 5, 6.
            AddPoint(c, i - 1, price[i - 1]);
            AddPoint(c, i, price[i]);
            if (static_cast<std::size_t>(i) < colours.size())
                colours[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(
                    std::clamp<long long>(IntPart64(A(c, 2 * k + 2)[i]), INT32_MIN, INT32_MAX));
            break;
        }
    }
    c.output.m_nKind = SERIES_KIND_PARTLINE;
    c.output.m_nBegin = start;
}

// From the bar after the n-th signal on, a bar shows either x at the latest earlier signal or,
// with bTime, the distance to the n-th latest earlier signal. A signal bar still shows the old
// state; the new one applies from the next bar.
void PolyLineValue(ExtFuncContext& c, bool bTime) {
    const int a = std::max({B(c, 0), B(c, 1), B(c, 2)});
    const long long n = IntPart64(A(c, 2)[a]);
    if (n <= 0)
        return;
    const double* cond = A(c, 0);
    const double* x = A(c, 1);
    double* o = Out(c);
    double held = 0.0;
    long long counter = 0;
    long long seen = 0;
    int nth = -1; // the bar of the n-th signal
    std::vector<int> signals;
    for (int i = a; i < c.nRows; ++i) {
        o[i] = x[i];
        if (bTime)
            ++counter;
        const bool bSignal = cond[i] > 0;
        if (bSignal) {
            if (bTime)
                signals.push_back(i);
            // seen stops at n. Signals before the n-th are skipped here, and from the n-th on
            // every signal passes.
            if (seen < n && ++seen < n)
                continue;
            if (nth < 0)
                nth = i;
            if (bTime) {
                o[i] = static_cast<double>(counter);
                // Restarts the count from the n-th latest signal, this one included. For n = 2 and
                // signals at 5, 9 and 12, the counter becomes 4 at bar 9, bar 12 shows 7, and the
                // counter then becomes 3.
                counter = i - signals[signals.size() - static_cast<std::size_t>(n)];
            } else {
                o[i] = held;
                held = x[i];
            }
        } else if (nth >= 0) {
            o[i] = bTime ? static_cast<double>(counter) : held;
        }
    }
    // Before the bar after the n-th signal nothing is computed; with fewer than n signals nothing at all.
    if (nth < 0) {
        Out(c, 0, FORMULA_NO_VALUE);
        return;
    }
    // Also clears the n-th signal's own bar, which was written before there was an earlier state
    // to show.
    c.output.Fill(0, nth, FORMULA_NO_VALUE);
    c.output.m_nBegin = nth + 1;
}

void Deploy(ExtFuncContext& c, int nWhich) {
    // The reference bar of the distribution functions is always bar 0.
    constexpr int kReference = 0;
    const int nArgs = nWhich == 1 ? 2 : 4;
    int big = 0;
    for (int k = 0; k < nArgs; ++k)
        big = std::max(big, B(c, k));
    // The period is the fourth argument for deployref and the second for the other two, read at
    // the first bar where all the arguments are valid.
    const long long period = IntPart64(A(c, nWhich == 0 ? 3 : 1)[big]);
    if (period < 0 || !c.pRows || kReference < big + period || kReference >= c.nRows)
        return;
    long long first = kReference, last = kReference;
    if (nWhich == 0) { // deployref: the bar a period before the reference bar
        first = last = kReference - period;
    } else {
        if (nWhich == 2) // deploywin: a window ending the fourth argument's value before the reference bar
            last = kReference - IntPart64(A(c, 3)[big]);
        first = period < 1 ? last : last - period + 1;
    }
    first = std::max(first, 0LL);
    if (last < first || last >= c.nRows)
        return;
    // Box layout: slot 0 the lowest price, slot 1 the highest, then 100 equal price slots between them.
    constexpr int kSlots = 100;
    float lo = c.pRows[first].m_fLow, hi = c.pRows[first].m_fHigh;
    for (long long i = first; i <= last; ++i) {
        lo = std::min(lo, c.pRows[i].m_fLow);
        hi = std::max(hi, c.pRows[i].m_fHigh);
    }
    std::vector<float>& box = c.output.m_box.m_arrBox;
    box.assign(2 + kSlots, 0.0f);
    box[0] = lo;
    box[1] = hi;
    // A flat price range would give a step of 0 and a division by zero in slotOf; with 1 every
    // price falls into slot 0.
    const float step = hi > lo ? (hi - lo) / kSlots : 1.0f;
    // With prices from 0 to 100 the step is 1, so 42.5 falls into slot 42. The highest price would
    // reach slot 100 and is held at 99, the last one.
    auto slotOf = [&](float price) {
        const double slot = (static_cast<double>(price) - lo) / step;
        return std::isfinite(slot) ? static_cast<int>(std::clamp(slot, 0.0, static_cast<double>(kSlots - 1))) : 0;
    };
    for (long long i = first; i <= last; ++i) {
        const int s0 = slotOf(c.pRows[i].m_fLow);
        const int s1 = std::max(s0, slotOf(c.pRows[i].m_fHigh));
        // The first argument's amount is split evenly over the slots between the bar's low and
        // high: 50 over slots 10 to 14 adds 10 to each. s1 is at least s0, so the divisor is 1 or
        // more.
        const float share = static_cast<float>(A(c, 0)[i]) / static_cast<float>(s1 - s0 + 1);
        for (int s = s0; s <= s1; ++s)
            box[2 + static_cast<std::size_t>(s)] += share;
    }
    // The result lives in m_box and no value slot is written. This kind makes the arithmetic and
    // copying of ARRAY_BE refuse the series.
    c.output.m_nKind = SERIES_KIND_BOX;
    c.output.m_nBegin = ClampInt(big + period);
}

} // namespace formula_ext

// Replaces the price types in the first argument with the prices themselves, in place. The buffer
// must hold nRows slots.
void ExtFuncContext::LoadPriceColumn() {
    ARRAY_BE& x = args[0];
    if (!x.m_pValues)
        return;
    // Read once, before the loop overwrites this slot, and used for all bars. Values outside 0 to
    // 3 go to the nearest end, so -1 reads the open and 7 the close.
    long long t = std::clamp<long long>(formula_ext::IntPart64(x.m_pValues[x.m_nBegin]), 0, 3);
    for (int i = x.m_nBegin; i < nRows; ++i)
        x.m_pValues[i] = pRows ? static_cast<double>(formula_ext::PriceOf(pRows[i], t)) : FORMULA_NO_VALUE;
}

// Collects the turning points of the first argument: its first valid bar, each extreme from which
// the price turned by more than the percentage, and the last row. The return value is 0 in every
// case, so callers test foots for being empty.
int ExtFuncContext::BuildValueFoots(std::vector<ValueFoot>& foots) {
    foots.clear();
    const double* x = args[0].m_pValues;
    const int b = args[0].m_nBegin;
    // Set before the early return, because PeakTrough checks it afterwards.
    output.m_nBegin = b;
    if (!x || b < 0 || b >= nRows)
        return 0;
    const double p = args[1].m_pValues[args[1].m_nBegin] / 100;
    foots.push_back(ValueFoot{b, static_cast<float>(x[b])});
    double h = x[b], l = x[b];
    int hi = b, li = b;
    // The last turn found: 0 none yet, 1 a high, 2 a low. It makes highs and lows alternate.
    int d = 0;
    // A series starting at 0 is not searched for turns and yields just its first and last bars.
    if (x[b] != 0) {
        for (int r = b + 1; r < nRows; ++r) {
            double v = x[r];
            // The drop is measured against the current price, not the high: from 110 to 100 is 10
            // / 100 = 10%. Zig divides by the extreme instead.
            if ((h - v) / v > p && h > v && (d == 0 || d == 2)) {
                foots.push_back(ValueFoot{hi, static_cast<float>(h)});
                d = 1;
                // Both extremes restart at this bar, so the next leg is measured from here and the
                // rise test below cannot succeed on the same bar.
                h = l = x[r];
                hi = li = r;
            }
            v = x[r];
            if ((v - l) / v > p && v > l && (d == 0 || d == 1)) {
                foots.push_back(ValueFoot{li, static_cast<float>(l)});
                d = 2;
                h = l = x[r];
                hi = li = r;
            }
            // The extremes are updated after the tests, so a bar is compared with the extremes of
            // the bars before it.
            if (x[r] > h) {
                h = x[r];
                hi = r;
            }
            if (x[r] < l) {
                l = x[r];
                li = r;
            }
        }
    }
    // Closes the list at the last row, unless the only foot is already there.
    if (foots.back().nIndex < nRows - 1)
        foots.push_back(ValueFoot{nRows - 1, static_cast<float>(x[nRows - 1])});
    return 0;
}
