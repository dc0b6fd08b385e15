#pragma once

// CColumnQuoteWnd: what the right column's price ladder and quote panel share. Each is a windowless widget that
// takes no input, bound to one product (SetSymbol of the widget), active or not, keeping the product's last quote
// and the id of its quote request, which the widget's destruction cancels; both colour a value against a
// reference by the configuration's rise, flat and fall entries. Interface thread only.

#include "marketdata/MarketData.h"
#include "ui/widgets/VirtualWnd.h"

// A quote number that carries a value: not the no-value mark, and rounded to four decimals further from zero than
// 0.00001.
bool QuoteValueUsable(float v);
// A number from the server that is not finite reads as the no-value mark ("---" in every format).
float FiniteOrNoValue(float v);

class CColumnQuoteWnd : public CVirtualWnd {
public:
    static constexpr int kColorRise = 35;
    static constexpr int kColorFlat = 36;
    static constexpr int kColorFall = 37;

    ~CColumnQuoteWnd() override;

    // Screen and size kept; unbound, request id 0.
    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override;
    void OnSize(int cx, int cy) override;
    BOOL CanFocus() override { return FALSE; }

    // 35 (rise), 37 (fall) or 36 (flat): v against ref with the tolerance of the product's dictionary digits.
    int GetPriceColorIndex(float v, float ref) const;

    CVirtualScreen* m_pScreen = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    BOOL m_bActive = FALSE;
    BOOL m_bBound = FALSE;
    int m_nCode = 0;
    int m_nDigits = 3;
    MarketQuote m_quote;
    bool m_bQuoteLoaded = false;
    int m_nRequestId = 0;

protected:
    // Bound to the product, with its price digits.
    void Bind(int nCode);
    // The whole widget repainted on layer 0.
    void Invalidate();
};
