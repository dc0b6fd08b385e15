// The mini window's quote grid: a 240 x 560 window with the custom block full (50 products, the most the watch-list
// block keeps) and all six optional columns on.
// - a full repaint of the grid: under 1 ms;
// - one quote through UpdateProductRow (texts, colours, marks, the optional columns);
// - a rebuild of the whole list (RefreshCustomProductList: the block's quotes, every row, the subscription).

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/AppDir.h"
#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "support/BenchMain.h"
#include "textres/TextRes.h"
#include "trade/panes/DlgMiniMode.h"
#include "tradedata/TradeData.h"
#include "wire/MarketRecords.h"

namespace {

constexpr int kProducts = 50;

std::string SourceOf(int i) {
    std::string s = "M";
    s += static_cast<char>('A' + i / 26 % 26);
    s += static_cast<char>('A' + i % 26);
    return s;
}

wire::FeedQuote QuoteOf(int code, int i, int step) {
    wire::FeedQuote q;
    q.nCodeId = code;
    q.fPreClose = 100.0f + static_cast<float>(i);
    q.fPrice = q.fPreClose + static_cast<float>(step % 7) * 0.01f;
    q.fBuy = q.fPrice + 0.05f;
    q.fSell = q.fPrice - 0.05f;
    q.fHigh = q.fPrice + 1.0f;
    q.fLow = q.fPrice - 1.0f;
    q.nTime = 1705280000 + step;
    return q;
}

// 50 dictionary entries, trade products and quotes, all in the custom block.
std::vector<int> FileStore() {
    CData* data = CData::GetInstance();
    data->m_zixuan.Init();
    std::vector<int> codes;
    for (int i = 0; i < kProducts; ++i) {
        const std::string source = SourceOf(i);
        const int code = static_cast<int>(PackShortCode(source));
        auto info = std::make_unique<SymbolInfo>();
        info->nCodeId = code;
        info->nDigits = 2;
        info->nClientMask = 1;
        for (std::size_t k = 0; k < source.size(); ++k)
            info->szCode[k] = info->szName[k] = static_cast<char16_t>(source[k]);
        data->m_dict.m_mapSymbols[code] = std::move(info);
        ZEP4_DATA_SYMBOL s;
        s.id = static_cast<std::uint32_t>(i + 1);
        s.Name = CString(source.c_str()).GetString();
        s.Source = s.Name;
        s.DipName = s.Name;
        s.Digits = 2;
        s.Enable = 1;
        s.uTradeState = 1;
        s.PipsRatio = 10;
        CTradeData::GetInstance()->MapProduct(s);
        data->m_market.SaveOneMarket(code, QuoteOf(code, i, 0), 1);
        codes.push_back(code);
    }
    data->m_zixuan.AddCodes(LoadLangText(60066), codes);
    return codes;
}

struct Frame {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Frame(int w, int h) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        old = dc.SelectObject(&bitmap);
    }
    ~Frame() { dc.SelectObject(old); }
};

// The window with the full block and every optional column.
struct Window {
    CDlgMiniMode mini;
    std::vector<int> codes;
    Window() {
        codes = FileStore();
        mini.Create(CDlgMiniMode::IDD, nullptr);
        mini.ApplyGridColumns(TRUE, TRUE, TRUE, TRUE, TRUE, TRUE);
        mini.RefreshCustomProductList();
    }
    ~Window() { mini.DestroyWindow(); }
};

void BM_GridFullRepaint(benchmark::State& state) {
    Window w;
    CRect grid;
    w.mini.m_gridQuote.GetClientRect(&grid);
    Frame frame(grid.Width(), grid.Height());
    for (auto _ : state) {
        w.mini.m_gridQuote.OnDraw(&frame.dc);
        benchmark::DoNotOptimize(frame.bitmap.GetBits());
    }
    state.SetLabel(std::to_string(w.mini.m_gridQuote.GetRowCount() - 1) + " rows x " +
                   std::to_string(w.mini.m_gridQuote.GetColumnCount()) + " columns in 240 x 560");
}
BENCHMARK(BM_GridFullRepaint)->Unit(benchmark::kMicrosecond);

void BM_UpdateProductRow(benchmark::State& state) {
    Window w;
    int step = 0;
    for (auto _ : state) {
        const int i = step % kProducts;
        ++step;
        state.PauseTiming();
        MarketQuote quote;
        CData::GetInstance()->m_market.SaveOneMarket(w.codes[static_cast<std::size_t>(i)],
                                                     QuoteOf(w.codes[static_cast<std::size_t>(i)], i, step), 1);
        CData::GetInstance()->m_market.GetOneMarket(w.codes[static_cast<std::size_t>(i)], quote, nullptr, false);
        state.ResumeTiming();
        w.mini.UpdateProductRow(i + 1, quote);
    }
    state.SetLabel("one quote, every column");
}
BENCHMARK(BM_UpdateProductRow)->Unit(benchmark::kMicrosecond);

void BM_Rebuild(benchmark::State& state) {
    Window w;
    for (auto _ : state)
        w.mini.RefreshCustomProductList();
    state.SetLabel(std::to_string(kProducts) + " products rebuilt");
}
BENCHMARK(BM_Rebuild)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv, [] {
        // The block's name is a text of the language tables, which the build lays out in the program folder.
        CTextRes::SetLangDir(GetAppDir() + u"../app/lang");
        CLangPublic::GetInstance()->Init();
    });
}
