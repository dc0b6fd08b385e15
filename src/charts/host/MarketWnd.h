#pragma once

// CMarketWnd: the quote panel in the middle of the chart host's right column: label and value pairs of the
// product's quote (price, change, previous close, open, high, low, volumes, ratios), two pairs to a 20-pixel
// line. The product's market kind picks the pairs: 8 for kinds 4 and 8, 14 for kind 1, 12 for kind 2, 11 for
// kind 3, none for any other. While active and bound it keeps one quote subscription of its product, renewed on
// Activate, SetSymbol, the reload-all event and every quote whose time falls on a whole hour. It takes no input.
// Interface thread only.

#include <vector>

#include "marketdata/MarketData.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "ui/frame/widgets/VirtualWnd.h"

// A quote number that carries a value: not the no-value mark, and rounded to four decimals further from zero than
// 0.00001.
bool QuoteValueUsable(float v);
// A number from the server that is not finite reads as the no-value mark ("---" in every format).
float FiniteOrNoValue(float v);

struct MarketRow {
    CString strLabel;
    CString strValue;
    COLORREF clrValue = 0;
};

class CMarketWnd : public CVirtualWnd {
public:
    static constexpr int kLineHeight = 20;

    CMarketWnd();
    ~CMarketWnd() override;

    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override;
    void OnSize(int cx, int cy) override;
    void OnDraw(int nLayer, CDC* pDC) override;
    BOOL CanFocus() override { return FALSE; }

    // Marks the panel active (the argument is not read); a bound panel renews its subscription and rows.
    void Activate(int bIgnored);
    void SetSymbol(int nCode);
    // A quote event of the code (-1: any); bForce renews the subscription whatever the quote's time.
    void OnQuoteChanged(int nCode, bool bForce);
    // The rows of the product's kind from the last quote (labels with empty values while none is loaded).
    void BuildRows();
    // 0 unbound or for a product the dictionary lacks; else 20 per line of two pairs (140, 120, 120, 80 or 0).
    int GetHeight();
    // Configuration colour 35 (rise), 37 (fall) or 36 (flat): v against ref with the tolerance of the product's
    // dictionary digits.
    COLORREF GetChangeColor(float v, float ref);

    const std::vector<MarketRow>& Rows() const { return m_rows; }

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

private:
    bool LoadQuote(bool bRenew);
    void Invalidate();

    std::vector<MarketRow> m_rows;
    CFont m_fontLabel; // configuration font 2
    CFont m_fontValue; // 3
};
