// The quote report's speed budgets:
// - one passive refresh of a shown page (64 quotes of a 200-code list, 20 columns): the page copied from the quote
//   store, ordered and every row filled cell by cell, then painted; a store fed 10,000 quote updates a second
//   posts code 1 for each changed code at its 500 ms flush, so with 200 codes the view refreshes up to 400 times
//   a second, and a refresh must stay under 0.5 ms for the interface thread to stay under 20 % busy;
// - a full repaint of a 60 x 25 visible quote grid with the model's fonts, colours and marks: under 2 ms.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/StockPublic.h"
#include "marketdata/Data.h"
#include "marketdata/NumberText.h"
#include "platform/Application.h"
#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/Wnd.h"
#include "quotes/GridManager.h"
#include "trading/TradeData.h"
#include "wire/MarketRecords.h"

namespace {

constexpr int kListKey = 525058; // a kind-8 list
constexpr int kCodes = 200;

class Host : public CWnd {};

std::string SourceOf(int i) {
    // Three-letter quote codes (the code id packs them).
    std::string s = "A";
    s += static_cast<char>('A' + i / 26 % 26);
    s += static_cast<char>('A' + i % 26);
    return s;
}

// 200 dictionary entries and trade products in the list, with quotes filed as the list's page.
void FileStore() {
    CData* data = CData::GetInstance();
    std::vector<wire::FeedQuote> quotes;
    for (int i = 0; i < kCodes; ++i) {
        const std::string source = SourceOf(i);
        const int code = static_cast<int>(PackShortCode(source));
        auto info = std::make_unique<SymbolInfo>();
        info->nCodeId = code;
        info->nDigits = 2;
        info->nClientMask = 1;
        info->cType0 = kListKey & 0xFF;
        info->cType1 = (kListKey >> 8) & 0xFF;
        info->cMarketKind = (kListKey >> 16) & 0xFF;
        for (std::size_t k = 0; k < source.size(); ++k)
            info->szCode[k] = info->szName[k] = static_cast<char16_t>(source[k]);
        data->m_dict.m_mapSymbols[code] = std::move(info);
        data->m_fenlei.SaveOneStock(kListKey, CString(source.c_str()), code);
        ZEP4_DATA_SYMBOL s;
        s.id = static_cast<std::uint32_t>(i + 1);
        s.Name = CString(source.c_str()).GetString();
        s.Source = CString(source.c_str()).GetString();
        s.DipName = s.Name;
        s.Digits = 2;
        s.Enable = 1;
        s.uTradeState = 1;
        s.PipsRatio = 10;
        CTradeData::GetInstance()->MapProduct(s);
        wire::FeedQuote q;
        q.nCodeId = code;
        q.dwTypeWord = static_cast<std::uint32_t>(kListKey);
        q.fPreClose = 100.0f + static_cast<float>(i);
        q.fPrice = q.fPreClose + 0.5f;
        q.fBuy = q.fPrice + 0.05f;
        q.fSell = q.fPrice - 0.05f;
        q.fHigh = q.fPrice + 1.0f;
        q.fLow = q.fPrice - 1.0f;
        q.fOpen = q.fPreClose;
        q.nTime = 1705280000;
        q.nOrderFlag = 1;
        quotes.push_back(q);
    }
    std::vector<std::uint32_t> words(3 + quotes.size() * sizeof(wire::FeedQuote) / 4);
    wire::QuotePage head;
    head.nKey = kListKey;
    head.wSortColumn = 28;
    head.wDirection = 1;
    head.wCount = static_cast<std::uint16_t>(quotes.size());
    std::memcpy(words.data(), &head, sizeof head);
    std::memcpy(words.data() + 3, quotes.data(), quotes.size() * sizeof(wire::FeedQuote));
    data->m_market.SaveMarketList(*reinterpret_cast<const wire::QuotePage*>(words.data()), false);
}

// Moves every price a little, as a flush's worth of pushes does.
void MovePrices(int step) {
    CMarketData& market = CData::GetInstance()->m_market;
    for (int i = 0; i < kCodes; ++i) {
        wire::FeedQuote q;
        q.nCodeId = static_cast<int>(PackShortCode(SourceOf(i)));
        q.dwTypeWord = static_cast<std::uint32_t>(kListKey);
        const float delta = static_cast<float>((step + i) % 5) * 0.01f;
        q.fPrice = 100.5f + static_cast<float>(i) + delta;
        q.fBuy = q.fPrice + 0.05f;
        q.fSell = q.fPrice - 0.05f;
        q.nTime = 1705280000 + step;
        market.SaveOneMarket(q.nCodeId, q, SAVE_MARKET_PUSHED);
    }
}

ColumnList Columns(int n) {
    static const int ids[] = {31, 8,  3,  2,  21, 0,  1,    4, 5, 9,  10, 11, 12,
                              14, 15, 16, 17, 26, 22, 1536, 6, 7, 18, 19, 13};
    ColumnList list;
    for (int i = 0; i < n; ++i)
        list.push_back({ids[i], 70});
    return list;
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

void BM_PassiveRefreshAndPaint(benchmark::State& state) {
    FileStore();
    CStockPublic::GetInstance()->Init();
    Host host;
    host.CreateEx(0, nullptr, u"bench", WS_POPUP, CRect(0, 0, 1600, 2000), nullptr, 0);
    CGridManager model;
    model.Create(&host);
    model.GetGrid()->MoveWindow(0, 0, 1600, 2000);
    model.ApplySkin();
    model.ResetGridTitle(Columns(20));
    model.RebuildRows(kQuotePageRows);
    const PageInfo page{CString(u"list"), kListKey};
    const VisibleRowInfo rows{1, kQuotePageRows, 0, 1};
    model.UpdateMarketDataEx(page, &rows, 1);
    Frame frame(1600, 2000);
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MovePrices(++step);
        state.ResumeTiming();
        model.UpdateMarketDataEx(page, &rows, 0);
        model.GetGrid()->OnDraw(&frame.dc);
    }
    state.SetLabel("64 of 200 quotes x 20 columns, fill and paint");
}
BENCHMARK(BM_PassiveRefreshAndPaint)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint60x25(benchmark::State& state) {
    FileStore();
    CStockPublic::GetInstance()->Init();
    Host host;
    host.CreateEx(0, nullptr, u"bench", WS_POPUP, CRect(0, 0, 1920, 1900), nullptr, 0);
    CGridManager model;
    model.Create(&host);
    model.GetGrid()->MoveWindow(0, 0, 1920, 1900);
    model.ApplySkin();
    model.ResetGridTitle(Columns(25));
    model.RebuildRows(60);
    const PageInfo page{CString(u"list"), kListKey};
    const VisibleRowInfo rows{1, 60, 0, 1};
    model.UpdateMarketDataEx(page, &rows, 1);
    MovePrices(1);
    model.UpdateMarketDataEx(page, &rows, 0); // direction colours and change marks on the cells
    Frame frame(1920, 1900);
    for (auto _ : state) {
        model.GetGrid()->OnDraw(&frame.dc);
        benchmark::DoNotOptimize(frame.bitmap.GetBits()[1920 * 100 + 100]);
    }
    state.SetLabel("60 x 25 visible cells, the model's fonts, colours and marks");
}
BENCHMARK(BM_FullRepaint60x25)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    PlatformInitApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
