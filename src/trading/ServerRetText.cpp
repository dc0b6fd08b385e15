#include "trading/ServerRetText.h"

#include <cmath>

#include "textres/TextRes.h"

namespace {

// Result codes with texts of their own: {code, first text, second text}. The first text is the one a refusal
// shows; the second serves the other script of a trade-event text.
struct OwnTexts {
    int nCode;
    UINT nFirst;
    UINT nSecond;
    bool bFallsBack; // an empty text falls back to the numbered series
};
constexpr OwnTexts kOwnTexts[] = {
    {1, 10012, 10013, true},    {13, 10003, 10004, true},   {14, 10015, 10016, true},   {102, 26186, 26187, false},
    {105, 26315, 26316, false}, {108, 26318, 26319, false}, {109, 26318, 26319, false},
};
constexpr UINT kSeriesBase = 26000; // 26000 + 3 x code and the text after it

bool InSeries(int nCode) { return (nCode >= 2 && nCode <= 12) || (nCode >= 15 && nCode <= 100); }

CString Text(UINT nId) { return CTextRes::GetInstance()->LoadStringW(nId); }

CString WithCode(const CString& text, int nCode) {
    CString out = text;
    out.AppendFormat(u"(%d)", nCode);
    return out;
}

const OwnTexts* FindOwn(int nCode) {
    for (const OwnTexts& own : kOwnTexts)
        if (own.nCode == nCode)
            return &own;
    return nullptr;
}

} // namespace

CString GetServerRetText(int nCode) {
    CString text;
    if (const OwnTexts* own = FindOwn(nCode)) {
        text = Text(own->nFirst);
        if (text.IsEmpty() && own->bFallsBack)
            text = Text(kSeriesBase + 3 * nCode);
    } else if (InSeries(nCode)) {
        text = Text(kSeriesBase + 3 * nCode);
    }
    return WithCode(text, nCode);
}

CString GetServerRetTextPair(int nCode, CString& strFirst) {
    CString first, second;
    if (const OwnTexts* own = FindOwn(nCode)) {
        first = Text(own->nFirst);
        second = Text(own->nSecond);
        if (second.IsEmpty() && own->bFallsBack) {
            first = Text(kSeriesBase + 3 * nCode);
            second = Text(kSeriesBase + 3 * nCode + 1);
        }
    } else if (InSeries(nCode)) {
        first = Text(kSeriesBase + 3 * nCode);
        second = Text(kSeriesBase + 3 * nCode + 1);
    }
    strFirst = WithCode(first, nCode);
    return WithCode(second, nCode);
}

bool PriceEquals(int nDigits, double a, double b) {
    const double e = std::pow(10.0, -(nDigits + 1));
    return a > b - e && a < b + e;
}
