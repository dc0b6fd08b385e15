#pragma once

// CDlgOdd: the order ticket (dialog 1657), one member of the session controller. Built so far as the session
// controller's entry functions and appliers use it: its state, the order it submitted and the order the server
// reported for it, how it is prepared for a new order or a modification, the answers it is given and the quote
// and margin refreshes. The ticket's inputs, drawing and submission complete it.

#include <cstdint>
#include <string>

#include "platform/Dialog.h"
#include "session/TradeRecords.h"
#include "trade/tickets/TicketQuote.h"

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

class CDlgOdd : public CDialog {
public:
    static constexpr UINT IDD = 1657;

    CDlgOdd();

    // Prepares the ticket for a new order of the request's product and side.
    void AddProductComboBox(const OrderTicketParam& param, int nUnused1, int nUnused2);
    // Prepares the ticket to modify a pending order (kind: the dragged line, -1 none).
    void FillFromOrder(const ZEP4_DATA_ORDER& order, int nKind);
    // Starts the deferred re-show of a ticket just opened.
    void CloseLater();
    // The answer to a market order: the opened holding (or none) and the result code.
    void OnMarketOrderAnswer(const ZEP4_CHICANG_INDENT* pHolding, int nCode);
    // The answer to a pending order or a modification: the server's order (or none), the result code, a flag set
    // for a modification.
    void OnPendingOrderAnswer(const ZEP4_DATA_ORDER* pOrder, int nCode, int nFlag);
    // Recomputes the margin the ticket's lots need.
    void UpdateMarginEstimate();
    // A price push; other products' quotes are ignored.
    void RefreshQuote(const TicketQuote& quote);
    void UpdateLang();
    void ApplySkin();

    int m_nState = TICKET_STATE_INPUT;
    int m_nOrderType = 0; // 0 market, 1 pending
    BOOL m_bModify = FALSE;
    int m_nDirection = 0; // 1 buy, 0 sell
    int m_nResult = 0;
    BOOL m_bSuccess = TRUE;
    BOOL m_bSubmitBusy = FALSE; // a submit is in progress
    ZEP4_DATA_ORDER m_order;    // the order of the last submit; its seq is the request's client sequence
    ZEP4_DATA_ORDER m_modOrder; // the order being modified, or the order the server reported for the request
    TicketQuote m_quote;
    OrderTicketParam m_param;
    std::string m_strSymbol;
    int m_nDigits = 0;
    double m_dMarginEstimate = 0;

protected:
    void OnTimer(UINT_PTR nIDEvent) override;
};
