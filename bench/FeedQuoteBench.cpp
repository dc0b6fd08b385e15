// The road of a pushed quote: quote-push frames of 25 codes, encoded once through the wire protocol, are decoded
// on a feed thread and handed to the pushed-quote slot of the feed callback, which merges each into the quote
// store; the interface thread then flushes the changed codes (as the main frame's timer does) and a registered
// window handles their WM_USER+1 codes 1 and 11. Goal: at least 1,000,000 quotes a second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <thread>
#include <variant>
#include <vector>

#include "core/LogWriter.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/State.h"
#include "platform/Messages.h"
#include "platform/Wnd.h"
#include "support/BenchMain.h"
#include "wire/Codec.h"

namespace {

constexpr int kCodes = 25;
constexpr int kPushesPerCode = 400; // pushes between two flushes: 10,000 quotes
constexpr int kForexKind = 8;
constexpr std::uint32_t kForexTypeWord = 1u | (3u << 8) | (static_cast<std::uint32_t>(kForexKind) << 16);
// The stream covers one minute of market time from 14:00:30 UTC on a Monday (about 7 pushes a second per code),
// so the once-a-minute trading-day lookup of each code weighs as it does in a live feed.
constexpr std::int32_t kStartTime = 1765720830;
constexpr int kStreamSeconds = 60;

int CodeIdOf(int i) {
    return 0x00303031 + (i << 16); // packed short texts "100", "101", "102", ... (first character in the low byte)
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

// The quotes of every code, listed once (a page answer) so that pushes merge.
wire::FeedQuote Listed(int i) {
    wire::FeedQuote q;
    q.nCodeId = CodeIdOf(i);
    q.dwTypeWord = kForexTypeWord;
    q.fPreClose = 100.0f + i;
    q.fOpen = 100.0f + i;
    q.fHigh = 101.0f + i;
    q.fLow = 99.0f + i;
    q.fPrice = 100.0f + i;
    q.fBuy = 100.05f + i;
    q.fSell = 100.0f + i;
    q.fVolume = 0.0f;
    q.fCurVolume = 0.0f;
    q.fAmount = 0.0f;
    q.nTime = kStartTime;
    return q;
}

// A recorded stream: every code pushed in turn, prices on a random walk of 0.01 steps.
std::vector<std::uint8_t> RecordFrames() {
    std::mt19937 gen(42);
    std::uniform_int_distribution<int> step(-3, 3);
    std::vector<float> price(kCodes);
    for (int i = 0; i < kCodes; ++i)
        price[i] = 100.0f + i;
    std::vector<std::uint8_t> frames;
    for (int round = 0; round < kPushesPerCode; ++round) {
        for (int i = 0; i < kCodes; ++i) {
            price[i] += 0.01f * step(gen);
            wire::QuotePushMessage push;
            push.quote = Listed(i);
            push.quote.fPrice = price[i];
            push.quote.fSell = price[i];
            push.quote.fBuy = price[i] + 0.05f;
            push.quote.fVolume = static_cast<float>(round + 1);
            push.quote.fCurVolume = 1.0f;
            push.quote.nTime = kStartTime + round * kStreamSeconds / kPushesPerCode;
            wire::AppendFrame(frames, push, 0);
        }
    }
    return frames;
}

// Decodes every frame of the stream and hands each quote to the pushed-quote slot; the number of quotes handed.
long long FeedStream(const std::vector<std::uint8_t>& frames, CDataInterface& callback) {
    long long quotes = 0;
    std::size_t at = 0;
    wire::Frame frame;
    while (at < frames.size()) {
        wire::Verdict verdict = wire::Verdict::Ok;
        const std::size_t size = wire::FrameSize(frames.data() + at, verdict);
        if (size == 0 || wire::DecodeFrame(frames.data() + at, size, frame) != wire::Verdict::Ok)
            break;
        if (const auto* push = std::get_if<wire::QuotePushMessage>(&frame.body)) {
            callback.OnNotifyMarket(&push->quote, 0);
            ++quotes;
        }
        at += size;
    }
    return quotes;
}

void BM_PushedQuotesToAWindow(benchmark::State& state) {
    g_nLogLevel = 1; // the usual level: the quote slot's own line (level 4) is not written
    CState::GetInstance()->SetRunning(true);
    CData* hub = CData::GetInstance();
    {
        CMyLock lock(&hub->m_dict.m_lock);
        for (int i = 0; i < kCodes; ++i) {
            auto info = std::make_unique<SymbolInfo>();
            info->nCodeId = CodeIdOf(i);
            info->cType0 = 1;
            info->cType1 = 3;
            info->cMarketKind = kForexKind;
            info->nDigits = 2;
            hub->m_dict.m_mapSymbols[CodeIdOf(i)] = std::move(info);
        }
    }
    for (int i = 0; i < kCodes; ++i)
        hub->m_market.SaveOneMarket(CodeIdOf(i), Listed(i), SAVE_MARKET_LISTED);
    hub->m_market.FlushChangedQuotes();

    QuoteWnd wnd;
    if (!wnd.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0)) {
        state.SkipWithError("window not created");
        return;
    }
    hub->m_market.AddWnd(wnd.m_hWnd);
    const std::vector<std::uint8_t> frames = RecordFrames();
    CDataInterface& callback = *CDataInterface::GetInstance();

    long long total = 0;
    for (auto _ : state) {
        long long quotes = 0;
        std::thread feed([&] { quotes = FeedStream(frames, callback); });
        feed.join();
        const long long target = wnd.handled + 2 * kCodes;
        hub->m_market.FlushChangedQuotes();
        while (wnd.handled < target)
            AfxPumpMessages(0);
        if (quotes != static_cast<long long>(kCodes) * kPushesPerCode) {
            state.SkipWithError("a frame did not decode");
            break;
        }
        total += quotes;
    }
    state.SetItemsProcessed(total);
    wnd.DestroyWindow();
    CDataInterface::DeleteInstance();
    CData::DeleteInstance();
    CState::DeleteInstance();
}
BENCHMARK(BM_PushedQuotesToAWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0); // no display needed
    return RunPlatformBenchmarks(argc, argv);
}
