#pragma once

// CPriceWnd: the price ladder at the top of the chart host's right column: the product's name over a 40-pixel
// header band, then 20-pixel rows, the sell levels (the highest level at the top) above the buy levels, each with
// its label, a clickable price button in the middle and the level's volume on the right. Products of kinds 4 and 8
// have one level a side (80 pixels), every other product five (240); only level 1 ever holds a price (the quote's
// buy and sell prices), the others and every volume stay zero.
//
// CPriceButton: one windowless price button, a face strip of three 20-pixel rows (normal, hover, pressed while
// hovered; magenta transparent) with the price text over it. A release over the button calls the handler; a
// release elsewhere does nothing.
//
// Interface thread only.

#include "charts/host/ColumnQuoteWnd.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "ui/widgets/VirtualWnd.h"

// The face strips of the price buttons: 54 x 60, three rows; dark and light theme.
constexpr UINT IDB_PRICE_FACE_DARK = 442;
constexpr UINT IDB_PRICE_FACE_LIGHT = 580;

class CPriceButtonEventHandler {
public:
    virtual ~CPriceButtonEventHandler() = default;
    virtual void OnPriceButton(int nID) = 0;
};

class CPriceButton : public CVirtualWnd {
public:
    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override;
    void OnSize(int cx, int cy) override;
    void OnDraw(int nLayer, CDC* pDC) override;
    BOOL CanFocus() override { return FALSE; }
    BOOL OnSetCursor(int x, int y) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;

    // The face row drawn now: 0 normal (or pressed with the mouse outside), 1 hover, 2 pressed while hovered.
    int FaceRow() const { return m_bPressed && m_bHover ? 2 : (m_bHover ? 1 : 0); }
    void Invalidate();

    CVirtualScreen* m_pScreen = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nID = 0;
    CPriceButtonEventHandler* m_pHandler = nullptr;
    BOOL m_bPressed = FALSE;
    BOOL m_bHover = FALSE;
    CBitmap m_bmpFace;
    int m_nFontIndex = 3;   // entry of the configuration's font table
    int m_nColorIndex = 36; // entry of the configuration's colour table
    CString m_strText;

private:
    CFont m_font;
};

class CPriceWnd : public CColumnQuoteWnd, public CPriceButtonEventHandler {
public:
    static constexpr int kLevels = 5;
    static constexpr int kHeaderHeight = 40;
    static constexpr int kRowHeight = 20;
    static constexpr int kButtonWidth = 54;

    CPriceWnd();
    ~CPriceWnd() override;

    // Inactive and unbound, its price buttons added under it, hidden.
    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override;
    void OnSize(int cx, int cy) override;
    void OnDraw(int nLayer, CDC* pDC) override;

    // Marks the ladder active (the argument is not read); a bound ladder loads its quote anew and repaints.
    void Activate(int bIgnored);
    void SetSymbol(int nCode);
    // A quote event of the code (-1: any); bNewId takes a new request id first.
    void OnQuoteChanged(int nCode, bool bNewId);
    // Repaints the buttons and the whole visible ladder (colour scheme changed).
    void RedrawAll();
    // Texts and colours of the shown buttons from the quote.
    void UpdateButtons();
    // The face strip of the current theme on every button.
    void ReloadButtonBitmaps();
    // 1 for products of kinds 4 and 8, else 5 (a product the dictionary lacks counts as kind 0).
    int GetLevelCount();
    // The header band and two rows a level: 80 or 240 pixels.
    int LadderHeight() { return kHeaderHeight + 2 * kRowHeight * GetLevelCount(); }
    // The ticket side of a button: 0 (buy) for ids 0..4, 1 (sell) for 5..9, -1 for any other id.
    static int SideOfButton(int nID);
    void OnPriceButton(int nID) override;

    // The top of the row of a level (1..L) on a side (0 buy, 1 sell).
    int RowTop(int nSide, int nLevel);

    float m_fBuy[kLevels][2] = {};  // {price, volume}
    float m_fSell[kLevels][2] = {}; // {price, volume}
    CPriceButton m_btnBuy[kLevels];
    CPriceButton m_btnSell[kLevels];

private:
    bool LoadQuote(bool bNewId);
    void ShowButtons();
    void LayoutButtons();
    int MarketKind();

    CFont m_fontHeader; // configuration font 4
    CFont m_fontLabel;  // 2
    CFont m_fontValue;  // 3
};
