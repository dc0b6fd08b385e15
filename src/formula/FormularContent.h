#pragma once

// CFormularContent: one indicator definition - its name, formula text and up to eight parameters with their
// values per chart period. This holds what the formula engine reads; the store file and the editors complete
// the definition with the rest of its fields.

#include <vector>

#include "platform/String.h"
#include "platform/Types.h"

constexpr int FORMULA_MAX_PARAMS = 8;
constexpr int FORMULA_PERIOD_SLOTS = 16;

// A parameter's value for each of the 16 slots of the chart period list.
struct FLOAT11 {
    float fValue[FORMULA_PERIOD_SLOTS] = {};
};

class CFormularContent {
public:
    CFormularContent() = default;
    virtual ~CFormularContent() = default;

    CString m_strName;
    CString m_strFormula;
    BYTE m_byParamCount = 0; // 0 to 8
    CString m_strParamName[FORMULA_MAX_PARAMS];
    float m_fMax[FORMULA_MAX_PARAMS] = {};
    float m_fMin[FORMULA_MAX_PARAMS] = {};
    float m_fDefault[FORMULA_MAX_PARAMS] = {};
    BYTE m_byUseCurrentValue = 0; // 1: the current values serve every period
    float m_fCurrentValue[FORMULA_MAX_PARAMS] = {};
    std::vector<FLOAT11> m_arrPeriodValue; // one row per parameter
};

// The slot of a period code in the chart period list of the configuration; 0 when the period is not listed.
// Until the configuration's period list is wired in, every period reads slot 0.
int FindChartPeriodSlot(int nPeriod);

// The value of parameter i of the definition for a period code.
float GetFormulaParamValue(int i, int nPeriod, const CFormularContent* pDefinition);
