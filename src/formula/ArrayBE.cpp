/*
 * Implements the value buffer, the attribute copying and the arithmetic of a formula series. The
 * buffer is either owned through m_owned or borrowed from a caller; m_pValues and m_nCapacity
 * describe it in both cases, so the computing code need not know which. Each arithmetic method
 * first sets this series' range, kind and name through PrepareBinary or PrepareScalar, then asks
 * ComputableRange for the slots that all the buffers hold, and writes only those. Finding no such
 * slots is not an error: the method still returns 0.
 */
#include "formula/ArrayBE.h"

#include <algorithm>
#include <new>

namespace {
constexpr double NEAR_ZERO = 1e-7;
}

// The old buffer goes first, so after a failure, or with n of 0 or less, the series has no buffer
// at all. The second case still counts as success.
BOOL ARRAY_BE::AllocValues(int n) {
    FreeValues();
    if (n <= 0)
        return TRUE;
    std::unique_ptr<double[]> buffer(new (std::nothrow) double[static_cast<std::size_t>(n)]);
    if (!buffer)
        return FALSE;
    std::fill(buffer.get(), buffer.get() + n, FORMULA_NO_VALUE);
    AdoptValues(std::move(buffer), n);
    return TRUE;
}

// The caller must keep the buffer alive while this series uses it. It must not be the buffer this
// series already owns, since that one is freed before the pointer is stored.
void ARRAY_BE::AttachValues(double* pValues, int n) {
    m_owned.reset();
    m_pValues = pValues;
    m_nCapacity = pValues ? std::max(n, 0) : 0;
}

void ARRAY_BE::AdoptValues(std::unique_ptr<double[]> buffer, int n) {
    m_owned = std::move(buffer);
    m_pValues = m_owned.get();
    m_nCapacity = m_pValues ? std::max(n, 0) : 0;
}

std::unique_ptr<double[]> ARRAY_BE::DetachValues() {
    // A borrowed buffer is simply forgotten here. The pointer and capacity are cleared so the
    // series cannot reach memory it has handed over; its range stays as it was.
    std::unique_ptr<double[]> buffer = std::move(m_owned);
    m_pValues = nullptr;
    m_nCapacity = 0;
    return buffer;
}

void ARRAY_BE::FreeValues() {
    m_owned.reset();
    m_pValues = nullptr;
    m_nCapacity = 0;
}

void ARRAY_BE::ResetAttributes() {
    m_nBegin = 0;
    m_nEnd = 0;
    m_arrAux1.clear();
    m_arrAux2.clear();
    m_nKind = SERIES_KIND_LINE;
    m_wFlag1 = 1;
    m_wFlag2 = 0;
    m_strName.Empty();
    m_box.m_arrBox.clear();
    m_arrLoose.clear();
    m_nWord1 = 0;
    m_nWord2 = 0;
}

void ARRAY_BE::Fill(int from, int to, double v) {
    from = std::max(from, 0);
    // With capacity 10, Fill(-3, 20, v) writes slots 0 to 9. An empty buffer gives to = -1 and the
    // check below returns.
    to = std::min(to, m_nCapacity - 1);
    if (!m_pValues || from > to)
        return;
    std::fill(m_pValues + from, m_pValues + to + 1, v);
}

int ARRAY_BE::AssignAttributes(const ARRAY_BE& src) {
    // Tested before anything is written, and before the self-assignment test, so a box series is
    // refused even as its own source.
    if (src.m_nKind == SERIES_KIND_BOX)
        return FORMULA_RUN_FAILED;
    if (&src == this)
        return 0;
    m_nBegin = src.m_nBegin;
    m_nEnd = src.m_nEnd;
    m_nKind = src.m_nKind;
    m_wFlag1 = src.m_wFlag1;
    m_wFlag2 = src.m_wFlag2;
    m_strName = src.m_strName;
    // Only kinds above the plain line carry drawing points; for a line, points left from an
    // earlier use are dropped.
    if (src.m_nKind > 0)
        m_arrLoose = src.m_arrLoose;
    else
        m_arrLoose.clear();
    m_arrAux1.clear();
    m_arrAux2.clear();
    // Auxiliary entries are indexed by bar, so those past the range end are cut: an end of 4
    // copies at most 5 entries.
    const std::size_t auxCount = src.m_nEnd >= 0 ? static_cast<std::size_t>(src.m_nEnd) + 1 : 0;
    if (src.m_nKind == SERIES_KIND_STICKS)
        m_arrAux1.assign(src.m_arrAux1.begin(), src.m_arrAux1.begin() + std::min(auxCount, src.m_arrAux1.size()));
    if (src.m_nKind == SERIES_KIND_PARTLINE)
        m_arrAux2.assign(src.m_arrAux2.begin(), src.m_arrAux2.begin() + std::min(auxCount, src.m_arrAux2.size()));
    m_nWord1 = src.m_nWord1;
    m_nWord2 = src.m_nWord2;
    return 0;
}

int ARRAY_BE::Assign(const ARRAY_BE& src) {
    if (AssignAttributes(src) != 0)
        return FORMULA_RUN_FAILED;
    if (&src == this)
        return 0;
    // Two series may look at the same buffer through AttachValues; then there is nothing to copy.
    if (m_pValues && src.m_pValues && m_pValues != src.m_pValues && m_nBegin >= 0 && m_nBegin <= m_nEnd) {
        // The copy stops at the shorter buffer: range 2 to 9 with capacities 8 and 20 copies slots
        // 2 to 7, while m_nEnd stays 9.
        const int last = std::min({m_nEnd, m_nCapacity - 1, src.m_nCapacity - 1});
        if (m_nBegin <= last)
            std::copy(src.m_pValues + m_nBegin, src.m_pValues + last + 1, m_pValues + m_nBegin);
    }
    return 0;
}

// Works on this series' own range, so PrepareBinary or PrepareScalar must have set it first. The
// scalar methods pass null for b.
bool ARRAY_BE::ComputableRange(const ARRAY_BE& a, const ARRAY_BE* b, int& from, int& to) const {
    if (!m_pValues || !a.m_pValues || (b && !b->m_pValues) || m_nBegin < 0)
        return false;
    from = m_nBegin;
    to = std::min({m_nEnd, m_nCapacity - 1, a.m_nCapacity - 1});
    if (b)
        to = std::min(to, b->m_nCapacity - 1);
    return from <= to;
}

int ARRAY_BE::PrepareBinary(const ARRAY_BE& a, const ARRAY_BE& b) {
    // The result is valid only where both operands are: 3 to 99 with 5 to 90 gives 5 to 90.
    // Disjoint ranges leave begin above end, which ComputableRange rejects.
    m_nBegin = std::max(a.m_nBegin, b.m_nBegin);
    m_nEnd = std::min(a.m_nEnd, b.m_nEnd);
    CString name;
    if (!a.m_strName.IsEmpty())
        name = a.m_strName;
    // The second operand's name wins when both have one; with neither, the name becomes empty.
    if (!b.m_strName.IsEmpty())
        name = b.m_strName;
    m_strName = name;
    m_nKind = std::max(a.m_nKind, b.m_nKind);
    // The larger kind alone would hide a box, because a part line (7) ranks above a box (6).
    if (a.m_nKind == SERIES_KIND_BOX || b.m_nKind == SERIES_KIND_BOX) {
        m_nKind = SERIES_KIND_BOX;
        return FORMULA_RUN_FAILED;
    }
    return 0;
}

int ARRAY_BE::PrepareScalar(const ARRAY_BE& x) {
    m_nBegin = x.m_nBegin;
    m_nEnd = x.m_nEnd;
    m_nKind = x.m_nKind;
    // Unlike in PrepareBinary, an unnamed operand leaves the current name in place.
    if (!x.m_strName.IsEmpty())
        m_strName = x.m_strName;
    return x.m_nKind == SERIES_KIND_BOX ? FORMULA_RUN_FAILED : 0;
}

int ARRAY_BE::Add(const ARRAY_BE& a, const ARRAY_BE& b) {
    if (PrepareBinary(a, b) != 0)
        return FORMULA_RUN_FAILED;
    int from, to;
    // A no-value slot in either operand makes the result no value, since NaN carries through
    // arithmetic.
    if (ComputableRange(a, &b, from, to))
        for (int i = from; i <= to; ++i)
            m_pValues[i] = a.m_pValues[i] + b.m_pValues[i];
    return 0;
}

int ARRAY_BE::Sub(const ARRAY_BE& a, const ARRAY_BE& b) {
    if (PrepareBinary(a, b) != 0)
        return FORMULA_RUN_FAILED;
    int from, to;
    if (ComputableRange(a, &b, from, to))
        for (int i = from; i <= to; ++i)
            m_pValues[i] = a.m_pValues[i] - b.m_pValues[i];
    return 0;
}

int ARRAY_BE::Mul(const ARRAY_BE& a, const ARRAY_BE& b) {
    if (PrepareBinary(a, b) != 0)
        return FORMULA_RUN_FAILED;
    int from, to;
    if (ComputableRange(a, &b, from, to))
        for (int i = from; i <= to; ++i)
            m_pValues[i] = a.m_pValues[i] * b.m_pValues[i];
    return 0;
}

int ARRAY_BE::Div(const ARRAY_BE& a, const ARRAY_BE& b) {
    if (PrepareBinary(a, b) != 0)
        return FORMULA_RUN_FAILED;
    int from, to;
    if (ComputableRange(a, &b, from, to)) {
        for (int i = from; i <= to; ++i) {
            const double x = a.m_pValues[i];
            const double y = b.m_pValues[i];
            // The dividend is tested first, so 0 / 0 gives 0 and not the previous result.
            // Dividends 4, 5, 0 over divisors 2, 0, 0 give 2, 2, 0. A no-value divisor fails the
            // second test and also repeats the previous slot.
            if (std::fabs(x) < NEAR_ZERO)
                m_pValues[i] = 0.0;
            else if (std::fabs(y) >= NEAR_ZERO)
                m_pValues[i] = x / y;
            else // a near-zero divisor repeats the previous result; the first slot of the range has none
                m_pValues[i] = i > from ? m_pValues[i - 1] : 0.0;
        }
    }
    return 0;
}

int ARRAY_BE::SubFromScalar(float c, const ARRAY_BE& x) {
    if (PrepareScalar(x) != 0)
        return FORMULA_RUN_FAILED;
    int from, to;
    // Widening does not restore digits lost in the float: a c of 0.1 computes as about
    // 0.10000000149.
    const double v = c;
    if (ComputableRange(x, nullptr, from, to))
        for (int i = from; i <= to; ++i)
            m_pValues[i] = v - x.m_pValues[i];
    return 0;
}

int ARRAY_BE::MulScalar(float c, const ARRAY_BE& x) {
    if (PrepareScalar(x) != 0)
        return FORMULA_RUN_FAILED;
    int from, to;
    const double v = c;
    if (ComputableRange(x, nullptr, from, to))
        for (int i = from; i <= to; ++i)
            m_pValues[i] = v * x.m_pValues[i];
    return 0;
}

int ARRAY_BE::DivScalar(float c, const ARRAY_BE& x) {
    if (PrepareScalar(x) != 0)
        return FORMULA_RUN_FAILED;
    int from, to;
    const double v = c;
    if (ComputableRange(x, nullptr, from, to)) {
        for (int i = from; i <= to; ++i) {
            // The divisor is the same for every slot, so a near-zero one turns the whole computed
            // range into 0: the first slot gets 0 and the others repeat it.
            if (std::fabs(v) > NEAR_ZERO)
                m_pValues[i] = x.m_pValues[i] / v;
            else
                m_pValues[i] = i > from ? m_pValues[i - 1] : 0.0;
        }
    }
    return 0;
}
