#pragma once

// CDragShowWnd: the translucent pop-up that carries the picture of a header cell while the user drags a
// column of a grid sideways. It follows the pointer and has no flight and no drop target. Its user arms a
// drag by writing the pressed flag, the press point and the grab offset; DragTo reports whether the pointer
// has left the 5-pixel start box and moves the window once it has.

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/Wnd.h"

class CDragShowWnd : public CWnd {
public:
    CDragShowWnd();
    ~CDragShowWnd() override;

    // The hidden layered pop-up owned by pOwner (alpha 178). FALSE when the window cannot be made.
    BOOL Create(CWnd* pOwner);
    // Stores the rectangle (screen) and places the window there with its size, hidden.
    void MoveTo(const CRect& rect);
    // Copies the rectangle of the memory DC into the window's picture at the window's size; 0 without a DC.
    int SetImage(CDC* pMemDC, const CRect& rcSource);
    // One pointer move (screen coordinates); TRUE once the drag has started.
    BOOL DragTo(int x, int y);
    // Hides the window and disarms the drag; the arguments are not used.
    void EndDrag(int x, int y, CWnd* pWnd);

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;

    CDC m_dcPicture;
    CBitmap m_bmpPicture;
    CRect m_rcDrag;
    int m_nGrabX = 0;
    int m_nGrabY = 0;
    BOOL m_bStarted = FALSE;
    BOOL m_bPressed = FALSE;
    int m_nPressX = 0;
    int m_nPressY = 0;
    int m_nLastX = 0;
    int m_nLastY = 0;
    BOOL m_bFirstMove = FALSE;

private:
    CBitmap* m_pOldPicture = nullptr;
    void ReleasePicture();
};
