/*
 * Runs wire::Connection against real loopback sockets and checks which bytes leave, which frames
 * are reported and why a connection closes. For the server role, Harness accepts one connection on
 * its own thread while the test thread writes raw frames through a blocking client socket. The
 * callbacks store codes and the close reason under a mutex, and the tests block on these with a 10
 * s limit. WireLogCapture redirects the log sink while it lives, so a test creates it before the
 * Harness and it outlives that thread. The client role is tested without Harness.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "wire/Connection.h"
#include "wire/WireLog.h"

using namespace wire;
using namespace std::chrono_literals;

namespace {

// Collects the wire's log lines from any thread.
class WireLogCapture {
public:
    WireLogCapture() {
        Current() = this;
        m_previous = SetLogSink(&Collect);
    }
    ~WireLogCapture() {
        SetLogSink(m_previous);
        Current() = nullptr;
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> hold(Lock());
        return m_lines;
    }

private:
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static WireLogCapture*& Current() {
        static WireLogCapture* current = nullptr;
        return current;
    }
    // A static member needs no instance, so it can be passed to SetLogSink as a plain function; it
    // finds the capture through Current() and drops the line when there is none.
    static void Collect(int, const char* line) {
        std::lock_guard<std::mutex> hold(Lock());
        if (Current())
            Current()->m_lines.push_back(line);
    }
    std::vector<std::string> m_lines;
    LogSink m_previous = nullptr;
};

// One server-side Connection on a loopback port, and a plain blocking client socket that plays the peer.
class Harness {
public:
    explicit Harness(ConnectionSettings settings) : m_settings(settings) {
        // Port 0 lets the system pick a free port, which the client then takes from
        // local_endpoint(), so parallel test runs do not collide.
        asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
        m_acceptor.open(endpoint.protocol());
        m_acceptor.bind(endpoint);
        m_acceptor.listen();
        // The accept is pending before the thread calls run(), which would otherwise find no work
        // and return at once.
        m_acceptor.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
            if (ec)
                return;
            Connection::Handlers handlers;
            handlers.onFrame = [this](Frame& frame) {
                std::lock_guard<std::mutex> hold(m_lock);
                m_codes.push_back(frame.wCode);
                m_changed.notify_all();
            };
            handlers.onClose = [this](Connection::CloseReason reason) {
                std::lock_guard<std::mutex> hold(m_lock);
                m_reason = reason;
                m_changed.notify_all();
            };
            m_connection = Connection::Create(std::move(socket), m_settings, std::move(handlers));
            m_connection->Start();
            // Locked only after Create and Start, because both callbacks take m_lock and it is not
            // recursive. Setting m_accepted under it also publishes m_connection to the test
            // thread, which reads that pointer without locking.
            std::lock_guard<std::mutex> hold(m_lock);
            m_accepted = true;
            m_changed.notify_all();
        });
        m_thread = std::thread([this] { m_io.run(); });
        m_client.connect(m_acceptor.local_endpoint());
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait_for(hold, 10s, [this] { return m_accepted; });
    }
    // The order matters: both ends are closed first, then stop() makes run() return, and only then
    // can join() finish. The error_code form of close keeps a failed close from throwing out of
    // the destructor.
    ~Harness() {
        asio::error_code ec;
        m_client.close(ec);
        if (m_connection)
            m_connection->Close();
        m_io.stop();
        m_thread.join();
    }
    void Write(const std::vector<std::uint8_t>& bytes) { asio::write(m_client, asio::buffer(bytes)); }
    // Returns at once when the close was already reported. After 10 s without one it returns an
    // empty optional, which compares unequal to any CloseReason, so the caller's EXPECT_EQ fails
    // instead of hanging.
    std::optional<Connection::CloseReason> WaitClosed() {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait_for(hold, 10s, [this] { return m_reason.has_value(); });
        return m_reason;
    }
    bool WaitCode(std::uint16_t code) {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, 10s,
                                  [&] { return std::find(m_codes.begin(), m_codes.end(), code) != m_codes.end(); });
    }
    std::shared_ptr<Connection> Server() { return m_connection; }
    asio::ip::tcp::socket& Client() { return m_client; }
    std::string ClientAddress() {
        const auto local = m_client.local_endpoint();
        return local.address().to_string() + ":" + std::to_string(local.port());
    }

private:
    ConnectionSettings m_settings;
    asio::io_context m_io;
    asio::ip::tcp::acceptor m_acceptor{m_io};
    asio::io_context m_clientIo;
    asio::ip::tcp::socket m_client{m_clientIo};
    std::thread m_thread;
    std::shared_ptr<Connection> m_connection;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_accepted = false;
    std::optional<Connection::CloseReason> m_reason;
    std::vector<std::uint16_t> m_codes;
};

ConnectionSettings ServerSettings() {
    ConnectionSettings settings;
    settings.bClient = false;
    settings.helloTimeout = 300ms;
    settings.heartbeatInterval = 0ms;
    settings.silenceTimeout = 0ms;
    return settings;
}

} // namespace

// The server answers the peer's hello with its own and hands on the frames after it (heartbeats excepted).
TEST(WireConnection, HelloIsAnsweredAndFramesFollow) {
    Harness h(ServerSettings());
    HelloMessage hello;
    hello.cSide = kSideTradeData;
    hello.cEnvironment = 0;
    h.Write(EncodeFrame(hello, 0));
    h.Write(EncodeFrame(HeartbeatMessage{}, 0));
    h.Write(EncodeFrame(SubscribeMessage{{3223601}}, 9));
    ASSERT_TRUE(h.WaitCode(kCodeSubscribe));

    // asio::read blocks until the buffer is full, so its size has to be exactly that of the hello
    // answer: the header and 12 bytes of payload.
    std::vector<std::uint8_t> answer(kHeaderSize + 12);
    asio::read(h.Client(), asio::buffer(answer));
    Frame frame;
    ASSERT_EQ(DecodeFrame(answer.data(), answer.size(), frame), Verdict::Ok);
    const auto& reply = std::get<HelloMessage>(frame.body);
    EXPECT_EQ(reply.cSide, kSideTradeData);
    EXPECT_EQ(reply.cEnvironment, 0);
    EXPECT_EQ(h.Server()->PeerHello().cSide, kSideTradeData);
}

// What ends a connection, one row each: the reason and the log line (none for a bare connect).
TEST(WireConnection, FaultsCloseTheConnection) {
    HelloMessage oldVersion;
    oldVersion.wVersion = 99;
    std::vector<std::uint8_t> badText = EncodeFrame(HelloMessage{}, 0);
    // The leading 7 counts what follows the four length bytes: 2 for the code 0x6001 (low byte
    // first), 4 for the sequence number and 1 of payload. The size is consistent, so the fault
    // shows only when a field needs more than that one payload byte.
    const std::vector<std::uint8_t> login = {7, 0, 0, 0, 0x01, 0x60, 0, 0, 0, 0, 0};
    badText.insert(badText.end(), login.begin(), login.end());

    // The last row sends four bytes that read as length 0xFFFFFFF0 and nothing else. Malformed
    // instead of HelloTimeout shows that the cap is checked from the length alone, before a code
    // or a hello has arrived.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Connection::CloseReason reason;
        const char* logged; // null: nothing at all
    } cases[] = {
        {"bare connect", {}, Connection::CloseReason::HelloTimeout, nullptr},
        {"frame before the hello", EncodeFrame(SubscribeMessage{}, 0), Connection::CloseReason::Malformed,
         "malformed frame (code 0x6008 before the hello)"},
        {"other protocol version", EncodeFrame(oldVersion, 0), Connection::CloseReason::HelloRefused,
         "hello refused (version 99"},
        {"malformed after the hello", badText, Connection::CloseReason::Malformed,
         "malformed frame (field runs past the frame, code 0x6001)"},
        {"length over the cap",
         {0xF0, 0xFF, 0xFF, 0xFF},
         Connection::CloseReason::Malformed,
         "malformed frame (frame over the size cap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WireLogCapture log;
        Harness h(ServerSettings());
        if (!c.bytes.empty())
            h.Write(c.bytes);
        EXPECT_EQ(h.WaitClosed(), c.reason);
        // Read straight after WaitClosed, so the test needs the line to be logged before onClose
        // is called.
        const auto lines = log.Lines();
        if (!c.logged) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(h.ClientAddress()), std::string::npos) << "the line names the peer: " << lines[0];
    }
}

// A peer that does not read is dropped once the unsent frames pass the limit, with a log line.
TEST(WireConnection, SlowReaderIsDroppedAtTheQueueLimit) {
    WireLogCapture log;
    ConnectionSettings settings = ServerSettings();
    settings.maxQueuedBytes = 256 * 1024;
    Harness h(settings);
    h.Write(EncodeFrame(HelloMessage{}, 0));
    ASSERT_TRUE(h.Server());
    BarPageMessage page;
    page.rows.resize(20000); // about 560 KB a frame
    // Encoded once and passed to each SendFrame as the same constant buffer. One frame is already
    // more than twice the limit of 262,144 bytes.
    const auto frame = std::make_shared<const std::vector<std::uint8_t>>(EncodeFrame(page, 0));
    bool refused = false;
    // The socket buffers may absorb some frames before the queue grows, so the number sent is left
    // open. The cap of 1000 frames, about 560 MB, ends the loop if nothing is ever refused.
    for (int i = 0; i < 1000 && !refused; ++i)
        refused = !h.Server()->SendFrame(frame);
    EXPECT_TRUE(refused);
    EXPECT_EQ(h.WaitClosed(), Connection::CloseReason::QueueFull);
    const auto lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("send queue over 262144 bytes"), std::string::npos) << lines.back();
}

// The receive cap and the frame time-out of the settings: a frame within the cap passes; a length over it closes the
// connection at once, before its bytes arrive; a begun frame that stops arriving closes it after the time-out.
TEST(WireConnection, ReceivedFramesAreCappedInSizeAndTime) {
    ConnectionSettings settings = ServerSettings();
    settings.maxReceivedFrame = 1024;
    settings.frameTimeout = 200ms;
    SubscribeMessage within;
    within.codes.assign(100, 3223601);
    const std::vector<std::uint8_t> withinFrame = EncodeFrame(within, 1);
    ASSERT_LE(withinFrame.size(), settings.maxReceivedFrame);
    // The header of a 2,000-byte subscription: its length alone is enough to refuse it.
    std::vector<std::uint8_t> overHead = EncodeFrame(within, 2);
    // The length field leaves out its own four bytes: a 2,000-byte frame announces 1996.
    const std::uint32_t overLength = 2000 - 4;
    std::memcpy(overHead.data(), &overLength, 4);
    overHead.resize(kHeaderSize);

    {
        WireLogCapture log;
        Harness h(settings);
        h.Write(EncodeFrame(HelloMessage{}, 0));
        h.Write(withinFrame);
        ASSERT_TRUE(h.WaitCode(kCodeSubscribe));
        h.Write(overHead);
        // Had the connection waited for the payload, the 200 ms frame time-out would have closed
        // it with SlowFrame instead.
        EXPECT_EQ(h.WaitClosed(), Connection::CloseReason::Malformed);
        const auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("over the cap of 1024"), std::string::npos) << lines[0];
    }
    {
        WireLogCapture log;
        Harness h(settings);
        h.Write(EncodeFrame(HelloMessage{}, 0));
        // Taken before the partial write, so the server cannot have started timing the frame
        // earlier and the lower bound of 200 ms holds.
        const auto started = std::chrono::steady_clock::now();
        // Twenty bytes hold the whole header and the start of the payload: the length is known and
        // within the cap, but the frame stays incomplete.
        h.Write(std::vector<std::uint8_t>(withinFrame.begin(), withinFrame.begin() + 20));
        EXPECT_EQ(h.WaitClosed(), Connection::CloseReason::SlowFrame);
        EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
        const auto lines = log.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("took longer than 200 ms"), std::string::npos) << lines[0];
    }
}

namespace {

// Reads the four length bytes, then as many bytes as they announce: a length of 7 gives an 11-byte
// vector. The prefix stays in the result because DecodeFrame takes the whole frame. Blocks until
// the bytes are there and throws if the peer closes first.
std::vector<std::uint8_t> ReadOneFrame(asio::ip::tcp::socket& socket) {
    std::vector<std::uint8_t> bytes(4);
    asio::read(socket, asio::buffer(bytes));
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data(), 4);
    bytes.resize(4 + length);
    asio::read(socket, asio::buffer(bytes.data() + 4, length));
    return bytes;
}

} // namespace

// A client's hello is the first frame on the wire, also when frames were queued before Start or from another thread
// while Start runs; it carries the connection's instance id.
TEST(WireConnection, ClientHelloLeavesFirst) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        asio::io_context io;
        auto work = asio::make_work_guard(io); // the runner must not run dry before Start
        asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
        asio::ip::tcp::socket socket(io);
        // The acceptor listens from its constructor on, so this blocking connect succeeds before
        // accept() is called on the same thread.
        socket.connect(acceptor.local_endpoint());
        asio::ip::tcp::socket peer = acceptor.accept();

        ConnectionSettings settings;
        settings.cSide = kSideSession;
        settings.nInstance = 0xFEEDF00Dull + round;
        settings.heartbeatInterval = 0ms;
        settings.silenceTimeout = 0ms;
        auto connection = Connection::Create(std::move(socket), settings, {});
        ASSERT_TRUE(connection->Send(SubscribeMessage{{1}}, 1)); // queued before Start
        std::thread runner([&] { io.run(); });
        std::thread other([&] { connection->Send(SubscribeMessage{{2}}, 2); });
        connection->Start();
        other.join();

        Frame frame;
        auto bytes = ReadOneFrame(peer);
        ASSERT_EQ(DecodeFrame(bytes.data(), bytes.size(), frame, Sender::Client), Verdict::Ok);
        ASSERT_EQ(frame.wCode, kCodeHello);
        EXPECT_EQ(std::get<HelloMessage>(frame.body).nInstance, 0xFEEDF00Dull + round);
        EXPECT_EQ(std::get<HelloMessage>(frame.body).cSide, kSideSession);
        // Both subscriptions must follow the hello, but their order is left open: only the code is
        // compared, not whether the frame asked for 1 or 2.
        for (int i = 0; i < 2; ++i) {
            bytes = ReadOneFrame(peer);
            ASSERT_EQ(DecodeFrame(bytes.data(), bytes.size(), frame, Sender::Client), Verdict::Ok);
            EXPECT_EQ(frame.wCode, kCodeSubscribe);
        }
        connection->Close();
        work.reset();
        io.stop();
        runner.join();
    }
}
