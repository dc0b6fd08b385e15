// The session controller against a tessera-server of the test's own, on the paths around the login: fail-over over
// the account's own server list and the backup list to the one entry that answers, and the message channel's login
// once a web session of the platform's web login is there. Timers run on the test clock.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Config.h"
#include "login/LoginDlg.h"
#include "marketdata/State.h"
#include "platform/Encoding.h"
#include "platform/Profile.h"
#include "session/SessionTimeouts.h"
#include "src/core/ProgramFolderFixture.h"
#include "src/trading/SessionTestSupport.h"
#include "src/trading/TradeTestSupport.h"
#include "support/DemoLogin.h"
#include "support/DemoServer.h"
#include "support/Pump.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeMessages.h"
#include "web/WebLogin.h"

namespace {

using demo_login::kAccount;
using demo_login::kPassword;

struct Entry {
    std::string host;
    int port;
};

class SessionFailoverTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        UseProgramTexts(0);
        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
        WriteConfigCopies(CStringToUtf8(GetAppDir()), m_server.Ports());
        CConfig* config = CConfig::GetInstance();
        config->m_bLoginFromBackup = 0;
        config->m_bUseBackupTradeList = 0;
        config->m_bTradeListExhausted = 0;
        config->m_bAccountServerList = 0;
        CState::GetInstance()->m_bVisitorLogin = 0;
        UseTestClock(TRUE);
    }
    void TearDown() override {
        CloseSessionController();
        UseTestClock(FALSE);
        CConfig* config = CConfig::GetInstance();
        config->m_bLoginFromBackup = config->m_bUseBackupTradeList = config->m_bTradeListExhausted = 0;
        config->m_bAccountServerList = 0;
        config->m_strLoginAccount.Empty();
        config->m_strTradeServerIp.Empty();
        config->m_nTradeServerPort = 0;
        config->SetWebSession(CString(), 0, 0);
        m_server.Stop();
        ResetTradeSide();
        ProgramFolderFixture::TearDown();
    }

    // The trade-server list of a server file, its other sections kept.
    static void WriteTradeList(const std::string& relative, const std::vector<Entry>& entries) {
        const CString file = GetAppDir() + Utf8ToCString(relative);
        std::filesystem::create_directories(std::filesystem::path(CStringToUtf8(file)).parent_path());
        WritePrivateProfileString(u"QDGAMESVR", u"count", Utf8ToCString(std::to_string(entries.size())), file);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const CString n = Utf8ToCString(std::to_string(i + 1));
            WritePrivateProfileString(u"QDGAMESVR", u"host" + n, Utf8ToCString(entries[i].host), file);
            WritePrivateProfileString(u"QDGAMESVR", u"port" + n, Utf8ToCString(std::to_string(entries[i].port)), file);
        }
    }
    CBullionTraderDlg* Start() {
        BullionTradeStart(nullptr, kAccount, kPassword, 0, TRUE, u"Demo");
        return GetBullionTraderDlg();
    }
    static std::string ConnectLine(int port) { return "Connect IP:127.0.0.1 Port:" + std::to_string(port) + "!"; }

    DemoServer m_server;
};

// The account's own list fails whole (a refusing port, an empty entry); the backup list is taken once and walked from
// its first entry: a refusing port, a server that accepts and never answers the login (15 s on the test clock), then
// the platform, which logs the account in.
TEST_F(SessionFailoverTest, TheBackupListIsWalkedToTheEntryThatAnswers) {
    const int ownRefusing = RefusingPort(), backupRefusing = RefusingPort();
    SilentServer silent;
    const int platform = m_server.Port("trade_demo");
    ASSERT_GT(platform, 0);
    WriteTradeList(std::string("config/") + kAccount + "/qdsvr.ini", {{"127.0.0.1", ownRefusing}, {"0.0.0.0", 0}});
    WriteTradeList("config/qdsvrdemo.ini",
                   {{"127.0.0.1", backupRefusing}, {"127.0.0.1", silent.Port()}, {"127.0.0.1", platform}});
    CConfig* config = CConfig::GetInstance();
    config->m_strLoginAccount = Utf8ToCString(kAccount);
    config->m_bAccountServerList = 1;
    config->m_bLoginFromBackup = 1;
    config->m_strTradeServerIp = u"127.0.0.1";
    config->m_nTradeServerPort = static_cast<WORD>(backupRefusing);
    // The silent server's connection stays until the login's own time-out ends it.
    SessionTimeouts timeouts = GetSessionTimeouts();
    const SessionTimeouts saved = timeouts;
    timeouts.helloTimeout = std::chrono::milliseconds(600000);
    timeouts.silence = std::chrono::milliseconds(600000);
    SetSessionTimeouts(timeouts);

    TestLog log("e2e-session-failover");
    CBullionTraderDlg* controller = Start();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return log.Has(ConnectLine(silent.Port())); }, 20000)) << log.Text();
    ASSERT_TRUE(
        PumpUntil([&] { return controller->GetChannelState(0) == CBullionTraderDlg::CHANNEL_LOGIN_SENT; }, 10000));
    EXPECT_FALSE(log.Has(ConnectLine(platform)));
    // The silent server's login times out; the next entry is the platform.
    AdvanceTestClock(15000);
    ASSERT_TRUE(PumpUntil([&] { return controller->m_bMainShown; }, 30000))
        << "login status: " << CStringToUtf8(GetTradeLoginDlg()->m_strStatus);

    const std::string text = log.Text();
    const std::size_t own = text.find(ConnectLine(ownRefusing)), backup = text.find("Login With backini!"),
                      refused = text.find(ConnectLine(backupRefusing)), quiet = text.find(ConnectLine(silent.Port())),
                      answered = text.find(ConnectLine(platform));
    ASSERT_NE(answered, std::string::npos);
    EXPECT_LT(own, backup);
    EXPECT_LT(backup, refused);
    EXPECT_LT(refused, quiet);
    EXPECT_LT(quiet, answered);
    EXPECT_EQ(log.Count("Login With backini!"), 1u);
    // The empty entry is never connected to, and no server was tried twice.
    EXPECT_FALSE(log.Has("Connect IP:0.0.0.0"));
    for (const int port : {ownRefusing, backupRefusing, silent.Port(), platform})
        EXPECT_EQ(log.Count(ConnectLine(port)), 1u) << port;
    EXPECT_TRUE(config->m_bUseBackupTradeList);
    EXPECT_EQ(controller->GetServerIndex(0), 3);
    EXPECT_TRUE(controller->IsTradeLoggedIn());
    EXPECT_FALSE(log.Has(kPassword));
    SetSessionTimeouts(saved);
}

// The message channel connects once the main window is shown and waits for a web session; the platform's web login
// gives one, and the next second's check logs the channel in (keep-alive every 10 s from then on). The web session id
// never reaches the log.
TEST_F(SessionFailoverTest, TheMessageChannelLogsInOnceTheWebLoginGaveASession) {
    // The login window names the account to the configuration, which reads the environment's web addresses then.
    CConfig::GetInstance()->m_bDemo = 1;
    CConfig::GetInstance()->SetLoginAccount(Utf8ToCString(kAccount), CString(), 0);
    TestLog log("e2e-session-message");
    CBullionTraderDlg* controller = Start();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return controller->m_bMainShown; }, 30000))
        << "login status: " << CStringToUtf8(GetTradeLoginDlg()->m_strStatus);
    ASSERT_TRUE(PumpUntil([&] { return IsTimerRunning(controller->m_hWnd, TIMER_MSG_WEB_SESSION) != FALSE; }, 10000));
    EXPECT_EQ(controller->GetChannelState(1), CBullionTraderDlg::CHANNEL_LOGIN_SENT);
    // Without a session the checks go on and nothing is sent.
    AdvanceTestClock(3000);
    PumpFor(200);
    EXPECT_EQ(controller->GetChannelState(1), CBullionTraderDlg::CHANNEL_LOGIN_SENT);
    EXPECT_TRUE(IsTimerRunning(controller->m_hWnd, TIMER_MSG_WEB_SESSION));

    // The platform's web login, as the report page makes it, with the trade login's account and password. The key
    // it is made with comes only now, so that the report page's own web login after the trade login made none.
    std::filesystem::copy_file(std::string(TESSERA_APP_DIR) + "/public.pem", Path("tessera-demo.pem"),
                               std::filesystem::copy_options::overwrite_existing);
    const WebLoginRequest request = BuildSessionWebLoginRequest();
    const std::string url = CStringToUtf8(request.url);
    const std::string prefix = "http://127.0.0.1:" + std::to_string(m_server.Port("web"));
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    httplib::Client web("127.0.0.1", m_server.Port("web"));
    const auto reply = web.Post(url.substr(prefix.size()).c_str(), request.body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply);
    const WebLoginReply login = ParseWebLoginReply(reply->body);
    ASSERT_TRUE(login.success) << reply->body;
    CConfig::GetInstance()->SetWebSession(login.sid, 1772438400, 0);

    AdvanceTestClock(1000);
    ASSERT_TRUE(
        PumpUntil([&] { return controller->GetChannelState(1) == CBullionTraderDlg::CHANNEL_LOGGED_IN; }, 10000));
    EXPECT_FALSE(IsTimerRunning(controller->m_hWnd, TIMER_MSG_WEB_SESSION));
    UINT period = 0;
    ASSERT_TRUE(IsTimerRunning(controller->m_hWnd, TIMER_MSG_KEEPALIVE, &period));
    EXPECT_EQ(period, 10000u);
    const DWORD before = controller->GetKeepAliveTick(1);
    AdvanceTestClock(10000);
    EXPECT_TRUE(PumpUntil([&] { return controller->GetKeepAliveTick(1) != before; }, 10000));
    EXPECT_FALSE(log.Has(CStringToUtf8(login.sid)));
    EXPECT_FALSE(log.Has(CStringToUtf8(login.token)));
    EXPECT_FALSE(log.Has(kPassword));
}

} // namespace
