#pragma once

// Test support for the session library: a small trade or message server built on libs/wire (loopback, a free
// port) whose answers the test scripts, a handler and a trade-data store that write every call into one event
// list, and a collector of the wire's log lines.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio.hpp>

#include "session/QdConSession.h"
#include "wire/Connection.h"
#include "wire/WireLog.h"

namespace sessiontest {

using namespace std::chrono_literals;

// The events of one test, in the order they happened, from any thread.
class Events {
public:
    void Add(std::string event) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_events.push_back(std::move(event));
        m_changed.notify_all();
    }
    std::vector<std::string> All() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_events;
    }
    std::size_t Count(const std::string& event) {
        std::lock_guard<std::mutex> hold(m_lock);
        return static_cast<std::size_t>(std::count(m_events.begin(), m_events.end(), event));
    }
    // Waits until event has happened n times.
    bool Wait(const std::string& event, std::size_t n = 1, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, timeout, [&] {
            return static_cast<std::size_t>(std::count(m_events.begin(), m_events.end(), event)) >= n;
        });
    }
    // The index of the first event equal to event, or -1.
    int IndexOf(const std::string& event) {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto it = std::find(m_events.begin(), m_events.end(), event);
        return it == m_events.end() ? -1 : static_cast<int>(it - m_events.begin());
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

// The handler: "connect 0", "fail 0", "lost 0", "error 5", "msglogin 1 0", "keepalive 0", "queued",
// "userinfo <result> <account>", "push <kind> <json>".
class RecordingHandler : public IQdConSessionHandler {
public:
    explicit RecordingHandler(Events& events) : m_events(events) {}
    void OnConnect(int ch) override { m_events.Add("connect " + std::to_string(ch)); }
    void OnConnectFail(int ch) override { m_events.Add("fail " + std::to_string(ch)); }
    void OnDisconnect(int ch) override { m_events.Add("lost " + std::to_string(ch)); }
    void OnError(int code) override { m_events.Add("error " + std::to_string(code)); }
    void OnLoginResult(int ch, std::uint8_t result) override {
        m_events.Add("msglogin " + std::to_string(ch) + " " + std::to_string(result));
    }
    void OnKeepAlive(int ch) override { m_events.Add("keepalive " + std::to_string(ch)); }
    void OnCommandsQueued() override { m_events.Add("queued"); }
    void OnLoginUserInfo(int, int, LoginUserInfo* info) override {
        std::unique_ptr<LoginUserInfo> owned(info);
        m_events.Add("userinfo " + std::to_string(info->result) + " " + std::to_string(info->account.m_nID));
        std::lock_guard<std::mutex> hold(m_lock);
        m_lastUser = owned->user.m_szUserName.Get();
    }
    void OnMessagePush(int kind, char* json) override {
        std::unique_ptr<char[]> owned(json);
        m_events.Add("push " + std::to_string(kind) + " " + json);
    }
    std::string LastUserName() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_lastUser;
    }

private:
    Events& m_events;
    std::mutex m_lock;
    std::string m_lastUser;
};

// The store: "cmd 0x1309" per pushed command; keeps the commands for the test to pop.
class RecordingStore : public CTradeDataBase {
public:
    explicit RecordingStore(Events& events) : m_events(events) {}
    ~RecordingStore() override {
        for (auto* p : m_queue)
            delete p;
    }
    void PushCommand(zep4::CCmdBase* p) override {
        char text[32];
        std::snprintf(text, sizeof text, "cmd 0x%04X", p->GetCode());
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_queue.push_back(p);
        }
        m_events.Add(text);
    }
    zep4::CCmdBase* PopCommand() override {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_queue.empty())
            return nullptr;
        auto* p = m_queue.front();
        m_queue.erase(m_queue.begin());
        return p;
    }
    void SetIdentityText1(const CString&) override {}
    void SetLoginPassword(const CString&) override {}
    void SetIdentityText3(const CString&) override {}
    void SetIdentityText4(const CString&) override {}
    void SetUnusedValue(std::uint32_t) override {}
    void SetLibraryValue(std::int32_t) override {}
    void SetServerTime(std::int64_t time) override { m_events.Add("time " + std::to_string(time)); }
    bool Reset() override { return true; }
    void ClearLists() override {}
    void SetIdentityText5(const CString&) override {}
    void SetLibraryFlag1(std::uint8_t) override {}
    void SetLibraryFlag2(std::uint8_t) override {}

private:
    Events& m_events;
    std::mutex m_lock;
    std::vector<zep4::CCmdBase*> m_queue;
};

// Collects the wire's log lines (the session library logs through it) from any thread.
class LogCapture {
public:
    LogCapture() {
        Current() = this;
        m_previous = wire::SetLogSink(&Collect);
    }
    ~LogCapture() {
        wire::SetLogSink(m_previous);
        Current() = nullptr;
    }
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> hold(Lock());
        return m_lines;
    }
    bool Contains(const std::string& text) {
        for (const auto& line : Lines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

private:
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static LogCapture*& Current() {
        static LogCapture* current = nullptr;
        return current;
    }
    static void Collect(int, const char* line) {
        std::lock_guard<std::mutex> hold(Lock());
        if (Current())
            Current()->m_lines.push_back(line);
    }
    std::vector<std::string> m_lines;
    wire::LogSink m_previous = nullptr;
};

// A scripted server on a free loopback port: every frame it receives goes to the script (on its thread) and into
// the list of received frames; the script answers through Send.
class Peer {
public:
    using Script = std::function<void(Peer&, wire::Frame&)>;

    Peer() {
        m_acceptor.open(asio::ip::tcp::v4());
        m_acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true));
        m_acceptor.bind({asio::ip::make_address("127.0.0.1"), 0});
        m_acceptor.listen();
        Accept();
        m_thread = std::thread([this] { m_io.run(); });
    }
    ~Peer() {
        asio::post(m_io, [this] {
            asio::error_code ignored;
            m_acceptor.close(ignored);
            for (auto& c : m_connections)
                c->Close();
        });
        m_work.reset();
        m_io.stop();
        m_thread.join();
    }
    std::uint16_t Port() const { return m_acceptor.local_endpoint().port(); }
    void SetScript(Script script) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_script = std::move(script);
    }

    // Sends to the newest connection (from the script or the test).
    template <class M> void Send(const M& msg, std::uint32_t seq = 0) {
        std::shared_ptr<wire::Connection> c = Newest();
        if (c)
            c->Send(msg, seq);
    }
    void SendRaw(std::vector<std::uint8_t> bytes) {
        std::shared_ptr<wire::Connection> c = Newest();
        if (c)
            c->SendFrame(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)));
    }
    // Closes every connection (a server that went away).
    void DropAll() {
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto& c : m_connections)
            c->Close();
    }

    struct Received {
        std::uint16_t code;
        std::uint32_t seq;
        std::uint64_t instance;
        wire::Message body;
    };
    std::vector<Received> Frames() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_received;
    }
    bool WaitFrames(std::size_t n, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, timeout, [&] { return m_received.size() >= n; });
    }
    bool WaitCode(std::uint16_t code, std::size_t n = 1, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, timeout, [&] {
            return static_cast<std::size_t>(std::count_if(m_received.begin(), m_received.end(),
                                                          [&](const Received& r) { return r.code == code; })) >= n;
        });
    }
    std::size_t Accepted() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_connections.size();
    }
    bool WaitAccepted(std::size_t n, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, timeout, [&] { return m_connections.size() >= n; });
    }

private:
    std::shared_ptr<wire::Connection> Newest() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_connections.empty() ? nullptr : m_connections.back();
    }

    void Accept() {
        m_acceptor.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
            if (ec)
                return;
            wire::ConnectionSettings settings;
            settings.bClient = false;
            settings.cSide = wire::kSideSession;
            settings.heartbeatInterval = 0ms;
            settings.silenceTimeout = 0ms;
            auto holder = std::make_shared<std::weak_ptr<wire::Connection>>();
            wire::Connection::Handlers handlers;
            handlers.onFrame = [this, holder](wire::Frame& frame) {
                std::uint64_t instance = 0;
                if (auto c = holder->lock())
                    instance = c->PeerHello().nInstance;
                Script script;
                {
                    std::lock_guard<std::mutex> hold(m_lock);
                    m_received.push_back({frame.wCode, frame.nSeq, instance, frame.body});
                    script = m_script;
                    m_changed.notify_all();
                }
                if (script)
                    script(*this, frame);
            };
            auto connection = wire::Connection::Create(std::move(socket), settings, std::move(handlers));
            *holder = connection;
            {
                std::lock_guard<std::mutex> hold(m_lock);
                m_connections.push_back(connection);
                m_changed.notify_all();
            }
            connection->Start();
            Accept();
        });
    }

    asio::io_context m_io;
    asio::executor_work_guard<asio::io_context::executor_type> m_work{m_io.get_executor()};
    asio::ip::tcp::acceptor m_acceptor{m_io};
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    Script m_script;
    std::vector<std::shared_ptr<wire::Connection>> m_connections;
    std::vector<Received> m_received;
};

// A session object with its recording handler and store; closed and deleted at the end.
struct SessionRig {
    Events events;
    RecordingHandler handler{events};
    RecordingStore store{events};
    std::unique_ptr<CQdConSession> session;

    SessionRig() : session(CQdConSession::Open(&handler)) { session->SetTradeData(&store); }
    ~SessionRig() {
        if (session)
            session->Close();
    }
    void Connect(int channel, std::uint16_t port) {
        session->Connect(channel, u"127.0.0.1", port, PROXY_TYPE_NONE, u"", 0, u"", u"");
    }
};

// The answers of a successful login of the account: the login reply, then the login info and the server time.
inline void AnswerLogin(Peer& peer, std::uint32_t account, std::uint8_t result = 0) {
    wire::LoginReplyMessage reply;
    reply.record.id = 1;
    reply.record.result = result;
    reply.record.account.m_nID = account;
    reply.record.user.m_nUserID = account + 1000;
    reply.record.user.m_szUserName = "张三";
    peer.Send(reply);
    if (result != 0)
        return;
    wire::LoginInfoMessage info;
    info.record.ret = 0;
    info.record.AccID = account;
    info.record.token = "0123456789abcdef0123456789abcdef";
    peer.Send(info);
    peer.Send(wire::ServerTimeAnswer{1765000000});
}

} // namespace sessiontest
