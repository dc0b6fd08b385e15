#pragma once

// CPngButton2: a button drawn from a PNG file whose frames (normal, hover, pressed and, with four or more
// frames, disabled) lie along one axis; the file is read at each paint. A press released inside posts the
// click message (wParam the control id, lParam 0) to the parent, once; the button sends no WM_COMMAND.
// The owner sets the click message, the text colours and the font. Interface thread only.

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/String.h"

class CPngButton2 : public CButton {
public:
    ~CPngButton2() override;

    // Creates the button owner-drawn (whatever type the style names): it paints itself.
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // The PNG strip: nFrames frames stacked top to bottom (bVertical) or side by side. Measures the image
    // once; a file that does not load leaves the size 0 and the button draws no image.
    void SetImage(LPCTSTR lpszPath, int nFrames = 1, BOOL bVertical = TRUE);
    // The frame drawn now: 2 pressed, 1 hover, 0 normal; disabled 3 with four or more frames, else 0.
    int GetFrameIndex() const;

    BOOL m_bHover = FALSE;
    CString m_strPngPath;
    int m_nFrameCount = 1;
    BOOL m_bVertical = TRUE;
    CToolTipCtrl m_ToolTip; // created by owners that want a tip; messages are relayed to it
    BOOL m_bPressed = FALSE;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    UINT m_nClickMessage = 0;
    COLORREF m_clrText = RGB(255, 255, 255);
    COLORREF m_clrDisabledText = RGB(160, 160, 160);
    CFont* m_pFont = nullptr;

protected:
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnCancelMode() override;
};
