// Answers to the terminal's own requests (simple responses, 0x4001): a refused login or list request ends the login;
// an answer to an order, close, cancel or stop-level request is matched with the registered request by its client
// sequence and delivered to the window that holds it, a failure becoming a trade-event text first. An answer whose
// code does not fit the request's kind makes no text, reaches no window, and its entry waits for the fitting answer.
// A registered request that no window holds any more (timed out, the window gone on to another request) reaches no
// window: its records still reach the store through the order and position events.

#include "core/LogWriter.h"
#include "session/Commands.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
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
    const std::uint32_t sequence = response.nMessageId;
    const int result = static_cast<int>(response.nResult);
    // A window's own request: its answers go to it, visible or not, when the answered code fits the request.
    int heldKind = 0;
    if (m_pDlgOdd && m_pDlgOdd->HoldsRequest(sequence))
        heldKind = m_pDlgOdd->HeldKind();
    else if (m_pDlgFlashTrade && m_pDlgFlashTrade->HoldsRequest(sequence))
        heldKind = REQUEST_FLASH_ORDER;
    else if (m_pDlgPingCang && m_pDlgPingCang->HoldsRequest(sequence))
        heldKind = REQUEST_CLOSE_POSITION;
    if (heldKind != 0) {
        if (!AnswerFitsKind(code, heldKind)) {
            WriteLog(2, u"answer 0x%X to held request %u of kind %d does not fit it: ignored",
                     static_cast<unsigned>(code), sequence, heldKind);
            return;
        }
        if (heldKind == REQUEST_FLASH_ORDER) {
            pTexts->OnRequestFailed(result, REQUEST_FLASH_ORDER);
            m_pDlgFlashTrade->OnOrderAnswer(nullptr, result);
        } else if (heldKind == REQUEST_CLOSE_POSITION) {
            // A refusal goes to the close dialog; a success is settled by the position and deal events of the same
            // sequence.
            pTexts->OnRequestFailed(result, REQUEST_CLOSE_POSITION);
            if (result != 0)
                m_pDlgPingCang->OnCloseAnswer(nullptr, result);
        } else {
            m_pDlgOdd->OnHeldRequestAnswer(result);
        }
        pData->RemovePendingRequest(sequence);
        return;
    }
    if (const PendingRequest* pRequest = pData->FindPendingRequest(sequence)) {
        const int kind = pRequest->nKind;
        if (!AnswerFitsKind(code, kind)) {
            WriteLog(2, u"answer 0x%X to request %u of kind %d does not fit it: ignored", static_cast<unsigned>(code),
                     sequence, kind);
            return;
        }
        pTexts->OnRequestFailed(result, kind);
        if (kind == REQUEST_CLOSE_POSITION && m_pDlgPingCang)
            m_pDlgPingCang->OnBatchCloseAnswer(sequence, result);
        // The batch's closes reach the pane through the order and position events. Any other registered request
        // that no window holds belongs to a window that timed out or went on to another request: its answer must
        // not settle what the window shows now.
        if (kind >= REQUEST_MARKET_ORDER && kind <= REQUEST_ORDER_CHANGE)
            WriteLog(2, u"answer 0x%X (result %d) to request %u of kind %d: no window holds it",
                     static_cast<unsigned>(code), result, sequence, kind);
        if (kind >= REQUEST_MARKET_ORDER && kind <= kKindNoWindow)
            pData->RemovePendingRequest(sequence);
        return;
    }
    if (code == wire::kCodeOrderClose) {
        // The close's order event may have settled its entry first: the batch still takes the answer of its row.
        if (m_pDlgPingCang)
            m_pDlgPingCang->OnBatchCloseAnswer(sequence, result);
        OnOrderSystem(response.nId, result, response.strComment);
        return;
    }
    // A late answer whose entry has gone still reaches every window working on that id.
    const std::uint32_t id = response.nId;
    if (m_pDlgFlashTrade && id != 0 && m_pDlgFlashTrade->m_order.id == id) {
        pTexts->OnRequestFailed(result, REQUEST_FLASH_ORDER);
        m_pDlgFlashTrade->OnOrderAnswer(nullptr, result);
    }
    if (m_pDlgPingCang && id != 0 && m_pDlgPingCang->m_targetOrder.id == id) {
        pTexts->OnRequestFailed(result, REQUEST_CLOSE_POSITION);
        m_pDlgPingCang->OnCloseAnswer(nullptr, result);
    }
}
