#pragma once

// The listening sockets of a session server's environments (index 0 the demo port, 1 the real one, as the server's
// Ports() lists them) and the drop hooks' refused connects: Refuse closes sockets for a while, after which they
// listen again on their old ports.
//
// Threading: every call but the constructor runs on the strand the object was made with; the accept function is
// called there too.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>

#include "ServerLog.h"
#include "wire/Connection.h"

class ListeningSockets {
public:
    using Strand = asio::strand<asio::io_context::executor_type>;

    // component names the server in the log lines ("Trade", "Message", "Market").
    ListeningSockets(asio::io_context& io, const Strand& strand, ServerLog& log, const char* component);

    // Keeps the bound sockets and their ports; on the strand, hands each socket's index to accept, which starts an
    // asynchronous accept on operator[] (and again after each connection).
    void Start(std::vector<asio::ip::tcp::acceptor> acceptors, std::function<void(size_t)> accept);
    asio::ip::tcp::acceptor& operator[](size_t which) { return m_acceptors[which]; }

    // Closes the sockets of env ("demo", "real"; empty: all) so that connects are refused, and listens on them
    // again after refuseMs; a port taken meanwhile is logged and stays closed.
    void Refuse(const std::string& env, std::int64_t refuseMs);
    // Closes every socket for good.
    void Close();
    // An accept on socket which failed with ec. Unless the socket was closed on purpose (Refuse, Close), logs it
    // and accepts again after a pause: running out of descriptors ("too many open files") must not stop a port
    // for good.
    void AcceptFailed(size_t which, const std::error_code& ec);

private:
    void ListenAgainWhereClosed();

    asio::io_context& m_io;
    ServerLog& m_log;
    const char* m_component;
    asio::steady_timer m_refuseTimer;
    std::vector<asio::ip::tcp::acceptor> m_acceptors;
    std::vector<asio::ip::tcp::endpoint> m_endpoints;
    std::function<void(size_t)> m_accept;
    bool m_closed = false;
    int m_failuresLogged = 0; // accept failures so far
};

// Caps on the connections a server holds: in all, and from one peer address. Admit hands out a slot that frees
// itself when the last copy goes (a session keeps it for its life), or nothing when a cap is reached.
// Threading: any thread.
class ConnectionCaps {
public:
    ConnectionCaps(int maxTotal, int maxPerPeer) : m_maxTotal(maxTotal), m_maxPerPeer(maxPerPeer) {}
    using Slot = std::shared_ptr<void>;
    Slot Admit(const asio::ip::tcp::socket& socket);
    int Open() const;
    // Closes a socket Admit turned away, with a log line under the server's name at every hundredth refusal. Called
    // on the accepting strand only.
    void Refuse(asio::ip::tcp::socket& socket, ServerLog& log, const char* server);

private:
    void Release(const std::string& peer);

    const int m_maxTotal, m_maxPerPeer;
    mutable std::mutex m_lock;
    int m_total = 0;
    std::map<std::string, int> m_perPeer;
    int m_refusals = 0; // the accepting strand only
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Listens on endpoint with the address reusable (a port closed a moment ago binds again); false with the reason
// when the port is taken.
bool Listen(asio::io_context& io, const asio::ip::tcp::endpoint& endpoint, asio::ip::tcp::acceptor& out,
            std::string& error);

// What a session's client may send: no request of the trade or message protocol comes near 64 KiB, and a frame
// must arrive whole within 10 s.
constexpr std::size_t kMaxSessionRequest = 64 * 1024;
constexpr std::chrono::milliseconds kSessionFrameTimeout{10000};
// Connections a session server (both environments) holds in all and from one address.
constexpr int kMaxSessionConnections = 1000;
constexpr int kMaxSessionConnectionsPerPeer = 200;

// The settings of a session accepted on a session server's socket which (0 demo, 1 real): the frame cap and time
// above.
wire::ConnectionSettings AcceptedSessionSettings(size_t which, int silenceSeconds);
