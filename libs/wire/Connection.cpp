/*
 * Runs one framed connection on an Asio strand: hello exchange, reading, writing, time-outs and
 * closing. Senders on other threads leave frames in a locked inbox, TakeInbox moves them to the
 * strand's own queue, and WriteMore sends them in batches once our hello is queued. ReadMore fills
 * a buffer, ParseFrames cuts it into frames and HandleFrame passes them to the handlers, then the
 * next read starts. The pending operations hold a shared pointer to the connection, which keeps it
 * alive until they finish. Each failure ends in Shut, which takes effect once.
 */
#include "wire/Connection.h"

#include <algorithm>

#include "wire/WireLog.h"

namespace wire {

namespace {

// The least free room ReadMore provides for each read.
constexpr std::size_t kReadChunk = 64 * 1024;

// Read once at construction, since a closed socket can no longer tell its peer. The error_code
// overload keeps a peer that has already gone from throwing.
std::string PeerOf(const asio::ip::tcp::socket& socket) {
    asio::error_code ec;
    const auto endpoint = socket.remote_endpoint(ec);
    if (ec)
        return "unknown peer";
    return endpoint.address().to_string() + ":" + std::to_string(endpoint.port());
}

} // namespace

std::shared_ptr<Connection> Connection::Create(asio::ip::tcp::socket socket, const ConnectionSettings& settings,
                                               Handlers handlers) {
    // The constructor is private, so std::make_shared could not reach it.
    return std::shared_ptr<Connection>(new Connection(std::move(socket), settings, std::move(handlers)));
}

// The initialisers depend on the declaration order in the class: the socket is moved in first,
// then the strand takes its executor, the timers take the strand, and the peer is read from the
// member, not from the emptied parameter.
Connection::Connection(asio::ip::tcp::socket socket, const ConnectionSettings& settings, Handlers handlers)
    : m_socket(std::move(socket)), m_strand(asio::make_strand(m_socket.get_executor())), m_helloTimer(m_strand),
      m_tickTimer(m_strand), m_settings(settings), m_handlers(std::move(handlers)), m_peer(PeerOf(m_socket)) {
    asio::error_code ec;
    m_socket.set_option(asio::ip::tcp::no_delay(true), ec);
}

Connection::~Connection() = default;

void Connection::Start() {
    // Posted because the state below belongs to the strand. A Close that ran first leaves nothing
    // to start.
    asio::post(m_strand, [self = shared_from_this()] {
        if (self->m_closed)
            return;
        self->m_lastReceived = self->m_lastSent = Clock::now();
        if (self->m_settings.bClient) {
            HelloMessage hello;
            hello.cSide = self->m_settings.cSide;
            hello.cEnvironment = self->m_settings.cEnvironment;
            hello.nInstance = self->m_settings.nInstance;
            self->QueueHello(hello);
        }
        self->m_helloTimer.expires_after(self->m_settings.helloTimeout);
        // Cancelling gives an error code, but a timer that has already expired may have its
        // handler waiting; the m_helloDone test covers that case.
        self->m_helloTimer.async_wait([self](const asio::error_code& ec) {
            if (!ec && !self->m_helloDone)
                self->Shut(CloseReason::HelloTimeout);
        });
        self->ArmTick();
        self->ReadMore();
    });
}

bool Connection::SendFrame(std::shared_ptr<const std::vector<std::uint8_t>> frame) {
    if (m_closed)
        return false;
    const std::size_t size = frame->size();
    // Adding first and testing the sum lets concurrent senders each count the others' bytes. With
    // the default limit of 8388608, 8388600 bytes queued and a frame of 20 give 8388620: the 20
    // are taken back and the connection is dropped.
    const std::size_t queued = m_queuedBytes.fetch_add(size) + size;
    if (queued > m_settings.maxQueuedBytes) {
        m_queuedBytes.fetch_sub(size);
        // The caller may be on any thread, and Shut must run on the strand, so the caller gets
        // false before the close happens.
        asio::post(m_strand, [self = shared_from_this(), queued] {
            if (self->m_closed)
                return;
            Log(2, "wire: dropping connection to %s: send queue over %zu bytes (%zu)", self->m_peer.c_str(),
                self->m_settings.maxQueuedBytes, queued);
            self->Shut(CloseReason::QueueFull);
        });
        return false;
    }
    // Frames sent in a burst (the messages of one order) share one hand-over to the strand: one wake-up, not one
    // per frame.
    {
        std::lock_guard<std::mutex> hold(m_inboxLock);
        m_inbox.push_back(std::move(frame));
        // A TakeInbox already on its way will find this frame, because it empties the inbox under
        // the same lock.
        if (m_inboxPosted)
            return true;
        m_inboxPosted = true;
    }
    asio::post(m_strand, [self = shared_from_this()] { self->TakeInbox(); });
    return true;
}

void Connection::TakeInbox() {
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> frames;
    {
        std::lock_guard<std::mutex> hold(m_inboxLock);
        // The swap and the flag must change under one lock: a frame added afterwards sees false
        // and posts its own TakeInbox, so none is left stranded. Swapping also keeps senders from
        // waiting while the frames are moved.
        frames.swap(m_inbox);
        m_inboxPosted = false;
    }
    for (auto& frame : frames) {
        if (m_closed)
            m_queuedBytes.fetch_sub(frame->size());
        else
            m_out.push_back(std::move(frame));
    }
    // With a write in progress, its completion handler picks up the new frames. Starting a second
    // one here could mix the bytes of two frames.
    if (!m_closed && m_writing == 0)
        WriteMore();
}

void Connection::QueueHello(const HelloMessage& hello) {
    auto frame = std::make_shared<const std::vector<std::uint8_t>>(EncodeFrame(hello, 0));
    // Counted without testing the limit, so that the completed write can subtract the hello like
    // other frames.
    m_queuedBytes.fetch_add(frame->size());
    m_out.push_front(std::move(frame)); // nothing was written before it (WriteMore waits for the hello)
    m_helloQueued = true;
    // No write can be in progress yet, since m_helloQueued was false until now.
    WriteMore();
}

void Connection::Close() {
    // Posted even when called on the strand, so a handler that calls Close has returned before
    // Shut releases the handlers.
    asio::post(m_strand, [self = shared_from_this()] { self->Shut(CloseReason::Closed); });
}

void Connection::WriteMore() {
    if (m_out.empty() || m_closed || !m_helloQueued)
        return;
    // Gather what is queued into one write (bounded, so one write never holds the strand for long).
    std::vector<asio::const_buffer> buffers;
    // With 100 frames queued, one write takes 64 and its completion starts another for the
    // remaining 36.
    const std::size_t n = std::min<std::size_t>(m_out.size(), 64);
    buffers.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        buffers.emplace_back(asio::buffer(*m_out[i]));
    // The frames stay in m_out until the write ends, because the buffers point into them.
    // Meanwhile new frames may be added at the back alone.
    m_writing = n;
    m_lastSent = Clock::now();
    asio::async_write(
        m_socket, buffers,
        asio::bind_executor(m_strand, [self = shared_from_this()](const asio::error_code& ec, std::size_t written) {
            self->m_queuedBytes.fetch_sub(written);
            for (std::size_t i = 0; i < self->m_writing && !self->m_out.empty(); ++i)
                self->m_out.pop_front();
            self->m_writing = 0;
            if (ec) {
                if (!self->m_closed)
                    self->Shut(CloseReason::IoError);
                return;
            }
            self->WriteMore();
        }));
}

void Connection::ReadMore() {
    if (m_closed)
        return;
    // Keep room for one chunk after the unparsed bytes; move them to the front first.
    if (m_inStart > 0) {
        // The ranges may overlap; a forward copy is right because the target lies before the
        // source.
        std::copy(m_in.begin() + static_cast<std::ptrdiff_t>(m_inStart),
                  m_in.begin() + static_cast<std::ptrdiff_t>(m_inEnd), m_in.begin());
        m_inEnd -= m_inStart;
        m_inStart = 0;
    }
    // With 1000 unparsed bytes the buffer grows to 66536, which leaves 65536 for the read.
    if (m_in.size() < m_inEnd + kReadChunk)
        m_in.resize(m_inEnd + kReadChunk);
    else if (m_in.size() > 4 * kReadChunk && m_inEnd < kReadChunk) {
        // A large frame has gone: give its buffer back.
        m_in.resize(m_inEnd + kReadChunk);
        m_in.shrink_to_fit();
    }
    // One read is pending at a time, and the buffer is resized nowhere but above, so its address
    // holds until the handler runs.
    m_socket.async_read_some(
        asio::buffer(m_in.data() + m_inEnd, m_in.size() - m_inEnd),
        asio::bind_executor(m_strand, [self = shared_from_this()](const asio::error_code& ec, std::size_t n) {
            if (self->m_closed)
                return;
            if (ec) {
                self->Shut(ec == asio::error::eof || ec == asio::error::connection_reset ? CloseReason::PeerClosed
                                                                                         : CloseReason::IoError);
                return;
            }
            // ReadMore moved the unparsed bytes to the front: m_inStart is 0 here.
            const bool partialBefore = self->m_inEnd > 0;
            self->m_inEnd += n;
            // Any bytes count as a sign of life, even part of a frame; the frame time-out is what
            // limits a slow one.
            self->m_lastReceived = Clock::now();
            // This moves m_inStart past the frames taken. If 50 bytes were held, 30 arrive and the
            // first frame is 60 long, m_inStart is 60 and m_inEnd 80: the 20 left over belong to a
            // new frame, so its time starts now.
            self->ParseFrames();
            // A frame left incomplete began now unless it is the one that was incomplete before this read.
            if (self->m_inEnd > self->m_inStart && (!partialBefore || self->m_inStart > 0))
                self->m_frameBegun = self->m_lastReceived;
            self->ReadMore();
        }));
}

void Connection::ParseFrames() {
    Frame frame;
    // FrameSize reads 4 bytes, so fewer must wait for the next read.
    while (!m_closed && m_inEnd - m_inStart >= 4) {
        const std::uint8_t* p = m_in.data() + m_inStart;
        Verdict verdict = Verdict::Ok;
        const std::size_t size = FrameSize(p, verdict);
        // Judged from the length field alone, before waiting for the rest, so an oversized frame
        // is never collected.
        if (verdict == Verdict::Ok && size > m_settings.maxReceivedFrame) {
            Log(2, "wire: closing connection to %s: frame of %zu bytes over the cap of %zu", m_peer.c_str(), size,
                m_settings.maxReceivedFrame);
            Shut(CloseReason::Malformed);
            return;
        }
        if (verdict == Verdict::Ok && m_inEnd - m_inStart < size)
            return; // the buffer grows by one read at a time, as the rest arrives
        // The peer has the opposite role, which selects request or answer for codes used both
        // ways.
        if (verdict == Verdict::Ok)
            verdict = DecodeFrame(p, size, frame, m_settings.bClient ? Sender::Server : Sender::Client);
        if (verdict != Verdict::Ok) {
            std::uint16_t code = 0;
            // A bad length can show before the code has arrived; the log then gives code 0.
            if (m_inEnd - m_inStart >= 6)
                std::memcpy(&code, p + 4, 2);
            Log(2, "wire: closing connection to %s: malformed frame (%s, code 0x%04X)", m_peer.c_str(),
                VerdictText(verdict), code);
            Shut(CloseReason::Malformed);
            return;
        }
        m_inStart += size;
        if (!HandleFrame(frame))
            return;
    }
}

bool Connection::HandleFrame(Frame& frame) {
    if (!m_helloDone) {
        const auto* hello = std::get_if<HelloMessage>(&frame.body);
        if (!hello) {
            Log(2, "wire: closing connection to %s: malformed frame (code 0x%04X before the hello)", m_peer.c_str(),
                frame.wCode);
            Shut(CloseReason::Malformed);
            return false;
        }
        // The version is tested first, so onHello is not asked about a peer of another version.
        if (hello->wVersion != kProtocolVersion || (m_handlers.onHello && !m_handlers.onHello(*hello))) {
            Log(2, "wire: closing connection to %s: hello refused (version %u, side %u, environment %u)",
                m_peer.c_str(), hello->wVersion, hello->cSide, hello->cEnvironment);
            Shut(CloseReason::HelloRefused);
            return false;
        }
        m_peerHello = *hello;
        m_helloDone = true;
        m_helloTimer.cancel();
        // The server's answer repeats the accepted hello and also releases frames queued before
        // it.
        if (!m_settings.bClient)
            QueueHello(*hello);
        return !m_closed;
    }
    // Their arrival was already noted in m_lastReceived. A repeated hello is ignored, not refused.
    if (frame.wCode == kCodeHeartbeat || frame.wCode == kCodeHello)
        return true;
    if (m_handlers.onFrame)
        m_handlers.onFrame(frame);
    return !m_closed;
}

// Checks several times within the shortest time-out, so a close comes at most about one period
// late. The default settings give 1000 ms; a frame time-out of 400 ms gives 100, and one of 12 ms
// gives 3, raised to the floor of 5.
std::chrono::milliseconds Connection::TickPeriod() const {
    std::chrono::milliseconds period{1000};
    if (m_settings.heartbeatInterval.count() > 0)
        period = std::min(period, m_settings.heartbeatInterval / 2);
    if (m_settings.silenceTimeout.count() > 0)
        period = std::min(period, m_settings.silenceTimeout / 4);
    if (m_settings.frameTimeout.count() > 0)
        period = std::min(period, m_settings.frameTimeout / 4);
    return std::max(period, std::chrono::milliseconds{5});
}

void Connection::ArmTick() {
    if (m_settings.heartbeatInterval.count() <= 0 && m_settings.silenceTimeout.count() <= 0 &&
        m_settings.frameTimeout.count() <= 0)
        return;
    m_tickTimer.expires_after(TickPeriod());
    // The timer fires once, so the handler arms it again at its end; returning early stops the
    // ticking for good.
    m_tickTimer.async_wait([self = shared_from_this()](const asio::error_code& ec) {
        if (ec || self->m_closed)
            return;
        const auto now = Clock::now();
        if (self->m_settings.silenceTimeout.count() > 0 &&
            now - self->m_lastReceived >= self->m_settings.silenceTimeout) {
            Log(2, "wire: closing connection to %s: nothing received for %lld ms", self->m_peer.c_str(),
                static_cast<long long>(self->m_settings.silenceTimeout.count()));
            self->Shut(CloseReason::Silent);
            return;
        }
        // m_frameBegun has a meaning only while unparsed bytes remain, hence the test before it.
        if (self->m_settings.frameTimeout.count() > 0 && self->m_inEnd > self->m_inStart &&
            now - self->m_frameBegun >= self->m_settings.frameTimeout) {
            Log(2, "wire: closing connection to %s: a frame took longer than %lld ms to arrive (%zu bytes so far)",
                self->m_peer.c_str(), static_cast<long long>(self->m_settings.frameTimeout.count()),
                self->m_inEnd - self->m_inStart);
            self->Shut(CloseReason::SlowFrame);
            return;
        }
        if (self->m_helloDone && self->m_settings.heartbeatInterval.count() > 0 &&
            now - self->m_lastSent >= self->m_settings.heartbeatInterval) {
            // Set now because the heartbeat is only queued here; a later tick then does not add
            // another before a full interval has passed.
            self->m_lastSent = now;
            self->Send(HeartbeatMessage{}, 0);
        }
        self->ArmTick();
    });
}

void Connection::Shut(CloseReason reason) {
    // The exchange lets the first reason win; later calls return, so onClose runs once.
    if (m_closed.exchange(true))
        return;
    asio::error_code ec;
    m_helloTimer.cancel();
    m_tickTimer.cancel();
    m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    m_socket.close(ec); // a write in progress ends with an error; its frames stay queued until then
    // Taken out before the handlers are cleared, so it can still run. Clearing them drops whatever
    // they captured, which may include a pointer back to this connection.
    auto onClose = std::move(m_handlers.onClose);
    m_handlers = Handlers{};
    if (onClose)
        onClose(reason);
}

} // namespace wire
