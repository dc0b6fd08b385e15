#pragma once

// ARRAY_BE: one series of the formula engine - a buffer of doubles with one slot per bar row, a valid range
// [begin, end] (both inclusive), a draw kind, a name and the drawing extras of the drawing functions.
// Only the slots from begin to end are meaningful; a slot inside the range that a computation cannot fill
// holds the engine's no-value marker, never stale or uninitialised memory.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/String.h"
#include "platform/Types.h"

// The engine's "no value" marker: a quiet NaN, so comparisons with it are false and the charts' lowest/highest
// scans pass over it.
constexpr double FORMULA_NO_VALUE = std::numeric_limits<double>::quiet_NaN();
inline bool IsFormulaNoValue(double v) {
    return std::isnan(v);
}

// Result code of a run that could not go on (a series that cannot be copied, memory exhausted, ...).
constexpr int FORMULA_RUN_FAILED = -100;

// Draw kinds of a series.
enum : int {
    SERIES_KIND_LINE = 0,
    SERIES_KIND_SEGMENTS = 1,
    SERIES_KIND_POLYLINE = 2,
    SERIES_KIND_STICKS = 3,
    SERIES_KIND_ICONS = 4,
    SERIES_KIND_TEXTS = 5,
    SERIES_KIND_BOX = 6,
    SERIES_KIND_PARTLINE = 7,
};

// One drawing point of the drawing functions: a bar index and a value.
struct LooseValue {
    int nIndex = 0;
    double dValue = 0.0;
};

// The distribution box of a kind-6 series: floats into which the distribution functions spread amounts.
class ARRAY_Right_Box {
public:
    ARRAY_Right_Box() = default;
    virtual ~ARRAY_Right_Box() = default;
    std::vector<float> m_arrBox;
};

class ARRAY_BE {
public:
    ARRAY_BE() = default;
    ARRAY_BE(const ARRAY_BE&) = delete;
    ARRAY_BE& operator=(const ARRAY_BE&) = delete;
    virtual ~ARRAY_BE() = default;

    // The values buffer: owned (AllocValues, AdoptValues) or the caller's (AttachValues).
    double* m_pValues = nullptr;
    int m_nBegin = 0;
    int m_nEnd = 0;
    // Per-bar auxiliary entries of the sticks (kind 3) and part lines (kind 7).
    std::vector<std::int32_t> m_arrAux1;
    std::vector<std::int32_t> m_arrAux2;
    int m_nKind = SERIES_KIND_LINE;
    WORD m_wFlag1 = 1;
    WORD m_wFlag2 = 0;
    CString m_strName;
    ARRAY_Right_Box m_box;
    std::vector<LooseValue> m_arrLoose;
    int m_nWord1 = 0; // hollow flag of sticks
    int m_nWord2 = 0; // back-set flag

    // Number of slots of the values buffer.
    int GetCapacity() const { return m_nCapacity; }
    // A new owned buffer of n slots, every slot the no-value marker. FALSE when memory is exhausted.
    BOOL AllocValues(int n);
    // Uses the caller's buffer of n slots (not owned, not freed).
    void AttachValues(double* pValues, int n);
    // Takes an owned buffer of n slots.
    void AdoptValues(std::unique_ptr<double[]> buffer, int n);
    // Gives up the owned buffer (null when the buffer is the caller's or there is none).
    std::unique_ptr<double[]> DetachValues();
    void FreeValues();
    // Back to the state of a new series, keeping the values buffer.
    void ResetAttributes();
    // Fills the slots [from, to] (clipped to the buffer) with v.
    void Fill(int from, int to, double v);
    // True when 0 <= begin <= end <= rows - 1.
    bool IsValidRange(int nRows) const { return m_nBegin >= 0 && m_nBegin <= m_nEnd && m_nEnd <= nRows - 1; }

    // Copies range, kind, flags, name, values[begin..end], loose values, auxiliary entries and trailing words.
    // A distribution box (kind 6) cannot be copied: FORMULA_RUN_FAILED, nothing changed. 0 otherwise.
    int Assign(const ARRAY_BE& src);
    // Copies everything Assign copies except the values.
    int AssignAttributes(const ARRAY_BE& src);

    // Element-wise arithmetic into this series, which already holds a buffer of the row count.
    // Each returns FORMULA_RUN_FAILED when an operand is a distribution box, else 0.
    int Add(const ARRAY_BE& a, const ARRAY_BE& b);
    int Sub(const ARRAY_BE& a, const ARRAY_BE& b);
    int Mul(const ARRAY_BE& a, const ARRAY_BE& b);
    int Div(const ARRAY_BE& a, const ARRAY_BE& b);
    int SubFromScalar(float c, const ARRAY_BE& x); // c - x
    int MulScalar(float c, const ARRAY_BE& x);     // c * x
    int DivScalar(float c, const ARRAY_BE& x);     // x / c

private:
    int PrepareBinary(const ARRAY_BE& a, const ARRAY_BE& b);
    int PrepareScalar(const ARRAY_BE& x);
    // The slots [begin, end] of this series that both operands and this buffer hold; false when there are none.
    bool ComputableRange(const ARRAY_BE& a, const ARRAY_BE* b, int& from, int& to) const;

    std::unique_ptr<double[]> m_owned;
    int m_nCapacity = 0;
};
