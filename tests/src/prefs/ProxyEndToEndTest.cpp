// The proxy dialog end to end: its values, saved through the dialog, carry the next login's trade and message
// connections through a proxy of the test's own to a tessera-server of the test's own; a proxy that refuses makes
// the login fail with the controller's failure text and one log line with the proxy's answer. No log of a run holds
// the proxy's password.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "login/LoginDlg.h"
#include "platform/Encoding.h"
#include "platform/Profile.h"
#include "prefs/DlgSetWeb.h"
#include "src/trading/SessionTestSupport.h"
#include "src/trading/TradeTestSupport.h"
#include "support/DemoServer.h"
#include "support/LoopbackProxy.h"
#include "textres/TextRes.h"
#include "trading/BullionTraderDlg.h"
#include "wire/WireLog.h"

namespace {

using ProxyDlg = ScriptedSettingsDialog<CDlgSetWeb>;

constexpr const char* kDemoAccount = "31000001"; // a demo account of the platform's fixture
constexpr const char* kPassword = "demo0001";
constexpr const char* kLoopbackProxyUser = "proxy-user";
// Characters that break naive quoting or encoding, and a text no other log line holds.
constexpr const char* kLoopbackProxyPassword = "Px&=:%41 secret-7Q";
constexpr UINT kTextConnectFailed = 7012;

// The session library's log lines of the test (its sink is called on the library's own thread).
std::mutex g_wireLock;
std::vector<std::string> g_wireLines;
void CollectWireLine(int, const char* line) {
    std::lock_guard<std::mutex> hold(g_wireLock);
    g_wireLines.emplace_back(line);
}
std::vector<std::string> WireLines() {
    std::lock_guard<std::mutex> hold(g_wireLock);
    return g_wireLines;
}

// A loopback port that is bound but not listening: connects to it are refused at once.
class DeafPort {
public:
    DeafPort() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~DeafPort() { ::close(m_fd); }
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

class ProxyEndToEndTest : public PrefsFolderTest {
protected:
    void SetUp() override {
        PrefsFolderTest::SetUp();
        // As the login window's caption link meets it at every start: no login has chosen an environment yet.
        CConfig::GetInstance()->m_bDemo = 0;
        ResetTradeSide();
        UseProgramTexts(0);
        std::string error;
        ASSERT_TRUE(m_server.Start(&error)) << error;
        WriteConfigCopies(CStringToUtf8(GetAppDir()), m_server.Ports());
        CopyShipped("config/cipher.ini");
        {
            std::lock_guard<std::mutex> hold(g_wireLock);
            g_wireLines.clear();
        }
        m_previousSink = wire::SetLogSink(&CollectWireLine);
    }
    void TearDown() override {
        StopController();
        wire::SetLogSink(m_previousSink);
        m_server.Stop();
        ResetTradeSide();
        PrefsFolderTest::TearDown();
    }

    // Types the values into the proxy dialog and presses its OK button.
    void SaveThroughDialog(int type, int port, const char* user, const char* password) {
        ProxyDlg dlg;
        dlg.script = [&](ProxyDlg& d) {
            d.m_cmbType.SetCurSel(type);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSetWeb::IDC_TYPE, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(d.m_cmbType.m_hWnd));
            d.m_editAddr.SetWindowText(u"127.0.0.1");
            CString text;
            text.Format(u"%d", port);
            d.m_editPort.SetWindowText(text);
            d.m_editUser.SetWindowText(Utf8ToCString(user));
            d.m_editPassword.SetWindowText(Utf8ToCString(password));
            CWnd* ok = d.GetDlgItem(CDlgSetWeb::IDC_OK);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSetWeb::IDC_OK, BN_CLICKED), reinterpret_cast<LPARAM>(ok->m_hWnd));
        };
        ASSERT_EQ(dlg.DoModal(), IDOK);
    }

    CBullionTraderDlg* StartController(const char* account = kDemoAccount, const char* password = kPassword,
                                       const char16_t* environment = u"Demo") {
        BullionTradeStart(nullptr, account, password, 0, TRUE, environment);
        m_controller = GetBullionTraderDlg();
        return m_controller;
    }
    void StopController() {
        if (!m_controller)
            return;
        if (m_controller->m_hWnd)
            m_controller->SendMessage(WM_CLOSE, 0, 0);
        delete m_controller;
        m_controller = nullptr;
    }
    std::string Target(const char* name) const { return "127.0.0.1:" + std::to_string(m_server.Port(name)); }
    std::string StoredFiles() { return ReadFile("config/qdsvrdemo.ini") + ReadFile("config/qdsvrreal.ini"); }

    DemoServer m_server;
    CBullionTraderDlg* m_controller = nullptr;
    wire::LogSink m_previousSink = nullptr;
};

} // namespace

// The dialog is saved before any login has chosen an environment; the next login of either environment uses it.
TEST_F(ProxyEndToEndTest, TheNextLoginTunnelsBothChannelsThroughTheSavedProxy) {
    const struct {
        const char* name;
        LoopbackProxy::Kind kind;
        int type;
        const char* account;
        const char* password;
        const char16_t* environment;
        const char* trade;
        const char* message;
    } cases[] = {
        {"HTTP CONNECT, demo", LoopbackProxy::Http, 1, kDemoAccount, kPassword, u"Demo", "trade_demo", "message_demo"},
        {"SOCKS5, real", LoopbackProxy::Socks5, 2, "81000001", "real0001", u"Real", "trade_real", "message_real"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestLog log(std::string("proxy-through-") + std::to_string(c.type));
        LoopbackProxy proxy(c.kind, kLoopbackProxyUser, kLoopbackProxyPassword);
        SaveThroughDialog(c.type, proxy.Port(), kLoopbackProxyUser, kLoopbackProxyPassword);
        EXPECT_EQ(StoredFiles().find(kLoopbackProxyPassword), std::string::npos) << "stored encrypted";

        CBullionTraderDlg* controller = StartController(c.account, c.password, c.environment);
        ASSERT_NE(controller, nullptr);
        const std::string trade = Target(c.trade), message = Target(c.message);
        auto saw = [&](const std::string& target) {
            const std::vector<std::string> tunnels = proxy.Tunnels();
            return std::find(tunnels.begin(), tunnels.end(), target) != tunnels.end();
        };
        ASSERT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn() && saw(message); }, 30000))
            << "trade state " << controller->GetChannelState(0) << ", tunnels " << proxy.Tunnels().size();
        EXPECT_TRUE(saw(trade));
        PumpFor(200);
        StopController();

        EXPECT_EQ(log.Text().find(kLoopbackProxyPassword), std::string::npos);
        for (const std::string& line : WireLines())
            EXPECT_EQ(line.find(kLoopbackProxyPassword), std::string::npos) << line;
    }
}

TEST_F(ProxyEndToEndTest, ARefusingProxyFailsTheLoginWithItsAnswerLogged) {
    DeafPort deaf;
    const struct {
        const char* name;
        LoopbackProxy::Kind kind;
        LoopbackProxy::Refusal refusal;
        int type;
        bool listening;
        const char* answer; // in the session library's failure line
    } cases[] = {
        {"HTTP 403", LoopbackProxy::Http, LoopbackProxy::Forbidden, 1, true, "403 Forbidden"},
        {"HTTP wrong credentials", LoopbackProxy::Http, LoopbackProxy::WrongCredentials, 1, true, "407"},
        {"SOCKS5 wrong credentials", LoopbackProxy::Socks5, LoopbackProxy::WrongCredentials, 2, true,
         "refused the user name or password"},
        {"SOCKS5 tunnel refused", LoopbackProxy::Socks5, LoopbackProxy::TunnelRefused, 2, true,
         "refused the connection (reply 5)"},
        {"nothing listening", LoopbackProxy::Http, LoopbackProxy::None, 1, false, "connect refused or unreachable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> hold(g_wireLock);
            g_wireLines.clear();
        }
        TestLog log(std::string("proxy-refused-") + c.name);
        LoopbackProxy proxy(c.kind, kLoopbackProxyUser, kLoopbackProxyPassword, c.refusal);
        SaveThroughDialog(c.type, c.listening ? proxy.Port() : deaf.Port(), kLoopbackProxyUser, kLoopbackProxyPassword);

        CBullionTraderDlg* controller = StartController();
        ASSERT_NE(controller, nullptr);
        const CString failure = CTextRes::GetInstance()->LoadStringW(kTextConnectFailed);
        ASSERT_TRUE(PumpUntil([&] { return GetTradeLoginDlg() && GetTradeLoginDlg()->m_strStatus == failure; }, 60000));
        EXPECT_FALSE(controller->IsTradeLoggedIn());
        EXPECT_TRUE(proxy.Tunnels().empty());
        StopController();

        const std::vector<std::string> lines = WireLines();
        const auto answered = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("channel 0: connect to") != std::string::npos && line.find(c.answer) != std::string::npos;
        });
        EXPECT_GE(answered, 1);
        for (const std::string& line : lines)
            EXPECT_EQ(line.find(kLoopbackProxyPassword), std::string::npos) << line;
        EXPECT_EQ(log.Text().find(kLoopbackProxyPassword), std::string::npos);
    }
}
