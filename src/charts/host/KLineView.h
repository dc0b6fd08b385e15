#pragma once

// CKLineView: the chart host, the business window of kind 2 that shows one product with one main chart at a
// time: the K-line chart (kind 0), the time-share chart (1), the tick chart (2) or the full tick list (4);
// -1 before the first switch. Every widget lives on the view's one virtual screen (layers 0 body, 1 drawn
// objects, 2 live overlays): the title bar with a 1 px separator under it, the charts, and the indicator tab
// strip under the chart. Only the chart of the current kind is active and asks for data; the view routes the
// stores' notifications (WM_USER+1) to its widgets, keeps the quote subscription of its product, steps
// through the products of its list and keeps its state record:
//
//   the 124-byte product form (BusinessWndState, kind 2, offset 24 holding 124), then three chart layouts,
//   each a 32-bit byte count and that many bytes; total size 136 + the three counts.
//
// The full tick list of kind 4 fills the chart area under the title row, without the tab strip; Back never
// returns to it.
//
// The right column (price ladder, quote panel and tick list) is built with the view but used only by a view whose
// has-column flag is set, which nothing in the program does: such a view places the column, 210 pixels wide behind
// a 1-pixel separator, at the right of everything else, and feeds it the product, activation and notifications.
//
// The linkage flag is the business window's second state word; linked views follow each other's product.
// Interface thread only.

#include <vector>

#include "charts/drawing/DlgDrawTool.h"
#include "charts/drawing/FenShiDrawLayer.h"
#include "charts/drawing/KlineDrawLayer.h"
#include "charts/drawing/TickDrawLayer.h"
#include "charts/host/MarketWnd.h"
#include "charts/host/PriceWnd.h"
#include "charts/host/TitleWnd.h"
#include "charts/host/TradeWnd.h"
#include "charts/host/ZhiBiaoSwitchWnd.h"
#include "charts/intraday/FenBiWnd.h"
#include "charts/intraday/FenShiWnd.h"
#include "charts/intraday/FullFenBiWnd.h"
#include "charts/intraday/TickWnd.h"
#include "charts/kline/KLineTradeLines.h"
#include "charts/kline/KLineWnd.h"
#include "core/DataBase.h"
#include "platform/Controls.h"
#include "platform/Menu.h"
#include "platform/String.h"
#include "ui/pane/BusinessWnd.h"
#include "ui/widgets/VirtualBorderWnd.h"
#include "ui/widgets/VirtualScreen.h"

class IMainView;

// The view's private messages: the drawing layers' and the palette's (their numbers are the drawing layer's),
// and the title bar's click messages.
constexpr UINT WM_KLV_SHOW_TEXT = WM_DRAW_SHOW_TEXT;
constexpr UINT WM_KLV_INSERT_TEXT = WM_DRAW_INSERT_TEXT;
constexpr UINT WM_KLV_PANE_MENU = WM_USER + 502; // wParam, lParam: x, y in screen-window pixels
constexpr UINT WM_KLV_DRAW_COLOR = WM_DRAW_NEW_COLOR;
constexpr UINT WM_KLV_CLEAR_PALETTE = WM_DRAW_TOOL_DONE;
constexpr UINT WM_KLV_RESTORE_HABITS = WM_USER + 3331;
constexpr UINT WM_TITLE_DRAW_TOOL = WM_USER + 888;    // 1912
constexpr UINT WM_TITLE_REFRESH = WM_USER + 889;      // 1913
constexpr UINT WM_TITLE_OVERFLOW = WM_USER + 910;     // 1934
constexpr UINT WM_TITLE_LINK = WM_USER + 911;         // 1935
constexpr UINT WM_TITLE_INDICATORS = WM_USER + 912;   // 1936
constexpr UINT WM_TITLE_PRODUCT = WM_USER + 913;      // 1937
constexpr UINT WM_TITLE_STYLE = WM_USER + 914;        // 1938
constexpr UINT WM_TITLE_PERIOD = WM_USER + 915;       // 1939
constexpr UINT WM_TITLE_PRICE_LINES = WM_USER + 916;  // 1940
constexpr UINT WM_TITLE_LEFT_PANEL = WM_USER + 920;   // 1944
constexpr UINT WM_TITLE_RIGHT_PANEL = WM_USER + 921;  // 1945
constexpr UINT WM_TITLE_USER_MESSAGE = WM_USER + 205; // 1229

// Data-change codes the view answers (the stores' WM_USER+1).
constexpr WPARAM KLV_CODE_QUOTE = 1;
constexpr WPARAM KLV_CODE_QUOTE2 = 4;
constexpr WPARAM KLV_CODE_BARS = 6;
constexpr WPARAM KLV_CODE_MINUTES = 8;
constexpr WPARAM KLV_CODE_TICKS = 10;
constexpr WPARAM KLV_CODE_BLOCKS = 15;
constexpr WPARAM KLV_CODE_CONFIG = 16;
constexpr WPARAM KLV_CODE_LANGUAGE = 23;
constexpr WPARAM KLV_CODE_FORMULAS = 24;
constexpr WPARAM KLV_CODE_DICTIONARY = 25;
constexpr WPARAM KLV_CODE_RELOAD = kNotifyRefreshAll; // a market reset: every chart asks again
constexpr WPARAM KLV_CODE_REFRESH_ONE = 30;
constexpr WPARAM KLV_CODE_DROP_PRODUCT = 37;
constexpr WPARAM KLV_CODE_PRODUCT_LISTS = 38;
constexpr WPARAM KLV_CODE_TIME_BASIS = 40;
constexpr WPARAM KLV_CODE_USER_SETTING = 181;

// The view's screen: its key-downs go to the view, which hands them to the focused widget.
class CKLineScreen : public CVirtualScreen {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CKLineView : public IBusinessWnd, public CVirtualSplitterWndEventHandler {
public:
    static constexpr int kFixedSize = 124;
    static constexpr int kLayoutCount = 3; // K-line, time-share, tick chart
    static constexpr int kPaneCount = 5;
    static constexpr int kTitleHeight = 24;
    static constexpr int kStripHeight = 22;
    static constexpr int kDefaultFirstQueryId = 3223601;
    static constexpr int kColumnWidth = 210;

    CKLineView();
    ~CKLineView() override;

    // ---- business window ----
    int GetType() override { return 2; }
    // 136 + the three layout sizes.
    std::vector<BYTE> SaveState() override;
    void RestoreState(const BYTE* pRecord, int nSize) override;
    // 137 + the three layout sizes.
    int GetSaveSize() override;
    // 0 within 5000 ms of the last refresh, else clears and asks again for the shown chart's data.
    BOOL Refresh() override;
    void ApplySkin() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // ---- layout ----
    // Places the screen (1 px inside the client area) and every widget for the current kind and flags.
    void LayoutWidgets();
    // Visible panes of the active chart (0 for the full tick list).
    int GetPaneCount();

    // ---- products and charts ----
    // Shows the product (with its market key) in the chart kind (-1 keeps the current one), each chart with the
    // drawings of its file. Moves the quote subscription when the product changes.
    void SetSymbol(int nCodeId, const BYTE cMarket[3], int nChartKind);
    // A product the trader picked for this chart in a menu or a list (a market key of three zero bytes keeps the
    // current one); counted in m_nProductChoices.
    void SelectProduct(int nCodeId, const BYTE cMarket[3]);
    // The product a newly shown page starts with: the last closed view's product and period when there was one.
    void ShowInitialProduct(int nCodeId, const BYTE cMarket[3], int nChartKind);
    // Follows a product chosen elsewhere, with its category bytes (null: the ones it has).
    void FollowSymbol(int nCodeId, const BYTE* pType);
    // 0, 1, 2 or 4; nothing when it is the current kind.
    void SwitchChart(int nChartKind);
    // Enter cycles K-line -> time-share -> tick chart -> K-line; Esc returns to the previous kind or asks the
    // main view to go back.
    void OnEnterEscKey(int bEnter);
    // Steps to the next (1) or previous (0) product of the view's list, never past one cycle of it.
    void NextSymbol(int bNext);
    int GetChartKind() const { return m_nChartKind; }
    void ShowBidLine(BOOL bShow);
    void ShowAskLine(BOOL bShow);
    // 20 empty bar slots right of the newest bar (or none) on the shown K-line or tick chart, laid out and redrawn.
    void SetRightBlank(BOOL bOn);
    // Copy the tool strip's position-average-line or pending-order-line switch into the K-line chart's trade lines
    // (while its main pane shows), rebuild them and redraw.
    void ShowDealAverageLine();
    void ShowConsignLine();
    // The trade button: its text command, which is empty, goes to the trading module.
    void OnTradeButton();
    // A trade event of the view's product (a position or order record, kind 3 or 7) for the price and order
    // lines, and their rebuild after the position list changed; both redraw the lines.
    void OnTradeEvent(const void* pRecord, int nKind, int nFlag);
    void RebuildTradeLines();

    // ---- context menus and commands ----
    // The context menu of the active chart at the cursor (kinds 0, 1, 2); the charts call it on a right click no
    // drawing layer took.
    void ShowContextMenu();
    // The pop-up ShowContextMenu shows, built from the language tables; null when they have none. The caller
    // destroys it.
    HMENU BuildContextMenu();
    void AppendChartModeMenu(CMenu* pMenu);
    // The pane-count pop-up at (x, y) of the view's client area; one at a time.
    void OnPaneCountMenu(int x, int y);
    // n visible panes on the active chart, kept as the slot's view counts.
    void SetPaneCount(int n);
    void SelectIndicatorByName(const CString& name);
    void SetMainStyleCommand(UINT nCommand);
    // The command of the context menu that names a K-line period (0 for none).
    static UINT PeriodTickCommand(int nPeriod);
    // The drawing tool a drawing command sets (the catalogue's); -2 for a command that sets none.
    static int DrawToolOfCommand(UINT nCommand);
    // Applies a drawing command 697..733 or 33442 (show the palette, or close it when shown); false for any other
    // command.
    bool OnDrawingCommand(UINT id);
    // Shows the palette (not over the full tick list).
    void ShowPalette();
    // Where the palette shows. The first time beside the title bar's link button, or under the bar's right end where
    // it does not fit there, inside the work area of the screen that holds the chart; later where it was left, on
    // whatever screen holds its centre (pPlaceWork, that screen's work area), and back inside the chart's screen only
    // when no screen holds it.
    static CRect PalettePlace(CRect palette, bool bFirst, const CRect& link, const RECT& chartWork,
                              const RECT* pPlaceWork);
    // The title bar's drawing-tool button shows pressed while the palette is shown.
    void SyncPaletteButton();
    // The drawing layer of a pane of the current chart kind; null for another kind or pane.
    CDrawLayer* DrawLayerOf(int nPane);
    // Ends every pointer edit of the drawing layers of a chart kind where it began (CDrawLayer::CancelPointerEdit);
    // true when one was under way.
    bool CancelPointerEdits(int nKind);
    // TRUE when the command is one of the view's.
    bool HandleCommand(UINT nCommand);
    // Writes the product's reference-line file of the account (user data folder) anew with the prices and lets the
    // K-line chart read it; false when the account name is not usable as a folder or the write failed.
    bool WriteReferenceLines(const std::vector<float>& prices);

    // ---- notifications ----
    LRESULT OnDataNotify(WPARAM nCode, LPARAM lParam);
    // The slot's habits fill in what a page did not say: the period box's last choice ("MinuteType") and the
    // overlaid product ("OverlayID") of a view made new, never of one a page restored with its chart layouts.
    LRESULT OnRestoreHabits();
    void OnSplitterMoved(int nID) override {}

    // The program-wide product and period of the last chart host closed (read by ShowInitialProduct).
    static int s_nLastClosedProduct;
    static int s_nLastClosedPeriod;

    // ---- members, in the order of construction ----
    CKLineScreen m_screen;
    CTitleWnd m_title;
    CVirtualBorderWnd m_titleBorder;
    CKLineWnd m_kline;
    CVirtualBorderWnd m_stripBorder;
    CZhiBiaoSwitchWnd m_tabStrip;
    CKLineTradeLines m_tradeLines;
    CKlineDrawLayer m_klineLayers[kPaneCount];
    CFenShiDrawLayer m_fenshiLayers[kPaneCount];
    CTickDrawLayer m_tickLayers[kPaneCount];
    CFenShiWnd m_fenshi;
    CTickWnd m_tick;
    CFullFenBiWnd m_fullTicks;
    CVirtualBorderWnd m_columnBorder;
    CTradeWnd m_column;
    CPriceWnd m_priceWnd;
    CMarketWnd m_marketWnd;
    CFenBiWnd m_columnTicks;
    CToolTipCtrl m_toolTip;
    // The drawing-tool palette, made hidden with the view; placed at the title bar's top right at its first show.
    CDlgDrawTool m_palette;
    bool m_bPalettePlaced = false;

    int m_nSection = 1; // chart slot 1-4
    int m_nColumnWidth = 0;
    int m_nChartKind = -1;
    int m_nPrevChartKind = -1;
    int m_nColumnFlag = 1;
    int m_nStripFlag = 1;
    int m_nTitleFlag = 1;
    int m_nListMode = 0;
    CString m_strListName;
    int m_nCodeId = 0;
    // The trader's product choices in this chart so far: the main view tells a choice made since it last gave the
    // chart a product from its own giving, even where both name one product.
    int m_nProductChoices = 0;
    BYTE m_cMarket[3] = {0, 0, 0};
    int m_bHasColumn = 0;
    int m_nSubscribed = 0; // the code whose quote subscription the view holds
    BOOL m_bBidLine = FALSE;
    BOOL m_bAskLine = FALSE;
    // The chart layouts of a record restored before the view had its window, applied when it gets one.
    std::vector<BYTE> m_pendingLayouts[kLayoutCount];
    // A page's record gave the view its K-line layout (period with its count, overlays) and its chart kind.
    bool m_bPageSaidChart = false;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // Shows the product with its market key (three zero bytes keep the current one) in the current chart kind.
    void ShowProduct(int nCodeId, const BYTE cMarket[3]);
    bool IsBuilt() const { return m_screen.GetSafeHwnd() != nullptr; }
    // The right column is on the screen (has-column flag) and shown (column-shown flag).
    bool ColumnShown() const { return m_bHasColumn && m_nColumnFlag; }
    // Activation, product and notifications of the right column's widgets (has-column flag only).
    void ActivateColumn();
    void SetColumnSymbol(int nCodeId);
    void NotifyColumn(WPARAM nCode, int nProduct);
    void ApplyTradeLineSwitch(int& overlayFlag, BOOL bOn);
    IMainView* GetMainView() const;
    // The chart widget of a kind 0, 1, 2 or 4; null for any other.
    CVirtualWnd* ChartOfKind(int nKind);
    void SetChartActive(int nKind, bool bActive);
    // The K-line chart on its live layer, the others whole.
    void InvalidateActiveChart();
    void ShowStrip(BOOL bShow);
    // Hands each chart the layout kept for it before the view had its window.
    void ApplyPendingLayouts();
    // The chart layout i (0 K-line, 1 time-share, 2 tick) as the state record keeps it.
    std::vector<BYTE> SaveChartLayout(int i);
    void RestoreChartLayout(int i, const BYTE* pData, int nLength);
    // 1944 / 1945: collapse or restore the main view's quote-list or tick-view pane.
    void TogglePane(bool bQuoteList);
    void CopyTimeZoneToEngine();
    // The hot keys' chart-kind targets: the kind of the active chart host, and its switch.
    static void InstallHotKeyTargets();

    // The time-share or tick chart of the current kind; null for the K-line chart and the full list.
    CIntradayChart* ActiveIntradayChart();
    // The context menu's entries of the time-share (menu 184) and the tick chart (menu 183).
    void FillTimeShareMenu(CMenu* pPopup);
    void FillTickMenu(CMenu* pPopup);
    // Shows nDays days of the time-share chart from the day dwDay (0: the current day).
    void RequestTimeShareDays(DWORD dwDay, int nDays);
    // 33244: a product from the chooser for this view, or every linked view.
    void ChooseProduct();
    // 32919: the reference-line dialog over the product's file of lines, written back on OK.
    void EditReferenceLines();
    // 33443: the active chart's cross-hair on or off.
    void ToggleCrossHair();

    // 32971 / 33479: the nearest in-cycle entry of the period list before or after the current one.
    void StepPeriod(bool bNext);
    // 32975 / 32976: the active pane's indicator steps through the sub-pane definitions by name.
    void StepIndicator(bool bAscending);
    void ToggleStrip();
    static bool FindMenuText(CMenu* pMenu, UINT nCommand, CString& text);

    BOOL m_bPaneMenuOpen = FALSE;
};
