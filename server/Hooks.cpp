#include "Hooks.h"

#include <sys/socket.h>

#include <httplib.h>
#include <json/reader.h>
#include <json/writer.h>

#include "JsonText.h"
#include "ServerLog.h"

namespace {

constexpr size_t kMaxBody = 4 * 1024 * 1024;

std::string Compact(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    return Json::writeString(b, v);
}

} // namespace

HookServer::HookServer(ServerLog& log) : m_log(log), m_http(std::make_unique<httplib::Server>()) {
    // Only SO_REUSEADDR: a port another process listens on must stay refused.
    m_http->set_socket_options([](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    m_http->set_payload_max_length(kMaxBody);
    m_http->Post(R"(/hooks/([a-z_]+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        Json::Value reply(Json::objectValue);
        auto answer = [&](int status) {
            res.status = status;
            res.set_content(Compact(reply), "application/json");
        };
        const auto it = m_handlers.find(name);
        if (it == m_handlers.end()) {
            reply["ok"] = false;
            reply["error"] = "no hook named " + name;
            return answer(404);
        }
        Json::Value body(Json::objectValue);
        if (!req.body.empty()) {
            std::string errors;
            // Valid JSON such as [1] is refused too, because HookInt looks members up by name.
            if (!ParseJsonText(Json::CharReaderBuilder(), req.body, body, errors) || !body.isObject()) {
                reply["ok"] = false;
                reply["error"] = "the body must be one JSON object";
                return answer(400);
            }
        }
        HookResult r;
        try {
            r = it->second(body);
        } catch (const std::exception& e) {
            r = HookResult::Fail(e.what());
        }
        // The handler's data goes in first, so it cannot replace the verdict: data
        // {"ok":false,"n":3} with r.ok true answers {"n":3,"ok":true}.
        reply = r.data.isObject() ? r.data : Json::Value(Json::objectValue);
        reply["ok"] = r.ok;
        if (!r.ok)
            reply["error"] = r.error;
        m_log.Printf(r.ok ? 4 : 2, "Hook %s: %s", name.c_str(), r.ok ? "done" : r.error.c_str());
        answer(r.ok ? 200 : 400);
    });
    m_http->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            res.set_content("{\"ok\":false,\"error\":\"POST /hooks/<name> with a JSON body\"}", "application/json");
    });
}

HookServer::~HookServer() {
    Stop();
}

void HookServer::Register(const std::string& name, Handler handler) {
    m_handlers[name] = std::move(handler);
}

bool HookServer::Bind(int port) {
    if (port == 0) {
        m_port = m_http->bind_to_any_port("127.0.0.1");
        return m_port > 0;
    }
    if (!m_http->bind_to_port("127.0.0.1", port))
        return false;
    m_port = port;
    return true;
}

void HookServer::Start() {
    m_thread = std::thread([this] { m_http->listen_after_bind(); });
}

void HookServer::StopListening() {
    m_http->stop();
}

// The join waits for listen_after_bind, which itself waits for running handlers, so a handler must
// call StopListening instead. A second call finds nothing to join.
void HookServer::Stop() {
    m_http->stop();
    if (m_thread.joinable())
        m_thread.join();
}

void HookJournal::Append(Json::Value entry) {
    if (!Enabled())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Until the ring is full its size equals m_end, so push_back fills slot m_end. The entry at
    // position 10,000 then overwrites slot 0 and moves m_first to 1.
    if (m_ring.size() < kKept)
        m_ring.push_back(std::move(entry));
    else
        m_ring[m_end % kKept] = std::move(entry);
    ++m_end;
    if (m_end - m_first > kKept)
        m_first = m_end - kKept;
}

std::uint64_t HookJournal::Mark() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_end;
}

Json::Value HookJournal::Since(std::uint64_t mark) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    Json::Value out(Json::arrayValue);
    // A mark older than m_first starts at the oldest entry kept; a mark at m_end gives an empty
    // array.
    for (std::uint64_t i = std::max(mark, m_first); i < m_end; ++i)
        out.append(m_ring[i % kKept]);
    return out;
}

void HookJournal::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Positions go on rather than restart, so earlier marks stay usable and Append's slot rule
    // holds.
    m_first = m_end;
}

// False with error untouched means the key is absent; false with error set means a wrong type. In
// both cases out keeps its value.
bool HookInt(const Json::Value& body, const char* key, std::int64_t& out, std::string& error) {
    if (!body.isMember(key))
        return false;
    if (!body[key].isInt64()) {
        error = std::string("\"") + key + "\" must be a whole number";
        return false;
    }
    out = body[key].asInt64();
    return true;
}
