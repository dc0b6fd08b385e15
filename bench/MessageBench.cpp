// Posted messages from a worker thread, handled on the interface thread: the rate of the post path that
// every store notification and library callback takes.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/Messages.h"
#include "platform/Wnd.h"
#include "support/BenchMain.h"

namespace {

// Posts batches of messages from a worker thread to a popup window and pumps them on the thread
// that created it until the window has counted the whole batch. The counter changes only in
// WindowProc, which runs on the pumping thread, so it needs no lock.
class CountingWnd : public CWnd {
public:
    long long handled = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_USER + 1) {
            ++handled;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

void BM_PostFromWorkerHandledOnInterfaceThread(benchmark::State& state) {
    const long long batch = state.range(0);
    CountingWnd w;
    if (!w.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0)) {
        state.SkipWithError("window not created");
        return;
    }
    long long total = 0;
    for (auto _ : state) {
        // The count runs on across iterations, so the target is relative: with a batch of 100000,
        // the second iteration pumps until 200000.
        const long long target = w.handled + batch;
        std::thread worker([h = w.m_hWnd, batch] {
            for (long long i = 0; i < batch; ++i)
                PostMessage(h, WM_USER + 1, static_cast<WPARAM>(i), 0);
        });
        while (w.handled < target)
            AfxPumpMessages(0);
        worker.join();
        total += batch;
    }
    state.SetItemsProcessed(total);
    w.DestroyWindow();
}
// Wall time, because the posting is done by a second thread whose work the main thread's CPU time
// would miss.
BENCHMARK(BM_PostFromWorkerHandledOnInterfaceThread)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0); // no display needed
    return RunPlatformBenchmarks(argc, argv);
}
