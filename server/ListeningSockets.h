#pragma once

// The listening sockets of a session server's environments (index 0 the demo port, 1 the real one, as the server's
// Ports() lists them) and the drop hooks' refused connects: Refuse closes sockets for a while, after which they
// listen again on their old ports.
//
// Threading: every call but the constructor runs on the strand the object was made with; the accept function is
// called there too.

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <asio/any_io_executor.hpp>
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

// Caps on the connections a server holds, counted apart: connections that have not logged in ("waiting") and
// logged-in sessions, so a crowd that connects and never logs in takes no session's place. A connection that is no
// session kLoginDeadline after it came is closed, and when every waiting place is taken the oldest one that has not
// asked to log in is closed to make room for a newcomer (the server listens on loopback only, where every peer has
// the same address, so a cap per address would be one cap for all).
// Threading: any thread.
class ConnectionCaps {
public:
    struct Place;
    // A connection's place under the caps; given back when the last copy goes (a session keeps it for its life).
    using Slot = std::shared_ptr<Place>;

    // maxShared: sessions of a shared account (the visitor's) held at most (0: no share of their own); newestWins:
    // a login that finds the sessions' places full ends the oldest session (of the shared account, when its share
    // is full) instead of being refused.
    ConnectionCaps(int maxWaiting, int maxSessions, int maxShared = 0, bool newestWins = false);
    // A waiting place for a new connection, whose close (any thread) ends it after the login deadline or to make
    // room; the deadline's timer runs on timers. Nothing when every waiting place holds a connection that is
    // logging in.
    Slot Admit(const asio::any_io_executor& timers, std::function<void()> close);
    // Whether the connection is logging in (a login it sent waits for its answer): such a connection is not closed
    // to make room (the deadline closes it all the same).
    void LoggingIn(const Slot& slot, bool loggingIn);
    // The connection logged in (shared: to the shared account): its place moves to the sessions'. False (and it
    // stays waiting) when the sessions, or the shared account's, are at their cap and the newest does not win.
    bool LoggedIn(const Slot& slot, bool shared = false);
    // Connections held: waiting and sessions.
    int Open() const;
    // Closes a socket Admit turned away, with a log line under the server's name at every hundredth refusal. Called
    // on the accepting strand only.
    void Refuse(asio::ip::tcp::socket& socket, ServerLog& log, const char* server);

    struct State;

private:
    std::shared_ptr<State> m_state;
    int m_refusals = 0; // the accepting strand only
};

// Listens on endpoint with the address reusable (a port closed a moment ago binds again); false with the reason
// when the port is taken.
bool Listen(asio::io_context& io, const asio::ip::tcp::endpoint& endpoint, asio::ip::tcp::acceptor& out,
            std::string& error);

// What a session's client may send: no request of the trade or message protocol comes near 64 KiB, and a frame
// must arrive whole within 10 s.
constexpr std::size_t kMaxSessionRequest = 64 * 1024;
constexpr std::chrono::milliseconds kSessionFrameTimeout{10000};
// Connections a session server (both environments) holds: logged-in sessions, and connections not logged in yet,
// each of which must be logged in by the deadline.
constexpr int kMaxSessionConnections = 1000;
constexpr int kMaxWaitingConnections = 200;
constexpr std::chrono::seconds kLoginDeadline{10};

// The settings of a session accepted on a session server's socket which (0 demo, 1 real): the frame cap and time
// above.
wire::ConnectionSettings AcceptedSessionSettings(size_t which, int silenceSeconds);
