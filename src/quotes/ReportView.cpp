/*
 * Runs a pane that shows one block of quotes at a time, either as a grid list or as tiles, with a
 * strip of page tabs below. A tab click or a posted show-page message goes through OnShowTypeInner
 * to LoadPage, which rebuilds the rows, applies the page's sort, requests quotes and renews the
 * subscription. Data notifications enter at WindowProc and are sorted by code in OnDataUpdate,
 * which refreshes, rebuilds or defers to a timer. The current page is read from the strip each
 * time it is needed, and m_nListMode decides which of the two views gets the work. The strip may
 * be missing if its creation failed, so the methods that use it test for it first.
 */
#include "quotes/ReportView.h"

#include <algorithm>
#include <map>

#include "core/AppDir.h"
#include "core/ClientConfig.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "layout/MainWindows.h"
#include "login/BackOfficeApi.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/DeepReportData.h"
#include "marketdata/State.h"
#include "platform/Profile.h"
#include "platform/SystemTime.h"
#include "platform/WindowDC.h"
#include "platform/wnd/Cursor.h"
#include "quotes/QuoteMessages.h"
#include "tradedata/TradeData.h"
#include "ui/grid/GridDefs.h"

namespace {

constexpr char16_t kWatchListBlock[] = u"自选板块";
constexpr char16_t kHeldBlock[] = u"持有品种";
constexpr int kBlockScanLimit = 1000; // [BLOCK] keys are read until the first missing blockid
// Field numbers looked up in the column list; OnShowTypeInner writes the answers to m_bColumnShown
// in this same order, so the two must be changed together.
constexpr int kOptionalColumns[6] = {10, 11, 5, 15, 16, 14};
constexpr int kThemePageStrip = 44;
// Index into the integer settings; a value above zero there makes OnCreate start the refresh
// timer.
constexpr int kRefreshCoalescingSetting = 0;
// Reaches OnDataUpdate as code 30, which does a passive refresh of the current page.
constexpr WPARAM kCodeReload = 30;

// Checks a range and does not saturate: with hi at 10, a v of 10 comes back as 10, while 11 and -3
// both come back as -1.
int Clamp0(int v, int hi) {
    return v < 0 || v > hi ? -1 : v;
}

} // namespace

// Shared by all views: the destructor leaves the low 24 bits of its page key here, and
// SelectDefaultTab of a later view picks its tab from them.
int CReportView::s_nLastListKey = 0;

CReportView::CReportView() {
    m_bHasFrameButton = FALSE;
}

// Gives back the feed subscription first, then records the last page, then destroys the child
// windows.
CReportView::~CReportView() {
    if (!m_vecSubscribed.empty()) {
        CDataInterface* feed = CDataInterface::GetInstance();
        feed->GetSubscriptionSet().Remove(false, 0, m_vecSubscribed);
        feed->SendSubscription(true);
    }
    // Has to be read while the page strip still exists, because CurrentPage asks the strip.
    const PageInfo page = CurrentPage();
    if (page.nKind != -1)
        s_nLastListKey = page.nKind & 0xFFFFFF;
    if (m_pPageWnd && m_pPageWnd->GetSafeHwnd())
        m_pPageWnd->DestroyWindow();
    if (m_pScrollBar && m_pScrollBar->GetSafeHwnd())
        m_pScrollBar->DestroyWindow();
    // The grid was handed this same handle in OnCreate, but the view loaded it and is the one to
    // free it.
    if (m_hDragCursor)
        DestroyCursor(m_hDragCursor);
}

// Hands out a reference to the stored list, not a copy: widths that FitColumns changes are changed
// in the store itself.
ColumnList& CReportView::GetColumnList() {
    constexpr int kGeneralListBlob = 108;
    return *CStockPublic::GetInstance()->GetStoredColumns(kGeneralListBlob);
}

// Callers treat an nKind of -1 as no page and return early.
PageInfo CReportView::CurrentPage() const {
    if (!m_pPageWnd)
        return PageInfo();
    return m_pPageWnd->GetCurPage();
}

// Watch-list pages share one key and differ by name, so they are counted by name; other pages are
// counted by their key.
int CReportView::PageSize(const PageInfo& page) {
    CData* data = CData::GetInstance();
    if (page.nKind == kWatchListKey)
        return data->m_zixuan.GetBlockSize(page.strName);
    return data->m_fenlei.GetCategorySize(page.nKind);
}

int CReportView::TradableCount(const PageInfo& page) {
    CData* data = CData::GetInstance();
    if (page.nKind == kWatchListKey)
        return data->m_zixuan.CountTradableCodes(page.strName);
    return data->m_fenlei.CountTradableCodes(page.nKind);
}

// ---- creation and layout ---------------------------------------------------------------------------------

int CReportView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (IBusinessWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_hDragCursor = LoadCursorFromFile(GetAppDir() + u"cursor/hGridMove.cur");
    if (m_gridManager.Create(this)) {
        // Row dragging reports back to the view, which is its drag handler; the tile window gets
        // the same handler below.
        m_gridManager.GetGrid()->m_hRowDragCursor = m_hDragCursor;
        m_gridManager.GetGrid()->m_pDragHandler = this;
    }
    m_btnSize.Create(u"", CRect(0, 0, 0, 0), this, kSizeButtonId, WM_REPORT_SIZE_BUTTON);
    LoadSizeButtonImage();
    m_wndDeepReport.Create(this, CRect(0, 0, 0, 0));
    m_wndDeepReport.m_bRequestAll = 0;
    m_wndDeepReport.SetDragHandler(this);
    CreateDragWindow();

    CData* data = CData::GetInstance();
    const HWND self = GetSafeHwnd();
    // From here on notifications can arrive for this window; those sent as WM_DATA_NOTIFY end in
    // OnDataUpdate, which returns 0 until the page strip exists.
    data->AddWnd(self);
    data->m_market.AddWnd(self);
    data->m_zixuan.AddWnd(self);
    data->m_buysell.AddWnd(self);
    CConfig::GetInstance()->AddWnd(self);
    CState::GetInstance()->AddWnd(self);
    CLangPublic::GetInstance()->AddWnd(self);
    data->m_dict.AddWnd(self);
    CDeepReportData::GetInstance()->AddWnd(self);

    m_gridManager.ApplySkin();

    m_pScrollBar = std::make_unique<CGridScrollBar>();
    if (m_pScrollBar->Create(WS_CHILD | WS_VISIBLE, CRect(20, 20, 100, 100), this, kScrollBarId)) {
        // The range of 500 is only a starting value for a hidden bar; the grid's scroll
        // information arrives later through WM_GRID_HSCROLLINFO.
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, 0, 500, 0, 0, 0};
        m_pScrollBar->SetScrollInfo(&si, FALSE);
        m_pScrollBar->ShowWindow(SW_HIDE);
    }
    m_pPageWnd = std::make_unique<CPageWnd>();
    // A strip that could not be created is dropped, so a null pointer is the one sign of a missing
    // strip that the other methods need to test.
    if (!m_pPageWnd->Create(u" ", WS_CHILD | WS_VISIBLE, CRect(100, 100, 200, 200), this))
        m_pPageWnd.reset();
    LayoutChildren();
    BuildPages();

    if (m_btnFrame.GetSafeHwnd())
        m_btnFrame.ShowWindow(SW_HIDE);
    // Notification codes 4 and 12 merely set m_bRefreshPending; this timer turns the flag into a
    // refresh.
    KillTimer(kRefreshTimer);
    if (CConfig::GetInstance()->m_nIntSettings[kRefreshCoalescingSetting] > 0)
        SetTimer(kRefreshTimer, kRefreshTimerMs);
    SetSizeLimits(300, 0, 0, 0);
    return 0;
}

void CReportView::LoadSizeButtonImage() {
    if (!m_btnSize.GetSafeHwnd())
        return;
    // The folder is asked for on each call, so ApplySkin gets the picture of the new theme by
    // calling this again.
    const CString path = CConfig::GetInstance()->GetThemeImageDir() + u"Size_left.png";
    // The strip holds three 22-pixel states: at rest, under the pointer, pressed.
    m_btnSize.m_Image.SetImage(path, 3, IMAGEOBJ_HORZ, u"png");
}

void CReportView::OnSize(UINT nType, int cx, int cy) {
    IBusinessWnd::OnSize(nType, cx, cy);
    // A size message can come before the children exist; LayoutChildren tests each window handle
    // for that reason.
    LayoutChildren();
}

// Fits the columns to the grid's client width, then raises single columns to their least widths.
// If the fitting gives a buy column 65 and the least width is 80, it becomes 80 and the total may
// exceed the pane.
void CReportView::FitColumns() {
    CGridCtrl* grid = m_gridManager.GetGrid();
    if (!grid || !grid->GetSafeHwnd())
        return;
    CRect rc;
    grid->GetClientRect(&rc);
    ColumnList& columns = GetColumnList();
    bool changed = FitColumnWidths(columns, rc.Width());
    // The fitting's least widths (65 for a price) cut a four-digit price in the list's bold price font ("2688...."
    // in a narrow pane): a buy or sell column keeps room for the widest price form, and the list scrolls sideways.
    const int least = PriceColumnLeastWidth();
    // The trading-state column keeps its fixed width where its header fits ("交易"), and grows to its header where
    // that is longer ("Trade" would show as "Tr...").
    const int stateLeast = HeaderLeastWidth(QCOL_STATE);
    for (ColumnEntry& c : columns) {
        const int need = (c.nField == QCOL_BUY || c.nField == QCOL_SELL) ? least
                         : c.nField == QCOL_STATE                        ? stateLeast
                                                                         : 0;
        if (c.nWidth < need) {
            c.nWidth = need;
            changed = true;
        }
    }
    // The widths are already in the stored list at this point; the grid is touched only if one of
    // them changed.
    if (changed)
        m_gridManager.ApplyColumnWidths(columns);
}

// Measures a sample price in the list's price font. A text of 60 pixels with margins of 3 gives 60
// + 6 + 1 = 67. Without a grid or font the result is 0, which sets no minimum in FitColumns.
int CReportView::PriceColumnLeastWidth() {
    CGridCtrl* grid = m_gridManager.GetGrid();
    CFont font;
    if (!grid || !font.CreateFontIndirect(&m_gridManager.PriceFont()))
        return 0;
    CClientDC dc(grid);
    CFont* old = dc.SelectObject(&font);
    const int text = dc.GetTextExtent(CString(u"88888.88")).cx;
    // The old font goes back into the device context before the local font is destroyed, since GDI
    // must not lose a font that is still selected.
    dc.SelectObject(old);
    const int margin = static_cast<int>(grid->GetDefaultCell(FALSE, FALSE)->GetMargin());
    return text + 2 * margin + 1; // the cell's margins and its grid line
}

// Finds the column by the field number kept as item data in the header row, because the position
// of a column changes when the user reorders it. A field not in the list gives 0, so no minimum
// applies.
int CReportView::HeaderLeastWidth(int field) {
    CGridCtrl* grid = m_gridManager.GetGrid();
    if (!grid)
        return 0;
    const int row = grid->m_nHeaderMarkRow;
    for (int c = 0; c < grid->GetColumnCount(); ++c)
        if (static_cast<int>(grid->GetItemData(row, c)) == field) {
            CGridCellBase* cell = grid->GetCell(row, c);
            // The extent counts the cell's margins; one more pixel for its grid line.
            return cell ? static_cast<int>(cell->GetTextExtent(grid->GetItemText(row, c)).cx) + 1 : 0;
        }
    return 0;
}

// Cuts the client area into the tab strip at the bottom, an optional header strip at the top and a
// body between them. Grid and tiles both get the whole body, and m_nListMode decides which one is
// visible.
void CReportView::LayoutChildren() {
    if (!GetSafeHwnd())
        return;
    CRect rc;
    GetClientRect(&rc);
    // Leaves a one-pixel border free on each side of the pane.
    rc.DeflateRect(1, 1);
    CRect strip(rc.left, rc.bottom - kStripHeight, rc.right, rc.bottom);
    // The size button takes its width from the right end of the strip; in a pane too narrow for
    // both, the tabs keep the full width.
    if (m_btnSize.GetSafeHwnd() && strip.Width() > kSizeButtonWidth) {
        m_btnSize.MoveWindow(strip.right - kSizeButtonWidth, strip.top, kSizeButtonWidth, kStripHeight);
        strip.right -= kSizeButtonWidth;
    }
    if (m_pPageWnd && m_pPageWnd->GetSafeHwnd())
        m_pPageWnd->MoveWindow(&strip);
    CRect body(rc.left, rc.top + (m_bHeaderStrip ? kHeaderStripHeight : 0), rc.right, strip.top);
    // In a pane lower than its strips the body would get a negative height; it is made empty
    // instead.
    if (body.bottom < body.top)
        body.bottom = body.top;
    CGridCtrl* grid = m_gridManager.GetGrid();
    if (grid && grid->GetSafeHwnd()) {
        grid->MoveWindow(&body);
        grid->ShowWindow(m_nListMode && !m_bCollapsed ? SW_SHOW : SW_HIDE); // hidden while the column is collapsed
    }
    if (m_wndDeepReport.GetSafeHwnd()) {
        m_wndDeepReport.MoveWindow(&body);
        m_wndDeepReport.ShowWindow(m_nListMode ? SW_HIDE : SW_SHOW);
    }
    // Comes last because the fitting reads the grid's client width, which the move above has just
    // changed.
    FitColumns();
}

// ---- pages ---------------------------------------------------------------------------------------------------

void CReportView::BuildPages() {
    BuildPagesFrom(GetAppDir() + u"config/qdclt.ini");
}

// Rebuilds the tabs from the [BLOCK] section and publishes their keys in CData. The selected
// position is not kept here; callers that need it set it again afterwards.
void CReportView::BuildPagesFrom(const CString& ini) {
    if (!m_pPageWnd)
        return;
    m_pPageWnd->RemoveAllPages();
    CData* data = CData::GetInstance();
    data->m_nReportPageCount = 0;
    CClientConfig* client = CClientConfig::GetInstance();
    int nPages = 0;
    for (int n = 1; n <= kBlockScanLimit; ++n) {
        CString key;
        key.Format(u"%s%d", u"blockid", n);
        const int id = static_cast<int>(GetPrivateProfileInt(u"BLOCK", key, 0, ini));
        // The first missing or zero number ends the scan: with blockid1, blockid2 and blockid4
        // present, blockid4 is not read.
        if (id == 0)
            break;
        key.Format(u"%s%d", u"blockshow", n);
        // A missing blockshow entry counts as shown; only an explicit 0 hides the block.
        if (GetPrivateProfileInt(u"BLOCK", key, 1, ini) == 0)
            continue;
        // A category without tradable codes gets no tab, while the watch list keeps its tab even
        // when empty.
        if (id != kWatchListKey && data->m_fenlei.CountTradableCodes(id) <= 0)
            continue;
        if (nPages >= kMaxPages) {
            WriteLog(3, u"CReportView::BuildPages: [BLOCK] entry %d left out, %d pages at most", n, kMaxPages);
            continue;
        }
        data->m_nReportPageKeys[nPages++] = id;
        // The name is looked up by the number in the ini file, not by tab position: if entry 2 is
        // hidden, entry 3 takes key slot 1 but still uses name 3.
        m_pPageWnd->InsertPage(-1, client->GetBlockName(n), id);
    }
    data->m_nReportPageCount = nPages;
    // Called before the extra category tabs go in, so the table passed on holds just the tabs from
    // the ini file.
    CTradeData::GetInstance()->ReplaceBlockTable(m_pPageWnd->GetPages());
    // These tabs come from AddCategoryTabs and not from the ini file, so each rebuild has to put
    // them back; a key that already has a tab is not added twice.
    for (const CategoryTab& tab : m_categoryTabs)
        if (m_pPageWnd->FindPageByKind(tab.nKind) < 0)
            m_pPageWnd->InsertPage(-1, LoadLangText(tab.nTextId), tab.nKind & 0xFFFFFF);
    if (m_pPageWnd->GetSafeHwnd())
        m_pPageWnd->Invalidate();
}

void CReportView::AddCategoryTabs(std::span<const CategoryTab> tabs) {
    if (!m_pPageWnd || !m_pPageWnd->GetSafeHwnd())
        return;
    // Stored before the loop so that a later BuildPages can restore the tabs.
    m_categoryTabs.assign(tabs.begin(), tabs.end());
    for (const CategoryTab& tab : m_categoryTabs) {
        m_pPageWnd->SelectPageByKind(LoadLangText(tab.nTextId), tab.nKind);
        // Sent, not posted: the refresh must run while this tab is the selected one, before the
        // loop moves on to the next.
        SendMessage(WM_DATA_NOTIFY, kCodeReload, 0);
    }
}

// Puts the scroll position and the chosen row back after the rows were rebuilt, then passes the
// selected product to the linked windows. With kRowOnly that last step is left out.
void CReportView::RestoreRemembered(int nShow) {
    if (!m_pPageWnd)
        return;
    CGridCtrl* grid = m_gridManager.GetGrid();
    if (!grid || !grid->GetSafeHwnd())
        return;
    grid->ScrollToRow(m_pPageWnd->GetTopRow(m_pPageWnd->GetCurPosition()));
    KeepChosenRow();
    const MarketQuote* q = m_gridManager.GetSelectedQuote();
    if (q && q->m_nCodeId != 0 && nShow != kRowOnly)
        s_pfnShowSymbol(q->m_nCodeId, nShow);
}

// Gives the row of the chosen product, or -1 in tile mode or when none was chosen. The code 26
// branch of OnDataUpdate reads a result of 0 or more as proof that the page holds the product.
int CReportView::KeepChosenRow() {
    if (m_nChosenCode <= 0 || !m_nListMode)
        return -1;
    // While the left button is down the grid has selected the pressed row but tells the view only at the release:
    // selecting the chosen row again now would take the selection, and the click's product, from under the pointer.
    if (CGridCtrl* grid = m_gridManager.GetGrid(); grid && grid->m_bLMouseButtonDown)
        return m_gridManager.IndexOfRow(m_nChosenCode, 0);
    // If the product is already selected, its row is just looked up, so the selection is not made
    // a second time.
    const MarketQuote* q = m_gridManager.GetSelectedQuote();
    if (q && q->m_nCodeId == m_nChosenCode)
        return m_gridManager.IndexOfRow(m_nChosenCode, 0);
    return m_gridManager.IndexOfRow(m_nChosenCode, 1);
}

// Shows the strip's current page from scratch. Titles or tiles are set up before LoadPage fills
// them, and the remembered row is restored last because it needs the finished rows.
void CReportView::OnShowTypeInner(int nShow) {
    const PageInfo page = CurrentPage();
    if (page.nKind == -1)
        return;
    WriteLog(4, u"--OnShowTypeInner:%d", page.nKind);
    if (m_nListMode) {
        const ColumnList& columns = GetColumnList();
        for (int i = 0; i < 6; ++i)
            m_bColumnShown[i] = std::any_of(columns.begin(), columns.end(),
                                            [i](const ColumnEntry& e) { return e.nField == kOptionalColumns[i]; });
        m_gridManager.ResetGridTitle(columns);
    } else {
        m_wndDeepReport.SetTabList(TradableCount(page), 0, &page);
    }
    LoadPage(nullptr, 1);
    FitColumns();
    RestoreRemembered(nShow);
}

// Loads the current page into the visible view. pRows limits the request to a range of rows and
// may be null; nFirstRow is the list row to start from.
void CReportView::LoadPage(const VisibleRowInfo* pRows, int nFirstRow) {
    if (!m_pPageWnd)
        return;
    const PageInfo page = CurrentPage();
    if (page.nKind == -1)
        return;
    // Splits the low 24 bits of the key, lowest byte first: 0x030201 gives 1, 2, 3.
    // GetCurrentTabType returns these bytes.
    for (int i = 0; i < 3; ++i)
        m_cTabType[i] = static_cast<BYTE>((page.nKind >> (8 * i)) & 0xFF);
    CGridCtrl* grid = m_gridManager.GetGrid();
    if (m_nListMode && grid) {
        grid->m_bSortKey26 = page.nKind == kWatchListKey;
        // Rows can be dragged on watch-list pages, except on the one named by kHeldBlock.
        grid->m_bRowDrag = page.nKind == kWatchListKey && page.strName != CString(kHeldBlock);
        const int bHeader = page.nKind == kHeaderStripKey ? 1 : 0;
        grid->m_bSortOnClick = !bHeader;
        // The header strip changes the height of the body, so the layout is redone before the rows
        // are rebuilt, and only when the strip appears or goes.
        if (bHeader != m_bHeaderStrip) {
            m_bHeaderStrip = bHeader;
            LayoutChildren();
        }
        grid->Resort();
        m_gridManager.RebuildRows(TradableCount(page));
        // Row numbers from 0 up to the row count are accepted; with 20 rows, a request for 35 or
        // for -1 starts at row 1.
        grid->m_nFirstListRow = nFirstRow >= 0 && nFirstRow <= grid->m_nListRowCount ? nFirstRow : 1;
    }
    const PageAttr attr = m_pPageWnd->GetPageAttr(page.nKind);
    // Each page keeps its own sort, which is put back before the quotes are requested.
    ApplySort(attr.nSortColumn, attr.nSortOrder);
    if (pRows)
        m_lastLoadRows = *pRows;
    RefreshQuotes(1, pRows);
    // Follows the rebuilding of the rows, as the codes to subscribe are collected from the view
    // that shows them.
    Resubscribe();
    m_gridManager.RepaintRows();
}

// Requests quotes for the visible view and cancels the hidden view's request. The passive path
// from data notifications passes 0 for active; loading or scrolling a page passes 1.
void CReportView::RefreshQuotes(int active, const VisibleRowInfo* pRows) {
    if (!m_pPageWnd)
        return;
    const PageInfo page = CurrentPage();
    if (page.nKind == -1)
        return;
    if (m_nListMode) {
        if (m_wndDeepReport.HasListRequest())
            m_wndDeepReport.CancelListRequest();
        m_gridManager.UpdateMarketDataEx(page, pRows, active);
    } else {
        m_gridManager.CancelRequest();
        m_wndDeepReport.UpdateRptMarketData(page, active);
    }
}

// Stores the sort with the page and gives it to the visible view. A reportviewsort setting of 0
// turns off both, so the page keeps the attributes it had.
void CReportView::ApplySort(int nColumnId, int nDirection) {
    if (CClientConfig::GetInstance()->GetIniInt(u"FUNCCTL", u"reportviewsort", 1) == 0 || !m_pPageWnd)
        return;
    const PageInfo page = CurrentPage();
    m_pPageWnd->SetPageAttr(page.nKind, PageAttr{page.nKind, nColumnId, nDirection});
    if (m_nListMode) {
        if (CGridCtrl* grid = m_gridManager.GetGrid()) {
            // Only 1 means ascending; other direction values sort the grid the other way.
            grid->m_bAscending = nDirection == 1;
            grid->SetSortColumnByKey(nColumnId);
        }
    } else {
        m_wndDeepReport.m_nSortColumn = nColumnId;
        m_wndDeepReport.m_nSortDirection = nDirection;
    }
}

// m_vecSubscribed is the record of what this view added to the shared set. The old codes must be
// removed before the collecting call refills the vector, or they could no longer be found.
void CReportView::Resubscribe() {
    CDataInterface* feed = CDataInterface::GetInstance();
    feed->GetSubscriptionSet().Remove(false, 0, m_vecSubscribed);
    const int result = m_nListMode ? m_gridManager.CollectTradableCodes(m_vecSubscribed)
                                   : m_wndDeepReport.CollectShownCodes(m_vecSubscribed);
    m_bSubscribed = result != 0 ? 1 : 0;
    feed->GetSubscriptionSet().Add(false, 0, m_vecSubscribed);
    // Sent once after both edits, so the feed gets the finished set and not the gap between
    // removal and addition.
    feed->SendSubscription(true);
}

// Due whenever the last collection returned nonzero, otherwise when the number of shown items
// differs from the number subscribed: 21 rows with 1 fixed row show 20, so 18 subscribed codes
// make it due. Counts are compared, not codes; LoadPage and the branches for codes 13 and 26
// therefore call Resubscribe themselves.
BOOL CReportView::IsResubscriptionDue() const {
    if (m_bSubscribed)
        return TRUE;
    int shown = m_wndDeepReport.GetTileCount();
    if (m_nListMode) {
        CGridCtrl* grid = m_gridManager.GetGrid();
        shown = grid ? grid->GetRowCount() - grid->GetFixedRowCount() : 0;
    }
    return shown != static_cast<int>(m_vecSubscribed.size());
}

// ---- data changes --------------------------------------------------------------------------------------------

LRESULT CReportView::OnDataUpdate(WPARAM code, LPARAM) {
    if (!m_pPageWnd)
        return 0;
    const PageInfo page = CurrentPage();
    CGridCtrl* grid = m_gridManager.GetGrid();
    const int position = m_pPageWnd->GetCurPosition();
    // In tile mode the tile list is rebuilt and the tile window handles its own code 16 at once,
    // before the sort is applied again.
    const auto tileFollowUp = [&]() {
        if (m_nListMode)
            return;
        m_wndDeepReport.SetTabList(TradableCount(page), 0, &page);
        m_wndDeepReport.SendMessage(WM_DATA_NOTIFY, 16, 0);
        m_wndDeepReport.UpdateWindow();
    };
    const auto reapplySort = [&]() {
        const PageAttr attr = m_pPageWnd->GetPageAttr(page.nKind);
        ApplySort(attr.nSortColumn, attr.nSortOrder);
    };
    // Between a lost trade connection and the products of the next login the product table is empty, so every
    // row would count as untradable: the list keeps the rows it shows until the products are back.
    const bool bKeepRows = m_nListMode && grid && grid->GetRowCount() > grid->GetFixedRowCount() &&
                           CTradeData::GetInstance()->GetProducts().empty();
    // These codes would rebuild or recount the rows. Returning here also skips the resubscription
    // and row selection at the end.
    if (bKeepRows && (code == 13 || code == 14 || code == 25 || code == 26 || code == DEEPREPORT_CODE_CHANGED)) {
        WriteLog(3, u"CReportView::OnDataUpdate: code %d left until the trade products are back", static_cast<int>(code));
        return 1;
    }
    switch (code) {
    case 1:
        // A flush posts code 1 for every changed code: one passive refresh, queued behind them, serves them all.
        if (!m_bRefreshQueued) {
            m_bRefreshQueued = 1;
            PostMessage(WM_REPORT_PASSIVE_REFRESH, 0, 0);
        }
        break;
    case 3:
    case 30:
    case 40:
        RefreshQuotes(0, nullptr);
        break;
    case 4:
    case 12:
        // Only marks the list as stale; however many of these arrive between two timer ticks, they
        // cost one refresh.
        m_bRefreshPending = 1;
        break;
    case 13:
        if (page.nKind == kWatchListKey && grid) {
            grid->m_nListRowCount = TradableCount(page);
            m_gridManager.AdjustRowCount();
            int focus = grid->GetFocusCell().row;
            // Keeps the focus on an existing row: with 10 rows and the focus on row 9, removing
            // one leaves 9 rows and moves the focus to row 8.
            if (focus >= grid->GetRowCount())
                focus = grid->GetRowCount() - 1;
            // When only the fixed rows are left there is nothing to select.
            if (focus >= grid->GetFixedRowCount())
                grid->SelectRow(focus);
            m_pPageWnd->Invalidate();
            tileFollowUp();
            reapplySort();
            RefreshQuotes(1, nullptr);
            Resubscribe();
        }
        break;
    case 14:
        if (grid) {
            grid->m_nListRowCount =
                page.nKind == kWatchListKey ? CData::GetInstance()->m_zixuan.GetBlockSize(page.strName) : 0;
            m_gridManager.AdjustRowCount();
        }
        m_pPageWnd->Invalidate();
        tileFollowUp();
        reapplySort();
        if (page.nKind == kWatchListKey)
            RefreshQuotes(1, nullptr);
        break;
    case 15: {
        // The rebuild can put another block at the same position. The position is kept if it still
        // exists, else tab 0 is taken: position 4 of 5 becomes 0 when 3 tabs remain. The page is
        // reloaded only if the name there changed.
        const CString oldName = page.strName;
        BuildPages();
        const int target = position < m_pPageWnd->GetPageCount() ? position : 0;
        m_pPageWnd->SetCurPage(target);
        if (m_pPageWnd->GetCurPage().strName != oldName)
            PostMessage(WM_REPORT_SHOW_PAGE, static_cast<WPARAM>(target), 0);
        break;
    }
    case 16:
        return 0;
    case 17:
        // Posted, so the full reload starts after this notification has been finished.
        PostMessage(WM_REPORT_SHOW_PAGE, static_cast<WPARAM>(position), 0);
        break;
    case 21:
    case 152:
        if (m_nListMode)
            RefreshQuotes(0, nullptr);
        else
            m_wndDeepReport.PostMessage(WM_DATA_NOTIFY, 152, 0);
        WriteLog(3, u"CReportView::OnDataUpdate Update Symbol-------wParam = %d", static_cast<int>(code));
        break;
    case 23:
        BuildPages();
        m_gridManager.RefreshTitles();
        FitColumns(); // a header of another language may need more room
        // BuildPages emptied the strip, so the position read at the top is selected again.
        m_pPageWnd->SetCurPage(position);
        RefreshQuotes(0, nullptr);
        break;
    case 25:
        LoadPage(nullptr, 1);
        break;
    case 26:
        BuildPages();
        m_bRefreshPending = 1;
        RefreshQuotes(0, nullptr);
        if (grid && grid->GetRowCount() > 1 && grid->GetColumnCount() > 0) {
            // A new dictionary (the first after the login, or one after a reconnect): the panes show the product
            // the trader chose where the page holds it, else the page's first.
            const int first = KeepChosenRow() >= 0 ? m_nChosenCode : m_gridManager.CodeOfRow(1);
            if (first > 0) {
                s_pfnShowSymbol(first, IMainView::kShowListPick);
                if (GetParent())
                    GetParent()->PostMessage(WM_DATA_NOTIFY, 30, 0);
            }
        }
        // Starts a second pass: OnTimer restores the row and renews the subscription once more,
        // then stops this timer.
        SetTimer(kDictionaryTimer, kDictionaryTimerMs);
        Resubscribe();
        break;
    case 29:
        RefreshQuotes(1, nullptr);
        break;
    case 36:
        OnShowTypeInner();
        m_gridManager.RepaintRows();
        break;
    default:
        break;
    }
    // Catches the branches above that changed the number of rows without subscribing again.
    if (IsResubscriptionDue())
        Resubscribe();
    // Code 1 has merely queued a refresh, so the rows are untouched; other codes may have rebuilt
    // them and lost the selection.
    if (code != 1)
        KeepChosenRow();
    return 1;
}

void CReportView::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kRefreshTimer) {
        if (m_bRefreshPending) {
            RefreshQuotes(0, nullptr);
            m_bRefreshPending = 0;
        }
        return;
    }
    if (nIDEvent == kDictionaryTimer) {
        // Makes the timer fire once for each new dictionary.
        KillTimer(kDictionaryTimer);
        RestoreRemembered(IMainView::kShowListPick);
        if (GetParent())
            GetParent()->PostMessage(WM_DATA_NOTIFY, 30, 0);
        Resubscribe();
        return;
    }
    IBusinessWnd::OnTimer(nIDEvent);
}

void CReportView::OnSetFocus(CWnd* pOldWnd) {
    IBusinessWnd::OnSetFocus(pOldWnd);
    Invalidate(FALSE);
    // Passes the keyboard focus on to the grid, so keys work there and not on the empty parent.
    if (CGridCtrl* grid = m_gridManager.GetGrid(); grid && grid->GetSafeHwnd())
        grid->SetFocus();
}

// Routes notifications from the data sources, the tab strip, the grid and the tiles. Handled
// messages return directly; the rest, and scroll messages from other bars, go to the base class.
LRESULT CReportView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DATA_NOTIFY:
        return OnDataUpdate(wParam, lParam);
    case WM_REPORT_SHOW_PAGE: { // also the page strip's click (same number)
        // Runs first, so that the selected quote read below belongs to the page now shown.
        OnShowTypeInner();
        if (m_pPageWnd && m_pPageWnd->GetCurPage().nKind != -1) {
            const int position = m_pPageWnd->GetCurPosition();
            const MarketQuote* q = m_gridManager.GetSelectedQuote();
            if (m_pPageWnd->IsItemRemembered(position))
                m_pPageWnd->SetRememberedItem(position, q ? q->m_nCodeId : 0, TRUE);
            else
                m_pPageWnd->SetRememberedItem(position, m_pPageWnd->GetRememberedItem(position), TRUE);
        }
        return 0;
    }
    case WM_REPORT_PASSIVE_REFRESH:
        // Cleared before the refresh, so a code 1 that arrives while it runs can queue another
        // one.
        m_bRefreshQueued = 0;
        RefreshQuotes(0, nullptr);
        return 0;
    case WM_REPORT_SIZE_BUTTON:
        OnSizeButton();
        return 0;
    case WM_REPORT_QUERY_400:
        return 0;
    case WM_REPORT_HAS_PAGE_STRIP:
        return m_pPageWnd ? 1 : 0;
    case WM_GRID_VISIBLEROWS:
        // wParam is a pointer to the grid's visible rows and is read during this call; a null
        // pointer is ignored.
        if (wParam)
            RefreshQuotes(1, reinterpret_cast<const VisibleRowInfo*>(wParam));
        return 0;
    case WM_GRID_SIZED:
        if (wParam == kGridControlId)
            m_gridManager.AdjustRowCount();
        return 0;
    case WM_GRID_SELECTED_CODE_CHANGED:
        OnSelectedCodeChanged(wParam);
        return 0;
    case WM_GRID_ROWDRAGGED:
        OnRowMoved(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_GRID_COLUMNMOVED:
        OnColumnsReordered();
        return 0;
    case WM_GRID_COLUMNWIDTH:
        OnColumnResized(static_cast<int>(wParam));
        return 0;
    case WM_GRID_HSCROLLINFO:
        OnGridScrollInfo(reinterpret_cast<const SCROLLINFO*>(wParam));
        return 0;
    case WM_HSCROLL:
        if (m_pScrollBar && reinterpret_cast<HWND>(lParam) == m_pScrollBar->GetSafeHwnd()) {
            // The position is asked from the bar because the message itself carries only 16 bits
            // of it.
            SCROLLINFO si{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
            m_pScrollBar->GetScrollInfo(&si, SIF_TRACKPOS);
            OnHScrollBar(LOWORD(wParam), si.nTrackPos);
            return 0;
        }
        break;
    case WM_TILE_HOST_NOTIFY:
        if (!m_pPageWnd || CurrentPage().nKind == -1)
            return 0;
        if (wParam == 1) {
            RefreshQuotes(0, nullptr);
            return 1;
        }
        if (wParam == 0 && lParam != 0) {
            // The double-clicked tile; the host selected it, so the chart opens its symbol.
            const auto* tile = dynamic_cast<const CTradeCell*>(*reinterpret_cast<CVirtualWndBase* const*>(lParam));
            // The cast gives null for a virtual window that is not a trade cell; that case and an
            // empty tile both return 0.
            if (tile && tile->GetRecord().nCodeId != 0) {
                OpenSymbolInChart(0, 1);
                return 1;
            }
        }
        return 0;
    default:
        break;
    }
    return IBusinessWnd::WindowProc(message, wParam, lParam);
}

// ---- queries and modes ---------------------------------------------------------------------------------------

int CReportView::GetCurrentSymbol() {
    if (m_nListMode) {
        const MarketQuote* q = m_gridManager.GetSelectedQuote();
        return q ? q->m_nCodeId : 0;
    }
    return m_wndDeepReport.GetSelectedCode();
}

void CReportView::GetCurrentBlock(PageInfo& out) const {
    out = m_pPageWnd ? m_pPageWnd->GetCurPage() : PageInfo();
}

// Writes the page key lowest byte first with a zero fourth byte: 0x030201 becomes 1, 2, 3, 0.
// Without a strip it returns 0 and leaves the buffer unchanged.
int CReportView::GetCurrentBlockRecord(BYTE out[4]) const {
    if (!m_pPageWnd)
        return 0;
    const int key = m_pPageWnd->GetCurPage().nKind;
    out[0] = static_cast<BYTE>(key & 0xFF);
    out[1] = static_cast<BYTE>((key >> 8) & 0xFF);
    out[2] = static_cast<BYTE>((key >> 16) & 0xFF);
    out[3] = 0;
    return 1;
}

// Switches between grid (1) and tiles (0) and reloads the page from row 1, so a caller that wants
// another scroll position must set it afterwards. Without a current page the mode stays as it was.
void CReportView::SetListMode(int mode) {
    if (!m_pPageWnd || m_pPageWnd->GetCurPage().nKind == -1)
        return;
    m_nListMode = mode;
    LayoutChildren();
    if (mode == 1)
        m_gridManager.ResetGridTitle(GetColumnList());
    else
        m_wndDeepReport.SetTileCount(TradableCount(CurrentPage()));
    LoadPage(nullptr, 1);
}

// Picks the first tab for a view with no stored state. If add-zixuan is on and the watch list has
// tradable codes, the last tab is opened; otherwise the choice follows the page key left by the
// last closed view.
void CReportView::SelectDefaultTab() {
    if (!m_pPageWnd)
        return;
    CData* data = CData::GetInstance();
    bool bContinue = false;
    if (CClientConfig::GetInstance()->GetIniInt(u"FUNCCTL", u"add-zixuan", 0) != 0) {
        const CString watch(kWatchListBlock);
        // Filling the watch list happens only while it is empty and the first-disclaimer flag is
        // set, so codes the user has put there are not mixed with defaults.
        if (data->m_zixuan.GetBlockSize(watch) == 0 && CUserUsageHabit::GetInstance()->m_bFirstDisclaimer == 1) {
            const std::int64_t mode =
                static_cast<std::int64_t>(static_cast<std::int32_t>(CClientConfig::GetInstance()->GetConfigInt(1)));
            for (const int code : data->m_dict.GetCodeIds()) {
                SymbolInfo info;
                if (!data->m_dict.GetCodeInfo(code, info))
                    continue;
                // The configured mode is a bit mask: mode 4 accepts a client mask of 6, which
                // shares bit 4, and rejects 3. The sign is extended to 64 bits, so a negative mode
                // also covers the high bits.
                if ((static_cast<std::int64_t>(info.nClientMask) & mode) == 0)
                    continue;
                // The back office hears only of a code the block took.
                const int before = data->m_zixuan.GetBlockSize(watch);
                if (data->m_zixuan.AddCode(watch, code) == 0 && data->m_zixuan.GetBlockSize(watch) > before)
                    CBackOfficeApi::GetInstance()->AddSelfChoose(code);
                else
                    WriteLog(3, u"CReportView::SelectDefaultTab: code %d not added to the watch list", code);
            }
        }
        if (data->m_zixuan.CountTradableCodes(watch) > 0) {
            // The lower bound of 0 is for an empty strip, where count minus one would be -1.
            m_pPageWnd->SetCurPage(std::max(m_pPageWnd->GetPageCount() - 1, 0));
            bContinue = true;
        } else {
            m_pPageWnd->SetCurPage(0);
        }
    }
    if (!bContinue) {
        int position = 0;
        const int key = s_nLastListKey & 0xFFFFFF;
        // The middle byte must be nonzero for the key to count. Then low byte 1 opens tab 1 and
        // low byte 3 opens tab 2: 0x0201 gives tab 1, while 0x0001 falls back to tab 0.
        if (key != 0 && ((key >> 8) & 0xFF) != 0)
            position = (key & 0xFF) == 1 ? 1 : (key & 0xFF) == 3 ? 2 : 0;
        m_pPageWnd->SetCurPage(position);
    }
    FitColumns();
    if (m_nListMode) {
        m_gridManager.ResetGridTitle(GetColumnList());
        LoadPage(nullptr, 1);
    } else if (CurrentPage().nKind != -1) {
        m_wndDeepReport.SetTabList(TradableCount(CurrentPage()), 0, nullptr);
        RefreshQuotes(1, nullptr);
    }
}

// Requests quotes only if the base class agrees to refresh, and reports its refusal otherwise.
BOOL CReportView::Refresh() {
    if (!IBusinessWnd::Refresh())
        return FALSE;
    RefreshQuotes(1, nullptr);
    return TRUE;
}

void CReportView::ApplySkin() {
    if (m_pPageWnd && m_pPageWnd->GetSafeHwnd()) {
        m_pPageWnd->LoadSkinBitmaps();
        OnShowTypeInner(kRowOnly); // a new skin repaints the list; the linked windows keep their products
        m_gridManager.ApplySkin();
        m_gridManager.Repaint();
    }
    const bool bLight = CConfig::GetInstance()->IsWhiteTheme();
    // Colours are in Windows order, blue in the highest byte: 0xCBC4B9 means red B9, green C4,
    // blue CB.
    m_btnSize.m_clrBk = bLight ? 0xFFFFFF : 0x1A1A1A;
    m_btnSize.m_clrPressedBk = bLight ? 0xF5F5F5 : 0x141414;
    // The old brush is released first, because an MFC brush object must be empty before it can
    // hold a new one.
    m_btnSize.m_brFrame.DeleteObject();
    m_btnSize.m_brFrame.CreateSolidBrush(bLight ? 0xCBC4B9 : 0x4C4C4C);
    m_btnSize.m_clrArrowFill = bLight ? 0x000000 : 0xFFFFFF;
    m_btnSize.m_clrArrowLine = bLight ? 0x646464 : 0xC8C8C8;
    m_btnSize.m_clrText = bLight ? 0x000000 : 0xFFFFFF;
    m_btnSize.m_clrDisabledText = m_btnSize.m_clrText;
    if (m_btnSize.GetSafeHwnd())
        m_btnSize.Invalidate();
    LoadSizeButtonImage();
}

void CReportView::OnDestroy() {
    IBusinessWnd::OnDestroy();
    if (m_pPageWnd) {
        // Stops requests still under way, so that no answer is awaited for a window that is gone.
        if (m_gridManager.m_request.nOutstandingId != 0)
            m_gridManager.CancelRequest();
        if (m_wndDeepReport.HasListRequest())
            m_wndDeepReport.CancelListRequest();
    }
}

// ---- state record ----------------------------------------------------------------------------------------------

std::vector<BYTE> CReportView::SaveState() {
    std::vector<BYTE> out(kStateSize, 0);
    BusinessWndState header;
    header.nKind = GetType();
    header.nTotalSize = kStateSize;
    header.nMaximized = m_nMaximized;
    header.nStateWord = m_nStateWord;
    header.WriteHeader(out.data());
    PutStateInt(out.data() + 24, m_pPageWnd ? m_pPageWnd->GetCurPosition() : 0);
    CGridCtrl* grid = m_gridManager.GetGrid();
    if (grid && grid->GetSafeHwnd()) {
        const CCellID focus = grid->GetFocusCell();
        // A focus on a header row has no product, so 0 is stored for it.
        PutStateInt(out.data() + 36, focus.row >= grid->GetFixedRowCount() ? m_gridManager.CodeOfRow(focus.row) : 0);
        const VisibleRowInfo* rows = grid->GetVisibleRowInfo();
        if (rows) {
            PutStateInt(out.data() + 40, rows->nFirst);
            PutStateInt(out.data() + 44, rows->nCount);
            PutStateInt(out.data() + 48, rows->nSortKey);
            PutStateInt(out.data() + 52, rows->nDirection);
        }
        PutStateInt(out.data() + 56, grid->m_nFocusListRow);
        PutStateInt(out.data() + 60, grid->m_nFirstListRow);
    }
    PutStateInt(out.data() + 92, m_nListMode);
    PutStateInt(out.data() + 100, m_wndDeepReport.GetSelectedTile());
    return out;
}

// Rebuilds the view from a stored record: tab first, then rows and sort, then mode, and the scroll
// position last. A record shorter than its header is ignored, and kind 0 leads to the default tab.
void CReportView::RestoreState(const BYTE* pRecord, int nSize) {
    if (!pRecord || nSize < BusinessWndState::kHeaderSize)
        return;
    IBusinessWnd::RestoreState(pRecord, nSize);
    BusinessWndState header;
    header.ReadHeader(pRecord, static_cast<std::size_t>(nSize));
    if (header.nKind == 0) {
        SelectDefaultTab();
        return;
    }
    // The record comes from a stored layout: copies never pass its real length, and size words that are negative
    // or larger than it give the defaults (zeros).
    BYTE record[kStateSize] = {};
    if (header.nBaseSize == BusinessWndState::kHeaderSize && header.nTotalSize == kStateSize && nSize >= kStateSize) {
        std::copy(pRecord, pRecord + kStateSize, record);
    } else if (header.nBaseSize >= 0 && header.nBaseSize <= nSize && header.nTotalSize >= 0 &&
               header.nTotalSize <= nSize) {
        // A record of another size is copied in two parts, so that its body lands at the present
        // header size and the offsets below stay right. With a stored header of 16 and a total of
        // 80, 64 bytes are taken from offset 16, or fewer if the record here has less room. A
        // total smaller than the header copies no body.
        const int base = std::min({header.nBaseSize, BusinessWndState::kHeaderSize, nSize});
        std::copy(pRecord, pRecord + base, record);
        const int rest =
            std::clamp(header.nTotalSize - header.nBaseSize, 0, kStateSize - BusinessWndState::kHeaderSize);
        std::copy(pRecord + header.nBaseSize, pRecord + header.nBaseSize + rest,
                  record + BusinessWndState::kHeaderSize);
    } else {
        WriteLog(3, u"CReportView::RestoreState: record sizes %d/%d do not fit %d bytes, defaults taken",
                 header.nBaseSize, header.nTotalSize, nSize);
        std::copy(pRecord, pRecord + BusinessWndState::kHeaderSize, record);
    }
    int position = GetStateInt(record + 24);
    int firstRow = GetStateInt(record + 60);
    // First row and count are replaced below in either branch; the sort key and direction are what
    // the record really contributes.
    VisibleRowInfo rows{GetStateInt(record + 40), GetStateInt(record + 44), GetStateInt(record + 48),
                        GetStateInt(record + 52)};
    if (m_pPageWnd) {
        // A tab that no longer exists would leave the list empty: the first tab is shown from its top.
        if (const std::map<int, PageInfo> pages = m_pPageWnd->GetPages();
            !pages.empty() && !pages.contains(position)) {
            WriteLog(3, u"CReportView::RestoreState: no tab at position %d, the first is shown", position);
            position = pages.begin()->first;
            firstRow = 0;
        }
        m_pPageWnd->SetCurPage(position);
        FitColumns();
        m_gridManager.ResetGridTitle(GetColumnList());
        CGridCtrl* grid = m_gridManager.GetGrid();
        if (firstRow > 0 && grid) {
            rows.nFirst = firstRow;
            rows.nCount = grid->GetRowCount() - grid->GetFixedRowCount();
        } else {
            // The page starts at the top, with at most one quote page of rows requested even if
            // the block is larger.
            rows.nFirst = 1;
            rows.nCount = std::min(PageSize(CurrentPage()), kQuotePageRows);
        }
        LoadPage(&rows, firstRow);
        // Must follow LoadPage, which applies the sort stored with the page and would overwrite
        // this one.
        m_gridManager.SetSortColumn(rows.nSortKey, rows.nDirection);
    }
    // A stored mode other than the grid (1) or the tiles (0) is a damaged record: the grid is shown.
    int mode = GetStateInt(record + 92);
    if (mode != 0 && mode != 1) {
        WriteLog(3, u"CReportView::RestoreState: list mode %d unknown, the grid is shown", mode);
        mode = 1;
    }
    SetListMode(mode);
    CGridCtrl* grid = m_gridManager.GetGrid();
    if (m_nListMode && grid) {
        // SetListMode has just reloaded the list from row 1, so the stored row is set again here
        // if it still fits: row 40 of a list that now has 25 rows becomes row 1.
        grid->m_nFirstListRow = Clamp0(firstRow, grid->m_nListRowCount) >= 0 ? firstRow : 1;
        grid->ScrollToRow(GetStateInt(record + 56));
    } else if (!m_nListMode && GetStateInt(record + 100) >= 0) {
        // A negative stored tile number means no selection.
        m_wndDeepReport.SelectTile(GetStateInt(record + 100));
    }
}

// Returns the bytes kept by the last LoadPage, so after a tab change they follow once the new page
// is loaded.
void CReportView::GetCurrentTabType(BYTE cType[3]) const {
    for (int i = 0; i < 3; ++i)
        cType[i] = m_cTabType[i];
}
