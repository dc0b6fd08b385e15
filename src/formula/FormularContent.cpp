/*
 * Keeps the definition of a formula: its text, parameters with limits and defaults, and display
 * settings. A parameter can have a different value for each chart period. A list shared by the
 * whole process maps period codes to slots, and must be set with SetFormulaPeriodKeys before
 * lookups can find any slot but the first. ResetPeriodValues builds the values per slot from the
 * defaults, and GetFormulaParamValue picks one of them. TestCompile passes the text and the
 * defaults to the formula engine and records the outcome in the definition.
 */
#include "formula/FormularContent.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "formula/FormulaText.h"
#include "formula/FormularCompute.h"
#include "marketdata/KLineData.h"

namespace {

// The period code of each of the 16 slots of the chart period list; PERIOD_NONE where the list has no entry.
std::array<int, FORMULA_PERIOD_SLOTS> g_periodKeys = [] {
    std::array<int, FORMULA_PERIOD_SLOTS> keys{};
    keys.fill(PERIOD_NONE);
    return keys;
}();

} // namespace

// Replaces the whole list: entries beyond the last slot are dropped, and slots a shorter list does
// not reach go back to PERIOD_NONE.
void SetFormulaPeriodKeys(const std::vector<int>& keys) {
    g_periodKeys.fill(PERIOD_NONE);
    for (std::size_t i = 0; i < keys.size() && i < g_periodKeys.size(); ++i)
        g_periodKeys[i] = keys[i];
}

FormulaDrawStyle::FormulaDrawStyle()
    : nStyle{5, 5, 5, 5}, clr{16711680, 65280, 16711680, 65280}, nExtra{0, 0}, fValue{-0.2f, 0.5f, 20.0f, 10000.0f},
      byTail{} {}

CFormularContent::CFormularContent() {
    std::fill(std::begin(m_byPeriods), std::end(m_byPeriods), BYTE{1});
}

// The caller owns the returned object and has to delete it.
CFormularContent* CFormularContent::CreateObject() {
    return new CFormularContent();
}

// Copies member by member, so a new member must be added here by hand. A null source or the object
// itself changes nothing.
void CFormularContent::CopyFrom(const CFormularContent* pSource) {
    if (!pSource || pSource == this)
        return;
    const CFormularContent& s = *pSource;
    std::copy(std::begin(s.m_fMax), std::end(s.m_fMax), m_fMax);
    std::copy(std::begin(s.m_fMin), std::end(s.m_fMin), m_fMin);
    std::copy(std::begin(s.m_fDefault), std::end(s.m_fDefault), m_fDefault);
    std::copy(std::begin(s.m_fParamExtra), std::end(s.m_fParamExtra), m_fParamExtra);
    std::copy(std::begin(s.m_fHorizLine), std::end(s.m_fHorizLine), m_fHorizLine);
    std::copy(std::begin(s.m_nReserved1), std::end(s.m_nReserved1), m_nReserved1);
    std::copy(std::begin(s.m_byPeriods), std::end(s.m_byPeriods), m_byPeriods);
    m_bSystem = s.m_bSystem;
    m_bCommon = s.m_bCommon;
    m_bPassword = s.m_bPassword;
    m_bMainChart = s.m_bMainChart;
    m_byParamCount = s.m_byParamCount;
    m_byExtra = s.m_byExtra;
    m_byStyle = s.m_byStyle;
    m_bInStrip = s.m_bInStrip;
    std::copy(std::begin(s.m_byReserved2), std::end(s.m_byReserved2), m_byReserved2);
    m_byUseCurrentValue = s.m_byUseCurrentValue;
    m_byDeploy = s.m_byDeploy;
    std::copy(std::begin(s.m_byReserved3), std::end(s.m_byReserved3), m_byReserved3);
    m_nSaveMark = s.m_nSaveMark;
    std::copy(std::begin(s.m_byReserved4), std::end(s.m_byReserved4), m_byReserved4);
    // Without a style record to copy, the target keeps the one it has, although m_byStyle was
    // already taken over.
    if (s.m_byStyle == 1 && s.m_pDrawStyle) {
        if (!m_pDrawStyle)
            m_pDrawStyle = std::make_unique<FormulaDrawStyle>();
        // The record's first 68 bytes; its last four stay as they were.
        const BYTE lastWord[4] = {m_pDrawStyle->byTail[12], m_pDrawStyle->byTail[13], m_pDrawStyle->byTail[14],
                                  m_pDrawStyle->byTail[15]};
        *m_pDrawStyle = *s.m_pDrawStyle;
        // The assignment above replaced the whole record, so the saved bytes have to be put back
        // after it.
        std::memcpy(m_pDrawStyle->byTail + 12, lastWord, sizeof lastWord);
    }
    m_arrPeriodValue = s.m_arrPeriodValue;
    m_strName = s.m_strName;
    m_strPassword = s.m_strPassword;
    m_strDescription = s.m_strDescription;
    m_strNotes = s.m_strNotes;
    for (int i = 0; i < FORMULA_MAX_PARAMS; ++i)
        m_strParamName[i] = s.m_strParamName[i];
    m_strFormula = s.m_strFormula;
    m_strExplain = s.m_strExplain;
    m_strLock1 = s.m_strLock1;
    m_strLock2 = s.m_strLock2;
    m_strExtra1 = s.m_strExtra1;
    m_strExtra2 = s.m_strExtra2;
    m_strGroup = s.m_strGroup;
    m_strTerm = s.m_strTerm;
    m_strLast = s.m_strLast;
    m_bCompileFailed = s.m_bCompileFailed;
}

// Gives each parameter a row with its default in every slot. Values set per period are lost. Call
// it again after changing the defaults or the parameter count, as lookups prefer these rows.
void CFormularContent::ResetPeriodValues() {
    m_arrPeriodValue.clear();
    const int count = std::min<int>(m_byParamCount, FORMULA_MAX_PARAMS);
    for (int i = 0; i < count; ++i) {
        FLOAT11 row;
        std::fill(std::begin(row.fValue), std::end(row.fValue), m_fDefault[i]);
        m_arrPeriodValue.push_back(row);
    }
}

// Compiles without evaluating. The return value is the engine's deploy flag, not success; whether
// the text compiled is in m_bCompileFailed.
BYTE CFormularContent::TestCompile() {
    CString text = m_strFormula;
    text.MakeLower();
    const BarRow row{};
    CFormularCompute engine(&row, text);
    // The formula refers to its parameters by name: declare them, or every formula with parameters would be
    // recorded as failing.
    const int count = std::min<int>(m_byParamCount, FORMULA_MAX_PARAMS);
    for (int i = 0; i < count; ++i) {
        // The formula text was lowered above, so the names must be lowered too or they would not
        // match.
        CString name = m_strParamName[i];
        name.MakeLower();
        engine.AddParameter(name, m_fDefault[i]);
    }
    engine.Compile();
    m_byDeploy = engine.m_bDeploy;
    m_bCompileFailed = engine.m_nErrorPos != -1 ? TRUE : FALSE;
    return m_byDeploy;
}

// Returns 0 both for a match in the first slot and for no match, so callers cannot tell the two
// apart. PERIOD_NONE is excluded because it would match an unused slot.
int FindChartPeriodSlot(int nPeriod) {
    for (int i = 0; i < FORMULA_PERIOD_SLOTS; ++i)
        if (g_periodKeys[static_cast<std::size_t>(i)] == nPeriod && nPeriod != PERIOD_NONE)
            return i;
    return 0;
}

// The current value wins if the definition asks for it, then the default if the parameter has no
// row, then the slot of the period. With keys 5, 15, 60, period 15 reads fValue[1], and the
// unlisted period 30 reads fValue[0].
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

// The lock strings are tested before the password flag: a locked formula shows nothing at all,
// while one with only a password shows the notice text.
CString GetFormulaDisplayText(const CFormularContent* pDefinition) {
    if (!pDefinition || !pDefinition->m_strLock1.IsEmpty() || !pDefinition->m_strLock2.IsEmpty())
        return CString();
    if (pDefinition->m_bPassword)
        return FormulaResText(FORMULA_TEXT_PROTECTED);
    return pDefinition->m_strFormula;
}
