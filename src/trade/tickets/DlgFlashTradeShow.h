#pragma once

// CDlgFlashTradeShow: the one-click order pop-up (dialog 504), one member of the session controller, created hidden
// with it. Every one-click market order goes through it: it takes the order the controller built (client sequence,
// request kind 2), shows the submitting view with an animated button, hands the order to the session library on the
// first 300 ms tick at or after the order-sending delay (timer 204) and shows the outcome: the opened position, the
// server's reason or, after 60 s (timer 100), the time-out notice in a taller window.
//
// Busy runs from a taken order to its answer or time-out. While busy another order is refused (0, the pop-up is
// shown and raised, nothing is sent) whether the pop-up is visible or not, and Esc and the close box do nothing;
// the controller hands the pop-up every answer of the request it holds. Interface thread only.

#include <cstdint>

#include "platform/Gdi.h"
#include "session/TradeRecords.h"
#include "trade/tickets/OrderTargetInfo.h"
#include "ui/skin/BaseSkinDialog.h"
#include "ui/skin/PngButtonEx.h"

class CQdConSession;

constexpr UINT WM_FLASH_BUTTON = WM_USER + 111;
constexpr UINT_PTR FLASH_TIMER_SEND = 204;
constexpr UINT_PTR FLASH_TIMER_TIMEOUT = 100;

class CDlgFlashTradeShow : public IBaseSkinDialog {
public:
    static constexpr UINT IDD = 504;
    static constexpr int kWidth = 441;
    static constexpr int kHeight = 260;
    static constexpr int kTimeoutHeight = 350;

    CDlgFlashTradeShow();
    ~CDlgFlashTradeShow() override;

    // Takes the order: 1 when taken; 0 for a null order or while an earlier order is busy (the pop-up is then
    // shown and raised and nothing is sent).
    BOOL ShowAndSubmit(const ZEP4_DATA_ORDER* pOrder);
    // The server's report of the order taken: its number and position number identify the answers.
    void SetTrackedOrder(const ZEP4_DATA_ORDER* pOrder);
    // The outcome: the opened position's row (or none) and the result (-2 the time-out). Settles the request once (a
    // late answer after the time-out still does); the request is let go when the pop-up is closed.
    void OnOrderAnswer(const ZEP4_CHICANG_INDENT* pPosition, int nResult);
    bool HoldsRequest(std::uint32_t nSequence) const { return nSequence != 0 && nSequence == m_sentOrder.seq; }
    void UpdateLang();
    void ApplySkin();

    OrderTargetInfo m_targetInfo;
    ZEP4_DATA_ORDER m_order;      // the tracked order: as the server reported it (the taken order until then)
    ZEP4_DATA_ORDER m_shownOrder; // the order as handed in
    ZEP4_DATA_ORDER m_sentOrder;  // the copy handed to the session library, with the client sequence
    BOOL m_bSendPending = FALSE;
    std::int64_t m_submitStart = 0; // 100-ns ticks
    std::int64_t m_lastTick = 0;
    BOOL m_bSuccess = FALSE;
    int m_nResult = 0;
    BOOL m_bAnswered = FALSE;     // the request taken last is settled
    BOOL m_bRecordApplied = FALSE; // its opened position is shown
    std::uint32_t m_nShownOrderId = 0; // the number of the order the success page names (0: none known)
    int m_nDigits = 2;
    BOOL m_bBusy = FALSE;
    CPngButtonEx m_buttonAction;
    CQdConSession* m_pSession = nullptr; // the session controller's session; null: nothing is sent

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnCancel() override;
    void OnOK() override;

private:
    void OnSendTimer();
    void RememberOrderDefaults();
    void DrawOrderLine(CDC* pDC, int nTop, const CString& name, int nDir, double dLots, double dPrice);
    void DrawSeparator(CDC* pDC, int y);

    CFont m_fonts[3]; // 14 px normal, 12 px normal, 14 px bold
};
