#pragma once

// CDlgAccount: the account window (dialog 1684, an empty template with a standard caption). Built so far as the
// session controller uses it: the refresh of its figures from the trade-data store, its re-text, theme refresh
// and reset. Its drawing completes it.

#include "platform/Dialog.h"

class CDlgAccount : public CDialog {
public:
    static constexpr UINT IDD = 1684;

    CDlgAccount();

    // Balance, used margin and floating profit from the store.
    void UpdateAccount();
    void UpdateLang();
    void ApplyTheme();
    void Reset();

    double m_dBalance = 0;
    double m_dUsedMargin = 0;
    double m_dFloatProfit = 0;
};
