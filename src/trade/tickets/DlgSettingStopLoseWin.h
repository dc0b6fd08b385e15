#pragma once

// CDlgSettingStopLoseWin: the stop-loss/take-profit dialog (dialog 466), one member of the session controller.
// Built so far as the session controller uses it: its state, the position it shows and the line kind it was
// opened for, loading and showing, the answer of a stop-level request, hiding when its position closes, and the
// quote refresh. Its inputs, ranges and drawing complete it.

#include "platform/Dialog.h"
#include "session/TradeRecords.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/TicketQuote.h"

class CDlgSettingStopLoseWin : public CDialog {
public:
    static constexpr UINT IDD = 466;

    CDlgSettingStopLoseWin();

    // kind: 1 the stop-loss line, 2 the take-profit line, others the position.
    void LoadPosition(const ZEP4_CHICANG_INDENT& position, int nKind);
    // -1 fills both levels from the position.
    void ShowDialog(int nKind);
    void OnSetAnswer(const _st_Data2_Pos* pPosition, int nCode);
    // Hides the dialog when the update closes the position it shows.
    void OnPositionUpdate(const _st_Data2_Pos& position);
    void RefreshQuote(const TicketQuote& quote);
    void UpdateLang();
    void ApplySkin();

    int m_nState = TICKET_STATE_INPUT;
    int m_nResult = 0;
    int m_nKind = -1;
    ZEP4_CHICANG_INDENT m_position;
    TicketQuote m_quote;
};
