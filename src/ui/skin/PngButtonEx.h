#pragma once

// Image buttons drawn from an image strip: CPngButtonEx (normal, pressed or checked, hover and disabled
// looks, text, tool tip, optional drop-down arrow, border, colour swatch and hover overlay) and CPngCheckBox
// on it. A click is a press and a release inside the button: only then does the button change its checked
// state and post its click message (wParam the control id, lParam 0) to its parent, once.
// Owners configure the buttons by setting the members directly. Interface thread only.

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/Wnd.h"
#include "tradectrl/ImageObj.h"

// The style every skinned control is created with (child, visible, clipping siblings and children).
constexpr DWORD SKIN_CONTROL_STYLE = 0x56002800;

class CPngButtonEx : public CWnd {
public:
    CPngButtonEx();
    ~CPngButtonEx() override;

    // 1 when the window was made, else 0. Clears pressed, checked and hover.
    BOOL Create(LPCTSTR lpszText, const RECT& rect, CWnd* pParentWnd, UINT nID, UINT nClickMessage);
    // Enables or disables the window; enabling while the cursor is over the button brings the hover look
    // back at once. Returns what EnableWindow returned.
    BOOL EnableButton(BOOL bEnable);
    // Sets (or replaces) the tool tip text and its automatic delay; FALSE without a window.
    BOOL SetTooltip(LPCTSTR lpszText, int nDelay);

    // The state drawn from the strip: 0 normal, 1 pressed or checked, 2 hover, 3 disabled.
    int GetImageState() const;

    // The hover overlay drawn over buttons that show it (set by the chart tool strip for the theme).
    static CImageObj* s_pHoverOverlay;

    CImageObj m_Image;
    BOOL m_bShowArrow = FALSE;
    BOOL m_bShowBorder = FALSE;
    COLORREF m_clrArrowFill = RGB(205, 205, 205);
    COLORREF m_clrArrowLine = RGB(155, 155, 155);
    CBrush m_brFrame;
    BOOL m_bCheckMode = FALSE;
    BOOL m_bChecked = FALSE;
    int m_nCharSpacing = 0;
    CBitmap m_bmpExtra;
    BOOL m_bPressed = FALSE;
    UINT m_nClickMessage = 0;
    BOOL m_bHover = FALSE;
    CFont m_font;
    CFont* m_pTextFont = nullptr; // the own font unless an owner points it elsewhere
    COLORREF m_clrBk = RGB(16, 23, 23);
    COLORREF m_clrPressedBk = RGB(10, 18, 18);
    COLORREF m_clrText = RGB(214, 214, 214);
    COLORREF m_clrDisabledText = RGB(206, 203, 206);
    BOOL m_bLeftAlign = FALSE;
    CToolTipCtrl m_ToolTip;
    BOOL m_bShowHoverOverlay = FALSE;
    BOOL m_bSwatch = FALSE;
    COLORREF m_clrSwatch = RGB(255, 0, 255);
    // The button takes the keys as a dialog's push button does: a focus mark while it has them, Space presses it.
    // The owner gives it WS_TABSTOP too, so that Tab reaches it.
    BOOL m_bTakesFocus = FALSE;

protected:
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnCancelMode() override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    // The press ended inside the button: change state (the checked flag here) before the owner is told.
    virtual void OnClickCompleted();
    // Starts hover (with its leave notification) or ends it when the point has left the client area.
    void TrackHover(CPoint point);
    // The text in the text colour (or the disabled one), with the text font, in rcText.
    void DrawButtonText(CDC* pDC, CRect rcText, UINT nFormat);
};

class CPngCheckBox : public CPngButtonEx {
public:
    // The check box's own checked flag: it decides the look (1 checked, 0 unchecked, 3 disabled).
    BOOL m_bBoxChecked = FALSE;
    // Top of a 23-pixel text band; outside 0..client height the text is centred in the whole button.
    int m_nTextOffset = -1;

protected:
    void OnPaint() override;
    void OnClickCompleted() override;
};
