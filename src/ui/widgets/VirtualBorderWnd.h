#pragma once

// CVirtualBorderWnd: a separator line inside the chart views, a rectangle filled on layer 0 with colour
// entry 166 of the current theme, or with the colour its owner set. Interface thread only.

#include "ui/widgets/VirtualWnd.h"

class CVirtualBorderWnd : public CVirtualWnd {
public:
    static constexpr int kBorderColorEntry = 166;

    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override;
    void OnSize(int cx, int cy) override;
    void OnDraw(int nLayer, CDC* pDC) override;
    BOOL CanFocus() override { return FALSE; }

    static constexpr COLORREF kThemeColor = 0xFFFFFFFF;

    CVirtualScreen* m_pScreen = nullptr;
    // A colour its owner chose for the line; kThemeColor paints entry 166.
    COLORREF m_clrLine = kThemeColor;
    int m_cx = 0;
    int m_cy = 0;
};
