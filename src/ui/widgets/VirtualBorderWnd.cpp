/*
 * Fills the whole widget with one colour when layer 0 is drawn; the theme's colour is looked up at
 * each draw, so a changed theme shows at the next repaint.
 */
#include "ui/widgets/VirtualBorderWnd.h"

#include "core/ColorManager.h"

void CVirtualBorderWnd::OnCreate(CVirtualScreen* pScreen, int cx, int cy) {
    m_pScreen = pScreen;
    m_cx = cx;
    m_cy = cy;
}

void CVirtualBorderWnd::OnSize(int cx, int cy) {
    m_cx = cx;
    m_cy = cy;
}

void CVirtualBorderWnd::OnDraw(int nLayer, CDC* pDC) {
    CColorManager* colours = CColorManager::GetInstance();
    if (nLayer != 0 || !pDC || !colours)
        return;
    pDC->FillSolidRect(0, 0, m_cx, m_cy, m_clrLine == kThemeColor ? colours->GetColor(kBorderColorEntry) : m_clrLine);
}
