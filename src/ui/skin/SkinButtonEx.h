#pragma once

// CSkinButtonEx: a push button drawn from a bitmap strip (one band per look, copied as it is, or cut in
// three slices stretched across the width) or as a flat rectangle with an optional icon at the right. Its
// control id is always 100002 and its click message WM_USER+103 with wParam 0, posted to the parent when a
// press ends inside the button. Owners set the members directly. Interface thread only.

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/Wnd.h"
#include "ui/skin/SkinClickTracker.h"

class CSkinButtonEx : public CSkinClickButton {
public:
    static constexpr UINT kControlId = 100002;

    CSkinButtonEx();
    ~CSkinButtonEx() override;

    // 1 when the window was made, else 0.
    BOOL Create(LPCTSTR lpszText, const RECT& rect, CWnd* pParentWnd);
    // 0 normal, 1 hovered or pressed, 2 hovered and pressed, 3 disabled.
    int GetStateIndex() const;

    COLORREF m_clrStripBk = RGB(26, 26, 26);
    COLORREF m_clrSecond = RGB(26, 26, 26); // kept for owners; not drawn
    CBitmap m_bmpIcon;
    CBitmap* m_pStateBitmap = nullptr; // owned by the caller
    int m_nStripWidth = 0;
    int m_nBandHeight = 0;
    int m_nLeftMargin = 0;
    int m_nRightMargin = 0;
    CFont m_font;
    COLORREF m_clrSliceBk = RGB(82, 81, 82);
    COLORREF m_clrText = RGB(214, 214, 214);
    COLORREF m_clrDisabledText = RGB(206, 203, 206);
    BOOL m_bShowIcon = TRUE;
    BOOL m_bLeftAlign = FALSE;

protected:
    void OnPaint() override;
};
