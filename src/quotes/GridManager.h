#pragma once

// CGridManager: the model behind the quote report view's grid. It owns the grid control (control id 12348),
// builds its columns from a column list, keeps one row per symbol of the view's current page, fills a page of
// up to 64 quotes from the market-data store on every refresh and hands each shown quote to the cell filler of
// its list kind (GridFillers.cpp). It keeps the feed request behind the shown page (cancelled by the next active
// refresh), the last price direction of up to 100 symbols for the buy and sell cells, and restores the selection
// after a refresh.
//
// Every filled row carries its quote's code id as the data of each of its cells, so the code of a row is found
// whatever order the columns are in (CodeOfRow); the header cells carry the column ids.
//
// Members are fixed in size (two 64-quote pages, a 100-entry direction table); a refresh allocates only the
// row order. Interface thread only; the stores copy their data under their own locks.

#include <memory>
#include <vector>

#include "marketdata/StockPublic.h"
#include "marketdata/MarketData.h"
#include "platform/Gdi.h"
#include "platform/Types.h"
#include "ui/grid/GridCtrl.h"
#include "ui/skin/PageWnd.h"

class CWnd;
struct TradeProduct;

// The grid's report of the rows the user sees: first row, row count, sort column id, direction.
using VisibleRowInfo = GRID_VISIBLE_ROWS;

// Column ids of the quote lists (carried as the data of each header cell).
enum QuoteColumnId : int {
    QCOL_CODE = 0,
    QCOL_LAST = 1,
    QCOL_BUY = 2,
    QCOL_SELL = 3,
    QCOL_CHANGE = 4,
    QCOL_TIME = 5,
    QCOL_CUR_VOLUME = 6,
    QCOL_VOLUME = 7,
    QCOL_NAME = 8,
    QCOL_OPEN = 9,
    QCOL_HIGH = 10,
    QCOL_LOW = 11,
    QCOL_PRECLOSE = 12,
    QCOL_AMOUNT = 13,
    QCOL_CHANGE_RATIO = 14,
    QCOL_RATE_171 = 15,
    QCOL_RATE_163 = 16,
    QCOL_AMPLITUDE = 17,
    QCOL_VALUE_48 = 18,
    QCOL_VALUE_44 = 19,
    QCOL_SPREAD = 21,
    QCOL_DASH = 22,
    QCOL_ROW_NUMBER = 26,
    QCOL_LOTS = 30,
    QCOL_STATE = 31,
    QCOL_SYMBOL_TIME = 1536,
};

// The list keys the model treats apart.
constexpr int kWatchListKey = 255;
constexpr int kCoinListKey = 525062;      // rows ordered by trade symbol, coins first
constexpr int kTopMoversListKey = 525063; // sorted by field 8, descending, 100 asked for
constexpr int kGridControlId = 12348;

class CGridManager {
public:
    static constexpr int kDirectionEntries = 100;
    static constexpr int kRowHeight = 30;

    struct ChangeDirection {
        int nCode = 0;      // 0: free entry
        int nDirection = 0; // 0 none, 1 rise, 2 fall
    };

    CGridManager();
    virtual ~CGridManager();
    CGridManager(const CGridManager&) = delete;
    CGridManager& operator=(const CGridManager&) = delete;

    // Creates the grid window as a child of the parent; 1, or 0 (the grid object is then dropped and every
    // later call does nothing).
    int Create(CWnd* pParent);
    CGridCtrl* GetGrid() const { return m_pGrid.get(); }
    void ApplySkin();

    // ---- columns and rows ----
    void ResetGridTitle(const ColumnList& columns);
    // 1, or 0 without a grid window. A column id without a title is skipped with a log line.
    int InitGridList(const ColumnList& columns);
    void RefreshTitles();
    void ApplyColumnWidths(const ColumnList& columns);
    void RebuildRows(int n);
    void AdjustRowCount();
    void SetSortColumn(int id, int direction);

    // ---- refresh ----
    // Fills the current page for the view's page and fills the shown rows; null visible: the grid's own report.
    void UpdateMarketDataEx(const PageInfo& page, const VisibleRowInfo* pVisible, int active);
    void CancelRequest();
    void UpdateRow(int row, int index, int kind);
    void RepaintRows();
    void Repaint();

    // ---- queries ----
    // The current-page quote of the selected row (its product's volume limits go to the lots editor); null.
    const MarketQuote* GetSelectedQuote();
    // The current-page quote of the code (the volume limits of the lots editor follow its product); null.
    const MarketQuote* QuoteOfCode(int code);
    // The code id a filled row carries; 0 for a row without one.
    int CodeOfRow(int row) const;
    // First row >= 1 carrying the code (selected when select is non-zero); -1.
    int IndexOfRow(int code, int select);
    // The tradable codes of the current page in page order; -1 when their number differs from the rows.
    int CollectTradableCodes(std::vector<int>& list);
    // The order of the current page's rows for a list key: indexes of the tradable quotes that take rows.
    std::vector<int> RowOrder(int kind);
    int GetChangeDirection(int code) const;
    void SetChangeDirection(float value, float reference, int code, int digits);

    // ---- cell fillers (GridFillers.cpp) ----
    void FillRowKind4(int row, int index);
    void FillRowKind1(int row, int index);
    void FillRowKind2(int row, int index);
    void FillRowKind3(int row, int index);

    // The pages and the request, read by the view and tests.
    MarketQuotePage m_curPage;
    MarketQuotePage m_prevPage;
    ChangeDirection m_directions[kDirectionEntries];
    RequestSlot m_request; // outstanding id and its list key; 0/0 when none
    CWnd* m_pParent = nullptr;

    // The font of the buy and sell prices.
    const LOGFONTW& PriceFont() const { return m_lfPrice; }

private:
    // Shared walk of the kind 1 to 3 fillers.
    void FillRowKindN(int row, int index, int kind);
    void InitRowStyle(int row);
    void SizeRows();
    // The note of the buy and sell cells for the trade mode (empty in mode 0).
    static CString BuySellNote();
    void SetBuySellNotes(const CString& note);
    // The previous page's quote with the same code (the changed-volume colour compares with it); null.
    const MarketQuote* PreviousQuoteOf(int code) const;
    void SetRedraw(BOOL bAllow);

    LOGFONTW m_lfValue{};
    LOGFONTW m_lfCode{};
    LOGFONTW m_lfPrice{};
    LOGFONTW m_lfHeader{};
    COLORREF m_crHeaderText = 0;
    COLORREF m_crCode = 0;
    COLORREF m_crTime = 0;
    COLORREF m_crVolume = 0;
    COLORREF m_crChangedVolume = 0;
    COLORREF m_crOther = 0;
    COLORREF m_crTurnover = 0;
    COLORREF m_crMarkFill = 0;
    std::unique_ptr<CGridCtrl> m_pGrid;
};

// The trade mode of the trade settings (0 ticket, 1 one-click on a click, 2 on a double click).
int CurrentTradeMode();
// The name the lists and the tiles show for a product's quote code: the dictionary's name in the language of every
// window's product names (ProductNameLanguage), read when it is shown; strName when the dictionary has none.
CString ProductShownName(int nCodeId, const CString& strName, const TradeProduct* product);
