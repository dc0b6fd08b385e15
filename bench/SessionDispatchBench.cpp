// The received-command dispatcher draining one login's lists with no trade window open: 2,000 symbols in pages of
// 50, 500 positions, 500 pending orders, 2,000 of today's deals and 300 margin tiers, queued as the session library
// queues them and handled by one WM_USER+455. Budget: under 100 ms in all.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "session/Commands.h"
#include "session/RecordConvert.h"
#include "support/BenchMain.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/InterfaceSymbol.h"
#include "tradedata/TradeData.h"
#include "trading/TradeMessages.h"

namespace {

// Divides each list's length (2,000, 500 and 300) exactly. The symbol pages are cut with begin() +
// at + kPage and no clamp, so a size that left a remainder would read past the end of the vector.
constexpr int kPage = 50;
// Stamped on every symbol and set as the dialog's login group before each drain, so the two agree.
constexpr std::uint32_t kGroup = 7;

// Builds a fresh set on each call, because the caller gives the commands away. The lists come to
// 40 + 10 + 10 + 40 + 6 = 106 commands, with the symbols ahead of the records that name them.
std::vector<std::unique_ptr<zep4::CCmdBase>> OneLoginOfLists() {
    std::vector<std::unique_ptr<zep4::CCmdBase>> commands;
    // Symbols.
    std::vector<wire::DataSymbol> symbols(2000);
    // Summed over all the symbols before the first page is built, since every page carries the
    // whole list's encoded size, not its own.
    std::uint32_t totalBytes = 0;
    for (int i = 0; i < 2000; ++i) {
        wire::DataSymbol& s = symbols[i];
        s.id = 1000 + i;
        s.Groupid = kGroup;
        s.Name = "SYM" + std::to_string(i);
        s.Source = "Q" + std::to_string(i);
        s.DipName = s.Name;
        s.Enable = 1;
        s.uTradeState = 1;
        s.Digits = 2;
        s.Contract = 100;
        std::vector<std::uint8_t> bytes;
        wire::EncodeFields(s, bytes);
        totalBytes += static_cast<std::uint32_t>(bytes.size());
    }
    for (int at = 0; at < 2000; at += kPage) {
        wire::GroupSymbolListPage page;
        page.records.assign(symbols.begin() + at, symbols.begin() + at + kPage);
        page.nNextOffset = at + kPage;
        // Set on the last page only: at 1900 gives 1950 and 0, at 1950 gives 2000 and 1. The other
        // lists end the same way.
        page.nFinished = at + kPage >= 2000 ? 1 : 0;
        page.nTotalBytes = totalBytes;
        page.nTotalRecords = 2000;
        commands.push_back(std::make_unique<zep4::CGroupSymbolListAckCmd>(page, 0));
    }
    // Positions, orders, deals.
    for (int at = 0; at < 500; at += kPage) {
        wire::PositionListPage page;
        for (int i = at; i < at + kPage; ++i) {
            wire::DataPos p;
            p.posid = 1 + i;
            p.dr = 1;
            p.volume = 0.1;
            p.symbol = "SYM" + std::to_string(i % 2000);
            p.price = 1000 + i;
            page.records.push_back(p);
        }
        page.nNextOffset = at + kPage;
        page.nFinished = at + kPage >= 500 ? 1 : 0;
        commands.push_back(std::make_unique<zep4::CPosListAckCmd>(page, 0));
    }
    for (int at = 0; at < 500; at += kPage) {
        wire::OrderListPage page;
        for (int i = at; i < at + kPage; ++i) {
            wire::DataOrder o;
            o.id = 1 + i;
            o.type = 2;
            o.status = 1;
            o.dir = 2;
            o.symbol = "SYM" + std::to_string(i % 2000);
            o.price = 900 + i;
            page.records.push_back(o);
        }
        page.nNextOffset = at + kPage;
        page.nFinished = at + kPage >= 500 ? 1 : 0;
        commands.push_back(std::make_unique<zep4::COrderListAckCmd>(page, 0));
    }
    for (int at = 0; at < 2000; at += kPage) {
        wire::DealTodayListPage page;
        for (int i = at; i < at + kPage; ++i) {
            wire::DataDeal d;
            d.id = 1 + i;
            // Wraps onto the 500 positions above, four deals to each: deals 1, 501, 1001 and 1501
            // all carry position 1.
            d.posid = 1 + i % 500;
            d.dr = 1;
            d.Symbol = "SYM" + std::to_string(i % 2000);
            d.price = 1000 + i;
            page.list.deals.push_back(d);
        }
        page.list.PageCount = kPage;
        page.list.TotalCount = 2000;
        page.nNextOffset = at + kPage;
        page.nFinished = at + kPage >= 2000 ? 1 : 0;
        commands.push_back(std::make_unique<zep4::CDealTodayListAckCmd>(page, 0));
    }
    for (int at = 0; at < 300; at += kPage) {
        wire::MarginLevelListPage page;
        for (int i = at; i < at + kPage; ++i) {
            wire::SymbolMarginLevel level;
            level.uID = 1 + i;
            // Matches the symbol ids given above, which start at 1000, so the 300 tiers belong to
            // the first 300 symbols.
            level.symbolid = 1000 + i % 2000;
            page.records.push_back(level);
        }
        page.nNextOffset = at + kPage;
        page.nFinished = at + kPage >= 300 ? 1 : 0;
        commands.push_back(std::make_unique<zep4::CSymbolListMarginLevelAckCmd>(page, 0));
    }
    return commands;
}

void BM_DrainOneLoginOfLists(benchmark::State& state) {
    BullionTradeStart(nullptr, "", "", 0, FALSE, u"Demo");
    CBullionTraderDlg* pDlg = GetBullionTraderDlg();
    for (auto _ : state) {
        // Emptying the stores and building the pages stay outside the timing. Without the
        // clearing, later iterations would start from the lists the previous one left.
        state.PauseTiming();
        CTradeData::GetInstance()->ClearLists();
        CTradeData::GetInstance()->ClearProducts();
        CInterfaceSymbol::GetInstance()->Clear();
        zep4::CGroupSymbolListAckCmd::ResetPaging();
        pDlg->m_uLoginGroupId = kGroup;
        pDlg->m_bSymbolsLoaded = pDlg->m_bPositionsLoaded = pDlg->m_bOrdersLoaded = pDlg->m_bMainShown = false;
        // release() hands each command's ownership to the queue, leaving the vector only null
        // pointers to destroy.
        for (auto& command : OneLoginOfLists())
            CTradeData::GetInstance()->PushCommand(command.release());
        state.ResumeTiming();
        // SendMessage returns only once the handler has run, so the timed part spans the handling
        // of this one message.
        pDlg->SendMessage(WM_TRADE_COMMANDS, 0, 0);
    }
    // Read after the loop, so both counters show what the last iteration left in the stores.
    state.counters["products"] = static_cast<double>(CTradeData::GetInstance()->GetProducts().size());
    state.counters["positions"] = CTradeData::GetInstance()->GetPositionCount();
    pDlg->SendMessage(WM_CLOSE, 0, 0);
    delete pDlg;
}
BENCHMARK(BM_DrainOneLoginOfLists)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a platform already chosen in the environment. Qt reads the variable when
    // its application object is created, so it is set first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0); // no display needed
    return RunPlatformBenchmarks(argc, argv);
}
