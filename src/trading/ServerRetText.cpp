// Texts of the trade server's result codes, and the price comparison of the trading windows.

#include <cstdlib>

#include "core/PriceMath.h"
#include "textres/TextRes.h"
#include "trading/BullionTraderDlg.h"

namespace {

struct NamedCode {
    int nCode;
    UINT nText;
    bool bSeriesFallback; // an empty text falls back to the 26000 series
};

// Codes with texts of their own; the others of 2..100 use the 26000 series.
constexpr NamedCode kNamedCodes[] = {
    {1, 10012, true}, {13, 10003, true}, {14, 10015, true}, {102, 26186, false},
    {105, 26315, false}, {108, 26318, false}, {109, 26318, false},
};

constexpr UINT kSeriesBase = 26000;
// The series' last code (100) reads "the trade server refused the request": the text of every refusal that has
// none of its own (101, 103, 250...), so that no refusal shows a bare code.
constexpr int kGeneralRefusal = 100;

bool InSeries(int nCode) {
    return nCode >= 2 && nCode <= 100 && nCode != 13 && nCode != 14;
}

const NamedCode* FindNamed(int nCode) {
    for (const NamedCode& entry : kNamedCodes) {
        if (entry.nCode == nCode)
            return &entry;
    }
    return nullptr;
}

CString WithCode(const CString& strText, int nCode) {
    CString result = strText;
    CString code;
    code.Format(u"(%d)", nCode);
    result += code;
    return result;
}

} // namespace

CString GetServerRetText(int nCode) { return GetServerRetTextIn(nCode, CTextRes::GetInstance()->GetLangType()); }

CString GetServerRetTextIn(int nCode, int nLangType) {
    const CLangTable* table = CTextRes::GetInstance()->GetTable(nLangType);
    const auto load = [table](UINT id) { return table ? table->GetString(id) : CString(); };
    CString text;
    if (const NamedCode* pNamed = FindNamed(nCode)) {
        text = load(pNamed->nText);
        if (text.IsEmpty() && pNamed->bSeriesFallback)
            text = load(kSeriesBase + 3 * nCode);
    } else if (InSeries(nCode)) {
        text = load(kSeriesBase + 3 * nCode);
    }
    if (text.IsEmpty() && nCode > 0)
        text = load(kSeriesBase + 3 * kGeneralRefusal);
    return WithCode(text, nCode);
}

bool PriceEquals(int nDigits, double a, double b) {
    const double tolerance = PowerOfTen(-(nDigits + 1));
    return a > b - tolerance && a < b + tolerance;
}
