#pragma once

// CDlgPingCang: the close-position dialog (dialog 1667), one member of the session controller, created hidden with
// it and kept until exit. Single mode closes one position at market, whole or in part; batch mode closes every
// selected position of one product and one side, one order each, sent at once. Three states as every trade window:
// input, submitting (the close registered with kind 5, sent by timer 304 once the order-sending delay has passed,
// at most 60 s from then: timer 111) and result (the answer or the time-out).
//
// The dialog keeps the client sequence of the single close it sent (HoldsRequest); the controller hands it every
// answer of that sequence, visible or not. A close is only sent with a price: without a quote of the product the
// submit is refused with "产品数据装载中..." and no automatic submit happens. Batch rows are keyed by position id
// and looked up in the store; a row whose close was sent is marked in flight and not collected again until the
// platform refuses it (it can then be sent again) or its position changes; the page says what the batch closed and
// what was refused.
//
// Sources: DlgPingCang.cpp (loading, quotes, checks, submit, timers, answers, states, closing actions),
// DlgPingCangBatch.cpp (the batch mode), DlgPingCangPaint.cpp (controls, layout, mouse, pages, language, skin).
// Interface thread only.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "session/TradeRecords.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/TicketQuote.h"
#include "tradectrl/TradeEdit2.h"
#include "ui/grid/GridCtrl2.h"
#include "ui/skin/BaseSkinDialog.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/SkinButton.h"

struct TradeProduct;
class CBullionTraderDlg;

// Messages of the dialog's controls.
constexpr UINT WM_CLOSEPOS_SUBMIT = WM_USER + 222;
constexpr UINT WM_CLOSEPOS_CANCEL = WM_USER + 223;
constexpr UINT WM_CLOSEPOS_BUY = WM_USER + 226;
constexpr UINT WM_CLOSEPOS_SELL = WM_USER + 227;
constexpr UINT WM_CLOSEPOS_STATUS = WM_USER + 228;
constexpr UINT WM_CLOSEPOS_SELL_SIDE = WM_USER + 326;
constexpr UINT WM_CLOSEPOS_BUY_SIDE = WM_USER + 327;
// A grid cell's edit ended: the figures the grid took (m_pendingEdits) are judged.
constexpr UINT WM_CLOSEPOS_CELL_EDITED = WM_USER + 2009;
// A key or a click went to the batch page: the totals follow the figure in a row's editor, and rows that changed
// while it was open are shown once the edit is over.
constexpr UINT WM_CLOSEPOS_BATCH_INPUT = WM_USER + 2011;

// Timers of the dialog.
constexpr UINT_PTR CLOSEPOS_TIMER_SEND = 304;
constexpr UINT_PTR CLOSEPOS_TIMER_TIMEOUT = 111;
constexpr UINT_PTR CLOSEPOS_TIMER_FOCUS = 112;
constexpr UINT_PTR CLOSEPOS_TIMER_REPEAT = 2000;

// The horizontal scroll bar's "to the left end" (the vertical bar's SB_TOP value).
constexpr UINT CLOSEPOS_SCROLL_LEFT = SB_TOP;

// Control ids.
constexpr UINT CLOSEPOS_ID_LOTS = 1338;
constexpr UINT CLOSEPOS_ID_RANGE = 1557;
constexpr UINT CLOSEPOS_ID_GRID = 1376;
constexpr UINT CLOSEPOS_ID_PRODUCT = 2101;
constexpr UINT CLOSEPOS_ID_BATCH_PRODUCT = 2102;

// Mouse codes of the drawn areas.
constexpr int CLOSEPOS_HIT_NONE = -1;
constexpr int CLOSEPOS_HIT_LINK = 11;
constexpr int CLOSEPOS_HIT_LOTS_UP = 101;
constexpr int CLOSEPOS_HIT_LOTS_DOWN = 102;
constexpr int CLOSEPOS_HIT_RANGE_UP = 103;
constexpr int CLOSEPOS_HIT_RANGE_DOWN = 104;

// The payload of WM_CLOSEPOS_CELL_EDITED.
struct CellEdit {
    int nRow = 0;
    int nCol = 0;
};

class CDlgPingCang : public IBaseSkinDialog {
public:
    static constexpr UINT IDD = 1667;
    static constexpr int kInitialWidth = 412;
    static constexpr int kWidth = 462;
    static constexpr int kHeight = 268;
    static constexpr int kBatchWidth = 718;
    static constexpr int kBatchHeight = 342;

    CDlgPingCang();
    ~CDlgPingCang() override;

    // ---- single close (DlgPingCang.cpp) -------------------------------------------------------------------------
    // Loads a position row (ignored while submitting). price seeds the quote of a product without a snapshot; the
    // closing side's current quote is preferred to it. With bNoAutoSubmit 0 and the trade setting CloseMode 1 or 2
    // the close is submitted at once, but only with a price.
    void FillPositions(const ZEP4_CHICANG_INDENT& row, int nUnused, int bNoAutoSubmit, double dPrice);
    // Centres the dialog when hidden, scrolls the grid home in batch mode, shows and raises it.
    void Present();
    void ShowScrolledHome(int nCmdShow);
    // The keys to the window's first input, now and 1 ms later (once the window is up): the lots box in single
    // mode; in batch mode the first row's lots cell (the grid's focus cell, chosen, so a typed digit opens its
    // editor over the figure), or the grid itself without rows. Never a control that is not shown.
    void FocusInputLater();
    void FocusInput();
    void LoadCaptionAndBand(const ZEP4_CHICANG_INDENT& row, const std::string& symbol);
    static CString PositionCaption(const CString& positionId);
    // OrderInfo.ini "Band" of a section: -1 for an empty or unusable section or a missing key.
    static int ReadBand(const std::string& section);
    void WriteBand(const std::string& section, const CString& value);
    void SaveBand();
    // Every snapshot the controller pushes, of any product; one with a non-finite or negative price is dropped.
    void RefreshQuote(const TicketQuote& quote);
    void CalcProfit();
    // The lots box's figure as a close of the loaded position would take it: false (and 0) when the window would
    // refuse it (no number of two decimals, off the lot step) or the position holds fewer lots.
    bool TakenLots(double& dLots);
    void ReloadProduct();
    void StepLots(BOOL bUp);
    void StepRange(BOOL bUp);
    // The checks of a submit: lot step (single mode), then the range against the account's range.
    bool Validate(bool bShowMessages);
    bool CheckLotStep(const std::string& symbol, double dLots, bool bShowMessages);
    // The one decision to send, whatever asked for it (Enter, 确定 released or its Space, the automatic close, a
    // message): reads what the window shows, judges every figure, and sends exactly that or refuses and sends
    // nothing. While a refusal of the window shows it does nothing at all. On a result page it leaves the page.
    void OnSubmit();
    // The answer of the held close: the position record of a position event (or none) and the result.
    void OnCloseAnswer(const _st_Data2_Pos* pPosition, int nResult);
    // The deal of the held close: its volume becomes the lots of the answered position.
    void OnCloseDeal(const ZEP4_DATA_DEAL& deal);
    void SetState(int nState);
    // The buttons' words of the state, in the interface's language.
    void ShowStateCaptions();
    void ShowControlsForState();
    void UpdateLang();
    void ApplySkin();

    // True when the sequence is that of the single close sent last.
    bool HoldsRequest(std::uint32_t nSequence) const { return nSequence != 0 && nSequence == m_order.seq; }
    // The account's slippage range of the row's product (1000 for other account types, 0 with CloseMode on and the
    // close-option switch off).
    unsigned AccountRange() const;
    // The upper bound of the range input: the account's range of the product (1 when 0), 500 without a symbol.
    unsigned RangeMaximum() const;
    // The closing price of the side in m_quote: bid for a buy, ask for a sell.
    double ClosingPrice() const { return m_bBuySide ? m_quote.dSell : m_quote.dBuy; }
    // The prices a close may fill at: the account's range (AccountRange) around the closing price; false when the
    // range is 0 and any price is taken.
    bool CloseBand(double& dLow, double& dHigh) const;
    // The price band line of both pages: "价格区间(low - high)", or "价格区间(不限)" for a range of 0.
    CString PriceBandLine() const;

    // ---- batch close (DlgPingCangBatch.cpp) ---------------------------------------------------------------------
    void OpenBatchClose(const std::string& code, BOOL bBuySide);
    void ClearGrid();
    // The rows: one per open position of the batch product and side, in position-id order.
    void RebuildBatchRows();
    void OnBatchProductChange();
    void OnBatchSide(BOOL bBuy);
    void OnGridClick(int nRow, int nCol, bool bDouble);
    // Judges the figure the grid took into a row's lots: kept (true), or refused in a box with the row's lots put
    // back and the keys on them (false; also false when the row's position has gone).
    bool OnCellEdited(int nRow, int nCol);
    // The edits the grid ended and whose figures wait to be judged, in order; false when one was refused.
    bool TakePendingEdits();
    // The refusal of lots typed into a row of the position (empty when taken, with the value).
    CString RowLotsRefusal(const ZEP4_CHICANG_INDENT& position, const CString& typed, double& dLots);
    // The refusal shown with the keys on the row's lots, chosen, so the figure typed next replaces them.
    void RefuseRowLots(int nRow, const CString& refusal);
    // The row's lots cell opens its editor on a click, F2 or a typed digit, with step arrows.
    void EnableLotsEdit(int nRow, const ZEP4_CHICANG_INDENT& position);
    // The grid's cell that has the keys, remembered over a rebuild of the rows.
    struct KeysCell {
        int nRow = -1; // none
        int nCol = -1;
        std::uint32_t nPosition = 0;
        bool bSelected = false;
    };
    KeysCell KeysCellBeforeRebuild() const;
    void GiveKeysCellBack(const KeysCell& keys);
    // The keys to the first row's lots cell (chosen as the grid's focus cell), or to the grid without rows.
    void FocusBatchLots();
    // After a side or product switch: the keys to the rows' keys cell when there is a row.
    void GiveKeysToRowsAfterSwitch();
    void UpdateBatchBand();
    void UpdateBatchTotals();
    void UpdateHeaderState();
    // The batch's part of OnSubmit: the edit in progress taken, the rows shown anew when they changed under it
    // (false: nothing is sent), every chosen row's figure as the grid shows it judged against its row.
    bool BatchFiguresShown(std::map<CString, double>& figures);
    // The chosen rows' lots as shown and judged (position id and lots); false, with the refusal shown and the keys on
    // the refused row's lots, when one is refused.
    bool ChosenRowFigures(std::map<CString, double>& figures);
    // Sends one close per row of the figures (position id, lots) that is not in flight, at the price.
    enum class BatchSend { Sent, NoneChosen, AllInFlight };
    BatchSend SendBatchClose(double dPrice, unsigned nRange, const std::map<CString, double>& figures);
    // The platform's answer to a batch close the controller registered (the sequence is looked up among the rows
    // in flight): a refusal takes the row's mark off, so it can be sent again, and is told on the page.
    void OnBatchCloseAnswer(std::uint32_t nSequence, int nResult);
    // The line of the batch page that tells what the batch closed and what the platform refused (empty: nothing).
    CString BatchOutcomeText() const;
    static constexpr RECT kBatchOutcomeBox{20, 211, 388, 281};
    // The outcome wrapped in its box, every row named; when it is taller than the box it scrolls with the wheel
    // (m_nOutcomeScroll pixels from its top) and a bar at the box's right shows where the view is.
    void DrawBatchOutcome(CDC* pDC, COLORREF ink);
    int m_nOutcomeScroll = 0;
    int m_nOutcomeHeight = 0; // the wrapped outcome's height at the last paint
    // The position of a grid row (by the id kept as item data), null when the store no longer holds it.
    ZEP4_CHICANG_INDENT* PositionOfRow(int nRow) const;
    BOOL IsRowSelected(int nRow) const;
    // A position of the store changed: rows of the batch product are rebuilt.
    void OnPositionsChanged();
    // In batch input, when the store's products are not those the product boxes list (the window opened before they
    // came): the boxes, the product's rows, totals and band are filled anew; true then.
    bool RefillBatchProductsWhenStale();
    // The batch product's open positions of the batch side, by position id.
    std::map<std::uint32_t, const ZEP4_CHICANG_INDENT*> BatchPositions() const;
    // The product boxes: every product by its name in the interface's language, the batch product chosen.
    void FillProductBoxes();

    int m_nState = TICKET_STATE_INPUT;
    BOOL m_bBatch = FALSE;
    BOOL m_bSuccess = TRUE;
    int m_nResult = 0;
    ZEP4_CHICANG_INDENT m_row; // the position loaded for a single close
    double m_dPosLots = 0;
    double m_dMinLots = 0.05;
    double m_dLotStep = 0.1;
    int m_nDigits = 2;
    double m_dPointSize = 0.01;
    std::uint32_t m_nContract = 0;
    std::uint32_t m_nSymbolId = 0;
    int m_nSubscribedCode = 0;
    unsigned m_nRangeMaximum = 500;
    TicketQuote m_quote;
    std::map<std::string, TicketQuote> m_quotes;
    std::map<std::string, TicketQuote> m_prevQuotes;
    BOOL m_bPriceMoved = FALSE;
    BOOL m_bPriceUp = FALSE;
    double m_dProfit = 0;
    bool m_bProfitShown = false; // false while the lots box holds a figure the window would refuse
    double m_dCloseLots = 0;
    ZEP4_DATA_ORDER m_order; // the single close built last; its seq is the held request
    BOOL m_bSendPending = FALSE;
    std::int64_t m_submitStart = 0; // 100-ns ticks
    _st_Data2_Pos m_pos;            // the position of the last successful answer
    ZEP4_DATA_DEAL m_deal;          // the deal of the last close
    ZEP4_DATA_ORDER m_targetOrder;  // the server's copy of the held close order
    _st_Data2_Pos m_targetPos;
    BOOL m_bBuySide = TRUE;

    // Batch mode.
    std::string m_strBatchCode;
    std::vector<std::string> m_batchCodes; // the trade codes of the product boxes' entries, in their order
    int m_nSelected = 0;
    double m_dBatchProfit = 0;
    bool m_bBatchTotalsShown = true; // false while a row's editor holds a figure the row would refuse
    double m_dBandLow = 0;
    double m_dBandHigh = 0;
    // The box of the batch page's price band line: as wide as the page left of the grid, so the band shows whole in
    // every language.
    static constexpr RECT kBatchBandBox{20, 119, 388, 139};
    std::map<CString, double> m_rowLots; // lots entered per row, by position id
    // Edits ended whose figures wait to be judged (WM_CLOSEPOS_CELL_EDITED or the next send): the rows stay as they
    // are until then, so each figure goes to the row it was typed in.
    std::vector<CellEdit> m_pendingEdits;
    bool EditPending() const { return !m_pendingEdits.empty(); }
    // The press (a key or a click) under way began while an edit was open under which the rows changed: it sends
    // nothing, though its edit's end shows the rows anew before its release asks for the send.
    bool m_bPressOnChangedRows = false;
    // A refusal of the window shows: nothing the window gets meanwhile (a button's release, a key, a message) sends.
    bool m_bRefusing = false;
    // The refusal box over the window; the figure goes back to the box (GiveFigureBack) once it is closed.
    void Refuse(const CString& text, CWnd* pBox);
    // Drops the sends posted while a box of the window showed (a button's release that landed on it).
    void DropSendsAskedMeanwhile();
    bool m_bRebuildAfterEdit = false; // a rebuild was put off while a row's lots were being typed
    // The rows the store holds differ from those shown while a row's lots were typed (a pending order filled, a stop
    // closed a row): the Enter that ends the edit shows them and sends nothing.
    bool m_bRowsChangedUnderEdit = false;
    std::map<std::uint32_t, double> m_shownRows; // the rows as last built: position id and lots held
    // A batch close sent and not yet settled: its client sequence and what it closes.
    struct SentClose {
        std::uint32_t nSequence = 0;
        double dLots = 0;
    };
    std::map<CString, SentClose> m_sentRows; // rows in flight, by position id
    // What the batch sent since the page opened: the positions it closed (id and lots), and the refusals with the
    // platform's reason, in the order they came.
    std::vector<std::pair<CString, double>> m_batchClosed;
    std::vector<std::pair<CString, CString>> m_batchRefused;

    // Controls.
    CPngButtonEx m_buttonSubmit;
    CPngButtonEx m_buttonCancel;
    CPngButtonEx m_buttonStatus;
    CTradeEdit2 m_editLots;
    CTradeEdit2 m_editRange;
    CMySkinRadioButton m_radioBuy;
    CMySkinRadioButton m_radioSell;
    CMySkinRadioButton m_radioBuyPositions;
    CMySkinRadioButton m_radioSellPositions;
    CComboBox m_comboProduct;
    CComboBox m_comboBatchProduct;
    CtrlDll::CGridCtrl2 m_grid;
    CImageList m_gridChecks;
    CToolTipCtrl m_tooltip;

    int m_nHotCode = CLOSEPOS_HIT_NONE;
    int m_nPressedCode = CLOSEPOS_HIT_NONE;
    CRect m_rcHit[4];                            // lots up, lots down, range up, range down
    CRect m_rcLink;                              // the result page's close link
    CRect m_rcBatchSellPrice, m_rcBatchBuyPrice; // the batch page's quote row, as measured (PlaceBatchQuoteRow)
    CRect m_rcAreas[2];                          // the two top-left areas

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void StartSubmitting();
    void OnSendTimer();
    void OnTimeout();
    void OnCancelButton();
    void LeaveResult();
    void UpdatePriceMove(const std::string& code);
    void RequestAllOrders();
    void LayoutControls();
    // Shrinks the batch grid's columns in proportion when together they are wider than the grid.
    void FitGridColumns();
    int HitTest(CPoint point) const;
    void DrawInputPage(CDC* pDC, int nTop);
    void DrawQuoteRow(CDC* pDC, int nTop);
    void PlaceBatchQuoteRow();
    CString QuotePriceText(double dPrice) const;
    void DrawSuccessPage(CDC* pDC);
    void DrawFailurePage(CDC* pDC, const CRect& rc);
    void DrawBatchPage(CDC* pDC, const CRect& rc);
    void DrawText16(CDC* pDC, const CString& text, const CRect& rc, COLORREF clr, UINT nFormat = 0);
    const TradeProduct* Product() const;
    std::string TradeCode() const;
    static CBullionTraderDlg* Controller();
    // The session controller's copy of the trade-list pane's quick-close switch (on without a controller).
    static bool CloseOptionOn();

    CFont m_fontBold;
    CFont m_fontSide; // the words of the buy and sell radios
    std::string m_strLastRowId; // id text and symbol of the previous load, for the default range
    std::string m_strLastRowSymbol;
    int m_nLastRangeShown = 100;
};
