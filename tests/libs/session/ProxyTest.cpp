#include <gtest/gtest.h>

#include <atomic>

#include "SessionPeer.h"
#include "TinyProxy.h"

using namespace sessiontest;

// The trade channel connects through an HTTP CONNECT proxy and through a SOCKS5 proxy with a user name and
// password, and logs in through the tunnel. Neither the proxy's password nor the login's reaches a log line.
TEST(SessionProxy, ConnectsThroughHttpAndSocks5Proxies) {
    const struct {
        const char* name;
        TinyProxy::Kind kind;
        int type;
    } cases[] = {{"HTTP CONNECT", TinyProxy::Http, PROXY_TYPE_HTTP}, {"SOCKS5", TinyProxy::Socks5, PROXY_TYPE_SOCKS5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Peer peer;
        peer.SetScript([](Peer& p, wire::Frame& frame) {
            if (frame.wCode == wire::kCodeAccountLogin)
                AnswerLogin(p, 5001);
        });
        TinyProxy proxy(c.kind);
        SessionRig rig;
        rig.session->Connect(0, u"127.0.0.1", peer.Port(), c.type, u"127.0.0.1", proxy.Port(), u"proxyuser",
                             u"proxy-secret-7");
        ASSERT_TRUE(rig.events.Wait("connect 0"));
        ZEP4_USERLOGIN login;
        login.SetAccountLogin(u"5001", u"login-secret-9");
        rig.session->Login2(login);
        ASSERT_TRUE(rig.events.Wait("userinfo 0 5001"));

        const std::string target = "127.0.0.1:" + std::to_string(peer.Port());
        if (c.kind == TinyProxy::Http) {
            EXPECT_EQ(proxy.Opening().rfind("CONNECT " + target + " HTTP/1.1\r\n", 0), 0u) << proxy.Opening();
            // Basic base64("proxyuser:proxy-secret-7")
            EXPECT_NE(proxy.Opening().find("Proxy-Authorization: Basic cHJveHl1c2VyOnByb3h5LXNlY3JldC03\r\n"),
                      std::string::npos)
                << proxy.Opening();
        } else {
            EXPECT_EQ(proxy.Opening(), "proxyuser:proxy-secret-7 " + target);
        }
        EXPECT_TRUE(log.Contains("through a"));
        for (const auto& line : log.Lines()) {
            EXPECT_EQ(line.find("secret"), std::string::npos) << line;
            EXPECT_EQ(line.find("cHJveHl1c2Vy"), std::string::npos) << line;
        }
    }
}

// A SOCKS5 proxy that refuses the user name and password, and a proxy that is not there, end in slot 2.
TEST(SessionProxy, RefusedTunnelsAreConnectFailures) {
    std::uint16_t nothing = 0;
    {
        Peer gone;
        nothing = gone.Port();
    }
    Peer peer;
    TinyProxy noAuth(TinyProxy::Socks5);
    SessionRig rig;
    // Without a user the client offers only "no authentication", which this proxy refuses.
    rig.session->Connect(0, u"127.0.0.1", peer.Port(), PROXY_TYPE_SOCKS5, u"127.0.0.1", noAuth.Port(), u"", u"");
    ASSERT_TRUE(rig.events.Wait("fail 0"));
    rig.session->Connect(1, u"127.0.0.1", peer.Port(), PROXY_TYPE_HTTP, u"127.0.0.1", nothing, u"", u"");
    ASSERT_TRUE(rig.events.Wait("fail 1"));
    EXPECT_EQ(peer.Accepted(), 0u);
}
