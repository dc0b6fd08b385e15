// Bar store budgets, each beside a hand-written loop over a plain array doing the same work:
// - DeriveBars building 60-minute bars (period 16, n = 60) from 100,000 one-minute bars: at most 3x the loop;
// - a new live bar: UpdateLiveBars, the incremental DeriveBars, GetOneKLine of 500 visible rows and CalcIndicator
//   of MACD: at most 3x the loop's fold and MACD over the same rows. The quotes walk through the hour after the
//   last page again and again, so the live bars since the page (which every read folds again) stay one hour's;
//   a page resets the derived bars anyway;
// - memory: 101 codes of 2,000 one-minute, 2,000 five-minute and 1,000 daily bars, reported as bytes per stored
//   bar (counter "bytes_per_bar", goal at most 96 with the map's overhead).

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formula/FormularContent.h"
#include "marketdata/Data.h"
#include "marketdata/KLineData.h"
#include "marketdata/MarketTime.h"

namespace {

// One-minute bars start at kStart + 60, one minute after a whole hour. The 100,000 of them make
// 1,666 full hours and 40 minutes over, so an hour fold gives 1,667 bars and the newest one is
// still partial.
constexpr int kCode = 3223601;
constexpr DWORD kStart = 1704067200u; // 2024-01-01 00:00 UTC
constexpr int kBaseBars = 100000;

// A bar page of one-minute bars as the feed delivers it.
std::vector<std::uint32_t> MinutePage(int code, int period, DWORD first, DWORD step, int n) {
    // Storage is in 32-bit words so the casts to the page structs are aligned. The division by 4
    // rounds down and the extra word covers any remainder.
    std::vector<std::uint32_t> buffer((sizeof(wire::BarPage) + sizeof(wire::BarPageRow) * n) / 4 + 1);
    wire::BarPage head;
    head.nCodeId = static_cast<std::uint32_t>(code);
    head.nPeriod = static_cast<std::uint32_t>(period);
    head.nCount = static_cast<std::uint32_t>(n);
    std::memcpy(buffer.data(), &head, sizeof head);
    // The rows follow the header without a gap, which is where page->Rows() is expected to find
    // them.
    auto* rows = reinterpret_cast<wire::BarPageRow*>(reinterpret_cast<std::uint8_t*>(buffer.data()) + sizeof head);
    for (int i = 0; i < n; ++i) {
        // The close swings between 1880 and 1920 on a sine, with high and low kept one point
        // either side, so high >= open, close >= low holds in each row. The same arguments give
        // the same page, which lets the store and the plain loops run on equal data.
        const float c = 1900.0f + 20.0f * std::sin(static_cast<float>(i) * 0.01f);
        rows[i].nTime = first + static_cast<DWORD>(i) * step;
        rows[i].fOpen = c - 0.5f;
        rows[i].fHigh = c + 1.0f;
        rows[i].fLow = c - 1.0f;
        rows[i].fClose = c;
        rows[i].fVolume = 10.0f + static_cast<float>(i % 7);
        rows[i].fAmount = rows[i].fVolume * c;
    }
    return buffer;
}

// Only a view into the buffer: the pointer dies with the vector. A temporary passed straight into
// a call lives until that call returns, as BM_MemoryPerBar relies on.
const wire::BarPage* AsPage(const std::vector<std::uint32_t>& buffer) {
    return reinterpret_cast<const wire::BarPage*>(buffer.data());
}

std::vector<BarRow> PlainRows(const std::vector<std::uint32_t>& buffer) {
    const wire::BarPage* page = AsPage(buffer);
    std::vector<BarRow> rows(page->nCount);
    for (std::uint32_t i = 0; i < page->nCount; ++i) {
        const wire::BarPageRow& r = page->Rows()[i];
        rows[i] = BarRow{r.nTime, r.fOpen, r.fHigh, r.fLow, r.fClose, r.fVolume, r.fAmount, 0, 0};
    }
    return rows;
}

// The hand-written fold of n-minute bars.
std::size_t FoldByHand(const std::vector<BarRow>& base, int n, std::vector<BarRow>& out) {
    out.clear();
    BarRow current;
    bool open = false;
    for (std::size_t i = 0; i < base.size(); ++i) {
        const BarRow& b = base[i];
        // The first minute is copied whole, which sets the open; later minutes only widen the
        // range, replace the close and add volume and amount.
        if (!open) {
            current = b;
            open = true;
        } else {
            current.m_fHigh = std::max(current.m_fHigh, b.m_fHigh);
            current.m_fLow = std::min(current.m_fLow, b.m_fLow);
            current.m_fClose = b.m_fClose;
            current.m_fVolume += b.m_fVolume;
            current.m_fAmount += b.m_fAmount;
            current.m_dwTime = b.m_dwTime;
        }
        // The second condition flushes an unfinished period at the end of the input; without it
        // the last 40 minutes of the 100,000 would be lost.
        if ((b.m_dwTime / 60) % static_cast<DWORD>(n) == 0 || i + 1 == base.size()) {
            const DWORD s = static_cast<DWORD>(n) * 60;
            // The stamp is the end of the period, so a partial bar is rounded up: minutes ending
            // at 10:40 are stamped 11:00, while one ending exactly on the hour keeps its time.
            current.m_dwTime = current.m_dwTime % s == 0 ? current.m_dwTime : (current.m_dwTime / s + 1) * s;
            out.push_back(current);
            open = false;
        }
    }
    return out.size();
}

// Each EMA of N weighs the new value 2/(N+1), hence 2 and 11 over 13, 2 and 25 over 27, 2 and 8
// over 10. Closes of 100 then 113 give e12 = 102, e26 = 100.963, DIF 1.037, DEA 0.207 and MACD
// 1.659. Needs n >= 1, as rows[0] is read before the loop.
void MacdByHand(const BarRow* rows, int n, std::vector<double>& dif, std::vector<double>& dea,
                std::vector<double>& macd) {
    dif.assign(static_cast<std::size_t>(n), 0.0);
    dea.assign(static_cast<std::size_t>(n), 0.0);
    macd.assign(static_cast<std::size_t>(n), 0.0);
    double e12 = rows[0].m_fClose, e26 = rows[0].m_fClose, d = 0.0;
    for (int i = 0; i < n; ++i) {
        e12 = (2.0 * rows[i].m_fClose + 11.0 * e12) / 13.0;
        e26 = (2.0 * rows[i].m_fClose + 25.0 * e26) / 27.0;
        dif[static_cast<std::size_t>(i)] = e12 - e26;
        // DEA starts at the first DIF instead of being averaged with the zero d was set to.
        d = i == 0 ? dif[0] : (2.0 * dif[static_cast<std::size_t>(i)] + 8.0 * d) / 10.0;
        dea[static_cast<std::size_t>(i)] = d;
        macd[static_cast<std::size_t>(i)] = 2.0 * (dif[static_cast<std::size_t>(i)] - d);
    }
}

// The old hub is deleted first because a benchmark function may be called several times while its
// iteration count is settled, and each call must begin with the same contents.
void SetUpHub() {
    CData::DeleteInstance();
    CData* data = CData::GetInstance();
    auto info = std::make_unique<SymbolInfo>();
    info->nCodeId = kCode;
    info->cMarketKind = 4;
    info->nDigits = 2;
    data->m_dict.m_mapSymbols[kCode] = std::move(info);
    data->SaveCodeTime(kCode, 0);
    auto* macd = new CFormularContent; // owned by the bar store
    // CalcIndicator looks the formula up by this name. Its three outputs are what BM_NewLiveBar
    // checks nLineCount against.
    macd->m_strName = u"MACD";
    macd->m_strFormula = u"DIFF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIFF,9);MACD:2*(DIFF-DEA),COLORSTICK;";
    data->m_kline.AddFormula(macd);
}

void BM_DeriveHourBars(benchmark::State& state) {
    SetUpHub();
    CKLineData& store = CData::GetInstance()->m_kline;
    const auto page = MinutePage(kCode, PERIOD_MIN1, kStart + 60, 60, kBaseBars);
    store.SaveKLinePage(kCode, PERIOD_MIN1, AsPage(page));
    // A page of one bar, equal to the first bar of the big page, so saving it again resets the
    // derived bars at little cost and brings no new prices.
    const auto touch = MinutePage(kCode, PERIOD_MIN1, kStart + 60, 60, 1);
    for (auto _ : state) {
        state.PauseTiming();
        store.SaveKLinePage(kCode, PERIOD_MIN1, AsPage(touch)); // forgets the derived stamps: a full rebuild
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.DeriveBars(kCode, PERIOD_NMINUTES, 60));
    }
    // Counts one-minute bars read, not hours built, so the rate compares directly with the loop by
    // hand.
    state.SetItemsProcessed(state.iterations() * kBaseBars);
}
BENCHMARK(BM_DeriveHourBars)->Unit(benchmark::kMillisecond);

void BM_DeriveHourBarsByHand(benchmark::State& state) {
    const std::vector<BarRow> base = PlainRows(MinutePage(kCode, PERIOD_MIN1, kStart + 60, 60, kBaseBars));
    std::vector<BarRow> out;
    // Room for all 1,667 hours up front, so no iteration pays for growing the vector.
    out.reserve(base.size() / 60 + 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(FoldByHand(base, 60, out));
    state.SetItemsProcessed(state.iterations() * kBaseBars);
}
BENCHMARK(BM_DeriveHourBarsByHand)->Unit(benchmark::kMillisecond);

void BM_NewLiveBar(benchmark::State& state) {
    SetUpHub();
    CKLineData& store = CData::GetInstance()->m_kline;
    const auto page = MinutePage(kCode, PERIOD_MIN1, kStart + 60, 60, kBaseBars);
    store.SaveKLinePage(kCode, PERIOD_MIN1, AsPage(page));
    BarWindow window;
    // Run once before timing, so the loop measures the incremental step and not the first build of
    // all the hours.
    store.GetOneKLine(kCode, PERIOD_NMINUTES, 0, -500, &window, nullptr, false, 60, 1, false);
    const DWORD pageEnd = kStart + 60u * kBaseBars;
    int step = 0;
    IndicatorResult result;
    wire::FeedQuote quote;
    quote.nCodeId = kCode;
    // Bits 16 and up carry the market kind, here 4 to agree with cMarketKind in SetUpHub.
    quote.dwTypeWord = 4u << 16;
    quote.fCurVolume = 1.0f;
    for (auto _ : state) {
        // Quotes come 20 seconds apart, three to a minute, from pageEnd + 30 to pageEnd + 3610,
        // then start over after 180. As pageEnd is 40 minutes past an hour, they fall on both
        // sides of an hour boundary.
        const DWORD t = pageEnd + 30 + static_cast<DWORD>(step++ % 180) * 20;
        quote.nTime = static_cast<std::int32_t>(t);
        quote.fPrice = 1900.0f + static_cast<float>(t % 13);
        store.UpdateLiveBars(kCode, &quote);
        store.GetOneKLine(kCode, PERIOD_NMINUTES, 0, -500, &window, nullptr, false, 60, 1, false);
        // The row pointer is taken anew each pass, after GetOneKLine has filled the window, and
        // skips the rows before the first visible one.
        benchmark::DoNotOptimize(store.CalcIndicator(u"MACD", window.rows.data() + window.nFirstVisible,
                                                     PERIOD_NMINUTES, 0, window.nVisible, 0, &result));
    }
    // A formula that failed to run would look fast, so a result without DIFF, DEA and MACD is
    // reported as an error.
    if (result.nLineCount != 3)
        state.SkipWithError("MACD gave no lines");
}
BENCHMARK(BM_NewLiveBar)->Unit(benchmark::kMicrosecond);

void BM_NewLiveBarByHand(benchmark::State& state) {
    std::vector<BarRow> base = PlainRows(MinutePage(kCode, PERIOD_MIN1, kStart + 60, 60, kBaseBars));
    std::vector<BarRow> hours;
    std::vector<double> dif, dea, macd;
    std::vector<BarRow> tail;
    std::vector<BarRow> window(500);
    const DWORD pageEnd = kStart + 60u * kBaseBars;
    int step = 0;
    for (auto _ : state) {
        const DWORD t = pageEnd + 30 + static_cast<DWORD>(step++ % 180) * 20;
        // The same work: fold the quote into the newest minute, refold the last hours, MACD over 500 rows.
        BarRow& last = base.back();
        const float price = 1900.0f + static_cast<float>(t % 13);
        // The quote goes into the same last minute each pass; t only sets the price here, and base
        // never grows.
        last.m_fHigh = std::max(last.m_fHigh, price);
        last.m_fLow = std::min(last.m_fLow, price);
        last.m_fClose = price;
        last.m_fVolume += 1.0f;
        // The last 180 minutes run from 07:41 to 10:40 and fold into four bars, stamped 08:00,
        // 09:00, 10:00 and 11:00.
        tail.assign(base.end() - 180, base.end());
        FoldByHand(tail, 60, hours);
        // The four hours go at the end of the window and copies of the oldest fill the 496 places
        // before them, so the MACD still runs over 500 rows.
        std::fill(window.begin(), window.end(), hours.front());
        std::copy(hours.begin(), hours.end(), window.end() - static_cast<std::ptrdiff_t>(hours.size()));
        MacdByHand(window.data(), 500, dif, dea, macd);
        benchmark::DoNotOptimize(macd.data());
    }
}
BENCHMARK(BM_NewLiveBarByHand)->Unit(benchmark::kMicrosecond);

void BM_MemoryPerBar(benchmark::State& state) {
    double perBar = 0.0;
    for (auto _ : state) {
        // Drops the hub left by earlier benchmarks before the first reading, so its memory is not
        // in the difference.
        CData::DeleteInstance();
        const std::size_t before = mallinfo2().uordblks;
        {
            CKLineData store;
            for (int c = 0; c < 101; ++c) {
                // The temporary page is freed at the end of the statement, so it is gone again
                // when the second reading is taken.
                store.SaveKLinePage(1000 + c, PERIOD_MIN1, AsPage(MinutePage(1000 + c, PERIOD_MIN1, kStart, 60, 2000)));
                store.SaveKLinePage(1000 + c, PERIOD_MIN5, AsPage(MinutePage(1000 + c, PERIOD_MIN5, kStart, 300, 2000)));
                store.SaveKLinePage(1000 + c, PERIOD_DAY, AsPage(MinutePage(1000 + c, PERIOD_DAY, kStart, 86400, 1000)));
            }
            // Read inside the block, while the store still holds its bars. The difference is
            // divided by 101 codes of 2,000 + 2,000 + 1,000 bars, 505,000 in all.
            const std::size_t after = mallinfo2().uordblks;
            perBar = static_cast<double>(after - before) / (101.0 * 5000.0);
            benchmark::DoNotOptimize(store.GetCodeCount());
        }
    }
    state.counters["bytes_per_bar"] = perBar;
}
// One iteration is enough, as the result is a memory figure and not a time.
BENCHMARK(BM_MemoryPerBar)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
