#pragma once

// The market servers of the demo and the real environment (one price feed for both), over libs/wire.
//
// Per connection: the peer's hello (side and environment), then the login, answered with the login state and, on
// the market side, the data-source state, the server time (again every 30 s of the market clock), one code-time
// record per code, the bourse list and the whole dictionary in one message, last. Requests are answered with the
// frame sequence of the request: pages, quote lists (one single-quote page per code), bars, ticks, time-share.
// The last subscription of each connection is pushed on every tick of its codes. A cancelled request is never
// answered. A connection that sends no hello within 10 s is closed quietly (the speed test's bare connects).
//
// Queries (pages, quote lists, bars, ticks, time-share) are answered off m_strand, each connection's on a strand of
// its own, so that a connection's large requests delay neither the pushes nor the other connections; the answers
// come back to m_strand to be sent (unless cancelled meanwhile), in the order asked.
//
// Bounds: at most 256 logged-in connections and 256 not logged in (ConnectionCaps: one that has not logged in
// within 10 s is closed, and a newcomer takes the place of the oldest). The market login carries no credential, so
// the newest login wins: when the 256 logged-in places are held, a login ends the oldest session and takes its
// place, and a crowd that logs in once and holds its places cannot keep a terminal out. A client frame over 64 KiB, or one
// begun and not whole within 5 s, closes its connection; a connection with 64 queries
// unanswered that asks for another is closed with a log line; a connection whose unsent frames pass 8 MiB is
// dropped by the wire layer; oversized requests are clamped with a log line. A malformed frame closes only its own
// connection. A failed accept is logged and tried again after a pause (ListeningSockets).
//
// Every member below is touched on m_strand only, except the atomics.

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <json/value.h>

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>

#include "ListeningSockets.h"
#include "PlatformContext.h"

namespace wire {
class Connection;
struct Frame;
} // namespace wire

class MarketServer : public PlatformComponent {
public:
    static constexpr size_t kMaxConnections = 256;
    static constexpr int kMaxOutstanding = 64; // queries of one connection taken and not yet answered

    explicit MarketServer(PlatformContext& ctx);
    ~MarketServer() override;

    std::vector<PortSpec> Ports() const override;
    void Start(std::vector<asio::ip::tcp::acceptor> acceptors) override;
    void RegisterHooks(HookServer& hooks) override;
    void OnClock(std::int64_t fromMs, std::int64_t toMs, std::function<void()> done) override;
    void OnPriceAnchor(std::uint32_t codeId, std::int64_t second) override;
    void Reset() override;
    void Stop() override;

private:
    struct Session;
    struct DayState;
    struct AnswerRule;

    // A query's answer frames, made off m_strand.
    struct QueryAnswer {
        const char* request; // the name the delay hooks use
        std::int32_t id;
        std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> frames;
    };

    void Accept(size_t which);
    void OnFrame(const std::shared_ptr<Session>& s, wire::Frame& frame);
    static bool IsQuery(const wire::Frame& frame);
    static Json::Value QueryJournalEntry(const wire::Frame& frame, Json::Value entry);
    // Runs on the connection's query strand; peer names the connection in log lines.
    QueryAnswer AnswerQuery(const wire::Frame& frame, const std::string& peer, std::int64_t now);
    void PushClockStep(std::int64_t fromMs, std::int64_t toMs);
    void PushAnchor(std::uint32_t codeId, std::int64_t second);
    void SendStartup(const std::shared_ptr<Session>& s);
    // Sends the answer frames of a request through the delay/swallow rules; dropped when the request is cancelled.
    void Answer(const std::shared_ptr<Session>& s, const char* request, std::int32_t requestId,
                std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> frames);
    void Push(int k, const struct SimTick& tick, PriceSimulator& sim);

    PlatformContext& m_ctx;
    asio::strand<asio::io_context::executor_type> m_strand;
    ListeningSockets m_sockets;
    std::list<std::shared_ptr<Session>> m_sessions;
    ConnectionCaps m_caps{static_cast<int>(kMaxConnections), static_cast<int>(kMaxConnections), 0, true};
    std::map<std::uint32_t, std::unique_ptr<DayState>> m_days; // per code id: the running quote of its day
    std::list<AnswerRule> m_rules;                             // delay and swallow hooks
    std::set<std::shared_ptr<asio::steady_timer>> m_delayed;   // answers held back by a delay hook
    std::int64_t m_lastServerTimeSlot = 0;
    bool m_stopped = false;
    std::shared_ptr<PriceSimulator> m_sim; // the simulator the day states belong to
};
