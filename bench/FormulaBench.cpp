// Formula engine budgets: compiling the default MACD, KDJ and BOLL formulas (each under 100 us) and evaluating
// MACD over 100,000 bars (under 5 ms) without an allocation per bar. The "allocs" counter is the number of heap
// allocations of one whole evaluation (engine, compile and run); it stays the same from 1,000 to 100,000 bars.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "formula/FormularCompute.h"
#include "formula/FormularContent.h"
#include "marketdata/KLineData.h"

namespace {

std::atomic<long long> g_allocations{0};

struct IndicatorText {
    const char16_t* pszName;
    const char16_t* pszFormula;
    int nParams;
    const char16_t* pszParams[3];
    float fDefaults[3];
};

const IndicatorText kMacd = {u"MACD",
                             u"DIFF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:EMA(DIFF,MID);MACD:2*(DIFF-DEA),COLORSTICK;",
                             3,
                             {u"SHORT", u"LONG", u"MID"},
                             {12, 26, 9}};
const IndicatorText kKdj = {u"KDJ",
                            u"RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;K:SMA(RSV,M1,1);D:SMA(K,M2,1);"
                            u"J:3*K-2*D;",
                            3,
                            {u"N", u"M1", u"M2"},
                            {9, 3, 3}};
const IndicatorText kBoll = {
    u"BOLL", u"BOLL:MA(CLOSE,M);UB:BOLL+2*STD(CLOSE,M);LB:BOLL-2*STD(CLOSE,M);", 1, {u"M"}, {20}};

void MakeDefinition(const IndicatorText& text, CFormularContent& definition) {
    definition.m_strName = text.pszName;
    definition.m_strFormula = text.pszFormula;
    definition.m_byParamCount = static_cast<BYTE>(text.nParams);
    for (int i = 0; i < text.nParams; ++i) {
        definition.m_strParamName[i] = text.pszParams[i];
        definition.m_fDefault[i] = text.fDefaults[i];
    }
}

std::vector<BarRow> MakeBars(int count) {
    std::mt19937 random(7);
    std::normal_distribution<float> step(0.0f, 0.5f);
    std::vector<BarRow> rows(static_cast<std::size_t>(count));
    float price = 1800.0f;
    for (int i = 0; i < count; ++i) {
        BarRow& row = rows[static_cast<std::size_t>(i)];
        row.m_dwTime = 1700000000u + static_cast<DWORD>(i) * 60u;
        row.m_fOpen = price;
        price += step(random);
        row.m_fClose = price;
        row.m_fHigh = std::max(row.m_fOpen, row.m_fClose) + 0.3f;
        row.m_fLow = std::min(row.m_fOpen, row.m_fClose) - 0.3f;
        row.m_fVolume = 100.0f + static_cast<float>(i % 50);
        row.m_nVolume = static_cast<int>(row.m_fVolume);
    }
    return rows;
}

// The test compile of an editor or a store: an engine over one row, the parameters, the compile.
void CompileFormula(benchmark::State& state, const IndicatorText& text) {
    BarRow row;
    CString formula(text.pszFormula);
    formula.MakeLower();
    for (auto _ : state) {
        CFormularCompute engine(&row, formula);
        for (int i = 0; i < text.nParams; ++i) {
            CString name(text.pszParams[i]);
            name.MakeLower();
            engine.AddParameter(name, text.fDefaults[i]);
        }
        engine.Compile();
        if (engine.m_nErrorPos != -1)
            state.SkipWithError("formula did not compile");
        benchmark::DoNotOptimize(engine.m_nLineCount);
    }
}

void BM_CompileMACD(benchmark::State& state) {
    CompileFormula(state, kMacd);
}
void BM_CompileKDJ(benchmark::State& state) {
    CompileFormula(state, kKdj);
}
void BM_CompileBOLL(benchmark::State& state) {
    CompileFormula(state, kBoll);
}

// One indicator calculation as the bar store makes it: engine, parameters, compile and run over the rows.
void RunFormula(benchmark::State& state, const IndicatorText& text) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<BarRow> rows = MakeBars(count);
    CFormularContent definition;
    MakeDefinition(text, definition);
    FormulaComputeRequest request;
    request.nLastIndex = count - 1;
    request.pRows = rows.data();
    request.pDefinition = &definition;
    request.nPeriod = PERIOD_MIN1;
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        CFormularComputeParent* pEngine = nullptr;
        const int result = CreateFormulaCompute(pEngine, request);
        allocations = g_allocations.load(std::memory_order_relaxed) - before;
        if (result != 0)
            state.SkipWithError("formula did not run");
        benchmark::DoNotOptimize(pEngine->m_line[0].m_pValues);
        state.PauseTiming();
        delete pEngine;
        state.ResumeTiming();
    }
    state.counters["allocs"] = static_cast<double>(allocations);
    state.counters["bars"] = count;
}

void BM_RunMACD(benchmark::State& state) {
    RunFormula(state, kMacd);
}
void BM_RunKDJ(benchmark::State& state) {
    RunFormula(state, kKdj);
}
void BM_RunBOLL(benchmark::State& state) {
    RunFormula(state, kBoll);
}

} // namespace

// Counts heap allocations of the whole program (the benchmark's own ones happen outside the timed runs).
namespace {
void* CountedAlloc(std::size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void CountedFree(void* p) noexcept {
    std::free(p);
}
} // namespace

void* operator new(std::size_t size) {
    if (void* p = CountedAlloc(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return CountedAlloc(size);
}
void operator delete(void* p) noexcept {
    CountedFree(p);
}
void operator delete[](void* p) noexcept {
    CountedFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
    CountedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    CountedFree(p);
}

BENCHMARK(BM_CompileMACD)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompileKDJ)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompileBOLL)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunMACD)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunKDJ)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunBOLL)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
