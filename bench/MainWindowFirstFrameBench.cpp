// The main window's first frame after login: from a hidden frame with its caption bar, tool bar and status bar and
// an empty main view, the frame's part of entering the main window (shown at 1920 x 1080, the start-up page, here
// the shipped system page, and the frame layout) until every window has painted once. Goal: 150 ms.

#include <benchmark/benchmark.h>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/Image.h"
#include "platform/WinApp.h"
#include "support/BenchMain.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void PaintAll(CWnd* wnd) {
    wnd->UpdateWindow();
    for (CWnd* child = wnd->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        PaintAll(child);
}

void BM_MainWindowFirstFrame(benchmark::State& state) {
    auto* frame = new CMainFrame; // deletes itself with its window
    if (!frame->Create(nullptr, u"bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, kWidth, kHeight))) {
        state.SkipWithError("the frame was not made");
        return;
    }
    auto* view = new CMainView; // deletes itself with its window
    view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frame, AFX_IDW_PANE_FIRST);
    frame->SetActiveView(view, FALSE);
    frame->EnterMainWindow();
    for (auto _ : state) {
        state.PauseTiming();
        frame->ShowWindow(SW_HIDE);
        view->ClearLayout();
        state.ResumeTiming();
        frame->MoveWindow(0, 0, kWidth, kHeight, FALSE);
        frame->ShowWindow(SW_SHOW);
        view->LoadStartupPage();
        view->RefreshFrameLayout();
        PaintAll(frame);
    }
    int windows = 0;
    for (CWnd* child = view->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        ++windows;
    state.counters["view_windows"] = windows;
    state.counters["system_page"] = CConfig::GetInstance()->LoadDefaultParamBlob(windows) ? 1 : 0;
    view->ClearLayout();
    frame->DestroyWindow();
}
BENCHMARK(BM_MainWindowFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv, [] {
        RegisterResourceImages();
        ShowProgramFolders({"img", "lang", "config", "DATA", "toolkit"});
        CLangPublic::GetInstance()->Init();
    });
}
