/*
 * Gives feed tests a peer to talk to and a way to wait for results that arrive on other threads.
 * FakeServer runs its own io_context thread, turns accepted sockets into wire connections and
 * stores the frames they deliver, while RecordingCallBack turns what the feed reports into text
 * lines and ThreadLogCapture stores log lines. These three share the Recorder pattern: a writer
 * changes data under the mutex and notifies, and a test thread waits with a predicate over that
 * data. StopFeeds ends the feed interfaces before those objects are destroyed, and ServerList
 * builds the variable-length server table in one owned buffer.
 */
#pragma once

// Test helpers of the feed library: a fake market server on a free loopback port, a recording callback and a
// log capture that feed threads may write to.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio.hpp>

#include "feed/KDataInterface.h"
#include "platform/PlatformLog.h"
#include "wire/Connection.h"

namespace feedtest {

constexpr auto kWait = std::chrono::seconds(10); // the longest a test waits for an event that must come
// 3223601 is 0x313031, whose three bytes are the ASCII codes of '1', '0' and '1'.
constexpr std::int32_t kGold = 3223601;          // "101", list 0x080301

// Every test stops both interfaces before its callback, server and log capture go away (declare it after them).
struct StopFeeds {
    // Locals are destroyed in reverse order of declaration, so an instance declared last runs this
    // while the callback, server and log capture still exist.
    ~StopFeeds() {
        GetKDataInterface_Market()->exit();
        GetKDataInterface()->exit();
    }
};

// Waits on a condition guarded by one mutex; everything recorded goes through it.
class Recorder {
public:
    // Tests the predicate before sleeping, so an event recorded earlier returns at once; on a
    // timeout the result is the predicate's last value. The predicate runs with m_lock held and
    // must not call anything that locks it again, such as Count() or Lines().
    template <class Pred> bool WaitFor(Pred pred, std::chrono::milliseconds limit = kWait) {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, limit, [&] { return pred(); });
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
};

// Log lines of the platform sink, from any thread.
class ThreadLogCapture {
public:
    ThreadLogCapture() {
        // Set before the sink is installed, so the first line that reaches Collect already finds
        // its capture. The destructor goes the other way round: sink first, then the pointer.
        Current() = this;
        m_previous = SetPlatformLogSink(&Collect);
    }
    ~ThreadLogCapture() {
        SetPlatformLogSink(m_previous);
        Current() = nullptr;
    }
    bool WaitForLine(const std::string& part) {
        return m_rec.WaitFor([&] {
            for (const auto& line : m_lines)
                if (line.find(part) != std::string::npos)
                    return true;
            return false;
        });
    }
    // Counts matching lines, not matches: a line that contains the part twice adds one.
    int Count(const std::string& part) {
        std::lock_guard<std::mutex> hold(m_rec.m_lock);
        int n = 0;
        for (const auto& line : m_lines)
            n += line.find(part) != std::string::npos;
        return n;
    }

private:
    // The sink is a plain function without a context argument, so the active capture is found
    // through this one pointer. Two captures must therefore not overlap in time.
    static ThreadLogCapture*& Current() {
        static ThreadLogCapture* current = nullptr;
        return current;
    }
    static void Collect(int, const char* line) {
        if (ThreadLogCapture* capture = Current()) {
            std::lock_guard<std::mutex> hold(capture->m_rec.m_lock);
            capture->m_lines.push_back(line);
            capture->m_rec.m_changed.notify_all();
        }
    }
    Recorder m_rec;
    std::vector<std::string> m_lines;
    PlatformLogSink m_previous = nullptr;
};

// A fake market server: accepts feed connections on a loopback port, records every frame they send and lets the
// test answer. Its own Asio thread.
class FakeServer {
public:
    explicit FakeServer(std::uint16_t port = 0) { Listen(port); }
    ~FakeServer() {
        // After the join no handler can run, so the members that the handlers reach through this
        // can be destroyed.
        m_io.stop();
        m_thread.join();
    }

    std::uint16_t Port() const { return m_port; }

    // Stops accepting and closes every connection (a port that refuses afterwards).
    void Shutdown() {
        Sync([this] {
            // Closing the acceptor completes the pending accept with an error, and the accept
            // handler then returns without starting another one.
            asio::error_code ec;
            m_acceptor.close(ec);
            for (auto& c : m_connections)
                c->Close();
        });
    }
    // Closes the connections, keeps listening.
    void DropConnections() {
        // Closed connections stay in the list, so until the feed connects again Send() still picks
        // the closed last one.
        Sync([this] {
            for (auto& c : m_connections)
                c->Close();
        });
    }
    // Heartbeats of new connections (0: none, so the feed hears nothing).
    void SetHeartbeat(std::chrono::milliseconds interval) { m_heartbeat = interval; }

    // Goes to the newest connection, which after a reconnect is the current one. With no
    // connection yet the message is dropped without a sign, so a test first waits until the feed
    // has connected.
    template <class M> void Send(const M& msg, std::uint32_t seq = 0) {
        Sync([&] {
            if (!m_connections.empty())
                m_connections.back()->Send(msg, seq);
        });
    }
    // The bytes go to SendFrame as given, with no message encoding here, so a test decides every
    // byte of the frame.
    void SendRaw(std::vector<std::uint8_t> bytes) {
        Sync([&] {
            if (!m_connections.empty())
                m_connections.back()->SendFrame(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)));
        });
    }

    // Waits for a frame of message type M from the feed; returns it with its sequence.
    template <class M> bool WaitFor(M& out, std::uint32_t* seq = nullptr) {
        return m_rec.WaitFor([&] {
            // The search starts behind the last frame handed out and also passes over frames of
            // other types. With frames A, B, A stored, waiting for B sets m_taken to 2; the first
            // A can then no longer be fetched, and the next wait for A returns the third frame.
            for (std::size_t i = m_taken; i < m_frames.size(); ++i) {
                if (const M* m = std::get_if<M>(&m_frames[i].body)) {
                    out = *m;
                    if (seq)
                        *seq = m_frames[i].nSeq;
                    m_taken = i + 1;
                    return true;
                }
            }
            return false;
        });
    }
    int Accepted() {
        std::lock_guard<std::mutex> hold(m_rec.m_lock);
        return m_accepted;
    }
    int HellosSeen() {
        std::lock_guard<std::mutex> hold(m_rec.m_lock);
        return m_hellos;
    }
    Recorder& Rec() { return m_rec; }

private:
    void Listen(std::uint16_t port) {
        asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
        m_acceptor.open(endpoint.protocol());
        // Lets a new server bind a port that an earlier one has just left, although old
        // connections on it may still be in TIME_WAIT.
        m_acceptor.set_option(asio::socket_base::reuse_address(true));
        m_acceptor.bind(endpoint);
        m_acceptor.listen();
        // With port 0 the system picks a free port during bind, so the real number has to be read
        // back from the socket.
        m_port = m_acceptor.local_endpoint().port();
        // The first accept is queued before the thread starts, so the acceptor is not touched by
        // two threads at once.
        Accept();
        m_thread = std::thread([this] {
            // Keeps run() from returning when nothing is pending, as after Shutdown(). Without it
            // a later Sync() would post work that no thread runs and wait forever.
            auto work = asio::make_work_guard(m_io);
            m_io.run();
        });
    }
    void Accept() {
        m_acceptor.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
            // Ends the accept chain; otherwise the handler starts the next accept itself as its
            // last step.
            if (ec)
                return;
            wire::ConnectionSettings settings;
            settings.bClient = false;
            // Read once per accepted socket, so a changed interval has no effect on connections
            // that already exist.
            settings.heartbeatInterval = m_heartbeat;
            settings.silenceTimeout = std::chrono::milliseconds(0);
            wire::Connection::Handlers handlers;
            handlers.onHello = [this](const wire::HelloMessage&) {
                std::lock_guard<std::mutex> hold(m_rec.m_lock);
                ++m_hellos;
                m_rec.m_changed.notify_all();
                return true;
            };
            handlers.onFrame = [this](wire::Frame& frame) {
                // Frames arrive on the server thread while the test thread searches the same
                // vector, hence the lock. The frame is copied, so it outlives this call.
                std::lock_guard<std::mutex> hold(m_rec.m_lock);
                m_frames.push_back(frame);
                m_rec.m_changed.notify_all();
            };
            auto connection = wire::Connection::Create(std::move(socket), settings, std::move(handlers));
            m_connections.push_back(connection);
            {
                std::lock_guard<std::mutex> hold(m_rec.m_lock);
                ++m_accepted;
            }
            connection->Start();
            Accept();
        });
    }
    // Runs f on the server's thread and waits for it.
    void Sync(std::function<void()> f) {
        // Must not be called from the server thread: the wait would block the one thread that
        // could run the posted work. Because the caller stays here until f has finished, capturing
        // locals by reference is fine.
        std::promise<void> done;
        asio::post(m_io, [&] {
            f();
            done.set_value();
        });
        done.get_future().wait();
    }

    // Declared first because the acceptor is built from it, and destroyed last, after the
    // connections and the acceptor that use it.
    asio::io_context m_io;
    asio::ip::tcp::acceptor m_acceptor{m_io};
    std::thread m_thread;
    std::uint16_t m_port = 0;
    std::chrono::milliseconds m_heartbeat{50};
    std::vector<std::shared_ptr<wire::Connection>> m_connections; // server thread only
    Recorder m_rec;
    std::vector<wire::Frame> m_frames; // guarded by m_rec.m_lock
    std::size_t m_taken = 0;
    int m_accepted = 0;
    int m_hellos = 0;
};

// Records what the callback hears as short lines ("state 1 kind 0", "page key=526081 n=2 first=3223601", ...).
class RecordingCallBack : public IKDataCallBack {
public:
    // Called (on the feed thread) after each state report is recorded.
    std::function<void(const ServerStateReport&)> onState;

    // Compares whole lines, and recorded lines are never removed. Waiting a second time for the
    // same text therefore succeeds at once; use Count() to tell a repeated event from the first.
    bool WaitFor(const std::string& line) {
        return m_rec.WaitFor([&] { return Find(line) >= 0; });
    }
    // The lines recorded so far.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> hold(m_rec.m_lock);
        return m_lines;
    }
    // Matches at the start of a line: "page key=5" counts "page key=526081 ..." as well.
    int Count(const std::string& prefix) {
        std::lock_guard<std::mutex> hold(m_rec.m_lock);
        int n = 0;
        for (const auto& line : m_lines)
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
    std::vector<FeedQuote> pageQuotes; // the rows of the last page, guarded by the recorder
    std::vector<DictEntry> dict;       // the last dictionary

    int OnNotifyMarket(const FeedQuote* q, int) override { return Add("push " + std::to_string(q->nCodeId)); }
    int OnMarketList(const QuotePage* p, int bNotify) override {
        {
            // The rows are stored before the line is added, so a test that has seen the "page"
            // line finds them here. The inner block frees the mutex first, since Add() locks it
            // again and it is not recursive.
            std::lock_guard<std::mutex> hold(m_rec.m_lock);
            pageQuotes.assign(p->Quotes(), p->Quotes() + p->wCount);
        }
        // An empty page has no " first=" part, which also keeps Quotes()[0] from being read when
        // there are no rows.
        return Add("page key=" + std::to_string(p->nKey) + " column=" + std::to_string(p->wSortColumn) + " n=" +
                   std::to_string(p->wCount) + (p->wCount ? " first=" + std::to_string(p->Quotes()[0].nCodeId) : "") +
                   " notify=" + std::to_string(bNotify));
    }
    int OnKLine(const BarPage* p) override {
        return Add("bars code=" + std::to_string(p->nCodeId) + " period=" + std::to_string(p->nPeriod) +
                   " n=" + std::to_string(p->nCount) +
                   (p->nCount ? " last=" + std::to_string(p->Rows()[p->nCount - 1].nTime) : ""));
    }
    int OnPriPriceFeed(const int*) override { return Add("private price"); }
    int OnTick(const TickPage* p) override {
        return Add("ticks code=" + std::to_string(p->nCodeId) + " n=" + std::to_string(p->nCount) +
                   (p->nCount ? " index=" + std::to_string(p->Entries()[0].nIndex) : ""));
    }
    int OnFinance(const FinanceBlock*) override { return Add("finance"); }
    int OnDict(const DictBlock* b) override {
        {
            std::lock_guard<std::mutex> hold(m_rec.m_lock);
            dict.assign(b->pEntries, b->pEntries + b->nCount);
        }
        return Add("dict n=" + std::to_string(b->nCount));
    }
    int OnUptrend(const UptrendPage* p) override {
        return Add("uptrend code=" + std::to_string(p->nCodeId) + " day=" + std::to_string(p->nDay) +
                   " n=" + std::to_string(p->nCount));
    }
    int OnServerTime(const int* t) override { return Add("time " + std::to_string(*t)); }
    int OnServerState(const ServerStateReport* r) override {
        Add("state " + std::to_string(r->nState) + " type " + std::to_string(r->nServerType) + " kind " +
            std::to_string(r->nKind));
        // Runs without the recorder's lock, so the hook may call Lines() or Count(). The feed's
        // call does not return until the hook does. The member itself is not guarded: set it
        // before the feed can report.
        if (onState)
            onState(*r);
        return 0;
    }
    int OnBourseInfo(const BourseInfoBlock* b) override {
        return Add("bourse n=" + std::to_string(b->wCount) +
                   (b->wCount ? " key=" + std::to_string(b->Entries()[0].nKey) : ""));
    }
    int OnBuySell(const BuySellRecord*) override { return Add("buysell"); }
    int OnSnapshotMarket(const FeedQuote*) override { return Add("snapshot"); }
    int OnLoginState(const LoginStateReport* r) override {
        return Add("login kind=" + std::to_string(r->nServerKind) + " result=" + std::to_string(r->nResult));
    }
    int OnSpreadInfo(const void*) override { return Add("spread"); }
    int OnMarketState(const MarketStateNotice* n) override {
        return Add("market state type=" + std::to_string(n->cMarketType) + " state=" + std::to_string(n->cState));
    }
    int OnSnapshotCount(const int*) override { return Add("snapshot count"); }
    int OnPastDict(const DictBlock*) override { return Add("past dict"); }
    int OnNominalPrice(const PriceNotice*) override { return Add("nominal"); }
    int OnFairPrice(const FairPriceNotice*) override { return Add("fair"); }
    int OnSettlementPrice(const PriceNotice*) override { return Add("settlement"); }
    int OnDataSourceState(const int* c) override { return Add("data source " + std::to_string(*c)); }
    int OnNetFlow(const NetFlowNotice*) override { return Add("net flow"); }
    int OnPackageCount(const int*) override { return Add("package count"); }
    int OnCodeTimeInfo(const CodeTimeRecord* r) override {
        return Add("code time " + std::to_string(r->nCodeId) + " open=" + std::to_string(r->wOpenTime));
    }

private:
    // Shared end of the callback methods: stores the line, wakes the waiting tests and returns 0
    // as the callback's result.
    int Add(std::string line) {
        std::lock_guard<std::mutex> hold(m_rec.m_lock);
        m_lines.push_back(std::move(line));
        m_rec.m_changed.notify_all();
        return 0;
    }
    // Takes no lock itself, because WaitFor() calls it from a predicate that already holds the
    // mutex.
    int Find(const std::string& line) const {
        for (std::size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i] == line)
                return static_cast<int>(i);
        return -1;
    }
    Recorder m_rec;
    std::vector<std::string> m_lines;
};

// A server list of the given (host, port) entries.
class ServerList {
public:
    // The buffer is made of 64-bit words to give the structures 8-byte alignment, and the size is
    // rounded up: 100 bytes need 100 / 8 + 1 = 13 words, or 104 bytes.
    ServerList(int environment, const std::vector<std::pair<std::u16string, int>>& entries)
        : m_bytes(FeedServerList::BytesFor(static_cast<int>(entries.size())) / 8 + 1) {
        auto* list = new (m_bytes.data()) FeedServerList();
        list->nEnvironment = environment;
        list->nCount = static_cast<int>(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Entries are constructed in place behind the header, in the order given. Each host
            // has to fit into szHost, terminator included.
            FeedServerEntry* e = new (list->Entries() + i) FeedServerEntry();
            e->nKind = 1;
            std::copy(entries[i].first.begin(), entries[i].first.end(), e->szHost);
            e->nPort = entries[i].second;
        }
    }
    // The pointer leads into this object's buffer, so the ServerList must outlive its use.
    FeedServerList* Get() { return reinterpret_cast<FeedServerList*>(m_bytes.data()); }

private:
    std::vector<std::uint64_t> m_bytes;
};

} // namespace feedtest
