// Quote push to the trade windows: one product with 100 holdings; the holdings' profits and margins, the store's
// totals and the summary are recomputed and the quote goes to the order ticket, the close-position and stop-level
// dialogs and the trade-list pane (its 100 position rows). Budget: under 100 us a push.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "marketdata/Data.h"
#include "marketdata/MarketData.h"
#include "core/NumberText.h"
#include "support/BenchMain.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "trade/tickets/DlgOdd.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/DlgSettingStopLoseWin.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/TradeData.h"

namespace {

constexpr int kHoldings = 100;

// Everything before the loop is untimed setup. The library may call this function several times to
// settle the iteration count, so the setup must stand being repeated on stores obtained through
// GetInstance.
void BM_PushQuoteOneProduct100Holdings(benchmark::State& state) {
    ZEP4_DATA_SYMBOL s;
    s.id = 1;
    s.Name = u"XAUUSD";
    s.Source = u"XAU";
    s.DipName = u"XAUUSD";
    s.Digits = 2;
    s.Enable = 1;
    s.uTradeState = 1;
    s.Contract = 100;
    s.marginInitial = 1000;
    s.strBaseCurrency_ = u"XAU";
    s.strProfitCurrency_ = u"USD";
    CInterfaceSymbol::GetInstance()->Add(s);
    CTradeData* store = CTradeData::GetInstance();
    store->MapProduct(s);
    ZEP4_GROUP_INFO group;
    group.Currency = u"USD";
    store->SetAccountGroup(group);

    // One code keys the dictionary entry, the saved quote and the push in the loop, so all three
    // must use this same value.
    const int code = static_cast<int>(PackShortCode("XAU"));
    auto info = std::make_unique<SymbolInfo>();
    info->nCodeId = code;
    info->nDigits = 2;
    info->nClientMask = 1;
    // The array includes its terminating null, so the copy writes four char16_t and leaves szCode
    // terminated.
    const char16_t text[] = u"XAU";
    std::copy(std::begin(text), std::end(text), info->szCode);
    CData::GetInstance()->m_dict.m_mapSymbols[code] = std::move(info);
    wire::FeedQuote q;
    q.nCodeId = code;
    q.dwTypeWord = 1u | (2u << 8) | (4u << 16);
    q.fPrice = 2000.0f;
    q.fBuy = 2000.5f;
    q.fSell = 2000.0f;
    q.fHigh = 2010.0f;
    q.fLow = 1990.0f;
    q.nTime = 1700000000;
    CData::GetInstance()->m_market.SaveOneMarket(code, q, SAVE_MARKET_LISTED);

    CBullionTraderDlg dlg;
    CDlgIndent pane;
    CDlgOdd ticket;
    CDlgPingCang close;
    CDlgSettingStopLoseWin stops;
    CDlgAccount account;
    dlg.m_pDlgIndent = &pane;
    dlg.m_pDlgOdd = &ticket;
    dlg.m_pDlgPingCang = &close;
    dlg.m_pDlgStopLoseWin = &stops;
    dlg.m_pDlgAccount = &account;
    // Matches the product's Name and the holdings' symbol, not its Source.
    ticket.m_strSymbol = "XAUUSD";
    // Ids run from 100 to 199 and the values vary in a cycle of 20: i = 7 gives id 107, volume
    // 0.3, dr 1 and price 1997. Prices span 1990 to 2009, on both sides of the quote's 2000.
    for (int i = 0; i < kHoldings; ++i) {
        _st_Data2_Pos p;
        p.posid = static_cast<std::uint32_t>(100 + i);
        p.symbol = u"XAUUSD";
        p.volume = 0.1 * (1 + i % 5);
        p.dr = static_cast<std::uint8_t>(i % 2 ? 1 : 2);
        p.price = 1990 + i % 20;
        store->AddPosition(p);
        dlg.ApplyPositionAdd(p);
    }
    // The quote was saved once above, so each push works from the same prices and the cost of
    // saving is left out.
    for (auto _ : state) {
        dlg.PushQuoteToTradeWindows(code);
        benchmark::DoNotOptimize(store->m_dTotalFloatProfit);
    }
    // Read back from the store rather than taken from kHoldings, so the report shows how many rows
    // it really held.
    state.counters["holdings"] = static_cast<double>(store->GetPositionRows().size());
}
// Microseconds, to read directly against the budget.
BENCHMARK(BM_PushQuoteOneProduct100Holdings)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
