#pragma once

// Opening a client connection's socket: resolve, TCP connect and, when a proxy is given, the tunnel through it (an
// HTTP CONNECT request, or SOCKS5 with user name and password when given), all within one time-out, without
// blocking the socket's executor. The proxy's credentials go only to the proxy: no log line carries them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <asio.hpp>

namespace wire {

enum class ProxyKind : std::uint8_t {
    None,        // connect directly
    HttpConnect, // HTTP CONNECT host:port (Basic authorisation when a user is given)
    Socks5,      // SOCKS5, user name and password authentication when a user is given
};

struct ProxySettings {
    ProxyKind kind = ProxyKind::None;
    std::string host;
    std::uint16_t port = 0;
    std::string user;
    std::string password;
};

// Called once on the socket's executor: ok, or false with a short reason for a log line.
using ConnectDone = std::function<void(bool ok, const std::string& why)>;

// Connects socket (open or not) to host:port, through proxy unless its kind is None.
void AsyncConnectThrough(std::shared_ptr<asio::ip::tcp::socket> socket, const std::string& host, std::uint16_t port,
                         const ProxySettings& proxy, std::chrono::milliseconds timeout, ConnectDone done);

} // namespace wire
