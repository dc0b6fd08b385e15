/*
 * Serves a login and push channel for two environments, one listening socket each, over the wire
 * connection layer. An accepted connection becomes a session. A login frame ties it to an account
 * by checking a live web session against the store, and keep-alives are answered. Session state is
 * worked on from m_strand: socket callbacks and hook calls post their work there, so the session
 * list needs no lock, while the store has its own mutex. Messages are written to the store first
 * and then sent as JSON to logged-in sessions. Hooks can drop sessions, push messages, and delay,
 * swallow or refuse answers.
 */
#include "MessageServer.h"

#include <future>

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <json/writer.h>

#include "PasswordHash.h"
#include "Store.h"
#include "WebServer.h"
#include "wire/Codec.h"

// The four login fields change only when a login succeeds in OnFrame, except that MakeRoomFor sets
// accountId back to 0 on a session it ends. number stays set then, so test accountId, not number,
// to learn whether a session is logged in.
struct MessageServer::Session {
    std::shared_ptr<wire::Connection> conn;
    std::string env;            // "demo" or "real"
    std::int64_t accountId = 0; // 0 until logged in
    std::string number;         // the logged-in account's number
    std::string sidDigest;      // the digest of the web session it logged in with
    ConnectionCaps::Slot slot;  // this connection's place under the caps
};

MessageServer::MessageServer(PlatformContext& ctx)
    : m_ctx(ctx), m_strand(asio::make_strand(ctx.io)), m_sockets(ctx.io, m_strand, ctx.log, "Message") {}

MessageServer::~MessageServer() = default;

namespace {

// "1 day 21 h 30 min" in the terminal's languages ("zh_CN", "zh_TW", "en").
std::string AheadText(std::int64_t seconds, const std::string& lang) {
    // Rounds up to whole minutes, so 61 s reads as 2 min. The example above is 163800 s = 2730
    // min: 2730 / 1440 = 1 day, the remaining 1290 / 60 = 21 h, and 1290 % 60 = 30 min.
    const std::int64_t minutes = (seconds + 59) / 60;
    const bool en = lang == "en";
    const char* day = en ? " day" : "天";
    const char* hour = en ? " h" : lang == "zh_TW" ? "小時" : "小时";
    const char* minute = en ? " min" : lang == "zh_TW" ? "分鐘" : "分钟";
    std::string out;
    auto part = [&](std::int64_t n, const char* unit) {
        if (!out.empty() && en)
            out += ' ';
        // Only the English day takes a plural "s". Comparing unit with day compares pointers,
        // which works because the callers pass the very variable.
        out += std::to_string(n) + unit + (en && n != 1 && unit == day ? "s" : "");
    };
    if (minutes >= 1440)
        part(minutes / 1440, day);
    if (minutes % 1440 >= 60)
        part(minutes % 1440 / 60, hour);
    // Parts that are zero are left out, so 1440 minutes gives just "1 day". The out.empty() test
    // makes a zero duration read "0 min" rather than nothing.
    if (minutes % 60 || out.empty())
        part(minutes % 60, minute);
    return out;
}

} // namespace

// Builds the clock notices before the sockets open, so m_clockNotices is complete by the time a
// login reads it.
void MessageServer::Start(std::vector<asio::ip::tcp::acceptor> acceptors) {
    if (m_ctx.clockAheadSeconds >= 60) {
        const std::string from = MessageTimeText(m_ctx.clockMovedFrom) + " UTC";
        struct Words {
            const char *lang, *title, *ahead, *from, *then;
        };
        // The pieces are joined as ahead, duration, from, start time, then; a translation has to
        // fit that order.
        const Words words[] = {
            {"zh_CN", "模拟平台的市场时钟已调快", "模拟平台的市场时钟比真实时间快", "，从 ",
             " 起运行：状态栏、下单窗口、日志和成交中的时间都是平台的时间。"},
            {"zh_TW", "模擬平台的市場時鐘已調快", "模擬平台的市場時鐘比真實時間快", "，從 ",
             " 起運行：狀態列、下單視窗、日誌和成交中的時間都是平台的時間。"},
            {"en", "The demo market runs on a clock moved ahead",
             "The demo platform's market runs ahead of the real time by ", ", from ",
             ": the times of the status bar, the order tickets, the journal and the deals are the platform's."},
        };
        // Stored once per language with account 0, meaning no particular account. A login is sent
        // all three, and the "lang" field of the JSON tells them apart.
        for (const Words& w : words)
            m_clockNotices.push_back(
                StoreMessage(0, "1", "", w.lang, w.title,
                             w.ahead + AheadText(m_ctx.clockAheadSeconds, w.lang) + w.from + from + w.then, ""));
    }
    m_sockets.Start(std::move(acceptors), [this](size_t i) { Accept(i); });
}

// Takes one connection and then calls itself again, so each listening socket has one accept
// pending. A path that returns without that call ends the loop for this socket, as the stopped
// case does on purpose.
void MessageServer::Accept(size_t which) {
    m_sockets[which].async_accept(
        asio::bind_executor(m_strand, [this, which](const std::error_code& ec, asio::ip::tcp::socket socket) {
            if (m_stopped)
                return;
            if (ec)
                return m_sockets.AcceptFailed(which, ec);
            auto s = std::make_shared<Session>();
            // The callbacks hold the session weakly: the session owns its connection, which owns
            // the handlers, and a strong pointer there would form a cycle that keeps both alive.
            std::weak_ptr<Session> weak = s;
            s->slot = m_caps.Admit(m_strand, [weak] {
                // The slot is asked for before the connection exists, so conn can still be null
                // when this callback is invoked.
                if (auto s = weak.lock(); s && s->conn)
                    s->conn->Close();
            });
            if (!s->slot) {
                m_caps.Refuse(socket, m_ctx.log, "Message");
                return Accept(which);
            }
            // The index of the acceptor decides the environment, so the order of the acceptors
            // passed to Start matters: the first is demo.
            s->env = which == 0 ? "demo" : "real";
            const wire::ConnectionSettings settings = AcceptedSessionSettings(which, kSilenceSeconds);
            wire::Connection::Handlers h;
            h.onHello = [](const wire::HelloMessage& hello) { return hello.cSide == wire::kSideSession; };
            h.onFrame = [this, weak](wire::Frame& frame) {
                // The frame is moved to the heap because the posted work runs after this callback
                // has returned. If the session is gone by then, the frame is dropped.
                auto f = std::make_shared<wire::Frame>(std::move(frame));
                asio::post(m_strand, [this, weak, f] {
                    if (auto s = weak.lock())
                        OnFrame(s, *f);
                });
            };
            h.onClose = [this, weak](wire::Connection::CloseReason) {
                // Posting, rather than removing at once, keeps the list unchanged under loops that
                // call Close() while walking m_sessions.
                asio::post(m_strand, [this, weak] {
                    if (auto s = weak.lock())
                        m_sessions.remove(s);
                });
            };
            s->conn = wire::Connection::Create(std::move(socket), settings, std::move(h));
            // New sessions go to the back, and MakeRoomFor relies on this: the list runs from the
            // oldest connection to the newest.
            m_sessions.push_back(s);
            s->conn->Start();
            Accept(which);
        }));
}

// Works out the answer first and applies the delay or swallow fault only when sending. A login
// whose answer is held back or swallowed has therefore already taken effect, and pushes can reach
// that session before its answer does.
void MessageServer::OnFrame(const SessionPtr& s, wire::Frame& frame) {
    auto* login = std::get_if<wire::MessageLoginRequest>(&frame.body);
    // number is empty until a login has succeeded, so the name in the login request is passed
    // along as well.
    const auto fault = m_faults.Take(frame.wCode, s->env, s->number, login ? login->strLoginName : std::string());
    std::shared_ptr<const std::vector<std::uint8_t>> answer;
    if (login && fault && fault->kind == SessionFault::kReject) {
        m_ctx.log.Printf(3, "Message: login of %s on %s refused with %u (hook)",
                         ServerLog::Escaped(login->strLoginName).c_str(), s->conn->Peer().c_str(), fault->result);
        answer = std::make_shared<const std::vector<std::uint8_t>>(
            wire::EncodeFrame(wire::MessageLoginAnswer{static_cast<std::uint8_t>(fault->result)}, frame.nSeq));
    } else if (login) {
        // A live web session of this login in this environment; the refusal never says which part failed.
        bool ok = false;
        // The environment must agree three times: the one named in the request, the one of the
        // port, and the one of the account behind the web session. A refused login leaves the
        // connection open and the session's fields as they were.
        if (login->strEnvironment == s->env) {
            if (const auto account = WebSessionAccount(m_ctx.store, login->strSessionId, m_ctx.clock.NowMs())) {
                // Held while the row is read and the session is filled from it, since the
                // statement's columns are used up to the end of this block.
                std::lock_guard<std::recursive_mutex> lock(m_ctx.store.Mutex());
                // The LEFT JOIN lets an account without a customer row log in by its number. With
                // a customer, "86" plus the phone is also taken: phone 555 matches the login name
                // 86555.
                Statement st(m_ctx.store.Handle(), "SELECT a.number, a.env, c.phone, a.visitor, a.opened FROM "
                                                   "accounts a LEFT JOIN customers c ON c.id = a.customer_id "
                                                   "WHERE a.id = ?1");
                st.Bind(1, *account);
                if (st.Step() && st.Text(1) == s->env &&
                    (login->strLoginName == st.Text(0) ||
                     (!st.IsNull(2) && login->strLoginName == "86" + st.Text(2)))) {
                    const std::string sidDigest = PasswordHash::Digest(login->strSessionId);
                    // Runs before this session gets its accountId, so a first login is not counted
                    // among the sessions it may displace.
                    MakeRoomFor(*account, sidDigest);
                    // A login with correct details can still fail here for want of a place; the
                    // client then gets the same result 1 as for wrong details.
                    if (m_caps.LoggedIn(s->slot, m_ctx.InCrowd(st.Int(3) != 0, st.Int(4)))) {
                        ok = true;
                        s->accountId = *account;
                        s->number = st.Text(0);
                        s->sidDigest = sidDigest;
                    }
                }
            }
        }
        m_ctx.log.Printf(3, "Message: login of %s on %s (%s) %s", ServerLog::Escaped(login->strLoginName).c_str(),
                         s->conn->Peer().c_str(), s->env.c_str(), ok ? "accepted" : "refused");
        answer = std::make_shared<const std::vector<std::uint8_t>>(
            wire::EncodeFrame(wire::MessageLoginAnswer{static_cast<std::uint8_t>(ok ? 0 : 1)}, frame.nSeq));
    } else if (std::holds_alternative<wire::KeepAliveRequest>(frame.body)) {
        answer =
            std::make_shared<const std::vector<std::uint8_t>>(wire::EncodeFrame(wire::KeepAliveAnswer{}, frame.nSeq));
    } else {
        // No answer is sent and the connection stays open.
        m_ctx.log.Printf(3, "Message: %s sent 0x%04X, which a message server does not take", s->conn->Peer().c_str(),
                         frame.wCode);
        return;
    }
    // The notices follow a login's answer.
    const bool notify = login && s->accountId && !m_clockNotices.empty();
    auto sendNotices = [this, s] {
        for (const std::string& json : m_clockNotices)
            s->conn->Send(wire::MessagePush{1, json}, 0);
    };
    // A reject fault only alters logins; a keep-alive that draws one gets its usual answer.
    if (!fault || fault->kind == SessionFault::kReject) {
        s->conn->SendFrame(answer);
        if (notify)
            sendNotices();
    } else if (fault->kind == SessionFault::kSwallow) {
        m_ctx.log.Printf(3, "Message: answer to 0x%04X of %s swallowed (hook)", frame.wCode, s->conn->Peer().c_str());
    } else {
        // The wait does not hold up later frames of the session, so their answers may overtake
        // this one. The answer was encoded with its request's sequence number, which still pairs
        // the two.
        auto timer = std::make_shared<asio::steady_timer>(m_strand, std::chrono::milliseconds(fault->delayMs));
        // Capturing timer keeps it alive until it fires; without that it would be destroyed on
        // leaving this block and the wait cancelled.
        timer->async_wait([timer, s, answer, notify, sendNotices](const std::error_code& ec) {
            if (ec)
                return;
            s->conn->SendFrame(answer);
            if (notify)
                sendNotices();
        });
    }
}

// Ends sessions of this account so that the login in progress fits within both bounds. Sessions
// already closing are passed over and take up no place.
void MessageServer::MakeRoomFor(std::int64_t accountId, const std::string& sidDigest) {
    // The newest login wins: the oldest sessions of the web session, then of the account, past their bound go.
    int ofSid = 0, ofAccount = 0;
    // Walks from the newest connection back, so the ones that exceed a bound are the oldest.
    for (auto it = m_sessions.rbegin(); it != m_sessions.rend(); ++it) {
        const SessionPtr& other = *it;
        if (other->accountId != accountId || !other->conn->IsOpen())
            continue;
        const bool sameSid = other->sidDigest == sidDigest;
        // Uses >= because the new login needs a place too: with a bound of 2, the newest other
        // session counts 1 and stays, the next counts 2 and goes. A session ended by the first
        // test is not counted for the account, as || stops there.
        if ((sameSid && ++ofSid >= kMaxSessionsPerWebSession) || ++ofAccount >= kMaxSessionsPerAccount) {
            m_ctx.log.Printf(3, "Message: session of %s on %s ended for a newer login", other->number.c_str(),
                             other->conn->Peer().c_str());
            // Cleared at once because the session stays in the list until its close is handled;
            // pushes and later logins then skip it.
            other->accountId = 0;
            other->conn->Close();
        }
    }
}

void MessageServer::RegisterHooks(HookServer& hooks) {
    // Runs fn on the strand and waits for its answer.
    auto onStrand = [this](std::function<HookResult()> fn) {
        std::packaged_task<HookResult()> task(std::move(fn));
        auto result = task.get_future();
        asio::post(m_strand, [&task] { task(); });
        // Wakes every 50 ms to look at the io context: once that has stopped, the posted task
        // would not run and an unbounded wait would hang the caller.
        while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (m_ctx.io.stopped())
                return HookResult::Fail("the server is stopping");
        return result.get();
    };
    hooks.Register("message_drop", [this, onStrand](const Json::Value& body) {
        const std::string env = body.get("env", "").asString(), number = body.get("account", "").asString();
        if (!env.empty() && env != "demo" && env != "real")
            return HookResult::Fail("\"env\" is demo or real (absent: both)");
        std::int64_t refuseMs = 0;
        std::string error;
        if (!ParseRefuseMs(body, refuseMs, error))
            return HookResult::Fail(error);
        // A connection has no account until it logs in, so there is nothing to match a connect
        // against.
        if (refuseMs > 0 && !number.empty())
            return HookResult::Fail("connects are refused for an environment, not for an account");
        return onStrand([this, env, number, refuseMs] {
            int dropped = 0;
            for (const SessionPtr& s : m_sessions)
                if ((env.empty() || s->env == env) && (number.empty() || s->number == number)) {
                    s->conn->Close();
                    ++dropped;
                }
            m_sockets.Refuse(env, refuseMs);
            m_ctx.log.Printf(3, "Message: %d sessions dropped (hook), connects refused for %lld ms", dropped,
                             static_cast<long long>(refuseMs));
            HookResult r;
            r.data["dropped"] = dropped;
            return r;
        });
    });
    auto addFault = [this, onStrand](const Json::Value& body, bool reject) {
        std::string error;
        auto fault = ParseSessionFault(body, reject, error);
        if (!fault)
            return HookResult::Fail(error);
        // Code 0, which names no particular request, is let through as well as the login code.
        if (reject && fault->code != 0 && fault->code != wire::kCodeMessageLogin)
            return HookResult::Fail("a message server refuses logins only (code 0x1320)");
        return onStrand([this, f = *fault] {
            m_faults.Add(f);
            return HookResult{};
        });
    };
    hooks.Register("message_delay", [addFault](const Json::Value& body) { return addFault(body, false); });
    hooks.Register("message_reject", [addFault](const Json::Value& body) {
        // Works on a copy of the body, so that a reject without a code is aimed at logins.
        Json::Value login = body;
        if (!login.isMember("code"))
            login["code"] = wire::kCodeMessageLogin;
        return addFault(login, true);
    });
    // Stores the message, then sends it to the matching logged-in sessions. Without an account it
    // goes to all of them in the environment. With nobody connected the message is still stored
    // and "sent" is 0.
    hooks.Register("push", [this](const Json::Value& body) {
        const int kind = body.get("kind", 1).asInt();
        const std::string env = body.get("env", "demo").asString();
        const std::string lang = body.get("lang", "zh_CN").asString();
        if (kind != 1 && kind != 2)
            return HookResult::Fail("\"kind\" is 1 or 2");
        if (env != "demo" && env != "real")
            return HookResult::Fail("\"env\" is demo or real");
        if (lang != "zh_CN" && lang != "zh_TW" && lang != "en")
            return HookResult::Fail("\"lang\" is zh_CN, zh_TW or en");
        std::int64_t accountId = 0;
        if (body.isMember("account")) {
            // The lock ends with this block, before StoreMessage opens its transaction.
            std::lock_guard<std::recursive_mutex> lock(m_ctx.store.Mutex());
            Statement st(m_ctx.store.Handle(), "SELECT id FROM accounts WHERE number = ?1 AND env = ?2");
            st.Bind(1, body["account"].asString()).Bind(2, env);
            if (!st.Step())
                return HookResult::Fail("no " + env + " account " + body["account"].asString());
            accountId = st.Int(0);
        }
        std::int64_t dataid = 0;
        const std::string json =
            StoreMessage(accountId, body.get("column", "1").asString(), body.get("subcolumn", "").asString(), lang,
                         body.get("title", "").asString(), body.get("description", "").asString(),
                         body.get("url", "").asString(), &dataid);
        // Shared with the posted work, which may still run after this hook has given up waiting on
        // a stopping server.
        auto sent = std::make_shared<std::promise<int>>();
        auto future = sent->get_future();
        asio::post(m_strand, [this, sent, env, accountId, kind, json] {
            int n = 0;
            // The first accountId test is needed for a message to everyone: there the target is 0,
            // and connections not logged in would otherwise match.
            for (const SessionPtr& s : m_sessions)
                if (s->accountId && s->env == env && (!accountId || s->accountId == accountId)) {
                    s->conn->Send(wire::MessagePush{static_cast<std::uint32_t>(kind), json}, 0);
                    ++n;
                }
            sent->set_value(n);
        });
        while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (m_ctx.io.stopped())
                return HookResult::Fail("the server is stopping");
        HookResult r;
        r.data["dataid"] = Json::Int64(dataid);
        r.data["sent"] = future.get();
        return r;
    });
}

// Writes one message row and returns the JSON that pushes carry, built from the same values.
// Account 0 is stored as NULL. storedId may be null when the caller has no use for the row's id.
std::string MessageServer::StoreMessage(std::int64_t accountId, const std::string& column, const std::string& subcolumn,
                                        const std::string& lang, const std::string& title, const std::string& text,
                                        const std::string& url, std::int64_t* storedId) {
    const std::int64_t now = m_ctx.clock.Now();
    std::int64_t dataid = 0;
    m_ctx.store.Transaction([&](Store& s) {
        Statement insert(s.Handle(), "INSERT INTO messages (account_id, column_type, subcolumn, lang, title, "
                                     "content, url, createtime, updatetime) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                                     "?8, ?8)");
        if (accountId)
            insert.Bind(1, accountId);
        else
            insert.BindNull(1);
        insert.Bind(2, column).Bind(3, subcolumn).Bind(4, lang).Bind(5, title).Bind(6, text).Bind(7, url).Bind(8, now);
        insert.Run();
        // Read inside the transaction, before another insert on the same database handle can
        // replace it.
        dataid = sqlite3_last_insert_rowid(s.Handle());
    });
    if (storedId)
        *storedId = dataid;
    Json::Value data(Json::objectValue);
    data["dataid"] = Json::Int64(dataid);
    data["type"]["column"] = column;
    data["type"]["subcolumn"] = subcolumn;
    data["lang"] = lang;
    data["title"] = title;
    data["description"] = text;
    data["updatetime"] = MessageTimeText(now); // as the message service lists it
    data["url"] = url;
    Json::Value root(Json::objectValue);
    root["data"] = data;
    Json::StreamWriterBuilder w;
    // An empty indentation makes the writer put the JSON on a single line.
    w["indentation"] = "";
    return Json::writeString(w, root);
}

// Returns before the work is done. The listening sockets stay open, so clients can connect again,
// and the clock notices are kept for their logins.
void MessageServer::Reset() {
    asio::post(m_strand, [this] {
        for (const SessionPtr& s : m_sessions)
            s->conn->Close();
        m_sessions.clear();
        m_faults.Clear();
    });
}

void MessageServer::Stop() {
    // Set before posting, so that an accept already queued ahead of the closing work ends its loop
    // instead of admitting a new session.
    m_stopped = true;
    asio::post(m_strand, [this] {
        m_sockets.Close();
        for (const SessionPtr& s : m_sessions)
            s->conn->Close();
        // The count still includes the sessions just closed, because their removal is posted to
        // this strand and runs afterwards.
        m_ctx.log.Printf(2, "Message: stopped, connections closed: %zu", m_sessions.size());
    });
}
