#pragma once

// The implementation behind both factories: one FeedInterface per library (the market interface and the
// trade-side data interface), each with one network thread running its own Asio loop. Everything below the
// public operations runs on that thread; the operations only post to it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <asio.hpp>

#include "feed/FeedTimeouts.h"
#include "feed/KDataInterface.h"
#include "wire/Connection.h"

namespace feed_detail {

// A server entry Init accepted.
struct ServerAddress {
    std::string host; // UTF-8
    std::uint16_t port = 0;
};

// Copies the usable entries of a server list: a host that is not empty and ends within its 1,024 characters, and
// a port from 1 to 65535. Every other entry is skipped with a log line.
std::vector<ServerAddress> CopyServerList(const FeedServerList* pServers, const char* side);

class FeedInterface final : public IKDataInterface {
public:
    // nKind: 0 the market interface, 1 the trade-side one (the kind of its server-state reports).
    explicit FeedInterface(int nKind);
    ~FeedInterface();

    int Init(IKDataCallBack* pCallBack, const FeedServerList* pServers) override;
    int RequestMarket(const MarketPageRequest* pRequest) override;
    int RequestQuoteList(const QuoteListRequest* pRequest) override;
    int RequestUptrend(const UptrendRequest* pRequest) override;
    int RequestKLine(const BarRequest* pRequest) override;
    int RequestTick(const TickRequest* pRequest) override;
    int Cancel(const CancelRequest* pRequest) override;
    int Login(const char16_t* szName) override;
    int exit() override;
    int ClearData(const ClearDataRequest* pRequest) override;
    int Subscribe(const SubscribeRequest* pRequest) override;

    // Marks this interface's requests matching the cancel as cancelled and tells its server. Both interfaces get
    // every cancel: the terminal cancels a time-share request through the market interface.
    void ApplyCancel(const CancelRequest& request);

private:
    struct Pending {
        std::int32_t nId = 0;
        std::int32_t nCodeId = 0; // 0: several codes
    };

    const char* Name() const { return m_nKind == 0 ? "market" : "trade-side"; }
    bool OnNetworkThread() const { return std::this_thread::get_id() == m_threadId; }
    void Stop();
    // Queues a request frame to the network thread; it goes out with a fresh sequence when connected.
    template <class M> void PostRequest(M message, std::int32_t nId, std::int32_t nCodeId, const char* what);

    // Network thread only.
    void StartRound();
    void TryServer(std::size_t index);
    void StartConnection(asio::ip::tcp::socket socket, std::size_t index);
    void OnConnected(const std::shared_ptr<wire::Connection>& connection);
    void OnLost();
    void ReportState(int nState);
    void OnFrame(wire::Frame& frame);
    void Deliver(wire::Frame& frame);
    template <class Head, class Row> const Head* Lay(const Head& head, const std::vector<Row>& rows);

    const int m_nKind;
    std::mutex m_lifeLock; // Init and exit, one at a time (never taken on the network thread)
    std::mutex m_ioLock;   // guards m_io for the requests that post to it; never held while joining

    // Set by Init before the thread starts, cleared by exit after it has joined.
    std::unique_ptr<asio::io_context> m_io;
    std::thread m_thread;
    std::atomic<std::thread::id> m_threadId; // set by the thread itself before it runs anything
    IKDataCallBack* m_pCallBack = nullptr;
    std::vector<ServerAddress> m_servers;
    std::uint8_t m_cEnvironment = 0;
    FeedTimeouts m_timeouts;

    // Network thread only.
    std::unique_ptr<asio::steady_timer> m_retryTimer;
    std::unique_ptr<asio::steady_timer> m_connectTimer;
    std::unique_ptr<asio::ip::tcp::resolver> m_resolver;
    std::shared_ptr<asio::ip::tcp::socket> m_connecting;   // a connect in progress
    std::shared_ptr<wire::Connection> m_pendingConnection; // connected, waiting for the server's hello
    std::shared_ptr<wire::Connection> m_connection;        // after the hello: requests go here
    bool m_bEverConnected = false;
    bool m_bLost = false;
    bool m_bFailed = false;
    std::chrono::steady_clock::time_point m_lostAt;
    std::uint32_t m_nextSeq = 0;
    std::map<std::uint32_t, Pending> m_pending; // by sequence; the oldest go past kMaxTracked
    std::set<std::uint32_t> m_cancelled;        // sequences whose answers are dropped
    std::vector<std::uint64_t> m_layout;        // payload buffer handed to the callback (8-byte aligned)
};

} // namespace feed_detail
