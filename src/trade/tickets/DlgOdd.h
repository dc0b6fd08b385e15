#pragma once

// CDlgOdd: the order ticket (dialog 1657), one member of the session controller, created hidden with it and
// shown for a new market or pending order or for the modification of a pending order. Three states: input,
// submitting (the order registered, sent by timer 204 once the order-sending delay has passed, at most 60 s) and
// result (the answer the controller hands it, or the time-out).
//
// The ticket keeps the client sequence and kind (1 market, 3 pending, 4 modification) of the request it sent
// until it sends another; the controller hands it every answer of that sequence, visible or not, and the ticket
// routes the answer by the kept kind (OnHeldRequestAnswer, OnHeldOrderEvent, OnHeldPositionEvent).
//
// Sources: DlgOdd.cpp (opening, states, buttons, messages), DlgOddInputs.cpp (remembered inputs, quotes, input
// editing), DlgOddSubmit.cpp (checks, the order, sending, answers), DlgOddPaint.cpp (window, layout, panels,
// skin). Interface thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/Controls.h"
#include "platform/Gdi.h"
#include "session/SymbolRecords.h"
#include "session/TradeRecords.h"
#include "trade/tickets/OrderInfoFile.h"
#include "trade/tickets/OrderTargetInfo.h"
#include "trade/tickets/TicketQuote.h"
#include "tradectrl/TradeComboboxEx.h"
#include "tradectrl/TradeEdit2.h"
#include "ui/skin/BaseSkinDialog.h"
#include "ui/skin/PngButtonEx.h"
#include "ui/skin/SkinButton.h"

struct TradeProduct;
class CBullionTraderDlg;

// The open request of the ticket.
struct OrderTicketParam {
    std::string strQuoteCode;
    std::string strSymbol;
    double dLots = 0;
    std::uint8_t cPending = 0; // non-zero: open in pending mode
    std::int32_t nSide = 0;    // 1 buy, 2 sell, 0 none
    std::int32_t nOrderKind = 0;
    double dPrice = 0;
    std::uint32_t nProductId = 0; // packed quote code of the product
};

// States of the ticket, the close-position dialog and the stop-loss/take-profit dialog.
constexpr int TICKET_STATE_INPUT = 0;
constexpr int TICKET_STATE_SUBMITTING = 1;
constexpr int TICKET_STATE_RESULT = 2;

// Results besides the server's codes.
constexpr int TICKET_RESULT_TIMEOUT = -2;

// Messages of the ticket's controls.
constexpr UINT WM_TICKET_SUBMIT = WM_USER + 111;
constexpr UINT WM_TICKET_CANCEL = WM_USER + 112;
constexpr UINT WM_TICKET_BUY = WM_USER + 221;
constexpr UINT WM_TICKET_SELL = WM_USER + 222;
constexpr UINT WM_TICKET_STOPLOSS = WM_USER + 223;
constexpr UINT WM_TICKET_TAKEPROFIT = WM_USER + 224;
constexpr UINT WM_TICKET_POINTS = WM_USER + 225;
constexpr UINT WM_TICKET_MORE = WM_USER + 226;
constexpr UINT WM_TICKET_KIND_BUYSTOP = WM_USER + 227;
constexpr UINT WM_TICKET_KIND_SELLSTOP = WM_USER + 228;
constexpr UINT WM_TICKET_KIND_BUYLIMIT = WM_USER + 229;
constexpr UINT WM_TICKET_KIND_SELLLIMIT = WM_USER + 230;
constexpr UINT WM_TICKET_STATUS = WM_USER + 501;
constexpr UINT WM_TICKET_LOGIN = WM_USER + 502;
constexpr UINT WM_TICKET_PRESET1 = WM_USER + 601; // to +605

// Timers of the ticket.
constexpr UINT_PTR TICKET_TIMER_SEND = 204;
constexpr UINT_PTR TICKET_TIMER_TIMEOUT = 100;
constexpr UINT_PTR TICKET_TIMER_FOCUS = 101;
constexpr UINT_PTR TICKET_TIMER_REPEAT = 2000;
constexpr UINT_PTR TICKET_TIMER_LOTS_HELD = 8010;

class CDlgOdd : public IBaseSkinDialog {
public:
    static constexpr UINT IDD = 1657;
    static constexpr int kWidth = 462;
    static constexpr int kHeight = 300;
    static constexpr int kExpandedHeight = 455;

    CDlgOdd();
    ~CDlgOdd() override;

    // ---- opening (DlgOdd.cpp) ---------------------------------------------------------------------------------
    // Prepares the ticket for a new order of the request's product and side; FALSE (nothing changed) while
    // submitting or for a product the store does not know.
    BOOL AddProductComboBox(const OrderTicketParam& param, int nUnused1 = 0, int nUnused2 = 0);
    // Prepares the ticket to modify a stored pending order: mode -1 as stored, 4, 5 or 6 with the dragged price,
    // stop-loss or take-profit in the copy; m_modOrder is the stored order, the dragged value goes to its input.
    void FillFromOrder(const ZEP4_DATA_ORDER& order, int nMode);
    // Resets the product-dependent inputs after another product was picked.
    void ResetForProduct(const std::string& symbol);
    // Gives the price input (the lots input of a market order, whose price input is hidden) the focus now and once
    // more 1 ms later.
    void FocusPriceLater();
    // The focus to the first input in view with its whole text selected; with bOnlyWhenAway (timer 101) only when
    // the focus has gone elsewhere, so that what the trader typed or selected since stays.
    void FocusFirstInput(bool bOnlyWhenAway = false);
    // The action buttons for the state, the answer and the session.
    void SetActionButtons();
    // Shows, hides and enables the controls for the state, the mode and the height.
    void ShowControlsForState();
    // Leaves the ticket: state input, hidden, the modified order's number cleared.
    void CloseTicket();

    // ---- remembered inputs and quotes (DlgOddInputs.cpp) ------------------------------------------------------
    void LoadOrderInfo(const std::string& symbol, OrderInfoRecord* pRecord);
    void SaveOrderInfo(const std::string& symbol, const OrderInfoRecord* pRecord);
    void RememberInputs();
    void ApplyRememberedInputs(BOOL bMarket, BOOL bSetLots);
    // The remembered points mode of the page (nPips, nConPips): stops typed as point counts or as prices.
    void ApplyRememberedPointsMode(BOOL bMarket);
    void FillLotPresets();
    // A pushed snapshot of any product; one with a non-finite or negative price is dropped.
    void RefreshQuote(const TicketQuote& quote);
    // The margin estimate is shown nowhere: a position event only repaints.
    void UpdateMarginEstimate();

    // ---- input editing (DlgOddInputs.cpp) ---------------------------------------------------------------------
    void ApplyProduct(const TradeProduct& product);
    void SelectProductByName(const std::string& symbol);
    void RebuildProductList();
    BOOL AddProductToList(const TradeProduct& product);
    void OnProductSelChange();
    void OnPendingKindChange();
    void SetDefaultPendingPrice();
    // The default pending price again from the latest quote, unless the trader typed or stepped the price.
    void FollowDefaultPendingPrice();
    void FillDefaultSlTp(BOOL bStopLoss, BOOL bTakeProfit);
    void UpdateDeviationBand();
    void UpdateSlTpHints();
    void EstimateSlTpProfit();
    void StepPrice(BOOL bUp);
    void StepLots(BOOL bUp);
    void StepStopLoss(BOOL bUp);
    void StepTakeProfit(BOOL bUp);
    // One step of a stop input; an input without a level (the not-set text) is armed with its default level instead.
    void StepStopLevel(BOOL bStopLoss, BOOL bUp);
    void PointsToPriceTexts();
    void PriceToPointsTexts();
    void ConfigureSlTpInputs();
    void ConfigurePriceInput();
    // The stop-loss (or take-profit) switch follows its input: on while it holds a level, off otherwise.
    void ArmFromInput(BOOL bStopLoss);
    void OnDataChanged(WPARAM nCode, LPARAM lParam);
    // The reference price of the stop-loss and take-profit: the quote price the position will close at (market: the
    // sell price for a buy, the buy price for a sell), or the typed pending price, as the platform checks them.
    double SlTpReference() const;
    // The number an input holds, read whole (ReadTypedNumber); 0 when its text is no number.
    static double InputNumber(const CTradeEdit2& edit);
    // Whether the inputs that go into the order (the pending price, the lots) each hold one number of their form;
    // the first that does not is named in a message.
    bool CheckNumberInputs();

    // ---- submit and answers (DlgOddSubmit.cpp) ----------------------------------------------------------------
    void OnSubmitOrder();
    bool PreSubmitChecks();
    bool ValidateLots(bool bShowMessage);
    // False when the product is disabled (the ticket closes) or its rules are not loaded (refused).
    bool CheckProductTradable();
    // True when the value lies OUTSIDE the allowed band of the kind; the message gets the band text.
    bool CheckSlTpRange(CString* pMessage, int nKind, double dReference, double dValue);
    bool IsOutOfAllowedRange(double dValue, double dReference, int nKind);
    // The answers, by the kind of the request the ticket holds.
    void OnMarketOrderAnswer(const ZEP4_CHICANG_INDENT* pRow, int nResult);
    void OnPendingOrderAnswer(const ZEP4_DATA_ORDER* pOrder, int nResult, BOOL bModify);
    // True when the sequence is that of the request the ticket holds: the one it sent last, until the ticket leaves
    // its result state or is opened again (ReleaseHeldRequest).
    bool HoldsRequest(std::uint32_t nSequence) const { return nSequence != 0 && nSequence == m_order.seq; }
    // True when the position is the one the held market order opened.
    bool HoldsPosition(std::uint32_t nPositionId) const {
        return m_order.seq != 0 && HeldKind() == 1 && nPositionId != 0 && m_modOrder.pos == nPositionId;
    }
    // Lets the held request go: its late answers reach no window.
    void ReleaseHeldRequest();
    // The kind of the held request: 1 market order, 3 new pending order, 4 modification (it carries the id).
    int HeldKind() const { return m_order.type == 1 ? 1 : (m_order.id != 0 ? 4 : 3); }
    // The simple response of the held request (any order of arrival).
    void OnHeldRequestAnswer(int nResult);
    // An order event (0x1701 or 0x1702) of the held request.
    void OnHeldOrderEvent(const ZEP4_DATA_ORDER& order);
    // A new position of the held market order.
    void OnHeldPositionEvent(const ZEP4_CHICANG_INDENT& row);
    // The result state is left through the submit button.
    void LeaveResultState();

    // ---- window (DlgOddPaint.cpp) -----------------------------------------------------------------------------
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void UpdateLang();
    void ApplySkin();
    void UpdateSubmitImage();
    void LayoutControls();
    int HitTest(CPoint point) const;
    // The limit (0) and stop (1) boxes of the pending-kind row.
    CRect m_rcHitForTest(int nBox) const { return m_rcRows[nBox & 1]; }

    int m_nState = TICKET_STATE_INPUT;
    int m_nOrderType = 0; // 0 market, 1 pending
    BOOL m_bModify = FALSE;
    int m_nDirection = 0; // 1 buy, 0 sell
    int m_nPendingKind = 0;
    int m_nResult = 0;
    BOOL m_bSuccess = TRUE;
    BOOL m_bSubmitBusy = FALSE; // kept for the controller's busy rule: equals a submitting state
    ZEP4_DATA_ORDER m_order;    // the order of the last submit
    ZEP4_DATA_ORDER m_modOrder; // the order being modified, or the order the server reported for the request
    BOOL m_bSendPending = FALSE;
    std::int64_t m_submitStart = 0; // 100-ns ticks
    TicketQuote m_quote;
    OrderTicketParam m_param;
    std::string m_strSymbol;
    int m_nDigits = 2;
    CString m_strNotSet;
    OrderTargetInfo m_targetInfo;
    OrderInfoRecord m_orderInfo;
    unsigned m_nMaxRange = 1;
    BOOL m_bSlTpByPoints = FALSE;
    BOOL m_bExpanded = FALSE;
    double m_dMarginEstimate = 0;

    bool m_bHeldAnswered = false; // the held request's answer with a record was applied

    // Product values.
    std::uint32_t m_nPipsRatio = 1;
    double m_dMinLots = 0.01;
    double m_dMaxLots = 0;
    double m_dLotStep = 1.0;
    double m_dMinStopDist = 0; // StopLevel / pips ratio
    double m_dMaxStopDist = 0;
    std::uint32_t m_nContract = 1;
    double m_dPipValue = 1.0;
    double m_dPointSize = 1.0;
    int m_nOrderKind = 1; // the type of an order being modified
    float m_fLotPresets[5] = {};
    int m_nLotPresetCount = 0;
    int m_nSubscribedCode = 0; // market-data code of the product whose quotes the ticket subscribed, 0 none
    std::map<std::string, TicketQuote> m_mapQuotes;     // latest snapshot per code
    std::map<std::string, TicketQuote> m_mapPrevQuotes; // the one before
    BOOL m_bPriceMoved = FALSE;
    BOOL m_bPriceRose = FALSE;
    int m_nValidity = 1;
    CString m_strKeptPendingPrice; // the pending price typed or stepped, while the market page is shown; empty: none
    BOOL m_bPendingPriceTyped = FALSE; // the pending price box holds what the trader typed or stepped, not the default

    // Derived texts.
    CString m_strDeviationBand;
    CString m_strStopLossHint;
    CString m_strTakeProfitHint;
    double m_dStopLossProfit = 0;
    double m_dTakeProfitProfit = 0;
    CString m_strStopLossProfit = u"---";
    CString m_strTakeProfitProfit = u"---";

    // Controls.
    CTradeEdit2 m_editPrice;
    CTradeEdit2 m_editLots;
    CTradeEdit2 m_editStopLoss;
    CTradeEdit2 m_editTakeProfit;
    CPngButtonEx m_buttonSubmit;
    CPngButtonEx m_buttonCancel;
    CPngButtonEx m_buttonStatus;
    CPngButtonEx m_buttonLogin;
    CPngButtonEx m_buttonLotPreset[5];
    CPngButtonEx m_buttonMore;
    CTradeComboboxEx m_comboProduct;
    CTradeComboboxEx m_comboValidity;
    CMySkinCheckBox m_chkStopLoss;
    CMySkinCheckBox m_chkTakeProfit;
    CMySkinCheckBox m_chkPoints;
    CMySkinRadioButton m_radioBuy;     // 2202
    CMySkinRadioButton m_radioSell;    // 2201
    CMySkinRadioButton m_radioKind[4]; // kinds 0..3: 2206, 2205, 2204, 2203
    int m_nCancelTag = 0;              // 100: the cancel button carries the deposit caption
    // The account-centre action the deposit caption runs; unset, TradeModule::DoAccountCenterMenu runs.
    std::function<void(const CString&)> m_fnAccountCenterMenu;
    int m_nHotCode = -1;
    int m_nPressedCode = -1;
    CToolTipCtrl m_toolTip; // one tool over the left of the body (text 31018)
    static constexpr UINT_PTR kToolId = 1;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    LRESULT OnNcHitTest(CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    // The hand over the header tabs while a new order is typed.
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    void OnCancel() override;
    void OnOK() override;
    // Draws an out-of-band pending price, stop-loss or take-profit in red while it is typed.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) override;

private:
    // Whether a stop-loss or take-profit input holds a level (ReadStopInput).
    bool HoldsLevel(const CTradeEdit2& edit) const;
    // Enters the submitting state with the built order and its kind.
    void EnterSubmitting(const ZEP4_DATA_ORDER& order, int nKind);
    void OnSendTimer();
    void OnTimeout();
    void OnCancelButton();
    void OnStatusButton();
    // Enter on the result page: the page's closing button, or 返回 after a refusal.
    void OnResultEnter();
    void ShowLoginWindow();
    // Stop-loss and take-profit of the order being built, by the switches and the mode.
    void FillOrderLevels(ZEP4_DATA_ORDER& order, const ZEP4_DATA_SYMBOL* pSymbol);
    // The order, position and deal lists asked again (after a time-out the outcome of the request is open).
    void RequestAllTradeLists();
    void SwitchMode(int nOrderType);
    void OnSlTpSwitch(BOOL bStopLoss);
    void OnPointsSwitch();
    void OnMoreLess();
    void OnLotPreset(int nIndex);
    void OnKindRadio(int nKind);
    void OnSideRadio(BOOL bBuy);
    void AfterSideChange();
    void DrawPanels(CDC* pDC);
    void DrawFailurePanel(CDC* pDC, const CRect& rc);
    void DrawInputPanel(CDC* pDC, const CRect& rc);
    void DrawResultPanel(CDC* pDC, const CRect& rc);
    void DrawTabs(CDC* pDC, const CRect& tab);
    void DrawDirectionRow(CDC* pDC);
    void DrawTicketText(CDC* pDC, const CString& text, const CRect& rc, COLORREF clr, int nFont, BOOL bCenter);
    const TradeProduct* CurrentProduct() const;
    // The session controller the ticket belongs to (the module's), null before one exists.
    static CBullionTraderDlg* Controller();

    CFont m_fonts[7];
    CBitmap m_bmpChecks; // the skin's check marks, unchecked and checked
    CRect m_rcHit[20];
    CRect m_rcRows[12];
};
