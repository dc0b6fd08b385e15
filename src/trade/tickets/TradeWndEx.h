#pragma once

// CTradeWndEx: the one-click trade panel, a windowless widget the tick view shows above its tick list for the
// tick view's product (the full width, 250 pixels high for dated products and 230 otherwise). This far it keeps
// what the tick view asks of it: the product it is bound to, whether it is active, the expiry-row flag and its
// companion tick list; it paints its background. Its buttons, inputs, quote line and table come with the order
// tickets' panel. Interface thread only.

#include "platform/DC.h"
#include "platform/Types.h"
#include "ui/frame/widgets/VirtualWnd.h"

class CFenBiWnd;

class CTradeWndEx : public CVirtualWnd, public CVirtualButtonEventHandler {
public:
    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override;
    void OnSize(int cx, int cy) override;
    void OnDraw(int nLayer, CDC* pDC) override;
    void OnButtonClick(int nID) override {}

    // Binds the panel to the product (and activates it).
    void SetProduct(int nCode);
    // Marks the panel active; any argument is ignored.
    void Activate(int nIgnored = 0);
    // Quotes of the code (-1: any) changed.
    void OnQuoteUpdate(int nCode);
    // A trade symbol changed: limits the range field to that symbol's range.
    void ClampRangeToProduct(unsigned int nSymbol);
    // Stores whether the expiry row of a dated product is shown.
    void UpdateProductInfo(int bShowExpiry);
    void UpdateModeCaption();
    // The lot presets take the theme's image strip again.
    void ApplyPresetImages();

    CVirtualScreen* m_pScreen = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nCode = 0;
    bool m_bProductSet = false;
    bool m_bActive = false;
    int m_bShowExpiry = 0;
    CFenBiWnd* m_pFenBiWnd = nullptr; // the tick list under the panel; set by the tick view

private:
    void Invalidate();
};
