// Formula engine budgets: compiling the default MACD, KDJ and BOLL formulas (each under 100 us) and evaluating
// MACD over 100,000 bars (under 5 ms) without an allocation per bar, and by a new engine at most 3 times as long as
// a fused hand-written loop. The "allocs" counter is the number of heap
// allocations of one whole evaluation (engine, compile and run); it stays the same from 1,000 to 100,000 bars.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <time.h>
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

// A calculation of the definition over every row, on the one-minute period.
FormulaComputeRequest RequestOver(const std::vector<BarRow>& rows, CFormularContent& definition) {
    FormulaComputeRequest request;
    request.nLastIndex = static_cast<int>(rows.size()) - 1;
    request.pRows = rows.data();
    request.pDefinition = &definition;
    request.nPeriod = PERIOD_MIN1;
    return request;
}

// One indicator calculation as the bar store makes it: engine, parameters, compile and run over the rows.
void RunFormula(benchmark::State& state, const IndicatorText& text) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<BarRow> rows = MakeBars(count);
    CFormularContent definition;
    MakeDefinition(text, definition);
    FormulaComputeRequest request = RequestOver(rows, definition);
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

// The processor time of the calling thread.
struct ThreadClock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<ThreadClock, duration>;
    static time_point now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
    }
};

// MACD over 100,000 bars as a chart recomputes it when it has no engine of it yet (another period, changed
// parameters, a new definition): a new engine compiles and runs the formula, the three lines are copied out and the
// engine goes. Beside it, in the same run, the fused one-pass loop a programmer would write by hand; "ratio" is the
// engine's time over the loop's. Goal: at most 3.
void BM_MacdNewEngineAgainstFusedLoop(benchmark::State& state) {
    constexpr int kBars = 100000;
    const std::vector<BarRow> rows = MakeBars(kBars);
    CFormularContent definition;
    MakeDefinition(kMacd, definition);
    FormulaComputeRequest request = RequestOver(rows, definition);
    ARRAY_BE lines[3];
    for (ARRAY_BE& line : lines)
        line.AllocValues(kBars);
    std::vector<double> dif(kBars), dea(kBars), macd(kBars);
    // The thread's processor time: a machine busy with other work takes the processor away from either part alike.
    using Clock = ThreadClock;
    Clock::duration engineTime{}, loopTime{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        CFormularComputeParent* pEngine = nullptr;
        const int result = CreateFormulaCompute(pEngine, request);
        if (result != 0 || pEngine->m_nLineCount != 3) {
            delete pEngine;
            state.SkipWithError("formula did not run");
            break;
        }
        for (int n = 0; n < 3; ++n) {
            CString name;
            int index = n;
            pEngine->GetLine(index, lines[n], name);
        }
        delete pEngine;
        const Clock::time_point middle = Clock::now();
        // The averages as the engine's ema computes them, y += (x - y) * 2 / (N + 1), so that the lines agree.
        const double fast = 2.0 / 13, slow = 2.0 / 27, signal = 2.0 / 10;
        double s = rows[0].m_fClose, l = s, d = 0.0;
        for (int i = 0; i < kBars; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const double c = rows[k].m_fClose;
            s += (c - s) * fast;
            l += (c - l) * slow;
            const double diff = s - l;
            d = i == 0 ? diff : d + (diff - d) * signal;
            dif[k] = diff;
            dea[k] = d;
            macd[k] = 2 * (diff - d);
        }
        benchmark::DoNotOptimize(macd.data());
        benchmark::ClobberMemory();
        loopTime += Clock::now() - middle;
        engineTime += middle - start;
        if (std::fabs(lines[2].m_pValues[kBars - 1] - macd[kBars - 1]) > 1e-9) {
            state.SkipWithError("the engine and the loop disagree");
            break;
        }
    }
    const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double engineMs = std::chrono::duration<double, std::milli>(engineTime).count() / iterations;
    const double loopMs = std::chrono::duration<double, std::milli>(loopTime).count() / iterations;
    state.counters["engine_ms"] = engineMs;
    state.counters["loop_ms"] = loopMs;
    state.counters["ratio"] = loopMs > 0.0 ? engineMs / loopMs : 0.0;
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
BENCHMARK(BM_MacdNewEngineAgainstFusedLoop)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
