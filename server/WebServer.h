#pragma once

// The platform's web services: one HTTP listener (cpp-httplib) on 127.0.0.1, port "web" of the ports file. It
// serves the account server's lists (/ams), the account centre (/account: customer query and bind, new demo
// account, the page for customers without a real account), the web login and version query (/news/<env>), the
// back office (/bo, /bo-demo), the log service (/log) and the usage statistics (/risk). docs/demo-platform.md lists
// every path with its replies.
//
// Transport rules every path keeps, because the terminal's request functions rely on them: status 200 with a
// Content-Length (never chunked) and errors in the body; replies read by prefix are one compact line with "code"
// first (OrderedJson); request bodies are capped at 1 MiB (uploads 20 MiB); the log gets the method and the path,
// never a query, a body or a header. Requests run on the listener's own threads and reach the store under its mutex.
//
// Test hooks: "web_fault" (a fault for one path: not_json, code_error, no_length, http_500, delay, oversized) and
// "version" (the version the query answers).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

class HookServer;
class PlatformContext;
class Store;

class WebServer {
public:
    // rsaKey: the private key of the web login's parameters; programDir: the folder of config/cipher.ini and
    // config/qdsvr.ini. A missing key leaves the endpoints that need it answering their failure body.
    WebServer(PlatformContext& ctx, std::filesystem::path programDir, std::filesystem::path rsaKey);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds 127.0.0.1:port (0 = a free port); false when the port is taken.
    bool Bind(int port);
    int Port() const;
    // The ports this process listens on (the ports file), named by /ams/servers. Before Start.
    void SetPorts(const std::map<std::string, int>& ports);
    void RegisterHooks(HookServer& hooks);
    void Start();
    // Asks the listener to stop without waiting (any thread); Stop also waits for it.
    void StopListening();
    void Stop();
    // Forgets the hooks' faults and version (reset hook).
    void Reset();

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};

// Web sessions of the web login: the account whose live session the sid names (checked against its digest and its
// expiry on the platform's clock), or nothing. For every service that takes a sid.
std::optional<std::int64_t> WebSessionAccount(Store& store, const std::string& sid, std::int64_t nowMs);
// A message's time as the message service writes it: "YYYY-MM-DD hh:mm:ss" in UTC.
std::string MessageTimeText(std::int64_t seconds);
