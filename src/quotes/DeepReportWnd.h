#pragma once

// CDeepReportWnd: the quick-trade tile view of the report view (window 50005). This far it keeps what the report
// view tells it (the tab's tile count and page, its feed request, the codes it shows) and paints its background;
// the tiles and their host come with the tile view itself. Interface thread only.

#include <vector>

#include "marketdata/MarketData.h"
#include "platform/Wnd.h"
#include "ui/skin/PageWnd.h"

class IDragMoveCellHander;

class CDeepReportWnd : public CWnd {
public:
    static constexpr UINT kWindowId = 50005;

    BOOL Create(CWnd* pParent, const RECT& rect);
    // The page's tradable count, a flag and the page (null: keep the page).
    void SetTabList(int nCount, int nFlag, const PageInfo* pPage);
    void SetTileCount(int nCount) { m_nTileCount = nCount; }
    int GetTileCount() const { return m_nTileCount; }
    // Refreshes the tiles of the page; an active refresh asks the feed for the page again.
    void UpdateRptMarketData(const PageInfo& page, int active);
    // Cancels the outstanding list request; nothing without one.
    void CancelListRequest();
    BOOL HasListRequest() const { return m_request.nOutstandingId != 0; }
    // The code of the page's first quote; 0 without one.
    int GetFirstCode() const { return m_quotes.nCount > 0 ? m_quotes.rows[0].m_nCodeId : 0; }
    // The codes of the tiles shown; their number.
    int CollectShownCodes(std::vector<int>& codes) const;

    IDragMoveCellHander* m_pDragHandler = nullptr;
    int m_nSelectedTile = -1;
    int m_nSortColumn = 0;
    int m_nSortDirection = 1;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }

private:
    int m_nTileCount = 0;
    PageInfo m_page;
    MarketQuotePage m_quotes;
    RequestSlot m_request;
};
