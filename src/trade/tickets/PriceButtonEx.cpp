// The one-click panel's windowless button: faces, captions, prices, hover tip and the click rule.

#include "trade/tickets/PriceButtonEx.h"

#include "platform/WindowDC.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

} // namespace

CPriceButtonEx::CPriceButtonEx() {
    m_fontLabel.CreateFont(-18, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           PROOF_QUALITY, FF_SWISS, u"Microsoft Sans Serif");
    m_fontLarge.CreateFont(-24, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           PROOF_QUALITY, FF_SWISS, u"Microsoft Sans Serif");
}

CPriceButtonEx::~CPriceButtonEx() = default;

void CPriceButtonEx::OnCreate(CVirtualScreen* pScreen, int cx, int cy) {
    m_pScreen = pScreen;
    m_nWidth = cx;
    m_nHeight = cy;
    m_bPressed = FALSE;
    m_bHover = FALSE;
}

void CPriceButtonEx::OnSize(int cx, int cy) {
    m_nWidth = cx;
    m_nHeight = cy;
}

void CPriceButtonEx::Repaint() {
    if (m_pScreen)
        m_pScreen->InvalidateWnd(0, this, nullptr);
}

BOOL CPriceButtonEx::OnSetCursor(int, int) {
    ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
    return TRUE;
}

void CPriceButtonEx::OnMouseEnter() {
    m_bHover = TRUE;
    if (m_pScreen)
        m_pScreen->SetTipText(m_strTip);
    Repaint();
}

void CPriceButtonEx::OnMouseLeave() {
    m_bHover = FALSE;
    if (m_pScreen)
        m_pScreen->SetTipText(CString());
    Repaint();
}

// A double click arrives as down, up, double-click, up: the first up reports the click, this
// handler the double click, and m_bAfterDouble silences the last up.
void CPriceButtonEx::OnLButtonDblClk(int, int) {
    m_bPressed = FALSE;
    // The button-up that ends this double click is not a second click.
    m_bAfterDouble = TRUE;
    Repaint();
    if (m_bHover && m_pHandler)
        m_pHandler->OnPriceButtonDblClick(m_nID);
}

void CPriceButtonEx::OnLButtonDown(int, int) {
    m_bPressed = TRUE;
    // A fresh press drops a flag left by a double click whose button-up never reached this button.
    m_bAfterDouble = FALSE;
    Repaint();
}

void CPriceButtonEx::OnLButtonUp(int, int) {
    m_bPressed = FALSE;
    Repaint();
    if (m_bAfterDouble) {
        m_bAfterDouble = FALSE;
        return;
    }
    // Releasing after dragging off the button reports nothing, because leaving has cleared
    // m_bHover.
    if (m_bHover && m_pHandler)
        m_pHandler->OnPriceButtonClick(m_nID);
}

// With 3 states, disabled gives row 2, pressed or hovered row 1 and normal row 0. With the default
// 2 states, pressed or hovered gives row 0 too, so the face does not change. OnDraw calls this
// only for a positive state count.
int CPriceButtonEx::ImageRow() const {
    if (!m_bEnabled)
        return m_nImageStates - 1;
    if (m_bPressed || m_bHover)
        return m_nImageStates - 2;
    return 0;
}

void CPriceButtonEx::OnDraw(int nLayer, CDC* pDC) {
    if (nLayer != 0 || !pDC)
        return;
    // The image strip wins when a bitmap is set as well; the positive count also guards the
    // division below.
    if (m_pImage && m_nImageStates > 0) {
        const int rowHeight = static_cast<int>(m_pImage->GetHeight()) / m_nImageStates;
        Gdiplus::Graphics graphics(pDC->GetSafeHdc());
        // The source is one row at full image width, stretched to the button's size; an image 120
        // high with 3 states starts its hover row at y = 40.
        graphics.DrawImage(m_pImage, Gdiplus::Rect(0, 0, m_nWidth, m_nHeight), 0, ImageRow() * rowHeight,
                           static_cast<INT>(m_pImage->GetWidth()), rowHeight, Gdiplus::UnitPixel);
    } else if (m_bmpFace.GetSafeHandle()) {
        BITMAP info{};
        m_bmpFace.GetBitmap(&info);
        const int rowHeight = info.bmHeight / 3;
        // Unlike the image strip, the bitmap has separate hover and pressed rows, and the pressed
        // one shows only while the mouse is over the button; m_bEnabled plays no part here.
        const int row = m_bPressed && m_bHover ? 2 : (m_bHover ? 1 : 0);
        CDC memory;
        memory.CreateCompatibleDC(pDC);
        CBitmap* old = memory.SelectObject(&m_bmpFace);
        pDC->TransparentBlt(0, 0, m_nWidth, m_nHeight, &memory, 0, row * rowHeight, info.bmWidth, rowHeight, kMagenta);
        // Putting the old bitmap back releases m_bmpFace, which can be selected into only one DC
        // at a time.
        memory.SelectObject(old);
    }
    if (m_strCaption.IsEmpty())
        return;
    // A caption holding "---" has no price to split off, so it is drawn as plain centred text even
    // in price mode.
    if (m_bPriceMode && m_strCaption.Find(u"---") < 0) {
        DrawPrice(pDC);
        return;
    }
    pDC->SetBkMode(TRANSPARENT);
    CFont* old = m_pCaptionFont ? pDC->SelectObject(m_pCaptionFont) : nullptr;
    pDC->SetTextColor(m_bEnabled ? m_clrCaption : kDisabledText);
    CRect rc(0, 0, m_nWidth, m_nHeight);
    pDC->DrawText(m_strCaption, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    if (old)
        pDC->SelectObject(old);
}

void CPriceButtonEx::DrawPrice(CDC* pDC) {
    const CString label = m_strCaption.Left(1);
    // The caption is one label character, one separator that is dropped, then the price: "B
    // 1.2345" gives "B" and "1.2345".
    CString price = m_strCaption.Mid(2);
    price.Trim();
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(255, 255, 255));
    CFont* old = pDC->SelectObject(&m_fontLabel);
    CFont* priceFont = m_bQuoteKind3 == 1 ? &m_fontLarge : &m_fontLabel;
    if (!m_bLabelRight) {
        CRect box(5, 2, 45, m_nHeight - 3);
        pDC->DrawText(label, &box, DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX);
        pDC->SelectObject(priceFont);
        const CSize size = pDC->GetTextExtent(price);
        // Centres the measured text: a button height of 40 and a text height of 24 give a top of
        // 8.
        const int top = (m_nHeight - size.cy) / 2;
        CRect r(0, top, m_nWidth - 10, top + size.cy);
        pDC->DrawText(price, &r, DT_SINGLELINE | DT_RIGHT | DT_NOPREFIX);
    } else {
        pDC->SelectObject(priceFont);
        const CSize size = pDC->GetTextExtent(price);
        const int top = (m_nHeight - size.cy) / 2;
        CRect r(5, top, m_nWidth, top + size.cy);
        pDC->DrawText(price, &r, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
        pDC->SelectObject(&m_fontLabel);
        const CSize labelSize = pDC->GetTextExtent(label);
        const int labelTop = (m_nHeight - labelSize.cy) / 2;
        CRect l(0, labelTop, m_nWidth - 5, labelTop + labelSize.cy);
        pDC->DrawText(label, &l, DT_SINGLELINE | DT_RIGHT | DT_NOPREFIX);
    }
    pDC->SelectObject(old);
}
