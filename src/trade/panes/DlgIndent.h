#pragma once

// CDlgIndent: the trade-list pane (dialog 1663), one member of the session controller, created once and kept until
// the program ends. Five pages (positions, pending orders, today's deals, today's closed profit, real-time notices)
// beside the account column, and four detail grids (holding, pending-order, deal and closed-profit summaries).
//
// Rows and what they hold: a positions row keeps the address of the store's position object in column 11 and its
// id text there; a pending-order row the address of the store's order in column 0, its id in column 9 and the lots
// it lists as a number in the item data of column 2 (its text keeps 2 decimals only). An operation reaches the
// record through the store by the row's id (CTradeData::FindPositionObject, FindOrder, the deal list); the quote
// push follows a row's address only while the store holds that address under the row's id. So a row never reads a
// dropped record. The summary grids' rows own a heap record in column 0 (the row is its
// owner; it is released whenever the row is deleted).
//
// A quote push writes the positions rows in view only. It leaves the others stale in the grid (its price, current
// price, stop levels and profit columns; the profit column alone for a row only the push's conversion reaches): the
// grid has such a row written, from its code's last quote and its record as they stand, the first time anything reads
// one of those cells or a paint shows the row (BringPositionRowUpToDate).
//
// Interface thread only: the session controller's dispatcher, its WM_USER+1 handler and the pane's own messages.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "session/TradeRecords.h"
#include "trade/panes/DlgIndentTop.h"
#include "trade/tickets/TicketQuote.h"
#include "trading/TradeMessageCenter.h"
#include "tradedata/TradeProduct.h"
#include "ui/grid/GridCtrl2.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/SkinButton.h"

// Columns of the grids that other windows read as text.
namespace IndentColumns {
// positions grid
constexpr int POS_PRODUCT = 0, POS_DIRECTION = 1, POS_LOTS = 2, POS_PRICE = 3, POS_CURRENT = 4, POS_STOPLOSS = 5,
              POS_TAKEPROFIT = 6, POS_COMMISSION = 7, POS_SWAP = 8, POS_PROFIT = 9, POS_TIME = 10, POS_ID = 11,
              POS_COUNT = 12;
// pending-order grid
constexpr int ORDER_PRODUCT = 0, ORDER_DIRECTION = 1, ORDER_LOTS = 2, ORDER_TYPE = 3, ORDER_PRICE = 4,
              ORDER_STOPLOSS = 5, ORDER_TAKEPROFIT = 6, ORDER_VALIDITY = 7, ORDER_TIME = 8, ORDER_ID = 9,
              ORDER_COUNT = 10;
// today's deals
constexpr int DEAL_ID = 0, DEAL_ORDER = 1, DEAL_PRODUCT = 2, DEAL_REASON = 3, DEAL_OPENCLOSE = 4, DEAL_SIDE = 5,
              DEAL_LOTS = 6, DEAL_COMMISSION = 7, DEAL_PRICE = 8, DEAL_TIME = 9, DEAL_REMARK = 10, DEAL_COUNT = 11;
// today's closed profit
constexpr int WIN_PRODUCT = 0, WIN_DIRECTION = 1, WIN_LOTS = 2, WIN_OPEN = 3, WIN_CLOSE = 4, WIN_SWAP = 5,
              WIN_COMMISSION = 6, WIN_PROFIT = 7, WIN_DEAL = 8, WIN_POSITION = 9, WIN_OPENTIME = 10,
              WIN_CLOSETIME = 11, WIN_COUNT = 12;
// real-time notices: time 0, title 1, message 2
constexpr int REALTIME_COUNT = 3;
// The pixels every list column gets beyond its widest text whenever the columns are fitted to their texts.
constexpr int kAutoSizeExtra = 20;
// The closed-profit grid's profit, closing-deal and position columns are set to this width after every fit.
constexpr int kProfitFixedColumnWidth = 100;
} // namespace IndentColumns

// Pages of the pane.
constexpr int INDENT_PAGE_POSITIONS = 0;
constexpr int INDENT_PAGE_ORDERS = 1;
constexpr int INDENT_PAGE_DEALS = 2;
constexpr int INDENT_PAGE_PROFIT = 3;
constexpr int INDENT_PAGE_REALINFO = 4;
constexpr int INDENT_PAGE_COUNT = 5;
// The caption of the positions page's batch-close button.
constexpr UINT INDENT_BATCH_CLOSE_TEXT = 46112;

// The detail grids (m_gridDetail): holding summary 2801, pending-order summary 2802, deal summary 2803,
// closed-profit summary 2804.
constexpr int DETAIL_HOLDING = 0;
constexpr int DETAIL_ORDERS = 1;
constexpr int DETAIL_DEALS = 2;
constexpr int DETAIL_PROFIT = 3;

// A tab's width from its caption's measured width: 83 below 83 pixels, else the width and 20.
int TabWidthFor(int textWidth);
// The close-mode button's label of a mode: 63505 for 0, 63507 for 1, 64103 otherwise.
UINT CloseModeText(int mode);

// A list row's look: its height, the background of theme entry back, text entry 98, selected background entry 100
// and the shared grid font.
void StyleIndentRow(CtrlDll::CGridCtrl2& grid, int row, int height, int back = 97);

// Row record of the holding summary (2801): symbol "all" and side 0 on the total row.
struct HoldingRowKey {
    std::string symbol;
    std::uint8_t side = 0; // 1 buy, 2 sell
};

// Row record of the pending-order summary (2802), keyed by symbol and direction.
struct OrderSummaryItem {
    std::string name; // display name, code page 936
    std::uint8_t direction = 0;
    CString symbol;
    double lots = 0;
    int count = 0;
};

// Row record of the deal summary (2803), keyed by symbol and shown side.
struct DealSummaryItem {
    std::string name;
    std::uint8_t side = 0; // 1 buy, 2 sell
    CString symbol;
    double lots = 0;
};

// Row record of the closed-profit summary (2804), keyed by symbol and direction; the total row's symbol is "总计".
struct DayProfitSummaryItem {
    std::string name;
    std::uint8_t direction = 0;
    CString symbol;
    double lots = 0;
    double swap = 0;
    double profit = 0;
    double commission = 0;
};

class CGridRefresh;

class CDlgIndent : public CDialog {
public:
    static constexpr UINT IDD = 1663;

    CDlgIndent();
    ~CDlgIndent() override;

    // ---- frame ----
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The account column: eight bands alternating theme entries 95 and 97, then labels and values.
    void PaintAccountBands(CDC& dc);
    void DrawAccountStrip(CDC& dc);
    // The sizing edges a pane keeps: left, right and corner hits become HTNOWHERE (top and bottom stay).
    static LRESULT SizingHitCode(LRESULT hit);
    // The label and value rectangles of the account column's row k (0..7).
    CRect StripLabelRect(int k) const;
    CRect StripValueRect(int k) const;
    // The rectangles of the positions page's two caption-row labels (k 0: text 7678, 1: text 63509); empty when the
    // row has no room for them right of the page captions.
    CRect PositionsLabelRect(int k) const;
    // The close-mode button's left edge: left of the two labels, or at the row's right end without them.
    int CloseModeButtonLeft() const;
    // Where the page captions must end: left of the widest group of page buttons on the caption row.
    int TabsRightLimit() const;

    // ---- position rows ----
    // Adds the row of a position the store has just filed (null: nothing); the newest stands in row 1.
    void InsertChiCangList(ZEP4_CHICANG_INDENT* record);
    // Removes the row of the id; true when a row was deleted. Captions and subscriptions are refreshed always.
    bool RemoveChiCangList(const CString* id);
    // Refreshes one row (row 0: searched; digits 0: the display rule's, else the symbol's).
    void UpdateChiCangList(ZEP4_CHICANG_INDENT* record, int row, int digits, bool lookUpPrice);
    // A pushed quote: rows of the code are repriced, rows converted through the quote id get their profit.
    void OnQuoteUpdate(const TicketQuote* quote, int quoteId, std::string code);
    void ApplyQuoteToPositionRow(const TicketQuote* quote, ZEP4_CHICANG_INDENT* stored, int row);
    void RefreshProfitCell(ZEP4_CHICANG_INDENT* stored, int row);
    void MarkNearStopLevels(int row, ZEP4_CHICANG_INDENT* record);
    void MarkNearOrderPrices(std::string code);
    void MarkNearOrderPrice(int row, const ZEP4_DATA_ORDER* order, const TradeProduct* product);

    // ---- pending orders ----
    void InsertOrderRow(const ZEP4_DATA_ORDER& order);
    // The row's words in the current language: direction, order kind and validity.
    void RelabelOrderRow(int row, const ZEP4_DATA_ORDER& order);
    void UpdateOrderRow(const ZEP4_DATA_ORDER& order);
    void RemoveOrderRow(const ZEP4_DATA_ORDER& order);
    // mode 0 remove, 1 add, 2 update: the summary takes the change from the lots last listed (listedLots).
    void UpdateOrderSummary(const ZEP4_DATA_ORDER& order, int mode, double listedLots = 0);

    // ---- deals and closed profit ----
    void InsertDealRow(const ZEP4_DATA_DEAL& deal);
    // The row's name and words in the current language: product, deal kind, open or close, side, stop-out remark.
    void RelabelDealRow(int row, const ZEP4_DATA_DEAL& deal);
    void InsertDayProfitRow(const ZEP4_DATA_DEAL& deal);
    void AddDealSummary(const ZEP4_DATA_DEAL& deal);
    void AddDayProfitSummary(const ZEP4_DATA_DEAL& deal);

    // ---- holding summary ----
    void RefreshHoldingSummary(const std::string& symbol);
    void CollapseDetailsWhenFlat();

    // ---- account strip ----
    void UpdateAccountStrip();

    // ---- data notifications, skin, close mode ----
    LRESULT OnDataNotify(UINT code, LPARAM value);
    void RecolorUpDown();
    void ApplySkin();
    void RefreshCloseModeButton();
    void CycleCloseMode();
    // Mode 1 goes back to 0 at once (returns 1); the other modes step on only after the trade disclaimer.
    LRESULT OnCloseModeButton();
    // The trade disclaimer, modal: IDOK when the user agreed.
    int RunTradeDisclaimer();
    void OnQuickCloseToggle();
    // Hides the account figures or shows them again (nothing during a visitor login); the setting follows.
    LRESULT OnAccountHideButton();
    // The hide switch's picture for the theme and the hidden state.
    void SetAccountHidePicture();
    // The deposit button's picture: the environment's image file of the theme ([INDENT] gofrontimage_*).
    void SetDepositPicture();
    // The deposit button: nothing for a visitor; by [INDENT] gofrontid the account centre's deposit page (0) or
    // the external link (1), nothing for another value.
    LRESULT OnDepositButton();
    // The account grid's rows, labels, widths, pictures and user data (the grid is never given a size).
    void SetupAccountGrid();
    // A click on the account grid: row 1 column 2 switches the figures' masking, row 2 column 2 opens the deposit.
    void OnAccountGridClick(int row, int col);
    // The login information was set: the strip again.
    void OnAccountInfoChanged();
    LRESULT OnExpandButton();

    // ---- commands ----
    void OnGridCommand(UINT id);
    LRESULT OnClosePosButton();
    LRESULT OnCloseAllButton();
    // The closed-profit grid: a click in column 5 tells when the row's product is closed to trading; a right-click
    // tells the same, or offers the close notice's menu.
    void OnTodayWinGridClick(int row, int col);
    void OnTodayWinGridRClick(int row);
    LRESULT OnModifyOrderButton();
    LRESULT OnCancelOrderButton();
    void OpenOrderTicketForModify(const ZEP4_DATA_ORDER& order);
    // The checks before a trade dialog opens or a request goes out: false when one refused (it said why).
    bool TradeGate(const std::string& symbol, bool bPriceCell = false);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // ---- captions ----
    CString GetPositionTabCaption() const;
    CString GetOrderTabCaption() const;
    CString GetDealTabCaption() const;
    CString GetDayProfitTabCaption() const;
    void LayoutTabCaptions();

    // ---- refresh and clearing ----
    // After a language switch: button captions, every header, the names and words of every row, the notices again.
    void UpdateLang();
    // After the display time zone changed: every time cell again, and the notices rebuilt.
    void RefreshTimeColumns();
    void AddRealInfoRow(const TradeRowInfo* notice);
    void ClearDayLists();
    void ClearGrids();
    // Empties every list and the strip texts and clears the strip's margin-warning latch.
    void ClearPane();
    void ScrollAllGridsHome(int nCmdShow);
    void RestoreFloatSize();
    // The floating window holding the pane is moved (and narrowed when it must be) into the screen's work area: on a
    // screen narrower than the floating window (1100 x 700) it stood centred off the screen's left edge.
    void KeepFloatingWindowOnScreen();
    void UpdateSubscriptions(int which);
    void RefreshProductNames();
    void RefreshPositionNames();
    void RefreshDetailNames();
    void RefreshOrderNames();
    void RefreshDealNames();
    void RefreshDayProfitNames();
    void RefreshDayProfitSummaryNames();
    void ShowPositionPage();
    void ShowOrderPage();
    void ShowProfitPage();
    void ShowRealInfoPage();
    void ShowPageControls();
    void UpdateExpandButtonText();
    // Places the grids, buttons, captions and account column for the current size.
    void LayoutControls();

    // The strip's margin-warning latch, one for the process.
    static bool s_bStripMarginWarned;

    int m_nCurTab = INDENT_PAGE_POSITIONS;
    int m_nHoverTab = -1;  // 1..5 the caption under the mouse, -1 none
    int m_nPaneState = 2;  // the pane manager's last report: 1 floating, 2 docked, 3 closed
    int m_nSizeMode = 1;   // minimum tracking height 22 while set, else 420
    CRect m_rcTabs[INDENT_PAGE_COUNT];
    CRect m_rcNotice[3];
    CRect m_rcNoticeIcon;
    CRect m_rcGridArea;
    // The floating frame's border (width and height it adds) as the pane manager last gave it, and the size given.
    CSize m_sizeFrameBorder{0, 0};
    CSize m_sizeFloat{0, 0};
    // Stands in for the trade disclaimer dialog when set (its answer: IDOK to go on); unset, the dialog runs.
    std::function<int()> m_fnTradeDisclaimer;
    // Stand in for the trading module's account-centre action (by caption) and external link when set; unset,
    // TradeModule::DoAccountCenterMenu and TradeModule::RunExternalLink run.
    std::function<void(const CString&)> m_fnAccountCenterMenu;
    std::function<void()> m_fnExternalLink;
    CDlgIndentTop m_dlgTop;
    CSkinButton m_buttonExpand;
    CSkinButton m_buttonClosePos;
    CSkinButton m_buttonCloseAll;
    CPngButtonEx m_buttonModifyOrder;
    CPngButtonEx m_buttonCancelOrder;
    CPngButtonEx m_buttonCloseMode;
    CPngButtonEx m_buttonCloseOption;
    CPngButtonEx m_buttonAccountHide; // 5007, the account column's hide switch
    CPngButtonEx m_buttonDeposit;     // 5008, the account column's deposit button
    CString m_strExpandCaption;
    CString m_strCloseModeCaption;
    CBitmap m_bmpButton; // bitmap 507, face of the two skinned buttons
    CBitmap m_bmpBack;   // bitmap 1671, the grids' mouse-over picture in the black theme
    CFont m_fontTabBold;
    CFont m_fontButton;
    CFont m_fontTab;
    CFont m_fontStrip;
    CFont m_fontStripBold;
    BOOL m_bExpand = FALSE;
    BOOL m_bAccountHide = FALSE;
    std::uint8_t m_bCloseOption = 1;
    CtrlDll::CGridCtrl2 m_gridChiCang;
    CtrlDll::CGridCtrl2 m_gridGuaDan;
    CtrlDll::CGridCtrl2 m_gridTodayDeal;
    CtrlDll::CGridCtrl2 m_gridTodayWin;
    CtrlDll::CGridCtrl2 m_gridRealInfo;
    CtrlDll::CGridCtrl2 m_gridDetail[4];
    CtrlDll::CGridCtrl2 m_gridAccount; // 1375: set up and kept, never given a size
    CString m_strPageCaption[INDENT_PAGE_COUNT];
    CString m_strAccountValue[9]; // entries 1..8 are the strip's values, top to bottom
    COLORREF m_clrEquity = 0;
    COLORREF m_clrFloating = 0;
    CString m_strLastNotice;
    CString m_strLastNoticeTime;
    // Quote ids last added to the subscription set, one per listed row: positions, pending orders.
    std::vector<int> m_listPositionQuoteIds;
    std::vector<int> m_listOrderQuoteIds;

protected:
    void OnPaint() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    LRESULT OnNcHitTest(CPoint point) override;
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;

private:
    int CaptionOffset() const;
    void CreateFonts();
    void CreateButtons();
    void SetCloseModeCaption(int mode);
    void ApplyCommissionName();
    // The notices of the message centre again, oldest first, so the newest ends on top (only when some are listed).
    void RebuildRealInfoRows();
    // Layout, captions and a repaint of the grids and the pane after their texts changed.
    void RelayoutAndRepaint();
    // The store's position object of a row (by its id text), or null.
    ZEP4_CHICANG_INDENT* PositionOfRow(int row) const;
    // The store's order of a row (by its id), or null.
    ZEP4_DATA_ORDER* OrderOfRow(int row) const;
    int FindOrderRow(std::uint32_t id) const;
    // The store's deal of a closed-profit row (by its deal id), or null.
    const ZEP4_DATA_DEAL* DealOfProfitRow(int row) const;
    // The trade state of a closed-profit row's product (0 when the store does not know it), -1 without a deal.
    int ProfitRowTradeState(int row) const;
    // A price click's action has begun: the prices' tip goes and stays off until the pointer comes to a price again.
    void EndPriceTip();
    // Digits of a position: the display rule's, else the symbol's.
    int RuleDigits(const std::string& code, int* pScale = nullptr) const;
    void StylePositionRow(int row);
    // The positions rows of the pushed quote's code repriced, and the profits converted through its quote id.
    void RepricePositionRows(const TicketQuote* quote, int quoteId, const std::string& code);
    // A positions row a quote push reaches, and whether its record is in no product's list (such a row takes all
    // of its record's texts at every push, as a row pointed at its record anew does).
    struct PositionRowRef {
        int row = 0;
        ZEP4_CHICANG_INDENT* record = nullptr;
        bool bUnlisted = false;
        // The open price and digits the row's open-price text was last written from by a push (digits -1: not
        // yet): a push writes it again only when either changed.
        double openPriceShown = 0;
        int openDigitsShown = -1;
        // The columns a push left marked stale in the row, and the grid's count of cleared marks then: while that
        // count holds, the marks are still in place and a push need not set them again.
        std::uint64_t markedColumns = 0;
        std::uint64_t marksCleared = 0;
    };
    // The positions rows by their records' symbol codes and by the quote ids their profits convert through, as a
    // walk over every row found them. The walk points each row at the record the store holds under the row's id;
    // the index holds while the store's position records and the grid's cells (their places and item data) are those
    // the walk left.
    struct PositionRowIndex {
        bool bBuilt = false;
        std::uint64_t storeVersion = 0;
        std::uint64_t cellsVersion = 0;
        std::map<std::string, std::vector<PositionRowRef>> bySymbol;
        std::map<int, std::vector<PositionRowRef>> byConversion;
    };
    bool PositionRowIndexHolds() const;
    // The walk; the rows it pointed at another record (or at their record again after the store replaced it).
    std::vector<int> BuildPositionRowIndex();
    // One row repriced by the quote, and one row's texts and colours again, with its symbol's display rule (digits
    // and pips scale) looked up already. Quote only: the texts a quote leaves as they are (lots, swap, commission)
    // are not written again; without the open price, the open-price text is not either.
    void RepricePositionRow(const TicketQuote* quote, ZEP4_CHICANG_INDENT* stored, int row, int digits, int scale,
                            bool quoteOnly = false, bool bOpenPrice = true);
    void RefreshPositionRow(ZEP4_CHICANG_INDENT* record, int row, int digits, bool lookUpPrice, int ruleDigits,
                            int scale, bool quoteOnly = false);
    // A positions cell's text and text colour; during a quote push written through the push's refresh.
    void SetPositionText(int row, int col, const CString& text);
    void SetPositionColour(int row, int col, COLORREF colour);
    // A pending order's price colour: the near mark within 20 points of the market, else the row's text colour.
    static COLORREF NearOrderPriceColour(const ZEP4_DATA_ORDER* order, const TradeProduct* product);
    void FillOrderCells(int row, const ZEP4_DATA_ORDER& order, int digits, const TradeProduct* product);
    void DeleteDetailRow(int grid, int row);
    void ClearDetailGrid(int grid);
    void RecolorPositionProfits();
    // The masking switch of the hide button and the account grid (the grid's picture or the button's follows).
    void ToggleAccountHide(bool bFromGrid);
    // The quick-close flag and the session controller's copy of it.
    void SetCloseOption(std::uint8_t value);
    void RunAccountCentreDeposit();

    // The holding summary's row of a symbol and side: its figures, added when missing, deleted at 0 lots.
    void UpdateHoldingSideRow(CGridRefresh& refresh, bool buy, double lots, double average, double profit,
                              const std::string& symbol);

    // The grid's row updater: a positions row a push left stale (out of view) written as the push would have
    // written it (staleColumns: the columns it marked).
    void BringPositionRowUpToDate(int row, std::uint64_t staleColumns);

    // The refresh of the positions grid while a quote push runs (null otherwise).
    CGridRefresh* m_pPositionRefresh = nullptr;
    PositionRowIndex m_positionRowIndex;
    // The last quote pushed for each symbol code of the positions rows.
    std::map<std::string, TicketQuote, std::less<>> m_lastQuoteByCode;
};
