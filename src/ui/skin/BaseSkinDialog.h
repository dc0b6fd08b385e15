#pragma once

// IBaseSkinDialog: base of the program's borderless pop-up dialogs. It draws its own frame and caption bar,
// is dragged by the caption, shows a close box (normal, hover and pressed), and OK, Cancel and the close box
// only hide it, so one dialog object is created once and shown again later. Beside it: the shared skin
// objects these dialogs draw with, the numeric spin edits' frame and arrows and their step rule.
// Interface thread only.

#include "platform/Dialog.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "platform/Wnd.h"

// The skin objects shared by the skinned dialogs, built by InitSkinGdiObjects and freed by
// FreeSkinGdiObjects (freeing twice is harmless).
struct SkinGdiObjects {
    CImageList closeBox;     // 16 x 16: normal, hover, pressed
    CImageList upArrow;      // 12 x 10: 0 pressed or disabled, 1 normal
    CImageList downArrow;    // 12 x 10: the same looks
    CFont captionFont;       // 13-pixel bold
    CFont textFont1;         // 14-pixel normal
    CFont textFont2;         // 14-pixel normal, a second identical font
    LOGFONT cellLogFont{};   // copy of textFont1, for styled grid cells
    LOGFONT secondLogFont{}; // copy of textFont2
};
SkinGdiObjects& GetSkinGdiObjects();
void InitSkinGdiObjects();
void FreeSkinGdiObjects();

// Changes the number in the edit by one step up or down, written with nDecimals decimals. An empty edit
// shows 0 going up and stays empty going down; 0 going down empties the edit. Text that is no number
// reads 0. Values below 0 are not stopped here.
void StepSpinEdit(CWnd* pEdit, BOOL bUp, int nDecimals, double dStep);

// Draws one line of text in a window: into pDC, or a client DC of pWnd when pDC is null. nFontChoice 1 is
// the caption font, 2 text font 2, anything else text font 1; centred unless bLeftAlign.
void DrawSkinText(CWnd* pWnd, const CString& strText, const RECT& rect, COLORREF clrText, CDC* pDC, int nFontChoice,
                  BOOL bLeftAlign);

class IBaseSkinDialog : public CDialog {
public:
    // The parent is not used: the dialog is built with no parent window.
    static constexpr int kCaptionHeight = 19; // the drag band and the caption bar, below the frame's top line

    explicit IBaseSkinDialog(UINT nIDTemplate, CWnd* pParent = nullptr);
    ~IBaseSkinDialog() override;

    BOOL OnInitDialog() override;
    // Both only hide the dialog.
    void OnOK() override;
    void OnCancel() override;

    // The frame: fill and black outline, the caption, the close box, and (bInnerPanel) the black panel.
    void DrawSkinFrame(CDC* pDC, COLORREF clrFill, BOOL bInnerPanel);
    // The caption bar with the window text.
    void DrawSkinCaption(CDC* pDC);
    // Frames the numeric edit and draws its arrows; its up arrow is hot item n, its down arrow n + 1.
    void DrawSkinSpinEdit(CWnd* pEdit, CDC* pDC, int n);

    int m_nHotItem = -1; // -1 none, 0 the close box, further numbers the derived dialogs' hot spots
    BOOL m_bTracking = FALSE;
    CRect m_rcClose;
    BOOL m_bPressed = FALSE;
    CFont m_fontSkin; // 8-pixel bold, for the derived dialogs

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    LRESULT OnNcHitTest(CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnMouseLeave() override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
};
