#pragma once

// CDlgIndent: the trade-list pane (dialog 1663), one member of the session controller. Built so far as the session
// controller uses it: the page shown, the position, pending-order, today's-deal, today's-profit and real-time grids
// (one header row each; row 1 holds the newest entry), the rows the controller inserts, refreshes and removes,
// the trade-event records it is given, and the refreshes it runs. Its layout, drawing, summaries and commands
// complete it.

#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "session/TradeRecords.h"
#include "trade/tickets/TicketQuote.h"
#include "trading/TradeMessageCenter.h"
#include "ui/grid/GridCtrl2.h"

// Columns of the grids that other windows read as text.
namespace IndentColumns {
// positions grid
constexpr int POS_PRODUCT = 0, POS_DIRECTION = 1, POS_LOTS = 2, POS_PRICE = 3, POS_STOPLOSS = 5, POS_TAKEPROFIT = 6,
              POS_ID = 11, POS_COUNT = 12;
// pending-order grid
constexpr int ORDER_ID = 0, ORDER_PRODUCT = 1, ORDER_DIRECTION = 2, ORDER_LOTS = 3, ORDER_PRICE = 4, ORDER_COUNT = 5;
// today's deals: id 0, product 2, kind 4, direction 5, lots 6, price 8
constexpr int DEAL_COUNT = 9;
// today's profit: product 0, direction 1, lots 2, open 3, close 4, profit 7, position id 9
constexpr int PROFIT_COUNT = 10;
// real-time list: time 0, state 1, text 2
constexpr int REALTIME_COUNT = 3;
// holding summary: product code 0, buy lots 1, sell lots 2, total profit 3
constexpr int SUMMARY_CODE = 0, SUMMARY_BUY = 1, SUMMARY_SELL = 2, SUMMARY_PROFIT = 3, SUMMARY_COUNT = 4;
} // namespace IndentColumns

// Pages of the pane.
constexpr int INDENT_PAGE_POSITIONS = 0;
constexpr int INDENT_PAGE_ORDERS = 1;
constexpr int INDENT_PAGE_THIRD = 3;

class CDlgIndent : public CDialog {
public:
    static constexpr UINT IDD = 1663;

    CDlgIndent();

    void InsertChiCangList(const ZEP4_CHICANG_INDENT& holding);
    void UpdateChiCangList(const ZEP4_CHICANG_INDENT& holding);
    void RemoveChiCangList(const ZEP4_CHICANG_INDENT& holding);
    void InsertOrderRow(const ZEP4_DATA_ORDER& order);
    void UpdateOrderRow(const ZEP4_DATA_ORDER& order);
    void RemoveOrderRow(const ZEP4_DATA_ORDER& order);
    // Rebuilds the summary row of a product.
    void RefreshHoldingSummary(int nUnused, const std::string& productCode);
    void OnQuoteUpdate(const TicketQuote& quote);
    void UpdateAccountStrip();
    // Empties today's deals, today's profit and the history.
    void OnSettlement();
    void RefreshProductNames();
    void RelayoutTabs();
    // Empties every grid and the account strip (end of a session).
    void ClearPane();
    void ScrollAllGridsHome(int nCmdShow);
    void RestoreFloatSize();
    void SelectPage(int nPage) { m_nPage = nPage; }
    // A trade-event text for the real-time list (newest in row 1).
    void AddTradeEvent(const TradeRowInfo& record);
    // The two event views, newest in row 1: every deal goes to today's deals; a deal that closed a position also
    // to today's profit.
    void AddToDealView(const ZEP4_DATA_DEAL& deal);
    void AddToProfitView(const ZEP4_DATA_DEAL& deal);

    int m_nPage = INDENT_PAGE_POSITIONS;
    CtrlDll::CGridCtrl2 m_gridPositions;
    CtrlDll::CGridCtrl2 m_gridOrders;
    CtrlDll::CGridCtrl2 m_gridTodayDeals;
    CtrlDll::CGridCtrl2 m_gridTodayProfit;
    CtrlDll::CGridCtrl2 m_gridRealTime;
    CtrlDll::CGridCtrl2 m_gridSummary; // per product: code, buy lots, sell lots, total profit
    std::vector<TradeRowInfo> m_listTradeEvents;
    CString m_strUsedMargin; // the account strip: the store's used margin and floating profit
    CString m_strFloatProfit;

private:
    static int FindRow(const CtrlDll::CGridCtrl2& grid, int nCol, const CString& text);
    void FillPositionRow(int nRow, const ZEP4_CHICANG_INDENT& holding);
    void FillOrderRow(int nRow, const ZEP4_DATA_ORDER& order);
};
