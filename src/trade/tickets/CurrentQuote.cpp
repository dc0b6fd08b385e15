/*
 * Fills a single TicketQuote by trying price sources in turn and stopping at the first hit. The
 * product record serves both later steps: it gives its own prices, or the code for the market-data
 * lookup. The price check stands apart and is not part of that search.
 */
#include "trade/tickets/CurrentQuote.h"

#include <cmath>

#include "marketdata/MarketData.h"
#include "tradedata/ProductInfo.h"
#include "tradedata/TradeData.h"

bool IsUsableQuote(const TicketQuote& quote) {
    // NaN compares false with 0, so the finite test has to catch it; zero passes.
    for (const double v : {quote.dLast, quote.dBuy, quote.dSell, quote.dHigh, quote.dLow})
        if (!std::isfinite(v) || v < 0)
            return false;
    return true;
}

bool GetProductCurrentQuote(const std::string& tradeCode, const std::map<std::string, TicketQuote>* pPushed,
                            TicketQuote& out) {
    out = TicketQuote();
    out.strCode = tradeCode;
    if (pPushed) {
        auto it = pPushed->find(tradeCode);
        if (it != pPushed->end()) {
            out = it->second;
            return true;
        }
    }
    CTradeData* store = CTradeData::GetInstance();
    const TradeProduct* product = store->FindProductByName(store->MapSymbolCode(tradeCode));
    if (product && product->bQuoted) {
        out.dLast = product->dLastPrice;
        out.dBuy = product->dBuyPrice;
        out.dSell = product->dSellPrice;
        return true;
    }
    MarketQuote quote;
    if (product && LookupQuoteCodeInfo(product->strQuoteCode, quote)) {
        out.dLast = quote.NewPrice();
        out.dBuy = quote.Buy();
        out.dSell = quote.Sell();
        out.dHigh = quote.High();
        out.dLow = quote.Low();
        out.nTime = static_cast<std::uint32_t>(quote.Time());
        // One positive side is enough: buy 0 with sell 1.25 counts as a quote.
        return out.dBuy > 0 || out.dSell > 0;
    }
    return false;
}
