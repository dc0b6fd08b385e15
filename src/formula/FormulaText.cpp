/*
 * Supplies message texts by number and shows messages, each through a replaceable function pointer
 * with a fallback that needs no user interface. A new hook takes effect from the next call.
 */
#include "formula/FormulaText.h"

#include <algorithm>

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

CString FormulaUnknownNameText(int nTextId, const CString& strSource, int nPos, int nLength) {
    const int length = strSource.GetLength();
    // The position is limited first because the longest allowed length depends on it; together
    // they keep Mid inside the source.
    nPos = std::clamp(nPos, 0, length);
    nLength = std::clamp(nLength, 0, length - nPos);
    int line = 1;
    int lineStart = 0;
    for (int i = 0; i < nPos; ++i)
        if (strSource[i] == u'\n') {
            ++line;
            lineStart = i + 1;
        }
    CString text;
    text.Format(FormulaResText(nTextId), strSource.Mid(nPos, nLength), line, nPos - lineStart + 1);
    return text;
}

void SetFormulaMessageBoxHook(PFN_FORMULA_MESSAGEBOX pfn) {
    g_pfnFormulaMessageBox = pfn ? pfn : &LogMessageBox;
}

int FormulaMessageBox(const CString& strText, UINT nFlags) {
    return g_pfnFormulaMessageBox(strText, nFlags);
}
