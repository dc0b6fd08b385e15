#pragma once

// CTradeWndEx: the one-click trade panel, a windowless widget the tick view shows above its tick list for the
// tick view's product (the full width, 250 pixels high for dated products and 230 otherwise). It shows the
// product's name, last price with its arrow, change and relative change, a sell and a buy price button, the
// trade-mode toggle, the lot input with its spin arrows and up to eight lot presets, a table of the day's figures
// and the expiry time of dated products.
//
// A click on a price button acts by the trade mode of the trade settings, read at each click: 0 opens the order
// ticket, 1 sends a one-click order on a single click, 2 on a double click (lots from the lot input; the range of
// mode 1 from the product for the account type, that of mode 2 from the hidden range field). The lot input keeps
// every key as typed; the click reads its figure whole and a figure that is no number of lots is refused by the box's
// name with nothing sent (RefusedOneClickFigure). The toggle steps
// 1 -> 0 at once and 0 -> 2 -> 1 only after the trade disclaimer was agreed to (skipped when the stored risk
// notice answer or the run's skip flag is set); a visitor's toggle does nothing.
//
// The lot input steps by the product's lot step with its spin arrows, the Up and Down keys and the wheel, and a preset
// puts its figure in; each leaves the keys in the input with the figure wholly selected, so the figure typed next
// replaces it (never "0.050.04", never the keyboard wizard). The lot input's figure is the trader's once typed,
// stepped or picked from a preset: showing the same product again
// (a skin or language switch, a list refresh) leaves it and its keys alone; another product loads its defaults.
//
// The captions and tips follow the mode as the panel last refreshed them (creation, product switch, language
// change, its own toggle). Interface thread only.

#include <cstdint>
#include <functional>

#include "marketdata/MarketData.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/GdiPlus.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "trade/tickets/PriceButtonEx.h"
#include "tradectrl/TradeEdit2.h"
#include "ui/widgets/VirtualBorderWnd.h"
#include "ui/widgets/VirtualWnd.h"

class CFenBiWnd;
struct ZEP4_DATA_SYMBOL;

// Whether the figure typed into a one-click box (the strip's lots or range, a quick-trade tile's volume) is refused:
// not one number of the box's form (ReadTypedNumber, no sign), read whole as the trader typed it. Then the trader reads
// the refusal naming the box, nothing may be sent, and the keys go back to the box with its figure selected, so the
// figure typed next replaces it.
bool RefusedOneClickFigure(CWnd& box, int nDecimals, UINT nBoxName);

// Where the panel's clicks go: the trading module's entry points, replaced in tests.
struct TradeWndExEntry {
    void (*pfnOpenOrder)(int nCodeId, int nSide, double dPending);
    bool (*pfnFlashOrder)(int nCodeId, int nSide, std::uint16_t nSlippage, double dLots);
};

class CTradeWndEx : public CVirtualWnd, public CVirtualButtonEventHandler, public CPriceButtonExEventHandler {
public:
    enum : int {
        ID_SELL = 6500,
        ID_BUY = 6501,
        ID_MODE = 6502,
        ID_LOTS = 6510,
        ID_RANGE = 6511,
        ID_PRESET_FIRST = 6601,
    };
    static constexpr int kPresetCount = 8;
    static constexpr COLORREF kBorderColor = RGB(71, 71, 71);
    static constexpr COLORREF kLotFrameColor = RGB(1, 65, 153);
    static constexpr COLORREF kLotFrameDisabled = RGB(212, 208, 200);

    static TradeWndExEntry s_tradeEntry;

    CTradeWndEx();
    ~CTradeWndEx() override;

    void OnCreate(CVirtualScreen* pScreen, int cx, int cy) override;
    void OnSize(int cx, int cy) override;
    void OnDraw(int nLayer, CDC* pDC) override;
    void OnLButtonDown(int x, int y) override;
    void OnButtonClick(int nID) override {}
    void OnPriceButtonClick(int nID) override;
    void OnPriceButtonDblClick(int nID) override;

    // Binds the panel to the product (and activates it): digits, mode texts, quote, product figures and defaults.
    void SetProduct(int nCode);
    // Marks the panel active for good; any argument is ignored.
    void Activate(int nIgnored = 0);
    // Quotes of the code (-1: any) changed.
    void OnQuoteUpdate(int nCode);
    // A trade symbol changed: limits the range field to that symbol's range of account type 0.
    void ClampRangeToProduct(unsigned int nSymbol);
    // Stores whether the expiry row of a dated product is shown and takes the expiry text.
    void UpdateProductInfo(int bShowExpiry);
    // The toggle's caption by the current trade mode.
    void UpdateModeCaption();
    // The lot presets take the theme's image strip.
    void ApplyPresetImages();

    // The preset caption of a lot value: "%.2f", whole numbers without their ".00".
    static CString FormatPresetCaption(double dValue);

    CVirtualScreen* m_pScreen = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nCode = 0;
    bool m_bProductSet = false;
    bool m_bActive = false;
    int m_bShowExpiry = 0;
    CFenBiWnd* m_pFenBiWnd = nullptr; // the tick list under the panel; set and laid out by the tick view

    CVirtualBorderWnd m_borderMiddle; // the line at y = 165
    CVirtualBorderWnd m_borderBottom;
    CPriceButtonEx m_btnSell;
    CPriceButtonEx m_btnBuy;
    CPriceButtonEx m_btnMode;
    CPriceButtonEx m_btnPresets[kPresetCount];
    CTradeEdit2 m_editLots;
    CTradeEdit2 m_editRange; // the range of double-click orders; never placed, so never seen

    int m_nDigits = 3;
    MarketQuote m_quote; // m_bValid tells whether a quote is present
    float m_fPrevLast = 0;
    float m_fPrevBuy = 0;
    float m_fPrevSell = 0;
    std::int32_t m_nPrevTime = 0;
    CString m_strBuyRate; // the product's two swap rates, "%.2f%%"
    CString m_strSellRate;
    double m_dLotStep = 0.01;
    double m_dMinLots = 0.01;
    double m_dMaxLots = 100.0;
    std::uint16_t m_nMaxRange = 1;
    double m_dPresets[kPresetCount] = {0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01};
    int m_nPresetShown = kPresetCount;
    CString m_strExpiry;
    int m_nSellFace = 0; // the face image number each price button holds now (0: none yet)
    int m_nBuyFace = 0;

    // Shows the trade disclaimer modally and returns its result; a test replaces it.
    std::function<int()> m_fnTradeDisclaimer;

    // Layout rectangles (panel coordinates).
    CRect LotInputRect() const { return CRect(110, 120, 160, 136); }
    CRect SpinUpRect() const;
    CRect SpinDownRect() const;
    CRect PresetRect(int nIndex) const;

private:
    void Invalidate();
    void Layout();
    // Caption, tips and the inputs' enabling by the trade mode (the mode texts of creation and product switch).
    void ApplyModeTexts();
    void EnableInputs();
    void RefreshQuote();
    void UpdatePriceButtons();
    void LoadProductFigures();
    // The product's lots and range defaults and its presets; bKeepLots leaves the lot input as the trader set it.
    void LoadProductDefaults(bool bKeepLots);
    void ToggleMode();
    // One lot step up or down (never below the minimum): the spin arrows, the Up and Down keys and the wheel in the
    // lot input. The input keeps the keys with the stepped figure selected.
    void StepLots(bool bUp);
    // The trade symbol of the panel's product, null without one.
    const ZEP4_DATA_SYMBOL* Symbol() const;
    // The price digits the market dictionary gives the code (3 when unknown).
    int DictDigits() const;
    // 1 rising, -1 falling, 0 unchanged (single precision, tolerance 10^-(digits+1)).
    int Direction(float fValue, float fReference) const;
    COLORREF DirectionColor(int nDirection) const;
    void SetFace(CPriceButtonEx& button, int nDirection);

    void DrawTitle(CDC* pDC);
    void DrawQuoteLine(CDC* pDC);
    void DrawTable(CDC* pDC);
    void DrawLotFrame(CDC* pDC);

    CFont m_fontTitle;     // 25 px bold
    CFont m_fontLast;      // 22 px bold
    CFont m_fontTable;     // 12 px bold
    CFont m_fontText;      // 12 px: buttons and labels
    CFont m_fontInput;     // 13 px
    CFont m_fontPrice;     // 16 px: price button captions
    CBitmap m_bmpSpinUp;   // 690: disabled half, enabled half
    CBitmap m_bmpSpinDown; // 689
};
