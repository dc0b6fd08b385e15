#pragma once

// CFormularContent: one indicator definition - its name and formula text, up to eight parameters with limits,
// defaults, current values and a value per chart period, its placement (main chart or a pane of its own),
// horizontal reference lines, usable periods, group, descriptions and an optional drawing-style record.
// The bar store's formula list owns the definitions; the engine reads the formula text, name and parameters; the
// store file (FormulaStore.h) writes and reads them field by field.

#include <memory>
#include <vector>

#include "platform/String.h"
#include "platform/Types.h"

constexpr int FORMULA_MAX_PARAMS = 8;
constexpr int FORMULA_PERIOD_SLOTS = 16;
constexpr int FORMULA_HORIZ_LINES = 7;
constexpr int FORMULA_LANGUAGES = 3;
// -1e21 in single precision: a horizontal line that is not drawn.
constexpr float FORMULA_NO_LINE = -1e21f;
// A definition with this save mark stays in memory but is never written to the store file.
constexpr int FORMULA_SAVE_MARK_SKIP = 33134999;

// A parameter's value for each of the 16 slots of the chart period list.
struct FLOAT11 {
    float fValue[FORMULA_PERIOD_SLOTS] = {};
};

// The drawing-style record (72 bytes in the files), kept and copied for the charts and dialogs.
struct FormulaDrawStyle {
    FormulaDrawStyle();
    int nStyle[4];
    COLORREF clr[4];
    int nExtra[2];
    float fValue[4];
    BYTE byTail[16];
};

class CFormularContent {
public:
    CFormularContent();
    CFormularContent(const CFormularContent&) = delete;
    CFormularContent& operator=(const CFormularContent&) = delete;
    virtual ~CFormularContent() = default;

    // The class factory of the store's archive reader.
    static CFormularContent* CreateObject();

    // Copies another definition (nothing for null): the numeric block, the drawing style, the per-period values
    // and the texts; the language versions and the current values stay.
    void CopyFrom(const CFormularContent* pSource);
    // Rebuilds the per-period values: one row per parameter holding its default in every slot.
    void ResetPeriodValues();
    // Compiles the formula text (folded to lower case) without bar data; records the deploy byte and whether
    // compiling failed (m_bCompileFailed). Returns the deploy byte.
    BYTE TestCompile();

    // ---- the numeric block (240 bytes in the files, in this order) ----
    float m_fMax[FORMULA_MAX_PARAMS] = {};
    float m_fMin[FORMULA_MAX_PARAMS] = {};
    float m_fDefault[FORMULA_MAX_PARAMS] = {};
    float m_fParamExtra[FORMULA_MAX_PARAMS] = {}; // a fourth float per parameter, copied and stored only
    float m_fHorizLine[FORMULA_HORIZ_LINES] = {};
    int m_nReserved1[3] = {};
    BYTE m_byPeriods[FORMULA_PERIOD_SLOTS] = {};
    int m_bSystem = 1;   // origin word: 1 built in, 0 made in the formula editor
    int m_bCommon = 0;   // frequently used
    int m_bPassword = 0; // protected by m_strPassword
    BYTE m_bMainChart = 0;
    BYTE m_byParamCount = 0; // 0 to 8
    BYTE m_byExtra = 0;
    BYTE m_byStyle = 0; // 1 when m_pDrawStyle is set
    // Shown as a tab of the indicator strip in its second mode. Its own byte: the first of the eight reserved
    // bytes after the style byte (offset 200 of the block), zero in files that predate it.
    BYTE m_bInStrip = 0;
    BYTE m_byReserved2[7] = {};
    BYTE m_byUseCurrentValue = 0; // 1: the current values serve every period
    BYTE m_byDeploy = 0;          // the formula uses deployref, deploysum or deploywin
    BYTE m_byReserved3[2] = {};
    int m_nSaveMark = 0;
    BYTE m_byReserved4[24] = {};

    // ---- the rest ----
    std::unique_ptr<FormulaDrawStyle> m_pDrawStyle;
    std::vector<FLOAT11> m_arrPeriodValue; // one row per parameter

    CString m_strName;
    CString m_strPassword; // empty when not protected; never logged
    CString m_strDescription;
    CString m_strDescriptionLang[FORMULA_LANGUAGES];
    CString m_strNotes;
    CString m_strNotesLang[FORMULA_LANGUAGES];
    CString m_strParamName[FORMULA_MAX_PARAMS];
    CString m_strFormula;
    CString m_strExplain;
    CString m_strExplainLang[FORMULA_LANGUAGES];
    CString m_strLock1; // either lock non-empty: never exported, formula text never shown
    CString m_strLock2;
    CString m_strExtra1;
    CString m_strExtra2;
    CString m_strGroup;
    CString m_strGroupLang[FORMULA_LANGUAGES];
    CString m_strTerm; // "长期", "中期" or "短期"
    CString m_strLast;

    float m_fCurrentValue[FORMULA_MAX_PARAMS] = {};

    // Not stored: set by TestCompile.
    BOOL m_bCompileFailed = FALSE;
};

// The period codes of the 16 slots of the chart period list, in slot order; the configuration sets them when it
// loads its period table. Until then every period reads slot 0.
void SetFormulaPeriodKeys(const std::vector<int>& keys);
// The slot of a period code in the chart period list; 0 when the period is not listed.
int FindChartPeriodSlot(int nPeriod);

// The value of parameter i of the definition for a period code.
float GetFormulaParamValue(int i, int nPeriod, const CFormularContent* pDefinition);

// The text a dialog shows for the formula: empty for a locked definition, text 4661 for a protected one,
// else the formula text.
CString GetFormulaDisplayText(const CFormularContent* pDefinition);
