// First quotes, margins and totals of the session controller once the product and position lists are complete
// (and after an account switch), and the link of every position to its product's holding summary.

#include <algorithm>
#include <cmath>
#include <map>

#include "core/LogWriter.h"
#include "marketdata/Data.h"
#include "marketdata/MarketData.h"
#include "platform/Encoding.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/TradeData.h"
#include "trading/TradeEntryHelpers.h"

namespace {

// One missing side is enough: a buy price of 1.25 with a sell price of 0 counts as no price. The
// tolerance avoids comparing doubles with zero exactly.
bool HasNoPrice(const TradeProduct& product) {
    return std::fabs(product.dBuyPrice) < 0.001 || std::fabs(product.dSellPrice) < 0.001;
}

// The product's quote from the quote store into its record; false when the store has none.
bool TakeQuote(TradeProduct& product, MarketQuote& quote, const char16_t* pass) {
    int codeId = 0;
    // Both lookups must succeed before the record is touched, so on false the product keeps its
    // earlier prices and its bQuoted flag.
    if (!TradeSymbolToCodeId(product.strQuoteCode, codeId) ||
        !CData::GetInstance()->m_market.GetOneMarket(codeId, quote, nullptr, false))
        return false;
    WriteLog(1, u"FirstReqTick: %sbuy=%.5f,sale=%.5f,cur=%.5f", CString(pass), static_cast<double>(quote.Buy()),
             static_cast<double>(quote.Sell()), static_cast<double>(quote.NewPrice()));
    product.dBuyPrice = quote.Buy();
    product.dSellPrice = quote.Sell();
    product.dLastPrice = quote.NewPrice();
    product.bQuoted = true;
    return true;
}

// Copies the pointers, not the products: changes made through the list reach the store's own
// records, while the loops in FirstReqTick need not walk the store's map as they call into
// windows.
std::vector<TradeProduct*> ProductSnapshot() {
    std::vector<TradeProduct*> products;
    for (const auto& [code, product] : CTradeData::GetInstance()->GetProducts())
        if (product)
            products.push_back(product);
    return products;
}

} // namespace

// Works in a fixed order: missing prices, then the rows of the loaded lists, then each product's
// holdings and quote, and the account totals last, because they add up what the earlier steps
// computed.
void CBullionTraderDlg::FirstReqTick() {
    CTradeData* store = CTradeData::GetInstance();
    const std::vector<TradeProduct*> products = ProductSnapshot();
    for (TradeProduct* product : products) {
        MarketQuote quote;
        // This pass only fills gaps; a product that already has both prices keeps them until the
        // second pass.
        if (HasNoPrice(*product))
            TakeQuote(*product, quote, u"1");
    }
    // Each of the three lists has its own flag, so one that has not arrived is skipped without
    // holding up the others.
    if (m_bPositionsLoaded)
        FillPositionRows();
    if (m_bOrdersLoaded)
        FillOrderRows();
    if (m_bDealsLoaded)
        ReplayTodayDeals();
    for (TradeProduct* product : products) {
        // Runs before the quote is looked up, so a product without a quote still gets its holdings
        // and summary refreshed; the continue below skips only the push to the windows.
        RecomputeProductHoldings(product, 0, true, false);
        if (m_pDlgIndent)
            m_pDlgIndent->RefreshHoldingSummary(product->strTradeCode);
        MarketQuote quote;
        if (!TakeQuote(*product, quote, u"2"))
            continue;
        TicketQuote pushed;
        // The windows receive the trade code, although the quote was found through strQuoteCode.
        pushed.strCode = product->strTradeCode;
        pushed.dLast = quote.NewPrice();
        pushed.dBuy = quote.Buy();
        pushed.dSell = quote.Sell();
        pushed.dHigh = quote.High();
        pushed.dLow = quote.Low();
        pushed.nTime = static_cast<std::uint32_t>(quote.Time());
        if (m_pDlgOdd)
            m_pDlgOdd->RefreshQuote(pushed);
        if (m_pDlgPingCang)
            m_pDlgPingCang->RefreshQuote(pushed);
        if (m_pDlgIndent) {
            m_pDlgIndent->OnQuoteUpdate(&pushed, static_cast<int>(product->nCodeId), product->strTradeCode);
            m_pDlgIndent->UpdateAccountStrip();
            if (m_pDlgIndent->m_hWnd)
                m_pDlgIndent->Invalidate();
        }
        if (m_pDlgAccount)
            m_pDlgAccount->UpdateAccount();
        if (m_pDlgStopLoseWin)
            m_pDlgStopLoseWin->RefreshQuote(pushed);
    }
    // Summed from zero over all position rows: profits of 120 and -20 give 100.
    double profit = 0;
    double margin = 0;
    for (const auto& [key, holding] : store->GetPositionRows()) {
        profit += holding->totalprofit;
        margin += ComputeHoldingMargin(*holding);
    }
    store->m_dTotalFloatProfit = profit;
    // Despite its name, this member receives the margin sum.
    store->m_dProfitTotal2 = margin;
    RefreshHoldingSummaries();
}

void CBullionTraderDlg::RefreshHoldingSummaries() {
    CTradeData* store = CTradeData::GetInstance();
    std::map<std::uint32_t, _st_Data2_Pos> positions;
    // Works on a copy of the position map, so the calls in the loop cannot disturb the iteration.
    store->CopyPositionMap(positions);
    for (const auto& [id, position] : positions) {
        TradeProduct* product = ProductOfTradeSymbol(CStringToAnsi(position.symbol));
        if (!product)
            continue;
        ZEP4_CHICANG_INDENT* holding = store->FindPositionObject(PositionKey(id));
        // The search keeps the link unique: running this again after an account switch adds no
        // holding twice. The back pointer pProduct is set together with the list entry.
        if (holding && std::find(product->positions.begin(), product->positions.end(), holding) ==
                           product->positions.end()) {
            holding->pProduct = product;
            product->positions.push_back(holding);
        }
        // Runs once per position, also when the link already existed, so a product with three
        // positions is refreshed three times.
        if (m_pDlgIndent)
            m_pDlgIndent->RefreshHoldingSummary(product->strTradeCode);
    }
}
