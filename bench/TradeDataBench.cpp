// Trade-data store budgets: the received-command queue with one producer and one consumer (both locks and the
// semaphore per command; at least 1,000,000 commands a second), the feed threads' product lookup of a quote code
// (under 100 ns), the quote status of a code (under 1 us: a 64-row quote page asks it per row) and the floating
// profit of 100 positions over 10 products with cross pairs (under 50 us).

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "marketdata/Data.h"
#include "marketdata/MoneyConversion.h"
#include "core/NumberText.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/TradeData.h"
#include "ui/skin/KBWizard.h"

namespace {

// Measures the trade-data store from two sides. The queue run passes empty commands between two
// threads through a CTradeData of its own. The other runs call FillProducts first, which loads ten
// products into the shared CInterfaceSymbol and CTradeData instances, and then time lookups or
// profit sums on them. That setup stays outside the timed loops, but it is repeated whenever the
// library calls a benchmark function again, and the shared instances outlive each run.
struct Command : zep4::CCmdBase {};

void BM_QueueOneProducerOneConsumer(benchmark::State& state) {
    CTradeData store;
    const int kCommands = 100000;
    for (auto _ : state) {
        std::thread producer([&] {
            for (int i = 0; i < kCommands; ++i)
                store.PushCommand(new Command);
        });
        int popped = 0;
        // A null pop is not counted and the loop simply tries again, so the consumer spins until
        // all 100,000 commands have arrived. It deletes each one itself, and the next round starts
        // with nothing left over.
        while (popped < kCommands) {
            zep4::CCmdBase* p = store.PopCommand();
            if (p) {
                delete p;
                ++popped;
            }
        }
        producer.join();
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}
// Wall-clock time is used because half the work runs on the producer thread, which the main
// thread's CPU time would miss.
BENCHMARK(BM_QueueOneProducerOneConsumer)->Unit(benchmark::kMillisecond)->UseRealTime();

ZEP4_DATA_SYMBOL Symbol(std::uint32_t id, const char* name, const char* source, int digits, const char16_t* base,
                        const char16_t* profit) {
    ZEP4_DATA_SYMBOL s;
    s.id = id;
    s.Name = name;
    s.Source = source;
    s.DipName = name;
    s.Digits = static_cast<std::uint8_t>(digits);
    s.Enable = 1;
    s.uTradeState = 1;
    s.Contract = 100000;
    s.spread = 30;
    s.strBaseCurrency_ = base;
    s.strProfitCurrency_ = profit;
    return s;
}

// Ten products: USD-quoted, USD-based and cross pairs, with prices.
void FillProducts() {
    struct P {
        const char* name;
        const char* source;
        int digits;
        const char16_t* base;
        const char16_t* profit;
        double price;
    } products[] = {{"XAUUSD", "XAU", 2, u"XAU", u"USD", 2000.0},  {"XAGUSD", "XAG", 3, u"XAG", u"USD", 24.0},
                    {"EURUSD", "EUR", 5, u"EUR", u"USD", 1.1},     {"GBPUSD", "GBP", 5, u"GBP", u"USD", 1.25},
                    {"USDJPY", "JPY", 3, u"USD", u"JPY", 150.0},   {"USDCHF", "CHF", 5, u"USD", u"CHF", 0.9},
                    {"EURGBP", "EG", 5, u"EUR", u"GBP", 0.85},     {"EURJPY", "EJ", 3, u"EUR", u"JPY", 165.0},
                    {"GBPJPY", "GJ", 3, u"GBP", u"JPY", 190.0},    {"CHFJPY", "CJ", 3, u"CHF", u"JPY", 170.0}};
    std::uint32_t id = 1;
    for (const P& p : products) {
        const ZEP4_DATA_SYMBOL s = Symbol(id++, p.name, p.source, p.digits, p.base, p.profit);
        CInterfaceSymbol::GetInstance()->Add(s);
        CTradeData::GetInstance()->MapProduct(s);
        // The lookup goes by source, such as EUR for EURUSD, and its result is written through at
        // once, so the product has to be mapped first.
        TradeProduct* product = CTradeData::GetInstance()->FindProductInfo(p.source);
        // Buy lies 0.01 % above sell: 2000.0 gives 2000.2.
        product->dBuyPrice = p.price * 1.0001;
        product->dSellPrice = p.price;
        product->dLastPrice = p.price;
    }
    ZEP4_GROUP_INFO group;
    // Six of the ten products have a profit currency other than this one, for example EURGBP with
    // GBP.
    group.Currency = u"USD";
    CTradeData::GetInstance()->SetAccountGroup(group);
}

void BM_FeedProductLookup(benchmark::State& state) {
    FillProducts();
    ProductQuoteParams params;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CTradeData::GetInstance()->GetProductQuoteParams("EUR", params));
        benchmark::DoNotOptimize(params);
    }
}
BENCHMARK(BM_FeedProductLookup);

void BM_QuoteStatus(benchmark::State& state) {
    FillProducts();
    SetAccountGroupLoaded(true);
    SetGroupType(GROUP_TYPE_PM);
    auto info = std::make_unique<SymbolInfo>();
    const int code = static_cast<int>(PackShortCode("EUR"));
    info->nCodeId = code;
    info->nDigits = 5;
    info->nClientMask = 1;
    const char16_t text[] = u"EUR";
    // The array's end includes the terminating zero, so four characters are copied.
    std::copy(std::begin(text), std::end(text), info->szCode);
    // The packed code is both the map key and nCodeId, and the timed call asks for the same value.
    // A repeated run replaces the entry.
    CData::GetInstance()->m_dict.m_mapSymbols[code] = std::move(info);
    for (auto _ : state) {
        CKBItem rule;
        benchmark::DoNotOptimize(CTradeData::GetInstance()->GetQuoteStatus(code, rule));
        benchmark::DoNotOptimize(rule.m_nState);
    }
}
BENCHMARK(BM_QuoteStatus);

void BM_FloatingProfit100Positions(benchmark::State& state) {
    FillProducts();
    std::vector<const TradeProduct*> products;
    for (const auto& [code, p] : CTradeData::GetInstance()->GetProducts())
        products.push_back(p);
    for (auto _ : state) {
        double total = 0;
        for (int i = 0; i < 100; ++i) {
            // With ten products, position i takes product i % 10, ten positions each.
            const TradeProduct* p = products[static_cast<std::size_t>(i) % products.size()];
            // Side and volume follow from i: position 7 gets side 1 and 0.1 * (1 + 2) = 0.3. As 10
            // is a multiple of both 2 and 5, a product keeps the same side and volume in all its
            // positions.
            total += CalcPositionProfit(i % 2 ? 1 : 2, p, p->dSellPrice * 0.999, 0.1 * (1 + i % 5));
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_FloatingProfit100Positions)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
