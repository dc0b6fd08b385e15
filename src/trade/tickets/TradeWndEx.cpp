// CTradeWndEx: the one-click trade panel of the tick view.

#include "trade/tickets/TradeWndEx.h"

#include "ui/frame/widgets/VirtualScreen.h"
#include "ui/skin/ColorManager.h"

void CTradeWndEx::OnCreate(CVirtualScreen* pScreen, int cx, int cy) {
    m_pScreen = pScreen;
    m_nWidth = cx;
    m_nHeight = cy;
}

void CTradeWndEx::OnSize(int cx, int cy) {
    m_nWidth = cx;
    m_nHeight = cy;
}

void CTradeWndEx::OnDraw(int nLayer, CDC* pDC) {
    if (nLayer == 0)
        pDC->FillSolidRect(0, 0, m_nWidth, m_nHeight, CColorManager::GetInstance()->GetColor(82));
}

void CTradeWndEx::Invalidate() {
    if (m_pScreen)
        m_pScreen->InvalidateWnd(0, this, nullptr);
}

void CTradeWndEx::SetProduct(int nCode) {
    Activate();
    m_nCode = nCode;
    m_bProductSet = true;
    Invalidate();
}

void CTradeWndEx::Activate(int) {
    m_bActive = true;
}

void CTradeWndEx::OnQuoteUpdate(int nCode) {
    if (m_bProductSet && (nCode == -1 || nCode == m_nCode))
        Invalidate();
}

void CTradeWndEx::ClampRangeToProduct(unsigned int) {}

void CTradeWndEx::UpdateProductInfo(int bShowExpiry) {
    m_bShowExpiry = bShowExpiry;
    Invalidate();
}

void CTradeWndEx::UpdateModeCaption() {
    Invalidate();
}

void CTradeWndEx::ApplyPresetImages() {
    Invalidate();
}
