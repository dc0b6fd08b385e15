// A trade server chosen in the speed test is connected to at once, against a demo platform of the test's own: the
// session is reset, the server list read again and the trade login runs anew; without a chosen server nothing
// happens.

#include "DemoTradeFixture.h"
#include "platform/Profile.h"
#include "session/Commands.h"
#include "speedtest/TestServerPerformance.h"
#include "trading/TradeMessages.h"
#include "wire/Codec.h"

namespace {

class ReconnectServerTest : public DemoTradeFixture {
protected:
    void SetUp() override {
        CConfig* config = CConfig::GetInstance();
        m_fixed = config->m_bFixedTradeServer;
        m_host = config->m_strTradeServerIp;
        m_port = config->m_nTradeServerPort;
        DemoTradeFixture::SetUp();
    }
    void TearDown() override {
        DemoTradeFixture::TearDown();
        CConfig* config = CConfig::GetInstance();
        config->m_bFixedTradeServer = m_fixed;
        config->m_strTradeServerIp = m_host;
        config->m_nTradeServerPort = m_port;
    }
    int m_fixed = 0;
    CString m_host;
    WORD m_port = 0;
};

} // namespace

// The list holds the fixture's platform three times and a second platform last; the speed test chose the second.
TEST_F(ReconnectServerTest, AChosenTradeServerIsConnectedToAtOnce) {
    DemoServer chosen;
    std::string error;
    ASSERT_TRUE(chosen.Start(&error)) << error;
    const int chosenPort = chosen.Port("trade_demo");
    const CString list = GetAppDir() + u"config/qdsvrdemo.ini";
    WritePrivateProfileString(u"QDGAMESVR", u"count", u"4", list);
    for (int i = 1; i <= 4; ++i) {
        const CString n = Utf8ToCString(std::to_string(i));
        WritePrivateProfileString(u"QDGAMESVR", u"host" + n, u"127.0.0.1", list);
        WritePrivateProfileString(u"QDGAMESVR", u"port" + n,
                                  Utf8ToCString(std::to_string(i == 4 ? chosenPort : server.Port("trade_demo"))), list);
    }
    CConfig* config = CConfig::GetInstance();
    TestLog log("reconnect-now");
    config->m_bFixedTradeServer = 0;
    TradeModule::GetInstance()->ReconnectNow();
    EXPECT_FALSE(log.Has("Reset."));
    EXPECT_TRUE(controller->IsTradeLoggedIn());

    config->m_bFixedTradeServer = 1;
    config->m_strTradeServerIp = u"127.0.0.1";
    config->m_nTradeServerPort = static_cast<WORD>(chosenPort);
    TradeModule::GetInstance()->ReconnectNow();
    EXPECT_TRUE(log.Has("Reset."));
    EXPECT_FALSE(controller->IsTradeLoggedIn());
    EXPECT_TRUE(log.Has("Connect IP:127.0.0.1 Port:" + std::to_string(chosenPort) + "!"));
    ASSERT_TRUE(PumpUntil(
        [&] { return controller->IsTradeLoggedIn() && CTradeData::GetInstance()->FindProductInfo("101"); }, 30000));
    EXPECT_NE(PlatformLog(chosen).find("Trade: account 31000001 logged in"), std::string::npos);
    EXPECT_EQ(Occurrences(PlatformLog(server), "Trade: account 31000001 logged in"), 1u); // the fixture's login only
    chosen.Stop();
}

// The stop behind the login window (the disclaimer refused, a login abandoned): the session logs out and closes,
// nothing reconnects, and the keep-alive stops.
TEST_F(ReconnectServerTest, TheStopLeavesNoSessionBehind) {
    TestLog log("stop-session");
    TradeModule::GetInstance()->StopSession();
    EXPECT_TRUE(log.Has("Reset."));
    EXPECT_FALSE(controller->IsTradeLoggedIn());
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ(controller->GetChannelState(ch), CBullionTraderDlg::CHANNEL_IDLE) << ch;
    for (UINT_PTR timer : {TIMER_TRADE_COUNTDOWN, TIMER_TRADE_KEEPALIVE, TIMER_TRADE_KEEPALIVE + 1})
        EXPECT_FALSE(IsTimerRunning(controller->m_hWnd, timer)) << timer;
    EXPECT_TRUE(PumpUntil(
        [&] { return PlatformLog(server).find("Trade: account 31000001 logged out") != std::string::npos; }, 10000));
    PumpFor(2000);
    EXPECT_FALSE(controller->IsTradeLoggedIn());
    EXPECT_EQ(controller->GetChannelState(0), CBullionTraderDlg::CHANNEL_IDLE);
}

// At exit the session logs out and has the platform's answer before it closes; the controller goes with it.
TEST_F(ReconnectServerTest, AtExitTheSessionLogsOutBeforeItCloses) {
    TestLog log("exit-logout");
    TradeModule::GetInstance()->Shutdown();
    EXPECT_EQ(GetBullionTraderDlg(), nullptr);
    controller = nullptr; // deleted by the shutdown
    EXPECT_TRUE(log.Has("CMD_USER_LOGOUT2"));
    EXPECT_FALSE(log.Has("the logout was not answered"));
    EXPECT_EQ(Occurrences(PlatformLog(server), "Trade: account 31000001 logged out"), 1u);
}

// Every start takes its own environment: in one run a real account after the demo one, and the demo one again, each
// log in on their environment's trade server.
TEST_F(ReconnectServerTest, EachStartLogsInOnItsOwnEnvironmentsServer) {
    const struct {
        const char* account;
        const char* password;
        const char16_t* environment;
        const char* port;
    } starts[] = {{"81000001", "real0001", u"Real", "trade_real"}, {"31000001", "demo0001", u"Demo", "trade_demo"}};
    for (const auto& s : starts) {
        SCOPED_TRACE(s.account);
        TestLog log(std::string("start-") + s.account);
        TradeModule::GetInstance()->StopSession(); // back at the login window
        BullionTradeStart(nullptr, s.account, s.password, 0, TRUE, s.environment);
        ASSERT_EQ(GetBullionTraderDlg(), controller);
        EXPECT_EQ(controller->GetEnvironment(), CString(s.environment));
        // The start's own connection and login (the state of the session stopped before may still read as logged
        // in for a moment on a busy machine).
        const std::string connect = "Connect IP:127.0.0.1 Port:" + std::to_string(server.Port(s.port)) + "!";
        EXPECT_TRUE(PumpUntil([&] { return log.Has(connect); }, 30000));
        ASSERT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 30000));
    }
    std::string platformLog;
    EXPECT_TRUE(PumpUntil(
        [&] {
            platformLog = PlatformLog(server);
            return Occurrences(platformLog, "Trade: account 31000001 logged in") >= 2;
        },
        10000));
    EXPECT_EQ(Occurrences(platformLog, "Trade: account 81000001 logged in"), 1u) << platformLog;
    EXPECT_EQ(Occurrences(platformLog, "Trade: account 31000001 logged in"), 2u) << platformLog;
    EXPECT_EQ(Occurrences(platformLog, "refused"), 0u) << platformLog;
}

// A stop drops the commands the stopped connection left queued: the account information of a login that arrived
// just before the stop, not yet dispatched, neither reads as the next start's login nor keeps that start from
// connecting. Before, a start right after a login's reply (the test above on a busy machine) took the stale
// information for its own login, counted its channel logged in to no connection and never connected.
TEST_F(ReconnectServerTest, AStopDropsWhatTheStoppedConnectionLeftQueued) {
    TestLog log("stop-queued");
    wire::Frame frame;
    frame.wCode = wire::kCodeLoginInfo;
    wire::LoginInfoMessage info;
    info.record.AccID = CTradeData::GetInstance()->GetUser().nID;
    frame.body = info;
    // Queued as the library queues a received command, and its notice posted.
    CTradeData::GetInstance()->PushCommand(zep4::MakeCommand(std::move(frame)).release());
    controller->OnCommandsQueued();
    TradeModule::GetInstance()->StopSession();
    BullionTradeStart(nullptr, "31000001", "demo0001", 0, TRUE, u"Demo");
    const std::string connect = "Connect IP:127.0.0.1 Port:" + std::to_string(server.Port("trade_demo")) + "!";
    EXPECT_TRUE(PumpUntil([&] { return log.Has(connect); }, 30000));
    EXPECT_TRUE(PumpUntil(
        [&] {
            return controller->IsTradeLoggedIn() &&
                   Occurrences(PlatformLog(server), "Trade: account 31000001 logged in") == 2;
        },
        30000))
        << PlatformLog(server);
}

// The login window's reset: the session goes, nothing reconnects, and the progress window is idle again.
TEST_F(ReconnectServerTest, TheLoginWindowsResetLeavesTheSessionClosed) {
    TestLog log("reset-trade");
    TradeModule::GetInstance()->ResetTrade();
    EXPECT_TRUE(log.Has("Reset."));
    EXPECT_FALSE(controller->IsTradeLoggedIn());
    PumpFor(2000);
    EXPECT_FALSE(controller->IsTradeLoggedIn());
    EXPECT_EQ(controller->GetChannelState(0), CBullionTraderDlg::CHANNEL_IDLE);
    EXPECT_FALSE(IsTimerRunning(controller->m_hWnd, TIMER_TRADE_COUNTDOWN));
}

// The speed test of the trade servers announces its results to the controller, which keeps them in the
// configuration; an announcement of the quote sources' test leaves them as they are.
TEST_F(ReconnectServerTest, TheTradeServersSpeedResultsAreKeptInTheConfiguration) {
    CConfig* config = CConfig::GetInstance();
    config->m_tradeSpeedResults.clear();
    ITestServerPerformance* speedTest = controller->m_pSpeedTest;
    ASSERT_NE(speedTest, nullptr);
    speedTest->SetDemo(1);
    SpeedTestResultList none;
    speedTest->Request(SPEEDTEST_START, SPEEDTEST_KIND_TRADE, &none);
    ASSERT_TRUE(PumpUntil([&] { return !config->m_tradeSpeedResults.empty(); }, 30000));
    EXPECT_EQ(config->m_tradeSpeedResults.front().strHost, CString(u"127.0.0.1"));
    EXPECT_NE(config->m_tradeSpeedResults.front().nPort, 0);

    const SpeedTestResultList kept = config->m_tradeSpeedResults;
    controller->SendMessage(WM_TRADE_SPEED_RESULT, 0, SPEEDTEST_KIND_QUOTE);
    ASSERT_EQ(config->m_tradeSpeedResults.size(), kept.size());
    EXPECT_EQ(config->m_tradeSpeedResults.front().strHost, kept.front().strHost);
    config->m_tradeSpeedResults.clear();
}
