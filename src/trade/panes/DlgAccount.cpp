#include "trade/panes/DlgAccount.h"

#include "trading/TradeData.h"

CDlgAccount::CDlgAccount() : CDialog(IDD) {}

void CDlgAccount::UpdateAccount() {
    const CTradeData* store = CTradeData::GetInstance();
    m_dBalance = store->GetAccount().Balance;
    m_dUsedMargin = store->m_dProfitTotal2;
    m_dFloatProfit = store->m_dTotalFloatProfit;
    if (m_hWnd)
        Invalidate();
}

void CDlgAccount::UpdateLang() {
    if (m_hWnd)
        Invalidate();
}

void CDlgAccount::ApplyTheme() {
    if (m_hWnd)
        Invalidate();
}

void CDlgAccount::Reset() {
    m_dBalance = 0;
    m_dUsedMargin = 0;
    m_dFloatProfit = 0;
}
