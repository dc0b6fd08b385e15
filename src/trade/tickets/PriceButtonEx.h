#pragma once

// CPriceButtonEx: the windowless button of the one-click trade panel (its price buttons, the mode toggle and the
// lot presets). Its face is a vertical image strip (last row disabled, the row before it pressed or hovered, row 0
// normal) or a three-row bitmap; it draws a centred caption or, in price mode, a side label and a price; the
// screen's tip shows its tip text while the mouse is over it. A click is reported on the button-up over the
// button; a double click reports one double-click event, and the button-up that ends it reports nothing, so a
// double click gives one click and one double click. Interface thread only.

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/GdiPlus.h"
#include "platform/String.h"
#include "ui/widgets/VirtualWnd.h"

class CPriceButtonExEventHandler {
public:
    virtual ~CPriceButtonExEventHandler() = default;
    virtual void OnPriceButtonClick(int nID) = 0;
    virtual void OnPriceButtonDblClick(int nID) = 0;
};

class CPriceButtonEx : public CVirtualWnd {
public:
    static constexpr COLORREF kDisabledText = RGB(204, 204, 204);

    CPriceButtonEx();
    ~CPriceButtonEx() override;

    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override;
    void OnSize(int cx, int cy) override;
    void OnDraw(int nLayer, CDC* pDC) override;
    BOOL OnSetCursor(int x, int y) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnLButtonDblClk(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;

    // The face image row drawn now (image faces).
    int ImageRow() const;

    CVirtualScreen* m_pScreen = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nID = 0;
    CPriceButtonExEventHandler* m_pHandler = nullptr;
    BOOL m_bPressed = FALSE;
    BOOL m_bHover = FALSE;
    CBitmap m_bmpFace;
    CString m_strCaption;
    Gdiplus::Image* m_pImage = nullptr; // not owned
    int m_nImageStates = 2;
    CString m_strTip;
    CFont* m_pCaptionFont = nullptr; // not owned
    COLORREF m_clrCaption = RGB(255, 255, 255);
    BOOL m_bEnabled = TRUE;
    BOOL m_bPriceMode = FALSE;
    BOOL m_bLabelRight = FALSE;
    int m_nDigits = 0;
    int m_nPipRatio = 0;
    int m_bQuoteKind3 = 1;

private:
    void Repaint();
    void DrawPrice(CDC* pDC);

    CFont m_fontLabel;           // 18 px
    CFont m_fontLarge;           // 24 px: prices of quote-kind-3 products
    BOOL m_bAfterDouble = FALSE; // the next button-up ends a double click
};
