/*
 * Keeps a server's listening ports accepting and bounds the connections it holds. ListeningSockets
 * starts an accept on each socket and starts it again after a failure or a refusal period, with
 * its timers on one strand in place of a lock. ConnectionCaps puts a connection in the waiting
 * list at Admit and moves it to the sessions at LoggedIn; eviction, the deadline or the release of
 * the last Slot takes it out. One mutex in the shared State guards both lists and the counters,
 * and close callbacks run only after it is released.
 */
#include "ListeningSockets.h"

#include <algorithm>

#include <asio/post.hpp>

bool Listen(asio::io_context& io, const asio::ip::tcp::endpoint& endpoint, asio::ip::tcp::acceptor& out,
            std::string& error) {
    // Works on a local acceptor, so out is replaced only when every step succeeded. Each step is
    // skipped after a failure, which leaves the first error in ec.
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
    // Saved while the sockets are open: a closed acceptor can no longer tell its port, and
    // ListenAgainWhereClosed needs it.
    for (auto& a : m_acceptors)
        m_endpoints.push_back(a.local_endpoint());
    m_accept = std::move(accept);
    // The timer was built on the strand, so its executor is the strand.
    asio::post(m_refuseTimer.get_executor(), [this] {
        for (size_t i = 0; i < m_acceptors.size(); ++i)
            m_accept(i);
    });
}

void ListeningSockets::Refuse(const std::string& env, std::int64_t refuseMs) {
    if (refuseMs <= 0)
        return;
    std::error_code ignored;
    // Index 0 answers to "demo"; any other non-empty env picks the remaining sockets.
    for (size_t i = 0; i < m_acceptors.size(); ++i)
        if (env.empty() || (env == "demo") == (i == 0))
            m_acceptors[i].close(ignored);
    // Setting the expiry cancels a wait still pending, so the latest call decides for all closed
    // sockets: demo refused for 5000 ms and, one second later, real for 1000 ms both listen again
    // two seconds after the first call.
    m_refuseTimer.expires_after(std::chrono::milliseconds(refuseMs));
    m_refuseTimer.async_wait([this](const std::error_code& ec) {
        if (!ec && !m_closed)
            ListenAgainWhereClosed();
    });
}

void ListeningSockets::Close() {
    // Cancelling cannot recall a handler already queued with success; the timer handlers check
    // this flag for that case.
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
    // A timer for each failure leaves m_refuseTimer to Refuse and lets two sockets pause at once.
    // The handler's copy of the pointer keeps the timer alive until it has run.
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
            // No timer is set for another try; the socket stays closed until a later Refuse period
            // ends and this loop meets it again.
            continue;
        }
        m_accept(i);
    }
    m_log.Printf(3, "%s: accepting connections again", m_component);
}

// Held by shared_ptr from each Place, so a Slot may outlive its ConnectionCaps. The lists hold
// plain pointers, which stay valid because ~Place takes its own entry out.
struct ConnectionCaps::State {
    State(int maxWaiting, int maxSessions, int maxShared, bool newestWins)
        : maxWaiting(maxWaiting), maxSessions(maxSessions), maxShared(maxShared), newestWins(newestWins) {}
    const int maxWaiting, maxSessions, maxShared;
    const bool newestWins;
    std::mutex lock;
    int sessions = 0, shared = 0;
    std::list<Place*> waiting;  // oldest first
    std::list<Place*> loggedIn; // oldest first
};

// Waiting and LoggingIn places are in the waiting list, Session places in loggedIn, and Gone
// places in neither, where the iterator must not be used.
struct ConnectionCaps::Place {
    enum class Kind { Waiting, LoggingIn, Session, Gone };
    Place(std::shared_ptr<State> state, std::function<void()> close)
        : state(std::move(state)), close(std::move(close)) {}
    ~Place() {
        // A stopping server waits for every timer: the deadline of a connection gone goes with it.
        if (deadline)
            deadline->cancel();
        // The mutex is not recursive, so the last Slot must not be released by code that holds it.
        std::lock_guard<std::mutex> hold(state->lock);
        Leave();
    }
    // Under state->lock: out of the caps for good; the caller closes the connection.
    void Leave() {
        if (kind == Kind::Session) {
            --state->sessions;
            if (shared)
                --state->shared;
            state->loggedIn.erase(at);
        } else if (kind != Kind::Gone) {
            state->waiting.erase(at);
        }
        kind = Kind::Gone;
    }

    const std::shared_ptr<State> state;
    const std::function<void()> close;
    Kind kind = Kind::Waiting;      // under state->lock
    bool shared = false;            // under state->lock: a session of the shared account
    std::list<Place*>::iterator at; // under state->lock: in waiting, or in loggedIn once a session
    std::shared_ptr<asio::steady_timer> deadline;
};

ConnectionCaps::ConnectionCaps(int maxWaiting, int maxSessions, int maxShared, bool newestWins)
    : m_state(std::make_shared<State>(maxWaiting, maxSessions, maxShared > 0 ? maxShared : maxSessions,
                                      newestWins)) {}

ConnectionCaps::Slot ConnectionCaps::Admit(const asio::any_io_executor& timers, std::function<void()> close) {
    // Declared before the lock, so on the early return the lock is released first and ~Place can
    // take it.
    auto place = std::make_shared<Place>(m_state, std::move(close));
    std::function<void()> closeEvicted;
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        // With maxWaiting 200, the 201st connection evicts the oldest one still in Waiting,
        // passing over those in LoggingIn, and the list stays at 200.
        if (static_cast<int>(m_state->waiting.size()) >= m_state->maxWaiting) {
            const auto oldest = std::find_if(m_state->waiting.begin(), m_state->waiting.end(),
                                             [](const Place* p) { return p->kind == Place::Kind::Waiting; });
            if (oldest == m_state->waiting.end()) {
                // In no list yet: Gone keeps Leave from erasing through an iterator never set.
                place->kind = Place::Kind::Gone;
                return nullptr;
            }
            // Copied under the lock, because the evicted place may be destroyed as soon as the
            // lock is free.
            closeEvicted = (*oldest)->close;
            (*oldest)->Leave();
        }
        place->at = m_state->waiting.insert(m_state->waiting.end(), place.get());
    }
    if (closeEvicted)
        closeEvicted();
    auto deadline = std::make_shared<asio::steady_timer>(timers, kLoginDeadline);
    place->deadline = deadline;
    // The weak pointer keeps a pending deadline from holding the place for the connection's sake;
    // the captured timer lives until its handler has run.
    deadline->async_wait([deadline, weak = std::weak_ptr<Place>(place)](const std::error_code& ec) {
        const Slot place = weak.lock();
        if (ec || !place)
            return;
        {
            // Logged in or not, a connection not a session by its deadline goes: a login still being checked
            // then is answered to nobody, and its check is skipped.
            std::lock_guard<std::mutex> hold(place->state->lock);
            if (place->kind != Place::Kind::Waiting && place->kind != Place::Kind::LoggingIn)
                return;
            place->Leave();
        }
        place->close();
    });
    return place;
}

void ConnectionCaps::LoggingIn(const Slot& slot, bool loggingIn) {
    std::lock_guard<std::mutex> hold(m_state->lock);
    // A late call must neither revive a place already Gone nor turn a Session back.
    if (slot->kind == Place::Kind::Waiting || slot->kind == Place::Kind::LoggingIn)
        slot->kind = loggingIn ? Place::Kind::LoggingIn : Place::Kind::Waiting;
}

bool ConnectionCaps::LoggedIn(const Slot& slot, bool shared) {
    std::function<void()> closeEvicted;
    {
        std::lock_guard<std::mutex> hold(m_state->lock);
        // A repeated login is not counted twice.
        if (slot->kind == Place::Kind::Session)
            return true;
        if (slot->kind == Place::Kind::Gone)
            return false;
        State& st = *m_state;
        // With maxShared 2, maxSessions 5 and newestWins, a third shared login ends the oldest
        // shared session even when an ordinary one is older; shared stays at 2.
        const bool sharedFull = shared && st.shared >= st.maxShared;
        if (sharedFull || st.sessions >= st.maxSessions) {
            if (!st.newestWins)
                return false;
            // The oldest session (of the shared account, when its share is what is full) gives its place up.
            const auto oldest = std::find_if(st.loggedIn.begin(), st.loggedIn.end(),
                                             [&](const Place* p) { return !sharedFull || p->shared; });
            if (oldest == st.loggedIn.end())
                return false;
            closeEvicted = (*oldest)->close;
            (*oldest)->Leave();
        }
        // Takes the slot out of waiting and marks it Gone, so kind and at must be set after it.
        slot->Leave();
        slot->kind = Place::Kind::Session;
        slot->shared = shared;
        slot->at = st.loggedIn.insert(st.loggedIn.end(), slot.get());
        // If the deadline's handler is already queued, it finds Session and returns.
        slot->deadline->cancel();
        ++st.sessions;
        if (shared)
            ++st.shared;
    }
    if (closeEvicted)
        closeEvicted();
    return true;
}

int ConnectionCaps::Open() const {
    std::lock_guard<std::mutex> hold(m_state->lock);
    return m_state->sessions + static_cast<int>(m_state->waiting.size());
}

void ConnectionCaps::Refuse(asio::ip::tcp::socket& socket, ServerLog& log, const char* server) {
    // Tests the count before this refusal, so the 1st, 101st and 201st are logged. Open takes the
    // state's lock, which must not be held here.
    if (m_refusals++ % 100 == 0)
        log.Printf(2,
                   "%s: connection refused: %d open, every one of the %d places of connections not logged in "
                   "taken by a login in progress (%d refused so far)",
                   server, Open(), m_state->maxWaiting, m_refusals);
    std::error_code ignored;
    socket.close(ignored);
}

wire::ConnectionSettings AcceptedSessionSettings(size_t which, int silenceSeconds) {
    wire::ConnectionSettings settings;
    settings.bClient = false;
    settings.cSide = wire::kSideSession;
    // The value runs opposite to the index: socket 0 gets 1, socket 1 gets 0.
    settings.cEnvironment = which == 0 ? 1 : 0;
    settings.silenceTimeout = std::chrono::seconds(silenceSeconds);
    settings.maxReceivedFrame = kMaxSessionRequest;
    settings.frameTimeout = kSessionFrameTimeout;
    return settings;
}
