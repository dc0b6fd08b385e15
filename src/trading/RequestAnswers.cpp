// Answers to the terminal's own requests (simple responses, 0x4001): a refused login or list request ends the login;
// an answer to an order, close, cancel or stop-level request is matched with the registered request by its client
// sequence and delivered to the window that waits for it, a failure becoming a trade-event text first. An answer
// whose code does not fit the registered kind makes no text, reaches no window, and its entry waits for the fitting
// answer.

#include "core/LogWriter.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeData.h"
#include "trading/TradeMessageCenter.h"

namespace {

// The answered code each request kind takes.
bool AnswerFitsKind(std::uint16_t code, int kind) {
    switch (kind) {
    case REQUEST_MARKET_ORDER:
    case REQUEST_FLASH_ORDER:
    case REQUEST_PENDING_ORDER:
        return code == wire::kCodeOrderAdd;
    case REQUEST_ORDER_CHANGE:
        return code == wire::kCodeOrderUpdate;
    case REQUEST_CLOSE_POSITION:
        return code == wire::kCodeOrderClose;
    case REQUEST_STOP_CHANGE:
        return code == wire::kCodePositionUpdate;
    case REQUEST_CANCEL_ORDER:
        return code == wire::kCodeOrderCancel;
    default:
        return true;
    }
}

constexpr int kKindNoWindow = 6; // an entry that is only removed

bool Visible(const CWnd* pWnd) {
    return pWnd && pWnd->m_hWnd && pWnd->IsWindowVisible();
}

} // namespace

void CBullionTraderDlg::OnSimpleResponse(const SimpleResponseInfo& response) {
    const std::uint16_t code = response.wAnsweredCode;
    const int result = static_cast<int>(response.nResult);
    switch (code) {
    case wire::kCodeAccountLogin:
    case wire::kCodePhoneLogin:
        OnLoginResult(result, nullptr);
        return;
    case wire::kCodeGroupSymbolList:
    case wire::kCodeOrderList:
    case wire::kCodeDealTodayList:
    case wire::kCodePositionList:
        // A refused list request ends the login.
        if (result != 0)
            OnLoginResult(result, nullptr);
        return;
    case wire::kCodePositionUpdate:
        OnStopLevelAnswer(response);
        return;
    case wire::kCodeOrderAdd:
    case wire::kCodeOrderUpdate:
    case wire::kCodeOrderClose:
    case wire::kCodeOrderCancel:
        OnOrderAnswer(response);
        return;
    default:
        return;
    }
}

void CBullionTraderDlg::OnStopLevelAnswer(const SimpleResponseInfo& response) {
    CTradeData* pData = CTradeData::GetInstance();
    const PendingRequest* pRequest = pData->FindPendingRequest(response.nMessageId);
    if (!pRequest)
        return;
    const int kind = pRequest->nKind;
    const int result = static_cast<int>(response.nResult);
    if (!AnswerFitsKind(response.wAnsweredCode, kind)) {
        WriteLog(2, u"answer 0x%X to request %u of kind %d does not fit it: ignored",
                 static_cast<unsigned>(response.wAnsweredCode), response.nMessageId, kind);
        return;
    }
    CTradeMessageCenter::GetInstance()->OnRequestFailed(result, kind);
    if (kind == REQUEST_STOP_CHANGE) {
        if (m_pDlgStopLoseWin && m_pDlgStopLoseWin->HoldsRequest(response.nMessageId))
            m_pDlgStopLoseWin->OnSetAnswer(nullptr, result);
        pData->RemovePendingRequest(response.nMessageId);
    }
}

void CBullionTraderDlg::OnOrderAnswer(const SimpleResponseInfo& response) {
    CTradeData* pData = CTradeData::GetInstance();
    CTradeMessageCenter* pTexts = CTradeMessageCenter::GetInstance();
    const std::uint16_t code = response.wAnsweredCode;
    const int result = static_cast<int>(response.nResult);
    // The order ticket's own request: its answer goes to the ticket, visible or not, routed by the kind it holds.
    if (m_pDlgOdd && m_pDlgOdd->HoldsRequest(response.nMessageId) && code != wire::kCodeOrderClose) {
        m_pDlgOdd->OnHeldRequestAnswer(result);
        pData->RemovePendingRequest(response.nMessageId);
        return;
    }
    // The close dialog's own close: a refusal goes to it, visible or not; a success is settled by the position
    // and deal events of the same sequence.
    if (m_pDlgPingCang && m_pDlgPingCang->HoldsRequest(response.nMessageId)) {
        pTexts->OnRequestFailed(result, REQUEST_CLOSE_POSITION);
        if (result != 0)
            m_pDlgPingCang->OnCloseAnswer(nullptr, result);
        pData->RemovePendingRequest(response.nMessageId);
        return;
    }
    if (const PendingRequest* pRequest = pData->FindPendingRequest(response.nMessageId)) {
        const int kind = pRequest->nKind;
        if (!AnswerFitsKind(code, kind)) {
            WriteLog(2, u"answer 0x%X to request %u of kind %d does not fit it: ignored", static_cast<unsigned>(code),
                     response.nMessageId, kind);
            return;
        }
        pTexts->OnRequestFailed(result, kind);
        switch (kind) {
        case REQUEST_MARKET_ORDER:
            if (Visible(m_pDlgOdd))
                m_pDlgOdd->OnMarketOrderAnswer(nullptr, result);
            break;
        case REQUEST_FLASH_ORDER:
            if (m_pDlgFlashTrade)
                m_pDlgFlashTrade->OnOrderAnswer(nullptr, result);
            break;
        case REQUEST_PENDING_ORDER:
        case REQUEST_ORDER_CHANGE:
            if (Visible(m_pDlgOdd))
                m_pDlgOdd->OnPendingOrderAnswer(nullptr, result, kind == REQUEST_ORDER_CHANGE ? 1 : 0);
            break;
        case REQUEST_CLOSE_POSITION:
            // The batch's closes: their outcome reaches the pane through the order and position events.
            break;
        default:
            break;
        }
        if (kind >= REQUEST_MARKET_ORDER && kind <= kKindNoWindow)
            pData->RemovePendingRequest(response.nMessageId);
        return;
    }
    if (code == wire::kCodeOrderClose) {
        OnOrderSystem(response.nId, result, response.strComment);
        return;
    }
    // A late answer whose entry has gone still reaches every window working on that id.
    const std::uint32_t id = response.nId;
    if (m_pDlgFlashTrade && m_pDlgFlashTrade->m_order.id == id) {
        pTexts->OnRequestFailed(result, REQUEST_FLASH_ORDER);
        m_pDlgFlashTrade->OnOrderAnswer(nullptr, result);
    }
    if (m_pDlgPingCang && id != 0 && m_pDlgPingCang->m_targetOrder.id == id) {
        pTexts->OnRequestFailed(result, REQUEST_CLOSE_POSITION);
        m_pDlgPingCang->OnCloseAnswer(nullptr, result);
    }
}
