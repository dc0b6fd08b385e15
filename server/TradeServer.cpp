/*
 * Accepts the terminals' connections for the demo and real environments, logs accounts in, passes
 * their requests to the trade engine and turns the engine's events into wire messages. Received
 * frames collect in one inbox, and Drain takes them in batches on the trade strand, where the
 * session list, the faults and the engine are used. A batch is one store commit, and its answers
 * are held until that commit has succeeded. A login leaves the trade strand for the account
 * look-up and the password check and comes back to it in FinishLogin; frames the session sends
 * meanwhile wait in order. Engine events go through Dispatch, which picks the sessions, and
 * SendEvent, which picks the message.
 */
#include "TradeServer.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <map>

#include <openssl/rand.h>

#include <asio/bind_executor.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include "MarketCatalog.h"
#include "PasswordHash.h"
#include "Store.h"
#include "TradeLists.h"
#include "TradeSession.h"

namespace {

constexpr std::int64_t kDay = 86400;

// Sixteen bytes become 32 lower-case hex digits, the high half of a byte first: 0x3F gives "3f".
std::string RandomToken() {
    unsigned char bytes[16];
    RAND_bytes(bytes, sizeof bytes);
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// Whether the events of a request hold its success (the engine committed it).
bool Committed(const std::vector<EngineEvent>& events) {
    // The first simple response decides, whatever follows it, and result 0 is success. A list
    // without one counts as not committed.
    for (const EngineEvent& e : events)
        if (e.code == EngineEvent::kSimpleResponse)
            return e.result == 0;
    return false;
}

// The start of today's deals: the last settlement boundary (22:00 UTC) at or before t.
std::int64_t TradingDayStart(std::int64_t t) {
    // For t at Tuesday 21:30 the boundary of the same UTC day, 22:00, lies ahead, so one day is
    // taken off and Monday 22:00 is returned. At exactly Tuesday 22:00 the boundary equals t and
    // is kept: that second belongs to the new trading day.
    std::int64_t start = UtcDayOf(t) + TradeEngine::kSettlementMinute * 60;
    return start > t ? start - kDay : start;
}

template <class M> std::shared_ptr<const std::vector<std::uint8_t>> Frame(const M& msg, std::uint32_t seq) {
    return std::make_shared<const std::vector<std::uint8_t>>(wire::EncodeFrame(msg, seq));
}

// The user and group ids come from the session the order is sent to, because the order holds
// neither. The accountid field carries the user id, and Handle compares the same value when an
// order request comes in.
wire::DataOrder ToWire(const TradeOrder& o, std::uint32_t userId, int groupId) {
    wire::DataOrder w;
    w.id = static_cast<std::uint32_t>(o.id);
    // An order without a link names itself here. Handle reads the pair the same way round: linkid
    // first, id when linkid is 0.
    w.linkid = static_cast<std::uint32_t>(o.linkId ? o.linkId : o.id);
    w.Comment = o.comment;
    w.groupid = static_cast<std::uint32_t>(groupId);
    w.accountid = userId;
    w.pos = static_cast<std::uint32_t>(o.positionId);
    w.dir = static_cast<std::uint8_t>(o.dir);
    w.type = static_cast<std::uint8_t>(o.type);
    w.status = static_cast<std::uint8_t>(o.status);
    w.symbol = o.symbol;
    w.volume = o.volume;
    // Status 2 goes out with what the order was filled at: price 1900.00 with fillPrice 1900.35
    // sends 1900.35. Without a positive fill price the order's own price stays, and the time below
    // follows the same pattern with its own test.
    w.price = o.status == 2 && o.fillPrice > 0 ? o.fillPrice : o.price;
    w.stoploss = o.stopLoss;
    w.takeprofit = o.takeProfit;
    w.ordertime = o.status == 2 && o.fillTime ? o.fillTime : o.orderTime;
    // The wire field has 16 bits. Without the clamp a range of 70000 would wrap to 4464 and a
    // negative one would become a large number; with it they go as 65535 and 0.
    w.range = static_cast<std::uint16_t>(std::clamp(o.range, 0, 65535));
    // Type and type are two different fields: this one is the expiry type, the lower-case one
    // above the order type.
    w.Type = static_cast<std::uint8_t>(o.expiryType);
    w.seq = o.clientSeq;
    return w;
}

wire::DataPos ToWire(const TradePosition& p) {
    wire::DataPos w;
    w.posid = static_cast<std::uint32_t>(p.id);
    w.UUTime = p.closeTime;
    // Here accountid really is the account's id, unlike in the order above, where the field of the
    // same name carries the user id.
    w.accountid = static_cast<std::uint32_t>(p.accountId);
    w.dr = static_cast<std::uint8_t>(p.dir);
    w.Status = static_cast<std::uint8_t>(p.status);
    w.volume = p.volume;
    w.symbol = p.symbol;
    w.price = p.openPrice;
    w.time = p.openTime;
    w.curprice = p.closePrice;
    w.close_time = p.closeTime;
    w.stoploss = p.stopLoss;
    w.takeprofit = p.takeProfit;
    w.swap = p.swap;
    w.commission = p.commission;
    w.Comment = p.comment;
    w.orderid = static_cast<std::uint32_t>(p.orderId);
    return w;
}

wire::DataDeal ToWire(const TradeDeal& d) {
    wire::DataDeal w;
    w.id = static_cast<std::uint32_t>(d.id);
    w.UUTime = d.time;
    w.posid = static_cast<std::uint32_t>(d.positionId);
    w.orderid = static_cast<std::uint32_t>(d.orderId);
    w.dr = static_cast<std::uint8_t>(d.dir);
    w.Reason = static_cast<std::uint8_t>(d.reason);
    w.Symbol = d.symbol;
    w.volume = d.volume;
    w.price = d.price;
    w.dealtime = d.time;
    w.openprice = d.openPrice;
    w.opentime = d.openTime;
    w.Profit = d.profit;
    w.Swap = d.swap;
    w.Commission = d.commission;
    // ASrc and ADst are the account's balance just before and just after the deal.
    w.ASrc = d.balanceBefore;
    w.ADst = d.balanceAfter;
    w.Comment = d.comment;
    return w;
}

wire::AccountInfo ToWire(const AccountState& a) {
    wire::AccountInfo w;
    w.AccID = static_cast<std::uint32_t>(a.id);
    w.UserID = static_cast<std::uint32_t>(a.userId);
    w.GroupID = static_cast<std::uint32_t>(a.groupId);
    w.Enable = a.enabled ? 1 : 0;
    w.CloseOnly = a.closeOnly ? 1 : 0;
    w.Balance = a.balance;
    w.Credit = a.credit;
    w.Bonus = a.bonus;
    w.Equity = a.equity;
    w.Margin = a.margin;
    w.WarnAmount = a.warningAmount;
    w.StopOutAmount = a.stopoutAmount;
    w.FreeMargin = a.freeMargin;
    w.MarginLevel = a.marginLevel;
    // Status carries the account type. Whether the account may trade is told by Enable and
    // CloseOnly above.
    w.Status = static_cast<std::uint8_t>(a.accountType);
    w.LastDealID = static_cast<std::uint32_t>(a.lastDealId);
    return w;
}

} // namespace

// The listener keeps a bare pointer to this server, so the trade component must not call it once
// the server is destroyed. Events that no request of a session returned reach the sessions through
// it.
TradeServer::TradeServer(PlatformContext& ctx, TradeComponent& trade)
    : m_ctx(ctx), m_trade(trade), m_acceptStrand(asio::make_strand(ctx.io)), m_loginStrand(asio::make_strand(ctx.io)),
      m_sockets(ctx.io, m_acceptStrand, ctx.log, "Trade") {
    m_trade.AddListener([this](const std::vector<EngineEvent>& events) {
        // On the trade strand: the engine is idle, so the sessions may be read; no origin for unsolicited events.
        Dispatch(events, nullptr);
    });
}

TradeServer::~TradeServer() = default;

// The order of the acceptors matters: Accept takes index 0 as the demo environment and any other
// index as real.
void TradeServer::Start(std::vector<asio::ip::tcp::acceptor> acceptors) {
    m_sockets.Start(std::move(acceptors), [this](size_t i) { Accept(i); });
}

// Takes one socket and then calls itself again, after a refused newcomer as well as after an
// admitted one, so an acceptor has one accept pending at a time. After an error AcceptFailed takes
// over instead, and once m_stopped is set the chain ends.
void TradeServer::Accept(size_t which) {
    // The connection runs on the trade thread, beside the strand its frames go to.
    const asio::any_io_executor tradeThread = m_ctx.tradeIo.get_executor();
    m_sockets[which].async_accept(
        tradeThread,
        asio::bind_executor(m_acceptStrand, [this, which](const std::error_code& ec, asio::ip::tcp::socket socket) {
            if (m_stopped)
                return;
            if (ec)
                return m_sockets.AcceptFailed(which, ec);
            auto s = std::make_shared<Session>();
            // The session owns its connection and its slot, and both keep callbacks that need the
            // session. They hold it weakly, since strong pointers would form a cycle and closed
            // sessions would never be freed.
            std::weak_ptr<Session> weak = s;
            // The deadline's and a newcomer's close run on this strand, after the connection is made.
            s->slot = m_caps.Admit(m_acceptStrand, [weak] {
                if (auto s = weak.lock(); s && s->conn)
                    s->conn->Close();
            });
            if (!s->slot) {
                m_caps.Refuse(socket, m_ctx.log, "Trade");
                return Accept(which);
            }
            // All sessions point at the one m_held, so Drain holds back the answers of every
            // session by opening it once.
            s->held = &m_held;
            // Taken while the socket is still here, because Create moves it into the connection
            // below. CheckLogin uses it to ask whether the client is still there.
            s->client = ClientSocket(socket.native_handle());
            s->env = which == 0 ? "demo" : "real";
            const wire::ConnectionSettings settings = AcceptedSessionSettings(which, kSilenceSeconds);
            wire::Connection::Handlers h;
            h.onHello = [weak](const wire::HelloMessage& hello) {
                // The instance from the hello goes to the engine with the session's orders,
                // cancels and stop changes, next to the account id.
                if (auto s = weak.lock())
                    s->instance = hello.nInstance;
                return hello.cSide == wire::kSideSession;
            };
            h.onFrame = [this, weak](wire::Frame& frame) {
                auto s = weak.lock();
                if (!s)
                    return;
                // Counts the frames received whose handling has not begun. Drain and FinishLogin
                // count them down, and frames parked behind a login stay counted, so a client
                // cannot pile up requests there without limit either.
                if (++s->queued > kMaxQueued) {
                    m_ctx.log.Printf(2, "Trade: %s sent more than %d requests ahead of their answers; dropped",
                                     s->conn->Peer().c_str(), kMaxQueued);
                    s->conn->Close();
                    return;
                }
                {
                    std::lock_guard<std::mutex> hold(m_inboxLock);
                    m_inbox.push_back({s, std::make_shared<wire::Frame>(std::move(frame))});
                    // One posted drain serves all frames that arrive before it empties the inbox.
                    // The flag is read and set under the same lock as the push, so a frame either
                    // finds a drain that will still take it or posts a new one.
                    if (m_drainPosted)
                        return;
                    m_drainPosted = true;
                }
                m_trade.Post([this](TradeEngine& engine) { Drain(engine); });
            };
            h.onClose = [this, weak](wire::Connection::CloseReason reason) {
                auto s = weak.lock();
                if (!s)
                    return;
                // The list of sessions belongs to the trade strand, so the removal is posted
                // there. The strong pointer in the lambda keeps the session and its connection
                // alive until the log line has been written.
                m_trade.Post([this, s, reason](TradeEngine&) {
                    m_ctx.log.Printf(4, "Trade: %s closed (reason %d)", s->conn->Peer().c_str(),
                                     static_cast<int>(reason));
                    m_sessions.remove(s);
                });
            };
            s->conn = wire::Connection::Create(std::move(socket), settings, std::move(h));
            // Posted before Start, so that the session is in the list before any frame or close of
            // it can reach the trade strand. The other way round a quick close could remove it
            // first and the later push would leave a dead session in the list.
            m_trade.Post([this, s](TradeEngine&) { m_sessions.push_back(s); });
            s->conn->Start();
            Accept(which);
        }));
}

// Handles one batch: opens a store batch and the hold on answers, works through the inbox in order
// of arrival, commits, and only then lets the answers go. A client that has seen an answer can
// therefore count on the change being stored.
void TradeServer::Drain(TradeEngine& engine) {
    m_ctx.store.BeginBatch();
    m_held.open = true;
    // Frames that come while the batch's first ones are handled join it, up to kMaxBatch; a lone request is
    // committed at once.
    std::size_t handled = 0;
    for (;;) {
        std::vector<Inbound> frames;
        {
            std::lock_guard<std::mutex> hold(m_inboxLock);
            // Takes no more than the batch has room for: with 10 places left and 25 frames
            // waiting, 10 are taken and 15 stay for the next drain.
            const std::size_t n = std::min(m_inbox.size(), kMaxBatch - handled);
            frames.assign(std::make_move_iterator(m_inbox.begin()), std::make_move_iterator(m_inbox.begin() + n));
            m_inbox.erase(m_inbox.begin(), m_inbox.begin() + n);
            if (frames.empty() || handled + n == kMaxBatch) {
                // Settled under the lock in the same step that takes the last frames. With an
                // empty inbox it turns false and the next frame posts a drain; after a full batch
                // with frames left it stays true, so the readers post none and this method does.
                // Clearing it after unlocking could strand a frame that came in between.
                m_drainPosted = !m_inbox.empty();
                if (frames.empty())
                    break;
            }
        }
        handled += frames.size();
        for (Inbound& in : frames) {
            // These frames may depend on the login's outcome, so they may not overtake it: an
            // order sent right behind a login would otherwise be refused as coming from a session
            // without an account.
            if (in.session->loginPending) {
                in.session->waiting.push_back(std::move(in.frame)); // still counted as queued
                continue;
            }
            // Counted down even when the connection has closed. Such a frame is then dropped
            // unhandled, so an order whose sender is already known to be gone is not placed.
            --in.session->queued;
            if (in.session->conn->IsOpen())
                OnFrame(in.session, *in.frame, engine);
        }
        if (handled == kMaxBatch)
            break;
    }
    if (m_drainPosted) // the rest in a drain of its own, behind whatever else waits for the strand
        m_trade.Post([this](TradeEngine& next) { Drain(next); });
    // Closed before the commit is known, so that nothing sent from here on joins the held answers;
    // the sessions that have some are moved into a list of their own.
    m_held.open = false;
    std::vector<SessionPtr> held = std::move(m_held.sessions);
    m_held.sessions.clear();
    std::string error;
    if (!m_ctx.store.EndBatch(error)) {
        // Nothing of the batch is stored: its answers must not leave. The sessions that would have had them are
        // closed; their clients log in again and send the unanswered requests anew.
        m_ctx.log.Printf(1, "Trade: the store refused the commit of %zu requests (%s); their sessions are closed",
                         handled, error.c_str());
        // The engine's catch-up inside the batch is undone with it: it goes on again from the stored time.
        engine.Load(m_ctx.clock.Now());
        // The held bytes are thrown away before the close, so that no answer about an undone
        // change can still go out with it.
        for (const SessionPtr& s : held) {
            s->heldBytes.clear();
            s->conn->Close();
        }
        return;
    }
    // Handle sets this when the counted order succeeds inside a batch. Here the order is stored
    // and its answer still held, which is exactly the state between commit and answer; SIGKILL
    // cannot be caught, so nothing gets flushed or sent on the way out.
    if (m_crashAtCommit) {
        m_ctx.log.Printf(1, "Trade: the orders are committed; the process ends now (hook)");
        ::kill(::getpid(), SIGKILL);
    }
    for (const SessionPtr& s : held)
        s->SendHeld();
}

// The handlers check the request's values first and change nothing when they fail. What belongs to
// the trade strand they touch inside m_trade.Run, which has finished when it returns: the
// variables its lambdas fill by reference are read right after it.
void TradeServer::RegisterHooks(HookServer& hooks) {
    hooks.Register("duplicate_kick", [this](const Json::Value& body) {
        if (!body["on"].isBool())
            return HookResult::Fail("\"on\" must be true or false");
        // Read at the next successful login in CompleteLogin. Sessions that already share an
        // account are left as they are.
        m_kickDuplicates = body["on"].asBool();
        return HookResult{};
    });
    // The process kills itself (SIGKILL) right after the engine committed the count-th order from now, before any
    // answer of it leaves: the crash between commit and answer that the clients' reconciliation must survive.
    hooks.Register("crash_after_commit", [this](const Json::Value& body) {
        if (!body["orders"].isInt() || body["orders"].asInt() < 1 || body["orders"].asInt() > 100000)
            return HookResult::Fail("\"orders\" must be a whole number from 1 to 100000");
        // With 3, two successful orders pass and the third ends the process. Refused orders,
        // changes and cancels do not count, and a new call replaces what is left of the old count.
        m_crashAfterCommit = body["orders"].asInt();
        return HookResult{};
    });
    hooks.Register("answer_last", [this](const Json::Value& body) {
        if (!body["count"].isInt() || body["count"].asInt() < 0)
            return HookResult::Fail("\"count\" must be a whole number of requests, 0 or more");
        // Uses up one count for each request that has both an answer and pushes to reorder; a
        // request with an answer alone leaves the count as it is. 0 turns the reordering off.
        m_answerLast = body["count"].asInt();
        return HookResult{};
    });
    hooks.Register("kick", [this](const Json::Value& body) {
        if (!body["account"].isString())
            return HookResult::Fail("\"account\" names an account number");
        const std::string number = body["account"].asString();
        const std::uint32_t reason = body.get("reason", 1).asUInt();
        int kicked = 0;
        m_trade.Run([&](TradeEngine&) {
            // Walks a copy, so that a change of m_sessions during a kick cannot break the loop.
            // The account id is tested as well as the number because a logout clears only the id:
            // the number stays behind and would still match.
            for (const SessionPtr& s : std::list<SessionPtr>(m_sessions))
                if (s->accountId && s->number == number) {
                    Kick(s, reason);
                    ++kicked;
                }
            return std::vector<EngineEvent>{};
        });
        HookResult r;
        r.data["kicked"] = kicked;
        return r;
    });
    hooks.Register("trade_drop", [this](const Json::Value& body) {
        const std::string env = body.get("env", "").asString(), number = body.get("account", "").asString();
        if (!env.empty() && env != "demo" && env != "real")
            return HookResult::Fail("\"env\" is demo or real (absent: both)");
        std::int64_t refuseMs = 0;
        std::string error;
        if (!ParseRefuseMs(body, refuseMs, error))
            return HookResult::Fail(error);
        if (refuseMs > 0 && !number.empty())
            return HookResult::Fail("connects are refused for an environment, not for an account");
        int dropped = 0;
        m_trade.Run([&](TradeEngine&) {
            // An empty filter matches everything: no fields drop all sessions, "demo" alone drops
            // the demo ones, and a number narrows it to the sessions logged in to it. Sessions not
            // logged in match only when no account is named.
            for (const SessionPtr& s : m_sessions)
                if ((env.empty() || s->env == env) && (number.empty() || (s->accountId && s->number == number))) {
                    s->conn->Close();
                    ++dropped;
                }
            return std::vector<EngineEvent>{};
        });
        if (refuseMs > 0) {
            // Refused connects: nothing listens on those ports until the time is up (closed before the answer).
            std::promise<void> closed;
            // The acceptors are used on the accept strand, so the refusal is posted there. The
            // hook waits for it, so that its answer means the ports are already closed.
            asio::post(m_acceptStrand, [this, env, refuseMs, &closed] {
                m_sockets.Refuse(env, refuseMs);
                closed.set_value();
            });
            auto done = closed.get_future();
            // Waits in steps of 50 ms instead of without end: once the pool has stopped, the
            // posted handler never runs and the promise would never be set.
            while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
                if (m_ctx.io.stopped())
                    return HookResult::Fail("the server is stopping");
        }
        m_ctx.log.Printf(3, "Trade: %d sessions dropped (hook), connects refused for %lld ms", dropped,
                         static_cast<long long>(refuseMs));
        HookResult r;
        r.data["dropped"] = dropped;
        return r;
    });
    // Shared by the delay and reject hooks, which differ in one flag. The fault is parsed before
    // the trade strand is entered, so a bad request adds nothing; OnFrame matches the stored
    // faults against each request.
    auto addFault = [this](const Json::Value& body, bool reject) {
        std::string error;
        auto fault = ParseSessionFault(body, reject, error);
        if (!fault)
            return HookResult::Fail(error);
        m_trade.Run([&](TradeEngine&) {
            m_faults.Add(*fault);
            return std::vector<EngineEvent>{};
        });
        return HookResult{};
    };
    hooks.Register("trade_delay", [addFault](const Json::Value& body) { return addFault(body, false); });
    hooks.Register("trade_reject", [addFault](const Json::Value& body) { return addFault(body, true); });
    hooks.Register("disable", [this](const Json::Value& body) {
        if (!body["account"].isString())
            return HookResult::Fail("\"account\" names an account number");
        if (body.isMember("enabled") && !body["enabled"].isBool())
            return HookResult::Fail("\"enabled\" is true or false (absent: false)");
        const std::string number = body["account"].asString();
        const bool enabled = body.get("enabled", false).asBool();
        return RunHook([&](TradeEngine& engine) {
            bool found = false;
            m_ctx.store.Transaction([&](Store& store) {
                Statement u(store.Handle(), "UPDATE accounts SET enabled = ?1 WHERE number = ?2");
                u.Bind(1, enabled ? 1 : 0).Bind(2, number).Run();
                // SQLite counts the rows an UPDATE matched, even those whose value stays the same.
                // Disabling an account twice therefore still finds it, and 0 means that the number
                // does not exist.
                found = sqlite3_changes(store.Handle()) > 0;
            });
            if (!found)
                return HookResult::Fail("no account " + number);
            // Comes after the commit and before Figures, so that the engine has read the new flag
            // and the record sent below already says Enable 0.
            engine.Reload();
            HookResult r;
            r.data["ended"] = 0;
            if (enabled)
                return r;
            // The account record with Enable 0 is the terminal's notice of a disabled account; the session ends.
            const std::int64_t now = m_ctx.clock.Now();
            for (const SessionPtr& s : std::list<SessionPtr>(m_sessions))
                if (s->accountId && s->number == number) {
                    s->Send(wire::AccountGetMessage{ToWire(engine.Figures(s->accountId, now))}, 0);
                    m_ctx.log.Printf(2, "Trade: account %s on %s disabled by the server", number.c_str(),
                                     s->conn->Peer().c_str());
                    // Must follow the send and the log line, since it clears the account id that
                    // Figures was asked with.
                    EndLater(s);
                    r.data["ended"] = r.data["ended"].asInt() + 1;
                }
            return r;
        });
    });
    RegisterEditHooks(hooks);
}

// Gives a hook's function the engine and hands its result back. The failure set first is what the
// caller gets if the function is never run. An exception is caught inside the trade strand's call
// and becomes the hook's error text.
HookResult TradeServer::RunHook(const std::function<HookResult(TradeEngine&)>& fn) {
    HookResult result = HookResult::Fail("the server is stopping");
    m_trade.Run([&](TradeEngine& engine) {
        try {
            result = fn(engine);
        } catch (const std::exception& e) {
            result = HookResult::Fail(e.what());
        }
        return std::vector<EngineEvent>{};
    });
    return result;
}

// Empties the list at once instead of waiting for the closes. The removal that each onClose posts
// later finds nothing, which is harmless for a list.
void TradeServer::Reset() {
    m_trade.Run([this](TradeEngine&) {
        for (const SessionPtr& s : m_sessions)
            s->conn->Close();
        m_sessions.clear();
        m_faults.Clear();
        m_ctx.loginLimits.Clear();
        return std::vector<EngineEvent>{};
    });
}

// Only starts the stop and waits for nothing. The flag comes first, so that accept handlers and
// login steps still in flight end without starting new work; then acceptors and sessions are
// closed, each on the strand that owns them.
void TradeServer::Stop() {
    m_stopped = true;
    asio::post(m_acceptStrand, [this] { m_sockets.Close(); });
    // The sessions belong to the trade strand; sockets still open when the pool stops close with their objects.
    m_trade.Post([this](TradeEngine&) {
        for (const SessionPtr& s : m_sessions)
            s->conn->Close();
    });
}

// The notice goes out before EndLater, while the connection is open and the session still has its
// account.
void TradeServer::Kick(const SessionPtr& s, std::uint32_t reason) {
    m_ctx.log.Printf(2, "Trade: account %s on %s logged out by the server (reason %u)", s->number.c_str(),
                     s->conn->Peer().c_str(), reason);
    s->Send(wire::ForcedLogoutMessage{s->userId, reason}, 0);
    EndLater(s);
}

// Clearing the account id takes effect at once: during the two seconds until the close the session
// gets no more account events, and requests that need an account are refused. The timer's handler
// holds the timer itself, which would otherwise be destroyed and cancelled when this method
// returns.
void TradeServer::EndLater(const SessionPtr& s) {
    s->accountId = 0;
    // The terminal resets on the notice; the connection goes a little later. The timer runs on the trade thread,
    // where the connection lives: one left pending at a stop then goes with the trade thread's context, before
    // the pool's (on the pool it outlived the context of the connection's strand, which it then used).
    auto timer = std::make_shared<asio::steady_timer>(m_ctx.tradeIo, std::chrono::seconds(2));
    timer->async_wait([timer, conn = s->conn](const std::error_code&) { conn->Close(); });
}

// On a mismatch the refusal is already sent when this returns false, so callers just return. An
// accountId of 0 never matches, because a session's 0 means not logged in; SendGroupList passes 0
// to have this refusal sent.
bool TradeServer::Owns(const SessionPtr& s, std::uint32_t accountId, std::uint16_t code, std::uint32_t seq) {
    if (s->accountId && static_cast<std::int64_t>(accountId) == s->accountId)
        return true;
    m_ctx.log.Printf(2, "Trade: %s (account %s) asked 0x%04X for account %u: refused", s->conn->Peer().c_str(),
                     s->number.c_str(), code, accountId);
    s->Send(
        wire::SimpleResponse{code, 0, Code(TradeResult::NotAllowed), ResultName(Code(TradeResult::NotAllowed)), seq},
        seq);
    return false;
}

// Looks for a fault before anything else. A reject answers here and the request never reaches the
// engine. For a login the fault travels along to BeginLogin, as the answer comes only after the
// password check; other requests are answered inside Respond before it returns.
void TradeServer::OnFrame(const SessionPtr& s, wire::Frame& frame, TradeEngine& engine) {
    std::string loginName;
    if (const auto* l = std::get_if<wire::AccountLoginRequest>(&frame.body))
        loginName = l->login.LoginName;
    else if (const auto* p = std::get_if<wire::PhoneLoginRequest>(&frame.body))
        loginName = p->login.LoginName;
    // A session without an account is matched with an empty number, even if an earlier login left
    // one behind. For logins the name in the request is passed too, since there is no account yet
    // to match.
    const auto fault = m_faults.Take(frame.wCode, s->env, s->accountId ? s->number : std::string(), loginName);
    if (fault && fault->kind == SessionFault::kReject) {
        m_ctx.log.Printf(3, "Trade: 0x%04X of %s refused with %u (hook)", frame.wCode, s->conn->Peer().c_str(),
                         fault->result);
        s->Send(wire::SimpleResponse{frame.wCode, 0, fault->result, fault->comment, frame.nSeq}, frame.nSeq);
        return;
    }
    if (const auto* l = std::get_if<wire::AccountLoginRequest>(&frame.body))
        return BeginLogin(s, l->login, frame.wCode, frame.nSeq, fault);
    if (const auto* p = std::get_if<wire::PhoneLoginRequest>(&frame.body))
        return BeginLogin(s, p->login, frame.wCode, frame.nSeq, fault);
    Respond(s, fault, frame.wCode, [&] { Handle(s, frame, engine); });
}

// Runs fn and, with a fault, changes what happens to its answers, not what it does: an order is
// placed even when its answer is swallowed or delayed. Rejects were dealt with in OnFrame, so
// swallow and delay are the kinds left here.
void TradeServer::Respond(const SessionPtr& s, const std::optional<SessionFault>& fault, std::uint16_t code,
                          const std::function<void()>& fn) {
    if (!fault)
        return fn();
    // While this is set the session's sends are collected in captured. Only this session's are:
    // pushes that fn causes for other sessions go their normal way.
    s->capturing = true;
    fn();
    s->capturing = false;
    std::vector<Session::FramePtr> answers = std::move(s->captured);
    s->captured.clear();
    if (fault->kind == SessionFault::kSwallow) {
        m_ctx.log.Printf(3, "Trade: %zu answers to 0x%04X of %s swallowed (hook)", answers.size(), code,
                         s->conn->Peer().c_str());
        return;
    }
    // Goes up once for each delayed request and is matched by one Release when its timer ends, so
    // delays that overlap on one session each have to end.
    ++s->holds;
    for (auto& f : answers)
        s->backlog.push_back(std::move(f));
    auto timer = std::make_shared<asio::steady_timer>(m_ctx.tradeIo, std::chrono::milliseconds(fault->delayMs));
    // The handler keeps the timer and the session alive until it has run. It only posts, because
    // Release works on session state that belongs to the trade strand.
    timer->async_wait([this, timer, s](const std::error_code&) { m_trade.Post([s](TradeEngine&) { s->Release(); }); });
}

// Picks the action by the type of the decoded body. Keep-alive and server time are answered to
// anyone; the accountId branch comes third, so the branches below it can rely on a logged-in
// session. Moving a branch above it would open that request to sessions without an account.
void TradeServer::Handle(const SessionPtr& s, wire::Frame& frame, TradeEngine& engine) {
    const std::uint32_t seq = frame.nSeq;
    const std::int64_t now = m_ctx.clock.Now();
    auto refuse = [&](std::uint16_t code, TradeResult r) {
        s->Send(wire::SimpleResponse{code, 0, Code(r), ResultName(Code(r)), seq}, seq);
    };
    // A request that changes orders or positions comes after every price up to its time has been matched, so that
    // the time it stores lies behind no price the engine has yet to match.
    auto catchUp = [&] { m_trade.Publish(engine.Advance(now)); };
    std::visit(
        [&](auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, wire::KeepAliveRequest>) {
                s->Send(wire::KeepAliveAnswer{}, seq);
            } else if constexpr (std::is_same_v<M, wire::ServerTimeRequest>) {
                s->Send(wire::ServerTimeAnswer{now}, seq);
            } else if (!s->accountId) {
                m_ctx.log.Printf(3, "Trade: %s sent 0x%04X before logging in", s->conn->Peer().c_str(), frame.wCode);
                refuse(frame.wCode, TradeResult::NotAllowed);
            } else if constexpr (std::is_same_v<M, wire::ListRequest<wire::kCodeOrderList>>) {
                if (!Owns(s, m.nOwnerId, frame.wCode, seq))
                    return;
                const auto all = engine.PendingOrders(s->accountId);
                wire::OrderListPage page;
                // With a page size of 100, say, and 250 orders, offset 200 gives 50 records, next
                // offset 250 and finished 1. An offset past the end skips the loop and gives an
                // empty page that is finished, not an error. The position and deal lists work the
                // same way.
                for (std::uint32_t i = m.nOffset; i < all.size() && page.records.size() < kPageSize; ++i)
                    page.records.push_back(ToWire(all[i], s->userId, s->groupId));
                page.nNextOffset = m.nOffset + static_cast<std::uint32_t>(page.records.size());
                page.nFinished = page.nNextOffset >= all.size() ? 1 : 0;
                s->Send(page, seq);
            } else if constexpr (std::is_same_v<M, wire::ListRequest<wire::kCodePositionList>>) {
                if (!Owns(s, m.nOwnerId, frame.wCode, seq))
                    return;
                const auto all = engine.OpenPositions(s->accountId);
                wire::PositionListPage page;
                for (std::uint32_t i = m.nOffset; i < all.size() && page.records.size() < kPageSize; ++i)
                    page.records.push_back(ToWire(all[i]));
                // The page value is the next page's offset: the client asks for exactly that.
                page.nNextOffset = m.nOffset + static_cast<std::uint32_t>(page.records.size());
                page.nFinished = page.nNextOffset >= all.size() ? 1 : 0;
                s->Send(page, seq);
            } else if constexpr (std::is_same_v<M, wire::DealTodayListRequest>) {
                if (!Owns(s, m.nAccountId, frame.wCode, seq))
                    return;
                // The end lies one second past now, so that deals stamped with the current second
                // fall inside the range.
                const auto all = engine.Deals(s->accountId, TradingDayStart(now), now + 1);
                wire::DealTodayListPage page;
                page.nTime = now;
                for (std::uint32_t i = m.nOffset; i < all.size() && page.list.deals.size() < kPageSize; ++i)
                    page.list.deals.push_back(ToWire(all[i]));
                page.list.PageCount = static_cast<std::uint32_t>(page.list.deals.size());
                page.list.TotalCount = static_cast<std::uint32_t>(all.size());
                page.nNextOffset = m.nOffset + page.list.PageCount;
                page.nFinished = page.nNextOffset >= all.size() ? 1 : 0;
                s->Send(page, seq);
            } else if constexpr (std::is_same_v<M, wire::OrderRequest<wire::kCodeOrderAdd>> ||
                                 std::is_same_v<M, wire::OrderRequest<wire::kCodeOrderClose>> ||
                                 std::is_same_v<M, wire::OrderChangeRequest>) {
                const wire::DataOrder& o = m.order;
                // The order's accountid carries the user id of the login reply.
                if (o.accountid != s->userId) {
                    m_ctx.log.Printf(2, "Trade: %s (account %s) sent an order for user %u: refused",
                                     s->conn->Peer().c_str(), s->number.c_str(), o.accountid);
                    refuse(frame.wCode, TradeResult::NotAllowed);
                    return;
                }
                catchUp();
                OrderRequest r;
                r.accountId = s->accountId;
                r.instanceId = s->instance;
                // The number inside the order has priority, and the frame's own sequence number
                // stands in when it is 0, so a request without one still reaches the engine with a
                // number. Cancels and stop changes do the same with nSeq.
                r.clientSeq = o.seq ? o.seq : seq;
                r.type = o.type;
                r.dir = o.dir;
                r.symbol = o.symbol;
                r.volume = o.volume;
                r.price = o.price;
                r.stopLoss = o.stoploss;
                r.takeProfit = o.takeprofit;
                r.range = o.range;
                r.expiryType = o.Type;
                r.positionId = o.pos;
                r.orderId = o.linkid ? o.linkid : o.id;
                r.comment = o.Comment;
                if constexpr (std::is_same_v<M, wire::OrderChangeRequest>)
                    Dispatch(engine.ModifyOrder(r, now), s);
                else {
                    // The request's code decides what is a close, not the type inside the order:
                    // 0x1708 sets 8 whatever was sent, and an 8 in a plain order request is turned
                    // into 0.
                    if constexpr (std::is_same_v<M, wire::OrderRequest<wire::kCodeOrderClose>>)
                        r.type = 8;
                    else if (r.type == 8)
                        r.type = 0; // a close travels as 0x1708 only
                    const std::vector<EngineEvent> events = engine.PlaceOrder(r, now);
                    // The order of the tests matters: the count goes down only while it is
                    // positive and only for an order that succeeded, so a refused order never uses
                    // it up and it cannot pass below 0.
                    if (m_crashAfterCommit.load() > 0 && Committed(events) && --m_crashAfterCommit == 0) {
                        m_ctx.log.Printf(1, "Trade: order of sequence %u done; the process ends at its commit (hook)",
                                         r.clientSeq);
                        // Inside a batch the order is not stored until EndBatch, so the end is
                        // left to Drain. Requests that FinishLogin takes from the waiting queue
                        // run outside a batch with nothing held back, and there the process must
                        // end before the Dispatch below sends the answer.
                        if (m_held.open)
                            m_crashAtCommit = true;
                        else
                            ::kill(::getpid(), SIGKILL);
                    }
                    Dispatch(events, s);
                }
            } else if constexpr (std::is_same_v<M, wire::CancelOrderRequest>) {
                // The fourth value names a group or an account depending on the caller: the session decides.
                if (m.nUserId != s->userId) {
                    m_ctx.log.Printf(2, "Trade: %s (account %s) cancelled for user %u: refused",
                                     s->conn->Peer().c_str(), s->number.c_str(), m.nUserId);
                    refuse(frame.wCode, TradeResult::NotAllowed);
                    return;
                }
                catchUp();
                Dispatch(engine.CancelOrder(s->accountId, s->instance, m.nOrderId, m.nSeq ? m.nSeq : seq, now), s);
            } else if constexpr (std::is_same_v<M, wire::PositionChangeRequest>) {
                catchUp();
                Dispatch(engine.SetStops(s->accountId, s->instance, m.position.posid, m.position.stoploss,
                                         m.position.takeprofit, m.nSeq ? m.nSeq : seq, now),
                         s);
            } else if constexpr (std::is_same_v<M, wire::LogoutRequest>) {
                // The first value is an account id or a user id depending on the caller: the session decides.
                m_ctx.log.Printf(3, "Trade: account %s logged out", s->number.c_str());
                s->Send(wire::Logout2Message{0, ""}, seq);
                // Cleared after the answer has gone. The connection stays open and may log in
                // again, since BeginLogin refuses only while an account id is set.
                s->accountId = 0;
            } else if constexpr (std::is_same_v<M, wire::ListRequest<wire::kCodeGroupSymbolList>> ||
                                 std::is_same_v<M, wire::ListRequest<wire::kCodeGroupTradeTimeList>> ||
                                 std::is_same_v<M, wire::ListRequest<wire::kCodeMarginLevelList>> ||
                                 std::is_same_v<M, wire::ListRequest<wire::kCodeMarginLevelBatch>>) {
                SendGroupList(s, frame.wCode, m.nOwnerId, m.nOffset, seq);
            } else {
                m_ctx.log.Printf(3, "Trade: %s sent 0x%04X, which a trade server does not take",
                                 s->conn->Peer().c_str(), frame.wCode);
            }
        },
        frame.body);
}

// Decides who gets an event. A simple response goes to the requesting session alone and is dropped
// if that has closed or there is none. Other events go to the sessions logged in to the event's
// account, or to every logged-in session when the account id is 0. It reads m_sessions and must
// run on the trade strand.
void TradeServer::Dispatch(const std::vector<EngineEvent>& input, const SessionPtr& origin) {
    // The answer_last hook sends the answer after the pushes: a rotated copy then, the events as they are else.
    std::vector<EngineEvent> rotated;
    const std::vector<EngineEvent>* events = &input;
    // With events answer, order, position the copy sent is order, position, answer. The pushes
    // keep their order among themselves.
    if (input.size() > 1 && input.front().code == EngineEvent::kSimpleResponse && m_answerLast.load() > 0) {
        --m_answerLast;
        rotated.assign(input.begin() + 1, input.end());
        rotated.push_back(input.front());
        events = &rotated;
    }
    for (const EngineEvent& e : *events) {
        if (e.code == EngineEvent::kTradeTimeUpdate) {
            SendSeasonTimes(e.time);
            continue;
        }
        if (e.code == EngineEvent::kSimpleResponse) {
            if (origin && origin->conn->IsOpen())
                SendEvent(origin, e);
            continue;
        }
        // One account can have several sessions, such as the shared visitor's, so the loop does
        // not stop at the first match. The session that made the request gets these pushes too.
        for (const SessionPtr& s : m_sessions)
            if (s->accountId && (e.accountId == 0 || e.accountId == s->accountId))
                SendEvent(s, e);
    }
}

// Remembers in the store which season the trading times were last announced for, and raises every
// group's list version when it changes: "0" noted and summer now gives "1" and version 7 becomes
// 8. Calling it again in the same season changes nothing.
void TradeServer::NoteSeason(std::int64_t now) {
    const std::string season = std::to_string(MarketCatalog::SeasonOf(now));
    const auto noted = m_ctx.store.GetMeta("trade_time_season");
    // A missing note also differs from the season, so the first run gets in here. It only writes
    // the note, because no earlier season exists that a terminal could still hold.
    if (noted != season)
        m_ctx.store.Transaction([&](Store& store) {
            // In one transaction with the note: if only one of them were stored, a change would be
            // announced twice or not at all.
            if (noted)
                store.Exec("UPDATE trade_groups SET time_list_version = time_list_version + 1");
            store.SetMeta("trade_time_season", season);
        });
}

// Raises the list versions first and then sends the logged-in sessions the new times. The rows are
// read once for each group and kept in byGroup, so many sessions of one group cost one query.
void TradeServer::SendSeasonTimes(std::int64_t now) {
    NoteSeason(now);
    std::map<std::int64_t, std::vector<wire::TradeTimeInfo>> byGroup; // the times of one season, of each group
    int sent = 0;
    for (const SessionPtr& s : m_sessions) {
        if (!s->accountId)
            continue;
        auto times = byGroup.find(s->groupId);
        if (times == byGroup.end()) {
            std::lock_guard<std::recursive_mutex> lock(m_ctx.store.Mutex());
            // Only rows with a season of 0 or 1 are read. Those with -1 hold in both seasons, so
            // the change leaves them as they are.
            times = byGroup
                        .emplace(s->groupId, StoredTradeTimes(m_ctx.store.Handle(), "s.group_id = ?1 AND t.season >= 0",
                                                              s->groupId, now))
                        .first;
        }
        for (const wire::TradeTimeInfo& t : times->second)
            s->Send(wire::TradeTimeUpdateMessage{t}, 0);
        ++sent;
    }
    m_ctx.log.Printf(2, "Trade: the %s season's trading times sent again to %d sessions",
                     MarketCatalog::SeasonOf(now) ? "summer" : "winter", sent);
}

// Turns one engine event into the message of its kind for one session, whose user and group ids go
// into the orders. The sequence number is the event's own, except for the settlement notice, which
// goes with 0. Event codes without a message here are skipped.
void TradeServer::SendEvent(const SessionPtr& s, const EngineEvent& e) {
    const std::uint32_t seq = e.packetSeq;
    switch (e.code) {
    case EngineEvent::kOrderAdd:
        s->Send(wire::OrderAddMessage{ToWire(e.order, s->userId, s->groupId)}, seq);
        break;
    case EngineEvent::kOrderUpdate:
        s->Send(wire::OrderUpdateMessage{ToWire(e.order, s->userId, s->groupId)}, seq);
        break;
    case EngineEvent::kOrderCancel: {
        wire::OrderCancelMessage m;
        m.nAccountId = static_cast<std::uint32_t>(e.accountId);
        m.nOrderId = static_cast<std::uint32_t>(e.order.id);
        // The cancel request's number travels in the body, apart from the packet's sequence number
        // given to Send.
        m.nSeqValue = e.cancelSeq;
        m.order = ToWire(e.order, s->userId, s->groupId);
        s->Send(m, seq);
        break;
    }
    case EngineEvent::kPositionAdd:
        s->Send(wire::PositionAddMessage{ToWire(e.position)}, seq);
        break;
    case EngineEvent::kPositionUpdate:
        s->Send(wire::PositionUpdateMessage{ToWire(e.position)}, seq);
        break;
    case EngineEvent::kDealAdd:
        s->Send(wire::DealAddMessage{ToWire(e.deal)}, seq);
        break;
    case EngineEvent::kAccountUpdate:
        s->Send(wire::AccountUpdateMessage{ToWire(e.account)}, seq);
        break;
    case EngineEvent::kSettlement:
        s->Send(wire::SettlementNotice{static_cast<std::uint32_t>(e.settlementId),
                                       static_cast<std::uint32_t>(e.weekend), e.time},
                0);
        break;
    case EngineEvent::kSimpleResponse:
        s->Send(wire::SimpleResponse{e.answered, static_cast<std::uint32_t>(e.id), e.result, e.comment, seq}, seq);
        break;
    default:
        break;
    }
}

// Everything a login needs on its way from the trade strand to the login strand and back.
// BeginLogin copies the request in and CheckLogin adds what it finds, so that the login strand
// need not read session state the trade strand may be changing. One step works on it at a time.
struct TradeServer::PendingLogin {
    std::string env;
    std::string loginName;
    std::string password;
    bool byPhone = false; // a phone login ("86" and the phone)
    std::string person;   // the attempt limits' key
    std::uint16_t code = 0;
    std::uint32_t seq = 0;
    std::optional<SessionFault> fault;
    std::int64_t accountId = 0; // 0: the name names no account
    std::int64_t openedMs = 0;  // when the account was opened through the web (0: not so)
    std::string userName, phone, email, bracket;
    std::string why; // what the log says when the password does not match
    // Set when the login is refused before any check: the result and the log's reason.
    std::optional<TradeResult> refusal;
    const char* refusalWhy = "";
};

void TradeServer::BeginLogin(const SessionPtr& s, const wire::UserLogin& login, std::uint16_t code, std::uint32_t seq,
                             const std::optional<SessionFault>& fault) {
    // Goes through Respond, so that a delay or swallow fault also covers logins refused before any
    // check.
    auto refuse = [&](TradeResult r, const char* why) {
        Respond(s, fault, code, [&] {
            // The login name and the result only: never the password.
            m_ctx.log.Printf(3, "Trade: login of %s on %s (%s) refused with %u: %s",
                             ServerLog::Escaped(login.LoginName).c_str(), s->conn->Peer().c_str(), s->env.c_str(),
                             Code(r), why);
            s->Send(wire::SimpleResponse{code, 0, Code(r), ResultName(Code(r)), seq}, seq);
        });
    };
    if (s->accountId) {
        refuse(TradeResult::AlreadyLoggedIn, "the session is logged in already");
        return;
    }
    // Logins sent before the connection's last allowed failure was answered wait behind it: they are not checked.
    if (s->failedLogins >= kFailedLoginsPerConnection) {
        refuse(TradeResult::AccountLocked, "the connection is closing after failed logins");
        return;
    }
    const bool phone = code == wire::kCodePhoneLogin;
    // The request's code and the login type inside it must both say phone or both say account. A
    // mix is refused here, because CheckLogin goes by the code alone when it reads the name.
    if (phone != (login.LoginType == wire::kLoginTypePhone)) {
        refuse(TradeResult::WrongLogin, "login type and request differ");
        return;
    }
    auto p = std::make_shared<PendingLogin>();
    p->env = s->env;
    p->loginName = login.LoginName;
    p->password = login.Password;
    p->byPhone = phone;
    p->code = code;
    p->seq = seq;
    p->fault = fault;
    // From here until FinishLogin, Drain parks the session's further frames in waiting. It is set
    // before the post, while still on the trade strand, so that no frame can slip past.
    s->loginPending = true;
    m_caps.LoggingIn(s->slot, true);
    // The account's look-up and the attempt's count run off the trade engine's strand: a flood of logins costs the
    // orders nothing.
    asio::post(m_loginStrand, [this, s, p] { CheckLogin(s, p); });
}

// Runs on the login strand: finds the account, asks the attempt limits for leave and has the
// password checked. Unless the server is stopping, every path must end in one call of finish.
// Without it loginPending would stay set and the session's later frames would wait for good.
void TradeServer::CheckLogin(const SessionPtr& s, const std::shared_ptr<PendingLogin>& p) {
    if (m_stopped)
        return;
    // Only posts to the trade strand, so it may be called from whatever thread a check ends on.
    // The copy of p in it keeps the login's data alive until FinishLogin has run.
    auto finish = [this, s, p](bool matches) {
        if (!m_stopped)
            m_trade.Post([this, s, p, matches](TradeEngine& engine) { FinishLogin(s, *p, matches, engine); });
    };
    // The account of the login: its number, or the customer's bound account of this environment.
    std::string hash;
    {
        // Held for the look-up only and given up at the end of the block, so the store is not
        // locked while a password is checked or an attempt waits its turn.
        std::lock_guard<std::recursive_mutex> lock(m_ctx.store.Mutex());
        sqlite3* db = m_ctx.store.Handle();
        std::string number = p->loginName;
        if (p->byPhone) {
            number.clear();
            // The name must be "86" and 11 more characters, 13 in all; the part after the prefix
            // is what the customers table is searched for.
            if (p->loginName.size() != 13 || p->loginName.rfind("86", 0) != 0) {
                p->why = "not \"86\" and a phone number";
            } else {
                Statement c(db, p->env == "demo" ? "SELECT demo_account FROM customers WHERE phone = ?1"
                                                 : "SELECT real_account FROM customers WHERE phone = ?1");
                c.Bind(1, p->loginName.substr(2));
                if (c.Step())
                    number = c.Text(0);
                if (number.empty())
                    p->why = "no bound account of this environment";
            }
        }
        if (!number.empty()) {
            // The environment is part of the search, so the number of a real account is unknown on
            // the demo port and the other way round.
            Statement a(db, "SELECT id, password_hash, user_name, phone, email, bracket_text, customer_id, opened "
                            "FROM accounts WHERE number = ?1 AND env = ?2");
            a.Bind(1, number).Bind(2, p->env);
            if (a.Step()) {
                p->accountId = a.Int(0);
                hash = a.Text(1);
                p->userName = a.Text(2);
                p->phone = a.Text(3);
                p->email = a.Text(4);
                p->bracket = a.Text(5);
                p->person = LoginBudgetKey(p->accountId, a.IsNull(6) ? 0 : a.Int(6));
                p->openedMs = a.Int(7);
            } else {
                p->why = "no such account in this environment";
            }
        }
    }
    // Noted before the check and read only if the login does not match. An unknown name keeps the
    // reason found above and gets a budget key of its own made of environment and name, so
    // attempts on it are limited as well.
    if (p->accountId)
        p->why = "wrong password";
    else
        p->person = UnknownNameBudgetKey(p->env + "/" + p->loginName);

    // A check whose connection has closed is skipped: nobody waits for its answer. Until it begins, its place in the
    // person's budget is given back as soon as another attempt needs it. The socket tells of a reset at once, while
    // the connection learns of it only when the trade thread reads it (behind the logins and orders it serves).
    const auto attempt = std::make_shared<AttemptLimits::Attempt>(p->person, [weak = std::weak_ptr<Session>(s)] {
        const SessionPtr s = weak.lock();
        return s && s->conn->IsOpen() && s->client.StillConnected();
    });
    // Once the attempt may be checked (at once, or when the person's checks in flight have ended).
    auto check = [this, s, p, finish, hash, attempt](AttemptLimits::Verdict verdict) {
        // A refusal by the limits is recorded in p and no password is looked at. CompleteLogin
        // reads refusal before the match, so the client gets AccountLocked and not a wrong login.
        if (verdict != AttemptLimits::Verdict::Check) {
            p->refusal = TradeResult::AccountLocked;
            p->refusalWhy = "too soon after failed logins";
            return finish(false);
        }
        if (!p->accountId) {
            // Answered as a wrong password, after as long as a check of an account takes, without taking a check's
            // place; begun at once, as a check is when the pool is free.
            const bool begun = attempt->Begin();
            const PasswordPool::StandIn standIn = m_ctx.passwordChecks.StandInFor();
            auto timer = std::make_shared<asio::steady_timer>(m_loginStrand, standIn.wait);
            timer->async_wait([this, timer, attempt, begun, finish, standIn](const std::error_code&) {
                if (begun)
                    m_ctx.passwordChecks.StoodIn(standIn);
                m_ctx.loginLimits.Finish(attempt,
                                         begun ? AttemptLimits::Outcome::Failed : AttemptLimits::Outcome::Unchecked,
                                         m_ctx.clock.NowMs());
                finish(false);
            });
            return;
        }
        PasswordCheck request{p->password, {hash}, {}, [attempt] { return attempt->Begin(); }, false,
                              [attempt] { return attempt->Wanted(); }};
        const bool queued = m_ctx.passwordChecks.Submit(
            p->person, std::move(request), [this, attempt, finish](const PasswordCheck& done) {
                // The test for skipped comes first, so the result is read only from a check that
                // ran. One hash was submitted, hence the first entry is the whole answer.
                const bool matches = !done.skipped && done.matches.front();
                m_ctx.loginLimits.Finish(attempt,
                                         done.skipped ? AttemptLimits::Outcome::Unchecked
                                         : matches    ? AttemptLimits::Outcome::Matched
                                                      : AttemptLimits::Outcome::Failed,
                                         m_ctx.clock.NowMs());
                finish(matches);
            });
        // The pool did not take the check. The attempt is given back as Unchecked, so a busy
        // server does not use up the person's tries, and the client is told ServerBusy.
        if (!queued) {
            m_ctx.loginLimits.Finish(attempt, AttemptLimits::Outcome::Unchecked, m_ctx.clock.NowMs());
            p->refusal = TradeResult::ServerBusy;
            p->refusalWhy = "too many logins waiting for their password check";
            finish(false);
        }
    };
    // Later means that other checks of the same person are still running and the callback will
    // bring the verdict; any other verdict is acted on here. Either way check runs once, and on
    // the login strand.
    const AttemptLimits::Verdict verdict =
        m_ctx.loginLimits.Admit(attempt, m_ctx.clock.NowMs(), [this, check](AttemptLimits::Verdict later) {
            // On the thread of the check that ended: back to the login strand.
            asio::post(m_loginStrand, [check, later] { check(later); });
        });
    if (verdict != AttemptLimits::Verdict::Later)
        check(verdict);
}

// Back on the trade strand: opens the session for frames again, answers the login and then handles
// what waited behind it. The flag is cleared first, because the loop below uses it to notice a new
// login.
void TradeServer::FinishLogin(const SessionPtr& s, const PendingLogin& p, bool matches, TradeEngine& engine) {
    s->loginPending = false;
    m_caps.LoggingIn(s->slot, false);
    if (s->conn->IsOpen())
        Respond(s, p.fault, p.code, [&] { CompleteLogin(s, p, matches && p.accountId != 0, engine); });
    // The frames that came meanwhile, in order, until one of them is a login again.
    while (!s->loginPending && !s->waiting.empty()) {
        const std::shared_ptr<wire::Frame> f = std::move(s->waiting.front());
        s->waiting.pop_front();
        // Counted down for closed connections too. With a list request, a login and another list
        // request waiting, the first is handled, the login sets loginPending again and ends the
        // loop, and the last stays for the next FinishLogin.
        --s->queued;
        if (s->conn->IsOpen())
            OnFrame(s, *f, engine);
    }
}

// Gives the login its answer. The tests run from cheap and general to specific: an earlier
// refusal, the password, the account in the engine, its enabled flag, a free place. That an
// account is disabled is thus told only to someone who gave its password. After the last test the
// session takes on the account and the opening messages follow.
void TradeServer::CompleteLogin(const SessionPtr& s, const PendingLogin& p, bool matches, TradeEngine& engine) {
    const std::int64_t now = m_ctx.clock.Now();
    const std::uint16_t code = p.code;
    const std::uint32_t seq = p.seq;
    auto refuse = [&](TradeResult r, const char* why) {
        m_ctx.log.Printf(3, "Trade: login of %s on %s (%s) refused with %u: %s",
                         ServerLog::Escaped(p.loginName).c_str(), s->conn->Peer().c_str(), s->env.c_str(), Code(r),
                         why);
        s->Send(wire::SimpleResponse{code, 0, Code(r), ResultName(Code(r)), seq}, seq);
    };
    if (p.refusal) {
        refuse(*p.refusal, p.refusalWhy);
        return;
    }
    if (!matches) {
        refuse(TradeResult::WrongLogin, p.why.c_str());
        // Only logins that did not match count here, not those refused by the limits or a busy
        // server. The refusal is sent first, and EndLater leaves it time to arrive.
        if (++s->failedLogins >= kFailedLoginsPerConnection) {
            m_ctx.log.Printf(2, "Trade: %s failed %d logins; connection closed", s->conn->Peer().c_str(),
                             s->failedLogins);
            EndLater(s);
        }
        return;
    }
    const std::int64_t accountId = p.accountId;
    const AccountState* a = engine.Account(accountId);
    if (!a) {
        refuse(TradeResult::InternalError, "the engine does not know the account");
        return;
    }
    if (!a->enabled) {
        refuse(TradeResult::AccountDisabled, "account disabled");
        return;
    }
    // The last test that can refuse, placed before the kick of older sessions and before the
    // session is changed: a login without a place neither ends another session nor leaves this one
    // half logged in.
    if (!m_caps.LoggedIn(s->slot, m_ctx.InCrowd(a->visitor, p.openedMs))) {
        refuse(TradeResult::ServerBusy, "every session's place is taken");
        return;
    }
    // A second login of the same account elsewhere ends the older session (not the shared visitor's).
    if (!a->visitor && m_kickDuplicates)
        for (const SessionPtr& other : std::list<SessionPtr>(m_sessions))
            if (other != s && other->accountId == accountId)
                Kick(other, 1);
    // From here Dispatch counts the session as the account's. No push can get in ahead of the
    // reply, because the rest of this method runs without leaving the trade strand.
    s->accountId = accountId;
    s->userId = static_cast<std::uint32_t>(a->userId);
    s->groupId = a->groupId;
    s->visitor = a->visitor;
    s->number = a->number;
    m_ctx.log.Printf(3, "Trade: account %s logged in on %s (%s%s)", a->number.c_str(), s->conn->Peer().c_str(),
                     s->env.c_str(), a->visitor ? ", visitor" : "");

    // Figures gives the account as it stands at now, with equity, margin and free margin; the
    // reply takes its money values from it and the fixed fields from the engine's record.
    const AccountState figures = engine.Figures(accountId, now);
    wire::LoginReply reply;
    reply.id = static_cast<std::uint32_t>(accountId);
    reply.result = 0;
    // This is the user id the client must put into the accountid of its orders and into its
    // cancels; Handle refuses them with any other.
    reply.user.m_nID = s->userId;
    reply.user.m_szLoginName = a->number;
    reply.user.m_szUserName = p.userName;
    reply.user.m_szPhone = p.phone;
    reply.user.m_szEmail = p.email;
    reply.user.m_nUserID = s->userId;
    reply.user.m_szShortText = p.bracket;
    reply.account.m_nID = static_cast<std::uint32_t>(accountId);
    reply.account.m_nUserID = s->userId;
    reply.account.m_nGroupID = static_cast<std::uint32_t>(a->groupId);
    reply.account.m_cEnable = a->enabled ? 1 : 0;
    reply.account.m_cCloseOnly = a->closeOnly ? 1 : 0;
    reply.account.m_dBalance = figures.balance;
    reply.account.m_dCredit = figures.credit;
    reply.account.m_dBonus = figures.bonus;
    reply.account.m_dEquity = figures.equity;
    reply.account.m_dMargin = figures.margin;
    reply.account.m_dFreeMargin = figures.freeMargin;
    reply.account.m_dMarginLevel = figures.marginLevel;
    reply.account.m_cStatus = static_cast<std::uint8_t>(a->accountType);
    reply.account.m_nLastDealID = static_cast<std::uint32_t>(a->lastDealId);
    // The reply and the login info answer the request and carry its sequence number. The messages
    // after them are pushes and go with 0.
    s->Send(wire::LoginReplyMessage{reply}, seq);

    wire::UserLoginInfo info;
    info.id = static_cast<std::uint32_t>(accountId);
    info.token = RandomToken();
    info.AccID = static_cast<std::uint32_t>(accountId);
    info.GroupID = static_cast<std::uint32_t>(a->groupId);
    info.phone = p.phone;
    s->Send(wire::LoginInfoMessage{info}, seq);
    s->Send(wire::ServerTimeAnswer{now}, 0);

    // Has to run before the query below, which reads the list version that this may raise; later,
    // the client would be given the old number.
    NoteSeason(now); // the change may have come while the platform was stopped

    wire::GroupInfo group;
    wire::GroupListVersionItem versions;
    int orderDelay = 0, companyId = 1;
    std::vector<wire::HolidayInfo> holidays;
    {
        std::lock_guard<std::recursive_mutex> lock(m_ctx.store.Mutex());
        sqlite3* db = m_ctx.store.Handle();
        Statement g(db, "SELECT g.id, g.name, g.currency, g.level_margin, c.name, g.create_user_id, g.symbol_list_id, "
                        "g.symbol_list_version, g.time_list_id, g.time_list_version, c.order_delay, c.id FROM "
                        "trade_groups g LEFT JOIN company c ON c.id = g.company_id WHERE g.id = ?1");
        g.Bind(1, a->groupId);
        if (g.Step()) {
            group.id = static_cast<std::uint32_t>(g.Int(0));
            group.Name = g.Text(1);
            group.Currency = g.Text(2);
            group.LevelMargin = static_cast<std::uint8_t>(g.Int(3));
            group.Company = g.Text(4);
            group.CreateUserID = static_cast<std::uint32_t>(g.Int(5));
            versions.ID = group.id;
            versions.SymbolListId = static_cast<std::uint16_t>(g.Int(6));
            versions.SymbolListVersion = static_cast<std::uint64_t>(g.Int(7));
            versions.TradeTimeListId = static_cast<std::uint16_t>(g.Int(8));
            versions.TradeTimeListVersion = static_cast<std::uint64_t>(g.Int(9));
            orderDelay = static_cast<int>(g.Int(10));
            // The left join returns the group even when its company row is missing. The company's
            // id is then null, and 1 is sent in its place.
            companyId = g.IsNull(11) ? 1 : static_cast<int>(g.Int(11));
        }
        // The condition with 0 asks for all holidays, since ids start above it; the helper takes a
        // filter, and this one leaves nothing out.
        holidays = StoredHolidays(db, "id >= ?1", 0);
    }
    s->Send(wire::GroupGetMessage{group}, 0);
    s->Send(wire::AccountListMessage{{ToWire(figures)}}, 0);
    s->Send(wire::AccountGetMessage{ToWire(figures)}, 0);
    // The delay has one byte on the wire: a stored 300 goes as 255 and a negative value as 0,
    // where a plain cast would turn 300 into 44.
    s->Send(wire::CompanyMessage{static_cast<std::uint8_t>(std::clamp(orderDelay, 0, 255)),
                                 static_cast<std::uint32_t>(companyId)},
            0);
    s->Send(wire::HolidayListMessage{holidays}, 0);
    // Sent unasked to groups with level margins only, and just the first page from offset 0. Its
    // next offset and finished flag tell the client whether to ask for more.
    if (group.LevelMargin)
        SendGroupList(s, wire::kCodeMarginLevelList, group.id, 0, 0);
    s->Send(wire::ListVersionMessage{versions}, 0);
}

// Serves the four group lists. The meaning of ownerId depends on the code: a symbol's id for the
// batch of one symbol's tiers, the group's id for the others. Either must belong to the session's
// group. The store stays locked throughout, so the total and the page come from the same state of
// the tables.
void TradeServer::SendGroupList(const SessionPtr& s, std::uint16_t code, std::uint32_t ownerId, std::uint32_t offset,
                                std::uint32_t seq) {
    std::lock_guard<std::recursive_mutex> lock(m_ctx.store.Mutex());
    sqlite3* db = m_ctx.store.Handle();
    if (code == wire::kCodeMarginLevelBatch) {
        // One symbol's tiers in one finished page at offset 0 (offset 0 replaces the symbol's tiers).
        Statement own(db, "SELECT COUNT(*) FROM symbols WHERE id = ?1 AND group_id = ?2");
        // The symbol is looked up together with the session's group, so the count is 0 for an
        // unknown symbol as well as for another group's, and both get the same refusal.
        own.Bind(1, static_cast<std::int64_t>(ownerId)).Bind(2, s->groupId);
        if (!own.Step() || own.Int(0) == 0) {
            Owns(s, 0, code, seq);
            return;
        }
    } else if (static_cast<int>(ownerId) != s->groupId) {
        Owns(s, 0, code, seq);
        return;
    }
    // Copies one page out of the full list. The offset is cut to the total first, which keeps the
    // iterators inside the list: with 230 records and a page size of 100, say, offset 200 gives 30
    // records and next offset 230, and offset 500 gives none and the same 230, both finished.
    auto page = [&](auto& records, auto& msg) {
        const std::uint32_t total = static_cast<std::uint32_t>(records.size());
        const std::uint32_t first = std::min(offset, total);
        const std::uint32_t end = std::min(total, first + kPageSize);
        msg.records.assign(records.begin() + first, records.begin() + end);
        msg.nNextOffset = end;
        msg.nFinished = end >= total ? 1 : 0;
    };
    if (code == wire::kCodeMarginLevelBatch) {
        wire::MarginLevelBatchPage m;
        m.nSymbolId = ownerId;
        m.nFinished = 1;
        m.levels = StoredTiers(db, "m.symbol_id = ?1", ownerId);
        s->Send(m, seq);
    } else if (code == wire::kCodeMarginLevelList) {
        auto all = StoredTiers(db, "s.group_id = ?1", s->groupId);
        wire::MarginLevelListPage m;
        page(all, m);
        s->Send(m, seq);
    } else if (code == wire::kCodeGroupTradeTimeList) {
        auto all = StoredTradeTimes(db, "s.group_id = ?1", s->groupId, m_ctx.clock.Now());
        wire::GroupTradeTimeListPage m;
        // Size and count describe the whole list, not the page, so they are the same on each page
        // as long as the stored list does not change.
        m.nTotalBytes = EncodedBytes(all);
        m.nTotalRecords = static_cast<std::uint32_t>(all.size());
        page(all, m);
        s->Send(m, seq);
    } else {
        // Handle passes only four codes, so what is left here is the symbol list. It holds the
        // group's enabled symbols; the totals count those alone.
        auto all = StoredSymbols(db, "group_id = ?1 AND enable = 1", s->groupId);
        wire::GroupSymbolListPage m;
        m.nTotalBytes = EncodedBytes(all);
        m.nTotalRecords = static_cast<std::uint32_t>(all.size());
        page(all, m);
        s->Send(m, seq);
    }
}
