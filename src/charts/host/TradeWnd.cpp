// The chart host's right column: the stacking of ladder, quote panel and tick list.

#include "charts/host/TradeWnd.h"

#include <algorithm>

#include "charts/host/MarketWnd.h"
#include "charts/host/PriceWnd.h"
#include "ui/widgets/VirtualScreen.h"

// Stacks the bands from the top down, each starting where the one above ends. A null ladder or
// quote panel counts as height 0, but its separator keeps its pixel: with heights 240 and 100 the
// separators start at 240 and 341 and the bottom widget at 342.
void CTradeWnd::Rectangles(RECT out[5]) {
    const int w = m_nWidth;
    const int p = m_pPriceWnd ? m_pPriceWnd->LadderHeight() : 0;
    const int q = m_pMarketWnd ? m_pMarketWnd->GetHeight() : 0;
    out[0] = RECT{0, 0, w, p};
    out[1] = RECT{0, p, w, p + 1};
    out[2] = RECT{0, p + 1, w, p + 1 + q};
    out[3] = RECT{0, p + 1 + q, w, p + 2 + q};
    out[4] = RECT{0, p + 2 + q, w, std::max(m_nHeight, p + 2 + q)}; // never a negative height
}

void CTradeWnd::OnCreate(CVirtualScreen* pScreen, int cx, int cy) {
    m_pScreen = pScreen;
    m_nWidth = cx;
    m_nHeight = cy;
    if (!m_pScreen)
        return;
    RECT rc[5];
    Rectangles(rc);
    // The order must match Rectangles, because the index pairs child and rectangle. A pointer
    // still null here is skipped, and RecalcLayout only moves children, it does not add them.
    CVirtualWnd* children[5] = {m_pPriceWnd, &m_border1, m_pMarketWnd, &m_border2, m_pBottomWnd};
    for (int i = 0; i < 5; ++i)
        if (children[i])
            m_pScreen->AddWnd(children[i], this, TRUE, rc[i]);
}

void CTradeWnd::OnSize(int cx, int cy) {
    m_nWidth = cx;
    m_nHeight = cy;
    RecalcLayout();
}

void CTradeWnd::RecalcLayout() {
    // Before OnCreate has stored a screen, a resize only records the size.
    if (!m_pScreen)
        return;
    RECT rc[5];
    Rectangles(rc);
    CVirtualWnd* children[5] = {m_pPriceWnd, &m_border1, m_pMarketWnd, &m_border2, m_pBottomWnd};
    for (int i = 0; i < 5; ++i)
        if (children[i])
            m_pScreen->MoveWnd(children[i], rc[i]);
}
