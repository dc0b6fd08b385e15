/*
 * Drives one connection attempt as a chain of Asio handlers: resolve a name, connect, then hold
 * the HTTP or SOCKS5 dialogue if a proxy is set. Each step starts the next from its completion
 * handler, and both success and failure end in Finish, which reports the result. The SOCKS5 steps
 * share one write-then-read helper and its two buffers, so they must run strictly one after
 * another. A timer started before the first step runs alongside the whole chain.
 */
#include "wire/ProxyConnect.h"

#include <array>
#include <cstring>

namespace wire {

namespace {

// Turns each three bytes into four digits of six bits. A remainder is padded to four characters:
// "Man" gives "TWFu", "Ma" gives "TWE=" and "M" gives "TQ==". Empty input gives an empty string.
std::string Base64(const std::string& in) {
    static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The casts keep bytes above 127 from being sign-extended, which would set the bits of
        // their neighbours.
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                           static_cast<unsigned char>(in[i + 2]);
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i + 1 == in.size()) {
        const unsigned v = static_cast<unsigned char>(in[i]) << 16;
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8);
        out += kDigits[(v >> 18) & 63];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// One connect in progress; it keeps itself alive through the handlers it gives to Asio.
class ConnectOp : public std::enable_shared_from_this<ConnectOp> {
public:
    ConnectOp(std::shared_ptr<asio::ip::tcp::socket> socket, std::string host, std::uint16_t port, ProxySettings proxy,
              ConnectDone done)
        : m_socket(std::move(socket)), m_resolver(m_socket->get_executor()), m_timer(m_socket->get_executor()),
          m_host(std::move(host)), m_port(port), m_proxy(std::move(proxy)), m_done(std::move(done)) {}

    asio::any_io_executor Executor() { return m_socket->get_executor(); }

    // Needs the object to be owned by a shared_ptr already, because shared_from_this fails without
    // one. That is why the constructor doesn't start the work itself.
    void Run(std::chrono::milliseconds timeout) {
        m_timer.expires_after(timeout);
        m_timer.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            // Cancelling the timer in Finish also runs this handler, but with an error set, so a
            // finished attempt isn't reported as timed out.
            if (!ec)
                self->Finish(false, "timed out");
        });
        // With a proxy only the proxy's own name is resolved here; the target's name is sent to
        // the proxy as text.
        const bool direct = m_proxy.kind == ProxyKind::None;
        m_resolver.async_resolve(
            direct ? m_host : m_proxy.host, std::to_string(direct ? m_port : m_proxy.port),
            [self = shared_from_this()](const asio::error_code& ec, asio::ip::tcp::resolver::results_type results) {
                if (ec)
                    return self->Finish(false, "address not resolved");
                self->ConnectTo(results);
            });
    }

private:
    void ConnectTo(const asio::ip::tcp::resolver::results_type& results) {
        // Tries the resolved endpoints in turn, closing the socket before each attempt, so it may
        // be passed in open or closed.
        asio::async_connect(*m_socket, results,
                            [self = shared_from_this()](const asio::error_code& ec, const asio::ip::tcp::endpoint&) {
                                if (ec)
                                    return self->Finish(false, "connect refused or unreachable");
                                switch (self->m_proxy.kind) {
                                case ProxyKind::None:
                                    return self->Finish(true, {});
                                case ProxyKind::HttpConnect:
                                    return self->HttpRequest();
                                case ProxyKind::Socks5:
                                    return self->SocksGreeting();
                                }
                            });
    }

    // ---- HTTP CONNECT ----

    void HttpRequest() {
        const std::string target = m_host + ":" + std::to_string(m_port);
        m_out = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
        if (!m_proxy.user.empty())
            m_out += "Proxy-Authorization: Basic " + Base64(m_proxy.user + ":" + m_proxy.password) + "\r\n";
        m_out += "\r\n";
        asio::async_write(*m_socket, asio::buffer(m_out),
                          [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                              if (ec)
                                  return self->Finish(false, "proxy closed the connection");
                              self->HttpReply();
                          });
    }

    void HttpReply() {
        // The reply head is read up to its blank line; a tunnel sends nothing after it until we speak.
        asio::async_read_until(
            *m_socket, asio::dynamic_buffer(m_in, 8192), "\r\n\r\n",
            [self = shared_from_this()](const asio::error_code& ec, std::size_t n) {
                if (ec)
                    return self->Finish(false, "no proxy reply");
                const std::string head = self->m_in.substr(0, n);
                // In "HTTP/1.1 200 OK" the version fills indexes 0 to 7 and a space index 8, so
                // the status code is at 9 to 11. Both HTTP/1.0 and HTTP/1.1 replies match.
                const bool ok = head.rfind("HTTP/1.", 0) == 0 && head.size() > 12 && head.compare(9, 3, "200") == 0;
                if (!ok)
                    return self->Finish(false, "proxy refused the tunnel: " + head.substr(0, head.find('\r')));
                // The read may take in more than the head. Extra bytes would stay in m_in, where
                // the caller reading from the socket would miss them, so the attempt fails
                // instead.
                if (self->m_in.size() > n)
                    return self->Finish(false, "proxy sent bytes after its reply");
                self->Finish(true, {});
            });
    }

    // ---- SOCKS5 ----

    void SocksGreeting() {
        const bool withUser = !m_proxy.user.empty();
        // The explicit lengths keep the zero bytes, at which a plain C string would end. With a
        // user two methods are offered, 0 (none) and 2 (user name and password); otherwise only 0.
        m_out = withUser ? std::string("\x05\x02\x00\x02", 4) : std::string("\x05\x01\x00", 3);
        Exchange(2, [](ConnectOp& op) {
            if (op.m_reply[0] != 5)
                return op.Finish(false, "not a SOCKS5 proxy");
            if (op.m_reply[1] == 0)
                return op.SocksConnect();
            // Method 2 counts only if it was offered, that is, when there is a user name.
            if (op.m_reply[1] == 2 && !op.m_proxy.user.empty())
                return op.SocksAuth();
            op.Finish(false, "SOCKS5 proxy accepts none of our methods");
        });
    }

    void SocksAuth() {
        // Each length travels in a single byte, so 255 is the limit.
        if (m_proxy.user.size() > 255 || m_proxy.password.size() > 255)
            return Finish(false, "SOCKS5 user name or password too long");
        // User "ab" with password "xyz" becomes 1, 2, "ab", 3, "xyz": eight bytes.
        m_out = std::string(1, '\x01') + static_cast<char>(m_proxy.user.size()) + m_proxy.user +
                static_cast<char>(m_proxy.password.size()) + m_proxy.password;
        Exchange(2, [](ConnectOp& op) {
            if (op.m_reply[1] != 0)
                return op.Finish(false, "SOCKS5 proxy refused the user name or password");
            op.SocksConnect();
        });
    }

    void SocksConnect() {
        if (m_host.size() > 255)
            return Finish(false, "host name too long for SOCKS5");
        // Address type 3 sends the host as a length byte and a name. The port goes high byte
        // first: 443 is 0x01, 0xBB.
        m_out = std::string("\x05\x01\x00\x03", 4) + static_cast<char>(m_host.size()) + m_host +
                static_cast<char>(m_port >> 8) + static_cast<char>(m_port & 0xFF);
        // Only the first four bytes have a fixed meaning; the fourth tells how much more must be
        // read.
        Exchange(4, [](ConnectOp& op) {
            if (op.m_reply[0] != 5 || op.m_reply[1] != 0)
                return op.Finish(false,
                                 "SOCKS5 proxy refused the connection (reply " + std::to_string(op.m_reply[1]) + ")");
            // The bound address that follows: IPv4, a name or IPv6, then the port.
            std::size_t rest = 0;
            switch (op.m_reply[3]) {
            case 1:
                rest = 4 + 2;
                break;
            case 4:
                rest = 16 + 2;
                break;
            case 3:
                return op.SocksBoundName();
            default:
                return op.Finish(false, "SOCKS5 reply with an unknown address type");
            }
            op.SkipBound(rest);
        });
    }

    void SocksBoundName() {
        m_out.clear();
        // The byte just read is the name's length, and the port adds two: a 9-byte name leaves 11
        // bytes to skip.
        Exchange(1, [](ConnectOp& op) { op.SkipBound(std::size_t{op.m_reply[0]} + 2); });
    }

    // The bound address isn't used, but it must be drained, or the caller would receive it as the
    // first bytes of the tunnel.
    void SkipBound(std::size_t n) {
        m_out.clear();
        Exchange(n, [](ConnectOp& op) { op.Finish(true, {}); });
    }

    // Writes m_out (when not empty), then reads exactly n reply bytes into m_reply and goes on with next.
    void Exchange(std::size_t n, void (*next)(ConnectOp&)) {
        m_reply.assign(n, 0);
        auto read = [self = shared_from_this(), next]() {
            asio::async_read(*self->m_socket, asio::buffer(self->m_reply),
                             [self, next](const asio::error_code& ec, std::size_t) {
                                 if (ec)
                                     return self->Finish(false, "proxy closed the connection");
                                 next(*self);
                             });
        };
        if (m_out.empty())
            return read();
        asio::async_write(*m_socket, asio::buffer(m_out),
                          [self = shared_from_this(), read](const asio::error_code& ec, std::size_t) {
                              if (ec)
                                  return self->Finish(false, "proxy closed the connection");
                              read();
                          });
    }

    // Only the first call counts. Closing the socket on failure aborts pending operations, whose
    // handlers come back here and stop at the flag. The flag has no lock, so the socket's executor
    // must run handlers one at a time.
    void Finish(bool ok, const std::string& why) {
        if (m_finished)
            return;
        m_finished = true;
        m_timer.cancel();
        m_resolver.cancel();
        if (!ok) {
            asio::error_code ignored;
            m_socket->close(ignored);
        }
        auto done = std::move(m_done);
        m_proxy.password.assign(m_proxy.password.size(), '\0');
        done(ok, why);
    }

    // Must stay declared before the resolver and the timer, which take their executor from it
    // during construction.
    std::shared_ptr<asio::ip::tcp::socket> m_socket;
    asio::ip::tcp::resolver m_resolver;
    asio::steady_timer m_timer;
    std::string m_host;
    std::uint16_t m_port;
    ProxySettings m_proxy;
    ConnectDone m_done;
    // Asio doesn't copy buffers, so this text must stay unchanged until its write completes.
    std::string m_out;
    std::string m_in;
    std::vector<std::uint8_t> m_reply;
    bool m_finished = false;
};

} // namespace

void AsyncConnectThrough(std::shared_ptr<asio::ip::tcp::socket> socket, const std::string& host, std::uint16_t port,
                         const ProxySettings& proxy, std::chrono::milliseconds timeout, ConnectDone done) {
    auto op = std::make_shared<ConnectOp>(std::move(socket), host, port, proxy, std::move(done));
    // Posting means done is never called from inside this function, and the first step already
    // runs on the socket's executor.
    asio::post(op->Executor(), [op, timeout] { op->Run(timeout); });
}

} // namespace wire
