#pragma once

// CDlgMiniMode: the mini mode window (dialog 630), created hidden by the trading module's start. Built so far as
// the session controller uses it: its data-change handler (WM_USER+1), the refreshes of its product list after a
// product change and an account switch, and its theme refresh. Its grid and figures complete it.

#include <vector>

#include "platform/Dialog.h"

class CDlgMiniMode : public CDialog {
public:
    static constexpr UINT IDD = 630;

    CDlgMiniMode();

    // WM_USER+1: a data-change code; answers the code.
    LRESULT OnDataUpdate(WPARAM wParam, LPARAM lParam);
    void RefreshCustomProductList();
    // The second refresh after an account switch: the account figures.
    void RefreshAccountFigures();
    void ApplyTheme();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::vector<CString> m_listProducts; // display names of the tradable products, in the store's order
    double m_dBalance = 0;
};
