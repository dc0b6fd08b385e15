/*
 * An acceptor thread hands each client to a worker thread of its own, which takes the handshake of
 * the proxy's kind, connects to the target, notes the tunnel, answers with success and relays
 * bytes until one side ends. A handshake gives a host and a port above 0, or 0 when the client
 * goes no further. The loops that wait for sockets poll for 50 ms at a time and look at m_stop
 * between polls, so that the destructor's joins get through. m_lock guards the lists that the
 * threads and the test share.
 */
#pragma once

// A proxy of the test's own on a free loopback port, for any number of clients: HTTP CONNECT with Basic
// credentials, or SOCKS5 with user name and password. It records the target of every tunnel it opened and relays
// both ways; on request it refuses as real proxies do (403, wrong credentials, a SOCKS5 tunnel refused). Every
// thread it starts is joined by the destructor.

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackProxy {
public:
    enum Kind { Http, Socks5 };
    // Forbidden and WrongCredentials act in both kinds, the latter whatever the client sends.
    // TunnelRefused is read by OpenSocks alone; an Http proxy given it behaves as with None.
    enum Refusal { None, Forbidden, WrongCredentials, TunnelRefused };

    LoopbackProxy(Kind kind, std::string user, std::string password, Refusal refusal = None)
        : m_kind(kind), m_user(std::move(user)), m_password(std::move(password)), m_refusal(refusal) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 16);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_acceptor = std::thread([this] { Accept(); });
    }
    // The acceptor is joined first, so no worker can be added once the list is taken. The workers
    // are joined outside m_lock because Serve takes it to note a tunnel; holding it here could
    // deadlock.
    ~LoopbackProxy() {
        m_stop = true;
        m_acceptor.join();
        ::close(m_listen);
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            workers.swap(m_workers);
        }
        for (std::thread& worker : workers)
            worker.join();
    }
    LoopbackProxy(const LoopbackProxy&) = delete;
    LoopbackProxy& operator=(const LoopbackProxy&) = delete;

    int Port() const { return m_port; }
    // "host:port" of each tunnel opened, in order.
    std::vector<std::string> Tunnels() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_tunnels;
    }
    int Clients() const { return m_clients; }

private:
    void Accept() {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client < 0)
                continue;
            ++m_clients;
            std::lock_guard<std::mutex> hold(m_lock);
            m_workers.emplace_back([this, client] {
                Serve(client);
                ::close(client);
            });
        }
    }

    // Reads exactly n bytes while the proxy runs.
    bool ReadExactly(int fd, void* buffer, std::size_t n) {
        auto* out = static_cast<unsigned char*>(buffer);
        std::size_t got = 0;
        // recv may give fewer bytes than asked, so they add up in got. An n of 0, as for an empty
        // SOCKS5 user name, succeeds without touching the socket.
        while (got < n && !m_stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t r = ::recv(fd, out + got, n - got, 0);
            if (r <= 0)
                return false;
            got += static_cast<std::size_t>(r);
        }
        return got == n;
    }
    // MSG_NOSIGNAL turns a write to a client that has gone into an error; SIGPIPE would by default
    // end the whole test process.
    static void Send(int fd, const std::string& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // Takes three bytes as 24 bits and writes four digits of 6 bits. "a:b" is 0x613A62, which
    // splits into 24, 19, 41, 34 and gives YTpi; a lone "a" gives YQ==.
    static std::string Base64(const std::string& in) {
        static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        std::size_t i = 0;
        for (; i + 2 < in.size(); i += 3) {
            const unsigned v = (static_cast<unsigned char>(in[i]) << 16) |
                               (static_cast<unsigned char>(in[i + 1]) << 8) | static_cast<unsigned char>(in[i + 2]);
            out += {digits[(v >> 18) & 63], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63]};
        }
        if (i + 1 == in.size()) {
            const unsigned v = static_cast<unsigned char>(in[i]) << 16;
            out += {digits[(v >> 18) & 63], digits[(v >> 12) & 63], '=', '='};
        } else if (i + 2 == in.size()) {
            const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8);
            out += {digits[(v >> 18) & 63], digits[(v >> 12) & 63], digits[(v >> 6) & 63], '='};
        }
        return out;
    }

    // Resolves the name on the proxy's side and tries just the first IPv4 address found. The
    // caller owns the returned descriptor; -1 stands for a failed lookup or connection.
    static int ConnectTo(const std::string& host, int port) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
            return -1;
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int rc = ::connect(fd, found->ai_addr, found->ai_addrlen);
        ::freeaddrinfo(found);
        if (rc != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // The tunnel's target, or port 0 when the client was refused.
    int OpenHttp(int client, std::string& host) {
        std::string head;
        char c = 0;
        // One byte at a time, so that nothing behind the blank line is taken: what follows belongs
        // to the tunnel and stays in the socket for Relay.
        while (head.size() < 8192 && head.find("\r\n\r\n") == std::string::npos) {
            if (!ReadExactly(client, &c, 1))
                return 0;
            head += c;
        }
        const std::size_t space = head.find(' ');
        const std::size_t end = head.find(' ', space + 1);
        if (head.compare(0, 8, "CONNECT ") != 0 || end == std::string::npos)
            return 0;
        // For "CONNECT localhost:443 HTTP/1.1" space is 7 and end 21, so the target is the 13
        // characters from 8; its last colon is at 9, which gives host localhost and port 443.
        const std::string target = head.substr(space + 1, end - space - 1);
        const std::size_t colon = target.rfind(':');
        // Checked ahead of the credentials, so a client without any gets 403 here, not 407.
        if (m_refusal == Forbidden) {
            Send(client, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
            return 0;
        }
        const std::string expected = "Proxy-Authorization: Basic " + Base64(m_user + ":" + m_password) + "\r\n";
        if (m_refusal == WrongCredentials || head.find(expected) == std::string::npos) {
            Send(client, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n"
                         "Content-Length: 0\r\n\r\n");
            return 0;
        }
        host = target.substr(0, colon);
        return std::atoi(target.c_str() + colon + 1);
    }

    // Walks the exchange in the order the client speaks: methods, credentials, request. Success of
    // the request is not answered here; Serve does so once the target is connected.
    int OpenSocks(int client, std::string& host) {
        unsigned char greeting[2];
        if (!ReadExactly(client, greeting, 2) || greeting[0] != 5)
            return 0;
        std::string methods(greeting[1], '\0');
        if (!ReadExactly(client, methods.data(), methods.size()))
            return 0;
        if (methods.find('\x02') == std::string::npos) {
            Send(client, std::string("\x05\xFF", 2));
            return 0;
        }
        Send(client, std::string("\x05\x02", 2));
        unsigned char len[2];
        if (!ReadExactly(client, len, 2))
            return 0;
        std::string user(len[1], '\0');
        // len[1] is used again for the password's length. User ab with password xyz arrives as 1,
        // 2, a, b, 3, x, y, z: len first holds 1 and 2, then its second byte becomes 3.
        if (!ReadExactly(client, user.data(), user.size()) || !ReadExactly(client, len + 1, 1))
            return 0;
        std::string password(len[1], '\0');
        if (!ReadExactly(client, password.data(), password.size()))
            return 0;
        if (m_refusal == WrongCredentials || user != m_user || password != m_password) {
            Send(client, std::string("\x01\x01", 2));
            return 0;
        }
        Send(client, std::string("\x01\x00", 2));
        unsigned char request[4];
        if (!ReadExactly(client, request, 4))
            return 0;
        // Type 1 is four address bytes, type 3 a name behind its length byte; any other type ends
        // the client without a reply.
        if (request[3] == 1) {
            unsigned char ip[4];
            if (!ReadExactly(client, ip, 4))
                return 0;
            host = std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
                   std::to_string(ip[3]);
        } else if (request[3] == 3) {
            unsigned char n = 0;
            if (!ReadExactly(client, &n, 1))
                return 0;
            host.assign(n, '\0');
            if (!ReadExactly(client, host.data(), n))
                return 0;
        } else {
            return 0;
        }
        unsigned char port[2];
        if (!ReadExactly(client, port, 2))
            return 0;
        const std::string failed("\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00", 10);
        if (m_refusal == TunnelRefused || m_refusal == Forbidden) {
            Send(client, failed);
            return 0;
        }
        // High byte first: 0x01 and 0xBB give 256 + 187 = 443.
        return (port[0] << 8) | port[1];
    }

    void Serve(int client) {
        std::string host;
        const int port = m_kind == Http ? OpenHttp(client, host) : OpenSocks(client, host);
        if (port <= 0)
            return;
        const int target = ConnectTo(host, port);
        if (target < 0) {
            Send(client, m_kind == Http ? std::string("HTTP/1.1 502 Bad Gateway\r\n\r\n")
                                        : std::string("\x05\x05\x00\x01\x00\x00\x00\x00\x00\x00", 10));
            return;
        }
        {
            // Noted before the success reply, so a test whose client has read that reply finds the
            // target in Tunnels().
            std::lock_guard<std::mutex> hold(m_lock);
            m_tunnels.push_back(host + ":" + std::to_string(port));
        }
        Send(client, m_kind == Http ? std::string("HTTP/1.1 200 Connection established\r\n\r\n")
                                    : std::string("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10));
        Relay(client, target);
        ::close(target);
    }

    void Relay(int a, int b) {
        char buffer[16384];
        while (!m_stop) {
            pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0)
                continue;
            // p[1 - i] is the other side. Hang-ups and errors go to recv too, which reports the
            // end once the data is drained; passed over, they would make poll return at once and
            // the loop spin.
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::recv(p[i].fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return;
                ::send(p[1 - i].fd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
            }
        }
    }

    const Kind m_kind;
    const std::string m_user;
    const std::string m_password;
    const Refusal m_refusal;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_clients{0};
    std::thread m_acceptor;
    mutable std::mutex m_lock; // guards m_workers and m_tunnels
    std::vector<std::thread> m_workers;
    std::vector<std::string> m_tunnels;
};

