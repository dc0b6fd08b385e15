#pragma once

// CDeepReportData: the channel through which the trading side tells the quote lists and the depth-report
// windows that trade data they show has changed (code 36), and the rise/fall colour convention of those windows.
// A singleton created on first use that lives until the process ends; it holds no data to clear.

#include "core/DataBase.h"

constexpr WPARAM DEEPREPORT_CODE_CHANGED = 36;
// Code posted to the bar store's windows when a product's trade data changed (lParam the code id).
constexpr WPARAM DEEPREPORT_CODE_TRADE_LINES = 37;

class CDeepReportData : public CDataBase {
public:
    static CDeepReportData* GetInstance();

    // Posts 36 (lParam 0) to the store's windows.
    void NotifyTradeDataChanged();
    // A product's trade data changed: 36 to the store's windows, then 37 with the code id to the bar store's.
    void NotifyProductChanged(int nCode);

    // 1: a rising value takes colour 3 of the shared drawing resources and a falling one colour 4; 0 the other
    // way round. Nothing changes it from 1.
    int m_nRiseFallColors = 1;

private:
    CDeepReportData() = default;
};
