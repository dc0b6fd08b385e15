#pragma once

// CIndicatorLine: one computed output line of an indicator on a chart pane. The bar store's CalcIndicator
// allocates its value buffer (one double per row it computed, plus one) and writes every field; the chart owns the
// line inside its indicator series and frees the buffer with it.

#include "formula/ArrayBE.h"

class CIndicatorLine {
public:
    CIndicatorLine() = default;
    CIndicatorLine(const CIndicatorLine&) = delete;
    CIndicatorLine& operator=(const CIndicatorLine&) = delete;

    // The values (one per bar row), the computed range [begin, end] and the line's name.
    ARRAY_BE m_series;
    int m_nReserved1 = 0;
    int m_nDrawStyle = 0; // the engine's draw kind of the line
    int m_nThickness = 1;
    int m_nColor = 0;    // COLORREF; -1 when the formula gives none
    int m_nCapacity = 0; // values the buffer holds
    int m_nReserved2 = 0;
    double m_dMin = 0.0; // over the computed range
    double m_dMax = 0.0;
    // Kept by CalcIndicator: the slots [0, m_nZeroEnd) hold 0 but [m_nWrittenFrom, m_nWrittenTo], so that the next
    // computation, over any row count the buffer holds, zeroes only those again (and the rows past m_nZeroEnd).
    int m_nZeroEnd = 0;
    int m_nWrittenFrom = 0;
    int m_nWrittenTo = -1;
};
