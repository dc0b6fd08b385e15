// The application of the received symbol list: each ZEP4_DATA_SYMBOL becomes the program's product.

#include <cmath>
#include <memory>

#include "core/ClientConfig.h"
#include "core/LogWriter.h"
#include "marketdata/Data.h"
#include "marketdata/DeepReportData.h"
#include "core/NumberText.h"
#include "core/PriceMath.h"
#include "platform/Encoding.h"
#include "session/QdConSession.h"
#include "trade/panes/DlgIndent.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/ProductInfo.h"
#include "tradedata/TradeData.h"
#include "ui/pane/BusinessWnd.h"

namespace {

constexpr UINT kCodeProductsLoaded = 17; // to the main view's current window: every product is known now

// LargePipsRatio, else PipsRatio, else 1: the stop distances divide by it.
std::uint32_t PipsRatioOrOne(const ZEP4_DATA_SYMBOL& symbol) {
    const std::uint32_t ratio = symbol.GetPipsRatio();
    return ratio == 0 ? 1 : ratio;
}

} // namespace

// The first matching test wins, so the order matters. Only the name equal to config string 2 uses
// the digits: 2 digits give 0.01. Names that match nothing get 0.0001.
double CBullionTraderDlg::PointSizeOf(const CString& name, int digits) {
    CClientConfig* pConfig = CClientConfig::GetInstance();
    if (name.Find(u"JPY") >= 0)
        return 0.01;
    // The test for an empty name keeps it from matching a config string that is empty too.
    if (!name.IsEmpty() && name == pConfig->GetConfigString(3))
        return 0.01;
    if (!name.IsEmpty() && name == pConfig->GetConfigString(2))
        return std::pow(10.0, -ClampDigits(digits));
    // Has to stand before the "CL" prefix test, which "CLWTI" would also pass, giving 0.01 instead
    // of 0.0001.
    if (name.Find(u"CLWTI") >= 0)
        return 0.0001;
    // Find returning 0 means the name starts with the text, so a "B" further inside does not
    // count.
    if (name.Find(u"CL") == 0 || name.Find(u"B") == 0)
        return 0.01;
    return 0.0001;
}

// Shared by the first arrival of a symbol and its later updates, so both derive the values alike.
// The digits are clamped first, because the price unit and the point size are computed from them.
void CBullionTraderDlg::FillParameters(TradeSymbolParams& params, const ZEP4_DATA_SYMBOL& symbol,
                                       const CString& displayName) const {
    params.dPriceStepBasis = 0.1;
    std::copy(std::begin(symbol.limitDistances), std::end(symbol.limitDistances), params.nLimitDistances);
    params.cCommissionKind = symbol.cCommissionKind;
    params.dMinLots[0] = symbol.minLots[0];
    params.dMinLots[1] = symbol.minLots[1];
    params.nContract = symbol.Contract;
    params.nSpread = symbol.spread;
    params.nSpread2 = symbol.spreadOffset;
    params.nDigits = ClampDigits(symbol.Digits);
    params.nPipsRatio = PipsRatioOrOne(symbol);
    // The cast keeps the fraction: a stop level of 25 with a ratio of 10 gives 2.5, not 2. The
    // ratio is at least 1 here, so there is no division by zero.
    params.dStopDistances[0] = static_cast<double>(symbol.StopLevel) / params.nPipsRatio;
    params.dStopDistances[1] = params.dStopDistances[0];
    params.strTradeCode = CStringToAnsi(symbol.Source);
    params.cTradable = symbol.uTradeState;
    params.cEnable = symbol.Enable;
    params.strName = displayName;
    params.nPriceDigits = params.nDigits;
    // 3 digits give a price unit of 0.001.
    params.dPriceUnit = std::pow(10.0, -params.nDigits);
    params.marginLevels = symbol.entries;
    params.dPointSize = PointSizeOf(symbol.Name, params.nDigits);
    params.dMinVolume = symbol.minVolume;
    params.dMaxVolume = symbol.maxVolume;
    params.dVolumeStep = symbol.volumeStep;
}

// Takes one of three paths: class 2 removes the symbol, a known id updates its record and
// parameters, and an unknown id creates record, product, code mapping and parameters.
void CBullionTraderDlg::ApplySymbolList(const ZEP4_DATA_SYMBOL& received, bool bNotify) {
    CInterfaceSymbol* pTable = CInterfaceSymbol::GetInstance();
    CTradeData* pData = CTradeData::GetInstance();
    // Works on a copy, because strUpdateName is filled in below and the received record is const.
    ZEP4_DATA_SYMBOL symbol = received;
    if (ClassifySymbol(symbol) == 2) {
        RemoveSymbol(symbol.id);
    } else if (pTable->Find(symbol.id)) {
        symbol.strUpdateName = symbol.DipName;
        if (!pTable->Update(symbol))
            pTable->Add(symbol);
        pData->MapProduct(symbol);
        // Read back from the table, so the name used from here on is the one the table holds after
        // the update.
        symbol.strUpdateName = pTable->Find(symbol.id)->DipName;
        UpdateSymbolParameters(symbol);
    } else {
        pData->SaveSymbolDigits(symbol);
        symbol.strUpdateName = symbol.DipName;
        pTable->Add(symbol);
        auto product = std::make_unique<TradeProduct>();
        product->strTradeCode = CStringToAnsi(symbol.Name);
        product->strQuoteCode = CStringToAnsi(symbol.Source);
        // Looked up only after Add, since the table has no record for this id before.
        product->pSymbol = pTable->Find(symbol.id);
        product->dBaseMarginRate = 1.0;
        product->strDisplayName = symbol.DipName;
        product->nCodeId = PackShortCode(product->strQuoteCode);
        // Market lots kept under this trade code carry over to the newly created product.
        if (const auto kept = m_mapKeptMarketLots.find(product->strTradeCode); kept != m_mapKeptMarketLots.end())
            product->dLastMarketLots = kept->second;
        // Both codes are copied out now, because product is empty once it has been moved into
        // AddProduct.
        const std::string source = product->strQuoteCode;
        const std::string tradeCode = product->strTradeCode;
        pData->AddProduct(std::move(product));
        pData->AddCodeMapping(source, tradeCode);
        TradeSymbolParams params;
        FillParameters(params, symbol, symbol.DipName);
        // Keyed by the symbol's Name in ANSI, the same key UpdateSymbolParameters searches with.
        m_mapSymbolParams[tradeCode] = params;
    }
    if (bNotify)
        CDeepReportData::GetInstance()->NotifyTradeDataChanged();
}

// Refreshes existing parameters only; a name without an entry is ignored, not added. The display
// name comes from the stored record when there is one.
void CBullionTraderDlg::UpdateSymbolParameters(const ZEP4_DATA_SYMBOL& symbol) {
    auto it = m_mapSymbolParams.find(CStringToAnsi(symbol.Name));
    if (it == m_mapSymbolParams.end())
        return;
    const ZEP4_DATA_SYMBOL* pStored = CInterfaceSymbol::GetInstance()->Find(symbol.id);
    FillParameters(it->second, symbol, pStored ? pStored->DipName : symbol.DipName);
}

void CBullionTraderDlg::RemoveSymbol(std::uint32_t symbolId) {
    const ZEP4_DATA_SYMBOL* pStored = CInterfaceSymbol::GetInstance()->Find(symbolId);
    if (!pStored)
        return;
    // The code is taken from the stored record before the product is deleted and the record marked
    // disabled; the notification at the end still needs it.
    const std::uint32_t code = PackShortCode(CStringToAnsi(pStored->Source));
    CTradeData* pData = CTradeData::GetInstance();
    pData->DeleteProduct(symbolId);
    CInterfaceSymbol::GetInstance()->MarkDisabled(symbolId);
    // The trading-time table is keyed by trading-time id: every session of the symbol goes.
    pData->RemoveSymbolTradeTimes(symbolId);
    CDeepReportData::GetInstance()->NotifyProductChanged(static_cast<int>(code));
}

void CBullionTraderDlg::OnAllSymbolsLoaded(const std::vector<ZEP4_DATA_SYMBOL>& symbols, bool bFinished) {
    // Notification is switched off per symbol, so a long list does not trigger one for each entry.
    for (const ZEP4_DATA_SYMBOL& symbol : symbols)
        ApplySymbolList(symbol, false);
    // The list may come in several parts; the steps below need the complete set of products and
    // wait for the last part.
    if (!bFinished)
        return;
    m_bSymbolsLoaded = true;
    CTradeData* pData = CTradeData::GetInstance();
    // The account id of the trade data is preferred; while it is 0, the controller's own id is
    // used.
    if (m_pSession)
        m_pSession->GetDealTodayList(pData->GetTradeAccountID() ? pData->GetTradeAccountID() : m_uAccountId, 0);
    // Positions are linked to products again now that the whole list is in, and before the main
    // window is shown.
    pData->RelinkPositionProducts();
    CData::GetInstance()->Init();
    ShowMainWindow();
    // Products take their names and prices at once instead of at their next quote.
    if (m_pDlgIndent)
        m_pDlgIndent->RefreshProductNames();
    PushQuoteToTradeWindows(0);
    if (IBusinessWnd* current = IBusinessWnd::GetActiveBusinessWnd(); current && current->m_hWnd) {
        current->Refresh();
        // Posted, not sent, so the window handles it after this method has returned.
        current->PostMessage(WM_USER + 1, kCodeProductsLoaded, 0);
    }
    WriteLog(3, u"LoadAllSymbol Finish!");
}
