// The chart host's chart switch on a 1920 x 1080 view with daily bars loaded: SwitchChart 0 -> 1 -> 2 -> 0,
// each with its relayout and a repaint of the whole view. Budget: under 10 ms a switch.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "charts/host/KLineView.h"
#include "core/Config.h"
#include "formula/FormulaSource.h"
#include "marketdata/Data.h"
#include "marketdata/State.h"
#include "platform/Application.h"
#include "platform/Wnd.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kCode = 3223601;
constexpr DWORD kStart = 1500000000u;

const char kFormulas[] = R"([VOL]
common=1
param=M1,1,300,5
formula=VOL,VOLSTICK;
formula=MAVOL1:MA(VOL,M1);
[MACD]
common=1
param=SHORT,2,200,12
param=LONG,2,200,26
param=MID,2,200,9
formula=DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);
formula=DEA:EMA(DIF,MID);
formula=MACD:(DIF-DEA)*2,COLORSTICK;
)";

void FillStore(int bars) {
    CData::DeleteInstance();
    CData* data = CData::GetInstance();
    auto info = std::make_unique<SymbolInfo>();
    info->nCodeId = kCode;
    info->cMarketKind = 4;
    info->nDigits = 2;
    info->szCode[0] = u'X';
    data->m_dict.m_mapSymbols[kCode] = std::move(info);
    data->SaveCodeTime(kCode, 0);
    std::vector<std::unique_ptr<CFormularContent>> defs;
    CString error;
    ParseFormulaSource(kFormulas, defs, error);
    for (auto& d : defs)
        data->m_kline.AddFormula(d.release());
    std::vector<std::uint32_t> page((sizeof(wire::BarPage) + sizeof(wire::BarPageRow) * bars) / 4 + 1);
    auto* head = reinterpret_cast<wire::BarPage*>(page.data());
    *head = wire::BarPage{};
    head->nCodeId = kCode;
    head->nPeriod = PERIOD_DAY;
    head->nCount = static_cast<std::uint32_t>(bars);
    auto* rows = reinterpret_cast<wire::BarPageRow*>(head + 1);
    for (int i = 0; i < bars; ++i) {
        const float c = 1800.0f + 30.0f * std::sin(i / 40.0f) + 5.0f * std::sin(i / 3.0f);
        rows[i] = wire::BarPageRow{};
        rows[i].nTime = kStart + static_cast<std::uint32_t>(i) * 86400;
        rows[i].fOpen = c - 1.0f + static_cast<float>(i % 3);
        rows[i].fHigh = c + 3.0f;
        rows[i].fLow = c - 3.0f;
        rows[i].fClose = c;
        rows[i].fVolume = 100.0f + static_cast<float>((i * 37) % 300);
        rows[i].fAmount = rows[i].fVolume * c;
    }
    data->m_kline.SaveKLinePage(kCode, PERIOD_DAY, head);
}

void BM_SwitchChart(benchmark::State& state) {
    FillStore(3000);
    CKLineWnd::ClearSharedLastLayout();
    CState::GetInstance()->SetRunning(true);
    CWnd host;
    host.CreateEx(0, nullptr, u"bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
    auto view = std::make_unique<CKLineView>();
    view->CreatePane(&host, CRect(0, 0, kWidth, kHeight), 100);
    const BYTE key[3] = {1, 3, 4};
    view->SetSymbol(kCode, key, 0, 0);
    view->m_kline.m_bIndicatorsReady = 1;
    view->m_kline.RecalcAllIndicators();
    view->UpdateWindow();
    const int kinds[] = {1, 2, 0};
    for (auto _ : state) {
        for (int kind : kinds) {
            view->SwitchChart(kind);
            view->m_screen.Invalidate(FALSE);
            view->m_screen.UpdateWindow();
        }
    }
    state.counters["switch_ms"] = benchmark::Counter(static_cast<double>(state.iterations()) * 3.0,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bars"] = view->m_kline.m_bars.nVisible;
    view->DestroyWindow();
    CState::GetInstance()->SetRunning(false);
}
BENCHMARK(BM_SwitchChart)->Unit(benchmark::kMillisecond);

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
