/*
 * Accepts one loopback client, plays the server side of an HTTP CONNECT or SOCKS5 handshake, then
 * copies bytes in both directions until the streams end. The constructor starts a thread running
 * Serve, which gets the target port from OpenHttp or OpenSocks, connects, answers the client and
 * starts the relays. The handshake text is shared with the test's thread under a mutex, and
 * destruction shuts the sockets down before joining.
 */
#pragma once

// Test support: a proxy the session library can tunnel through.

#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio.hpp>

namespace sessiontest {

// A small proxy on a free loopback port for one client: an HTTP CONNECT proxy or a SOCKS5 proxy that asks for a
// user name and password. It records what the client sent to open the tunnel, then relays both ways.
class TinyProxy {
public:
    enum Kind { Http, Socks5 };

    explicit TinyProxy(Kind kind) : m_kind(kind) {
        m_acceptor.open(asio::ip::tcp::v4());
        // Port 0 lets the system pick a free port, which Port() reads back; listening starts
        // before the thread, so clients can connect once the constructor returns.
        m_acceptor.bind({asio::ip::make_address("127.0.0.1"), 0});
        m_acceptor.listen();
        m_thread = std::thread([this] { Serve(); });
    }
    ~TinyProxy() {
        asio::error_code ignored;
        m_acceptor.close(ignored);
        // Shutting down wakes the relays blocked in a read; the sockets are closed only once they have ended.
        m_client.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        m_target.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        if (m_thread.joinable())
            m_thread.join();
        m_client.close(ignored);
        m_target.close(ignored);
    }
    std::uint16_t Port() const { return m_acceptor.local_endpoint().port(); }
    // The HTTP request head, or "user:password host:port" of the SOCKS5 exchange.
    std::string Opening() {
        // Empty until the handshake is parsed; it is stored before the success reply, so a client
        // that has seen the tunnel open finds it filled.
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
        // The handshake reads and std::stoi report failure by throwing, and an exception leaving
        // the thread would terminate the test program.
        try {
            port = m_kind == Http ? OpenHttp() : OpenSocks();
        } catch (const std::exception&) {
            return;
        }
        if (port == 0)
            return;
        // The host the client named is only recorded; the tunnel goes to loopback, so a test can
        // use a name that does not resolve.
        m_target.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
        if (ec)
            return;
        // The SOCKS5 reply needs its explicit length of 10, since its zero bytes would otherwise
        // cut the string short.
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
        // Shutting down only the sending side passes the end of stream on while the opposite relay
        // can still deliver its data.
        to.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    }

    std::uint16_t OpenHttp() {
        std::string head;
        asio::read_until(m_client, asio::dynamic_buffer(head), "\r\n\r\n");
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_opening = head;
        }
        // Skips the 8 characters of "CONNECT ": in "CONNECT host:443 HTTP/1.1" the colon is at 12,
        // and std::stoi stops at the space, giving 443.
        const std::size_t colon = head.find(':', 8);
        return static_cast<std::uint16_t>(std::stoi(head.substr(colon + 1)));
    }

    std::uint16_t OpenSocks() {
        std::uint8_t greeting[2];
        asio::read(m_client, asio::buffer(greeting));
        std::vector<std::uint8_t> methods(greeting[1]);
        asio::read(m_client, asio::buffer(methods));
        // Method 2 is user name and password; without it the client gets 0xFF, and the returned 0
        // makes Serve stop.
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
        // Any credentials are accepted; the test checks them through Opening().
        asio::write(m_client, asio::buffer(std::string("\x01\x00", 2)));
        std::uint8_t request[5];
        asio::read(m_client, asio::buffer(request)); // version, connect, 0, type 3, name length
        std::string host(request[4], '\0');
        asio::read(m_client, asio::buffer(host));
        std::uint8_t portBytes[2];
        asio::read(m_client, asio::buffer(portBytes));
        // The port arrives high byte first: 0x01, 0xBB gives 256 + 187 = 443.
        const auto port = static_cast<std::uint16_t>((portBytes[0] << 8) | portBytes[1]);
        std::lock_guard<std::mutex> hold(m_lock);
        m_opening = user + ":" + password + " " + host + ":" + std::to_string(port);
        return port;
    }

    Kind m_kind;
    // Declared before the acceptor and sockets, which are built on it and must be destroyed first.
    asio::io_context m_io;
    asio::ip::tcp::acceptor m_acceptor{m_io};
    asio::ip::tcp::socket m_client{m_io};
    asio::ip::tcp::socket m_target{m_io};
    std::thread m_thread;
    std::mutex m_lock;
    std::string m_opening;
};

} // namespace sessiontest
