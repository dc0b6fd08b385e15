// One keystroke of the keyboard wizard over a full product list: the search of hot keys, formulas and a few
// thousand products by code, pinyin initials and name, and the rebuilding of the result list. Budget: 2 ms.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/LangPublic.h"
#include "marketdata/Data.h"
#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/String.h"
#include "support/BenchMain.h"
#include "ui/skin/KBWizard.h"

namespace {

constexpr int kProducts = 4000;

template <std::size_t N> void SetText(char16_t (&field)[N], const CString& text) {
    for (std::size_t i = 0; i + 1 < N && i < static_cast<std::size_t>(text.GetLength()); ++i)
        field[i] = text[static_cast<int>(i)];
}

void FillDictionary() {
    static const char16_t* names[] = {u"现货黄金", u"现货白银", u"伦敦金",   u"伦敦银",   u"美元指数", u"原油期货",
                                      u"欧元美元", u"英镑日元", u"铂金延期", u"钯金远期", u"沪深三百", u"恒生指数"};
    CDict& dict = CData::GetInstance()->m_dict;
    for (int i = 0; i < kProducts; ++i) {
        auto info = std::make_unique<SymbolInfo>();
        info->nCodeId = 1000 + i;
        CString code;
        code.Format(u"%c%c%04d", static_cast<char16_t>(u'A' + i % 26), static_cast<char16_t>(u'A' + (i / 26) % 26), i);
        CString name;
        name.Format(u"%s%d", names[i % 12], i);
        SetText(info->szCode, code);
        SetText(info->szName, name);
        SetText(info->szNameGB, name);
        dict.m_mapSymbols[info->nCodeId] = std::move(info);
    }
}

class Host : public CWnd {};

// Alternates two texts so that every iteration is a real change of the edit (one EN_CHANGE, one search). With
// bPaint the wizard is shown and drawn whole after each search (every row owner-drawn), the way a capture of
// the window draws it: an upper bound of the repaint that follows a keystroke.
void RunKeystrokes(benchmark::State& state, const char16_t* a, const char16_t* b, bool bPaint = false) {
    g_nLangType = LANG_SIMPLIFIED_CHINESE;
    Host host;
    host.CreateEx(0, u"KBWizardBench", u"host", WS_POPUP | (bPaint ? WS_VISIBLE : 0), CRect(0, 0, 170, 230), nullptr,
                  0);
    CKBWizard wizard;
    wizard.Create(CRect(0, 0, 170, 230), &host);
    bool flip = false;
    CBitmap shot;
    for (auto _ : state) {
        wizard.m_edit.SetWindowText(flip ? a : b);
        flip = !flip;
        if (bPaint)
            CaptureWindow(host.m_hWnd, shot);
        benchmark::DoNotOptimize(wizard.m_list.GetItemCount());
    }
    wizard.DestroyWindow();
    host.DestroyWindow();
}

// Letters that few names match: the pinyin pass walks every name.
void BM_KeystrokeRarePinyin(benchmark::State& state) {
    RunKeystrokes(state, u"QZ", u"QZX");
}
// Letters that many names match: the search stops at 50 and the list gets 50 rows.
void BM_KeystrokeCommonPinyin(benchmark::State& state) {
    RunKeystrokes(state, u"XH", u"XHH");
}
void BM_KeystrokeDigits(benchmark::State& state) {
    RunKeystrokes(state, u"77", u"777");
}
void BM_KeystrokeChinese(benchmark::State& state) {
    RunKeystrokes(state, u"期货", u"期");
}
// The common case once more with the list painted: search, rows and what the user sees.
void BM_KeystrokeCommonPinyinPainted(benchmark::State& state) {
    RunKeystrokes(state, u"XH", u"XHH", true);
}

BENCHMARK(BM_KeystrokeRarePinyin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeCommonPinyin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeDigits)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeChinese)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeCommonPinyinPainted)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv, [] {
        RegisterResourceImages(); // as the program does at start-up: the wizard's image list
        FillDictionary();
    });
}
