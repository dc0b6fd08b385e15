#pragma once

// CVirtualBorderWnd: a separator line inside the chart views, a rectangle filled on layer 0 with colour
// entry 166 of the current theme. Interface thread only.

#include "ui/frame/widgets/VirtualWnd.h"

class CVirtualBorderWnd : public CVirtualWnd {
public:
    static constexpr int kBorderColorEntry = 166;

    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override;
    void OnSize(int cx, int cy) override;
    void OnDraw(int nLayer, CDC* pDC) override;
    BOOL CanFocus() override { return FALSE; }

    CVirtualScreen* m_pScreen = nullptr;
    int m_cx = 0;
    int m_cy = 0;
};
