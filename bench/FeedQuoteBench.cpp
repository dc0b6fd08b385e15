// The road of a pushed quote: quote-push frames of 25 codes, encoded once through the wire protocol, are decoded
// on a feed thread and handed to the pushed-quote slot of the feed callback, which merges each into the quote
// store; the interface thread then flushes the changed codes (as the main frame's timer does) and a registered
// window handles their WM_USER+1 codes 1 and 11. Goal: at least 1,000,000 quotes a second in each of the four
// runs: codes with and without a code-time record from the server (without one, a code's day follows the
// trading calendar and its summer or winter time), and the time zone from /etc/localtime (TZ unset) or from TZ.
// Beside the rate over real time, quotes_per_cpu_s counts them over the processor time of the feed thread and the
// flush: the rate an idle machine gives, where a busy one makes the threads wait for a processor.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <string>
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
// Each iteration's stream covers the minute of market time after the last one's, from 14:00:30 UTC on a Monday
// (about 7 pushes a second per code), so the once-a-minute trading-day lookup and new bars of each code weigh as
// they do in a live feed.
constexpr std::int32_t kStartTime = 1765807230; // 2025-12-15T14:00:30Z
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

// The processor time the calling thread has used.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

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

// A recorded stream from the time from: every code pushed in turn, prices on a random walk of 0.01 steps.
std::vector<std::uint8_t> RecordFrames(std::int32_t from, std::mt19937& gen, std::vector<float>& price) {
    std::uniform_int_distribution<int> step(-3, 3);
    std::vector<std::uint8_t> frames;
    frames.reserve(static_cast<std::size_t>(kCodes) * kPushesPerCode * 128);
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
            push.quote.nTime = from + round * kStreamSeconds / kPushesPerCode;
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

// TZ for one run: unset (the zone of /etc/localtime) or the given zone; the old value back when it ends.
class ZoneForRun {
public:
    explicit ZoneForRun(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        if (zone)
            setenv("TZ", zone, 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ~ZoneForRun() {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

// Arguments: code-time records (0 none, 1 one per code as the server sends them), zone (0 TZ unset, 1 TZ set).
void BM_PushedQuotesToAWindow(benchmark::State& state) {
    const bool codeTimes = state.range(0) != 0;
    const ZoneForRun zone(state.range(1) != 0 ? "America/New_York" : nullptr);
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
    for (int i = 0; i < kCodes; ++i) {
        if (codeTimes)
            hub->SaveCodeTime(CodeIdOf(i), 0);
        hub->m_market.SaveOneMarket(CodeIdOf(i), Listed(i), SAVE_MARKET_LISTED);
    }
    hub->m_market.FlushChangedQuotes();

    QuoteWnd wnd;
    if (!wnd.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0)) {
        state.SkipWithError("window not created");
        return;
    }
    hub->m_market.AddWnd(wnd.m_hWnd);
    CDataInterface& callback = *CDataInterface::GetInstance();
    std::mt19937 gen(42);
    std::vector<float> price(kCodes);
    for (int i = 0; i < kCodes; ++i)
        price[i] = 100.0f + static_cast<float>(i);
    std::int32_t from = kStartTime;

    long long total = 0;
    double cpu = 0; // of the feed thread and the flush, as an idle machine would give them
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<std::uint8_t> frames = RecordFrames(from, gen, price);
        from += kStreamSeconds;
        state.ResumeTiming();
        long long quotes = 0;
        double feedCpu = 0;
        std::thread feed([&] {
            const double before = ThreadCpuSeconds();
            quotes = FeedStream(frames, callback);
            feedCpu = ThreadCpuSeconds() - before;
        });
        feed.join();
        const double flushBefore = ThreadCpuSeconds();
        const long long target = wnd.handled + 2 * kCodes;
        hub->m_market.FlushChangedQuotes();
        while (wnd.handled < target)
            AfxPumpMessages(0);
        cpu += feedCpu + ThreadCpuSeconds() - flushBefore;
        if (quotes != static_cast<long long>(kCodes) * kPushesPerCode) {
            state.SkipWithError("a frame did not decode");
            break;
        }
        total += quotes;
    }
    state.SetItemsProcessed(total);
    state.counters["quotes_per_cpu_s"] = cpu > 0 ? static_cast<double>(total) / cpu : 0;
    wnd.DestroyWindow();
    CDataInterface::DeleteInstance();
    CData::DeleteInstance();
    CState::DeleteInstance();
}
BENCHMARK(BM_PushedQuotesToAWindow)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"code_times", "tz_set"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0); // no display needed
    return RunPlatformBenchmarks(argc, argv);
}
