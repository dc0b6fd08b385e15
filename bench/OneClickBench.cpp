// One-click orders of trade mode 1 from the tick view's panel against a tessera-server of its own (real clock,
// XAUUSD frozen by the price hook), the session controller logged in as account 31000001: each sample clicks the
// panel's buy button and runs the message loop until the pop-up has painted its answer; the position is closed
// again before the next sample. The time measured is the one from the hand-over of the order to the session library
// (the pop-up's send tick) to the answer painted, budget 100 ms; beside it the time from the click, which also holds
// the wait for the pop-up's first 300 ms send tick.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/AppDir.h"
#include "marketdata/Data.h"
#include "core/NumberText.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Resources.h"
#include "src/ui/widgets/WidgetTestSupport.h"
#include "support/BenchMain.h"
#include "support/DemoServer.h"
#include "support/Pump.h"
#include "textres/TextRes.h"
#include "trade/tickets/DlgFlashTradeShow.h"
#include "trade/tickets/DlgPingCang.h"
#include "trade/tickets/TradeWndEx.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBid = 2650.00;
constexpr double kAsk = 2650.40;
constexpr int kSamples = 50;

int GoldCode() {
    return static_cast<int>(PackShortCode("101"));
}

// The first open gold position (a closed one may still be listed with no lots for a moment).
ZEP4_CHICANG_INDENT* GoldRow() {
    const TradeProduct* gold = CTradeData::GetInstance()->FindProductInfo("101");
    if (!gold)
        return nullptr;
    for (ZEP4_CHICANG_INDENT* row : gold->positions)
        if (row->volume > 0.001)
            return row;
    return nullptr;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The server, the logged-in controller and the panel, made once for the run.
class Terminal {
public:
    Terminal() : m_server(RealClock()), m_host(360, 230) {
        std::string error;
        if (!m_server.Start(&error)) {
            std::fprintf(stderr, "tessera-server did not start: %s\n", error.c_str());
            return;
        }
        WriteConfigCopies(CStringToUtf8(GetAppDir()), m_server.Ports());
        m_server.FreezePrice("XAUUSD", kBid);
        CTextRes::SetLangDir(CString(TESSERA_APP_DIR) + u"/lang");
        CTextRes::GetInstance()->SetLangType(0);
        RegisterResourceImages();
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        auto info = std::make_unique<SymbolInfo>();
        info->nCodeId = GoldCode();
        info->nDigits = 2;
        info->nClientMask = 1;
        std::copy_n(u"101", 3, info->szCode);
        CData::GetInstance()->m_dict.m_mapSymbols[GoldCode()] = std::move(info);
        BullionTradeStart(nullptr, "31000001", "demo0001", 0, TRUE, u"Demo");
        m_controller = GetBullionTraderDlg();
        m_ready = m_controller && PumpUntil(
                                      [&] {
                                          const TradeProduct* gold = CTradeData::GetInstance()->FindProductInfo("101");
                                          return m_controller->IsTradeLoggedIn() && gold && gold->pSymbol &&
                                                 m_controller->m_mapSymbolParams.count("XAUUSD") != 0;
                                      },
                                      30000);
        if (!m_ready)
            return;
        FileQuote();
        TradeModule::GetInstance()->m_cCompanyValue = 0;
        CTradeData::GetInstance()->m_settings.TradeMode = 1;
        m_host.screen.AddWnd(&m_panel, nullptr, TRUE, CRect(0, 0, 360, 230));
        m_panel.SetProduct(GoldCode());
        m_panel.m_editLots.SetWindowTextW(u"0.10");
    }
    ~Terminal() {
        if (m_controller) {
            m_controller->SendMessage(WM_CLOSE, 0, 0);
            delete m_controller;
        }
        m_server.Stop();
    }

    bool Ready() const { return m_ready; }

    // One order: the times from the click and from the send to the answer painted; false when it failed.
    bool Order(double& fromClick, double& fromSend) {
        CDlgFlashTradeShow* popUp = m_controller->m_pDlgFlashTrade;
        CPriceButtonEx& buy = m_panel.m_btnBuy;
        const Clock::time_point click = Clock::now();
        buy.OnMouseEnter();
        buy.OnLButtonDown(5, 5);
        buy.OnLButtonUp(5, 5);
        buy.OnMouseLeave();
        if (!popUp->m_bBusy)
            return false;
        const Clock::time_point giveUp = click + std::chrono::seconds(10);
        while (popUp->m_bSendPending && Clock::now() < giveUp)
            AfxPumpMessages(0);
        const Clock::time_point sent = Clock::now();
        while (!popUp->m_bAnswered && Clock::now() < giveUp)
            AfxPumpMessages(0);
        popUp->UpdateWindow();
        const Clock::time_point painted = Clock::now();
        fromClick = Ms(painted - click);
        fromSend = Ms(painted - sent);
        return popUp->m_bAnswered && popUp->m_bSuccess;
    }

    // Closes the gold position again through the close dialog.
    bool CloseAgain() {
        if (!PumpUntil([] { return GoldRow() != nullptr; }, 10000))
            return false;
        CDlgPingCang* dlg = m_controller->m_pDlgPingCang;
        dlg->FillPositions(*GoldRow(), 0, 1, 0);
        dlg->SendMessage(WM_CLOSEPOS_SUBMIT, 0, 0);
        const bool closed = PumpUntil([&] { return dlg->m_nState == TICKET_STATE_RESULT; }, 10000) &&
                            PumpUntil([] { return GoldRow() == nullptr; }, 10000);
        dlg->ShowWindow(SW_HIDE);
        m_controller->m_pDlgFlashTrade->ShowWindow(SW_HIDE);
        return closed;
    }

private:
    static DemoServer::Options RealClock() {
        DemoServer::Options options;
        options.virtualClock = false;
        return options;
    }
    void FileQuote() {
        wire::FeedQuote q;
        q.nCodeId = GoldCode();
        q.dwTypeWord = 1u | (2u << 8) | (4u << 16);
        q.fPreClose = static_cast<float>(kBid - 10);
        q.fPrice = static_cast<float>(kBid);
        q.fBuy = static_cast<float>(kAsk);
        q.fSell = static_cast<float>(kBid);
        q.nTime = 1'772'438'400;
        CData::GetInstance()->m_market.SaveOneMarket(GoldCode(), q, SAVE_MARKET_LISTED);
        m_controller->PushQuoteToTradeWindows(GoldCode());
    }

    DemoServer m_server;
    HostedScreen m_host;
    CTradeWndEx m_panel;
    CBullionTraderDlg* m_controller = nullptr;
    bool m_ready = false;
};

void BM_OneClickOrder(benchmark::State& state) {
    Terminal terminal;
    if (!terminal.Ready()) {
        state.SkipWithError("the terminal did not log in to its tessera-server");
        return;
    }
    std::vector<double> fromSend, fromClick;
    for (auto _ : state) {
        double click = 0, send = 0;
        if (!terminal.Order(click, send)) {
            state.SkipWithError("a one-click order was not answered with success");
            return;
        }
        state.SetIterationTime(send / 1000);
        fromSend.push_back(send);
        fromClick.push_back(click);
        if (!terminal.CloseAgain()) {
            state.SkipWithError("the position was not closed again");
            return;
        }
    }
    std::sort(fromSend.begin(), fromSend.end());
    std::sort(fromClick.begin(), fromClick.end());
    state.counters["send_to_paint_median_ms"] = fromSend[fromSend.size() / 2];
    state.counters["send_to_paint_worst_ms"] = fromSend.back();
    state.counters["click_to_paint_median_ms"] = fromClick[fromClick.size() / 2];
    state.counters["click_to_paint_worst_ms"] = fromClick.back();
}
BENCHMARK(BM_OneClickOrder)->UseManualTime()->Iterations(kSamples)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunPlatformBenchmarks(argc, argv);
}
