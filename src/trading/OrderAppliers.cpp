// Order commands of the session controller (order add, update, cancel) and answers that found no pending request:
// each order goes to the trade dialog waiting for it, the trade-list pane, the chart lines and the store.

#include "core/LogWriter.h"
#include "platform/Encoding.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeEntryHelpers.h"
#include "trading/TradeMessageCenter.h"

namespace {

constexpr std::uint8_t kTypeMarket = 1;
constexpr std::uint8_t kTypeLimit = 2;
constexpr std::uint8_t kTypeStop = 4;
constexpr std::uint8_t kTypeClose = 8;
constexpr std::uint8_t kStatusPending = 1;
constexpr std::uint8_t kStatusPendingChanged = 3;
constexpr std::uint8_t kStatusFilled = 2; // left the book by a fill: no cancel text
constexpr int kChartOrderEvent = 7;
constexpr int kChartAdd = 1;
constexpr int kChartUpdate = 2;
constexpr int kChartRemove = 0;

bool IsPendingType(std::uint8_t type) { return type == kTypeLimit || type == kTypeStop; }
// A pending order with any other status has left the book, and OnOrderUpdate removes it.
bool IsInBook(std::uint8_t status) { return status == kStatusPending || status == kStatusPendingChanged; }

const TradeProduct* ProductOfOrder(const ZEP4_DATA_ORDER& order) {
    return ProductOfTradeSymbol(CStringToAnsi(order.symbol));
}

// The kind of the pending request the record answers, 0 when none is registered.
int PendingKindOf(const ZEP4_DATA_ORDER& order) {
    // Looked up by sequence number, which ties a server record to the request sent from this
    // terminal.
    const PendingRequest* pending = CTradeData::GetInstance()->FindPendingRequest(order.seq);
    return pending ? pending->nKind : 0;
}

} // namespace

// Branches on the order type; other types are ignored. In each branch the waiting dialog is served
// before the pending request is removed, and the removal happens only if the request's kind fits
// the branch, so a request of another kind under the same number stays registered.
void CBullionTraderDlg::OnOrderAdd(const ZEP4_DATA_ORDER* pOrder) {
    if (!pOrder)
        return;
    const ZEP4_DATA_ORDER& order = *pOrder;
    CTradeData* store = CTradeData::GetInstance();
    const int kind = PendingKindOf(order);
    if (order.type == kTypeMarket) {
        // Remembers the volume on the product for every market order, whether or not a dialog is
        // waiting for it.
        if (TradeProduct* product = ProductOfTradeSymbol(CStringToAnsi(order.symbol)))
            product->dLastMarketLots = order.volume;
        if (m_pDlgOdd && m_pDlgOdd->HoldsRequest(order.seq))
            m_pDlgOdd->OnHeldOrderEvent(order);
        if (kind == REQUEST_MARKET_ORDER || kind == REQUEST_FLASH_ORDER) {
            // The flash ticket keeps a copy of the order. Its id is what OnOrderUpdate and
            // OnOrderSystem later compare to find this ticket again.
            if (kind == REQUEST_FLASH_ORDER && m_pDlgFlashTrade && m_pDlgFlashTrade->HoldsRequest(order.seq))
                m_pDlgFlashTrade->m_order = order;
            store->RemovePendingRequest(order.seq);
        }
    } else if (order.type == kTypeClose) {
        // The close ticket is bound the same way: m_targetOrder carries the id that later updates
        // are matched on.
        if (m_pDlgPingCang && m_pDlgPingCang->HoldsRequest(order.seq))
            m_pDlgPingCang->m_targetOrder = order;
        if (kind == REQUEST_CLOSE_POSITION)
            store->RemovePendingRequest(order.seq);
    } else if (IsPendingType(order.type)) {
        CTradeMessageCenter::GetInstance()->OnPendingOrderAdded(&order);
        if (m_pDlgOdd && m_pDlgOdd->HoldsRequest(order.seq))
            m_pDlgOdd->OnHeldOrderEvent(order);
        if (kind == REQUEST_PENDING_ORDER)
            store->RemovePendingRequest(order.seq);
        // An order that arrives already filled or cancelled has had its message and request
        // handled above, but gets no store entry, row or chart line.
        if (IsInBook(order.status)) {
            // The row and the chart line follow only when the store returns true for the order.
            if (store->AddOrUpdateOrder(order)) {
                if (m_pDlgIndent)
                    m_pDlgIndent->InsertOrderRow(order);
                TellChartLines(ProductOfOrder(order), &order, kChartOrderEvent, kChartAdd);
            }
        }
    }
}

// Applies a changed order. Market and close orders only refresh the dialogs that hold them, while
// a pending order is either taken out of the book or updated in the store, chart and pane.
void CBullionTraderDlg::OnOrderUpdate(const ZEP4_DATA_ORDER* pOrder) {
    if (!pOrder)
        return;
    const ZEP4_DATA_ORDER& order = *pOrder;
    CTradeData* store = CTradeData::GetInstance();
    if (order.type == kTypeMarket) {
        if (m_pDlgOdd && m_pDlgOdd->HoldsRequest(order.seq))
            m_pDlgOdd->OnHeldOrderEvent(order);
        // The test for 0 keeps an order without an id from matching a ticket whose stored order
        // has none either.
        if (m_pDlgFlashTrade && order.id != 0 && m_pDlgFlashTrade->m_order.id == order.id)
            m_pDlgFlashTrade->m_order = order;
        // Matched again on the linked id (offset 16) instead of the id; an order without a link matches nothing.
        if (m_pDlgFlashTrade && order.linkid != 0 && m_pDlgFlashTrade->m_order.linkid == order.linkid)
            m_pDlgFlashTrade->m_order = order;
    } else if (order.type == kTypeClose) {
        if (m_pDlgPingCang && order.id != 0 && m_pDlgPingCang->m_targetOrder.id == order.id)
            m_pDlgPingCang->m_targetOrder = order;
    } else if (IsPendingType(order.type)) {
        const TradeProduct* product = ProductOfOrder(order);
        // Leaving the book clears the row, the message, the chart line and finally the store
        // entry, then returns: the order ticket and the pending request are not touched on this
        // path.
        if (!IsInBook(order.status)) {
            if (m_pDlgIndent)
                m_pDlgIndent->RemoveOrderRow(order);
            // Status 2 is a fill and brings no cancel message; any other status outside the book
            // does, marked as coming from the system.
            if (order.status != kStatusFilled)
                CTradeMessageCenter::GetInstance()->OnOrderCancelled(&order, order.status, true);
            TellChartLines(product, &order, kChartOrderEvent, kChartRemove);
            store->RemoveOrder(order.id);
            return;
        }
        if (const ZEP4_DATA_ORDER* stored = store->FindOrder(order.id)) {
            // The old values are copied and reported before AddOrUpdateOrder runs, because the
            // message needs both versions. An order the store does not know gets no such message
            // but is still passed to the store below.
            const ZEP4_DATA_ORDER before = *stored;
            CTradeMessageCenter::GetInstance()->OnPendingOrderModified(&order, &before);
        }
        store->AddOrUpdateOrder(order);
        TellChartLines(product, &order, kChartOrderEvent, kChartUpdate);
        if (m_pDlgIndent)
            m_pDlgIndent->UpdateOrderRow(order);
        // The ticket gets either the event for its own request or, when it is merely editing this
        // order, a fresh copy; never both.
        if (m_pDlgOdd && m_pDlgOdd->HoldsRequest(order.seq))
            m_pDlgOdd->OnHeldOrderEvent(order);
        else if (m_pDlgOdd && m_pDlgOdd->m_modOrder.id == order.id)
            m_pDlgOdd->m_modOrder = order;
        if (PendingKindOf(order) == REQUEST_ORDER_CHANGE)
            store->RemovePendingRequest(order.seq);
    }
}

// The row is found through nOrderId in the store, so it must go before the store entry does.
// Without a record only the row is removed; the message, chart line and store removal all need
// pOrder.
void CBullionTraderDlg::OnOrderCancel(std::uint32_t nOrderId, const ZEP4_DATA_ORDER* pOrder, bool bBySystem) {
    CTradeData* store = CTradeData::GetInstance();
    if (const ZEP4_DATA_ORDER* stored = store->FindOrder(nOrderId); stored && m_pDlgIndent)
        m_pDlgIndent->RemoveOrderRow(*stored);
    if (!pOrder)
        return;
    CTradeMessageCenter::GetInstance()->OnOrderCancelled(pOrder, pOrder->status, bBySystem);
    TellChartLines(ProductOfOrder(*pOrder), pOrder, kChartOrderEvent, kChartRemove);
    store->RemoveOrder(pOrder->id);
}

// Handles an answer that has only an order id. The three dialog checks are independent, so more
// than one can respond, and each passes the code on whatever its value, 0 included.
void CBullionTraderDlg::OnOrderSystem(std::uint32_t nId, int nCode, const CString& strComment) {
    CTradeMessageCenter* center = CTradeMessageCenter::GetInstance();
    if (m_pDlgFlashTrade && nId != 0 && m_pDlgFlashTrade->m_order.id == nId) {
        center->OnRequestFailed(nCode, REQUEST_FLASH_ORDER);
        m_pDlgFlashTrade->OnOrderAnswer(nullptr, nCode);
    }
    // This ticket must also be visible, so an order remembered by a hidden ticket draws no answer.
    if (m_pDlgOdd && nId != 0 && m_pDlgOdd->IsWindowVisible() && m_pDlgOdd->m_modOrder.id == nId) {
        center->OnRequestFailed(nCode, REQUEST_MARKET_ORDER);
        m_pDlgOdd->OnMarketOrderAnswer(nullptr, nCode);
    }
    if (m_pDlgPingCang && nId != 0 && m_pDlgPingCang->m_targetOrder.id == nId) {
        // The session clock is in milliseconds and is passed on in seconds: 36500000 becomes
        // 36500.
        center->OnRequestFailed(nCode, REQUEST_CLOSE_POSITION, GetSessionClockMs() / 1000);
        m_pDlgPingCang->OnCloseAnswer(nullptr, nCode);
    }
    // Code 0 ends here with the book untouched; any other code takes the order out of the pane,
    // the chart and the store.
    if (nCode == 0)
        return;
    WriteLog(2, u"CBullionTraderDlg::OnOrderSystem ,id=%u,ret=%d,comment=\"%s\"", nId, nCode, strComment);
    CTradeData* store = CTradeData::GetInstance();
    if (const ZEP4_DATA_ORDER* stored = store->FindOrder(nId)) {
        // The pane and chart work on a copy, so the record they see does not depend on the store
        // entry that is removed last.
        const ZEP4_DATA_ORDER copy = *stored;
        if (m_pDlgIndent)
            m_pDlgIndent->RemoveOrderRow(copy);
        TellChartLines(ProductOfOrder(copy), &copy, kChartOrderEvent, kChartRemove);
        store->RemoveOrder(nId);
    }
}
