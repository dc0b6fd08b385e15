#include "tradectrl/TypedNumber.h"

#include <cmath>
#include <cstdlib>

#include "platform/Encoding.h"

bool ReadTypedNumber(const CString& text, int nDecimals, bool bSigned, double* pValue) {
    if (pValue)
        *pValue = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (c == u'-' && i == 0 && bSigned)
            continue;
        if (c == u'.' && !point && nDecimals > 0) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return false;
        ++digits;
        if (point && ++decimals > nDecimals)
            return false;
    }
    if (digits == 0)
        return false;
    // The text is now only digits, a point and a sign: strtod reads all of it, '.' being the decimal point always.
    const double value = std::strtod(CStringToUtf8(text).c_str(), nullptr);
    if (!std::isfinite(value))
        return false;
    if (pValue)
        *pValue = value;
    return true;
}

double TypedNumberOrZero(const CString& text) {
    double value = 0;
    ReadTypedNumber(text, kTypedNumberAnyDecimals, true, &value);
    return value;
}
