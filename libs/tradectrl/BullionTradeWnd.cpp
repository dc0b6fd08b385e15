#include "tradectrl/BullionTradeWnd.h"

#include <algorithm>

CString CBullionTradeWnd::FormatPrice(double value, int digits) {
    CString format;
    format.Format(u"%%.%df", std::clamp(digits, 0, 10));
    CString text;
    text.Format(format.GetString(), value);
    return text;
}
