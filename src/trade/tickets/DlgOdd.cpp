#include "trade/tickets/DlgOdd.h"

#include "marketdata/NumberText.h"
#include "platform/Encoding.h"
#include "trading/TradeData.h"

namespace {
constexpr UINT_PTR kReshowTimer = 1;
constexpr UINT kReshowDelayMs = 100;
} // namespace

CDlgOdd::CDlgOdd() : CDialog(IDD) {}

void CDlgOdd::AddProductComboBox(const OrderTicketParam& param, int, int) {
    m_param = param;
    m_bModify = FALSE;
    m_nState = TICKET_STATE_INPUT;
    m_nOrderType = param.cPending ? 1 : 0;
    m_nDirection = param.nSide == 1 ? 1 : 0;
    if (const TradeProduct* p = CTradeData::GetInstance()->FindProductInfo(UnpackShortCode(param.nProductId))) {
        m_strSymbol = p->strTradeCode;
        m_nDigits = CTradeData::GetInstance()->GetSymbolDigits(m_strSymbol);
    }
    UpdateMarginEstimate();
}

void CDlgOdd::FillFromOrder(const ZEP4_DATA_ORDER& order, int) {
    m_modOrder = order;
    m_bModify = TRUE;
    m_nOrderType = 1;
    m_nState = TICKET_STATE_INPUT;
    m_nDirection = order.dir == 1 ? 1 : 0;
    m_strSymbol = CStringToAnsi(order.symbol);
    m_nDigits = CTradeData::GetInstance()->GetSymbolDigits(m_strSymbol);
}

void CDlgOdd::CloseLater() {
    if (m_hWnd)
        SetTimer(kReshowTimer, kReshowDelayMs);
}

void CDlgOdd::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kReshowTimer) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    KillTimer(kReshowTimer);
    if (IsWindowVisible())
        BringWindowToTop();
}

void CDlgOdd::OnMarketOrderAnswer(const ZEP4_CHICANG_INDENT*, int nCode) {
    m_nResult = nCode;
    m_bSuccess = nCode == 0;
    m_bSubmitBusy = FALSE;
    m_nState = TICKET_STATE_RESULT;
    if (m_hWnd)
        Invalidate();
}

void CDlgOdd::OnPendingOrderAnswer(const ZEP4_DATA_ORDER* pOrder, int nCode, int) {
    if (pOrder)
        m_modOrder = *pOrder;
    m_nResult = nCode;
    m_bSuccess = nCode == 0;
    m_bSubmitBusy = FALSE;
    m_nState = TICKET_STATE_RESULT;
    if (m_hWnd)
        Invalidate();
}

void CDlgOdd::UpdateMarginEstimate() {
    CTradeData* store = CTradeData::GetInstance();
    const TradeProduct* p = store->FindProductByName(store->MapSymbolCode(m_strSymbol));
    m_dMarginEstimate = p ? store->EstimateMargin(static_cast<int>(p->nCodeId), m_nDirection == 1, m_param.dLots) : 0;
    if (m_hWnd)
        Invalidate();
}

void CDlgOdd::RefreshQuote(const TicketQuote& quote) {
    if (quote.strCode != m_strSymbol)
        return;
    m_quote = quote;
    m_param.dPrice = m_nDirection == 1 ? quote.dBuy : quote.dSell;
    if (m_hWnd)
        Invalidate();
}

void CDlgOdd::UpdateLang() {
    if (m_hWnd)
        Invalidate();
}

void CDlgOdd::ApplySkin() {
    if (m_hWnd)
        Invalidate();
}
