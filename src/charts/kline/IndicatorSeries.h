#pragma once

// CIndicatorSeries: one indicator shown on one chart pane, with up to 64 computed lines (the result the bar
// store's CalcIndicator fills). The series owns the value buffers of its lines.
//
// A series remembers what it was last computed over (the formula's text and parameter values for the period,
// period and N, product, the row range and the rows themselves); IsComputedOver tells a caller that a
// computation over the same inputs would give the same lines, so it can be skipped.

#include <vector>

#include "marketdata/IndicatorLine.h"
#include "marketdata/KLineData.h"
#include "platform/String.h"

// What a computation read.
struct IndicatorInputs {
    CString strName;
    CString strFormula;
    std::vector<float> params;
    int nPeriod = 0;
    int nMultiplier = 0;
    int nCode = 0;
    int nFirst = 0;
    int nEnd = 0;
    int nDataStart = 0;
    std::vector<BarRow> rows; // rows [nDataStart, nEnd)
};

class CIndicatorSeries {
public:
    CIndicatorSeries() = default;
    explicit CIndicatorSeries(const CString& name) : m_strName(name) {}
    CIndicatorSeries(const CIndicatorSeries&) = delete;
    CIndicatorSeries& operator=(const CIndicatorSeries&) = delete;
    ~CIndicatorSeries() { FreeLines(); }

    // Frees the value buffer of every computed line; no lines are left. The next computation runs again.
    void FreeLines();
    // Computes the series over the bars through the bar store, unless the inputs equal those of the last
    // successful computation. Returns the store's answer (true also when skipped); on failure the lines are
    // freed. pbComputed (optional) tells whether the store was asked.
    bool Compute(int nCode, int nPeriod, int nMultiplier, const BarWindow& bars, bool* pbComputed = nullptr);

    CString m_strName;
    int m_nReserved = 0;
    IndicatorResult m_result;

private:
    bool m_bHaveInputs = false;
    IndicatorInputs m_inputs;
};

// Lines without a colour of their own (-1) get the theme's default line colours: entries 72..77 for lines 0..5,
// entry 80 for the rest. The time-share and tick charts use the same rule.
void AssignDefaultLineColors(IndicatorResult& result);

// Whether a line is drawn from zero (draw styles 1, 4 and 6): the pane's value range then takes zero in.
bool HasZeroBasedLine(const IndicatorResult& result);

// Counts CalcIndicator calls made through CIndicatorSeries::Compute (for the benchmarks and tests).
long long GetIndicatorComputeCount();
