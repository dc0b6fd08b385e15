// The quote road inside the terminal: a pushed quote filed by the quote store (merge and changed mark), then by
// the tick store (a provisional tick after the feed's), the time-share store (the current day's minute) and the
// bar store (the four live periods), for 100 codes with their sessions open; every 50,000 pushes the changed codes
// are flushed to 10 windows, whose WM_USER+1 messages are handled on the interface thread. Goal: at least
// 1,000,000 quotes a second on one thread. Beside it, a window's copy of one quote (GetOneMarket): under 1 us.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "core/LogWriter.h"
#include "marketdata/Data.h"
#include "marketdata/MarketTime.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "platform/Messages.h"
#include "platform/SystemTime.h"
#include "platform/Wnd.h"
#include "support/BenchMain.h"

namespace {

constexpr int kCodes = 100;
constexpr int kPushesPerFlush = 50000;
constexpr int kWindows = 10;
constexpr int kForexKind = 8;
constexpr std::uint32_t kForexTypeWord = 1u | (3u << 8) | (static_cast<std::uint32_t>(kForexKind) << 16);
// 2026-03-02 08:00 UTC, a Monday: inside the sessions (each code trades round the clock from 00:00).
constexpr DWORD kStart = 1772438400u;
// Market time one flush's pushes cover: 500 pushes of each code over ten minutes.
constexpr DWORD kSecondsPerFlush = 600;

int CodeIdOf(int i) {
    return 0x00303031 + ((i % 10) << 16) + ((i / 10) << 8); // packed short texts "100" to "199"
}

class QuoteWnd : public CWnd {
public:
    long long handled = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_DATA_NOTIFY) {
            ++handled;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

wire::FeedQuote Quote(int i, DWORD t, float price) {
    wire::FeedQuote q;
    q.nCodeId = CodeIdOf(i);
    q.dwTypeWord = kForexTypeWord;
    q.fPreClose = 100.0f + i;
    q.fOpen = 100.0f + i;
    q.fHigh = 101.0f + i;
    q.fLow = 99.0f + i;
    q.fPrice = price;
    q.fBuy = price + 0.05f;
    q.fSell = price;
    q.fVolume = 1.0f;
    q.fCurVolume = 1.0f;
    q.fAmount = 0.0f;
    q.nTime = static_cast<std::int32_t>(t);
    return q;
}

// The hub with 100 listed codes, each with feed ticks, a time-share day and its session from 00:00.
void FillHub() {
    g_nLogLevel = 1; // the usual level
    CState::GetInstance()->SetRunning(true);
    CData* hub = CData::GetInstance();
    SetMarketClock(kStart, GetTickCount());
    const DWORD day = TradingDayStart(kStart);
    for (int i = 0; i < kCodes; ++i) {
        const int code = CodeIdOf(i);
        {
            auto info = std::make_unique<SymbolInfo>();
            info->nCodeId = code;
            info->cType0 = 1;
            info->cType1 = 3;
            info->cMarketKind = kForexKind;
            info->nDigits = 2;
            CMyLock lock(&hub->m_dict.m_lock);
            hub->m_dict.m_mapSymbols[code] = std::move(info);
        }
        hub->SaveCodeTime(code, 0);
        hub->m_market.SaveOneMarket(code, Quote(i, kStart, 100.0f + i), SAVE_MARKET_LISTED);

        std::vector<std::uint32_t> tickWords(3 + 5);
        wire::TickPage ticks;
        ticks.nCodeId = static_cast<std::uint32_t>(code);
        ticks.nCount = 1;
        wire::TickPageEntry tick;
        tick.nIndex = 1;
        tick.nTime = kStart - 1;
        tick.fPrice = 100.0f + i;
        tick.fVolume = 1.0f;
        std::memcpy(tickWords.data(), &ticks, sizeof ticks);
        std::memcpy(tickWords.data() + 3, &tick, sizeof tick);
        hub->m_detail.SaveTickPage(code, reinterpret_cast<const wire::TickPage*>(tickWords.data()));

        wire::UptrendPage minutes;
        minutes.nCodeId = static_cast<std::uint32_t>(code);
        minutes.nDay = day;
        minutes.fClose = 100.0f + i;
        minutes.nCount = 0;
        hub->m_uptrend.SaveUptrendPage(code, day, &minutes);
    }
    hub->m_market.FlushChangedQuotes();
}

// One flush's pushes: every code in turn, prices on a random walk of 0.01 steps, times over ten minutes.
std::vector<wire::FeedQuote> Stream(DWORD from, std::mt19937& gen, std::vector<float>& price) {
    std::uniform_int_distribution<int> step(-3, 3);
    std::vector<wire::FeedQuote> quotes;
    quotes.reserve(kPushesPerFlush);
    const int rounds = kPushesPerFlush / kCodes;
    for (int round = 0; round < rounds; ++round) {
        const DWORD t = from + static_cast<DWORD>(round) * kSecondsPerFlush / static_cast<DWORD>(rounds);
        for (int i = 0; i < kCodes; ++i) {
            price[i] += 0.01f * static_cast<float>(step(gen));
            quotes.push_back(Quote(i, t, price[i]));
        }
    }
    return quotes;
}

void BM_QuoteRoad(benchmark::State& state) {
    FillHub();
    CData* hub = CData::GetInstance();
    std::vector<std::unique_ptr<QuoteWnd>> windows;
    for (int w = 0; w < kWindows; ++w) {
        auto wnd = std::make_unique<QuoteWnd>();
        if (!wnd->CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0)) {
            state.SkipWithError("window not created");
            return;
        }
        hub->m_market.AddWnd(wnd->m_hWnd);
        windows.push_back(std::move(wnd));
    }
    std::mt19937 gen(42);
    std::vector<float> price(kCodes);
    for (int i = 0; i < kCodes; ++i)
        price[i] = 100.0f + static_cast<float>(i);
    DWORD from = kStart + 1;
    long long total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<wire::FeedQuote> quotes = Stream(from, gen, price);
        from += kSecondsPerFlush;
        SetMarketClock(from, GetTickCount());
        state.ResumeTiming();

        for (const wire::FeedQuote& q : quotes)
            hub->m_market.SaveOneMarket(q.nCodeId, q, SAVE_MARKET_PUSHED);
        hub->m_market.FlushChangedQuotes();
        for (auto& wnd : windows) {
            const long long target = 2LL * kCodes;
            while (wnd->handled < target)
                AfxPumpMessages(0);
            wnd->handled = 0;
        }
        total += static_cast<long long>(quotes.size());
    }
    state.SetItemsProcessed(total);
    for (auto& wnd : windows)
        wnd->DestroyWindow();
    CData::DeleteInstance();
    CState::DeleteInstance();
}
// 20 flushes: a million pushes (the tick store keeps every provisional tick, so the count is bounded).
BENCHMARK(BM_QuoteRoad)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_GetOneMarket(benchmark::State& state) {
    FillHub();
    CData* hub = CData::GetInstance();
    MarketQuote quote;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(hub->m_market.GetOneMarket(CodeIdOf(i), quote, nullptr, false));
        i = (i + 1) % kCodes;
    }
    state.SetItemsProcessed(state.iterations());
    CData::DeleteInstance();
    CState::DeleteInstance();
}
BENCHMARK(BM_GetOneMarket);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0); // no display needed
    return RunPlatformBenchmarks(argc, argv);
}
