#pragma once

// The skinned push buttons, check boxes and radio buttons that follow the dark and light skins.
//
// CSkinButton paints a state strip (three or four looks stacked top to bottom) or a flat rectangle, tracks
// hover and press itself, shows a tool tip and reports a click by posting its click message (wParam 0,
// lParam 0) to its parent. A click is a press and a release inside the button: only then does a control
// change its state, and it tells its owner once. CSkinCheckBox, CMySkinCheckBox and CMySkinRadioButton
// build on it; CButtonEx is the older three-slice button. Owners set the members directly.
// Interface thread only.

#include <vector>

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "platform/GdiPlus.h"
#include "platform/Menu.h"
#include "platform/Wnd.h"
#include "ui/skin/SkinClickTracker.h"

class CSkinButton : public CSkinClickButton {
public:
    CSkinButton();
    ~CSkinButton() override;

    // 1 when the window was made, else 0. Clears pressed and hover.
    BOOL Create(LPCTSTR lpszCaption, const RECT& rect, CWnd* pParentWnd, UINT nID, UINT nClickMessage);
    // The state strip of a bitmap handle (nothing when the handle is no bitmap), with its two offsets and
    // whether it holds four looks (else three).
    void SetBitmap(HBITMAP hBitmap, int nOffsetX, int nOffsetY, BOOL bFourState);
    void SetText(LPCTSTR lpszText);
    void SetEnabled(BOOL bEnable);
    // FALSE without a window.
    BOOL SetToolTipText(LPCTSTR lpszText);

    // 0 normal, 1 pressed or hover, 2 pressed and hover, 3 disabled.
    int GetLook() const;
    // The strip image drawn for the look: four looks in order; three looks with the disabled one on the
    // normal image. -1 without a strip.
    int GetStripImage() const;

    int m_bVerticalText = 0;
    CBitmap m_bmpIcon;
    CBitmap* m_pStrip = nullptr; // the class library's object of the owner's bitmap
    int m_nStripWidth = 0;
    int m_nStripHeight = 0;
    int m_nOffsetX = 0; // kept with the strip; painting does not use them
    int m_nOffsetY = 0;
    BOOL m_bFourState = FALSE;
    CFont m_font;
    CFont* m_pCustomFont = nullptr;
    COLORREF m_clrFill = 0x525152; // used by the check-box and radio variants
    COLORREF m_clrText = 0xD6D6D6;
    COLORREF m_clrDisabledText = 0xCECBCE;
    BOOL m_bShowIcon = TRUE;
    BOOL m_bLeftAlign = FALSE;

protected:
    void OnPaint() override;
    // The strip or the flat look, then the caption.
    void PaintButton(CDC* pDC, const CRect& rc);
    CFont* TextFont() { return m_pCustomFont ? m_pCustomFont : &m_font; }
};

class CSkinCheckBox : public CSkinButton {
public:
    BOOL m_bChecked = FALSE;
    BOOL m_bBoxLeft = FALSE;
    CImageList m_ImageList; // image 0 unchecked, 1 checked
    COLORREF m_clrBk = 0x525152;
    COLORREF m_clrBoxText = 0xD6D6D6;

protected:
    void OnClickCompleted() override;
};

class CMySkinCheckBox : public CSkinCheckBox {
protected:
    void OnPaint() override;
};

class CMySkinRadioButton : public CSkinButton {
public:
    // 0 unchecked, 1 checked, 2 unchecked and disabled, 3 checked and disabled.
    int m_nState = 0;
    CBitmap m_bmpStates[4];                 // released with the button
    Gdiplus::Image* m_pStateImages[4] = {}; // one per state, owned by the owner
    COLORREF m_clrHighlight = 0x1E46BE;

    BOOL IsChecked() const { return m_nState == 1 || m_nState == 3; }
    // Checks (0 -> 1, 2 -> 3) or unchecks (1 -> 0, 3 -> 2); nothing when the state already matches.
    void SetCheck(BOOL bCheck);

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnClickCompleted() override;
};

// The older button: a three-slice image (left cap, stretched middle column, right cap) of a strip with
// three looks stacked, or the flat look; its caption wraps. Clicks as CSkinButton (wParam 0).
class CButtonEx : public CSkinClickButton {
public:
    CButtonEx();
    ~CButtonEx() override;

    BOOL Create(LPCTSTR lpszCaption, const RECT& rect, CWnd* pParentWnd, UINT nID, UINT nClickMessage);
    // 0 normal or disabled, 1 pressed or hover, 2 both.
    int GetStripImage() const;

    CBitmap m_bmpIcon;
    CBitmap* m_pStrip = nullptr; // owned by the owner
    int m_nStripWidth = 0;
    int m_nStripHeight = 0;
    int m_nLeftCap = 0;
    int m_nRightCap = 0;
    CFont m_font;
    CFont* m_pCustomFont = nullptr;
    COLORREF m_clrFill = 0x525152;
    COLORREF m_clrText = 0xD6D6D6;
    COLORREF m_clrDisabledText = 0xCECBCE;
    BOOL m_bShowIcon = TRUE;
    BOOL m_bLeftAlign = FALSE;

protected:
    void OnPaint() override;
};

// Edits and menus of the skinned dialogs: thin holders their users fill.
class CSkinEdit : public CEdit {};

class CSkinMenu : public CMenu {
public:
    struct Item {
        UINT nID = 0;
        CString strText;
    };
    CFont m_font;
    std::vector<Item> m_arrItems; // the owner-drawn items, filled by the menu's users
};
