#include "tradectrl/BullionTradeWnd.h"

#include <algorithm>

#include "platform/FixedText.h"
CString CBullionTradeWnd::FormatPrice(double value, int digits) {
    return FixedPointText(value, std::clamp(digits, 0, 10));
}
