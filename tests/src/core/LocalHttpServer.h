#pragma once

// A small HTTP/1.1 server on a free loopback port for the tests of the web requests and downloads. Each
// connection runs the test's handler on a thread of its own; the handler writes the raw reply bytes it
// wants (a short body, a stall, nothing at all), and the connection is closed when the handler returns.
// Every request received is recorded.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct RecordedRequest {
    std::string strMethod;
    std::string strTarget;                                    // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers; // in the order sent
    std::string strBody;

    // Value of the first header of that name (compared ignoring case), or empty.
    std::string Header(const std::string& strName) const;
    bool HasHeader(const std::string& strName) const;
};

class CLocalHttpServer;

// The open connection, as the handler sees it.
class CHttpConnection {
public:
    // Writes bytes as they stand; false once the peer has gone.
    bool Send(const std::string& strBytes);
    // A complete reply: status line, Content-Length and the given extra header lines, then the body.
    bool Reply(int nStatus, const std::string& strBody, const std::string& strExtraHeaders = std::string());
    // Keeps the connection open without sending; returns early when the server stops.
    void Stall(int nMilliseconds);

private:
    friend class CLocalHttpServer;
    CHttpConnection(int fd, const std::atomic<bool>& stop) : m_fd(fd), m_stop(stop) {}
    int m_fd;
    const std::atomic<bool>& m_stop;
};

class CLocalHttpServer {
public:
    using Handler = std::function<void(const RecordedRequest&, CHttpConnection&)>;

    explicit CLocalHttpServer(Handler handler);
    ~CLocalHttpServer();
    CLocalHttpServer(const CLocalHttpServer&) = delete;
    CLocalHttpServer& operator=(const CLocalHttpServer&) = delete;

    int Port() const { return m_nPort; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string Url(const std::string& strPath) const;
    std::vector<RecordedRequest> Requests() const;

private:
    void AcceptLoop();
    void Serve(int fd);

    Handler m_handler;
    int m_listenFd = -1;
    int m_nPort = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex; // guards m_requests and m_connections
    std::vector<RecordedRequest> m_requests;
    std::vector<std::thread> m_connections;
};
