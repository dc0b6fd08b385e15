/*
 * Posts the notice that trade data changed to this store's windows, and for a single product also
 * tells the bar store's windows which code.
 */
#include "marketdata/DeepReportData.h"

#include "marketdata/Data.h"

CDeepReportData* CDeepReportData::GetInstance() {
    static CDeepReportData* instance = new CDeepReportData(); // lives until the process ends
    return instance;
}

void CDeepReportData::NotifyTradeDataChanged() {
    NotifyWnds(DEEPREPORT_CODE_CHANGED, 0);
}

void CDeepReportData::NotifyProductChanged(int nCode) {
    NotifyWnds(DEEPREPORT_CODE_CHANGED, 0);
    CData::GetInstance()->m_kline.NotifyWnds(DEEPREPORT_CODE_TRADE_LINES, nCode);
}
