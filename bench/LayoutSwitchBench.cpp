// The layout switch: a seven-window page (a quote list, three chart hosts and three empty panes) loaded into a
// 1920 x 1080 main view, laid out and painted once, should take under 30 ms; so should the second chart-mode
// arrangement built around the page's first chart host on the same view.

#include <benchmark/benchmark.h>

#include "charts/host/KLineView.h"
#include "platform/Image.h"
#include "platform/Wnd.h"
#include "quotes/ReportView.h"
#include "support/BenchMain.h"
#include "ui/pane/BusinessWnd.h"
#include "frame/MainView.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Fixture {
    CMainView& view; // deletes itself with its window, as views do
    std::vector<BYTE> page;

    Fixture() : view(*new CMainView) {
        view.CreateEx(0, nullptr, u"bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, kWidth, kHeight), nullptr, 0);
        // list | chart / (chart | (empty / (chart | (empty / empty))))
        CBusinessWndTree& tree = view.GetTree();
        std::vector<IBusinessWnd*> panes = {new CReportView(),  new CKLineView(), new CKLineView(),
                                            new IBusinessWnd(), new CKLineView(), new IBusinessWnd(),
                                            new IBusinessWnd()};
        for (IBusinessWnd* p : panes)
            p->CreatePane(&view, CRect(0, 0, 10, 10), 100);
        tree.m_pRoot = panes[0];
        for (std::size_t i = 1; i < panes.size(); ++i)
            tree.SplitNode(panes[i - 1], panes[i], static_cast<int>(i % 2 ? 2 : 1), 0.4);
        page = view.BuildLayoutBlob();
    }
    ~Fixture() { view.DestroyWindow(); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
    void PaintAll() {
        for (CWnd* w = view.GetWindow(GW_CHILD); w; w = w->GetWindow(GW_HWNDNEXT))
            w->UpdateWindow();
    }
};

void BM_LoadSevenWindowPage(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        if (!f.view.LoadLayout(f.page.data(), static_cast<int>(f.page.size())))
            state.SkipWithError("the page did not load");
        f.PaintAll();
    }
}
BENCHMARK(BM_LoadSevenWindowPage)->Unit(benchmark::kMillisecond);

void BM_BuildChartLayout2(benchmark::State& state) {
    Fixture f;
    f.view.LoadLayout(f.page.data(), static_cast<int>(f.page.size()));
    CBusinessWndTree& tree = f.view.GetTree();
    for (CWnd* w = f.view.GetWindow(GW_CHILD); w && !tree.m_pMainKLineView; w = w->GetWindow(GW_HWNDNEXT))
        tree.m_pMainKLineView = dynamic_cast<CKLineView*>(w);
    for (auto _ : state) {
        tree.BuildChartLayout2();
        tree.RecalcLayout(nullptr);
        f.PaintAll();
    }
}
BENCHMARK(BM_BuildChartLayout2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv, [] {
        RegisterResourceImages();
        ShowProgramFolders({"img"}); // the panes' button images, from the theme folders
    });
}
