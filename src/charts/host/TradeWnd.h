#pragma once

// CTradeWnd: the chart host's right column, a container that stacks three widgets the host owns, each under the
// column on the same screen: the price ladder (40 + 40 x its level count pixels), a 1-pixel separator, the quote
// panel (its own height), a second separator and, filling the rest, the tick list. The host sets the three
// pointers before it adds the column, and calls RecalcLayout after every product change, because the ladder and
// the panel change height with the product. The column owns only its two separators. Interface thread only.

#include "ui/widgets/VirtualBorderWnd.h"
#include "ui/widgets/VirtualWnd.h"

class CPriceWnd;
class CMarketWnd;

class CTradeWnd : public CVirtualWnd {
public:
    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override;
    void OnSize(int cx, int cy) override;
    BOOL CanFocus() override { return FALSE; }

    // Moves the five children to the column layout of the current product.
    void RecalcLayout();

    CPriceWnd* m_pPriceWnd = nullptr;
    CVirtualBorderWnd m_border1;
    CMarketWnd* m_pMarketWnd = nullptr;
    CVirtualBorderWnd m_border2;
    CVirtualWnd* m_pBottomWnd = nullptr;
    CVirtualScreen* m_pScreen = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;

private:
    // Ladder, separator, quote panel, separator and bottom widget, in column coordinates.
    void Rectangles(RECT out[5]);
};
