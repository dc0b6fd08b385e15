// One keystroke's colouring of a 2,000-character formula in the editor's text box (offscreen): the compile with
// token recording, and the recolouring of every token with redrawing held back. Goal: under 2 ms together.

#include <benchmark/benchmark.h>

#include "formula_ui/FormulaCheck.h"
#include "formula_ui/RichEditFormular.h"
#include "support/BenchMain.h"

namespace {

// About 40 statements mixing numbers, operators, declared names, colour literals, functions and parameters. A
// quoted reference compiles only against a stored definition of that name, which the benchmark has not.
CString LongFormula() {
    CString text;
    for (int i = 0; text.GetLength() < 1940; ++i) {
        CString line;
        switch (i % 4) {
        case 0:
            line.Format(u"v%d:=ma(close,n)+%d.5*(high-low)/2;\r\n", i, i);
            break;
        case 1:
            line.Format(u"o%d:ema(v%d,m)-ref(close,1),colorff00%02X;\r\n", i, i - 1, i % 100);
            break;
        case 2:
            line.Format(u"c%d:=cross(v%d,ma(close,20)) and vol>ma(vol,5);\r\n", i, i - 2);
            break;
        default:
            line.Format(u"q%d:(hhv(high,n)-llv(low,m))/%d,linethick2;\r\n", i, i);
            break;
        }
        text += line;
    }
    return text;
}

struct Box {
    CWnd host;
    CRichEditFormular box;
    FormulaParamTable params;
    CString text;
    Box() {
        host.CreateEx(0, nullptr, u"bench host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr, 0);
        box.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL | WS_BORDER, CRect(5, 5, 630, 470), &host, 922);
        for (int r = 0; r < 2; ++r) {
            params.cell[r][FORMULA_PARAM_MAX] = u"100";
            params.cell[r][FORMULA_PARAM_MIN] = u"1";
        }
        params.cell[0][FORMULA_PARAM_NAME] = u"n";
        params.cell[0][FORMULA_PARAM_DEFAULT] = u"12";
        params.cell[1][FORMULA_PARAM_NAME] = u"m";
        params.cell[1][FORMULA_PARAM_DEFAULT] = u"26";
        box.SetWindowText(LongFormula());
        text = box.GetTextRange(0, -1);
        box.SetSel(100, 100);
    }
};

void BM_CompileWithRecording(benchmark::State& state) {
    Box b;
    std::vector<FormulaColorRun> runs;
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildFormulaColorRuns(b.text, b.params, runs));
    if (runs.empty())
        state.SkipWithError("the formula does not compile");
    state.counters["chars"] = b.text.GetLength();
    state.counters["tokens"] = static_cast<double>(runs.size());
}
BENCHMARK(BM_CompileWithRecording)->Unit(benchmark::kMicrosecond);

void BM_RecolourEveryToken(benchmark::State& state) {
    Box b;
    std::vector<FormulaColorRun> runs;
    BuildFormulaColorRuns(b.text, b.params, runs);
    for (auto _ : state)
        b.box.ApplyColorRuns(runs);
    state.counters["tokens"] = static_cast<double>(runs.size());
}
BENCHMARK(BM_RecolourEveryToken)->Unit(benchmark::kMicrosecond);

void BM_OneKeystroke(benchmark::State& state) {
    Box b;
    std::vector<FormulaColorRun> runs;
    for (auto _ : state) {
        BuildFormulaColorRuns(b.text, b.params, runs);
        b.box.ApplyColorRuns(runs);
    }
}
BENCHMARK(BM_OneKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
