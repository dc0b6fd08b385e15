// The order ticket with a store of 200 products: opening it through the session controller up to its first complete
// paint (the first opening fills the product list, a later one finds it filled), and a quote of its own product
// (market expanded, and pending) with the direction row drawn at once and the paint it causes, against a quote of
// another product. Budgets: an opening under 50 ms, an own quote under 1 ms.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "support/BenchMain.h"
#include "support/TradeSymbols.h"
#include "trade/tickets/DlgOdd.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"

namespace {

// Times the ticket's opening and its quote refresh without a server, on stores filled once per
// process. Each Setup links a controller that reports itself logged in to a ticket window of its
// own; Open then goes through that controller and paints before it returns. The quote benchmarks
// share QuoteRefresh, which feeds quotes straight to the ticket.
constexpr int kProducts = 200;
// Unix seconds: 01:00 UTC on a Monday.
constexpr std::int64_t kMonday = 1'699'833'600 + 3600;

class LoggedInController : public CBullionTraderDlg {
public:
    // Reports a login without a session, so that tickets can be opened with no server running.
    bool IsTradeLoggedIn() const override { return true; }
    BOOL OnInitDialog() override { return TRUE; }
};

// Index 0 gives Q000 and 199 gives Q199, which is four characters and the terminator in the buffer
// of eight.
std::string Code(int i) {
    char text[8];
    std::snprintf(text, sizeof text, "Q%03d", i);
    return text;
}

// 200 tradable products with dictionary entries, all-day sessions and pushed prices.
void FillStore() {
    // The stores are singletons that outlive a Setup, and BM_FirstTicketOpen makes a new Setup in
    // each iteration, so only the first call fills them.
    static bool s_bFilled = false;
    if (s_bFilled)
        return;
    s_bFilled = true;
    SetTradeClock(kMonday, GetTickCount());
    CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
    CTradeData* store = CTradeData::GetInstance();
    for (int i = 0; i < kProducts; ++i) {
        const std::string source = Code(i);
        // The name differs from the source code in its first letter: Q005 is named P005.
        const CString name = AnsiToCString("P" + source.substr(1));
        const ZEP4_DATA_SYMBOL s =
            MakeTicketSymbol(static_cast<std::uint32_t>(i + 1), name.GetString(), AnsiToCString(source).GetString());
        CInterfaceSymbol::GetInstance()->Add(s);
        store->MapProduct(s);
        const int code = static_cast<int>(PackShortCode(source));
        auto info = std::make_unique<SymbolInfo>();
        info->nCodeId = code;
        info->nDigits = 2;
        info->nClientMask = 1;
        for (std::size_t c = 0; c < source.size(); ++c)
            info->szCode[c] = static_cast<char16_t>(source[c]);
        CData::GetInstance()->m_dict.m_mapSymbols[code] = std::move(info);
        for (std::uint32_t day = 0; day < 7; ++day) {
            ZEP4_TRADETIME_INFO t;
            // Seven ids per product keep them unique: product 0 takes 1000 to 1006, product 1
            // starts at 1007.
            t.ID = static_cast<std::uint32_t>(1000 + i * 7 + static_cast<int>(day));
            t.SymbolID = s.id;
            t.DayOfWeek = day;
            t.StartTime = 0;
            t.EndTime = 1439;
            t.Enable = 1;
            store->AddOrUpdateTradeTime(t);
        }
        if (TradeProduct* product = store->FindProductInfo(source)) {
            // Prices rise by one per product, so product 5 starts at 1935.4 buy and 1935.0 sell,
            // the base that QuoteRefresh moves around.
            product->dBuyPrice = 1930.4 + i;
            product->dSellPrice = 1930.0 + i;
            product->dLastPrice = 1930.2 + i;
            product->bQuoted = true;
        }
    }
}

struct Setup {
    LoggedInController controller;
    CDlgOdd ticket;
    Setup() {
        FillStore();
        controller.CreateEx(0, nullptr, u"controller", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
        // The controller holds a plain pointer to this member, so a Setup must stay where it was
        // built.
        controller.m_pDlgOdd = &ticket;
        TradeModule::GetInstance()->SetController(&controller);
        ticket.Create(CDlgOdd::IDD, nullptr);
    }
    ~Setup() {
        // The module outlives this Setup, so its pointer is cleared before the controller goes.
        TradeModule::GetInstance()->SetController(nullptr);
        ticket.DestroyWindow();
        controller.DestroyWindow();
    }
    void Open(int i, bool bPending = false) {
        const std::string source = Code(i);
        controller.OpenOrderTicket(static_cast<int>(PackShortCode(source)), 1, bPending ? 1 : 0, source);
        // Paints at once instead of waiting for the message loop, which puts the paint inside the
        // measured time.
        ticket.UpdateWindow();
    }
};

void BM_FirstTicketOpen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // A new ticket for each iteration, built while the timer is paused, so that every timed
        // opening is a first one.
        auto setup = std::make_unique<Setup>();
        state.ResumeTiming();
        setup->Open(0);
        benchmark::DoNotOptimize(setup->ticket.m_comboProduct.GetCount());
        state.PauseTiming();
        // Torn down by hand while the timer is paused; left to the end of the scope, the
        // destruction would be timed.
        setup.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstTicketOpen)->Unit(benchmark::kMillisecond);

void BM_LaterTicketOpen(benchmark::State& state) {
    Setup setup;
    // This untimed opening takes the cost of the first one out of the loop.
    setup.Open(0);
    int i = 0;
    for (auto _ : state) {
        // Alternates between products 1 and 2, so each opening switches to a product other than
        // the one shown.
        setup.Open(1 + (i++ % 2));
        benchmark::DoNotOptimize(setup.ticket.m_quote.dBuy);
    }
    state.counters["listed"] = setup.ticket.m_comboProduct.GetCount();
}
BENCHMARK(BM_LaterTicketOpen)->Unit(benchmark::kMillisecond);

void QuoteRefresh(benchmark::State& state, bool bPending, bool bOwn) {
    Setup setup;
    setup.Open(5, bPending);
    if (!bPending && !setup.ticket.m_bExpanded)
        setup.ticket.SendMessage(WM_TICKET_MORE, 0, 0);
    // Layout and first paint are finished here, so the loop times only what a quote causes.
    setup.ticket.ShowControlsForState();
    setup.ticket.UpdateWindow();
    TicketQuote quote;
    // The ticket is open on product 5, so P077, the name of product 77, makes the quote a foreign
    // one.
    quote.strCode = bOwn ? setup.ticket.m_strSymbol : std::string("P077");
    int i = 0;
    for (auto _ : state) {
        // The buy price swings between 1935.3 and 1935.5, so no quote repeats the price before it.
        const double move = (i++ % 2) ? 0.1 : -0.1;
        quote.dBuy = 1935.4 + move;
        quote.dSell = 1935.0 + move;
        quote.dLast = 1935.2 + move;
        setup.ticket.RefreshQuote(quote);
        setup.ticket.UpdateWindow();
        benchmark::DoNotOptimize(setup.ticket.m_bPriceMoved);
    }
}

void BM_OwnQuoteMarketExpanded(benchmark::State& state) {
    QuoteRefresh(state, false, true);
}
void BM_OwnQuotePending(benchmark::State& state) {
    QuoteRefresh(state, true, true);
}
// Uses the expanded market ticket too, so it differs from BM_OwnQuoteMarketExpanded only in the
// quote's code.
void BM_OtherProductQuote(benchmark::State& state) {
    QuoteRefresh(state, false, false);
}
BENCHMARK(BM_OwnQuoteMarketExpanded)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OwnQuotePending)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OtherProductQuote)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
