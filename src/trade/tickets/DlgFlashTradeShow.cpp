#include "trade/tickets/DlgFlashTradeShow.h"

#include "session/QdConSession.h"
#include "trading/TradeData.h"
#include "trading/TradeModule.h"

namespace {
constexpr UINT_PTR kSubmitTimer = 1;
}

CDlgFlashTradeShow::CDlgFlashTradeShow() : CDialog(IDD) {}

BOOL CDlgFlashTradeShow::ShowAndSubmit(const ZEP4_DATA_ORDER& order) {
    m_order = order;
    m_order.seq = CTradeData::NextClientSequence();
    CTradeData::GetInstance()->AddPendingRequest({m_order.seq, REQUEST_FLASH_ORDER});
    m_bAnswered = FALSE;
    m_nResult = 0;
    m_bSendPending = TRUE;
    const UINT delayMs = TradeModule::GetInstance()->m_cCompanyValue * 1000u;
    if (m_hWnd) {
        ShowWindow(SW_SHOW);
        if (delayMs > 0) {
            SetTimer(kSubmitTimer, delayMs);
            return TRUE;
        }
    }
    Submit();
    return TRUE;
}

void CDlgFlashTradeShow::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kSubmitTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    KillTimer(kSubmitTimer);
    Submit();
}

void CDlgFlashTradeShow::Submit() {
    if (!m_bSendPending)
        return;
    m_bSendPending = FALSE;
    if (m_pSession)
        m_pSession->PendOrder(0, m_order);
}

void CDlgFlashTradeShow::OnOrderAnswer(const void*, int nCode) {
    m_nResult = nCode;
    m_bAnswered = TRUE;
    if (m_hWnd)
        Invalidate();
}

void CDlgFlashTradeShow::UpdateLang() {
    if (m_hWnd)
        Invalidate();
}

void CDlgFlashTradeShow::ApplySkin() {
    if (m_hWnd)
        Invalidate();
}
