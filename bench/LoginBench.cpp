// The trade login of the session controller against a tessera-server of its own on loopback, from the connect
// request to ShowMainWindow's hand-over, for an account that holds 99 open positions (the platform takes at most
// 100 open positions and pending orders an account). Two figures, measured apart: the login whose symbol and
// trading-time lists are not stored yet (they come in pages), and the login that finds them stored under the
// versions the platform announces (a list-version cache hit). Goal: under 1 s; the cache hit shorter.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "core/AppDir.h"
#include "localdb/RudevaVidov.h"
#include "login/LoginDlg.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "support/BenchMain.h"
#include "support/DemoServer.h"
#include "support/Pump.h"
#include "support/SessionClient.h"
#include "textres/TextRes.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "wire/WireLog.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBid = 2650.00;
constexpr int kPositions = 99;
constexpr const char* kAccount = "31000001";

DemoServer::Options QuietServer() {
    DemoServer::Options options;
    options.extraArgs = {"--log-level", "1"}; // the server's own log lines would weigh on the figures
    return options;
}

class Platform {
public:
    Platform() {
        wire::SetLogSink([](int, const char*) {});
        std::string error;
        if (!m_server.Start(&error)) {
            std::fprintf(stderr, "tessera-server did not start: %s\n", error.c_str());
            return;
        }
        WriteConfigCopies(CStringToUtf8(GetAppDir()), m_server.Ports());
        m_server.FreezePrice("XAUUSD", kBid);
        CTextRes::SetLangDir(CString(TESSERA_APP_DIR) + u"/lang");
        CTextRes::GetInstance()->SetLangType(0);
        CState::GetInstance()->m_nMarketState = NET_STATE_CONNECTED;
        CRudevaVidov::GetInstance()->OpenDb(Utf8ToCString(kAccount));
        m_ready = OpenPositions();
    }
    ~Platform() {
        Close();
        m_server.Stop();
    }

    bool Ready() const { return m_ready; }

    // One login from the connect request to the main window's hand-over; its time in seconds, or a negative value
    // when it did not come. The first call makes the controller and writes the credentials; later calls reset the
    // running session (a logout, not timed) and connect again.
    double LogIn(bool bForgetStoredLists) {
        BullionTradeStart(nullptr, kAccount, "demo0001", 0, FALSE, u"Demo");
        CBullionTraderDlg* controller = GetBullionTraderDlg();
        if (!controller || !GetTradeLoginDlg())
            return -1;
        GetTradeLoginDlg()->SetCredentials(Utf8ToCString(kAccount), u"demo0001");
        if (bForgetStoredLists)
            ForgetStoredLists(controller->m_uLoginGroupId);
        const Clock::time_point start = Clock::now();
        controller->PostMessage(WM_TRADE_CONNECT, 0, 0);
        const bool shown = PumpUntil([&] { return controller->m_bMainShown; }, 30000);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return shown && CTradeData::GetInstance()->GetPositionCount() == kPositions ? seconds : -1;
    }
    void Close() {
        if (CBullionTraderDlg* controller = GetBullionTraderDlg()) {
            controller->SendMessage(WM_CLOSE, 0, 0);
            delete controller;
        }
    }

private:
    bool OpenPositions() {
        SessionClient client;
        if (!client.LogIn(static_cast<std::uint16_t>(m_server.Port("trade_demo")), Utf8ToCString(kAccount),
                          u"demo0001"))
            return false;
        for (std::uint32_t seq = 1; seq <= kPositions; ++seq) {
            client.SendMarketOrder(seq, u"XAUUSD", 1, 0.01, kBid + 1.0, 0);
            SimpleResponseInfo answer;
            if (!client.WaitAnswer(seq, &answer, std::chrono::seconds(10)) || answer.nResult != 0)
                return false;
        }
        return true;
    }
    // Both stored lists of the login group become empty: the next login asks for them in pages.
    static void ForgetStoredLists(std::uint32_t nGroupId) {
        for (std::int32_t type : {0, 1}) {
            tagTradeInfoDB record;
            record.nType = type;
            record.nGroupId = nGroupId;
            CRudevaVidov::GetInstance()->SaveTradeInfoBlobInfo1(&record);
        }
    }

    DemoServer m_server{QuietServer()};
    bool m_ready = false;
};

// Made on first use and closed before main returns: the controller's windows must go while the platform's tables
// still stand, which they no longer do among the destructors that run after main.
std::unique_ptr<Platform> g_platform;

Platform& Shared() {
    if (!g_platform)
        g_platform = std::make_unique<Platform>();
    return *g_platform;
}

void RunLogins(benchmark::State& state, bool bForgetStoredLists) {
    Platform& p = Shared();
    if (!p.Ready()) {
        state.SkipWithError("tessera-server did not start or the account could not be filled");
        return;
    }
    // A login first, so that the group is known and, for the cache hit, the lists are stored.
    if (p.LogIn(false) < 0) {
        state.SkipWithError("the first login did not reach the main window");
        return;
    }
    for (auto _ : state) {
        const double seconds = p.LogIn(bForgetStoredLists);
        if (seconds < 0) {
            state.SkipWithError("a login did not reach the main window with every position");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_LoginListsPaged(benchmark::State& state) {
    RunLogins(state, true);
}
void BM_LoginListsStored(benchmark::State& state) {
    RunLogins(state, false);
}

BENCHMARK(BM_LoginListsPaged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LoginListsStored)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    const int result = RunPlatformBenchmarks(argc, argv);
    g_platform.reset();
    return result;
}
