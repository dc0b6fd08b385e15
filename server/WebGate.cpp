#include "WebGate.h"

#include <malloc.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include "ServerLog.h"

namespace {

constexpr std::size_t kGateReadChunk = 16 * 1024;
constexpr std::size_t kMaxChunkLine = 1024;
constexpr std::size_t kMaxTrailers = 8 * 1024; // the trailer lines after the last chunk, together
constexpr int kMappedBlock = 64 * 1024;        // blocks of this size and more are mapped on their own (Start)

// What a connection's buffered bytes count as, by what it reads: a header, a body, or the large-body path's body.
enum Pool { kHeaderPool, kBodyPool, kLargeBodyPool, kPools };

// The path of a request's first line, without its query.
std::string RequestPath(const std::string& header) {
    const std::size_t from = header.find(' ');
    if (from == std::string::npos)
        return {};
    const std::size_t end = header.find_first_of(" ?\r", from + 1);
    return header.substr(from + 1, (end == std::string::npos ? header.size() : end) - from - 1);
}

// Case-insensitive comparison of a header's name.
bool SameName(const std::string& a, const char* b) {
    const std::size_t n = std::char_traits<char>::length(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Trimmed(const std::string& s) {
    const std::size_t from = s.find_first_not_of(" \t");
    if (from == std::string::npos)
        return {};
    return s.substr(from, s.find_last_not_of(" \t") - from + 1);
}

// What the header says of the body: its length, chunked, or refused (an unreadable or oversized length).
struct BodyPlan {
    enum Kind { None, Length, Chunked, TooLarge } kind = None;
    std::size_t length = 0;
    bool expectContinue = false;
};

BodyPlan PlanBody(const std::string& header, std::size_t maxBody) {
    BodyPlan plan;
    std::size_t at = header.find("\r\n");
    while (at != std::string::npos && at + 2 < header.size()) {
        const std::size_t from = at + 2;
        const std::size_t end = header.find("\r\n", from);
        const std::string line = header.substr(from, (end == std::string::npos ? header.size() : end) - from);
        at = end;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = line.substr(0, colon), value = Trimmed(line.substr(colon + 1));
        if (SameName(name, "Transfer-Encoding") && value.find("chunked") != std::string::npos) {
            plan.kind = BodyPlan::Chunked;
        } else if (SameName(name, "Content-Length") && plan.kind != BodyPlan::Chunked) {
            std::size_t n = 0;
            const auto r = std::from_chars(value.data(), value.data() + value.size(), n);
            // A length that is not a number is the library's to refuse: the request goes on without a body.
            if (r.ec == std::errc::result_out_of_range || (r.ec == std::errc() && n > maxBody))
                plan.kind = BodyPlan::TooLarge;
            else if (r.ec == std::errc() && r.ptr == value.data() + value.size())
                plan = {BodyPlan::Length, n, plan.expectContinue};
        } else if (SameName(name, "Expect") && SameName(value, "100-continue")) {
            plan.expectContinue = true;
        }
    }
    return plan;
}

} // namespace

struct WebGate::Impl {
    struct Connection {
        Connection(asio::io_context& io) : socket(io), deadline(io) {}
        asio::ip::tcp::socket socket;
        asio::steady_timer deadline;
        std::string buffer;
        std::size_t headerEnd = std::string::npos; // past the header's empty line, once found
        std::size_t scanned = 0;                   // bytes searched for the header's end, or chunks walked
        std::size_t trailerFrom = std::string::npos; // where the trailer lines begin, once the last chunk is read
        BodyPlan body;
        Pool pool = kHeaderPool;
        std::size_t counted = 0; // of the bytes held (Held), those counted in Impl::buffered[countedIn]
        Pool countedIn = kHeaderPool;
        int served = 0;
        bool busy = false;                  // a worker has its request, or its handler answers later
        std::size_t wholeEnd = 0;           // where its request ends, while it waits for its turn (large bodies)
        std::shared_ptr<Request> answering; // the request being answered, while busy
    };
    using ConnectionPtr = std::shared_ptr<Connection>;

    Impl(ServerLog& log, Handler handler, std::size_t workers, std::size_t maxBody, int maxRequests,
         std::string largeBodyPath, std::size_t maxLargeBody, std::string tooLargeReply)
        : log(log), handler(std::move(handler)), maxBody(maxBody), maxRequests(maxRequests),
          largeBodyPath(std::move(largeBodyPath)), maxLargeBody(maxLargeBody), tooLargeReply(std::move(tooLargeReply)),
          acceptor(io), workerCount(workers) {}

    void Accept();
    void WaitForRequest(const ConnectionPtr& c);
    void Read(const ConnectionPtr& c);
    // Whether the buffer holds a whole request; closes the connection when it never can.
    void Examine(const ConnectionPtr& c);
    // The end of the chunked body that begins at c->headerEnd, or npos while it is not whole; false when malformed.
    bool ChunkedEnd(Connection& c, std::size_t& end);
    void HandOver(const ConnectionPtr& c, std::size_t requestEnd);
    // Hands over the oldest whole large-body request waiting, once none is being answered.
    void HandOverNextLarge();
    // Gives c's request to a worker.
    void Queue(const ConnectionPtr& c);
    void Refuse(const ConnectionPtr& c, const char* status);
    // Reads what the client still sends and throws it away, until it stops or the header's deadline passes, then
    // closes: a close with the body unread would reset the connection before the client reads the answer.
    void Discard(const ConnectionPtr& c);
    void DiscardMore(const ConnectionPtr& c);
    void Close(const ConnectionPtr& c);
    // The request bytes c holds: its buffer, and the request being answered.
    static std::size_t Held(const Connection& c);
    // Brings the count of buffered bytes up to date with what c holds.
    void Recount(Connection& c);
    // How many more bytes c may hold: what is left of its reserve, and the room of its pool (WebGate.h).
    std::size_t Room(const Connection& c) const;
    void Work();

    ServerLog& log;
    const Handler handler;
    const std::size_t maxBody;
    const int maxRequests;
    const std::string largeBodyPath;
    const std::size_t maxLargeBody;
    const std::string tooLargeReply;
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> guard = asio::make_work_guard(io);
    asio::ip::tcp::acceptor acceptor;
    std::thread thread;
    std::set<ConnectionPtr> open; // gate thread only
    // The large-body path's requests are answered one at a time: answering one copies its body (the library's
    // request, the service's parts), so several at once would hold a few times their share. Gate thread only.
    bool answeringLarge = false;
    std::deque<std::weak_ptr<Connection>> waitingLarge; // whole, in the order they became whole
    std::size_t buffered[kPools] = {}; // gate thread only
    bool stopping = false;        // gate thread only
    std::size_t refusedConnections = 0;
    std::size_t lateRequests = 0;

    // What a request's again() reaches the gate through: emptied when the gate stops.
    struct Door {
        explicit Door(Impl* gate) : gate(gate) {}
        std::mutex lock;
        Impl* gate;
    };
    const std::shared_ptr<Door> door = std::make_shared<Door>(this);

    const std::size_t workerCount;
    std::mutex jobLock;
    std::condition_variable jobWake;
    std::deque<std::function<void()>> jobs;
    bool workersStopping = false;
    std::vector<std::thread> workers;
};

bool WebGateSend(int fd, const char* data, std::size_t size, std::chrono::steady_clock::time_point until) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return false;
    }
    return true;
}

void WebGate::Impl::Accept() {
    auto c = std::make_shared<Connection>(io);
    acceptor.async_accept(c->socket, [this, c](const std::error_code& ec) {
        if (ec == asio::error::operation_aborted || stopping || !acceptor.is_open())
            return;
        if (ec) {
            // Out of descriptors, most likely: try again after a pause rather than stop listening for good.
            log.Printf(1, "Web: accepting failed (%s); trying again", ec.message().c_str());
            auto pause = std::make_shared<asio::steady_timer>(io, std::chrono::milliseconds(200));
            pause->async_wait([this, pause](const std::error_code&) {
                if (!stopping && acceptor.is_open())
                    Accept();
            });
            return;
        }
        if (open.size() >= kWebMaxConnections) {
            if (refusedConnections++ % 100 == 0)
                log.Printf(2, "Web: connection refused: %zu open (%zu refused so far)", open.size(),
                           refusedConnections);
            std::error_code ignored;
            c->socket.close(ignored);
        } else {
            open.insert(c);
            WaitForRequest(c);
        }
        Accept();
    });
}

void WebGate::Impl::WaitForRequest(const ConnectionPtr& c) {
    c->headerEnd = std::string::npos;
    c->scanned = 0;
    c->trailerFrom = std::string::npos;
    c->body = {};
    c->pool = kHeaderPool;
    Recount(*c);
    c->deadline.expires_after(kWebHeaderDeadline);
    c->deadline.async_wait([this, weak = std::weak_ptr<Connection>(c)](const std::error_code& ec) {
        const ConnectionPtr c = weak.lock();
        if (ec || !c || c->busy || !open.count(c))
            return;
        if (!c->buffer.empty() && lateRequests++ % 100 == 0)
            log.Printf(2, "Web: a request not whole in time; connection closed (%zu so far)", lateRequests);
        Close(c);
    });
    Examine(c); // pipelined bytes may hold the next request whole already
}

void WebGate::Impl::Read(const ConnectionPtr& c) {
    const std::size_t had = c->buffer.size();
    const std::size_t chunk = std::min(kGateReadChunk, Room(*c));
    if (chunk == 0)
        return Refuse(c, "503 Service Unavailable");
    c->buffer.resize(had + chunk);
    Recount(*c);
    c->socket.async_read_some(asio::buffer(c->buffer.data() + had, chunk),
                              [this, c, had](const std::error_code& ec, std::size_t n) {
                                  if (!open.count(c))
                                      return; // closed meanwhile
                                  c->buffer.resize(had + n);
                                  Recount(*c);
                                  if (ec)
                                      return Close(c);
                                  Examine(c);
                              });
}

bool WebGate::Impl::ChunkedEnd(Connection& c, std::size_t& end) {
    end = std::string::npos;
    const std::size_t limit = c.pool == kLargeBodyPool ? maxLargeBody : maxBody;
    std::size_t at = std::max(c.scanned, c.headerEnd);
    // Every line is looked at once: scanned moves past each whole chunk and each whole trailer line.
    while (c.trailerFrom == std::string::npos) {
        const std::size_t eol = c.buffer.find("\r\n", at);
        if (eol == std::string::npos)
            return c.buffer.size() - at <= kMaxChunkLine;
        std::size_t size = 0;
        const auto r = std::from_chars(c.buffer.data() + at, c.buffer.data() + eol, size, 16);
        if (r.ec != std::errc() || r.ptr == c.buffer.data() + at || size > limit)
            return false;
        if (size == 0) {
            c.trailerFrom = c.scanned = eol + 2;
            break;
        }
        if (eol + 2 + size - c.headerEnd > limit)
            return false;
        if (c.buffer.size() < eol + 2 + size + 2)
            return true; // the chunk's data and its line end are still to come
        at = eol + 2 + size + 2;
        c.scanned = at;
    }
    // The trailer lines up to an empty one, kMaxTrailers at most.
    for (;;) {
        const std::size_t next = c.buffer.find("\r\n", c.scanned);
        if (next == std::string::npos)
            return c.buffer.size() - c.trailerFrom <= kMaxTrailers;
        if (next + 2 - c.trailerFrom > kMaxTrailers)
            return false;
        if (next == c.scanned) {
            end = next + 2;
            return true;
        }
        c.scanned = next + 2;
    }
}

void WebGate::Impl::Examine(const ConnectionPtr& c) {
    if (c->headerEnd == std::string::npos) {
        const std::size_t found = c->buffer.find("\r\n\r\n", c->scanned > 3 ? c->scanned - 3 : 0);
        if (found == std::string::npos) {
            c->scanned = c->buffer.size();
            if (c->buffer.size() > kWebMaxHeader)
                return Refuse(c, "431 Request Header Fields Too Large");
            return Read(c);
        }
        if (found > kWebMaxHeader)
            return Refuse(c, "431 Request Header Fields Too Large");
        c->headerEnd = found + 4;
        c->scanned = c->headerEnd;
        const std::string header = c->buffer.substr(0, found);
        // Only the path that uploads may send a large body.
        const bool large = !largeBodyPath.empty() && RequestPath(header) == largeBodyPath;
        const std::size_t limit = large ? maxLargeBody : maxBody;
        c->body = PlanBody(header, limit);
        if (c->body.kind == BodyPlan::TooLarge) {
            log.Printf(2, "Web: a request announcing a body over its limit refused");
            if (tooLargeReply.empty())
                return Refuse(c, "413 Payload Too Large");
            const std::string answer = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: application/json\r\n"
                                       "Content-Length: " +
                                       std::to_string(tooLargeReply.size()) + "\r\n\r\n" + tooLargeReply;
            WebGateSend(c->socket.native_handle(), answer.data(), answer.size(), std::chrono::steady_clock::now());
            return Discard(c);
        }
        if (c->body.kind != BodyPlan::None) {
            c->pool = large ? kLargeBodyPool : kBodyPool;
            Recount(*c);
            // The body gets time of its own, by its size when it is announced.
            const std::size_t announced = c->body.kind == BodyPlan::Length ? c->body.length : limit;
            c->deadline.expires_after(kWebBodyDeadline + std::chrono::seconds(announced / kWebBodyBytesPerSecond));
            c->deadline.async_wait([this, weak = std::weak_ptr<Connection>(c)](const std::error_code& ec) {
                const ConnectionPtr c = weak.lock();
                if (ec || !c || c->busy || !open.count(c))
                    return;
                if (lateRequests++ % 100 == 0)
                    log.Printf(2, "Web: a request body not whole in time; connection closed (%zu so far)",
                               lateRequests);
                Close(c);
            });
            if (c->body.expectContinue && c->buffer.size() == c->headerEnd) {
                static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
                WebGateSend(c->socket.native_handle(), kContinue, sizeof kContinue - 1,
                            std::chrono::steady_clock::now());
            }
        }
    }
    std::size_t end = std::string::npos;
    switch (c->body.kind) {
    case BodyPlan::None:
        end = c->headerEnd;
        break;
    case BodyPlan::Length:
        if (c->buffer.size() - c->headerEnd >= c->body.length)
            end = c->headerEnd + c->body.length;
        break;
    case BodyPlan::Chunked:
        if (!ChunkedEnd(*c, end))
            return Refuse(c, "400 Bad Request");
        break;
    case BodyPlan::TooLarge:
        break;
    }
    if (end == std::string::npos)
        return Read(c);
    if (c->pool == kLargeBodyPool && answeringLarge) {
        // Its bytes stay counted in the large bodies' share meanwhile; nothing more is read.
        c->deadline.cancel();
        c->wholeEnd = end;
        waitingLarge.push_back(c);
        return;
    }
    HandOver(c, end);
}

void WebGate::Impl::HandOverNextLarge() {
    while (!answeringLarge && !waitingLarge.empty()) {
        const ConnectionPtr c = waitingLarge.front().lock();
        waitingLarge.pop_front();
        if (c && open.count(c))
            HandOver(c, c->wholeEnd);
    }
}

void WebGate::Impl::HandOver(const ConnectionPtr& c, std::size_t requestEnd) {
    c->deadline.cancel();
    c->busy = true;
    answeringLarge = answeringLarge || c->pool == kLargeBodyPool;
    auto request = std::make_shared<Request>();
    request->bytes = c->buffer.substr(0, requestEnd);
    // The listener takes no trailer lines after a chunked body (it refused the whole request) and no service reads
    // them: the request goes on as it would without them.
    if (c->trailerFrom != std::string::npos && c->trailerFrom + 2 < requestEnd)
        request->bytes.erase(c->trailerFrom, requestEnd - 2 - c->trailerFrom);
    c->buffer = c->buffer.substr(requestEnd); // a large body's room is not kept for the next request
    c->answering = request;
    Recount(*c);
    std::error_code ec;
    const auto peer = c->socket.remote_endpoint(ec);
    if (!ec) {
        request->peerAddress = peer.address().to_string();
        request->peerPort = peer.port();
    }
    const auto local = c->socket.local_endpoint(ec);
    if (!ec)
        request->localPort = local.port();
    request->fd = c->socket.native_handle();
    request->last = ++c->served >= maxRequests;
    request->again = [door = door, weak = std::weak_ptr<Connection>(c)] {
        std::lock_guard<std::mutex> hold(door->lock);
        if (Impl* gate = door->gate)
            asio::post(gate->io, [gate, weak] {
                const ConnectionPtr c = weak.lock();
                if (c && c->answering && !gate->stopping && gate->open.count(c))
                    gate->Queue(c);
            });
    };
    Queue(c);
}

void WebGate::Impl::Queue(const ConnectionPtr& c) {
    {
        std::lock_guard<std::mutex> hold(jobLock);
        jobs.push_back([this, c, request = c->answering, large = c->pool == kLargeBodyPool] {
            const Outcome outcome = handler(*request);
            if (outcome == Outcome::Later)
                return;
            const bool keep = outcome == Outcome::Keep && !request->last;
            asio::post(io, [this, c, keep, large] {
                c->busy = false;
                c->answering.reset();
                if (large) {
                    answeringLarge = false;
                    HandOverNextLarge();
                }
                if (open.count(c))
                    Recount(*c);
                if (keep && !stopping && open.count(c))
                    WaitForRequest(c);
                else
                    Close(c);
            });
        });
    }
    jobWake.notify_one();
}

void WebGate::Impl::Refuse(const ConnectionPtr& c, const char* status) {
    const std::string answer = std::string("HTTP/1.1 ") + status + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    WebGateSend(c->socket.native_handle(), answer.data(), answer.size(), std::chrono::steady_clock::now());
    Close(c);
}

void WebGate::Impl::Discard(const ConnectionPtr& c) {
    c->buffer.clear();
    Recount(*c);
    std::error_code ignored;
    c->socket.shutdown(asio::socket_base::shutdown_send, ignored);
    c->deadline.expires_after(kWebHeaderDeadline);
    c->deadline.async_wait([this, weak = std::weak_ptr<Connection>(c)](const std::error_code& ec) {
        if (const ConnectionPtr c = weak.lock(); !ec && c)
            Close(c);
    });
    DiscardMore(c);
}

void WebGate::Impl::DiscardMore(const ConnectionPtr& c) {
    static char scratch[kGateReadChunk]; // the gate's thread only; what lands there is never read
    c->socket.async_read_some(asio::buffer(scratch), [this, c](const std::error_code& ec, std::size_t) {
        if (!open.count(c))
            return;
        if (ec)
            return Close(c);
        DiscardMore(c);
    });
}

void WebGate::Impl::Close(const ConnectionPtr& c) {
    if (!open.erase(c))
        return;
    buffered[c->countedIn] -= c->counted;
    c->counted = 0;
    c->deadline.cancel();
    std::error_code ignored;
    if (c->busy) {
        // A worker writes to it still: the socket closes when the worker gives it back.
        c->socket.shutdown(asio::socket_base::shutdown_both, ignored);
        return;
    }
    c->socket.close(ignored);
}

std::size_t WebGate::Impl::Held(const Connection& c) {
    return c.buffer.size() + (c.answering ? c.answering->bytes.size() : 0);
}

void WebGate::Impl::Recount(Connection& c) {
    const std::size_t held = Held(c);
    buffered[c.countedIn] -= c.counted;
    c.counted = held > kWebRequestReserve ? held - kWebRequestReserve : 0;
    buffered[c.pool] += c.counted;
    c.countedIn = c.pool;
}

std::size_t WebGate::Impl::Room(const Connection& c) const {
    // c's own bytes are counted in its pool already: a change of pool is always followed by a Recount.
    const std::size_t held = Held(c);
    const std::size_t reserveLeft = held < kWebRequestReserve ? kWebRequestReserve - held : 0;
    auto left = [](std::size_t cap, std::size_t used) { return used < cap ? cap - used : 0; };
    if (c.pool == kHeaderPool)
        return reserveLeft + left(kWebMaxBufferedHeaders, buffered[kHeaderPool]);
    std::size_t room = left(kWebMaxBufferedBodies, buffered[kBodyPool] + buffered[kLargeBodyPool]);
    if (c.pool == kLargeBodyPool)
        room = std::min(room, left(kWebMaxBufferedLargeBodies, buffered[kLargeBodyPool]));
    return reserveLeft + room;
}

void WebGate::Impl::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> hold(jobLock);
            jobWake.wait(hold, [this] { return workersStopping || !jobs.empty(); });
            if (workersStopping)
                return;
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        job();
    }
}

WebGate::WebGate(ServerLog& log, Handler handler, std::size_t workers, std::size_t maxBody, int maxRequests,
                 std::string largeBodyPath, std::size_t maxLargeBody, std::string tooLargeReply)
    : m(std::make_unique<Impl>(log, std::move(handler), workers, maxBody, maxRequests, std::move(largeBodyPath),
                               maxLargeBody, std::move(tooLargeReply))) {}

WebGate::~WebGate() {
    Stop();
}

int WebGate::Bind(int port) {
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port));
    std::error_code ec;
    m->acceptor.open(endpoint.protocol(), ec);
    // Only SO_REUSEADDR: a port another process listens on must stay refused.
    if (!ec)
        m->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        m->acceptor.bind(endpoint, ec);
    if (!ec)
        m->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        std::error_code ignored;
        m->acceptor.close(ignored);
        return 0;
    }
    return m->acceptor.local_endpoint().port();
}

void WebGate::Start() {
    // The requests' buffers are large and short-lived. With the C library's threshold moving up to each large block
    // freed, later ones came from the heap, where freed memory stayed with the process: a crowd of uploads and
    // unfinished requests held twice what the shares count. Above a fixed threshold every block is mapped on its
    // own and given back when freed, so the process holds what the shares count.
    mallopt(M_MMAP_THRESHOLD, kMappedBlock);
    for (std::size_t i = 0; i < m->workerCount; ++i)
        m->workers.emplace_back([this] { m->Work(); });
    asio::post(m->io, [this] { m->Accept(); });
    m->thread = std::thread([this] { m->io.run(); });
}

void WebGate::StopListening() {
    asio::post(m->io, [this] {
        std::error_code ignored;
        m->acceptor.close(ignored);
    });
}

void WebGate::Stop() {
    if (!m->thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(m->door->lock);
        m->door->gate = nullptr;
    }
    asio::post(m->io, [this] {
        m->stopping = true;
        std::error_code ignored;
        m->acceptor.close(ignored);
        for (const Impl::ConnectionPtr& c : std::vector<Impl::ConnectionPtr>(m->open.begin(), m->open.end()))
            m->Close(c);
    });
    {
        std::lock_guard<std::mutex> hold(m->jobLock);
        m->workersStopping = true;
    }
    m->jobWake.notify_all();
    for (std::thread& t : m->workers)
        t.join();
    m->workers.clear();
    // What the workers gave back is closed by the gate's thread before it ends.
    m->guard.reset();
    asio::post(m->io, [this] {
        m->jobs.clear();
        m->io.stop();
    });
    m->thread.join();
}
