// Frame decoding of the wire: pushed quotes (the busiest frames a terminal receives) and a 10,000-row bar page.
// Goals: at least 3 million pushed-quote frames a second on one core; a 10,000-row bar page under 2 ms.

#include <benchmark/benchmark.h>

#include <vector>

#include "wire/Codec.h"

namespace {

constexpr int kCodes = 25;

// One pushed-quote frame per code, back to back as they arrive on a connection.
std::vector<std::vector<std::uint8_t>> PushFrames() {
    std::vector<std::vector<std::uint8_t>> frames;
    for (int i = 0; i < kCodes; ++i) {
        wire::QuotePushMessage push;
        push.quote.nCodeId = 3223601 + i;
        push.quote.dwTypeWord = 0x080301;
        push.quote.fSell = 2345.25f + static_cast<float>(i);
        push.quote.fBuy = push.quote.fSell + 0.5f;
        push.quote.fPrice = push.quote.fSell;
        push.quote.fHigh = push.quote.fSell + 3;
        push.quote.fLow = push.quote.fSell - 3;
        push.quote.fOpen = push.quote.fSell - 1;
        push.quote.fPreClose = push.quote.fSell - 2;
        push.quote.fVolume = 1000.0f + static_cast<float>(i);
        push.quote.fCurVolume = 1;
        push.quote.nTime = 1765700000 + i;
        frames.push_back(wire::EncodeFrame(push, 0));
    }
    return frames;
}

void BM_DecodePushedQuotes(benchmark::State& state) {
    const auto frames = PushFrames();
    wire::Frame frame;
    std::int64_t decoded = 0;
    for (auto _ : state) {
        for (const auto& bytes : frames) {
            if (wire::DecodeFrame(bytes.data(), bytes.size(), frame) != wire::Verdict::Ok)
                state.SkipWithError("decode failed");
            benchmark::DoNotOptimize(std::get<wire::QuotePushMessage>(frame.body).quote.fSell);
        }
        decoded += kCodes;
    }
    state.SetItemsProcessed(decoded);
}
BENCHMARK(BM_DecodePushedQuotes);

void BM_DecodeBarPage10000(benchmark::State& state) {
    wire::BarPageMessage page;
    page.nCodeId = 3223601;
    page.nPeriod = 35;
    page.rows.resize(10000);
    for (int i = 0; i < 10000; ++i) {
        auto& row = page.rows[i];
        row.nTime = 1765000000u + 60u * static_cast<std::uint32_t>(i);
        row.fOpen = 2300.0f + static_cast<float>(i % 50);
        row.fHigh = row.fOpen + 2;
        row.fLow = row.fOpen - 2;
        row.fClose = row.fOpen + 1;
        row.fVolume = 60;
    }
    const auto bytes = wire::EncodeFrame(page, 17);
    wire::Frame frame;
    for (auto _ : state) {
        if (wire::DecodeFrame(bytes.data(), bytes.size(), frame) != wire::Verdict::Ok)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(std::get<wire::BarPageMessage>(frame.body).rows.back().fClose);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_DecodeBarPage10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
