/*
 * Resets the page index and refills the shared settings store, whose load result decides whether
 * defaults are written.
 */
#include "trade/tickets/DlgTradeSetting.h"

#include "tradedata/TradeData.h"

CDlgTradeSetting::CDlgTradeSetting() = default;

void CDlgTradeSetting::Reset() {
    m_nPage = 0;
}

void CDlgTradeSetting::RefreshFromTradeData() {
    CTradeData* store = CTradeData::GetInstance();
    if (store->LoadTradeSetting())
        return;
    // Reached only when the load returns false, so loaded values are never overwritten.
    store->m_settings.TradeMode = 0;
    store->m_settings.CloseMode = 0;
    store->m_settings.IsConstVol = 0;
    store->m_settings.ConstVol = 1.0;
    store->m_settings.LastVol = 1.0;
    store->m_dTicketLots = 1.0;
    store->SaveTradeSetting();
}
