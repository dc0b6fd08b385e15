#pragma once

// CTradeCell: one quick-trade tile of the report view's tile mode. A windowless widget (VirtualWndBase.h) that
// shows one symbol: the name in the header band, the last price and the quote time, the sell (bid) and buy (ask)
// prices on two skinned price buttons with the spread in pips between them, the day's low and high and, in the
// one-click trade modes, a volume box. A click on a price button opens the order ticket for that side (trade
// mode 0) or sends a one-click market order (mode 1 on a single click, mode 2 on a double click), only while the
// symbol is tradable and never from the spread box. The volume box keeps every key as typed; the click reads its
// figure whole and refuses one that is no number of lots by the box's name, sending nothing. A typed figure becomes
// the product's remembered lots when the box's edit ends or at the click (only one the quote list's lots cell would
// take), and no refresh rewrites, hides or selects it until the tile sends.
//
// The tile view feeds it quotes (message 53024 with a MarketQuote pointer), resets it when it is reused and
// ends the buttons' change faces every two seconds (EndFlash). A tile whose code changes, or whose slot is
// empty, is cleared completely (Clear), so it never shows or trades a symbol that is not on the page.
// Interface thread only.

#include <cstdint>

#include "marketdata/MarketData.h"
#include "platform/Gdi.h"
#include "platform/String.h"
#include "quotes/VirtualSkinButton.h"
#include "quotes/VirtualWndBase.h"
#include "ui/skin/TradeCombobox.h"

// The values of one quote as a tile shows them.
struct TileQuoteInfo {
    std::int32_t nCodeId = 0;
    CString strCode;
    CString strCode2; // the same code text, compared on its own for the reference-quote rules
    CString strName = u"---";
    std::int64_t nTime = 0;
    double dSell = 0;
    double dBuy = 0;
    double dLast = 0;
    double dHigh = 0; // rounded to the trade digits
    double dLow = 0;
    double dClose = 0;
    double dSpread = 0;      // in pips
    std::int32_t nMarks = 0; // low byte the buy direction, next byte the sell direction (signed)

    void Reset() { *this = TileQuoteInfo(); }
};

// Where a tile's trade actions go: the trading module's entry points. Tests look in between.
struct TileTradeEntry {
    void (*pfnOpenOrder)(int nCodeId, int nSide, double dPending);
    bool (*pfnFlashOrder)(int nCodeId, int nSide, std::uint16_t nSlippage, double dLots);
};

class CTradeCell : public CVirtualWndBase, public ISkinBtnEventHandler, public ITradeComboboxMessageHandler {
public:
    static constexpr UINT WM_TILE_QUOTE = 53024; // wParam: a MarketQuote pointer
    static constexpr UINT kComboId = 55667;
    static constexpr int kBuyButtonId = 1;
    static constexpr int kSellButtonId = 2;
    static TileTradeEntry s_tradeEntry;

    CTradeCell();
    ~CTradeCell() override;

    // Creates the tile under the host with its size: the two price buttons with their regions, the volume box
    // (a child window of the host, attached to the tile), the layout.
    BOOL Create(CWnd* pHost, int cx, int cy);
    // Code 13 of WM_USER+1 repaints the header; 53024 takes the quote when the tile is visible in the tree.
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void UpdateQuote(const MarketQuote* pQuote);
    // Back to the empty state, but only for a tile without a code.
    void Reset();
    // Back to the empty state whatever the tile shows: record, directions, marks, reference price, digits, pip
    // ratio and volume box; the buttons follow the (now empty) code: disabled.
    void Clear();
    void ApplyTradeSettings();
    // Enables both price buttons when asked and the code is tradable; otherwise disables them.
    void EnableTradeButtons(BOOL bEnable);
    void UpdateTradeState();
    void ApplyButtonFaces();
    void EndFlash();
    void ApplyRememberedVolume();
    void LoadVolumePresets();
    // On the hit region of either price button (tile coordinates).
    BOOL IsOnPriceButton(CPoint pt) const;
    void RefreshHeader();
    // Lays out the rectangles for the tile's size.
    // The button's face and hit region without the part the spread covers.
    void CutSpreadNotch(CVirtualSkinButton& button);
    void RecalcLayout();

    // The price text split for drawing: head, the big figure and the tail (pip ratio's digits less one).
    static void SplitPriceText(const CString& text, int nPipRatio, CString& head, CString& big, CString& tail);
    void DrawPrice(CDC* pDC, double dPrice, const CRect& rect);

    void OnSize(int cx, int cy) override;
    void OnDraw(CDC* pDC) override;
    BOOL OnSelect() override;
    BOOL OnDeselect() override;
    void OnMouseMove(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnSkinChanged() override;
    BOOL CanDragAt(int x, int y) override { return !IsOnPriceButton(CPoint(x, y)); }
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;

    void OnSkinBtnClick(int nButtonId) override;
    void OnSkinBtnDblClick(int nButtonId) override;
    void OnComboChange(int nControlId) override;
    // The box's edit ends: the figure typed is remembered when the lots cell would take it.
    void OnComboKillFocus(int nControlId) override;

    const TileQuoteInfo& GetRecord() const { return m_cur; }
    CTradeCombobox* GetCombo() { return &m_combo; }

    int m_nLastDirection = 0; // 1 the last price fell below the reference, -1 rose above it
    double m_dReference = 0;
    TileQuoteInfo m_prev;
    TileQuoteInfo m_cur;
    CRect m_rcHeader, m_rcVolumeLabel, m_rcCombo, m_rcLast, m_rcTime, m_rcSellButton, m_rcBuyButton, m_rcSellPrice,
        m_rcBuyPrice, m_rcSellLabel, m_rcBuyLabel, m_rcLow, m_rcHigh, m_rcSpread;
    CVirtualSkinButton m_btnSell;
    CVirtualSkinButton m_btnBuy;
    CTradeCombobox m_combo;
    int m_bFullRefresh = 1;
    int m_nBuyDirection = 0;
    int m_nSellDirection = 0;
    int m_bBuyChanged = 0;
    int m_bSellChanged = 0;
    int m_nDigits = 3;
    int m_nPipRatio = 0;
    double m_dFlashVolume = 0;
    int m_nTradeMode = 0;
    int m_bSelected = 0;
    int m_bVolumeAllowed = 0;
    // The trader typed or picked the volume box's figure: no refresh rewrites, hides or selects it until the tile
    // sends or shows another product.
    int m_bVolumeTyped = 0;
    // The code the tile showed when the left button went down on it: a click trades only that product, so a tile
    // given another symbol between the press and the release trades nothing.
    std::int32_t m_nPressedCode = 0;

private:
    // A face for the side (buy or sell) and direction, by theme and rise-colour mode.
    void SetFace(CVirtualSkinButton& button, BOOL bBuy, int nDirection);
    // The flash trade: side 0 buy, 1 sell; bDouble for a double click.
    void Trade(int nButtonId, BOOL bDouble);
    COLORREF GetPriceColor(int nDirection) const;
    COLORREF GetSideLabelColor(int nDirection) const;
    COLORREF GetLevelColor(double dValue) const;
    BOOL IsTradable() const;
    // The cursor in tile coordinates.
    CPoint CursorInTile() const;
    void ReadComboVolume();
    // The typed figure becomes the product's remembered lots if the quote list's lots cell would take it.
    void RememberTypedVolume();
    void SetComboText(const CString& text);
};
