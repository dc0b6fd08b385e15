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
constexpr std::size_t kWebMaxBuffered = 256u << 20; // request bytes held by all connections together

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
    };
    // Answers a whole request on its connection; true keeps the connection open for the next one.
    using Handler = std::function<bool(const Request&)>;

    // workers: the threads handlers run on; maxBody: the largest body a request may announce; maxRequests: requests
    // one connection may make.
    WebGate(ServerLog& log, Handler handler, std::size_t workers, std::size_t maxBody, int maxRequests);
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
