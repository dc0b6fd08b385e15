#include "formula/FormularContent.h"

int FindChartPeriodSlot(int /*nPeriod*/) {
    return 0;
}

float GetFormulaParamValue(int i, int nPeriod, const CFormularContent* pDefinition) {
    if (!pDefinition || i < 0 || i >= FORMULA_MAX_PARAMS)
        return 0.0f;
    if (pDefinition->m_byUseCurrentValue)
        return pDefinition->m_fCurrentValue[i];
    if (static_cast<std::size_t>(i) >= pDefinition->m_arrPeriodValue.size())
        return pDefinition->m_fDefault[i];
    int slot = FindChartPeriodSlot(nPeriod);
    if (slot < 0 || slot >= FORMULA_PERIOD_SLOTS)
        slot = 0;
    return pDefinition->m_arrPeriodValue[static_cast<std::size_t>(i)].fValue[slot];
}
