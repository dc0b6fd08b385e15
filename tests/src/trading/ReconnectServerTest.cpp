// A trade server chosen in the speed test is connected to at once, against a demo platform of the test's own: the
// session is reset, the server list read again and the trade login runs anew; without a chosen server nothing
// happens.

#include "DemoTradeFixture.h"
#include "speedtest/TestServerPerformance.h"
#include "trading/TradeMessages.h"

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

TEST_F(ReconnectServerTest, AChosenTradeServerIsConnectedToAtOnce) {
    CConfig* config = CConfig::GetInstance();
    TestLog log("reconnect-now");
    config->m_bFixedTradeServer = 0;
    TradeModule::GetInstance()->ReconnectNow();
    EXPECT_FALSE(log.Has("Reset."));
    EXPECT_TRUE(controller->IsTradeLoggedIn());

    config->m_bFixedTradeServer = 1;
    config->m_strTradeServerIp = u"127.0.0.1";
    TradeModule::GetInstance()->ReconnectNow();
    EXPECT_TRUE(log.Has("Reset."));
    EXPECT_FALSE(controller->IsTradeLoggedIn());
    EXPECT_TRUE(log.Has("Connect IP:127.0.0.1 Port:"));
    ASSERT_TRUE(PumpUntil(
        [&] { return controller->IsTradeLoggedIn() && CTradeData::GetInstance()->FindProductInfo("101"); }, 30000));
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
