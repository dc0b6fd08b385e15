#include "formula/FormulaText.h"

#include "core/LogWriter.h"

namespace {

int LogMessageBox(const CString& strText, UINT /*nFlags*/) {
    WriteLog(1, u"formula message: %s", strText);
    return 1;
}

PFN_FORMULA_MESSAGEBOX g_pfnFormulaMessageBox = &LogMessageBox;
PFN_FORMULA_TEXT g_pfnFormulaText = nullptr;

} // namespace

void SetFormulaTextHook(PFN_FORMULA_TEXT pfn) {
    g_pfnFormulaText = pfn;
}

CString FormulaResText(int nTextId) {
    if (g_pfnFormulaText) {
        CString text = g_pfnFormulaText(static_cast<UINT>(nTextId));
        if (!text.IsEmpty())
            return text;
    }
    CString text;
    text.Format(u"error %d", nTextId);
    return text;
}

void SetFormulaMessageBoxHook(PFN_FORMULA_MESSAGEBOX pfn) {
    g_pfnFormulaMessageBox = pfn ? pfn : &LogMessageBox;
}

int FormulaMessageBox(const CString& strText, UINT nFlags) {
    return g_pfnFormulaMessageBox(strText, nFlags);
}
