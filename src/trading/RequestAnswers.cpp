// Answers to the terminal's own requests (simple responses, 0x4001): a refused login or list request ends the login;
// an answer to an order, close, cancel or stop-level request is matched with the registered request by its client
// sequence. An answer whose code does not fit the registered kind reaches nobody and its entry waits for the fitting
// answer.

#include "core/LogWriter.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeData.h"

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
        if (result != 0)
            OnLoginResult(result, nullptr);
        return;
    case wire::kCodeOrderAdd:
    case wire::kCodeOrderUpdate:
    case wire::kCodeOrderClose:
    case wire::kCodeOrderCancel:
    case wire::kCodePositionUpdate:
        break;
    default:
        return;
    }
    CTradeData* pData = CTradeData::GetInstance();
    const PendingRequest* pRequest = pData->FindPendingRequest(response.nMessageId);
    if (!pRequest)
        return;
    const int kind = pRequest->nKind;
    if (!AnswerFitsKind(code, kind)) {
        WriteLog(2, u"answer 0x%X to request %u of kind %d does not fit it: ignored", static_cast<unsigned>(code),
                 response.nMessageId, kind);
        return;
    }
    if (code == wire::kCodePositionUpdate) {
        if (kind == REQUEST_STOP_CHANGE)
            pData->RemovePendingRequest(response.nMessageId);
        return;
    }
    if (kind >= REQUEST_MARKET_ORDER && kind <= 6)
        pData->RemovePendingRequest(response.nMessageId);
}
