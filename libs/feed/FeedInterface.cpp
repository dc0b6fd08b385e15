/*
 * Keeps one TCP connection to the first server in a list that answers with a hello, sends requests
 * over it and hands the answers to a callback. A request runs on the caller's thread only as far
 * as copying, clamping and posting; the loop's own thread then numbers it, remembers it for
 * cancelling and sends it. Connecting walks StartRound, TryServer, StartConnection and
 * OnConnected, and a lost connection leads through OnLost back to StartRound after a pause.
 * Incoming frames pass the cancel check in OnFrame before Deliver turns them into callback calls.
 * Init has to come first: requests made before it, or while no connection is up, are logged and
 * dropped, not kept for later.
 */
#include "feed/FeedInterface.h"

#include <algorithm>
#include <cstring>

#include "platform/PlatformLog.h"
#include "wire/Utf.h"
#include "wire/WireLog.h"

namespace feed_detail {

namespace {

// Requests remembered for matching cancels; older ones are forgotten first.
constexpr std::size_t kMaxTracked = 4096;
// Both interfaces put this value in their state reports; the field after it, m_nKind, is what
// tells them apart.
constexpr int kServerTypeMarket = 1;

void ForwardWireLog(int level, const char* line) {
    // The line goes in as an argument, not as the format, so a percent sign inside it is printed
    // as it stands.
    PlatformLogAt(level, "%s", line);
}

// The wire's log lines go to the program's log once a feed starts.
void RouteWireLog() {
    // The two interfaces have separate life locks, so their Init calls can overlap; the flag lets
    // just one of them set the sink.
    static std::once_flag once;
    std::call_once(once, [] { wire::SetLogSink(&ForwardWireLog); });
}

// Built on first use and kept until the program ends, when the destructor stops the thread if exit
// was not called before.
FeedInterface& MarketInterface() {
    static FeedInterface instance(0);
    return instance;
}

FeedInterface& TradeSideInterface() {
    static FeedInterface instance(1);
    return instance;
}

} // namespace

std::vector<ServerAddress> CopyServerList(const FeedServerList* pServers, const char* side) {
    std::vector<ServerAddress> servers;
    if (!pServers) {
        PlatformLogAt(1, "feed(%s): no server list", side);
        return servers;
    }
    const FeedServerEntry* entries = pServers->Entries();
    // A count of zero or less gives an empty list. The index in the log lines counts entries of
    // the caller's list, which can differ from the position in the result once an entry was
    // skipped.
    for (int i = 0; i < pServers->nCount; ++i) {
        const FeedServerEntry& entry = entries[i];
        // The search is bounded by the array, so a host without a terminator is noticed without
        // reading past its 1,024 characters. The end found here also gives the length for the
        // conversion below.
        const auto* end = std::find(entry.szHost, entry.szHost + 1024, u'\0');
        if (end == entry.szHost + 1024) {
            PlatformLogAt(1, "feed(%s): server entry %d skipped: host not terminated within 1024 characters", side, i);
            continue;
        }
        if (end == entry.szHost) {
            PlatformLogAt(1, "feed(%s): server entry %d skipped: empty host", side, i);
            continue;
        }
        // Checked on the full integer before the cast to 16 bits, where 65537 would turn into port
        // 1.
        if (entry.nPort < 1 || entry.nPort > 65535) {
            PlatformLogAt(1, "feed(%s): server entry %d skipped: port %d out of range", side, i, entry.nPort);
            continue;
        }
        servers.push_back(ServerAddress{wire::Utf16ToUtf8(entry.szHost, static_cast<std::size_t>(end - entry.szHost)),
                                        static_cast<std::uint16_t>(entry.nPort)});
    }
    return servers;
}

FeedInterface::FeedInterface(int nKind) : m_nKind(nKind) {}

// A std::thread that is still joinable when destroyed ends the program, so the loop has to be
// stopped and joined here.
FeedInterface::~FeedInterface() {
    std::lock_guard<std::mutex> hold(m_lifeLock);
    Stop();
}

// Starts the interface, or restarts it with a new callback and server list. Returning 0 means only
// that the thread was started; whether a server was reached arrives later through OnServerState.
// An empty list is accepted too and is reported as failed from the network thread.
int FeedInterface::Init(IKDataCallBack* pCallBack, const FeedServerList* pServers) {
    // Stop joins the network thread, which that thread cannot do to itself. The test comes before
    // m_lifeLock because another thread may hold that lock while it waits for this very callback
    // to return.
    if (OnNetworkThread()) {
        PlatformLogAt(1, "feed(%s): Init called from inside a callback: refused", Name());
        return -1;
    }
    RouteWireLog();
    std::lock_guard<std::mutex> hold(m_lifeLock);
    // The old thread must be gone before the fields below are written, since it reads them without
    // a lock.
    Stop();
    m_pCallBack = pCallBack;
    m_servers = CopyServerList(pServers, Name());
    m_cEnvironment = pServers ? static_cast<std::uint8_t>(pServers->nEnvironment) : 0;
    m_timeouts = GetFeedTimeouts();
    m_bEverConnected = m_bLost = m_bFailed = false;
    // Sequences are incremented before use, so the first one sent is 1; OnFrame treats 0 as
    // belonging to no request.
    m_nextSeq = 0;
    m_pending.clear();
    m_cancelled.clear();
    {
        // From here on other threads can post requests to the new loop. They wait in its queue
        // until the thread runs, and are dropped there as long as no connection is up.
        std::lock_guard<std::mutex> io(m_ioLock);
        m_io = std::make_unique<asio::io_context>(1);
    }
    m_retryTimer = std::make_unique<asio::steady_timer>(*m_io);
    m_connectTimer = std::make_unique<asio::steady_timer>(*m_io);
    m_resolver = std::make_unique<asio::ip::tcp::resolver>(*m_io);
    // Posted instead of called, so that the connecting and the callbacks it causes happen on the
    // network thread.
    asio::post(*m_io, [this] { StartRound(); });
    PlatformLogAt(3, "feed(%s): starting with %zu server(s)", Name(), m_servers.size());
    m_thread = std::thread([this] {
        m_threadId = std::this_thread::get_id();
        // Without the guard run() would return as soon as nothing is pending, for example after
        // all servers have failed and no timer is set. With it, only Stop ends the loop.
        auto work = asio::make_work_guard(*m_io);
        m_io->run();
    });
    return 0;
}

// Once this returns 0 the network thread has been joined, so the callback object is no longer used
// until another Init. Calling it when nothing is running also returns 0.
int FeedInterface::exit() {
    if (OnNetworkThread()) {
        PlatformLogAt(1, "feed(%s): exit called from inside a callback: refused", Name());
        return -1;
    }
    std::lock_guard<std::mutex> hold(m_lifeLock);
    Stop();
    return 0;
}

// The caller holds m_lifeLock. Does nothing when no thread was started or it was already joined,
// so it can be called repeatedly.
void FeedInterface::Stop() {
    if (!m_thread.joinable())
        return;
    {
        // Released again before the join: a callback still running may issue a request, which
        // needs this lock, and the join would then wait forever.
        std::lock_guard<std::mutex> io(m_ioLock);
        m_io->stop();
    }
    m_thread.join();
    m_threadId = std::thread::id();
    // Destroying the loop destroys its pending handlers, and with them the last references to the connection.
    m_connection.reset();
    m_pendingConnection.reset();
    m_connecting.reset();
    // Timers and resolver refer to the loop and unregister from it when destroyed, so they have to
    // go before m_io does.
    m_retryTimer.reset();
    m_connectTimer.reset();
    m_resolver.reset();
    {
        std::lock_guard<std::mutex> io(m_ioLock);
        m_io.reset();
    }
    m_pCallBack = nullptr;
    PlatformLogAt(3, "feed(%s): stopped", Name());
}

// The lock is held from the test of m_io until the post is done, so Stop cannot destroy the loop
// in between. The message is moved into the handler, independent of the caller's memory, but what
// is kept as a bare pointer and must be a string literal.
template <class M>
void FeedInterface::PostRequest(M message, std::int32_t nId, std::int32_t nCodeId, const char* what) {
    std::lock_guard<std::mutex> io(m_ioLock);
    if (!m_io) {
        PlatformLogAt(3, "feed(%s): %s while not started: dropped", Name(), what);
        return;
    }
    asio::post(*m_io, [this, message = std::move(message), nId, nCodeId, what] {
        if (!m_connection) {
            PlatformLogAt(3, "feed(%s): %s while not connected: dropped", Name(), what);
            return;
        }
        const std::uint32_t seq = ++m_nextSeq;
        // A request with id 0, such as a login or a subscription, is not remembered and so cannot
        // be matched by a cancel.
        if (nId != 0) {
            m_pending[seq] = Pending{nId, nCodeId};
            // An answer does not remove its entry, so this limit is what bounds the map during a
            // connection. The map is ordered by sequence: with 1 to 4096 stored, adding 4097 drops
            // 1, and that request can no longer be cancelled.
            if (m_pending.size() > kMaxTracked)
                m_pending.erase(m_pending.begin());
        }
        m_connection->Send(message, seq);
    });
}

int FeedInterface::RequestMarket(const MarketPageRequest* pRequest) {
    if (!pRequest)
        return 0;
    MarketPageRequest request = *pRequest;
    if (request.wCount > wire::kMaxPageRows) {
        PlatformLogAt(2, "feed(%s): page request %d asks %u rows: clamped to %u", Name(), request.nId, request.wCount,
                      wire::kMaxPageRows);
        request.wCount = wire::kMaxPageRows;
    }
    PostRequest(request, request.nId, 0, "page request");
    return 0;
}

int FeedInterface::RequestQuoteList(const QuoteListRequest* pRequest) {
    if (!pRequest)
        return 0;
    // A negative count becomes 0, which keeps the copied range below valid; the request still goes
    // out, with no codes.
    int nCount = std::max(pRequest->nCount, 0);
    if (nCount > static_cast<int>(wire::kMaxQuoteListCodes)) {
        PlatformLogAt(2, "feed(%s): quote list %d asks %d codes: clamped to %u", Name(), pRequest->nId, nCount,
                      wire::kMaxQuoteListCodes);
        nCount = wire::kMaxQuoteListCodes;
    }
    wire::QuoteListMessage message;
    message.nId = pRequest->nId;
    message.items.assign(pRequest->Items(), pRequest->Items() + nCount);
    // With exactly one code the cancel can be matched on it. Otherwise 0 is stored, which
    // ApplyCancel lets match whatever code the cancel names.
    const std::int32_t nCodeId = nCount == 1 ? message.items[0].nCodeId : 0;
    PostRequest(std::move(message), pRequest->nId, nCodeId, "quote list");
    return 0;
}

int FeedInterface::RequestUptrend(const UptrendRequest* pRequest) {
    if (!pRequest)
        return 0;
    UptrendRequest request = *pRequest;
    const int limit = static_cast<int>(wire::kMaxUptrendDays);
    if (request.sCount > limit || request.sCount < -limit) {
        PlatformLogAt(2, "feed(%s): time-share request %d asks %d days: clamped to %d", Name(), request.nId,
                      request.sCount, limit);
        // The clamp keeps the sign: a count below -limit becomes -limit, not limit.
        request.sCount = static_cast<std::int16_t>(request.sCount > 0 ? limit : -limit);
    }
    PostRequest(request, request.nId, request.nCodeId, "time-share request");
    return 0;
}

int FeedInterface::RequestKLine(const BarRequest* pRequest) {
    if (!pRequest)
        return 0;
    BarRequest request = *pRequest;
    // A count the terminal multiplied past the 16-bit range arrives wrapped; the most a page holds is 32,767.
    if (request.sCount == INT16_MIN) {
        PlatformLogAt(2, "feed(%s): bar request %d asks %d rows: clamped to %u", Name(), request.nId, request.sCount,
                      wire::kMaxBarRows);
        // The lowest 16-bit value, -32768, is the only one beyond 32,767 in size, so this single
        // case is enough. It becomes -32767 and stays negative.
        request.sCount = -static_cast<std::int16_t>(wire::kMaxBarRows);
    }
    PostRequest(request, request.nId, request.nCodeId, "bar request");
    return 0;
}

int FeedInterface::RequestTick(const TickRequest* pRequest) {
    if (!pRequest)
        return 0;
    TickRequest request = *pRequest;
    const int limit = static_cast<int>(wire::kMaxTickRows);
    if (request.nCount > limit || request.nCount < -limit) {
        PlatformLogAt(2, "feed(%s): tick request %d asks %d ticks: clamped to %d", Name(), request.nId, request.nCount,
                      limit);
        request.nCount = request.nCount > 0 ? limit : -limit;
    }
    PostRequest(request, request.nId, request.nCodeId, "tick request");
    return 0;
}

int FeedInterface::Cancel(const CancelRequest* pRequest) {
    if (!pRequest)
        return 0;
    // Both get the cancel no matter which object was called. Each looks only through its own
    // requests, and one without a match sends nothing.
    MarketInterface().ApplyCancel(*pRequest);
    TradeSideInterface().ApplyCancel(*pRequest);
    return 0;
}

void FeedInterface::ApplyCancel(const CancelRequest& request) {
    std::lock_guard<std::mutex> io(m_ioLock);
    if (!m_io)
        return;
    // Posted like the requests, so a cancel made after a request on the same thread is handled
    // after it and finds it in m_pending.
    asio::post(*m_io, [this, request] {
        bool bMatched = false;
        // Ids may repeat, so the whole map is searched and each match is marked. A cancel for id
        // 7, code 12 hits a pending 7/12 and a 7/0, but not a 7/13; a cancel for id 7, code 0 hits
        // all three.
        for (const auto& [seq, pending] : m_pending) {
            if (pending.nId == request.nId &&
                (request.nCodeId == 0 || pending.nCodeId == 0 || pending.nCodeId == request.nCodeId)) {
                m_cancelled.insert(seq);
                bMatched = true;
            }
        }
        // The set is ordered too, so the lowest sequences, the oldest requests, are forgotten
        // first.
        while (m_cancelled.size() > kMaxTracked)
            m_cancelled.erase(m_cancelled.begin());
        if (bMatched && m_connection)
            m_connection->Send(request, ++m_nextSeq);
    });
}

// A null name still sends a login message, with the name left at its default. The login is not
// repeated after a reconnect.
int FeedInterface::Login(const char16_t* szName) {
    wire::LoginMessage message;
    if (szName) {
        std::size_t n = 0;
        // Counting goes at most one past the limit, which is enough to tell a name that is too
        // long from one that just fits, without walking the rest of it.
        while (szName[n] != 0 && n <= wire::kMaxLoginName)
            ++n;
        if (n > wire::kMaxLoginName) {
            PlatformLogAt(2, "feed(%s): login name over %u characters: cut", Name(), wire::kMaxLoginName);
            n = wire::kMaxLoginName;
        }
        message.strName = wire::Utf16ToUtf8(szName, n);
    }
    PostRequest(std::move(message), 0, 0, "login");
    return 0;
}

int FeedInterface::ClearData(const ClearDataRequest* pRequest) {
    // Every page comes from the server; the library keeps no cache to clear.
    return 0;
}

int FeedInterface::Subscribe(const SubscribeRequest* pRequest) {
    if (!pRequest)
        return 0;
    int nCount = std::max(pRequest->nCount, 0);
    if (nCount > static_cast<int>(wire::kMaxSubscribeCodes)) {
        PlatformLogAt(2, "feed(%s): subscription of %d codes: clamped to %u", Name(), nCount, wire::kMaxSubscribeCodes);
        nCount = wire::kMaxSubscribeCodes;
    }
    // Without a code array the message goes out with an empty list, whatever count was given.
    wire::SubscribeMessage message;
    if (pRequest->pCodes)
        message.codes.assign(pRequest->pCodes, pRequest->pCodes + nCount);
    PostRequest(std::move(message), 0, 0, "subscription");
    return 0;
}

// ---- network thread ---------------------------------------------------------------------------------------------

void FeedInterface::StartRound() {
    TryServer(0);
}

// Tries one server; each failure calls it again with the next index, until the index passes the
// end of the list and the round is over.
void FeedInterface::TryServer(std::size_t index) {
    if (index >= m_servers.size()) {
        // Before any successful connection one failed round is final, and m_lostAt, not yet set,
        // is not read. After a loss, rounds repeat until failAfter has passed: if that were 60 s,
        // a round ending 59 s after the loss waits and starts another, one ending at 60 s reports
        // failure. No timer is set then, so only a new Init tries again.
        if (!m_bEverConnected || std::chrono::steady_clock::now() - m_lostAt >= m_timeouts.failAfter) {
            PlatformLogAt(1, "feed(%s): no server reachable: connection failed", Name());
            m_bFailed = true;
            ReportState(wire::kServerStateFailed);
            return;
        }
        m_retryTimer->expires_after(m_timeouts.retryInterval);
        m_retryTimer->async_wait([this](const asio::error_code& ec) {
            if (!ec)
                StartRound();
        });
        return;
    }
    const ServerAddress& server = m_servers[index];
    m_resolver->async_resolve(
        server.host, std::to_string(server.port),
        [this, index](const asio::error_code& ec, const asio::ip::tcp::resolver::results_type& results) {
            if (ec) {
                PlatformLogAt(3, "feed(%s): cannot resolve %s: %s", Name(), m_servers[index].host.c_str(),
                              ec.message().c_str());
                TryServer(index + 1);
                return;
            }
            // Shared by the timer and connect handlers, so the socket outlives whichever of them
            // runs last.
            auto socket = std::make_shared<asio::ip::tcp::socket>(*m_io);
            m_connecting = socket;
            m_connectTimer->expires_after(m_timeouts.connectTimeout);
            // Closing the socket makes async_connect finish with an error, so moving on to the
            // next server happens only in the connect handler. The time limit covers all resolved
            // addresses of the host together, but not the resolving.
            m_connectTimer->async_wait([socket](const asio::error_code& timerEc) {
                if (!timerEc) {
                    asio::error_code ignored;
                    socket->close(ignored);
                }
            });
            asio::async_connect(
                *socket, results,
                [this, index, socket](const asio::error_code& connectEc, const asio::ip::tcp::endpoint&) {
                    // The timer must not close a socket that is about to be handed over. A
                    // cancelled wait ends with an error code, which its handler ignores.
                    m_connectTimer->cancel();
                    m_connecting.reset();
                    if (connectEc) {
                        PlatformLogAt(3, "feed(%s): cannot connect to %s:%u: %s", Name(), m_servers[index].host.c_str(),
                                      m_servers[index].port, connectEc.message().c_str());
                        TryServer(index + 1);
                        return;
                    }
                    StartConnection(std::move(*socket), index);
                });
        });
}

// Wraps the connected socket and waits for the server's hello. Only then does the server count as
// connected; a close before that is treated like a failed connect.
void FeedInterface::StartConnection(asio::ip::tcp::socket socket, std::size_t index) {
    wire::ConnectionSettings settings;
    settings.bClient = true;
    settings.cSide = m_nKind == 0 ? wire::kSideMarket : wire::kSideTradeData;
    settings.cEnvironment = m_cEnvironment;
    settings.helloTimeout = m_timeouts.connectTimeout;
    settings.heartbeatInterval = m_timeouts.heartbeat;
    settings.silenceTimeout = m_timeouts.silence;
    // Shared by the hello and close handlers, so that a close can tell a server that never
    // answered from a connection that was lost.
    auto bHelloDone = std::make_shared<bool>(false);
    // The handlers are needed to create the connection, so they get it through this holder, filled
    // in afterwards. It is weak because the connection keeps the handlers, and a strong reference
    // would make the two keep each other alive.
    auto holder = std::make_shared<std::weak_ptr<wire::Connection>>();
    wire::Connection::Handlers handlers;
    handlers.onHello = [this, bHelloDone, holder](const wire::HelloMessage&) {
        *bHelloDone = true;
        if (auto connection = holder->lock())
            OnConnected(connection);
        return true;
    };
    handlers.onFrame = [this](wire::Frame& frame) { OnFrame(frame); };
    handlers.onClose = [this, bHelloDone, holder, index](wire::Connection::CloseReason) {
        if (!*bHelloDone) {
            TryServer(index + 1);
            return;
        }
        auto connection = holder->lock();
        // Only the close of the connection in use counts as a loss; a late close of an earlier one
        // must not tear down its successor.
        if (connection && connection == m_connection)
            OnLost();
    };
    auto connection = wire::Connection::Create(std::move(socket), settings, std::move(handlers));
    *holder = connection;
    m_connecting.reset();
    m_pendingConnection = connection;
    // Started last, since the handlers rely on the holder being filled.
    connection->Start();
}

void FeedInterface::OnConnected(const std::shared_ptr<wire::Connection>& connection) {
    m_pendingConnection.reset();
    m_connection = connection;
    // Requests sent over the former connection will not be answered on this one and are not sent
    // again. m_nextSeq goes on counting, so old and new sequences do not mix.
    m_pending.clear();
    m_cancelled.clear();
    // Worked out before m_bEverConnected is set, or the very first connection would be reported as
    // a reconnect.
    const int nState = m_bEverConnected ? wire::kServerStateReconnected : wire::kServerStateConnected;
    m_bEverConnected = true;
    m_bLost = false;
    PlatformLogAt(3, "feed(%s): connected to %s", Name(), connection->Peer().c_str());
    ReportState(nState);
}

void FeedInterface::OnLost() {
    PlatformLogAt(2, "feed(%s): connection to %s lost", Name(), m_connection->Peer().c_str());
    m_connection.reset();
    m_bLost = true;
    // Set once for each loss and left alone by the retry rounds, so failAfter is measured from the
    // loss and not from the latest attempt.
    m_lostAt = std::chrono::steady_clock::now();
    ReportState(wire::kServerStateLost);
    m_retryTimer->expires_after(m_timeouts.retryInterval);
    m_retryTimer->async_wait([this](const asio::error_code& ec) {
        if (!ec)
            StartRound();
    });
}

void FeedInterface::ReportState(int nState) {
    // Lives on the stack, so the callback has to copy whatever it wants to keep.
    const ServerStateReport report{nState, kServerTypeMarket, m_nKind};
    if (m_pCallBack)
        m_pCallBack->OnServerState(&report);
}

void FeedInterface::OnFrame(wire::Frame& frame) {
    // The sequence stays in m_cancelled, so further answers to the same request are dropped as
    // well. Frames with sequence 0 belong to no request and always pass.
    if (frame.nSeq != 0 && m_cancelled.count(frame.nSeq)) {
        PlatformLogAt(5, "feed(%s): answer 0x%04X of a cancelled request dropped", Name(), frame.wCode);
        return;
    }
    if (m_pCallBack)
        Deliver(frame);
}

// Builds the block the callback expects: the head with its rows directly behind it, without a gap.
// The buffer is reused, so the result is valid only until the next call. Both types are copied as
// raw bytes and must allow that.
template <class Head, class Row> const Head* FeedInterface::Lay(const Head& head, const std::vector<Row>& rows) {
    const std::size_t bytes = sizeof(Head) + sizeof(Row) * rows.size();
    // Rounds up to whole 8-byte words: a 12-byte head with three 20-byte rows is 72 bytes and
    // takes 9 words, while 73 bytes would take 10.
    m_layout.resize((bytes + 7) / 8);
    auto* p = reinterpret_cast<std::uint8_t*>(m_layout.data());
    std::memcpy(p, &head, sizeof(Head));
    if (!rows.empty())
        std::memcpy(p + sizeof(Head), rows.data(), sizeof(Row) * rows.size());
    return reinterpret_cast<const Head*>(p);
}

// Picks the callback by the type of the message body. What the callback receives points into the
// frame, m_layout or a local variable, so it is good only for the duration of the call. OnFrame
// has already checked that a callback is set.
void FeedInterface::Deliver(wire::Frame& frame) {
    IKDataCallBack& callback = *m_pCallBack;
    std::visit(
        [&](auto& body) {
            using T = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<T, wire::QuotePushMessage>) {
                callback.OnNotifyMarket(&body.quote, 0);
            } else if constexpr (std::is_same_v<T, wire::QuotePageMessage>) {
                QuotePage head;
                head.nKey = body.nKey;
                head.wSortColumn = body.wSortColumn;
                head.wDirection = body.wDirection;
                head.wFirstPos = body.wFirstPos;
                head.wCount = static_cast<std::uint16_t>(body.quotes.size());
                callback.OnMarketList(Lay(head, body.quotes), 1);
            } else if constexpr (std::is_same_v<T, wire::BarPageMessage>) {
                BarPage head;
                head.nCodeId = body.nCodeId;
                head.nPeriod = body.nPeriod;
                head.nOrder = body.nOrder;
                head.nCount = static_cast<std::uint32_t>(body.rows.size());
                callback.OnKLine(Lay(head, body.rows));
            } else if constexpr (std::is_same_v<T, wire::TickPageMessage>) {
                TickPage head;
                head.nCodeId = body.nCodeId;
                head.nCount = static_cast<std::uint32_t>(body.entries.size());
                callback.OnTick(Lay(head, body.entries));
            } else if constexpr (std::is_same_v<T, wire::UptrendPageMessage>) {
                UptrendPage head;
                head.nCodeId = body.nCodeId;
                head.nDay = body.nDay;
                head.fClose = body.fClose;
                head.nKept[0] = body.nKept1;
                head.nKept[1] = body.nKept2;
                head.nKept[2] = body.nKept3;
                head.nCount = static_cast<std::uint32_t>(body.rows.size());
                callback.OnUptrend(Lay(head, body.rows));
            } else if constexpr (std::is_same_v<T, wire::DictionaryMessage>) {
                // This block holds a pointer to its entries instead of having them behind it, so
                // it can refer to the message's own vector without a copy through Lay.
                const DictBlock block{static_cast<std::int32_t>(body.entries.size()), body.entries.data()};
                callback.OnDict(&block);
            } else if constexpr (std::is_same_v<T, wire::BourseInfoMessage>) {
                BourseInfoBlock head;
                head.wCount = static_cast<std::uint16_t>(body.entries.size());
                callback.OnBourseInfo(Lay(head, body.entries));
            } else if constexpr (std::is_same_v<T, wire::LoginStateReport>) {
                callback.OnLoginState(&body);
            } else if constexpr (std::is_same_v<T, wire::DataSourceStateMessage>) {
                const int nConnected = body.nConnected;
                callback.OnDataSourceState(&nConnected);
            } else if constexpr (std::is_same_v<T, wire::ServerTimeMessage>) {
                const int nTime = static_cast<int>(body.nTime);
                callback.OnServerTime(&nTime);
            } else if constexpr (std::is_same_v<T, CodeTimeRecord>) {
                callback.OnCodeTimeInfo(&body);
            } else if constexpr (std::is_same_v<T, MarketStateNotice>) {
                callback.OnMarketState(&body);
            } else {
                // A message type without a branch above is only logged; the connection stays open.
                PlatformLogAt(3, "feed(%s): unexpected message 0x%04X from the server ignored", Name(), frame.wCode);
            }
        },
        frame.body);
}

} // namespace feed_detail

// Each call returns the same object, which the library owns: callers end it with exit and do not
// delete it.
IKDataInterface* GetKDataInterface() {
    return &feed_detail::TradeSideInterface();
}

IKDataInterface* GetKDataInterface_Market() {
    return &feed_detail::MarketInterface();
}
