// Texts of the trade server's result codes, and the price comparison of the trading windows.

#include <cstdlib>

#include "core/PriceMath.h"
#include "textres/TextRes.h"
#include "trading/BullionTraderDlg.h"

namespace {

struct NamedCode {
    int nCode;
    UINT nSimplified;  // the text GetServerRetText gives
    UINT nTraditional; // the pair's other text
    bool bSeriesFallback; // an empty text falls back to the 26000 series
};

// Codes with texts of their own; the others of 2..100 use the 26000 series.
constexpr NamedCode kNamedCodes[] = {
    {1, 10012, 10013, true},     {13, 10003, 10004, true},    {14, 10015, 10016, true},
    {102, 26186, 26187, false},  {105, 26315, 26316, false},  {108, 26318, 26319, false},
    {109, 26318, 26319, false},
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

CString Load(UINT nId) {
    return CTextRes::GetInstance()->LoadStringW(nId);
}

CString WithCode(const CString& strText, int nCode) {
    CString result = strText;
    CString code;
    code.Format(u"(%d)", nCode);
    result += code;
    return result;
}

} // namespace

CString GetServerRetText(int nCode) {
    CString text;
    if (const NamedCode* pNamed = FindNamed(nCode)) {
        text = Load(pNamed->nSimplified);
        if (text.IsEmpty() && pNamed->bSeriesFallback)
            text = Load(kSeriesBase + 3 * nCode);
    } else if (InSeries(nCode)) {
        text = Load(kSeriesBase + 3 * nCode);
    }
    if (text.IsEmpty() && nCode > 0)
        text = Load(kSeriesBase + 3 * kGeneralRefusal);
    return WithCode(text, nCode);
}

CString GetServerRetTextPair(int nCode, CString& strSimplified) {
    CString traditional;
    CString simplified;
    const NamedCode* pNamed = FindNamed(nCode);
    if (pNamed) {
        traditional = Load(pNamed->nTraditional);
        simplified = Load(pNamed->nSimplified);
    }
    if ((pNamed && pNamed->bSeriesFallback && traditional.IsEmpty()) || InSeries(nCode)) {
        traditional = Load(kSeriesBase + 1 + 3 * nCode);
        simplified = Load(kSeriesBase + 3 * nCode);
    }
    if (nCode > 0 && simplified.IsEmpty())
        simplified = Load(kSeriesBase + 3 * kGeneralRefusal);
    if (nCode > 0 && traditional.IsEmpty())
        traditional = Load(kSeriesBase + 1 + 3 * kGeneralRefusal);
    strSimplified = WithCode(simplified, nCode);
    return WithCode(traditional, nCode);
}

bool PriceEquals(int nDigits, double a, double b) {
    const double tolerance = PowerOfTen(-(nDigits + 1));
    return a > b - tolerance && a < b + tolerance;
}
