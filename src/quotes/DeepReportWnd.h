#pragma once

// CDeepReportWnd: the quick-trade tile view of the report view (window 50005). It shows the current page's
// symbols as tiles of 198 x 130 (CTradeCell) in a tile host (CTradeVirtualWnd, control 55000) that fills it. It
// keeps one page of 64 quotes for the host's visible range, creates tiles and recycles them through a pool of
// spare tiles, hands each shown quote to its tile, follows the stores' data changes (WM_USER+1) and ends the
// price buttons' change faces every two seconds (timer 2).
//
// Both tile lists own their tiles; the host keeps pointers to the active ones. A tile whose slot gets another
// code, or no code, is cleared completely, so no tile shows or trades a symbol that is not on the page.
// Interface thread only; the last list request and the request counter are shared by every tile view.

#include <list>
#include <memory>
#include <vector>

#include "marketdata/MarketData.h"
#include "platform/Wnd.h"
#include "quotes/TradeCell.h"
#include "quotes/TradeVirtualWnd.h"
#include "ui/skin/PageWnd.h"

class IDragMoveCellHander;

// The part of a list the tile view asks the store for.
struct TileRequestRange {
    int nStart = 0;
    int nCount = 0;
    int nSortKey = 0;
    int nDirection = 1; // 1 when the view's direction flag is set, else 2
};

class CDeepReportWnd : public CWnd {
public:
    static constexpr UINT kWindowId = 50005;
    static constexpr int kTileWidth = 198;
    static constexpr int kTileHeight = 130;
    static constexpr int kScrollBarTop = 12;
    static constexpr UINT_PTR kFlashTimer = 2;
    static constexpr UINT kFlashTimerMs = 2000;
    static constexpr UINT WM_UPDATE_COMBOS = WM_USER + 101;

    CDeepReportWnd();
    ~CDeepReportWnd() override;

    BOOL Create(CWnd* pParent, const RECT& rect);
    // The page's tradable count, a flag (not used) and the page (null: keep the page); the sort goes back to its
    // default and the first tile is selected.
    void SetTabList(int nCount, int nFlag, const PageInfo* pPage);
    // Makes the number of active tiles `nCount`: spare tiles first (first spare first), then new ones; the last
    // active tiles go to the spare pool, hidden. A negative count does nothing.
    void SetTileCount(int nCount);
    int GetTileCount() const { return static_cast<int>(m_active.size()); }
    // Refreshes the tiles from the store; an active refresh asks the feed for the page again.
    void UpdateRptMarketData(const PageInfo& page, int active);
    // Cancels the outstanding list request; nothing without one.
    void CancelListRequest();
    BOOL HasListRequest() const;
    // The part of the list the host shows: all tiles with the request-all flag, else the visible range;
    // {0, 64, 0, 1} when that is empty.
    TileRequestRange GetRequestRange() const;
    // The code of the page's first quote; 0 without one.
    int GetFirstCode() const { return m_quotes.nCount > 0 ? m_quotes.rows[0].m_nCodeId : 0; }
    // The codes of the page's shown quotes, in page order; -1 when their number differs from the active tiles'.
    int CollectShownCodes(std::vector<int>& codes) const;
    // Shows the volume boxes of visible tiles in trade modes 1 and 2, hides them in mode 0.
    virtual void UpdateComboVisibility();
    // The host's selected tile and its code (0 without one); selecting an index outside the tiles does nothing.
    int GetSelectedTile() const { return m_host.m_nSelectedIndex; }
    int GetSelectedCode() const;
    BOOL SelectTile(int nIndex);
    void SetDragHandler(IDragMoveCellHander* pHandler) { m_host.m_pDragHandler = pHandler; }
    // The window or one of its descendants (the tile host, the volume boxes).
    BOOL IsOwnWindow(HWND hWnd) const;

    CTradeVirtualWnd& GetHost() { return m_host; }
    const std::list<std::unique_ptr<CTradeCell>>& GetActiveTiles() const { return m_active; }
    const std::list<std::unique_ptr<CTradeCell>>& GetSpareTiles() const { return m_spare; }
    const MarketQuotePage& GetQuotePage() const { return m_quotes; }

    // The last list request of any tile view (id and list key; 0 when none).
    static int s_nLastRequestId;
    static int s_nLastRequestKey;

    PageInfo m_page;
    int m_nSortColumn = 0;
    int m_nSortDirection = 1;
    int m_bRequestAll = 1; // the report view clears it right after creating the view

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT nType, int cx, int cy) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnClose() override {}
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    LRESULT OnDataUpdate(WPARAM code, LPARAM lParam);
    void ApplyTradeSettings();
    // The state of a tile with no quote of its own: cleared, buttons by its (empty) code, neutral faces.
    static void ClearTile(CTradeCell& tile);

    std::list<std::unique_ptr<CTradeCell>> m_active; // in display order
    std::list<std::unique_ptr<CTradeCell>> m_spare;
    CTradeVirtualWnd m_host;
    MarketQuotePage m_quotes;
};
