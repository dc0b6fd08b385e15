#pragma once

// CReportView: the quote report list, the business window of kind 1. It shows the live quotes of one page at a
// time (a category of the market-data model, a watch-list block or the held products) as rows of the quote grid
// (list mode, CGridManager) or as quick-trade tiles (tile mode, CDeepReportWnd); the page strip along the bottom
// edge selects the page. The pages come from qdclt.ini [BLOCK]. The view keeps the feed subscription of exactly
// the codes it shows, refreshes on the stores' data-change notification (WM_USER+1) and saves its part of the
// main view's layout as a 104-byte record, written and read field by field, little-endian:
//
//   the 24-byte header (kind 1, total size 104), the strip's page position (24), 8 reserved bytes, the code in
//   the grid's focus row (36), the grid's visible-row report {first row, row count, sort column, direction}
//   (40), the selected list position (56), the first-row index (60), 28 reserved bytes, the list mode (92),
//   4 reserved bytes and the selected tile index (100).
//
// Interface thread only.

#include <memory>
#include <span>
#include <vector>

#include "marketdata/StockPublic.h"
#include "platform/Gdi.h"
#include "platform/Menu.h"
#include "quotes/DeepReportWnd.h"
#include "quotes/DragCellMoveWnd.h"
#include "quotes/GridManager.h"
#include "ui/pane/BusinessWnd.h"
#include "ui/grid/DragMoveCellHander.h"
#include "ui/grid/GridScrollBar.h"
#include "ui/skin/PageWnd.h"
#include "ui/skin/PngButtonEx.h"

class CReportView : public IBusinessWnd, public IDragMoveCellHander {
public:
    static constexpr int kStateSize = 104;
    static constexpr int kMaxPages = 9; // the market-data hub keeps nine shown page keys
    static constexpr int kHeaderStripKey = 0x30301;
    static constexpr UINT kSizeButtonId = 1001;
    static constexpr UINT kScrollBarId = 12334;
    static constexpr UINT_PTR kRefreshTimer = 123;
    static constexpr UINT kRefreshTimerMs = 250;
    static constexpr UINT_PTR kDictionaryTimer = 8080;
    static constexpr UINT kDictionaryTimerMs = 3000;
    static constexpr int kStripHeight = 22;
    static constexpr int kSizeButtonWidth = 22; // the size button sits at the right end of the strip's line
    static constexpr int kHeaderStripHeight = 36;

    CReportView();
    ~CReportView() override;

    int GetType() override { return 1; }
    std::vector<BYTE> SaveState() override;
    void RestoreState(const BYTE* pRecord, int nSize) override;
    BOOL Refresh() override;
    void ApplySkin() override;
    int GetSaveSize() override { return 1 + kStateSize; }

    // ---- operations other parts call ----
    int GetCurrentSymbol();
    void GetCurrentBlock(PageInfo& out) const;
    int GetCurrentBlockRecord(BYTE out[4]) const;
    void SetListMode(int mode);
    void SelectDefaultTab();
    // The general column list of the report grids (the optional columns are kept in it).
    static ColumnList& GetColumnList();
    // Locates a symbol another pane shows (the main view's ShowSymbol): its row on this page or the first page
    // that holds it; 1, or 0 without a page strip.
    int SelectSymbolInBlock(int code);
    // The three key bytes of the page last loaded (byte 0 first), for the chart hosts that follow a product.
    void GetCurrentTabType(BYTE cType[3]) const;
    int m_nSelectedCode = 0;        // the code last asked to be located
    // The product the trader last picked in the list or had located from another pane (0: none yet). A reload of
    // the rows (a trade event, the products coming back after a reconnect) selects it again where the page holds it.
    int m_nChosenCode = 0;
    // The code of the row the left button went down on (0: none). A click trades only the product of the row it
    // was pressed on: rows refilled or re-selected before the release open nothing.
    int m_nPressedCode = 0;
    BYTE m_cTabType[3] = {0, 0, 0}; // the key bytes of the page last loaded

    // ---- commands and menus (ReportCommands.cpp) ----
    // Opens the current symbol (else the page's first) in a chart of the kind (0 K-line, 1 time-share, 2 tick);
    // linked: every pane of the main view takes it, else the view's pane is replaced.
    void OpenSymbolInChart(int chartKind, int link);
    // The 124-byte record that hands the symbol and the current page to a chart.
    std::vector<BYTE> BuildChartRecord(int code, int chartKind) const;
    void AddToWatchList();
    void RemoveFromWatchList();
    // Flips the optional column of a command 52222..52227 and tells every report view (code 17).
    void ToggleOptionalColumn(UINT nCommand);
    // The grid's context menu, filled into an empty pop-up.
    void BuildGridMenu(CMenu& popup);
    void OnGridRightClick();
    void OnTileRightClick();

    // ---- input (ReportInput.cpp) ----
    void OnSelectionChanged();
    // One wheel notch: forward (positive delta) moves the selection up, backward down; both ends wrap.
    void StepSelection(int nDelta);
    void SelectRowUnderPointer(int row);
    void OnGridClick(int row, int col);
    void OnLotsEditBegin(int row, int col);
    void OnLotsEditEnd(int row, int col);
    void OnRowMoved(int from, int to);
    void OnColumnResized(int col);
    void OnColumnsReordered();
    void OnGridScrollInfo(const SCROLLINFO* info);
    void OnHScrollBar(UINT nCode, int nTrackPos);
    void OnSelectedCodeChanged(WPARAM wParam);
    // The size button (WM_USER+101): the main view's left column collapses, or expands to its former width.
    void OnSizeButton();

    // ---- row and tile dragging (ReportDrag.cpp) ----
    // A press on a row or tile: the drag window is armed (a glide still running is abandoned).
    int BeginCellDrag(int x, int y, int nGrabX, int nGrabY) override;
    // A move: on the first move after the start the picture of the row or tile is taken; non-zero while the drag
    // owns the moves.
    int UpdateCellDrag(int x, int y, int left, int top, int right, int bottom) override;
    int MoveCellDrag(int x, int y, int bCancel) override;
    int IsCellDragging() override { return m_wndDragMove.m_bPressed; }
    // The picture arrived on a K-line pane: the pane shows the current symbol with the page as its list. 0 when
    // the target is no window (any more).
    int DropCell(HWND hTarget) override;
    // The window or one of its descendants belongs to the tile view (the application's key handling asks).
    BOOL IsTileViewChild(HWND hWnd) const { return m_wndDeepReport.IsOwnWindow(hWnd); }
    CDragCellMoveWnd m_wndDragMove;

    // ---- pages, refresh and subscription ----
    // A category tab beside the [BLOCK] pages, named by the text of its number in the language in force.
    struct CategoryTab {
        UINT nTextId;
        int nKind;
    };
    // Steps through the tabs in order: the page of each kind becomes current (one is added where there is none)
    // and the list reloads. The list keeps them: each rebuild of the pages (a language switch, a new dictionary)
    // puts them back after the [BLOCK] pages, named in the language then in force.
    void AddCategoryTabs(std::span<const CategoryTab> tabs);
    // The pages of qdclt.ini [BLOCK] in the program folder's config folder (BuildPagesFrom: of that file), then
    // the category tabs the list was given.
    void BuildPages();
    void BuildPagesFrom(const CString& iniPath);
    // The current page shown again; its remembered row goes to the linked windows as RestoreRemembered's nShow says.
    void OnShowTypeInner(int nShow = 1);
    void LoadPage(const VisibleRowInfo* pRows, int nFirstRow);
    void RefreshQuotes(int active, const VisibleRowInfo* pRows);
    void ApplySort(int nColumnId, int nDirection);
    void Resubscribe();
    BOOL IsResubscriptionDue() const;
    LRESULT OnDataUpdate(WPARAM code, LPARAM lParam);
    // Places the grid, the tile view and the page strip, and fits the columns.
    void LayoutChildren();
    // The page size and tradable count of a page (the block's for key 255, else the category's).
    static int PageSize(const PageInfo& page);
    static int TradableCount(const PageInfo& page);

    CGridManager m_gridManager;
    CPngButtonEx m_btnSize;
    std::unique_ptr<CGridScrollBar> m_pScrollBar;
    std::unique_ptr<CPageWnd> m_pPageWnd;
    CDeepReportWnd m_wndDeepReport;
    std::vector<int> m_vecSubscribed;
    int m_bSubscribed = 0;
    DWORD m_dwLastTab = 0;
    int m_bRefreshPending = 0;
    int m_bRefreshQueued = 0; // a passive refresh is posted for the code-1 notifications of a flush
    int m_bHeaderStrip = 0;
    HCURSOR m_hDragCursor = nullptr;
    int m_nListMode = 1;                       // 1 grid, 0 tiles
    BYTE m_bColumnShown[6] = {};               // the optional columns 10, 11, 5, 15, 16 and 14
    VisibleRowInfo m_lastLoadRows{0, 0, 0, 0}; // the last row range a page load was given
    std::vector<CategoryTab> m_categoryTabs;

    // The list key of the last report view destroyed (three low bytes; 0 at start).
    static int s_nLastListKey;
    // Where a click on a buy or sell price opens the order ticket: the trading module's entry point (code, side 0
    // buy or 1 sell, pending flag). Tests look in between.
    static void (*s_pfnOpenOrderTicket)(int nCodeId, int nSide, double dPending);
    // Where the selected row's code goes to the other panes (TradeModule::ForwardDataUpdate: the main view's
    // ShowSymbol with the list kept). Tests look in between.
    static void (*s_pfnShowSymbol)(int nCodeId, int nKeepList);

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    PageInfo CurrentPage() const;
    void FitColumns();
    // Room for a price of the widest form the list shows in the price font, with the cell's margins.
    int PriceColumnLeastWidth();
    // Room for the header of the column showing the field, in the header's font (0 without such a column).
    int HeaderLeastWidth(int field);
    // The page's remembered row, scrolled to and shown in the linked windows as nShow says (IMainView::ShowSymbol);
    // kRowOnly tells no window.
    static constexpr int kRowOnly = -1;
    void RestoreRemembered(int nShow = 1);
    // Selects the chosen product's row again when the selection lost it; its row, or -1 where the page lacks it.
    int KeepChosenRow();
    void LocateSymbol(int code);
    void ScrollGridTo(int nPos);
    void LoadSizeButtonImage();
    // The drag window, its drop targets (K-line panes among the main view's children) and its handler.
    void CreateDragWindow();
};
