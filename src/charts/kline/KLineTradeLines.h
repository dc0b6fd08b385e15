#pragma once

// CKLineTradeLines: the trader's own business drawn over the K-line chart's main pane: a line at the open price of
// every open position of the chart's product, at the price of every pending order, at every stop-loss and
// take-profit level of either, and on request the average open price of each side. This file keeps the model: the
// line list rebuilt from the trade-data store, its upkeep from trade events and the two averages.
//
// The list is in display order: Rebuild sorts by time, so a line and its levels (one time) follow each other
// (main line, stop-loss, take-profit); lines added by trade events go to the end. Interface thread only.

#include <cstdint>
#include <memory>
#include <vector>

class CKLineWnd;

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
    int nLabelSlot = 0;           // 0 left, 1 middle, 2 right
    float fLabelFraction = 0;     // with the custom flag: the label's x as a fraction of the plot width
    std::uint8_t bCustomLabel = 0;
    double dPrice = 0;
    std::int64_t nTime = 0;       // the sort key: the position's open time or the order's time
    // Written by every paint.
    int nLabelX = 0;
    int nLineY = 0;
    int nEndX = 0;
    int nEndY = 0;
    int nBoxLeft = 0, nBoxTop = 0, nBoxRight = 0, nBoxBottom = 0;
    std::uint8_t bFrozenY = 0;    // painting keeps nLineY (drag previews)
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
    ~CKLineTradeLines();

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

    // Ends a pick-up: flags cleared, the cursor clip released, layer 1 redrawn.
    void CancelPickUp();

    CKLineWnd* m_pKLine = nullptr;
    int m_nDigits = 5;
    std::vector<std::unique_ptr<TradeLineItem>> m_lines;
    TradeLineAverage m_buyAverage;
    TradeLineAverage m_sellAverage;
    int m_bLineHot = 0;
    int m_bPickedUp = 0;
    int m_bPreviewShown = 0;
    int m_bLabelMove = 0;
    int m_bShowPositionLines = 0;
    int m_bShowAverageLines = 0;
    int m_bShowOrderLines = 0;
    int m_nClickCount = 0;
    int m_nSlot = 0;

    // The line last hit or chosen, shared by every overlay.
    static TradeLineItem s_dragItem;

private:
    bool RemoveLinesFor(std::uint32_t nId, int nEventKind, std::vector<TradeLineItem>* pSaved);
    void AddLinesFor(std::uint32_t nId, int nEventKind, const std::vector<TradeLineItem>* pSaved);
    void UpdateLinesFor(std::uint32_t nId, int nEventKind);
    void InvalidateLines();
};
