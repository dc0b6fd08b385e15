#include "ListeningSockets.h"

#include <asio/post.hpp>

bool Listen(asio::io_context& io, const asio::ip::tcp::endpoint& endpoint, asio::ip::tcp::acceptor& out,
            std::string& error) {
    asio::ip::tcp::acceptor a(io);
    std::error_code ec;
    a.open(endpoint.protocol(), ec);
    if (!ec)
        a.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        a.bind(endpoint, ec);
    if (!ec)
        a.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    out = std::move(a);
    return true;
}

ListeningSockets::ListeningSockets(asio::io_context& io, const Strand& strand, ServerLog& log, const char* component)
    : m_io(io), m_log(log), m_component(component), m_refuseTimer(strand) {}

void ListeningSockets::Start(std::vector<asio::ip::tcp::acceptor> acceptors, std::function<void(size_t)> accept) {
    m_acceptors = std::move(acceptors);
    for (auto& a : m_acceptors)
        m_endpoints.push_back(a.local_endpoint());
    m_accept = std::move(accept);
    asio::post(m_refuseTimer.get_executor(), [this] {
        for (size_t i = 0; i < m_acceptors.size(); ++i)
            m_accept(i);
    });
}

void ListeningSockets::Refuse(const std::string& env, std::int64_t refuseMs) {
    if (refuseMs <= 0)
        return;
    std::error_code ignored;
    for (size_t i = 0; i < m_acceptors.size(); ++i)
        if (env.empty() || (env == "demo") == (i == 0))
            m_acceptors[i].close(ignored);
    m_refuseTimer.expires_after(std::chrono::milliseconds(refuseMs));
    m_refuseTimer.async_wait([this](const std::error_code& ec) {
        if (!ec && !m_closed)
            ListenAgainWhereClosed();
    });
}

void ListeningSockets::Close() {
    m_closed = true;
    std::error_code ignored;
    for (auto& a : m_acceptors)
        a.close(ignored);
    m_refuseTimer.cancel();
}

void ListeningSockets::AcceptFailed(size_t which, const std::error_code& ec) {
    if (m_closed || ec == asio::error::operation_aborted || !m_acceptors[which].is_open())
        return; // closed on purpose: Refuse listens again by itself
    constexpr auto kPause = std::chrono::milliseconds(200);
    // A descriptor shortage repeats every pause: the first failures are logged, then one line in fifty.
    if (m_failuresLogged < 5 || m_failuresLogged % 50 == 0)
        m_log.Printf(1, "%s: accepting on port %u failed (%s); trying again in %lld ms", m_component,
                     m_endpoints[which].port(), ec.message().c_str(), static_cast<long long>(kPause.count()));
    ++m_failuresLogged;
    auto timer = std::make_shared<asio::steady_timer>(m_refuseTimer.get_executor(), kPause);
    timer->async_wait([this, timer, which](const std::error_code& waited) {
        if (!waited && !m_closed && m_acceptors[which].is_open())
            m_accept(which);
    });
}

void ListeningSockets::ListenAgainWhereClosed() {
    for (size_t i = 0; i < m_endpoints.size() && i < m_acceptors.size(); ++i) {
        if (m_acceptors[i].is_open())
            continue;
        std::string error;
        if (!Listen(m_io, m_endpoints[i], m_acceptors[i], error)) {
            m_log.Printf(1, "%s: cannot listen again on port %u: %s", m_component, m_endpoints[i].port(),
                         error.c_str());
            continue;
        }
        m_accept(i);
    }
    m_log.Printf(3, "%s: accepting connections again", m_component);
}

ConnectionCaps::Slot ConnectionCaps::Admit(const asio::ip::tcp::socket& socket) {
    std::error_code ec;
    const auto endpoint = socket.remote_endpoint(ec);
    const std::string peer = ec ? std::string("unknown") : endpoint.address().to_string();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        int& fromPeer = m_perPeer[peer];
        if (m_total >= m_maxTotal || fromPeer >= m_maxPerPeer) {
            if (fromPeer == 0)
                m_perPeer.erase(peer);
            return nullptr;
        }
        ++m_total;
        ++fromPeer;
    }
    std::weak_ptr<bool> alive = m_alive;
    return Slot(new char, [this, alive, peer](void* p) {
        delete static_cast<char*>(p);
        if (alive.lock())
            Release(peer);
    });
}

int ConnectionCaps::Open() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_total;
}

void ConnectionCaps::Refuse(asio::ip::tcp::socket& socket, ServerLog& log, const char* server) {
    if (m_refusals++ % 100 == 0)
        log.Printf(2, "%s: connection refused: %d open, at most %d in all and %d from one address (%d refused so far)",
                   server, Open(), m_maxTotal, m_maxPerPeer, m_refusals);
    std::error_code ignored;
    socket.close(ignored);
}

void ConnectionCaps::Release(const std::string& peer) {
    std::lock_guard<std::mutex> hold(m_lock);
    --m_total;
    if (--m_perPeer[peer] <= 0)
        m_perPeer.erase(peer);
}

wire::ConnectionSettings AcceptedSessionSettings(size_t which, int silenceSeconds) {
    wire::ConnectionSettings settings;
    settings.bClient = false;
    settings.cSide = wire::kSideSession;
    settings.cEnvironment = which == 0 ? 1 : 0;
    settings.silenceTimeout = std::chrono::seconds(silenceSeconds);
    settings.maxReceivedFrame = kMaxSessionRequest;
    settings.frameTimeout = kSessionFrameTimeout;
    return settings;
}
