#pragma once

// One framed connection over TCP (standalone Asio), used by both feed interfaces and by the server: the hello
// exchange, the read loop with the frame cap, a bounded send queue and the heartbeat.
//
// Every handler runs on the connection's strand, one at a time. Send and Close may be called from any thread, also
// before Start; whatever is queued leaves after the hello.
// A malformed frame never reaches a handler: it closes the connection with one log line naming the peer and the
// fault. A peer whose unsent frames pass the queue limit is dropped with a log line, so a slow reader cannot
// grow the sender's memory. A received frame over the cap of the settings, or one that trickles in slower than the
// frame time-out, closes the connection with a log line, so what a peer can make the receiver hold is bounded too.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <asio.hpp>

#include "wire/Codec.h"

namespace wire {

struct ConnectionSettings {
    // The client sends its hello first (with this side and environment); the server waits for the peer's hello
    // and answers it with the same side and environment.
    bool bClient = true;
    std::uint8_t cSide = kSideMarket;
    std::uint8_t cEnvironment = 1;
    // The client's hello carries it (a trading session's instance id; 0 elsewhere).
    std::uint64_t nInstance = 0;
    // No hello within this time closes the connection quietly (bare connects of the speed test).
    std::chrono::milliseconds helloTimeout{10000};
    // A heartbeat goes out after this long without sending (0: never).
    std::chrono::milliseconds heartbeatInterval{10000};
    // This long without receiving a frame closes the connection (0: never).
    std::chrono::milliseconds silenceTimeout{30000};
    // Unsent bytes beyond this drop the connection.
    std::size_t maxQueuedBytes = 8u * 1024 * 1024;
    // The largest frame taken from the peer, length field included (at most kFrameCap): a larger length closes the
    // connection before its bytes are buffered. Servers set it far below kFrameCap for what clients send.
    std::size_t maxReceivedFrame = kFrameCap;
    // A frame begun by the peer must be complete within this time, else the connection closes (0: no limit), so a
    // peer cannot hold a half-sent frame's buffer by trickling bytes.
    std::chrono::milliseconds frameTimeout{0};
};

class Connection : public std::enable_shared_from_this<Connection> {
public:
    enum class CloseReason {
        Closed,       // Close() was called
        PeerClosed,   // the peer ended the connection
        Malformed,    // a frame failed the decoder or the frame cap, or a frame came before the hello
        HelloTimeout, // no hello in time
        HelloRefused, // the hello handler refused the peer's hello, or its version differs
        Silent,       // nothing received within the silence time-out
        QueueFull,    // the send queue passed its limit
        SlowFrame,    // a begun frame did not complete within the frame time-out
        IoError,      // a read or write failed
    };

    struct Handlers {
        // The peer's hello; answer false to refuse it (the connection closes). Optional.
        std::function<bool(const HelloMessage&)> onHello;
        // Every frame after the hello except heartbeats.
        std::function<void(Frame&)> onFrame;
        // Once, when the connection has closed. The handlers are released afterwards.
        std::function<void(CloseReason)> onClose;
    };

    static std::shared_ptr<Connection> Create(asio::ip::tcp::socket socket, const ConnectionSettings& settings,
                                              Handlers handlers);
    ~Connection();

    // Starts the hello, the read loop and the timers.
    void Start();

    // Queues one frame. False when the connection is closed or the frame would pass the queue limit (which
    // drops the connection).
    template <class M> bool Send(const M& msg, std::uint32_t seq) {
        return SendFrame(std::make_shared<const std::vector<std::uint8_t>>(EncodeFrame(msg, seq)));
    }
    // Queues an encoded frame, shared so that one push can go to many connections without copies.
    bool SendFrame(std::shared_ptr<const std::vector<std::uint8_t>> frame);

    // Closes the connection; onClose(Closed) follows on the strand unless it closed already.
    void Close();

    bool IsOpen() const { return !m_closed.load(); }
    // "address:port" of the peer.
    const std::string& Peer() const { return m_peer; }
    // The peer's hello once received.
    const HelloMessage& PeerHello() const { return m_peerHello; }

private:
    using Clock = std::chrono::steady_clock;

    Connection(asio::ip::tcp::socket socket, const ConnectionSettings& settings, Handlers handlers);
    void ReadMore();
    void ParseFrames();
    bool HandleFrame(Frame& frame);
    void WriteMore();
    // Moves the frames SendFrame left in the inbox to the send queue (on the strand).
    void TakeInbox();
    // Puts our hello at the head of the queue and lets the queue go: nothing leaves before the hello, whichever
    // thread queued it and when.
    void QueueHello(const HelloMessage& hello);
    void ArmTick();
    void Shut(CloseReason reason);
    std::chrono::milliseconds TickPeriod() const;

    asio::ip::tcp::socket m_socket;
    asio::strand<asio::any_io_executor> m_strand;
    asio::steady_timer m_helloTimer;
    asio::steady_timer m_tickTimer;
    ConnectionSettings m_settings;
    Handlers m_handlers;
    std::string m_peer;

    // Strand only.
    std::vector<std::uint8_t> m_in; // received bytes not yet parsed: [m_inStart, m_inEnd)
    std::size_t m_inStart = 0;
    std::size_t m_inEnd = 0;
    std::deque<std::shared_ptr<const std::vector<std::uint8_t>>> m_out;
    std::size_t m_writing = 0;  // frames of m_out in the write in progress
    bool m_helloDone = false;   // the peer's hello arrived
    bool m_helloQueued = false; // ours is queued (first); writing may start
    HelloMessage m_peerHello;
    Clock::time_point m_lastReceived;
    Clock::time_point m_lastSent;
    Clock::time_point m_frameBegun; // when the unparsed bytes began arriving (while there are any)

    std::mutex m_inboxLock; // guards the two below, any thread
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> m_inbox;
    bool m_inboxPosted = false; // a TakeInbox is on its way to the strand
    std::atomic<std::size_t> m_queuedBytes{0}; // any thread
    std::atomic<bool> m_closed{false};         // any thread; set once, on the strand
};

} // namespace wire
