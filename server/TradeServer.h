#pragma once

// The trade servers of both environments (ports trade_demo and trade_real): the trading session's protocol over
// libs/wire for the terminals' session library, in front of the trade engine.
//
// A session: hello (side "session", the client's instance id), then an account login (0x1307) or a phone login
// (0x1314, "86" + phone -> the customer's bound account of this environment). A refused login is one simple
// response with the result code. A successful one sends the login reply, then 0x1309, the server time, the group,
// the account list, the account, the company, the holidays, the first margin-level page (level-margin groups) and
// the list versions, in that order. A second login of a non-visitor account kicks the older session (0x1316,
// reason 1). Lists come in pages of 50 whose page value is the next page's offset. Orders, closes, changes,
// cancels and stop levels go to the engine; its events become the messages of each session of the account, the
// simple response only to the session that asked.
//
// Hardening: every request is checked against the session's account (another account's ids are refused or
// answered as unknown by the engine); texts and pages are bounded by the wire; a session with more than
// kMaxQueued requests waiting is dropped; a session silent for 60 s is dropped; no password or token is logged.
// Passwords are checked on the platform's password pool (PasswordChecks.h, shared with the web services), never on
// the trade strand (the account's look-up and the attempt's count run on a login strand of their own), so a flood of
// logins delays only logins; failed logins are limited per person (across aliases and services) and per connection;
// a check whose connection has closed is skipped; a login that names no account is answered as a wrong password,
// after a wait drawn from the answer times of real checks but without one. The crowd (the shared visitor account
// and the accounts opened lately through the web) holds half the sessions' places at most.
//
// Hooks: "trade_drop" closes sessions (all, an environment's or an account's) and may refuse connects for a while;
// "trade_delay" holds or swallows the answers of the next requests matching a code, environment and account;
// "trade_reject" answers them with a result code instead; "crash_after_commit" kills the process right after an
// order's commit, before its answer; "disable" switches an account off (0x1404 with Enable 0,
// the session ends) or on; "kick", "duplicate_kick" and "answer_last"; and the live edits of symbols, trading times,
// holidays, margin tiers and the company (TradeServerEdits.cpp), which bump the list versions.
//
// Threading: every session's state lives on the trade component's strand; frames are posted there. The sessions'
// connections run on the same thread (the platform's trade thread), so a request is read, carried out, committed and
// answered there without waking another thread. The listening sockets belong to a strand of the pool.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <asio/strand.hpp>

#include "DefaultPorts.h"
#include "ListeningSockets.h"
#include "PasswordChecks.h"
#include "PlatformContext.h"
#include "SessionFaults.h"
#include "TradeComponent.h"
#include "wire/Connection.h"

class TradeServer : public PlatformComponent {
public:
    static constexpr int kMaxQueued = 256; // requests of one session waiting for the strand
    static constexpr int kSilenceSeconds = 60;
    static constexpr std::uint32_t kPageSize = 50;
    static constexpr int kFailedLoginsPerConnection = 5; // then the connection is closed

    TradeServer(PlatformContext& ctx, TradeComponent& trade);
    ~TradeServer() override;

    std::vector<PortSpec> Ports() const override {
        return {{"trade_demo", DefaultPort("trade_demo")}, {"trade_real", DefaultPort("trade_real")}};
    }
    void Start(std::vector<asio::ip::tcp::acceptor> acceptors) override;
    void RegisterHooks(HookServer& hooks) override;
    void Reset() override;
    void Stop() override;

private:
    struct Session;
    using SessionPtr = std::shared_ptr<Session>;

    // The frames of every session waiting for the trade strand, in arrival order: one drain handles up to
    // kMaxBatch of them inside one store batch (group commit) and sends their answers after its commit.
    static constexpr std::size_t kMaxBatch = 64;
    struct Inbound {
        SessionPtr session;
        std::shared_ptr<wire::Frame> frame;
    };
    // While a batch is open, each session's frames wait joined in its own buffer until the commit, which hands
    // each buffer to its connection at once (trade strand only).
    struct HeldFrames {
        bool open = false;
        std::vector<SessionPtr> sessions; // those with frames waiting, in the order of their first
    };

    void Accept(size_t which);
    void Drain(TradeEngine& engine);
    // Takes a fault of the hooks for the request, then handles it.
    void OnFrame(const SessionPtr& s, wire::Frame& frame, TradeEngine& engine);
    // Runs fn, which answers a request; under a delay or swallow fault its answers are held or dropped.
    void Respond(const SessionPtr& s, const std::optional<SessionFault>& fault, std::uint16_t code,
                 const std::function<void()>& fn);
    void Handle(const SessionPtr& s, wire::Frame& frame, TradeEngine& engine);
    // A login: its account looked up and its attempt counted on the login strand, its password checked on the
    // password pool, and finished back on the trade strand; the session's later frames wait meanwhile.
    struct PendingLogin;
    void BeginLogin(const SessionPtr& s, const wire::UserLogin& login, std::uint16_t code, std::uint32_t seq,
                    const std::optional<SessionFault>& fault);
    void CheckLogin(const SessionPtr& s, const std::shared_ptr<PendingLogin>& p);
    void FinishLogin(const SessionPtr& s, const PendingLogin& p, bool matches, TradeEngine& engine);
    void CompleteLogin(const SessionPtr& s, const PendingLogin& p, bool matches, TradeEngine& engine);
    // Sends engine events to the sessions of their accounts in order; the simple response goes to origin only.
    void Dispatch(const std::vector<EngineEvent>& events, const SessionPtr& origin);
    void SendEvent(const SessionPtr& s, const EngineEvent& e);
    // The trading-time list holds the times of the season in force switched on: a change of season is a new version
    // of every group's list (once, whenever it is first noticed), or a terminal would keep the list it stored in the
    // other season.
    void NoteSeason(std::int64_t now);
    // At the change of season: the new version, and every logged-in session gets each time of one season of its
    // group again (0x1E02), switched on or off for the season now in force.
    void SendSeasonTimes(std::int64_t now);
    // The pages of the group's symbols, trading times and margin levels, and a symbol's tier batch.
    void SendGroupList(const SessionPtr& s, std::uint16_t code, std::uint32_t ownerId, std::uint32_t offset,
                       std::uint32_t seq);
    void Kick(const SessionPtr& s, std::uint32_t reason);
    // Logs the session out and closes its connection a little later (after the notice that says why).
    void EndLater(const SessionPtr& s);
    void RegisterEditHooks(HookServer& hooks);
    // Runs a hook's work on the trade strand; a store failure becomes the hook's error.
    HookResult RunHook(const std::function<HookResult(TradeEngine&)>& fn);
    bool Owns(const SessionPtr& s, std::uint32_t accountId, std::uint16_t code, std::uint32_t seq);

    PlatformContext& m_ctx;
    TradeComponent& m_trade;
    asio::strand<asio::io_context::executor_type> m_acceptStrand;
    asio::strand<asio::io_context::executor_type> m_loginStrand; // logins' look-ups and attempt counts
    ListeningSockets m_sockets;       // accept strand only
    SessionFaults m_faults;           // trade strand only
    std::list<SessionPtr> m_sessions; // trade strand only
    std::atomic<bool> m_stopped{false};
    // The crowd (the shared visitor account and the accounts opened lately through the web) holds at most half the
    // sessions' places: the other half stays for the owners of older accounts, however many crowd sessions log in.
    ConnectionCaps m_caps{kMaxWaitingConnections, kMaxSessionConnections, kMaxSessionConnections / 2};
    std::atomic<bool> m_kickDuplicates{true};
    // The "answer_last" hook: for this many more requests whose simple response comes first (pending orders and
    // their changes), the response goes after the order and position events instead.
    std::atomic<int> m_answerLast{0};
    std::atomic<int> m_crashAfterCommit{0}; // the "crash_after_commit" hook's countdown of committed orders
    bool m_crashAtCommit = false;           // trade strand only: the batch's commit ends the process
    std::mutex m_inboxLock;
    std::deque<Inbound> m_inbox; // under m_inboxLock
    bool m_drainPosted = false;  // under m_inboxLock
    HeldFrames m_held;           // trade strand only
};
