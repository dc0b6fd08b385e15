// The product code table keeps grid drawing off while it fills a page. Measured here: a tab change while the table
// shows page 3, which refills the new tab's members 0 to 299 (each through the dictionary, the company mask and the
// trade state) into the grid. No budget is set; the figure is reported with the dialogs.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "marketdata/ServerClock.h"
#include "platform/Wnd.h"
#include "prefs/DlgProduct.h"
#include "support/BenchMain.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/TradeData.h"

namespace {

constexpr int kCategories[] = {525057, 525058};
constexpr int kMembers = 300;
constexpr std::int64_t kMonday = 1704067200;

// 300 tradable members in each category: dictionary entries, trade products with a session all Monday.
void FileStore() {
    CData* data = CData::GetInstance();
    std::uint32_t symbolId = 0;
    for (const int key : kCategories)
        for (int i = 0; i < kMembers; ++i) {
            std::string code(1, key == kCategories[0] ? 'A' : 'F');
            code += std::to_string(1000 + i).substr(1);
            const int id = static_cast<int>(PackShortCode(code));
            auto info = std::make_unique<SymbolInfo>();
            info->nCodeId = id;
            info->nDigits = 2;
            info->nClientMask = 1;
            for (std::size_t k = 0; k < code.size(); ++k)
                info->szCode[k] = info->szName[k] = info->szNameEn[k] = static_cast<char16_t>(code[k]);
            data->m_dict.m_mapSymbols[id] = std::move(info);
            data->m_fenlei.SaveOneStock(key, CString(code.c_str()), id);
            ZEP4_DATA_SYMBOL s;
            s.id = ++symbolId;
            s.Name = CString(code.c_str()).GetString();
            s.Source = s.Name;
            s.DipName = s.Name;
            s.Digits = 2;
            s.Enable = 1;
            s.uTradeState = 1;
            CInterfaceSymbol::GetInstance()->Add(s);
            CTradeData::GetInstance()->MapProduct(s);
            ZEP4_TRADETIME_INFO t;
            t.ID = symbolId;
            t.SymbolID = symbolId;
            t.DayOfWeek = 1;
            t.StartTime = 0;
            t.EndTime = 1439;
            t.Enable = 1;
            CTradeData::GetInstance()->AddOrUpdateTradeTime(t);
        }
    SetTradeClock(kMonday + 60, GetTickCount());
}

class Host : public CWnd {};

void BM_TabChangeOnPageThree(benchmark::State& state) {
    FileStore();
    Host host;
    host.CreateEx(0, nullptr, u"host", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
    CDlgProduct dlg(&host);
    dlg.Create(CDlgProduct::IDD, &host);
    // Two tabs of the two categories, page 3.
    dlg.m_nTabCount = 2;
    dlg.m_arrTabCategory[0] = static_cast<std::uint32_t>(kCategories[0]);
    dlg.m_arrTabCategory[1] = static_cast<std::uint32_t>(kCategories[1]);
    dlg.m_tabBar.AddTab(u"A", TRUE);
    dlg.m_tabBar.AddTab(u"F", TRUE);
    dlg.m_nPageStart = 200;
    int tab = 0;
    for (auto _ : state) {
        tab ^= 1;
        dlg.m_tabBar.SetCurSel(tab);
        dlg.OnTabChanged();
        if (dlg.m_grid.GetRowCount() != kMembers + 1)
            state.SkipWithError("a tab change did not show 300 rows");
    }
    dlg.DestroyWindow();
    host.DestroyWindow();
}
BENCHMARK(BM_TabChangeOnPageThree)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
