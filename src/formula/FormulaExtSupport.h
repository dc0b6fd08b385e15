#pragma once

// Shared helpers of the extended-function bodies (FormulaExtFunctions.cpp, FormulaDrawFunctions.cpp). The
// dispatcher has checked that every argument a body reads holds a buffer of the row count and a valid range
// inside the rows, and that the output holds a buffer of the row count filled with the no-value marker.

#include <cmath>

#include "formula/FormularCompute.h"

namespace formula_ext {

// Result code of an extended function that refuses its input or leaves an output outside the rows.
constexpr int EXT_RESULT_REFUSED = 800;

inline const double* A(const ExtFuncContext& c, int k) {
    return c.args[k].m_pValues;
}
inline int B(const ExtFuncContext& c, int k) {
    return c.args[k].m_nBegin;
}
// Argument k's value at its own begin.
inline double At(const ExtFuncContext& c, int k) {
    return c.args[k].m_pValues[c.args[k].m_nBegin];
}
inline double* Out(ExtFuncContext& c) {
    return c.output.m_pValues;
}
// The output's slots from `from` to the last row set to v.
void Out(ExtFuncContext& c, int from, double v);
// A "non-zero" condition; a missing value is no signal.
inline bool IsSignal(double v) {
    return v != 0.0 && !std::isnan(v);
}
// Integer part truncated toward zero, huge values clamped to +-1e15, a missing value 0.
long long IntPart64(double v);
int ClampInt(long long v);

// Zigzag family and drawing functions.
void PeakTrough(ExtFuncContext& c, bool bPeak, bool bBars);
void Zig(ExtFuncContext& c);
void DrawIconText(ExtFuncContext& c, bool bText);
void DrawLine(ExtFuncContext& c);
void PolyLine(ExtFuncContext& c);
void StickLine(ExtFuncContext& c);
void PartLine(ExtFuncContext& c, int nArgs);
void PolyLineValue(ExtFuncContext& c, bool bTime);
// nWhich: 0 deployref, 1 deploysum, 2 deploywin.
void Deploy(ExtFuncContext& c, int nWhich);

} // namespace formula_ext
