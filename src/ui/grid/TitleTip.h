#pragma once

// CTitleTip: the pop-up over a grid cell whose text does not fit, showing the whole text in the cell's
// font. While shown it holds the mouse: moving out of the cell's text rectangle hides it and hands the move
// to the window under the pointer; a button press or a key hides it and is passed on (two left presses
// within the double-click time become a double-click). Interface thread only.

#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "platform/Wnd.h"
#include "ui/grid/GridDefs.h"

class CTitleTip : public CWnd {
public:
    CTitleTip();
    ~CTitleTip() override;

    // Registers the window class "ZTitleTip" when it is not registered yet and makes the tip for the parent,
    // once. FALSE when either fails (the tip then never shows).
    BOOL Create(CWnd* pParentWnd);
    // Shows " text " at the title rectangle's top-left (parent client coordinates) in the font (none: the
    // parent's), with the colours (GRID_CLR_DEFAULT: the tip's own) when the text is wider than the
    // rectangle. Nothing for an empty rectangle, while the tip is shown, or while the program has no focus.
    void Show(LPCTSTR lpszTitleText, const LOGFONTW* plfFont, COLORREF crTextClr, COLORREF crBackClr,
              const CRect& rectTitle);
    // Releases the mouse when it holds it and hides the tip.
    void Hide();
    BOOL IsCreated() const { return m_bCreated; }
    // What the tip shows (its text with the spaces around it).
    CString GetShownText() const { return m_strShown; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnPaint() override;

protected:
    // The message (client coordinates of pMsgWnd) posted to the window under the point, as a client or
    // non-client message by its hit test.
    void ForwardToWindowUnder(UINT message, WPARAM wParam, CPoint point, CWnd* pMsgWnd);

    CWnd* m_pParentWnd = nullptr;
    CRect m_rectTitle;
    DWORD m_dwLastLButtonDown = static_cast<DWORD>(-1);
    DWORD m_dwDblClickMsecs = 500;
    BOOL m_bCreated = FALSE;
    BOOL m_bCreateFailed = FALSE;
    // What is painted.
    CString m_strShown;
    CFont m_font;
    CFont* m_pShownFont = nullptr;
    COLORREF m_crText = GRID_CLR_DEFAULT;
    COLORREF m_crBack = GRID_CLR_DEFAULT;
};
