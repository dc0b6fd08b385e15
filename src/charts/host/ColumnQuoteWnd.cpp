/*
 * Holds the binding, size and quote helpers of a quote widget. Bind sets the product and its
 * digits, which GetPriceColorIndex and the destructor then rely on; OnCreate drops the binding, so
 * Bind has to follow it.
 */
#include "charts/host/ColumnQuoteWnd.h"

#include <cmath>

#include "charts/intraday/TickListPaint.h"
#include "charts/kline/ChartPaint.h"
#include "core/Rounding.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "core/NumberText.h"
#include "ui/widgets/VirtualScreen.h"

float FiniteOrNoValue(float v) {
    return std::isfinite(v) ? v : NoValueFloat();
}

bool QuoteValueUsable(float v) {
    // Rounding comes first, so 0.00004 becomes 0 and is not usable, while 0.0001 is.
    return !IsNoValueFloat(v) && std::fabs(RoundByFormat(4, v)) > 0.00001f;
}

CColumnQuoteWnd::~CColumnQuoteWnd() {
    if (!m_bBound)
        return;
    // The cancel needs the kind word, which is derived from the product's dictionary entry.
    SymbolInfo info;
    if (CData::GetInstance()->m_dict.GetCodeInfo(m_nCode, info))
        CancelDataRequest(m_nRequestId, KindWordOf(info), m_nCode);
}

void CColumnQuoteWnd::OnCreate(CVirtualScreen* pScreen, int cx, int cy) {
    m_pScreen = pScreen;
    m_nWidth = cx;
    m_nHeight = cy;
    m_bBound = FALSE;
    m_nRequestId = 0;
}

void CColumnQuoteWnd::OnSize(int cx, int cy) {
    m_nWidth = cx;
    m_nHeight = cy;
}

int CColumnQuoteWnd::GetPriceColorIndex(float v, float ref) const {
    const int d = TickColorDigits(m_nCode);
    // A tenth of the last digit: with 2 digits the tolerance is 0.001, so 10.01 against 10.00 is a
    // rise while float noise stays flat.
    const float t = static_cast<float>(std::pow(10.0, -(d + 1)));
    const float diff = v - ref;
    if (diff > t)
        return kColorRise;
    if (diff < -t)
        return kColorFall;
    return kColorFlat;
}

void CColumnQuoteWnd::Bind(int nCode) {
    m_bBound = TRUE;
    m_nCode = nCode;
    m_nDigits = ChartProductDigits(nCode);
}

void CColumnQuoteWnd::Invalidate() {
    if (m_pScreen)
        m_pScreen->InvalidateWnd(0, this, nullptr);
}
