/*
 * Draws a button from its state flags and turns pointer events into changes of those flags. Each
 * pointer handler sets its flag first and ends with Repaint, which marks the widget dirty on layer
 * 0; the screen later calls OnDraw, which picks the picture from the flags. Entering and leaving
 * also set and clear the screen's tip text. The hover flag is recorded but does not change the
 * picture.
 */
#include "ui/widgets/VirtualButton.h"

#include "core/Config.h"
#include "ui/widgets/VirtualScreen.h"

void CVirtualButton::OnCreate(CVirtualScreen* pScreen, int cx, int cy) {
    m_pScreen = pScreen;
    m_cx = cx;
    m_cy = cy;
    m_bPressed = FALSE;
    m_bHover = FALSE;
    m_bSelected = FALSE;
}

void CVirtualButton::OnSize(int cx, int cy) {
    m_cx = cx;
    m_cy = cy;
}

void CVirtualButton::OnDraw(int nLayer, CDC* pDC) {
    if (nLayer != 0 || !pDC)
        return;
    if (m_pImage) {
        // With 2 frames and a height of 20, a pressed button takes frame 1, so the source starts
        // at row 20 of the strip.
        const int frame = (m_bPressed || m_bSelected) ? m_nFrameCount - 1 : 0;
        Gdiplus::Graphics graphics(pDC->GetSafeHdc());
        graphics.DrawImage(m_pImage, Gdiplus::Rect(0, 0, m_cx, m_cy), 0, frame * m_cy, m_cx, m_cy, Gdiplus::UnitPixel);
    } else if (m_bitmap.GetSafeHandle()) {
        CDC memDC;
        memDC.CreateCompatibleDC(pDC);
        CBitmap* old = memDC.SelectObject(&m_bitmap);
        const int row = m_bSelected ? m_cy : 0; // the press is not shown by a bitmap
        pDC->TransparentBlt(0, 0, m_cx, m_cy, &memDC, 0, row, m_cx, m_cy, kTransparentKey);
        // The old bitmap goes back before memDC ends, because a bitmap can be selected into just
        // one DC at a time and m_bitmap is needed again at the next draw.
        memDC.SelectObject(old);
    }
    if (m_strCaption.IsEmpty())
        return;
    CConfig* config = CConfig::GetInstance();
    // An index outside the configuration's tables drops the caption and keeps the picture.
    if (!config || m_nFontIndex < 0 || m_nFontIndex >= CONFIG_FONT_COUNT || m_nColorIndex < 0 ||
        m_nColorIndex >= CONFIG_SCHEME_COLORS)
        return;
    CFont font;
    font.CreateFontIndirect(&config->m_lfFonts[m_nFontIndex]);
    CFont* oldFont = pDC->SelectObject(&font);
    pDC->SetTextColor(config->m_clrScheme[m_nColorIndex]);
    pDC->SetBkMode(TRANSPARENT);
    CRect rc(0, 0, m_cx, m_cy);
    pDC->DrawText(m_strCaption, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    pDC->SelectObject(oldFont);
}

BOOL CVirtualButton::OnSetCursor(int x, int y) {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

void CVirtualButton::Repaint() {
    if (m_pScreen)
        m_pScreen->InvalidateWnd(0, this, nullptr);
}

void CVirtualButton::OnMouseEnter() {
    m_bHover = TRUE;
    if (m_pScreen)
        m_pScreen->SetTipText(m_strTipText);
    Repaint();
}

void CVirtualButton::OnMouseLeave() {
    m_bHover = FALSE;
    if (m_pScreen)
        m_pScreen->SetTipText(CString());
    Repaint();
}

void CVirtualButton::OnLButtonDown(int x, int y) {
    m_bPressed = TRUE;
    if (m_pHandler)
        m_pHandler->OnButtonClick(m_nID);
    Repaint();
}

void CVirtualButton::OnLButtonUp(int x, int y) {
    m_bPressed = FALSE;
    Repaint();
}
