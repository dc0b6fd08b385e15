#include "trade/panes/DlgMiniMode.h"

#include "core/LogWriter.h"
#include "trading/TradeData.h"

namespace {
constexpr UINT kDataUpdateMessage = WM_USER + 1;
constexpr WPARAM kCodeDictionary = 13; // the market dictionary arrived
} // namespace

CDlgMiniMode::CDlgMiniMode() : CDialog(IDD) {}

LRESULT CDlgMiniMode::OnDataUpdate(WPARAM wParam, LPARAM) {
    if (wParam == kCodeDictionary) {
        WriteLog(1, u"CDlgMiniMode:OnDataUpdate wParam=%d\n", static_cast<int>(wParam));
        RefreshCustomProductList();
    }
    return static_cast<LRESULT>(wParam);
}

void CDlgMiniMode::RefreshCustomProductList() {
    m_listProducts.clear();
    CTradeData* store = CTradeData::GetInstance();
    for (const auto& [code, product] : store->GetProducts())
        if (product && product->pSymbol && store->IsSymbolTradable(product->strTradeCode))
            m_listProducts.push_back(product->strDisplayName);
    if (m_hWnd)
        Invalidate();
}

void CDlgMiniMode::RefreshAccountFigures() {
    m_dBalance = CTradeData::GetInstance()->GetAccount().Balance;
    if (m_hWnd)
        Invalidate();
}

void CDlgMiniMode::ApplyTheme() {
    if (m_hWnd)
        Invalidate();
}

LRESULT CDlgMiniMode::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kDataUpdateMessage)
        return OnDataUpdate(wParam, lParam);
    return CDialog::WindowProc(message, wParam, lParam);
}
