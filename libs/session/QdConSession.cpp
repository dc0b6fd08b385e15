/*
 * Runs the terminal's two server channels on one network thread that the session owns. Public
 * calls convert their arguments on the caller's thread and post the rest, so channels and
 * unanswered order requests are touched by the network thread alone. Results travel back through
 * Deliver, which calls the handler's slots on the network thread under a lock. Each channel has a
 * generation number, raised by Connect, Disconnect and Close, and work carrying an older number is
 * discarded. Order requests stay in m_pending until answered, and a later login of the same
 * account sends them again.
 */
#include "session/QdConSession.h"

#include <cstring>
#include <random>

#include <asio.hpp>

#include "platform/Encoding.h"
#include "session/Commands.h"
#include "session/RecordConvert.h"
#include "session/SessionTimeouts.h"
#include "wire/Connection.h"
#include "wire/ProxyConnect.h"
#include "wire/WireLog.h"

namespace {

// Channel 0 carries logins, lists and orders, channel 1 the message login. Close names both
// channels one by one, so a change of this number has to be followed there.
constexpr int kChannels = 2;

bool ValidChannel(int nChannel) {
    return nChannel >= 0 && nChannel < kChannels;
}

// Joins two 32-bit draws: 0x1 in the high half and 0x2 in the low half give 0x0000000100000002.
// Zero is drawn again, so an instance id is never 0.
std::uint64_t NewInstanceId() {
    std::random_device device;
    std::uint64_t id = 0;
    while (id == 0)
        id = (std::uint64_t{device()} << 32) | device();
    return id;
}

// These are the five codes under which KeepOrder stores requests. An answer to another code must
// not clear an entry of m_pending, even when its message id equals a waiting order's sequence.
bool IsOrderAnswer(std::uint16_t answeredCode) {
    switch (answeredCode) {
    case wire::kCodeOrderAdd:
    case wire::kCodeOrderUpdate:
    case wire::kCodeOrderClose:
    case wire::kCodeOrderCancel:
    case wire::kCodePositionUpdate:
        return true;
    default:
        return false;
    }
}

template <class To, class From> To ToWire(const From& from) {
    To to;
    session::ConvertRecord(from, to); // towards the wire nothing can fail: texts are cut by the encoder
    return to;
}

} // namespace

// The work guard keeps run() from returning while nothing is queued. It must be declared after the
// context, from which it is built and which has to outlive it.
struct CQdConSession::Io {
    asio::io_context context;
    asio::executor_work_guard<asio::io_context::executor_type> work{context.get_executor()};
};

// State of one channel, used on the network thread only. While a connect is under way connecting
// is set, and afterwards connection; never both. The gen field is the generation of the last
// connect that was started, which may lag behind m_generation.
struct CQdConSession::Channel {
    std::shared_ptr<wire::Connection> connection;
    std::shared_ptr<asio::ip::tcp::socket> connecting;
    std::uint32_t gen = 0;
};

// Starts the network thread at once but connects nothing. The caller holds the returned object and
// ends it through its destructor, which closes the session.
CQdConSession* CQdConSession::Open(IQdConSessionHandler* pHandler) {
    return new CQdConSession(pHandler);
}

CQdConSession::CQdConSession(IQdConSessionHandler* pHandler)
    : m_pHandler(pHandler), m_nInstance(NewInstanceId()), m_io(std::make_unique<Io>()) {
    for (auto& channel : m_channels)
        channel = std::make_unique<Channel>();
    // Started last, because work on this thread dereferences m_io and the channel objects.
    m_thread = std::thread([this] { m_io->context.run(); });
}

CQdConSession::~CQdConSession() {
    Close();
}

// Queues f for the network thread and never runs it inline, so posted calls keep their order. Once
// the session is closed the work is dropped without a message.
template <class F> void CQdConSession::Post(F&& f) {
    if (!m_closed)
        asio::post(m_io->context, std::forward<F>(f));
}

// Calls f only if the session is open and the channel still has this generation: after Connect
// raises 3 to 4, a callback carrying 3 is dropped. Raising the number takes the same lock, so when
// Disconnect returns to another thread no older slot is still running. The lock is recursive so
// that a slot may itself call Connect, Disconnect or Close. A slot must not wait for a thread that
// is inside one of these. A negative channel skips the generation test.
template <class F> void CQdConSession::Deliver(int nChannel, std::uint32_t gen, F&& f) {
    std::lock_guard<std::recursive_mutex> hold(m_deliverLock);
    if (m_closed || (nChannel >= 0 && m_generation[nChannel] != gen))
        return;
    f();
}

// The store is not owned here. With a null store Login2 skips the store's texts and OnFrame drops
// the commands meant for it, while slots such as OnConnect and OnLoginUserInfo still run.
void CQdConSession::SetTradeData(CTradeDataBase* pTradeData) {
    m_pTradeData = pTradeData;
}

// ---- connecting -----------------------------------------------------------------------------------------------

void CQdConSession::Connect(int nChannel, const CString& strHost, std::uint16_t nPort, int nProxyType,
                            const CString& strProxyHost, std::uint16_t nProxyPort, const CString& strProxyUser,
                            const CString& strProxyPassword) {
    if (!ValidChannel(nChannel)) {
        wire::Log(2, "session: connect on unknown channel %d ignored", nChannel);
        return;
    }
    // The generation is raised in the call itself, not in the posted part, so events of the
    // previous connection are muted before Connect returns.
    std::uint32_t gen = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_deliverLock);
        gen = ++m_generation[nChannel];
    }
    // The texts are converted here and owned by the lambda, so the caller's strings may change as
    // soon as Connect returns.
    Post([this, nChannel, gen, host = CStringToUtf8(strHost), nPort, nProxyType,
          proxyHost = CStringToUtf8(strProxyHost), nProxyPort, user = CStringToUtf8(strProxyUser),
          password = CStringToUtf8(strProxyPassword)]() mutable {
        StartConnect(nChannel, gen, std::move(host), nPort, nProxyType, std::move(proxyHost), nProxyPort,
                     std::move(user), std::move(password));
    });
}

void CQdConSession::StartConnect(int nChannel, std::uint32_t gen, std::string host, std::uint16_t port, int proxyType,
                                 std::string proxyHost, std::uint16_t proxyPort, std::string proxyUser,
                                 std::string proxyPassword) {
    // A later Connect or Disconnect has overtaken this one. Of two quick calls with generations 5
    // and 6, the first finds 6 here and leaves, so only the second opens a socket.
    if (gen != m_generation[nChannel])
        return;
    // The old connection goes before channel.gen changes, so the channel never holds a connection
    // of one generation under the number of another.
    CloseChannel(nChannel);
    Channel& channel = *m_channels[nChannel];
    channel.gen = gen;

    wire::ProxySettings proxy;
    switch (proxyType) {
    case PROXY_TYPE_NONE:
        break;
    case PROXY_TYPE_HTTP:
        proxy.kind = wire::ProxyKind::HttpConnect;
        break;
    case PROXY_TYPE_SOCKS5:
        proxy.kind = wire::ProxyKind::Socks5;
        break;
    default:
        wire::Log(2, "session: channel %d: proxy type %d unknown, connecting directly", nChannel, proxyType);
        break;
    }
    if (proxy.kind != wire::ProxyKind::None) {
        proxy.host = std::move(proxyHost);
        proxy.port = proxyPort;
        proxy.user = std::move(proxyUser);
        proxy.password = std::move(proxyPassword);
    }
    // Read once per attempt and carried into the callback, so the connect and the connection made
    // from it use the same set of timeouts.
    const SessionTimeouts timeouts = GetSessionTimeouts();
    auto socket = std::make_shared<asio::ip::tcp::socket>(m_io->context);
    // Kept so that CloseChannel can abort the attempt, and so that the callback can tell whether
    // its socket is still the current one.
    channel.connecting = socket;
    wire::Log(3, "session: channel %d: connecting to %s:%u%s", nChannel, host.c_str(), port,
              proxy.kind == wire::ProxyKind::None          ? ""
              : proxy.kind == wire::ProxyKind::HttpConnect ? " through an HTTP proxy"
                                                           : " through a SOCKS5 proxy");
    wire::AsyncConnectThrough(
        socket, host, port, proxy, timeouts.connectTimeout,
        [this, nChannel, gen, socket, host, port, timeouts](bool ok, const std::string& why) {
            Channel& ch = *m_channels[nChannel];
            // The attempt was replaced or cancelled while it ran. Its socket may have connected
            // all the same, so it is closed here, and no slot is called.
            if (gen != m_generation[nChannel] || ch.connecting != socket) {
                asio::error_code ignored;
                socket->close(ignored);
                return;
            }
            ch.connecting.reset();
            if (!ok) {
                wire::Log(2, "session: channel %d: connect to %s:%u failed: %s", nChannel, host.c_str(), port,
                          why.c_str());
                Deliver(nChannel, gen, [&] { m_pHandler->OnConnectFail(nChannel); });
                return;
            }
            wire::ConnectionSettings settings;
            settings.bClient = true;
            settings.cSide = wire::kSideSession;
            settings.nInstance = m_nInstance;
            settings.helloTimeout = timeouts.helloTimeout;
            settings.heartbeatInterval = timeouts.heartbeat;
            settings.silenceTimeout = timeouts.silence;
            wire::Connection::Handlers handlers;
            // Both handlers carry the generation of this attempt, by which OnFrame and OnClosed
            // recognise events from a connection that has since been replaced.
            handlers.onFrame = [this, nChannel, gen](wire::Frame& frame) { OnFrame(nChannel, gen, frame); };
            handlers.onClose = [this, nChannel, gen](wire::Connection::CloseReason reason) {
                OnClosed(nChannel, gen, static_cast<int>(reason));
            };
            ch.connection = wire::Connection::Create(std::move(*socket), settings, std::move(handlers));
            ch.connection->Start();
            wire::Log(3, "session: channel %d: connected to %s:%u", nChannel, host.c_str(), port);
            // Called after ch.connection is set. A login requested from within the slot is posted,
            // runs after this handler and finds the connection in place.
            Deliver(nChannel, gen, [&] { m_pHandler->OnConnect(nChannel); });
        });
}

// Releases whatever the channel holds and does nothing on an idle one. It leaves the generation
// alone: Connect, Disconnect and Close have raised it before their posted work gets here.
void CQdConSession::CloseChannel(int nChannel) {
    Channel& channel = *m_channels[nChannel];
    if (channel.connecting) {
        asio::error_code ignored;
        channel.connecting->close(ignored);
        channel.connecting.reset();
    }
    if (channel.connection) {
        channel.connection->Close();
        channel.connection.reset();
    }
}

// Requests in m_pending survive a lost connection on purpose, since OnLoginReply decides whether
// they are sent again or dropped.
void CQdConSession::OnClosed(int nChannel, std::uint32_t gen, int reason) {
    Channel& channel = *m_channels[nChannel];
    // A late close from generation 3 must not release the connection that generation 4 has put in
    // its place.
    if (channel.gen == gen)
        channel.connection.reset();
    // A close asked for on this side is not a loss, so the handler gets no OnDisconnect for it.
    if (reason == static_cast<int>(wire::Connection::CloseReason::Closed))
        return;
    wire::Log(2, "session: channel %d lost (reason %d)", nChannel, reason);
    Deliver(nChannel, gen, [&] { m_pHandler->OnDisconnect(nChannel); });
}

void CQdConSession::Disconnect(int nChannel) {
    if (!ValidChannel(nChannel))
        return;
    {
        // Mutes the channel before the call returns; the socket itself is closed a little later on
        // the network thread.
        std::lock_guard<std::recursive_mutex> hold(m_deliverLock);
        ++m_generation[nChannel];
    }
    Post([this, nChannel] { CloseChannel(nChannel); });
}

void CQdConSession::Close() {
    {
        std::lock_guard<std::recursive_mutex> hold(m_deliverLock);
        // A second call, such as the destructor's after an explicit Close, ends here and does not
        // touch the thread again.
        if (m_closed)
            return;
        ++m_generation[0];
        ++m_generation[1];
        m_closed = true;
    }
    // Goes to asio directly because Post refuses work once m_closed is set. Resetting the work
    // guard lets run() return as soon as the remaining handlers are done.
    asio::post(m_io->context, [this] {
        CloseChannel(0);
        CloseChannel(1);
        DropPending("the session is closed");
        m_io->work.reset();
    });
    // A thread cannot join itself, so a Close made on the network thread takes this branch.
    if (std::this_thread::get_id() == m_thread.get_id()) {
        // Called from a slot: the thread ends once this slot returns and the queue drains.
        m_thread.detach();
        return;
    }
    // The queue drains (connections close, their handlers run muted), then the thread ends.
    m_thread.join();
}

// ---- sending --------------------------------------------------------------------------------------------------

template <class M> bool CQdConSession::SendOn(int nChannel, const M& msg, std::uint32_t seq) {
    // The encoded frame is shared and constant, the same form in which KeepOrder retains requests,
    // so both ways end in SendFrameOn.
    return SendFrameOn(nChannel, std::make_shared<const std::vector<std::uint8_t>>(wire::EncodeFrame(msg, seq)),
                       wire::Schema<M>::kName);
}

// Returns false when the channel is not open, and the frame is then not queued for later. Only
// order requests get another chance, because KeepOrder has stored them beforehand.
bool CQdConSession::SendFrameOn(int nChannel, std::shared_ptr<const std::vector<std::uint8_t>> frame,
                                const char* what) {
    Channel& channel = *m_channels[nChannel];
    if (!channel.connection || !channel.connection->IsOpen()) {
        wire::Log(2, "session: channel %d not connected: %s not sent", nChannel, what);
        return false;
    }
    return channel.connection->SendFrame(std::move(frame));
}

void CQdConSession::Login2(const ZEP4_USERLOGIN& login) {
    // Converted on the caller's thread, so the posted part does not refer to the caller's record.
    auto wireLogin = ToWire<wire::UserLogin>(static_cast<const wire::BasicUserLogin<SessionText>&>(login));
    // The store's login texts belong to the caller's (interface) thread, which reads them too: they are set here,
    // never on the network thread.
    if (CTradeDataBase* store = m_pTradeData) {
        store->SetLoginName(login.LoginName);
        store->SetIdentityText1(login.LoginName);
        store->SetLoginPassword(login.Password);
        store->SetIdentityText3(login.Phone);
    }
    Post([this, wireLogin = std::move(wireLogin)]() mutable {
        // The name is copied before the record is moved into the request below. m_strLoginName is
        // written only in posted work, here and in InitLoginInfo, which keeps it on the network
        // thread.
        m_strLoginName = wireLogin.LoginName;
        wire::Log(3, "session: login of %s (type %u)", m_strLoginName.c_str(), wireLogin.LoginType);
        // Both requests carry the same login record; the login type only picks the message it
        // travels in.
        if (wireLogin.LoginType == wire::kLoginTypePhone)
            SendOn(0, wire::PhoneLoginRequest{std::move(wireLogin)}, 0);
        else
            SendOn(0, wire::AccountLoginRequest{std::move(wireLogin)}, 0);
        wireLogin.Password.assign(wireLogin.Password.size(), '\0');
    });
}

void CQdConSession::LoginMsgSvr(int nOne, std::int64_t nWebLoginTime, const std::string& strSessionId,
                                const std::string& strLoginName, const std::string& strCompanyId,
                                const std::string& strEnvironment) {
    wire::MessageLoginRequest request;
    request.nOne = static_cast<std::uint32_t>(nOne);
    request.nWebLoginTime = nWebLoginTime;
    request.strSessionId = strSessionId;
    request.strLoginName = strLoginName;
    request.strCompanyId = strCompanyId;
    request.strEnvironment = strEnvironment;
    // The message login goes out on channel 1. Its answer does not pass through the trade-data
    // store but reaches the handler as OnLoginResult.
    Post([this, request = std::move(request)] { SendOn(1, request, 0); });
}

void CQdConSession::InitLoginInfo() {
    // Posted rather than cleared directly, so it takes its place in order with a Login2 called
    // before or after it.
    Post([this] { m_strLoginName.clear(); });
}

void CQdConSession::KeepLive(std::uint32_t nUserId, int nChannel) {
    if (ValidChannel(nChannel))
        Post([this, nUserId, nChannel] { SendOn(nChannel, wire::KeepAliveRequest{nUserId}, 0); });
}

void CQdConSession::Keepalive(int nChannel) {
    // The same request as KeepLive, with 0 in place of a user id.
    if (ValidChannel(nChannel))
        Post([this, nChannel] { SendOn(nChannel, wire::KeepAliveRequest{0}, 0); });
}

void CQdConSession::GetServerTime(int nZero) {
    Post([this, nZero] { SendOn(0, wire::ServerTimeRequest{static_cast<std::uint32_t>(nZero)}, 0); });
}

namespace {
// The paged list requests share one layout and differ in their code C. The owner is an account, a
// group or a symbol id, depending on the list asked for.
template <std::uint16_t C> wire::ListRequest<C> List(int nZero, std::uint32_t owner, std::uint32_t offset) {
    return wire::ListRequest<C>{static_cast<std::uint32_t>(nZero), owner, offset};
}
} // namespace

void CQdConSession::GetOrderList(int nZero, std::uint32_t nAccountId, std::uint32_t nOffset) {
    Post([=, this] { SendOn(0, List<wire::kCodeOrderList>(nZero, nAccountId, nOffset), 0); });
}

void CQdConSession::GetPositionList(int nZero, std::uint32_t nAccountId, std::uint32_t nOffset) {
    Post([=, this] { SendOn(0, List<wire::kCodePositionList>(nZero, nAccountId, nOffset), 0); });
}

void CQdConSession::GetDealTodayList(std::uint32_t nAccountId, std::uint32_t nOffset) {
    Post([=, this] { SendOn(0, wire::DealTodayListRequest{nAccountId, nOffset}, 0); });
}

void CQdConSession::GetGroupSymbolList(int nZero, std::uint32_t nGroupId, std::uint32_t nOffset) {
    Post([=, this] { SendOn(0, List<wire::kCodeGroupSymbolList>(nZero, nGroupId, nOffset), 0); });
}

void CQdConSession::GetGroupTradeTimeList(int nZero, std::uint32_t nGroupId, std::uint32_t nOffset) {
    Post([=, this] { SendOn(0, List<wire::kCodeGroupTradeTimeList>(nZero, nGroupId, nOffset), 0); });
}

void CQdConSession::GetMarginLevelList(int nZero, std::uint32_t nGroupId, std::uint32_t nOffset) {
    Post([=, this] { SendOn(0, List<wire::kCodeMarginLevelList>(nZero, nGroupId, nOffset), 0); });
}

void CQdConSession::GetMarginLevelBatchUpdateList(int nZero, std::uint32_t nSymbolId, std::uint32_t nOffset) {
    Post([=, this] { SendOn(0, List<wire::kCodeMarginLevelBatch>(nZero, nSymbolId, nOffset), 0); });
}

// ---- orders ---------------------------------------------------------------------------------------------------

void CQdConSession::KeepOrder(std::uint32_t seq, std::uint16_t code,
                              std::shared_ptr<const std::vector<std::uint8_t>> frame) {
    // Runs on the network thread. A repeated sequence number replaces the earlier request, which
    // can then no longer be sent again after a login.
    if (m_pending.count(seq))
        wire::Log(2, "session: client sequence %u used again while its first request is unanswered", seq);
    // Stored before sending, and with the result of the send ignored: an order placed while
    // channel 0 is down stays here and goes out after the next login of the same account. The
    // frame is copied here because the next line moves it.
    m_pending[seq] = PendingRequest{code, frame};
    SendFrameOn(0, std::move(frame), wire::MessageName(code, wire::Sender::Client));
}

// Encodes a close for the close type and an add for every other type. The order's seq goes into
// the frame and also serves as the key in m_pending, where the answer's message id has to find it.
CQdConSession::PendingRequest CQdConSession::OrderRequest(int nZero, const ZEP4_DATA_ORDER& order) {
    const std::uint32_t seq = order.seq;
    if (order.type == wire::kOrderTypeClose)
        return {wire::kCodeOrderClose, std::make_shared<const std::vector<std::uint8_t>>(wire::EncodeFrame(
                                           wire::OrderRequest<wire::kCodeOrderClose>{static_cast<std::uint32_t>(nZero),
                                                                                     ToWire<wire::DataOrder>(order)},
                                           seq))};
    return {wire::kCodeOrderAdd, std::make_shared<const std::vector<std::uint8_t>>(wire::EncodeFrame(
                                     wire::OrderRequest<wire::kCodeOrderAdd>{static_cast<std::uint32_t>(nZero),
                                                                             ToWire<wire::DataOrder>(order)},
                                     seq))};
}

void CQdConSession::PendOrder(int nZero, const ZEP4_DATA_ORDER& order) {
    // OrderRequest runs while the capture is built, on the caller's thread, so the order may be
    // changed or freed once PendOrder returns.
    Post([this, seq = order.seq, request = OrderRequest(nZero, order)] {
        KeepOrder(seq, request.wCode, request.frame);
    });
}

void CQdConSession::PendOrders(int nZero, const std::vector<ZEP4_DATA_ORDER>& orders) {
    std::vector<std::pair<std::uint32_t, PendingRequest>> requests;
    requests.reserve(orders.size());
    for (const ZEP4_DATA_ORDER& order : orders)
        requests.emplace_back(order.seq, OrderRequest(nZero, order));
    // The connection gathers the frames handed to it within one handler into one write.
    Post([this, requests = std::move(requests)] {
        for (const auto& [seq, request] : requests)
            KeepOrder(seq, request.wCode, request.frame);
    });
}

void CQdConSession::UpdateOrder(const ZEP4_DATA_ORDER& order) {
    const std::uint32_t seq = order.seq;
    // The whole changed order is sent, filed under the order's own seq like a new one.
    auto frame = std::make_shared<const std::vector<std::uint8_t>>(
        wire::EncodeFrame(wire::OrderChangeRequest{ToWire<wire::DataOrder>(order)}, seq));
    Post([this, seq, frame] { KeepOrder(seq, wire::kCodeOrderUpdate, frame); });
}

void CQdConSession::CancelOrder(std::uint32_t nOrderId, std::uint32_t nUserId, std::uint32_t nSeq,
                                std::uint32_t nExtra) {
    // The sequence is written in the message body and in the frame, and it is also the key in
    // m_pending, so the three must stay equal.
    auto frame = std::make_shared<const std::vector<std::uint8_t>>(
        wire::EncodeFrame(wire::CancelOrderRequest{nOrderId, nUserId, nSeq, nExtra}, nSeq));
    Post([this, nSeq, frame] { KeepOrder(nSeq, wire::kCodeOrderCancel, frame); });
}

void CQdConSession::UpdatePosition(const _st_Data2_Pos& position, std::uint32_t nSeq) {
    // The position record is converted together with nSeq, and the request waits in m_pending like
    // an order until it is answered.
    auto frame = std::make_shared<const std::vector<std::uint8_t>>(
        wire::EncodeFrame(wire::PositionChangeRequest{ToWire<wire::DataPos>(position), nSeq}, nSeq));
    Post([this, nSeq, frame] { KeepOrder(nSeq, wire::kCodePositionUpdate, frame); });
}

// Forgets the waiting requests so that no later login sends them. The handler gets no slot call
// for them; the log line is the only trace.
void CQdConSession::DropPending(const char* why) {
    if (m_pending.empty())
        return;
    wire::Log(2, "session: %zu unanswered order requests dropped: %s", m_pending.size(), why);
    m_pending.clear();
}

void CQdConSession::LogOut2(std::uint32_t nId, std::uint32_t nCompanyId) {
    Post([this, nId, nCompanyId] {
        // With the account set to 0 no login can match it in OnLoginReply, so an order filed
        // between this logout and the next login is dropped there instead of being sent.
        DropPending("logged out");
        m_nPendingAccount = 0;
        SendOn(0, wire::LogoutRequest{nId, nCompanyId}, 0);
    });
}

// ---- receiving ------------------------------------------------------------------------------------------------

void CQdConSession::OnLoginReply(std::uint32_t gen, wire::Frame& frame) {
    // Settles the waiting orders first and then reports the login. If account 501 loses its
    // connection with two orders unanswered, a successful reply for 501 sends both again, while
    // one for 502 drops them.
    const wire::LoginReply& reply = std::get<wire::LoginReplyMessage>(frame.body).record;
    auto info = std::make_unique<LoginUserInfo>();
    // A reply that cannot be converted ends here, before the pending requests, the remembered
    // account or the handler are touched.
    if (!session::ConvertRecord(reply, *info)) {
        wire::Log(2, "session: login reply refused: a text does not fit the terminal's fields");
        return;
    }
    // A failed login changes neither m_pending nor the account, so a later successful try can
    // still send the orders.
    if (reply.result == 0) {
        const std::uint32_t account = reply.account.m_nID;
        if (!m_pending.empty()) {
            if (account != 0 && account == m_nPendingAccount) {
                wire::Log(2, "session: sending %zu unanswered order requests again after the login of account %u",
                          m_pending.size(), account);
                // The stored frames go out byte for byte with their first sequence numbers, so the
                // answers still match the keys in m_pending.
                for (const auto& [seq, request] : m_pending)
                    SendFrameOn(0, request.frame, wire::MessageName(request.wCode, wire::Sender::Client));
            } else {
                DropPending("another account logged in");
            }
        }
        m_nPendingAccount = account;
    }
    wire::Log(3, "session: login reply (result %u, account %u)", reply.result, reply.account.m_nID);
    // The record is released only inside the slot call, where the handler takes it over. If
    // Deliver is muted, the unique_ptr still frees it.
    Deliver(0, gen, [&] { m_pHandler->OnLoginUserInfo(0, 0, info.release()); });
}

// Sorts a received frame: keep-alive, message and login frames go straight to the handler, the
// rest becomes a command for the trade-data store.
void CQdConSession::OnFrame(int nChannel, std::uint32_t gen, wire::Frame& frame) {
    if (gen != m_generation[nChannel])
        return;
    switch (frame.wCode) {
    case wire::kCodeKeepAliveAnswer:
        Deliver(nChannel, gen, [&] { m_pHandler->OnKeepAlive(nChannel); });
        return;
    case wire::kCodeMessageLoginAnswer: {
        const std::uint8_t result = std::get<wire::MessageLoginAnswer>(frame.body).cResult;
        Deliver(nChannel, gen, [&] { m_pHandler->OnLoginResult(nChannel, result); });
        return;
    }
    case wire::kCodeMessagePush: {
        const auto& push = std::get<wire::MessagePush>(frame.body);
        // One byte more than the text, so the terminating zero is copied too: 5 bytes of text take
        // 6. The handler receives an array made with new[].
        auto text = std::make_unique<char[]>(push.strJson.size() + 1);
        std::memcpy(text.get(), push.strJson.c_str(), push.strJson.size() + 1);
        Deliver(nChannel, gen, [&] { m_pHandler->OnMessagePush(static_cast<int>(push.nKind), text.release()); });
        return;
    }
    case wire::kCodeLoginReply:
        if (nChannel == 0)
            OnLoginReply(gen, frame);
        return;
    default:
        break;
    }
    if (nChannel != 0) {
        wire::Log(3, "session: channel 1: command 0x%04X ignored", frame.wCode);
        return;
    }
    // The answer's id and the server time are read before MakeCommand, which is given the frame by
    // move.
    std::int64_t serverTime = 0;
    if (frame.wCode == wire::kCodeSimpleResponse) {
        const auto& answer = std::get<wire::SimpleResponse>(frame.body);
        // Any answer settles the request, whatever its result, so a refused order is not sent
        // again after a login either.
        if (IsOrderAnswer(answer.wAnsweredCode))
            m_pending.erase(answer.nMessageId);
    } else if (frame.wCode == wire::kCodeTradeServerTime) {
        serverTime = std::get<wire::ServerTimeAnswer>(frame.body).nTime;
    }
    std::unique_ptr<zep4::CCmdBase> command = zep4::MakeCommand(std::move(frame));
    if (!command)
        return;
    Deliver(nChannel, gen, [&] {
        // The store is looked up at delivery time. Without one the command is freed by its
        // unique_ptr and OnCommandsQueued is not called.
        CTradeDataBase* store = m_pTradeData;
        if (!store) {
            wire::Log(2, "session: command 0x%04X dropped: no trade-data store", command->GetCode());
            return;
        }
        // Set before the command is queued, so whoever takes the command out finds the new time
        // already in the store.
        if (command->GetCode() == wire::kCodeTradeServerTime)
            store->SetServerTime(serverTime);
        // Ownership passes to the store, and the handler is told only after the command is in the
        // queue.
        store->PushCommand(command.release());
        m_pHandler->OnCommandsQueued();
    });
}

// ---- CCommTools -----------------------------------------------------------------------------------------------

void CCommTools::ZeroStruct(ZEP4_DATA_ORDER* pOrder) {
    // Assigns a freshly initialised record, so every field returns to its initial value; a null
    // pointer is ignored.
    if (pOrder)
        *pOrder = ZEP4_DATA_ORDER{};
}

void CCommTools::CopyStruct(ZEP4_CHICANG_INDENT* pRow, const _st_Data2_Pos* pPosition) {
    // With either pointer null the row is left as it was. Otherwise only the fields below are
    // written and the row's other fields keep their values.
    if (!pRow || !pPosition)
        return;
    // The row holds the position id as text, so 42 becomes "42".
    pRow->strPosId.Format(u"%d", pPosition->posid);
    pRow->symbol.Set(CStringToAnsi(pPosition->symbol));
    pRow->volume = pPosition->volume;
    pRow->commission = pPosition->commission;
    pRow->opentime = pPosition->time;
    pRow->openprice = pPosition->price;
    pRow->swap = pPosition->swap;
    pRow->dir = pPosition->dr;
    pRow->stoploss = pPosition->stoploss;
    pRow->takeprofit = pPosition->takeprofit;
}
