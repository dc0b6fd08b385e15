#pragma once

// CVirtualSplitterWnd: a bar the user drags to resize the panes of a chart view. Orientation 0 is a
// horizontal bar dragged up and down, 1 a vertical bar dragged left and right; any other value never moves.
// During a drag the pointer position along the drag axis is clamped to [m_nMinOffset, m_nMaxOffset] (the
// splitter's own coordinates), each move centres the bar on that position and shifts both limits by the
// distance taken. The drag ends with one OnSplitterMoved, also when it is cancelled.
// At rest the splitter draws nothing; while dragged it fills itself with m_clrDrag on layer 0.
// Interface thread only.

#include "platform/Types.h"
#include "ui/widgets/VirtualWnd.h"

class CVirtualSplitterWnd : public CVirtualWnd {
public:
    CVirtualSplitterWnd() = default;

    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override;
    void OnSize(int cx, int cy) override;
    void OnDraw(int nLayer, CDC* pDC) override;
    BOOL CanFocus() override { return FALSE; }
    BOOL OnSetCursor(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;

    CVirtualScreen* m_pScreen = nullptr;
    int m_cx = 0;
    int m_cy = 0;
    int m_nOrientation = 0;
    int m_nID = 0;
    CVirtualSplitterWndEventHandler* m_pHandler = nullptr; // must be set
    int m_nMinOffset = 0; // range of pointer positions a drag may take, in the splitter's coordinates
    int m_nMaxOffset = 0;
    BOOL m_bDragging = FALSE;
    COLORREF m_clrDrag = RGB(128, 128, 128);
};
