#pragma once

// The web listener's front door. Connections are accepted and read on one thread of the gate's own; a request is
// handed to a worker only once it is whole (its header, and its body by Content-Length or its chunks), so a worker
// never waits on a client. A request must be whole within a deadline however its bytes trickle in: its header
// within kWebHeaderDeadline of the moment the connection began to wait for it, its body within kWebBodyDeadline
// plus a second for every kWebBodyBytesPerSecond. A connection past its deadline is closed. Between requests of a
// kept-alive connection nothing of it is held but its socket.
//
// The HTTP library the services are written on reads a request on its worker with a time-out that starts again at
// every byte, so a client sending a byte a second kept a worker for good; hence the gate in front of it, which
// hands it the request's bytes in memory.
//
// A handler that has to wait for other work before it can answer (a password check in its pool) answers Later and
// calls the request's again() when that work is done: the request goes to a worker once more, and no worker waits
// meanwhile. The connection reads nothing further until the request is answered.
//
// Threading: the handler runs on the workers; everything else of a connection on the gate's thread.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

constexpr std::chrono::seconds kWebHeaderDeadline{5};
constexpr std::chrono::seconds kWebBodyDeadline{10};
constexpr std::size_t kWebBodyBytesPerSecond = 1024 * 1024;
constexpr std::size_t kWebMaxHeader = 64 * 1024;
constexpr std::size_t kWebMaxConnections = 4000;
// Request bytes held by all connections together (a request being answered included), 256 MiB at most. The first
// kWebRequestReserve bytes of each connection's request are its own, so that a small request (every request of
// the terminal) is read whatever a crowd holds; past them, headers share kWebMaxBufferedHeaders and bodies
// kWebMaxBufferedBodies, and the large bodies of the one path that takes them (log uploads) a part of that, so that
// a crowd of unfinished headers refuses only long headers, one of bodies only bodies and one of uploads only
// uploads (a read that no share has room for is answered 503). A connection holds a header of kWebMaxHeader and a
// body of maxBody at most (the large path's maxLargeBody), well below those caps. Answering a request copies its
// body, so the large path's requests are answered one at a time; the next whole one waits, still counted.
constexpr std::size_t kWebRequestReserve = 8 * 1024;
constexpr std::size_t kWebMaxBufferedHeaders = 32u << 20;
constexpr std::size_t kWebMaxBufferedBodies = 192u << 20;     // of any path, the large ones included
constexpr std::size_t kWebMaxBufferedLargeBodies = 64u << 20; // of the large-body path
constexpr std::size_t kWebMaxBuffered =
    kWebMaxConnections * kWebRequestReserve + kWebMaxBufferedHeaders + kWebMaxBufferedBodies;
static_assert(kWebMaxBuffered <= 256u << 20);

class ServerLog;

// Writes all of data to a non-blocking socket, waiting for room until the time given; false when it cannot.
bool WebGateSend(int fd, const char* data, std::size_t size, std::chrono::steady_clock::time_point until);

class WebGate {
public:
    struct Request {
        std::string bytes; // the request line, the header and the body as sent
        int fd = -1;       // the connection's socket, to write the answer to (non-blocking)
        std::string peerAddress;
        int peerPort = 0;
        int localPort = 0;
        bool last = false; // the connection closes after this answer whatever the request asks
        // Hands the request to a worker again, after its handler answered Later. Any thread, once; does nothing
        // once the gate has stopped or the connection has closed.
        std::function<void()> again;
        // The handler's own, kept from the pass that answered Later for the next one.
        std::shared_ptr<void> pending;
    };
    enum class Outcome {
        Keep,  // answered; the connection may carry another request
        Close, // answered (or not answerable); the connection closes
        Later, // not answered yet: again() will be called
    };
    // Answers a whole request on its connection.
    using Handler = std::function<Outcome(Request&)>;

    // workers: the threads handlers run on; maxBody: the largest body a request may announce; maxRequests: requests
    // one connection may make; largeBodyPath: the one path (without a query) whose body may be up to maxLargeBody;
    // tooLargeReply: the JSON answered (status 200, then the connection closes) to a body announced over its limit,
    // unread (empty: status 413).
    WebGate(ServerLog& log, Handler handler, std::size_t workers, std::size_t maxBody, int maxRequests,
            std::string largeBodyPath = {}, std::size_t maxLargeBody = 0, std::string tooLargeReply = {});
    ~WebGate();
    WebGate(const WebGate&) = delete;
    WebGate& operator=(const WebGate&) = delete;

    // Binds 127.0.0.1:port (0 = a free port); the bound port, or 0 when it is taken.
    int Bind(int port);
    void Start();
    // Stops accepting (any thread, without waiting).
    void StopListening();
    // Closes every connection and waits for the thread and the workers.
    void Stop();

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};
