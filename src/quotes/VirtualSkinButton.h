#pragma once

// CVirtualSkinButton: a push button without a window of its own, a widget of the tile view (VirtualWndBase.h).
// It draws from a skin bitmap of four state images stacked top to bottom (0 normal, 1 hover, 2 pressed,
// 3 disabled; magenta is transparent), either three-sliced over its rectangle (edges set) or at the bitmap's
// own size, or without a bitmap from flat colours. A shaped hit region limits where the mouse counts. Clicks
// and double clicks go to an ISkinBtnEventHandler with the button id. Interface thread only.

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "quotes/VirtualWndBase.h"

class ISkinBtnEventHandler {
public:
    virtual ~ISkinBtnEventHandler() = default;
    virtual void OnSkinBtnClick(int nButtonId) = 0;
    virtual void OnSkinBtnDblClick(int nButtonId) = 0;
};

class CVirtualSkinButton : public CVirtualWndBase {
public:
    static constexpr COLORREF kTransparent = RGB(255, 0, 255);

    CVirtualSkinButton();
    ~CVirtualSkinButton() override;

    // Creates the widget under the parent with the rectangle's size; stores the id and the handler, clears the
    // pressed and hover flags and the text. Returns 1.
    BOOL Create(const CRect& rect, CWnd* pHost, CVirtualWndBase* pParent, int nButtonId,
                ISkinBtnEventHandler* pHandler);
    // Refers to the bitmap of the handle (its creator's). A handle without a bitmap leaves the button without a
    // skin image and the other values as they were.
    void SetSkinImage(HBITMAP hBitmap, int nLeftEdge, int nRightEdge);
    // The hit region: {0, 0, image width, state height}, intersected with the given region when it has one.
    void SetRegion(const CRgn* pRgn);
    // The owner calls it after setting the enabled flag: a button under the resting cursor takes the hover state
    // at once. Returns its argument.
    int UpdateHover(int nPrevious);
    void SetText(const CString& text) { m_strText = text; }
    CString GetText() const { return m_strText; }
    // The drawn state: 3 disabled, else 2 pressed and hover, 1 either, 0 neither.
    int GetState() const;
    BOOL HasRegion() const { return m_bRegion; }
    BOOL IsInRegion(int x, int y) const;
    int GetStateHeight() const { return m_nStateHeight; }

    void OnDraw(CDC* pDC) override;
    void OnMouseLeave() override;
    void OnMouseMove(int x, int y) override;
    void OnLButtonDblClk(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;

    CBitmap m_bmpIcon;               // drawn at the right edge in flat mode; empty unless the owner loads one
    CBitmap* m_pSkinImage = nullptr; // not owned
    int m_nImageWidth = 0;
    int m_nStateHeight = 0;
    int m_nLeftEdge = 0;
    int m_nRightEdge = 0;
    int m_bPressed = 0;
    int m_bHover = 0;
    CFont m_font;             // height 14, normal weight
    CFont* m_pFont = nullptr; // the owner's font, used when set; not owned
    COLORREF m_clrText = RGB(214, 214, 214);
    COLORREF m_clrTextDisabled = RGB(206, 203, 206);
    int m_bDrawIcon = 1;
    int m_bLeftAlign = 0;
    int m_bEnabled = 1;
    ISkinBtnEventHandler* m_pHandler = nullptr; // not owned
    CString m_strText;
    int m_nButtonId = 0;
    int m_bRegion = 0;
    CRgn m_rgn;
    CRect m_rcCut;     // a part of the button the owner draws (its notch): the face leaves it alone
    int m_bInside = 0; // the cursor was last seen inside the hit region

private:
    void DrawFlat(CDC* pDC, const CRect& rc, int state);
    void DrawSkin(CDC* pDC, const CRect& rc, int state);
};
