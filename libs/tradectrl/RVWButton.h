#pragma once

// CRVWButton: a windowless picture button of the trade controls. Its owner window places it, draws it in its own
// paint and hands it every message it receives (RelayEvent); the button follows the owner's mouse and reports a
// click (press and release inside it) to the owner as WM_USER+101 with its id in wParam. The picture is a strip
// of three looks side by side: normal, pressed, hover. The tool-tip text is the owner's to show, after
// kTipDelayMs. Interface thread only.

#include "platform/DC.h"
#include "platform/String.h"
#include "platform/Wnd.h"
#include "tradectrl/ImageObj.h"

constexpr UINT WM_RVWBUTTON_CLICK = WM_USER + 101;

class CRVWButton {
public:
    static constexpr UINT kTipDelayMs = 500;
    static constexpr int kStateNormal = 0;
    static constexpr int kStatePressed = 1;
    static constexpr int kStateHover = 2;

    // Keeps the owner, the id and the tip, and loads the picture strip (a missing file leaves the button blank).
    void Create(CWnd* pOwner, UINT nID, const CString& strImagePath, const CString& strTip);
    BOOL SetImage(const CString& strImagePath);
    void SetTipText(const CString& strTip) { m_strTip = strTip; }
    const CString& GetTipText() const { return m_strTip; }
    UINT GetID() const { return m_nID; }

    // The button's place in the owner's client coordinates.
    void MoveButton(const CRect& rect);
    const CRect& GetRect() const { return m_rect; }
    BOOL HitTest(CPoint point) const { return m_rect.PtInRect(point); }

    // The look of the current state scaled into the button's place; nothing without a picture.
    void Draw(CDC* pDC);
    // Mouse messages of the owner's window: hover, press and release (the owner repaints the button when its
    // look changes). TRUE when the message was a click the button reported.
    BOOL RelayEvent(const MSG* pMsg);
    // The pointer left the owner: back to the normal look.
    void ResetHover();
    int GetState() const;
    BOOL IsImageLoaded() const { return !m_image.IsEmpty(); }

private:
    void Repaint() const;

    CWnd* m_pOwner = nullptr;
    UINT m_nID = 0;
    CImageObj m_image;
    CString m_strTip;
    CRect m_rect;
    BOOL m_bHover = FALSE;
    BOOL m_bPressed = FALSE;
};
