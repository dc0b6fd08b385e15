#pragma once

// CVirtualButton: an image button drawn on layer 0 of a virtual screen. It fires on the press, not on the
// release: OnLButtonDown calls the handler's OnButtonClick at once, and the release (or the cancelled
// release) only returns it to its normal look. Its picture is an image strip of m_nFrameCount frames stacked
// top to bottom (the last frame while pressed or selected), or else a two-row bitmap (row cy while selected)
// whose magenta pixels are transparent; a caption in a font and colour of the configuration's tables may be
// drawn over it. The owner sets the fields, and the handler, before AddWnd. Interface thread only.

#include "platform/Gdi.h"
#include "platform/GdiPlus.h"
#include "platform/String.h"
#include "ui/widgets/VirtualWnd.h"

class CVirtualButton : public CVirtualWnd {
public:
    static constexpr COLORREF kTransparentKey = RGB(255, 0, 255);

    CVirtualButton() = default;

    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override;
    void OnSize(int cx, int cy) override;
    void OnDraw(int nLayer, CDC* pDC) override;
    BOOL CanFocus() override { return FALSE; }
    BOOL OnSetCursor(int x, int y) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;

    CVirtualScreen* m_pScreen = nullptr;
    int m_cx = 0;
    int m_cy = 0;
    int m_nID = 0;
    CVirtualButtonEventHandler* m_pHandler = nullptr; // must be set before the button can be pressed
    BOOL m_bPressed = FALSE;
    BOOL m_bHover = FALSE;
    CBitmap m_bitmap;                   // optional two-row picture: row 0 normal, row cy selected
    int m_nFontIndex = 0;               // caption font: entry of CConfig::m_lfFonts
    int m_nColorIndex = 0;              // caption colour: entry of CConfig::m_clrScheme
    CString m_strCaption;               // drawn centred; empty: none
    BOOL m_bSelected = FALSE;           // the owner's latch
    Gdiplus::Image* m_pImage = nullptr; // optional strip used instead of the bitmap; owned by the owner
    int m_nFrameCount = 2;
    CString m_strTipText;

private:
    void Repaint();
};
