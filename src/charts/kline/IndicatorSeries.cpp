/*
 * Holds the computed lines of one indicator and skips the bar store's calculation when nothing it
 * depends on has changed. Compute checks the bar window, copies the formula and its parameters
 * under the store's lock, and compares these and the rows with the inputs of the last success; on
 * a difference it calls CalcIndicator. Its failure paths go through FreeLines, which also drops
 * the remembered inputs, so the next call cannot be skipped.
 */
#include "charts/kline/IndicatorSeries.h"

#include <atomic>
#include <cstring>

#include "formula/FormularContent.h"
#include "marketdata/Data.h"
#include "core/ColorManager.h"

namespace {

std::atomic<long long> g_computeCount{0};

// Compares raw bytes, which works because the struct has no padding whose leftover content could
// differ. An empty range is settled before memcmp, so a null data pointer is not passed to it.
bool SameRows(const std::vector<BarRow>& a, const BarRow* b, int n) {
    static_assert(sizeof(BarRow) == 36, "BarRow has no padding");
    return static_cast<int>(a.size()) == n &&
           (n == 0 || std::memcmp(a.data(), b, sizeof(BarRow) * static_cast<std::size_t>(n)) == 0);
}

} // namespace

long long GetIndicatorComputeCount() {
    return g_computeCount.load();
}

void CIndicatorSeries::FreeLines() {
    for (int i = 0; i < m_result.nLineCount && i < 64; ++i) {
        m_result.lines[i].m_series.FreeValues();
        m_result.lines[i].m_nCapacity = 0;
    }
    m_result.nLineCount = 0;
    m_result.bHasRange = 0;
    m_bHaveInputs = false;
}

bool CIndicatorSeries::Compute(int nCode, int nPeriod, int nMultiplier, const BarWindow& bars, bool* pbComputed) {
    if (pbComputed)
        *pbComputed = false;
    CKLineData& store = CData::GetInstance()->m_kline;
    const int first = bars.nFirstVisible;
    const int end = bars.nFirstVisible + bars.nVisible;
    const int start = bars.nFirstFilled;
    if (bars.nVisible < 1 || end > static_cast<int>(bars.rows.size()) || start < 0 || start > end) {
        FreeLines();
        return false;
    }
    IndicatorInputs inputs;
    {
        // The definition belongs to the store, so its text and parameters are copied out while the
        // lock is held; the pointer is not used after this block.
        CMyLock lock(&store.m_lock);
        const CFormularContent* definition = store.FindFormula(m_strName);
        if (definition == nullptr) {
            FreeLines();
            return false;
        }
        inputs.strFormula = definition->m_strFormula;
        for (int i = 0; i < definition->m_byParamCount; ++i)
            inputs.params.push_back(GetFormulaParamValue(i, nPeriod, definition));
    }
    inputs.strName = m_strName;
    inputs.nPeriod = nPeriod;
    inputs.nMultiplier = nMultiplier;
    inputs.nCode = nCode;
    inputs.nFirst = first;
    inputs.nEnd = end;
    inputs.nDataStart = start;
    const BarRow* rows = bars.rows.data();
    // The rows come last because they cost the most to compare. A result without lines does not
    // count as remembered and is computed again.
    if (m_bHaveInputs && m_result.nLineCount > 0 && m_inputs.strName == inputs.strName &&
        m_inputs.strFormula == inputs.strFormula && m_inputs.params == inputs.params && m_inputs.nPeriod == nPeriod &&
        m_inputs.nMultiplier == nMultiplier && m_inputs.nCode == nCode && m_inputs.nFirst == first &&
        m_inputs.nEnd == end && m_inputs.nDataStart == start && SameRows(m_inputs.rows, rows + start, end - start))
        return true;

    if (pbComputed)
        *pbComputed = true;
    ++g_computeCount;
    // The store keeps a line's name when it has one: names of an earlier formula must not carry over.
    for (CIndicatorLine& line : m_result.lines)
        line.m_series.m_strName.Empty();
    if (!store.CalcIndicator(m_strName, rows, nPeriod, first, end, start, &m_result)) {
        FreeLines();
        return false;
    }
    // Reached after a success only. The rows are copied because the caller's window may change
    // before the next comparison.
    inputs.rows.assign(rows + start, rows + end);
    m_inputs = std::move(inputs);
    m_bHaveInputs = true;
    AssignDefaultLineColors(m_result);
    return true;
}

bool HasZeroBasedLine(const IndicatorResult& result) {
    for (int j = 0; j < result.nLineCount && j < 64; ++j) {
        const int style = result.lines[j].m_nDrawStyle;
        if (style == 1 || style == 4 || style == 6)
            return true;
    }
    return false;
}

void AssignDefaultLineColors(IndicatorResult& result) {
    CColorManager* colours = CColorManager::GetInstance();
    for (int i = 0; i < result.nLineCount && i < 64; ++i) {
        CIndicatorLine& line = result.lines[i];
        // The chosen colour overwrites the -1, so a second pass over the same result leaves the
        // line alone.
        if (line.m_nColor == -1)
            line.m_nColor = static_cast<int>(colours->GetColor(i < 6 ? 72 + i : 80));
    }
}
