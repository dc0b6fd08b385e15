#pragma once

// CRadioEx: a radio look painted from bitmaps stacked in two halves (upper unchecked, lower checked), or a
// rounded background and a drawn dot. It handles no clicks: the owner sets the checked flag and repaints.

#include "platform/Gdi.h"
#include "platform/Wnd.h"

class CRadioEx : public CWnd {
public:
    COLORREF m_clrBk = RGB(0, 0, 0);
    COLORREF m_clrText = RGB(255, 255, 255);
    CBitmap* m_pMarkBitmap = nullptr; // 12 x 12 marks, owned by the owner
    CBitmap* m_pBkBitmap = nullptr;   // owned by the owner
    BOOL m_bChecked = FALSE;

    ~CRadioEx() override;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
};
