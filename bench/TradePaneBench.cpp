// The trade-list pane under a quote storm: 200 positions over ten products (two of them cross pairs whose profit
// converts through a third product's quote) with their holding summary, the account strip and the account panel,
// filed directly into the store; quotes pushed one product after the other through the session controller's push,
// each one moving that product's prices and the account's totals, then the paints the platform makes for what the
// push invalidated (pane, grids, panel, all shown). Budget: 1,000 pushes a second keep the interface thread under
// 10 % busy, that is a push with its paints under 100 us.
//
// BM_Push measures the push alone (the windows invalidated, nothing painted); BM_PushAndPaint the push and the
// paints that follow it, one round of paints after every push (the program's paints gather the pushes of a few
// milliseconds, so this is the worst case). The share of painting is (PushAndPaint - Push) / PushAndPaint.
// BM_FullRepaint paints the whole pane, its grids and the panel once, as a resize or a theme change does. A busy
// machine slows every figure alike, so BM_PushAndPaint also reports its time per push as a share of one full
// repaint measured in the same run (counter per_full_repaint): the goal of 50 us against a full repaint of the
// quiet machine's figure reads as that share.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "marketdata/Data.h"
#include "marketdata/MarketData.h"
#include "core/NumberText.h"
#include "marketdata/State.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "support/BenchMain.h"
#include "trade/panes/DlgAccount.h"
#include "trade/panes/DlgIndent.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/TradeData.h"

namespace {

constexpr int kPositionsPerProduct = 20;

struct ProductSpec {
    const char16_t* name;
    const char16_t* quote; // the quote code the code id packs; the dictionary lists the product under its name
    const char16_t* base;
    const char16_t* profit;
    int digits;
    float price;
};
// Eight products priced in dollars (one with the dollar as base) and two cross pairs converting through USDJPY.
constexpr ProductSpec kProducts[] = {
    {u"XAUUSD", u"101", u"XAU", u"USD", 2, 2000.0f}, {u"XAGUSD", u"102", u"XAG", u"USD", 3, 24.5f},
    {u"XPTUSD", u"103", u"XPT", u"USD", 2, 950.0f},  {u"XPDUSD", u"104", u"XPD", u"USD", 2, 1020.0f},
    {u"EURUSD", u"105", u"EUR", u"USD", 5, 1.085f},  {u"GBPUSD", u"106", u"GBP", u"USD", 5, 1.265f},
    {u"AUDUSD", u"107", u"AUD", u"USD", 5, 0.655f},  {u"USDJPY", u"108", u"USD", u"JPY", 3, 150.2f},
    {u"EURJPY", u"109", u"EUR", u"JPY", 3, 163.0f},  {u"GBPJPY", u"110", u"GBP", u"JPY", 3, 190.0f},
};
constexpr int kProductCount = static_cast<int>(std::size(kProducts));

wire::FeedQuote QuoteOf(int code, const ProductSpec& spec, int step) {
    const float move = static_cast<float>((step % 7) - 3) * (spec.digits >= 5 ? 0.0001f : 0.05f);
    wire::FeedQuote q;
    q.nCodeId = code;
    q.dwTypeWord = 1u | (2u << 8) | (4u << 16);
    q.fSell = spec.price + move;
    q.fBuy = q.fSell + (spec.digits >= 5 ? 0.0002f : 0.3f);
    q.fPrice = q.fSell;
    q.fHigh = spec.price * 1.01f;
    q.fLow = spec.price * 0.99f;
    q.nTime = 1700000000 + step;
    return q;
}

// The store, the controller's windows and the quote codes, made once for all runs.
struct Scene {
    CBullionTraderDlg controller;
    CDlgIndent pane;
    CDlgAccount account;
    std::vector<int> codes;
    int step = 0;

    Scene() {
        RegisterResourceImages();
        CState::GetInstance()->m_nTradeLoginFlag = 2;
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        CTradeData* store = CTradeData::GetInstance();
        ZEP4_GROUP_INFO group;
        group.Currency = u"USD";
        store->SetAccountGroup(group);
        ZEP4_ACCOUNT_INFO& figures = store->GetAccount();
        figures.Balance = 1000000;
        figures.Margin = 200000;
        for (int i = 0; i < kProductCount; ++i) {
            const ProductSpec& spec = kProducts[i];
            ZEP4_DATA_SYMBOL s;
            s.id = static_cast<std::uint32_t>(i + 1);
            s.Name = spec.name;
            s.Source = spec.quote;
            s.DipName = spec.name;
            s.Digits = static_cast<std::uint8_t>(spec.digits);
            s.Enable = 1;
            s.uTradeState = 1;
            s.Contract = 100;
            s.marginInitial = 1000;
            s.PipsRatio = 10;
            s.strBaseCurrency_ = spec.base;
            s.strProfitCurrency_ = spec.profit;
            CInterfaceSymbol::GetInstance()->Add(s);
            store->MapProduct(s);
            const std::u16string quote(spec.quote);
            const int code = static_cast<int>(PackShortCode(std::string(quote.begin(), quote.end())));
            auto info = std::make_unique<SymbolInfo>();
            info->nCodeId = code;
            info->nDigits = spec.digits;
            info->nClientMask = 1;
            std::copy(spec.name, spec.name + std::char_traits<char16_t>::length(spec.name), info->szCode);
            CData::GetInstance()->m_dict.m_mapSymbols[code] = std::move(info);
            CData::GetInstance()->m_market.SaveOneMarket(code, QuoteOf(code, spec, 0), SAVE_MARKET_LISTED);
            codes.push_back(code);
        }
        pane.Create(CDlgIndent::IDD, nullptr);
        account.Create(CDlgAccount::IDD, nullptr);
        controller.m_pDlgIndent = &pane;
        controller.m_pDlgAccount = &account;
        if (!pane.m_bExpand)
            pane.OnExpandButton(); // the holding summary beside the positions
        pane.SetWindowPos(nullptr, 0, 0, 1400, 420, SWP_NOZORDER);
        pane.ShowWindow(SW_SHOW);
        account.ShowWindow(SW_SHOW);
        // Opened one product after the other, so the rows in view (the newest on top) belong to every product; more
        // bought than sold, so every quote moves the totals too.
        std::uint32_t id = 100;
        for (int k = 0; k < kPositionsPerProduct; ++k)
            for (int i = 0; i < kProductCount; ++i) {
                _st_Data2_Pos p;
                p.posid = id++;
                p.symbol = kProducts[i].name;
                p.volume = 0.1 * (1 + k % 4);
                p.dr = static_cast<std::uint8_t>(k % 2 ? 1 : 2);
                p.price = kProducts[i].price * (1.0 + 0.001 * (k % 9 - 4));
                store->AddPosition(p);
                controller.ApplyPositionAdd(p);
            }
        controller.PushQuoteToTradeWindows(0);
        Paint();
    }
    ~Scene() {
        controller.m_pDlgIndent = nullptr;
        controller.m_pDlgAccount = nullptr;
        pane.DestroyWindow();
        account.DestroyWindow();
    }
    // The next product's quote, filed and pushed.
    void Push() {
        const int i = step % kProductCount;
        CData::GetInstance()->m_market.SaveOneMarket(codes[i], QuoteOf(codes[i], kProducts[i], step / kProductCount + 1),
                                                     SAVE_MARKET_LISTED);
        controller.PushQuoteToTradeWindows(codes[i]);
        ++step;
    }
    // The paints waiting after a push (no waiting for further events).
    static void Paint() { AfxPumpMessages(0); }
    // Everything the pane and the panel show, painted again.
    void FullRepaint() {
        pane.Invalidate(FALSE);
        for (CtrlDll::CGridCtrl2* grid : {&pane.m_gridChiCang, &pane.m_gridGuaDan, &pane.m_gridTodayDeal,
                                          &pane.m_gridTodayWin, &pane.m_gridRealInfo, &pane.m_gridDetail[0],
                                          &pane.m_gridDetail[1], &pane.m_gridDetail[2], &pane.m_gridDetail[3]})
            if (grid->GetSafeHwnd() && grid->IsWindowVisible())
                grid->Invalidate(FALSE);
        account.Invalidate(FALSE);
        Paint();
    }
    // Microseconds of one full repaint, the mean of a few.
    double FullRepaintMicroseconds() {
        constexpr int kRounds = 20;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i)
            FullRepaint();
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / kRounds;
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

void Label(benchmark::State& state, const Scene& scene) {
    state.counters["positions"] = static_cast<double>(scene.pane.m_gridChiCang.GetRowCount() - 1);
    state.counters["summary_rows"] = static_cast<double>(scene.pane.m_gridDetail[DETAIL_HOLDING].GetRowCount() - 1);
}

void BM_Push(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.Push();
        state.PauseTiming();
        Scene::Paint(); // painted outside the measure, so every push starts from a painted pane
        state.ResumeTiming();
    }
    Label(state, scene);
}
BENCHMARK(BM_Push)->Unit(benchmark::kMicrosecond);

void BM_PushAndPaint(benchmark::State& state) {
    Scene& scene = TheScene();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.Push();
        Scene::Paint();
    }
    const double perPush = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double full = scene.FullRepaintMicroseconds();
    state.counters["full_repaint_us"] = full;
    state.counters["per_full_repaint"] = full > 0 ? perPush / full : 0;
    Label(state, scene);
}
BENCHMARK(BM_PushAndPaint)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state)
        scene.FullRepaint();
    Label(state, scene);
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
