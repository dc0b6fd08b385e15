#pragma once

// CDlgPingCang: the close-position dialog (dialog 1667), one member of the session controller. Built so far as the
// session controller uses it: its state, the position it shows, the closing order it submitted and the server's
// copies of that order and of the closing deal, loading one position, presenting itself, the close answer and
// the quote refresh. The grid, inputs and drawing of the dialog complete it.

#include <string>
#include <vector>

#include "platform/Dialog.h"
#include "session/TradeRecords.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/TicketQuote.h"

class CDlgPingCang : public CDialog {
public:
    static constexpr UINT IDD = 1667;

    CDlgPingCang();

    // Loads one position for a single close (flag 1, value 0.0 from the callers).
    void FillPositions(const ZEP4_CHICANG_INDENT& position, int nUnused, int nFlag, double dValue);
    // Centres the dialog when hidden, scrolls its rows home and shows it.
    void Present();
    void ShowScrolledHome(int nCmdShow);
    // The answer of a close request: the server's position (or none) and the result code.
    void OnCloseAnswer(const _st_Data2_Pos* pPosition, int nCode);
    void RefreshQuote(const TicketQuote& quote);
    // Empties the position rows.
    void ClearGrid();
    void UpdateLang();
    void ApplySkin();

    int m_nState = TICKET_STATE_INPUT;
    int m_nResult = 0;
    ZEP4_CHICANG_INDENT m_position; // the position shown
    ZEP4_DATA_ORDER m_order;        // the closing order; its seq is the request's client sequence
    ZEP4_DATA_DEAL m_deal;          // the server's closing deal
    TicketQuote m_quote;
    std::vector<CString> m_listRows; // position ids of the rows shown
    int m_nFirstRow = 0;
};
