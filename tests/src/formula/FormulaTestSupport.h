#pragma once

// Fixture and helpers shared by the formula tests: ten bars with turning points known by hand, an engine run
// over them, and a check of a series' range and values (NaN = the no-value marker).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "formula/FormularCompute.h"
#include "marketdata/KLineData.h"

namespace formula_test {

//                 open high low close volume
// closes: 10 11 12 10 9 12 13 11 11 14
// The first bar opens at 2024-04-10 09:30:15 UTC; the others follow every stepSeconds (daily by default).
inline std::vector<BarRow> TenBars(DWORD stepSeconds = 86400u) {
    const float data[10][5] = {
        {10, 11, 9, 10, 100},  {10, 12, 10, 11, 200}, {11, 13, 10, 12, 150}, {12, 12, 9, 10, 300},
        {10, 11, 8, 9, 250},   {9, 12, 9, 12, 100},   {12, 14, 11, 13, 400}, {13, 13, 10, 11, 50},
        {11, 12, 10, 11, 120}, {11, 15, 11, 14, 500},
    };
    std::vector<BarRow> rows(10);
    for (int i = 0; i < 10; ++i) {
        rows[i].m_dwTime = 1712741415u + static_cast<DWORD>(i) * stepSeconds;
        rows[i].m_fOpen = data[i][0];
        rows[i].m_fHigh = data[i][1];
        rows[i].m_fLow = data[i][2];
        rows[i].m_fClose = data[i][3];
        rows[i].m_fVolume = data[i][4];
        rows[i].m_fAmount = data[i][4] * data[i][3];
        rows[i].m_nVolume = static_cast<int>(data[i][4]);
    }
    return rows;
}

struct FormulaRun {
    std::vector<BarRow> rows;
    std::unique_ptr<CFormularCompute> engine;
    int result = 0;
    explicit FormulaRun(const char16_t* text, std::vector<BarRow> bars = TenBars(), int period = PERIOD_NONE)
        : rows(std::move(bars)) {
        RegisterSin2Function();
        engine = std::make_unique<CFormularCompute>(nullptr, CString());
        engine->Init(0, static_cast<int>(rows.size()) - 1, rows.data(), CString(text));
        engine->m_nPeriod = period;
        result = engine->Run();
    }
    const ARRAY_BE& Line(int n) const { return engine->m_line[n]; }
};

constexpr double NaN = FORMULA_NO_VALUE;

// The line's range is [begin, rows - 1] and its values from begin on are the expected ones.
inline void ExpectSeries(const ARRAY_BE& line, int begin, const std::vector<double>& values, double tolerance = 1e-9) {
    EXPECT_EQ(line.m_nBegin, begin);
    ASSERT_NE(line.m_pValues, nullptr);
    for (std::size_t k = 0; k < values.size(); ++k) {
        const double got = line.m_pValues[begin + static_cast<int>(k)];
        if (std::isnan(values[k]))
            EXPECT_TRUE(std::isnan(got)) << "slot " << begin + static_cast<int>(k);
        else
            EXPECT_NEAR(got, values[k], tolerance) << "slot " << begin + static_cast<int>(k);
    }
}

} // namespace formula_test
