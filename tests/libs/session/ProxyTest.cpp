#include <gtest/gtest.h>

#include <atomic>

#include "SessionPeer.h"

using namespace sessiontest;

namespace {

// A small proxy on a free loopback port for one client: an HTTP CONNECT proxy or a SOCKS5 proxy that asks for a
// user name and password. It records what the client sent to open the tunnel, then relays both ways.
class TinyProxy {
public:
    enum Kind { Http, Socks5 };

    explicit TinyProxy(Kind kind) : m_kind(kind) {
        m_acceptor.open(asio::ip::tcp::v4());
        m_acceptor.bind({asio::ip::make_address("127.0.0.1"), 0});
        m_acceptor.listen();
        m_thread = std::thread([this] { Serve(); });
    }
    ~TinyProxy() {
        asio::error_code ignored;
        m_acceptor.close(ignored);
        m_client.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        m_client.close(ignored);
        m_target.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        m_target.close(ignored);
        if (m_thread.joinable())
            m_thread.join();
    }
    std::uint16_t Port() const { return m_acceptor.local_endpoint().port(); }
    // The HTTP request head, or "user:password host:port" of the SOCKS5 exchange.
    std::string Opening() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_opening;
    }

private:
    void Serve() {
        asio::error_code ec;
        m_acceptor.accept(m_client, ec);
        if (ec)
            return;
        std::uint16_t port = 0;
        try {
            port = m_kind == Http ? OpenHttp() : OpenSocks();
        } catch (const std::exception&) {
            return;
        }
        if (port == 0)
            return;
        m_target.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
        if (ec)
            return;
        if (m_kind == Http)
            asio::write(m_client, asio::buffer(std::string("HTTP/1.1 200 Connection established\r\n\r\n")), ec);
        else
            asio::write(m_client, asio::buffer(std::string("\x05\x00\x00\x01\x7F\x00\x00\x01\x00\x00", 10)), ec);
        std::thread back([this] { Relay(m_target, m_client); });
        Relay(m_client, m_target);
        back.join();
    }

    static void Relay(asio::ip::tcp::socket& from, asio::ip::tcp::socket& to) {
        std::array<char, 4096> buffer;
        asio::error_code ec;
        while (true) {
            const std::size_t n = from.read_some(asio::buffer(buffer), ec);
            if (ec || !asio::write(to, asio::buffer(buffer.data(), n), ec) || ec)
                break;
        }
        to.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    }

    std::uint16_t OpenHttp() {
        std::string head;
        asio::read_until(m_client, asio::dynamic_buffer(head), "\r\n\r\n");
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_opening = head;
        }
        const std::size_t colon = head.find(':', 8);
        return static_cast<std::uint16_t>(std::stoi(head.substr(colon + 1)));
    }

    std::uint16_t OpenSocks() {
        std::uint8_t greeting[2];
        asio::read(m_client, asio::buffer(greeting));
        std::vector<std::uint8_t> methods(greeting[1]);
        asio::read(m_client, asio::buffer(methods));
        if (std::find(methods.begin(), methods.end(), 2) == methods.end()) {
            asio::write(m_client, asio::buffer(std::string("\x05\xFF", 2)));
            return 0;
        }
        asio::write(m_client, asio::buffer(std::string("\x05\x02", 2)));
        std::uint8_t version = 0, length = 0;
        asio::read(m_client, asio::buffer(&version, 1));
        asio::read(m_client, asio::buffer(&length, 1));
        std::string user(length, '\0');
        asio::read(m_client, asio::buffer(user));
        asio::read(m_client, asio::buffer(&length, 1));
        std::string password(length, '\0');
        asio::read(m_client, asio::buffer(password));
        asio::write(m_client, asio::buffer(std::string("\x01\x00", 2)));
        std::uint8_t request[5];
        asio::read(m_client, asio::buffer(request)); // version, connect, 0, type 3, name length
        std::string host(request[4], '\0');
        asio::read(m_client, asio::buffer(host));
        std::uint8_t portBytes[2];
        asio::read(m_client, asio::buffer(portBytes));
        const auto port = static_cast<std::uint16_t>((portBytes[0] << 8) | portBytes[1]);
        std::lock_guard<std::mutex> hold(m_lock);
        m_opening = user + ":" + password + " " + host + ":" + std::to_string(port);
        return port;
    }

    Kind m_kind;
    asio::io_context m_io;
    asio::ip::tcp::acceptor m_acceptor{m_io};
    asio::ip::tcp::socket m_client{m_io};
    asio::ip::tcp::socket m_target{m_io};
    std::thread m_thread;
    std::mutex m_lock;
    std::string m_opening;
};

} // namespace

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
