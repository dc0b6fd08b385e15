#pragma once

// CKLineTradeLines: the trader's own business drawn over the K-line chart's main pane: a line at the open price of
// every open position of the chart's product, at the price of every pending order, at every stop-loss and
// take-profit level of either, and on request the average open price of each side. KLineTradeLines.cpp keeps the
// model (the line list rebuilt from the trade-data store, its upkeep from trade events, the two averages),
// KLineTradeLinesDraw.cpp the drawing on the chart's layers 1 and 2 with the process-wide images and cursors, and
// KLineTradeLinesInput.cpp the mouse: hover with handles and tip, pick-up and drop, label moves, the menus.
//
// The list is in display order: Rebuild sorts by time, so a line and its levels (one time) follow each other
// (main line, stop-loss, take-profit); lines added by trade events go to the end. Nothing is cached between
// paints: every paint computes y, anchors and boxes from the prices and stores them in the items, and the hit
// tests use what the last paint stored. Hover marks and drag previews are drawn NOT-XOR / XOR straight on the
// screen (layer -1), so moving the mouse repaints no layer. Interface thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/String.h"

class CKLineWnd;
class CMenu;
class CToolTipCtrl;

// The cursors (cursor/DealLine/) and the five images of the overlay, shared by every chart; the main view loads
// them at its creation and frees them at its destruction. Missing files leave the arrow and draw no image.
void LoadTradeLineResources();
void FreeTradeLineResources();

// Line kinds of an item; the trade events use 3 for a position with its levels and 7 for an order with its levels.
enum TradeLineKind : std::uint16_t {
    TRADE_LINE_POSITION = 0,
    TRADE_LINE_POSITION_SL = 1,
    TRADE_LINE_POSITION_TP = 2,
    TRADE_LINE_ORDER = 4,
    TRADE_LINE_ORDER_SL = 5,
    TRADE_LINE_ORDER_TP = 6,
};
constexpr int TRADE_EVENT_POSITION = 3;
constexpr int TRADE_EVENT_ORDER = 7;
// Trade event types.
constexpr int TRADE_EVENT_REMOVED = 0;
constexpr int TRADE_EVENT_ADDED = 1;
constexpr int TRADE_EVENT_CHANGED = 2;

struct TradeLineItem {
    std::uint16_t nDirection = 0; // 1 buy, 2 sell
    std::uint16_t nKind = 0;      // TradeLineKind
    std::uint32_t nId = 0;        // position or order id
    double dLots = 0;
    int nLabelSlot = 0;       // 0 left, 1 middle, 2 right
    float fLabelFraction = 0; // with the custom flag: the label's x as a fraction of the plot width
    std::uint8_t bCustomLabel = 0;
    double dPrice = 0;
    std::int64_t nTime = 0; // the sort key: the position's open time or the order's time
    // Written by every paint.
    int nLabelX = 0;
    int nLineY = 0;
    int nEndX = 0;
    int nEndY = 0;
    int nBoxLeft = 0, nBoxTop = 0, nBoxRight = 0, nBoxBottom = 0;
    std::uint8_t bFrozenY = 0; // painting keeps nLineY (drag previews)
};

struct TradeLineAverage {
    std::uint16_t nSide = 0; // 1 buy, 2 sell, 0 none
    double dLots = 0;
    int nLabelSlot = 0;
    float fLabelFraction = 1.0f;
    std::uint8_t bCustomLabel = 0;
    double dPrice = 0;
    int nLabelX = 0;
    int nLineY = 0;
    int nEndX = 0;
    int nEndY = 0;
    int nBoxLeft = 0, nBoxTop = 0, nBoxRight = 0, nBoxBottom = 0;
    std::uint8_t bFrozenY = 0;
};

class CKLineTradeLines {
public:
    // Reads the three visibility flags from the user's "ChartParas" settings.
    CKLineTradeLines();
    virtual ~CKLineTradeLines();

    // The host view's slot (1 to 4): the position-line flag becomes the slot's "JYX" setting.
    void OnViewCreate(int nSlot);
    // Sets the position-line flag, rebuilds for the chart's product and stores the flag for the slot.
    void ShowTradeLine(int bShow);
    // The lines of a product (its packed short code), the averages and the price digits.
    void Rebuild(std::uint32_t nCode);
    // One trade event: kind 3 position or 7 order, type 0 removed, 1 added, 2 changed. Position events follow the
    // position-line flag, order events the pending-order-line flag.
    void OnTradeEvent(std::uint32_t nId, int nEventKind, int nEventType, std::uint32_t nCode);
    void UpdateAverages(std::uint32_t nCode);
    // The session controller's form of an event: the position or order record itself (kind 3 or 7) and flag 1 for
    // an added or changed record, 2 changed, 0 removed. A record already listed is changed rather than doubled.
    void OnTradeRecord(const void* pRecord, int nEventKind, int nFlag, std::uint32_t nCode);

    // Ends a hot line or a pick-up, the line back where it was (a label move undone): flags cleared, the cursor clip
    // released, layer 1 redrawn. False when there was nothing to end.
    bool CancelPickUp();
    // Whether a line is picked up (a price or label move under way).
    bool IsPickedUp() const { return m_bPickedUp != 0; }

    // ---- drawing (widget coordinates) ----
    // Layer 1: every line clipped to the plot, then the averages when they are on. Stores the plot rectangle.
    void DrawLines(CDC* pDC);
    // One line with its number and label box; as a preview the number and the box are XOR-copied (drawing the
    // same preview twice leaves the pixels as they were) and the line follows the DC's raster operation.
    void DrawLine(CDC* pDC, TradeLineItem& item, COLORREF colour, bool bPreview);
    void DrawAverageLine(CDC* pDC, TradeLineAverage& average);
    // Layer 2: a price tag on the axis for every line in the band.
    void DrawPriceTags(CDC* pDC);
    // Layer -1: the drag preview or the hover handles of the moment.
    void DrawDirect(CDC* pDC);
    // Images are chosen by theme at every paint; nothing to do.
    void ApplySkin() {}

    // ---- geometry of the main pane ----
    // The plot the lines live in: (L, T+25, L+W-81, T+H-10).
    RECT ComputePlotRect() const;
    // The y of a price, snapped; INT_MIN (outside every band) when the chart has no main pane.
    int PriceToY(double dPrice) const;
    // T+25 < y < T+H-10.
    bool IsInBand(int y) const;
    // The label anchor of a slot (0 left, 1 middle, 2 right) or of a custom fraction of the plot width.
    int LabelAnchor(int nSlot, bool bCustom, float fFraction) const;

    // ---- mouse (widget coordinates); each answers 1 when it took the event ----
    int OnMouseMove(int x, int y);
    int OnLButtonDown(int x, int y);
    int OnLButtonUp(int x, int y);
    int OnRButtonUp(int x, int y);
    // Esc: a picked-up line goes back (true), else the key is not taken.
    bool OnEscape();
    int OnSetCursor();
    void OnMouseEnter();
    // The settings button under the mouse is forgotten and drawn plain again.
    void ClearButtonHover();
    // The menus of a label's settings button.
    void ShowLineMenu(TradeLineItem* pItem);
    void ShowAverageMenu(TradeLineAverage* pAverage);

    CKLineWnd* m_pKLine = nullptr;
    int m_nDigits = 5;
    std::vector<std::unique_ptr<TradeLineItem>> m_lines;
    TradeLineItem m_current; // a copy of the hot or picked-up line
    TradeLineAverage m_buyAverage;
    TradeLineAverage m_sellAverage;
    POINT m_ptPickUp{};
    POINT m_ptCurrent{};
    int m_bLineHot = 0;
    int m_bPickedUp = 0;
    int m_bHandlesShown = 0;
    int m_bPreviewShown = 0;
    int m_bLabelMove = 0;
    int m_bTipOnHandle = 0;
    int m_bShowPositionLines = 0;
    int m_bShowAverageLines = 0;
    int m_bShowOrderLines = 0;
    int m_nClickCount = 0;              // even: the next click picks a line up; odd: it drops it
    CToolTipCtrl* m_pToolTip = nullptr; // the host view's; tool 1 of its screen
    // The line whose settings button is under the mouse (both 0 when none).
    std::uint16_t m_nButtonKind = 0;
    std::uint32_t m_nButtonId = 0;
    CFont m_tagFont;
    RECT m_rcPlot{}; // the plot of the last layer-1 paint; the hit tests use it
    int m_nSlot = 0;

    // The line last hit or chosen, shared by every overlay.
    static TradeLineItem s_dragItem;
    // The text of the last tooltip shown, shared by every overlay.
    static CString s_strLastTip;

protected:
    // Shows a pop-up at a screen point and answers the chosen command (0 for none) without notifying a window.
    virtual UINT TrackMenu(CMenu* pMenu, POINT ptScreen);

private:
    // Hit tests on the geometry of the last paint.
    TradeLineItem* HitLabelButton(int x, int y);
    TradeLineAverage* HitAverageButton(int x, int y);
    bool HitsLine(const TradeLineItem& item, int x, int y) const;
    TradeLineItem* HitLine(int x, int y);
    bool OnHandle(const TradeLineItem& item, int x, int y, int nGrow) const;
    // 0: no command chosen, 2: the hot line stands, 3: the chosen line is now the drag line.
    int ChooseLine(int x, int y);
    void DrawHandles(CDC* pDC, const TradeLineItem& item);
    void DrawShifted(CDC* pDC, const TradeLineItem& item, int dx, int dy);
    void UpdateTip(bool bOn, int x, int y);
    TradeLineItem* FindListed(std::uint32_t nId, std::uint16_t nKind);
    void ClipToPlot(bool bLineOnly);
    void InvalidateButton(const TradeLineItem& item);
    void DropLine(int x, int y);
    POINT ToScreen(int x, int y) const;
    bool RemoveLinesFor(std::uint32_t nId, int nEventKind, std::vector<TradeLineItem>* pSaved);
    void AddLinesFor(std::uint32_t nId, int nEventKind, const std::vector<TradeLineItem>* pSaved);
    void UpdateLinesFor(std::uint32_t nId, int nEventKind);
    void InvalidateLines();
};
