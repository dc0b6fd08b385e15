// The K-line chart's trade lines on a 1920 x 1080 screen: a full frame (candles with MA, VOL and MACD panes, the
// cross-hair on, every layer painted) without the lines and with the most an account may hold, 100 positions and
// pending orders, each with a stop-loss and a take-profit (300 lines, their boxes and tags) and both average
// lines; and one drag step of a picked-up level (the XOR preview erased and drawn at the next place), which must
// leave every layer clean.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "charts/kline/KLineTradeLines.h"
#include "charts/kline/KLineWnd.h"
#include "core/Config.h"
#include "platform/Wnd.h"
#include "support/BenchMain.h"
#include "support/ChartBenchData.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/TradeData.h"
#include "ui/widgets/VirtualScreen.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kCode = chartbench::kBenchCode;
constexpr DWORD kStart = 1600000000u;
constexpr int kOpenItems = 100; // positions plus pending orders an account may hold

const char kMa[] = R"([MA]
main=1
common=1
param=M1,1,300,5
param=M2,1,300,10
formula=MA1:MA(CLOSE,M1);
formula=MA2:MA(CLOSE,M2);
)";

// The trade product of the chart's code ("101" packed), with half the open items as positions and half as pending
// orders, spread over the visible prices, every one with both levels; the holding summary of both sides.
void FillTradeStore() {
    CTradeData::DeleteInstance();
    ZEP4_DATA_SYMBOL s;
    s.id = 1;
    s.Name = u"XAUUSD";
    s.Source = u"101";
    s.DipName = u"XAUUSD";
    s.Digits = 2;
    s.Enable = 1;
    s.uTradeState = 1;
    s.Contract = 100;
    CInterfaceSymbol::GetInstance()->Add(s);
    CTradeData* store = CTradeData::GetInstance();
    store->MapProduct(s);
    TradeProduct* product = store->FindProductInfoW(s.Source);
    for (int i = 0; i < kOpenItems; ++i) {
        const double price = 1780.0 + 0.4 * i;
        if (i % 2 == 0) {
            ZEP4_CHICANG_INDENT row;
            row.strPosId.Format(u"%d", 1000 + i);
            row.pProduct = product;
            row.opentime = 1000 + i;
            row.openprice = price;
            row.stoploss = price - 8;
            row.takeprofit = price + 9;
            row.dir = static_cast<std::uint8_t>(1 + (i / 2) % 2);
            row.volume = 1;
            store->AddPositionObject(row);
        } else {
            ZEP4_DATA_ORDER order;
            order.id = static_cast<std::uint32_t>(2000 + i);
            order.symbol = u"XAUUSD";
            order.ordertime = 1000 + i;
            order.price = price;
            order.stoploss = price - 7;
            order.takeprofit = price + 6;
            order.dir = 2;
            order.volume = 0.5;
            order.type = 2;
            order.status = 1;
            store->AddOrUpdateOrder(order);
        }
    }
    store->AddProductInfo(HoldingDelta{"XAUUSD", 1, 25.0, 25.0 * 1795.0, 0});
    store->AddProductInfo(HoldingDelta{"XAUUSD", 2, 25.0, 25.0 * 1800.0, 0});
}

// The overlay's images come from the built program folder.
void LoadImages() {
    ShowProgramFolders({"img"});
    LoadTradeLineResources();
}

// The chart, counting the layers it paints.
class CountingChart : public CKLineWnd {
public:
    void OnDraw(int nLayer, CDC* pDC) override {
        if (nLayer >= 0)
            ++layerPaints;
        CKLineWnd::OnDraw(nLayer, pDC);
    }
    int layerPaints = 0;
};

struct Scene {
    CWnd host;
    CVirtualScreen screen;
    CountingChart chart;
    CKLineTradeLines lines;

    explicit Scene(bool withLines) {
        chartbench::ResetHub({chartbench::kVolMacd, kMa});
        chartbench::SaveWaveBars(PERIOD_MIN1, kStart, 60, 100000);
        FillTradeStore();
        CKLineWnd::ClearSharedLastLayout();
        CConfig* config = CConfig::GetInstance();
        config->m_nIntSettings[8] = 1;
        config->m_nIntSettings[12] = 1;
        config->m_clrScheme[0] = RGB(26, 26, 26);
        config->m_clrScheme[2] = RGB(70, 70, 70);
        host.CreateEx(0, nullptr, u"bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
        screen.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), &host, 1);
        for (int layer : {0, 1, 2})
            screen.AddLayer(layer);
        screen.AddWnd(&chart, nullptr, TRUE, RECT{0, 0, kWidth, kHeight});
        lines.m_bShowPositionLines = withLines ? 1 : 0;
        lines.m_bShowOrderLines = withLines ? 1 : 0;
        lines.m_bShowAverageLines = withLines ? 1 : 0;
        lines.m_pKLine = &chart;
        chart.m_pTradeLines = &lines;
        chart.m_nRightBlank = 0;
        chart.SetPeriod(PERIOD_MIN1, FALSE);
        chart.SelectIndicator(u"MA");
        chart.SetSubPaneCount(2);
        chart.m_subSeries[0]->m_strName = u"VOL";
        chart.m_subSeries[1]->m_strName = u"MACD";
        chart.SetActive(TRUE);
        chart.SetProduct(kCode); // rebuilds the lines
        chart.m_bIndicatorsReady = 1;
        chart.RecalcAllIndicators();
        for (int p = 0; p < 5; ++p)
            chart.RecalcPaneRange(p);
        chart.m_bMouseInside = TRUE;
        chart.m_bCrossHair = TRUE;
        chart.m_nMouseX = kWidth / 2;
        chart.m_nMouseY = 200;
        chart.UpdateBarInfo();
        FullPaint();
    }
    void FullPaint() {
        chart.Redraw();
        screen.InvalidateWnd(2, &chart, nullptr);
        screen.UpdateWindow();
    }
};

void BM_FrameWithTradeLines(benchmark::State& state) {
    Scene scene(state.range(0) != 0);
    for (auto _ : state)
        scene.FullPaint();
    state.counters["lines"] = static_cast<double>(scene.lines.m_lines.size());
    state.counters["bars"] = scene.chart.m_bars.nVisible;
}
BENCHMARK(BM_FrameWithTradeLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One mouse move of a picked-up stop-loss: the preview at the last place erased, drawn at the new one.
void BM_DragStep(benchmark::State& state) {
    Scene scene(true);
    const TradeLineItem* level = nullptr;
    for (const auto& item : scene.lines.m_lines)
        if (item->nKind == TRADE_LINE_POSITION_SL && item->nLineY > 0) {
            level = item.get();
            break;
        }
    if (!level) {
        state.SkipWithError("no stop-loss line in the band");
        return;
    }
    const int x = kWidth / 2 + 37;
    const int y = level->nLineY;
    scene.lines.OnMouseMove(x, y);
    scene.lines.OnLButtonDown(x, y);
    scene.lines.OnMouseMove(x, y + 1);
    scene.screen.UpdateWindow();
    if (!scene.lines.m_bPickedUp) {
        state.SkipWithError("the level was not picked up");
        return;
    }
    scene.chart.layerPaints = 0;
    int step = 0;
    for (auto _ : state) {
        ++step;
        scene.lines.OnMouseMove(x, y + 10 + (step % 40));
    }
    scene.screen.UpdateWindow(); // paints what the steps invalidated: nothing
    if (scene.chart.layerPaints != 0)
        state.SkipWithError("a drag step invalidated a layer");
    state.counters["lines"] = static_cast<double>(scene.lines.m_lines.size());
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv, LoadImages);
}
