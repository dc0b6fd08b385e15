#pragma once

// CDlgFlashTradeShow: the one-click order pop-up (dialog 504), one member of the session controller. Built so far
// as the session controller uses it: the order it works on, taking an order for submission (client sequence,
// request kind 2, the trading module's delay, then the session library) and the answer. Its animation and drawing
// complete it.

#include "platform/Dialog.h"
#include "session/TradeRecords.h"

class CQdConSession;

class CDlgFlashTradeShow : public CDialog {
public:
    static constexpr UINT IDD = 504;

    CDlgFlashTradeShow();

    // Takes the next client sequence, registers it as a one-click order, shows itself and submits after the
    // trading module's delay. Non-zero when the order was taken.
    BOOL ShowAndSubmit(const ZEP4_DATA_ORDER& order);
    // The answer: the server's record (or none) and the result code (-2 the time-out).
    void OnOrderAnswer(const void* pRecord, int nCode);
    void UpdateLang();
    void ApplySkin();

    ZEP4_DATA_ORDER m_order; // the order worked on; id and seq identify its answers
    int m_nResult = 0;
    BOOL m_bAnswered = FALSE;
    BOOL m_bSendPending = FALSE;   // taken, waiting for the delay
    CQdConSession* m_pSession = nullptr; // the session controller's session; null: nothing is sent

protected:
    void OnTimer(UINT_PTR nIDEvent) override;
    void Submit();
};
