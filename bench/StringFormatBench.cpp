// CString::Format on the shapes the hot paths use: prices, quantities, log line prefixes, short texts.

#include <benchmark/benchmark.h>

#include "platform/Locale.h"
#include "platform/String.h"

// Times CString::Format on three text shapes and _wtof on a price text. The formatting runs write
// into one CString kept across the rounds, so its construction stays outside the timed loop. Every
// result goes to DoNotOptimize, which keeps the compiler from dropping the work.
static void BM_FormatPrice(benchmark::State& state) {
    CString s;
    double price = 1834.25;
    for (auto _ : state) {
        s.Format(u"%.2f", price);
        benchmark::DoNotOptimize(s.GetString());
        // Moves the last printed digit, 1834.25 then 1834.26, so the rounds do not all format the
        // same value.
        price += 0.01;
    }
}
BENCHMARK(BM_FormatPrice);

static void BM_FormatLogPrefix(benchmark::State& state) {
    CString s;
    for (auto _ : state) {
        s.Format(u"[%d] [0x%x:0x%x] [%d-%02d-%02d %02d:%02d:%02d %03d] ", 1, 4242u, 4243u, 2026, 12, 14, 9, 30, 5, 123);
        benchmark::DoNotOptimize(s.GetString());
    }
}
BENCHMARK(BM_FormatLogPrefix);

static void BM_FormatMixed(benchmark::State& state) {
    CString s;
    const CString code(u"AUTD");
    for (auto _ : state) {
        s.Format(u"%s %I64d %.3f %S", code, 123456789012LL, 0.125, "lots");
        benchmark::DoNotOptimize(s.GetString());
    }
}
BENCHMARK(BM_FormatMixed);

static void BM_ParsePrice(benchmark::State& state) {
    const CString text(u"1834.25");
    for (auto _ : state)
        benchmark::DoNotOptimize(_wtof(text));
}
BENCHMARK(BM_ParsePrice);

BENCHMARK_MAIN();
