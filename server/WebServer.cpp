/*
 * Serves the terminal's web services over HTTP and holds the login-check machinery that
 * password-protected routes rely on. The gate hands GatedHttp::Answer a request already read
 * whole; the HTTP library reads it from memory, finds the route, and Impl::Answer calls the
 * handler and sends its reply, or a test fault in its place. A reply that carries a password check
 * ends the pass without an answer: the check runs elsewhere, then the request goes through again
 * and the second pass turns the result into the reply. The thread-local t_pass links these layers
 * and is set just while the library runs. Faults and the announced version are shared under the
 * Impl's mutex, the upload folder under its own.
 */
#include "WebServer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <tuple>
#include <vector>

#include <asio/steady_timer.hpp>
#include <json/reader.h>

#include "JsonText.h"
#include "OwnFiles.h"
#include "PasswordHash.h"
#include "WebServerImpl.h"

namespace {

// The original Content-Type of a form or an upload, kept aside by the pre-routing step.
constexpr const char* kUploadTypeHeader = "X-Tessera-Original-Type";
// With at most ten rows a page this keeps the swap report's offset small: the last page starts at
// (1000000 - 1) * 10 = 9999990.
constexpr std::int64_t kSwapMaxPage = 1000000;

// A stored upload's name: 32 hex digits and ".zip" (WebRandomToken's).
bool IsStoredUpload(const char* name) {
    // The length is tested first, so name + 32 is known to lie inside the string when the suffix
    // and the digits are looked at. Digits of either case pass.
    const size_t n = std::strlen(name);
    return n == 36 && std::strcmp(name + 32, ".zip") == 0 &&
           std::all_of(name, name + 32, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// Removes the oldest stored uploads of the folder open at dir until one more of size bytes keeps it within
// kWebUploadsKeptFiles and kWebUploadsKeptBytes. Only plain files of the stored names are counted and removed.
void MakeRoomForUpload(int dir, std::uint64_t size) {
    // closedir closes the descriptor given to fdopendir, so the listing gets a copy and dir stays
    // open for the removals and for the caller. The copy shares dir's read position, so dir must
    // not have been listed before.
    const int listed = ::dup(dir);
    DIR* d = listed >= 0 ? ::fdopendir(listed) : nullptr;
    // A failed fdopendir does not take over the descriptor, which is why the copy is closed here.
    // Nothing is removed then, and the caller goes on with its upload.
    if (!d) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    // The size is remembered with the name so that the running total can be lowered after a
    // removal without asking the file system again.
    struct Kept {
        std::int64_t modifiedNs;
        std::string name;
        std::uint64_t bytes;
    };
    std::vector<Kept> kept;
    std::uint64_t total = 0;
    while (const dirent* e = ::readdir(d)) {
        struct stat st {};
        // Without following links, a link is seen as a link and fails the plain-file test, so
        // neither it nor its target counts. An entry that vanished since it was listed is skipped
        // as well.
        if (!IsStoredUpload(e->d_name) || ::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        // Seconds and nanoseconds are joined into one number so that times compare directly: 5 s
        // and 7 ns become 5000000007.
        kept.push_back({std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec, e->d_name,
                        static_cast<std::uint64_t>(st.st_size)});
        total += static_cast<std::uint64_t>(st.st_size);
    }
    ::closedir(d);
    // Oldest first; the name decides between equal times, so the order of removal does not depend
    // on the order of the listing.
    std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) {
        return std::tie(a.modifiedNs, a.name) < std::tie(b.modifiedNs, b.name);
    });
    // The + 1 and + size stand for the upload about to be written. With exactly
    // kWebUploadsKeptFiles files kept, one is removed and the loop ends, if the bytes fit too. A
    // size above the byte bound on its own makes the loop try every stored upload.
    for (size_t oldest = 0, files = kept.size();
         oldest < kept.size() && (files + 1 > kWebUploadsKeptFiles || total + size > kWebUploadsKeptBytes); ++oldest) {
        // The counts go down only for a file really removed. One that cannot be removed still
        // counts, and the loop makes up for it with the next oldest.
        if (::unlinkat(dir, kept[oldest].name.c_str(), 0) == 0) {
            --files;
            total -= kept[oldest].bytes;
        }
    }
}

std::string CodeReply(const char* code, const std::string& msg) {
    return OrderedJson().Str("code", code).Str("msg", msg).End();
}

// The parts of a multipart/form-data body: name -> content (file parts by their field name too).
bool ParseMultipart(const std::string& body, std::string boundary, std::map<std::string, std::string>& parts,
                    std::string& fileName) {
    // False means a malformed body, but parts and fileName may already hold what was read before
    // the fault, so a caller must look at the result first.
    if (boundary.empty()) {
        // No boundary in the Content-Type: the body's first line is "--<boundary>".
        const size_t eol = body.find("\r\n");
        if (body.compare(0, 2, "--") != 0 || eol == std::string::npos)
            return false;
        // For a first line of "--abc" the line end is at 5, and the 3 characters from position 2
        // give "abc".
        boundary = body.substr(2, eol - 2);
    }
    const std::string delimiter = "--" + boundary;
    // Text before the first delimiter is passed over. At the start of each round, at stands on a
    // delimiter.
    size_t at = body.find(delimiter);
    while (at != std::string::npos) {
        at += delimiter.size();
        if (body.compare(at, 2, "--") == 0)
            return true; // closing delimiter
        if (body.compare(at, 2, "\r\n") != 0)
            return false;
        at += 2;
        const size_t headersEnd = body.find("\r\n\r\n", at);
        if (headersEnd == std::string::npos)
            return false;
        const std::string headers = body.substr(at, headersEnd - at);
        // The line break before a delimiter belongs to the delimiter, so it is searched for
        // together with it and stays out of the content. A part without a following delimiter, as
        // in a body cut short, fails here.
        const size_t next = body.find("\r\n" + delimiter, headersEnd + 4);
        if (next == std::string::npos)
            return false;
        auto attribute = [&](const std::string& key) -> std::string {
            // Looks for the key with its opening quote. The caller passes " name" with a leading
            // space because "name" alone would also be found inside "filename".
            const size_t k = headers.find(key + "=\"");
            if (k == std::string::npos)
                return {};
            const size_t from = k + key.size() + 2, to = headers.find('"', from);
            return to == std::string::npos ? std::string() : headers.substr(from, to - from);
        };
        const std::string name = attribute(" name");
        // With several file parts the last non-empty file name stays.
        if (!attribute("filename").empty())
            fileName = attribute("filename");
        // A part without a name is dropped, and a repeated name keeps the later content. That
        // differs from WebSplitPairs, where the first value stays.
        if (!name.empty())
            parts[name] = body.substr(headersEnd + 4, next - headersEnd - 4);
        // Steps over the line break found with the delimiter, so the search finds that same
        // delimiter again and the next round starts on it.
        at = body.find(delimiter, next + 2);
    }
    // Reached only if the body holds no delimiter at all, since each round that comes to its end
    // has already found the next one.
    return false;
}

// Joins three values of the Version section with dots: 3, 1 and 4 read as "3.1.4". Each is asked
// for with "0" as its fallback.
std::string InstalledVersion(const std::filesystem::path& programDir) {
    const std::filesystem::path ini = programDir / "config" / "qdsvr.ini";
    return WebReadIni(ini, "Version", "Major", "0") + "." + WebReadIni(ini, "Version", "Minor", "0") + "." +
           WebReadIni(ini, "Version", "ThirdVer", "0");
}

} // namespace

// ---- shared helpers ------------------------------------------------------------------------------------------

WebParams WebSplitPairs(const std::string& text) {
    // Pairs are split before they are decoded, so an encoded "&" or "=" stays inside its key or
    // value. "a=1&b&c=x=y" gives a = "1", b = "" and c = "x=y"; emplace does not overwrite, so the
    // first of two equal keys stays.
    WebParams out;
    size_t at = 0;
    // The bound includes the text's size: a last piece ends at the size, at becomes size + 1, and
    // the loop stops. An empty text takes one round that adds nothing.
    while (at <= text.size()) {
        size_t amp = text.find('&', at);
        if (amp == std::string::npos)
            amp = text.size();
        const std::string piece = text.substr(at, amp - at);
        if (!piece.empty()) {
            // Without "=" the position is npos, so the whole piece becomes the key.
            const size_t eq = piece.find('=');
            const std::string key = WebUrlDecode(piece.substr(0, eq));
            const std::string value = eq == std::string::npos ? std::string() : WebUrlDecode(piece.substr(eq + 1));
            out.emplace(key, value);
        }
        at = amp + 1;
    }
    return out;
}

WebParams WebRequestParams(const httplib::Request& req) {
    // The library's parameters go in first and emplace keeps them, so a pair in the body cannot
    // replace one of the same name from there.
    WebParams out;
    for (const auto& [key, value] : req.params)
        out.emplace(key, value);
    // Leading blanks are skipped before the test, so a JSON object set off by spaces or line
    // breaks is still recognised and not split into pairs. A blank body adds nothing.
    const size_t first = req.body.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && req.body[first] != '{')
        for (auto& [key, value] : WebSplitPairs(req.body))
            out.emplace(key, value);
    return out;
}

std::string WebLogPath(const std::string& path) {
    std::string out = path.substr(0, path.find_first_of("?&"));
    const size_t action = out.find(".do");
    if (action != std::string::npos)
        out.resize(action + 3);
    const size_t embedded = out.find("://");
    if (embedded != std::string::npos)
        out.resize(embedded);
    return out;
}

std::optional<std::int64_t> WebParseInt(const std::string& text, std::int64_t lo, std::int64_t hi) {
    // The whole text must be one number: "5x", " 5" and "+5" are refused, as is a number too large
    // for 64 bits. The bounds are inclusive, so with 1 to 10 the text "10" passes and "11" does
    // not.
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || at != end || value < lo || value > hi)
        return std::nullopt;
    return value;
}

std::optional<Json::Value> WebParseJsonObject(const std::string& body) {
    Json::Value root;
    std::string errors;
    // A valid array or plain value is refused like broken text, so callers can look up members by
    // name without checking the type first.
    if (!ParseJsonText(Json::CharReaderBuilder(), body, root, errors) || !root.isObject())
        return std::nullopt;
    return root;
}

// ---- listener and transport ----------------------------------------------------------------------------------

namespace {

// One pass of a worker over a request: the request, and whether its answer comes later (a password check runs
// first), in which case what the library writes in this pass goes nowhere.
struct WebPass {
    WebGate::Request& request;
    bool later = false;
};
// Lets Impl::Answer, StartCheck and the logger reach the current pass through the library, whose
// callbacks have no argument for it. It points to an object on GatedHttp::Answer's stack and is
// null outside process_request.
thread_local WebPass* t_pass = nullptr;

// A request the gate has read whole, for the library to read from memory; the answer goes to the connection's
// socket within kWebWriteTimeout.
class WholeRequestStream : public httplib::Stream {
public:
    // The deadline is set once, before the request is handled, so it covers the pass as a whole:
    // time spent in the handler, or in a delay fault, is taken from the time left for sending.
    explicit WholeRequestStream(const WebPass& pass)
        : m_pass(pass), m_request(pass.request), m_until(std::chrono::steady_clock::now() + kWebWriteTimeout) {}
    bool is_readable() const override { return m_read < m_request.bytes.size(); }
    bool is_writable() const override { return !m_failed; }
    ssize_t read(char* ptr, size_t size) override {
        // Once the request is used up this gives 0, which the library takes as the end of the
        // stream.
        const size_t n = std::min(size, m_request.bytes.size() - m_read);
        std::memcpy(ptr, m_request.bytes.data() + m_read, n);
        m_read += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        // Reports success so that the library ends the pass in the normal way, while nothing
        // reaches the client before the real answer.
        if (m_pass.later)
            return static_cast<ssize_t>(size);
        // A failure is final: after part of an answer is lost, further bytes would make no sense
        // to the client. is_writable then turns false, and GatedHttp::Answer asks for the
        // connection to be closed.
        if (m_failed || !WebGateSend(m_request.fd, ptr, size, m_until)) {
            m_failed = true;
            return -1;
        }
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = m_request.peerAddress;
        port = m_request.peerPort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = m_request.localPort;
    }
    socket_t socket() const override { return m_request.fd; }

private:
    // Held by reference, because StartCheck sets the pass's later flag in the middle of the pass,
    // after this stream was built.
    const WebPass& m_pass;
    const WebGate::Request& m_request;
    const std::chrono::steady_clock::time_point m_until;
    size_t m_read = 0;
    bool m_failed = false;
};

} // namespace

WebGate::Outcome GatedHttp::Answer(WebGate::Request& request) {
    // The pass and the stream live for this one run of the library. A request with a password
    // check comes through here again, with a new pass and a new write deadline.
    WebPass pass{request};
    WholeRequestStream stream(pass);
    bool closed = false;
    // Must be set before process_request, since Impl::Answer uses it without a null check, and is
    // cleared after it because the pass ends with this call.
    t_pass = &pass;
    const bool answered = process_request(stream, request.last, closed, [](httplib::Request&) {});
    t_pass = nullptr;
    // Tested before the library's own result, which in this case describes an answer that was
    // never sent.
    if (pass.later)
        return WebGate::Outcome::Later;
    // The connection is kept only if the library answered, did not ask to close, and no write
    // failed.
    return answered && !closed && stream.is_writable() ? WebGate::Outcome::Keep : WebGate::Outcome::Close;
}

void WebServer::Impl::Journal(const std::string& service, Json::Value entry) {
    // The entry is taken by value so that the service name can be added to it; a "service" member
    // already there is replaced.
    entry["service"] = service;
    ctx.journal.Append(std::move(entry));
}

void WebServer::Impl::Route(const char* method, const std::string& pattern, WebHandler handler, size_t maxBody) {
    // The size bound travels with the route's handler, so each route has its own. The lambda keeps
    // a plain pointer to this Impl, which must outlive the library's routes.
    auto fn = [this, handler = std::move(handler), maxBody](const httplib::Request& req, httplib::Response& res) {
        Answer(req, res, handler, maxBody);
    };
    if (std::string(method) == "GET")
        http.Get(pattern, fn);
    else
        http.Post(pattern, fn);
}

void WebServer::Impl::Answer(const httplib::Request& req, httplib::Response& res, const WebHandler& handler,
                             size_t maxBody) {
    WebReply reply;
    // Tested before pending is looked at and before the handler runs, so a body over the route's
    // bound is never parsed.
    if (req.body.size() > maxBody) {
        ctx.log.Printf(2, "Web %s %s: body of %zu bytes refused", req.method.c_str(), WebLogPath(req.path).c_str(),
                       req.body.size());
        reply.body = CodeReply("error", "the request body is too large");
    } else {
        // An exception from the handler, from a check's continuation or from starting a check ends
        // as an error body for this one request, with its details only in the log.
        try {
            // A request whose password check has run is answered by what its handler asked to do next.
            if (auto check = std::static_pointer_cast<WebCheck>(t_pass->request.pending)) {
                // Cleared before the continuation runs, so that its reply may carry another check,
                // which StartCheck then stores in the same place. The local pointer keeps this
                // check alive.
                t_pass->request.pending.reset();
                const std::vector<bool>& matches = check->check.matches;
                // One match is enough for Ok; the full list is passed on so that the continuation
                // can see which entry matched.
                const bool ok = std::find(matches.begin(), matches.end(), true) != matches.end();
                // A check that did not run is never answered as a failure.
                reply = check->limited || check->check.skipped
                            ? check->then(LoginCheck::Limited, {})
                            : check->then(ok ? LoginCheck::Ok : LoginCheck::Wrong, matches);
            } else {
                reply = handler(req);
            }
            // On true the answer comes in a later pass and the response is left empty. On false
            // StartCheck has already put the refusal into reply, which is sent below like any
            // other.
            if (reply.check && StartCheck(req, reply))
                return;
        } catch (const std::exception& e) {
            ctx.log.Printf(1, "Web %s %s failed: %s", req.method.c_str(), WebLogPath(req.path).c_str(), e.what());
            reply.body = CodeReply("error", "the service failed");
        }
    }
    std::optional<WebFault> fault;
    {
        // The fault is copied so that the lock is free again before a delay fault sleeps;
        // otherwise the other requests would wait for it.
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = faults.find(req.path);
        if (it != faults.end())
            fault = it->second;
    }
    // The status with a fault, unless the fault sets another; the reply's own status and headers
    // are applied only without one.
    res.status = 200;
    if (fault) {
        ctx.log.Printf(3, "Web %s: test fault %s", WebLogPath(req.path).c_str(), fault->kind.c_str());
        if (fault->kind == "delay") {
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
        } else if (fault->kind == "not_json") {
            reply = {"<html><body>Service unavailable</body></html>", "text/html"};
        } else if (fault->kind == "deep") {
            // A success reply whose data is nested deeper than JSON readers go by default.
            reply.body = "{\"code\":\"success\",\"data\":" + std::string(1000, '[') + std::string(1000, ']') + "}";
        } else if (fault->kind == "code_error") {
            reply.body = CodeReply("error", "test fault");
        } else if (fault->kind == "http_500") {
            res.status = 500;
            reply = {"<html><body>Internal Server Error</body></html>", "text/html"};
        } else if (fault->kind == "oversized") {
            // Valid JSON beginning as a success reply, but larger than any client accepts.
            reply.body = "{\"code\":\"success\",\"pad\":\"" + std::string(kWebMaxBody + 1024, 'x') + "\"}";
        } else if (fault->kind == "no_length") {
            // A chunked reply: no Content-Length.
            auto body = std::make_shared<std::string>(reply.body);
            // The library calls this after Answer has returned, so the body is held by a shared
            // pointer. The first call, at offset 0, sends it all; the next finds the offset at the
            // end and closes the chunks.
            res.set_chunked_content_provider(reply.type, [body](size_t offset, httplib::DataSink& sink) {
                if (offset < body->size())
                    sink.write(body->data() + offset, body->size() - offset);
                else
                    sink.done();
                return true;
            });
            // Returns before set_content below, which would give the response a known length
            // again.
            return;
        }
    }
    if (!fault) {
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            res.set_header(name, value);
    }
    res.set_content(reply.body, reply.type);
}

bool WebServer::Impl::StartCheck(const httplib::Request& req, WebReply& reply) {
    // Taken out of the reply because the reply is overwritten when the attempt is refused, while
    // the check must live on in the callbacks.
    const std::shared_ptr<WebCheck> check = std::move(reply.check);
    WebGate::Request& request = t_pass->request;
    const std::string path = WebLogPath(req.path);
    // An attempt held behind the person's checks in flight is decided on the thread that ends the last of them.
    auto later = [this, check, path, again = request.again](AttemptLimits::Verdict verdict) {
        // Runs after the first pass has ended, so the lambda holds its own copies of the check,
        // the path and the call that resumes the request.
        if (verdict == AttemptLimits::Verdict::Check && RunCheck(check, again))
            return; // the check's end answers
        ctx.log.Printf(2, "Web %s: attempt refused after failed ones, or with the password pool full", path.c_str());
        // Set before again(), because the resumed pass reads it and may run at once on another
        // thread.
        check->limited = true;
        again();
    };
    // A check whose client has gone (the connection reset, or closed by the gate) is skipped: nobody waits for its
    // answer. A client that only closed its sending side after the request still reads the answer. Until the check
    // begins, its place in the person's budget is given back as soon as another attempt needs it.
    check->attempt = std::make_shared<AttemptLimits::Attempt>(
        check->person, [client = ClientSocket(request.fd)] { return client.StillConnected(); });
    // Three ways on: Wait refuses the attempt now, Later leaves it to the callback above, and
    // Check means this thread starts it below.
    const AttemptLimits::Verdict verdict = ctx.loginLimits.Admit(check->attempt, NowMs(), later);
    if (verdict == AttemptLimits::Verdict::Wait) {
        ctx.log.Printf(2, "Web %s: attempt refused after failed ones (from %s)", path.c_str(), req.remote_addr.c_str());
        reply = check->then(LoginCheck::Limited, {});
        return false;
    }
    // Both are in place before RunCheck, since the check runs elsewhere and may end before
    // RunCheck returns. The pending check is what tells the next pass to call the continuation
    // instead of the handler.
    request.pending = check;
    t_pass->later = true;
    if (verdict == AttemptLimits::Verdict::Later || RunCheck(check, request.again))
        return true;
    // The check was not taken, so this pass has to answer itself: with later still set, the stream
    // would drop the refusal it is about to write.
    request.pending.reset();
    t_pass->later = false;
    ctx.log.Printf(2, "Web %s: too many logins waiting for their password check", path.c_str());
    reply = check->then(LoginCheck::Limited, {});
    return false;
}

bool WebServer::Impl::RunCheck(const std::shared_ptr<WebCheck>& check, const std::function<void()>& again) {
    // No stored password means there is nothing to compare with. The wait hides that from the
    // client, as an instant refusal would show that the account does not exist.
    if (check->check.stored.empty()) {
        // Answered as a wrong password, as late as a check of an account, without taking a check's place; begun at
        // once, as a check is when the pool is free.
        const bool begun = check->attempt->Begin();
        const PasswordPool::StandIn standIn = ctx.passwordChecks.StandInFor(check->standIns);
        // The handler holds the timer's shared pointer; otherwise the timer would be destroyed on
        // return and its wait cancelled.
        auto timer = std::make_shared<asio::steady_timer>(ctx.io, standIn.wait);
        timer->async_wait([this, timer, check, again, begun, standIn](const std::error_code&) {
            if (begun)
                ctx.passwordChecks.StoodIn(standIn);
            // The outcome is recorded before the request resumes. An attempt that could not begin
            // is reported as unchecked, not as failed.
            ctx.loginLimits.Finish(check->attempt,
                                   begun ? AttemptLimits::Outcome::Failed : AttemptLimits::Outcome::Unchecked, NowMs());
            again();
        });
        return true;
    }
    // These capture the attempt, not the check: they are stored inside the check, and a pointer
    // back to it would keep it alive for ever. Begin claims the attempt when its turn comes, while
    // Wanted asks about it.
    check->check.wanted = [attempt = check->attempt] { return attempt->Begin(); };
    check->check.present = [attempt = check->attempt] { return attempt->Wanted(); };
    const bool queued =
        ctx.passwordChecks.Submit(check->person, check->check, [this, check, again](const PasswordCheck& done) {
            // The result is copied into the shared check because the resumed pass reads it there,
            // after this callback has returned.
            check->check.matches = done.matches;
            check->check.skipped = done.skipped;
            const bool ok = std::find(done.matches.begin(), done.matches.end(), true) != done.matches.end();
            ctx.loginLimits.Finish(check->attempt,
                                   done.skipped ? AttemptLimits::Outcome::Unchecked
                                   : ok         ? AttemptLimits::Outcome::Matched
                                                : AttemptLimits::Outcome::Failed,
                                   NowMs());
            again();
        });
    // An admitted attempt that the pool did not take is ended here as unchecked. The caller learns
    // it from the false result and answers the refusal.
    if (!queued)
        ctx.loginLimits.Finish(check->attempt, AttemptLimits::Outcome::Unchecked, NowMs());
    return queued;
}

WebServer::WebServer(PlatformContext& ctx, std::filesystem::path programDir, std::filesystem::path rsaKey)
    : m(std::make_unique<Impl>(ctx, std::move(programDir))) {
    // Keys that cannot be loaded do not stop the server: the failure is logged and the services
    // that need no keys still work.
    std::string error;
    if (!m->keys.LoadPrivateKey(rsaKey, error))
        ctx.log.Printf(1, "Web services: %s; the customer query, bind and web login answer their failure body",
                       error.c_str());
    if (!m->keys.LoadAesKeys(m->programDir / "config" / "cipher.ini", error))
        ctx.log.Printf(1, "Web services: %s; the new demo account answers its failure body", error.c_str());

    httplib::Server& http = m->http;
    // The library's bound has to let the log upload through; the bound of each route is applied
    // later, in Impl::Answer.
    http.set_payload_max_length(kWebMaxUpload);
    // What the answers' Keep-Alive header tells the client; the gate keeps to it.
    http.set_keep_alive_timeout(kWebHeaderDeadline.count());
    http.set_keep_alive_max_count(kWebRequestsPerConnection);
    http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        // The listener refuses a multipart type without a boundary, and a form body over 8 KiB, before any handler
        // runs. The services read forms and parts themselves, so such a body is taken as plain bytes and the
        // original type kept aside. The request object is the listener's own, handed over as const only by the
        // callback's signature.
        const std::string type = req.get_header_value("Content-Type");
        // rfind from position 0 tests the beginning only, so parameters after the type, such as a
        // boundary or a charset, do not matter.
        if (type.rfind("multipart/form-data", 0) == 0 || type.rfind("application/x-www-form-urlencoded", 0) == 0) {
            auto& mutableReq = const_cast<httplib::Request&>(req);
            // Headers can hold several entries of one name, so the old type is erased first; just
            // adding the new one would leave both.
            mutableReq.headers.erase("Content-Type");
            mutableReq.headers.emplace("Content-Type", "application/octet-stream");
            mutableReq.headers.emplace(kUploadTypeHeader, type);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Method and path only: queries and bodies carry passwords, sids and tokens.
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        if (t_pass && t_pass->later)
            return; // answered in a later pass
        m->ctx.log.Printf(4, "Web %s %s -> %d", req.method.c_str(), WebLogPath(req.path).c_str(), res.status);
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library also comes here for error statuses set by a handler. A body already there,
        // such as that of the http_500 fault, is kept.
        if (res.body.empty())
            res.set_content(CodeReply("error", "no such service"), "application/json;charset=UTF-8");
    });
    // The library takes the first registered pattern that fits, so this order matters where two
    // patterns fit the same path.
    m->RegisterServiceRoutes();
    m->RegisterAccountRoutes();
    m->RegisterBackOfficeRoutes();
    m->RegisterMessageRoutes();
    m->RegisterPageRoutes();
    m->RegisterAdRoutes();
}

WebServer::~WebServer() {
    // The routes and check callbacks use the Impl through plain pointers, so the gate is stopped
    // before the Impl is destroyed.
    Stop();
}

bool WebServer::Bind(int port) {
    // The gate's result is kept for Port(); zero or less counts as a failure.
    m->port = m->gate.Bind(port);
    return m->port > 0;
}

int WebServer::Port() const {
    return m->port;
}

void WebServer::SetPorts(const std::map<std::string, int>& ports) {
    // Keys are a service and an environment, such as "trade_demo" or "market_real". The server
    // list reads this map without a lock, so it has to be set before Start.
    m->ports = ports;
}

void WebServer::Start() {
    m->gate.Start();
}

void WebServer::StopListening() {
    m->gate.StopListening();
}

void WebServer::Stop() {
    m->gate.Stop();
}

void WebServer::Reset() {
    // Returns the state changed by hooks and logins to its beginning; ports and keys stay. The
    // mutex is taken before tokenMutex, and code that needs both must keep that order to avoid a
    // deadlock.
    std::lock_guard<std::mutex> lock(m->mutex);
    m->faults.clear();
    m->version = Json::Value(Json::nullValue);
    m->ctx.loginLimits.Clear();
    std::lock_guard<std::mutex> tokens(m->tokenMutex);
    m->relationTokens.clear();
}

void WebServer::RegisterHooks(HookServer& hooks) {
    // The hooks keep a pointer to this server, so it must outlive their use.
    hooks.Register("web_fault", [this](const Json::Value& body) {
        static const char* const kKinds[] = {"none",     "not_json", "code_error", "no_length",
                                             "http_500", "delay",    "oversized",  "deep"};
        // The order of the tests matters: the first character may be read only once the path is
        // known to be a non-empty text.
        if (!body["path"].isString() || body["path"].asString().empty() || body["path"].asString()[0] != '/')
            return HookResult::Fail("\"path\" names a web path such as /news/demo/queryVersion");
        const std::string kind = body["fault"].isString() ? body["fault"].asString() : "";
        // The list and the branches in Impl::Answer belong together: a kind added only here would
        // leave the reply's body as it is.
        if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds))
            return HookResult::Fail("\"fault\" is one of none, not_json, code_error, no_length, http_500, delay, "
                                    "oversized, deep");
        std::int64_t delay = 0;
        std::string error;
        // The range applies only to a delay that was read. Otherwise a non-empty error refuses the
        // call, and an empty one lets it go on.
        if (HookInt(body, "delay_ms", delay, error) && (delay < 0 || delay > 60000))
            return HookResult::Fail("\"delay_ms\" must be from 0 to 60000");
        if (!error.empty())
            return HookResult::Fail(error);
        std::lock_guard<std::mutex> lock(m->mutex);
        // A path has at most one fault: a new one replaces the old, and "none" removes it. It
        // stays in force for later requests until then or until Reset.
        if (kind == "none")
            m->faults.erase(body["path"].asString());
        else
            m->faults[body["path"].asString()] = WebFault{kind, static_cast<int>(delay)};
        return HookResult{};
    });
    hooks.Register("version", [this](const Json::Value& body) {
        std::lock_guard<std::mutex> lock(m->mutex);
        // A call without a version text goes back to announcing the installed one.
        if (!body["version"].isString() || body["version"].asString().empty()) {
            m->version = Json::Value(Json::nullValue);
            return HookResult{};
        }
        // Built apart and stored only when every member has passed, so a refused call leaves the
        // announced version as it was. Missing members become empty texts.
        Json::Value v(Json::objectValue);
        for (const char* key : {"isForce", "version", "comment", "url"}) {
            if (body.isMember(key) && !body[key].isString())
                return HookResult::Fail(std::string("\"") + key + "\" must be a text");
            v[key] = body.get(key, "").asString();
        }
        m->version = v;
        return HookResult{};
    });
}

// ---- account server, version, log service, usage statistics ---------------------------------------------------

void WebServer::Impl::RegisterServiceRoutes() {
    Route("GET", "/ams/servers", [this](const httplib::Request& req) {
        const WebParams p = WebRequestParams(req);
        // Only the exact text "real" selects the real servers; a missing or different value means
        // demo.
        const std::string env = p.count("env") && p.at("env") == "real" ? "real" : "demo";
        const std::string account = p.count("account") ? p.at("account") : "";
        WebReply reply{{}, "application/xml;charset=UTF-8"};
        // Anyone may ask, without a password: the answer depends on the name's form only, so that it does not tell
        // which accounts exist. The servers are the same for every account.
        if (!WebIsLoginNameForm(account)) {
            reply.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Result Code=\"AMS_NOT_FOUND_USER\"/>";
            return reply;
        }
        std::string servers;
        auto add = [&](const char* portName, const char* type) {
            // "trade" and "demo" give the key "trade_demo". A server whose port is not set is left
            // out, and the result code is still AMS_OK.
            const auto it = ports.find(std::string(portName) + "_" + env);
            if (it != ports.end())
                servers +=
                    "<Server Ip=\"127.0.0.1\" Port=\"" + std::to_string(it->second) + "\" Type=\"" + type + "\"/>";
        };
        add("trade", "QDGAMESVR");
        add("market", "QUOTE");
        reply.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Result Code=\"AMS_OK\">" + servers + "</Result>";
        return reply;
    });

    Route("GET", R"(/news/(demo|real)/queryVersion)", [this](const httplib::Request&) {
        Json::Value v;
        {
            // Copied under the lock so that the answer is built, and the ini read if need be,
            // without holding it.
            std::lock_guard<std::mutex> lock(mutex);
            v = version;
        }
        OrderedJson data;
        if (v.isObject())
            data.Str("isForce", v["isForce"].asString())
                .Str("version", v["version"].asString())
                .Str("comment", v["comment"].asString())
                .Str("url", v["url"].asString());
        else
            data.Str("isForce", "0").Str("version", InstalledVersion(programDir)).Str("comment", "").Str("url", "");
        // The data is JSON text already, so it goes in raw; as a string it would reach the
        // terminal quoted.
        return WebReply{OrderedJson().Str("code", "success").Raw("data", data.End()).End()};
    });

    // Start and device reports: JSON objects (the terminal writes " : " around some colons, which JSON allows);
    // the result is only logged by the terminal.
    for (const char* name : {"startLog", "updateImei"}) {
        const std::string service = name;
        Route("POST", "/log/public/app/" + service, [this, service](const httplib::Request& req) {
            // Parsed only to make sure that it is an object; the journal gets the body as the text
            // that came in.
            const auto body = WebParseJsonObject(req.body);
            if (!body) {
                ctx.log.Printf(2, "Web log %s: the body is not a JSON object", service.c_str());
                return WebReply{CodeReply("1", "the body is not a JSON object")};
            }
            Json::Value entry(Json::objectValue);
            entry["path"] = service;
            entry["body"] = req.body;
            Journal("log", entry);
            return WebReply{CodeReply("0", "success")};
        });
    }

    Route(
        "POST", kWebUploadPath,
        [this](const httplib::Request& req) {
            // Read from the header set by the pre-routing step, since Content-Type itself has been
            // replaced by then.
            std::string type = req.get_header_value(kUploadTypeHeader), boundary;
            const size_t b = type.find("boundary=");
            if (b != std::string::npos) {
                // The 9 is the length of "boundary=". From boundary="ab"; x=1 the cut at the
                // semicolon leaves "ab" in quotes, and the quotes are taken off next. Without a
                // boundary, ParseMultipart uses the body's first line.
                boundary = type.substr(b + 9);
                boundary = boundary.substr(0, boundary.find(';'));
                if (boundary.size() >= 2 && boundary.front() == '"')
                    boundary = boundary.substr(1, boundary.size() - 2);
            }
            std::map<std::string, std::string> parts;
            std::string fileName;
            if (!ParseMultipart(req.body, boundary, parts, fileName) || !parts.count("file") || parts["file"].empty()) {
                ctx.log.Write(2, "Web log upload: no file part in the form");
                return WebReply{CodeReply("1", "the form holds no file")};
            }
            // Made and opened without following a link, and written into by its descriptor only: whatever is
            // planted under that name, nothing is changed or written through it.
            // The folder keeps the newest uploads within its bounds: room is made before this one is written.
            const std::string& file = parts["file"];
            // Held from making room until the file is written; otherwise two uploads could count
            // on the same free room and exceed the bounds together.
            std::lock_guard<std::mutex> keeping(uploadsMutex);
            std::string why;
            const int dir = OpenOwnFolder("uploads", why, ctx.dataFolder);
            if (dir >= 0)
                MakeRoomForUpload(dir, file.size());
            // The stored name is random and the client's file name goes only into the journal, so
            // a client cannot choose where its data lands. With O_EXCL a name already taken is an
            // error, not an overwrite.
            const std::string stored = WebRandomToken() + ".zip";
            const int fd = dir >= 0 ? OpenOwnFile(stored, O_EXCL, why, dir) : -1;
            bool kept = fd >= 0;
            for (size_t at = 0; kept && at < file.size();) {
                // One write may take only part of the data, so the loop goes on from where it
                // stopped. An interrupted write is tried again; any other error, or a write of
                // nothing, ends the loop as a failure.
                const ssize_t n = ::write(fd, file.data() + at, file.size() - at);
                kept = n > 0 || (n < 0 && errno == EINTR);
                at += n > 0 ? static_cast<size_t>(n) : 0;
            }
            // A failed open has normally given its reason already. After a failed write errno
            // still holds the cause, and has to be read before close can change it.
            if (!kept && why.empty())
                why = std::strerror(errno);
            // Closing can report an error held back from an earlier write, so an upload counts as
            // kept only after it. An earlier failure keeps its own reason.
            if (fd >= 0 && ::close(fd) != 0 && kept) {
                kept = false;
                why = std::strerror(errno);
            }
            // A partly written archive is removed, so that it is not taken for a whole one and
            // does not use up the folder's bounds.
            if (!kept && fd >= 0)
                ::unlinkat(dir, stored.c_str(), 0);
            if (dir >= 0)
                ::close(dir);
            if (!kept) {
                ctx.log.Printf(1, "Web log upload: cannot write the archive (%s)", why.c_str());
                return WebReply{CodeReply("2", "the archive could not be kept")};
            }
            // The journal is written only for an archive that was kept; form fields that were not
            // sent appear as empty texts.
            Json::Value entry(Json::objectValue);
            entry["path"] = "uploadLog";
            for (const char* field : {"companyId", "customerNo", "deviceType", "platform", "appVerCode"})
                entry[field] = parts.count(field) ? parts[field] : "";
            entry["fileName"] = fileName;
            entry["size"] = Json::UInt64(parts["file"].size());
            entry["stored"] = stored;
            Journal("log", entry);
            ctx.log.Printf(3, "Web log upload: %zu bytes kept as %s", parts["file"].size(), stored.c_str());
            return WebReply{CodeReply("0", "success")};
        },
        kWebMaxUpload);

    // Swap report: the stored daily swap rates of the symbols between two dates (inclusive), ten a page.
    Route("GET", R"(/report/(demo|real)/rpt_swap.ucs)", [this](const httplib::Request& req) {
        const WebParams p = WebRequestParams(req);
        // A missing parameter reads as empty, which gives page and count their defaults below.
        auto param = [&](const char* key) { return p.count(key) ? p.at(key) : std::string(); };
        const auto begin = ParseUtcTime(param("BeginTime"));
        const auto end = ParseUtcTime(param("EndTime"));
        WebReply reply{{}, "application/xml;charset=UTF-8"};
        // The terminal asks for ten a page from page 1; anything outside these bounds is refused, not computed with.
        const auto page = WebParseInt(param("page_no").empty() ? "1" : param("page_no"), 1, kSwapMaxPage);
        const auto perPage = WebParseInt(param("page_count").empty() ? "10" : param("page_count"), 1, 10);
        if (!begin || !end || !page || !perPage) {
            ctx.log.Write(3, "Web swap report: a date or page number is malformed or out of range");
            reply.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Result Code=\"ZE_RET_PARAM\" TotalCount=\"0\"/>";
            return reply;
        }
        const bool ascending = param("by") == "asc";
        std::int64_t total = 0;
        std::string rows;
        {
            // One lock covers the count and the page, so no change made under the same lock can
            // come between them and make the total disagree with the rows.
            std::lock_guard<std::recursive_mutex> lock(ctx.store.Mutex());
            Statement count(ctx.store.Handle(), "SELECT COUNT(*) FROM swap_rates WHERE day >= ?1 AND day <= ?2");
            count.Bind(1, *begin).Bind(2, *end);
            if (count.Step())
                total = count.Int(0);
            // The sort direction cannot be a bound value, so there are two fixed texts and no
            // request text enters the SQL. Sorting by symbol within a day keeps the order steady
            // from page to page.
            Statement st(ctx.store.Handle(),
                         ascending ? "SELECT day, symbol, long_rate, short_rate, mode FROM swap_rates WHERE day >= ?1 "
                                     "AND day <= ?2 ORDER BY day ASC, symbol LIMIT ?3 OFFSET ?4"
                                   : "SELECT day, symbol, long_rate, short_rate, mode FROM swap_rates WHERE day >= ?1 "
                                     "AND day <= ?2 ORDER BY day DESC, symbol LIMIT ?3 OFFSET ?4");
            // Pages count from 1: page 3 with 10 rows skips (3 - 1) * 10 = 20.
            st.Bind(1, *begin).Bind(2, *end).Bind(3, *perPage).Bind(4, (*page - 1) * *perPage);
            while (st.Step()) {
                const std::time_t day = static_cast<std::time_t>(st.Int(0));
                std::tm tm{};
                // The day is stored in seconds and written as a UTC date, as the bounds are read
                // in UTC, so the server's time zone does not shift it.
                gmtime_r(&day, &tm);
                char date[40];
                std::snprintf(date, sizeof date, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
                char rates[64];
                std::snprintf(rates, sizeof rates, "swap_long=\"%g\" swap_short=\"%g\"", st.Double(2), st.Double(3));
                std::string code;
                // Goes through the symbol once, character by character, so the ampersand of a
                // replacement is not replaced again.
                for (char c : st.Text(1))
                    code += c == '&'   ? "&amp;"
                            : c == '<' ? "&lt;"
                            : c == '>' ? "&gt;"
                            : c == '"' ? "&quot;"
                                       : std::string(1, c);
                rows += std::string("<Swap time=\"") + date + "\" code=\"" + code + "\" " + rates +
                        " interest_mode=\"" + std::to_string(st.Int(4)) + "\"/>";
            }
        }
        // TotalCount covers the whole date range, not this page: 25 rows at ten a page show the
        // terminal that there are three pages.
        reply.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Result Code=\"ZE_RET_OK\" TotalCount=\"" +
                     std::to_string(total) + "\">" + rows + "</Result>";
        return reply;
    });

    // Usage statistics: answered; the values are neither stored nor logged.
    Route("GET", "/risk", [](const httplib::Request&) { return WebReply{CodeReply("0", "success")}; });
    Route("POST", "/risk", [](const httplib::Request&) { return WebReply{CodeReply("0", "success")}; });
}

std::optional<std::int64_t> WebSessionAccount(Store& store, const std::string& sid, std::int64_t nowMs) {
    // An empty, unknown or expired sid gives the same empty result, so callers cannot tell them
    // apart.
    if (sid.empty())
        return std::nullopt;
    std::lock_guard<std::recursive_mutex> lock(store.Mutex());
    Statement st(store.Handle(), "SELECT account_id FROM web_sessions WHERE sid_digest = ?1 AND expiry > ?2");
    // The table holds digests, so the sid is digested the same way before the lookup. A session
    // whose expiry equals nowMs has already ended.
    st.Bind(1, PasswordHash::Digest(sid)).Bind(2, nowMs);
    if (!st.Step())
        return std::nullopt;
    return st.Int(0);
}
