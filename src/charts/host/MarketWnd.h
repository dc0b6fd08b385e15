#pragma once

// CMarketWnd: the quote panel in the middle of the chart host's right column: label and value pairs of the
// product's quote (price, change, previous close, open, high, low, volumes, ratios), two pairs to a 20-pixel
// line. The product's market kind picks the pairs: 8 for kinds 4 and 8, 14 for kind 1, 12 for kind 2, 11 for
// kind 3, none for any other. While active and bound it keeps one quote subscription of its product, renewed on
// Activate, SetSymbol, the reload-all event and every quote whose time falls on a whole hour. It takes no input.
// Interface thread only.

#include <vector>

#include "charts/host/ColumnQuoteWnd.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/String.h"

struct MarketRow {
    CString strLabel;
    CString strValue;
    COLORREF clrValue = 0;
};

class CMarketWnd : public CColumnQuoteWnd {
public:
    static constexpr int kLineHeight = 20;

    CMarketWnd();
    ~CMarketWnd() override;

    void OnDraw(int nLayer, CDC* pDC) override;

    // Marks the panel active (the argument is not read); a bound panel renews its subscription and rows.
    void Activate(int bIgnored);
    void SetSymbol(int nCode);
    // A quote event of the code (-1: any); bForce renews the subscription whatever the quote's time.
    void OnQuoteChanged(int nCode, bool bForce);
    // The rows of the product's kind from the last quote (labels with empty values while none is loaded).
    void BuildRows();
    // 0 unbound or for a product the dictionary lacks; else 20 per line of two pairs (140, 120, 120, 80 or 0).
    int GetHeight();
    // The configuration's colour of GetPriceColorIndex(v, ref).
    COLORREF GetChangeColor(float v, float ref);

    const std::vector<MarketRow>& Rows() const { return m_rows; }

private:
    bool LoadQuote(bool bRenew);

    std::vector<MarketRow> m_rows;
    CFont m_fontLabel; // configuration font 2
    CFont m_fontValue; // 3
};
