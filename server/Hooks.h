#pragma once

// The test hooks: JSON over HTTP on the hooks port of 127.0.0.1, present only with --test-hooks. Each hook is
// "POST /hooks/<name>" with a JSON object body and answers a JSON object: {"ok":true, ...} or {"ok":false,
// "error":"..."} (HTTP 400). Bodies carry values, never a file path. Components register their hooks before the
// server starts listening; a handler runs on one of the HTTP threads and reaches its component through the
// component's strand.
//
// HookJournal keeps what the services received (decoded requests, one JSON object each) so tests can assert on it:
// "mark" answers the current position, "since" the entries after a position. Only with --test-hooks, and only the
// newest 10,000 entries.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <json/value.h>

class ServerLog;
namespace httplib {
class Server;
}

struct HookResult {
    bool ok = true;
    std::string error;
    Json::Value data{Json::objectValue}; // merged into the answer
    static HookResult Fail(std::string message) { return {false, std::move(message), Json::Value(Json::objectValue)}; }
};

class HookServer {
public:
    using Handler = std::function<HookResult(const Json::Value& body)>;

    explicit HookServer(ServerLog& log);
    ~HookServer();

    void Register(const std::string& name, Handler handler);
    // Binds 127.0.0.1:port (0 = a free port); false when the port is taken.
    bool Bind(int port);
    int Port() const { return m_port; }
    void Start();
    // Asks the HTTP side to stop without waiting (safe from any thread); Stop also waits for it.
    void StopListening();
    void Stop();

private:
    ServerLog& m_log;
    std::unique_ptr<httplib::Server> m_http;
    std::map<std::string, Handler> m_handlers; // filled before Start, read-only afterwards
    std::thread m_thread;
    int m_port = 0;
};

class HookJournal {
public:
    // The journal keeps nothing until it is enabled (the platform does so with --test-hooks, before any service
    // starts), so a server without hooks spends nothing on it.
    void Enable() { m_enabled.store(true, std::memory_order_release); }
    bool Enabled() const { return m_enabled.load(std::memory_order_acquire); }
    void Append(Json::Value entry);
    std::uint64_t Mark() const;
    Json::Value Since(std::uint64_t mark) const; // array
    void Clear();

    static constexpr size_t kKept = 10000; // a ring: the newest entry takes the oldest one's place

private:
    std::atomic<bool> m_enabled{false};
    mutable std::mutex m_mutex;
    std::vector<Json::Value> m_ring; // entry at position p is m_ring[p % kKept]
    std::uint64_t m_first = 0;       // position of the oldest entry kept
    std::uint64_t m_end = 0;         // position after the newest entry
};

// Small helpers for handlers.
bool HookInt(const Json::Value& body, const char* key, std::int64_t& out, std::string& error);
