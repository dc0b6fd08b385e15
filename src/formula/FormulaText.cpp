#include "formula/FormulaText.h"

#include "core/LangPublic.h"
#include "core/LogWriter.h"

namespace {

int LogMessageBox(const CString& strText, UINT /*nFlags*/) {
    WriteLog(1, u"formula engine message: %s", strText);
    return 1;
}

PFN_FORMULA_MESSAGEBOX g_pfnFormulaMessageBox = &LogMessageBox;

} // namespace

CString FormulaResText(int nTextId) {
    CString text = LoadResText(static_cast<UINT>(nTextId));
    if (!text.IsEmpty())
        return text;
    text.Format(u"error %d", nTextId);
    return text;
}

void SetFormulaMessageBoxHook(PFN_FORMULA_MESSAGEBOX pfn) {
    g_pfnFormulaMessageBox = pfn ? pfn : &LogMessageBox;
}

int FormulaMessageBox(const CString& strText, UINT nFlags) {
    return g_pfnFormulaMessageBox(strText, nFlags);
}
