/*
 * Shows a list page as recycled trade tiles and keeps them in step with the data stores.
 * SetTabList and SetTileCount fix how many tiles there are; UpdateRptMarketData then loads rows
 * into m_quotes, drops symbols whose status is not shown and deals the rest to the active tiles in
 * order. Store changes arrive as WM_DATA_NOTIFY and are handled in OnDataUpdate. m_active owns the
 * tiles while the host holds plain pointers to them, so the host's list must be rebuilt whenever
 * m_active changes.
 */
#include "quotes/DeepReportWnd.h"

#include <algorithm>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/DeepReportData.h"
#include "platform/Controls.h"
#include "platform/DC.h"
#include "platform/WindowDC.h"
#include "tradedata/TradeData.h"
#include "core/ColorManager.h"
#include "ui/skin/KBWizard.h"
#include "ui/skin/MemDCLy.h"

namespace {
constexpr int kThemeTileViewBack = 21;
constexpr int kSortFieldDefault = 28; // the category loader's order when the page has no sort of its own
constexpr int kCategoryCount = 100;
constexpr int kWatchListKey = 255;
} // namespace

int CDeepReportWnd::s_nLastRequestId = 0;
int CDeepReportWnd::s_nLastRequestKey = 0;

CDeepReportWnd::CDeepReportWnd() = default;

CDeepReportWnd::~CDeepReportWnd() {
    // The tiles' volume boxes are children of the host: they go while it is still there.
    m_host.m_cells.clear();
    m_active.clear();
    m_spare.clear();
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDeepReportWnd::Create(CWnd* pParent, const RECT& rect) {
    if (!CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, pParent, kWindowId))
        return FALSE;
    const HWND self = GetSafeHwnd();
    CDeepReportData::GetInstance()->AddWnd(self);
    CData* data = CData::GetInstance();
    data->m_market.AddWnd(self);
    data->AddWnd(self);
    data->m_zixuan.AddWnd(self);
    CLangPublic::GetInstance()->AddWnd(self);
    CConfig::GetInstance()->AddWnd(self);
    // The WM_SIZE sent while this window was being created came before the host existed, so OnSize
    // could not fit it; the host is therefore moved over the client area by hand here.
    if (m_host.Create(CRect(0, 0, 0, 0), this)) {
        m_host.m_nCellWidth = kTileWidth;
        m_host.m_nCellHeight = kTileHeight;
        m_host.m_nScrollBarTop = kScrollBarTop;
        m_host.m_pNotifyWnd = pParent;
        CRect client;
        GetClientRect(&client);
        m_host.MoveWindow(&client, FALSE);
    }
    // Posted, not sent: the first refresh of headers and button faces runs from the message loop,
    // after Create has returned.
    PostMessage(WM_DATA_NOTIFY, 16, 0);
    SetTimer(kFlashTimer, kFlashTimerMs);
    CTradeData::GetInstance()->AddNotifyWnd(self);
    return TRUE;
}

void CDeepReportWnd::SetTabList(int nCount, int, const PageInfo* pPage) {
    if (pPage)
        m_page = *pPage;
    // The tiles must exist before SelectCell(0) below can find one. Nothing is loaded here; the
    // quotes come with the next UpdateRptMarketData.
    SetTileCount(nCount);
    m_nSortColumn = 0;
    m_nSortDirection = 1;
    if (!m_host.m_cells.empty()) {
        m_host.SelectCell(0);
    }
}

void CDeepReportWnd::ClearTile(CTradeCell& tile) {
    // The tile is emptied first, so that the trade state and faces worked out below no longer rest
    // on the previous symbol.
    tile.Clear();
    tile.EnableTradeButtons(TRUE);
    tile.UpdateTradeState();
    tile.ApplyButtonFaces();
}

void CDeepReportWnd::SetTileCount(int nCount) {
    if (nCount < 0)
        return;
    m_host.m_nCellWidth = kTileWidth;
    m_host.m_nCellHeight = kTileHeight;
    m_host.m_nItemCount = nCount;
    // Shrinking takes tiles from the end and growing takes spares from the front. Going from 10
    // tiles to 6 parks those of slots 9, 8, 7 and 6 in that order; growing to 7 then puts the
    // former slot 9 tile into slot 6. A tile object is thus not tied to a slot, which is why the
    // active ones are reset below.
    while (static_cast<int>(m_active.size()) > nCount) {
        m_active.back()->SetVisible(FALSE, TRUE);
        m_spare.push_back(std::move(m_active.back()));
        m_active.pop_back();
    }
    while (static_cast<int>(m_active.size()) < nCount) {
        if (!m_spare.empty()) {
            m_active.push_back(std::move(m_spare.front()));
            m_spare.pop_front();
        } else {
            auto tile = std::make_unique<CTradeCell>();
            tile->Create(&m_host, kTileWidth, kTileHeight);
            m_active.push_back(std::move(tile));
        }
        m_active.back()->SetVisible(TRUE, FALSE);
    }
    // Rebuilt in the order of m_active, so an index into m_cells is also the tile's display
    // position. This has to follow both loops above, or the host would keep pointers to parked
    // tiles.
    m_host.m_cells.clear();
    for (const auto& tile : m_active)
        m_host.m_cells.push_back(tile.get());
    // An index beyond the new end becomes -1, meaning none: with 6 tiles left, a selected index of
    // 7 is dropped while 5 stays.
    if (m_host.m_nSelectedIndex >= nCount)
        m_host.m_nSelectedIndex = -1;
    if (m_host.m_nHotIndex >= nCount)
        m_host.m_nHotIndex = -1;
    if (m_host.m_nPressedIndex >= nCount)
        m_host.m_nPressedIndex = -1;
    for (const auto& tile : m_active) {
        tile->Reset();
        tile->EnableTradeButtons(TRUE);
        tile->UpdateTradeState();
        // A volume box being typed into stays shown with its keys; the others show again with WM_UPDATE_COMBOS.
        tile->SetVisible(TRUE, tile->m_bVolumeTyped);
        tile->ApplyButtonFaces();
    }
    ApplyTradeSettings();
    if (GetSafeHwnd())
        PostMessage(WM_UPDATE_COMBOS, 0, 0);
}

void CDeepReportWnd::ApplyTradeSettings() {
    m_host.m_nCellWidth = kTileWidth;
    m_host.m_nCellHeight = kTileHeight;
    for (const auto& tile : m_active)
        tile->ApplyTradeSettings();
    // The layout is computed last, from the cell size set above and after the tiles have taken
    // their settings.
    m_host.RecalcLayout();
}

TileRequestRange CDeepReportWnd::GetRequestRange() const {
    const int cells = static_cast<int>(m_host.m_cells.size());
    int start = 0;
    int count = cells;
    if (!m_bRequestAll) {
        start = m_host.m_nFirstVisible;
        count = m_host.m_nLastVisible - m_host.m_nFirstVisible + 1;
        if (count < cells)
            start = m_host.m_nItemCount - count;
    }
    // An empty range falls back to a whole page from the top. With first visible 0 and last
    // visible -1 the count is 0, so {0, 64, 0, 1} is returned; its sort key 0 later turns into
    // kSortFieldDefault.
    if (count <= 0 || start < 0)
        return TileRequestRange{0, kQuotePageRows, 0, 1};
    return TileRequestRange{start, count, m_nSortColumn, m_nSortDirection ? 1 : 2};
}

void CDeepReportWnd::UpdateRptMarketData(const PageInfo& page, int active) {
    WriteLog(5, u"CDeepReportWnd::UpdateRptMarketData(). Active:%d", active);
    m_page = page;
    const TileRequestRange range = GetRequestRange();
    // Emptied before the load, so if the store delivers no rows the loops below clear the tiles
    // instead of showing the previous page.
    m_quotes.nCount = 0;
    RequestSlot slot;
    // An active refresh hands the store the outstanding request and a fresh id for the new one. A
    // passive refresh passes a null slot and leaves the shared id and key untouched.
    if (active) {
        slot.nOutstandingId = s_nLastRequestId;
        slot.nTypeWord = s_nLastRequestKey;
        slot.nNextId = NextFeedRequestId();
    }
    CMarketData& market = CData::GetInstance()->m_market;
    // A watch-list block is found by name and takes the start position, but no sort; other lists
    // are found by kind and take the sort key and direction, but no start.
    if (page.nKind == kWatchListKey)
        market.LoadBlockQuotes(page.strName, page.nKind, m_quotes, active ? &slot : nullptr, range.nStart, active != 0,
                               true);
    else
        market.LoadCategoryQuotes(page.nKind, range.nSortKey ? range.nSortKey : kSortFieldDefault, range.nDirection,
                                  kCategoryCount, m_quotes, active ? &slot : nullptr, active != 0);
    // Recorded after the load, since the slot had to carry the previous id into it.
    // CancelListRequest uses these values.
    if (active) {
        s_nLastRequestId = slot.nNextId;
        s_nLastRequestKey = page.nKind;
    }

    // The shown slots in page order take the tiles after the range's first `start` of them.
    CTradeData* trade = CTradeData::GetInstance();
    auto tile = m_active.begin();
    int counted = 0;
    for (int i = 0; i < m_quotes.nCount && i < kQuotePageRows && tile != m_active.end(); ++i) {
        const MarketQuote& q = m_quotes.rows[i];
        CKBItem status;
        trade->GetQuoteStatus(q.m_nCodeId, status);
        if (status.m_nShow == 0)
            continue;
        // Hidden symbols are skipped before counting, so the start counts shown symbols, not rows.
        // With start 2 and rows shown, hidden, shown, shown, the counter reads 1, 1, 2, 3 and the
        // fourth row goes to the first tile.
        if (++counted <= range.nStart)
            continue;
        // A row without a valid quote still uses up its tile, so the symbols after it keep their
        // places. The pointer passed leads into m_quotes, whose rows the next refresh loads again.
        if (q.m_bValid)
            (*tile)->OnMessage(CTradeCell::WM_TILE_QUOTE, reinterpret_cast<WPARAM>(&q), 0);
        else
            ClearTile(**tile);
        ++tile;
    }
    for (; tile != m_active.end(); ++tile)
        ClearTile(**tile);
    if (m_host.GetSafeHwnd())
        m_host.Invalidate(FALSE);
}

void CDeepReportWnd::CancelListRequest() {
    // Zero means no request is outstanding. As the id is shared, this can cancel a request started
    // by another tile view.
    if (s_nLastRequestId == 0)
        return;
    WriteLog(3, u"REQ Cancel, ID:%d, CodeID:%d.", s_nLastRequestId, 0);
    CDataInterface::GetInstance()->CancelMarketRequest({s_nLastRequestKey, 0, s_nLastRequestId});
    s_nLastRequestId = 0;
    s_nLastRequestKey = 0;
}

BOOL CDeepReportWnd::HasListRequest() const {
    return s_nLastRequestId != 0;
}

int CDeepReportWnd::CollectShownCodes(std::vector<int>& codes) const {
    codes.clear();
    CTradeData* trade = CTradeData::GetInstance();
    for (int i = 0; i < m_quotes.nCount && i < kQuotePageRows; ++i) {
        const int code = m_quotes.rows[i].m_nCodeId;
        if (code == 0)
            continue;
        CKBItem status;
        trade->GetQuoteStatus(code, status);
        if (status.m_nShow != 0)
            codes.push_back(code);
    }
    // The codes are left in the vector even when -1 is returned. At most 64 rows are looked at, so
    // a view with 70 active tiles gets -1.
    return static_cast<int>(codes.size()) != static_cast<int>(m_active.size()) ? -1 : 0;
}

void CDeepReportWnd::UpdateComboVisibility() {
    for (const auto& tile : m_active) {
        CTradeCombobox* combo = tile->GetCombo();
        if (!tile->IsVisible() || !combo->GetSafeHwnd())
            continue;
        CVirtualWndBase::AttachedWindow* record = tile->FindAttached(combo);
        if (!record)
            continue;
        const BOOL bFlash = tile->m_nTradeMode == 1 || tile->m_nTradeMode == 2;
        // The record follows the trade mode alone, while the window also needs the tile to be
        // visible in its tree. A tile out of view in mode 1 thus has its box hidden but its record
        // marked visible.
        record->bVisible = bFlash;
        if (bFlash && tile->IsVisibleInTree())
            tile->PositionWindow(combo, record->rect);
        else
            combo->ShowWindow(SW_HIDE);
    }
}

int CDeepReportWnd::GetSelectedCode() const {
    const int index = m_host.m_nSelectedIndex;
    if (index < 0 || index >= static_cast<int>(m_host.m_cells.size()))
        return 0;
    // The host stores base-class pointers; a cell that is not a trade tile gives code 0.
    const auto* tile = dynamic_cast<const CTradeCell*>(m_host.m_cells[static_cast<std::size_t>(index)]);
    return tile ? tile->GetRecord().nCodeId : 0;
}

BOOL CDeepReportWnd::SelectTile(int nIndex) {
    return m_host.SelectCell(nIndex);
}

BOOL CDeepReportWnd::IsOwnWindow(HWND hWnd) const {
    return hWnd && m_hWnd && (hWnd == m_hWnd || ::IsChild(m_hWnd, hWnd));
}

LRESULT CDeepReportWnd::OnDataUpdate(WPARAM code, LPARAM lParam) {
    switch (code) {
    case 1:
    case 16:
        for (const auto& tile : m_active) {
            tile->RefreshHeader();
            tile->ApplyButtonFaces();
        }
        if (m_host.GetSafeHwnd())
            m_host.Invalidate(FALSE);
        break;
    case 13:
        for (const auto& tile : m_active)
            tile->OnMessage(WM_DATA_NOTIFY, 13, lParam);
        break;
    case 23:
        for (CVirtualWndBase* cell : m_host.m_cells)
            cell->OnSkinChanged();
        break;
    case DEEPREPORT_CODE_CHANGED:
        ApplyTradeSettings();
        // The tiles hid their volume boxes: show them again in the one-click modes.
        PostMessage(WM_UPDATE_COMBOS, 0, 0);
        break;
    case TRADE_CODE_SYMBOL_UPDATED:
        for (const auto& tile : m_active) {
            tile->EnableTradeButtons(TRUE);
            tile->UpdateTradeState();
        }
        // Runs after the trade state of all tiles is updated, and touches only visible tiles in
        // modes 1 and 2 whose volume box has a window.
        for (const auto& tile : m_active)
            if (tile->GetCombo()->GetSafeHwnd() && tile->IsVisible() &&
                (tile->m_nTradeMode == 1 || tile->m_nTradeMode == 2))
                tile->ApplyRememberedVolume();
        break;
    default:
        break;
    }
    return 1;
}

LRESULT CDeepReportWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DATA_NOTIFY:
        return OnDataUpdate(wParam, lParam);
    case WM_UPDATE_COMBOS:
        UpdateComboVisibility();
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

BOOL CDeepReportWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->idFrom == CTradeVirtualWnd::kWindowId && hdr->code == NM_RCLICK) {
        if (CWnd* parent = GetParent()) {
            // The click is passed on under this window's own handle and id, so the parent sees the
            // tile view as its source, not the inner host. It must be sent, not posted, because
            // the structure lives on this stack frame.
            NMHDR nm{m_hWnd, kWindowId, NM_RCLICK};
            parent->SendMessage(WM_NOTIFY, kWindowId, reinterpret_cast<LPARAM>(&nm));
        }
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, pResult);
}

void CDeepReportWnd::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kFlashTimer) {
        CWnd::OnTimer(nIDEvent);
        return;
    }
    // One timer serves all tiles, so a change face lasts from almost nothing up to 2000 ms,
    // depending on when in the period it began.
    for (const auto& tile : m_active)
        tile->EndFlash();
}

void CDeepReportWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // The host has no window yet when the first size message arrives during creation.
    if (m_host.GetSafeHwnd()) {
        m_host.MoveWindow(0, 0, cx, cy, TRUE);
        m_host.ShowWindow(SW_SHOW);
    }
    Invalidate(FALSE);
}

void CDeepReportWnd::OnPaint() {
    // Constructed before the empty test because it validates the update region; returning without
    // it would bring WM_PAINT back again and again. Erasing is switched off, so the fill below is
    // the only background, and WS_CLIPCHILDREN keeps it off the host.
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    if (rc.IsRectEmpty())
        return;
    CMemDCLy mem(&dc, rc);
    mem.FillSolidRect(&rc, CColorManager::GetInstance()->GetColor(kThemeTileViewBack));
}
