#pragma once

// The message servers of both environments (ports message_demo and message_real): the session's second channel.
// A terminal logs in with the web session of its web login (LoginMsgSvr: the session id, the login name, the
// company and the environment); the server accepts it only for a live web session of that login in the store
// (compared by digest) and answers anything else with a refusal that does not say why. A web session holds at most
// kMaxSessionsPerWebSession sessions and an account kMaxSessionsPerAccount: a newer login ends the oldest. Logged-in
// sessions get keep-alive answers and the pushed messages (kinds 1 and 2, UTF-8 JSON) that the "push" hook stores and
// sends. While the platform's clock runs moved ahead of the real time (a minute or more), every login is pushed a
// public notice that says so, in each of the terminal's languages (the terminal keeps the one of its language), stored
// once a start in the messages, so that the message centre lists it too.
//
// Hooks: "message_drop" closes sessions (all, an environment's or an account's) and may refuse connects for a while;
// "message_delay" holds or swallows the answers of the next requests matching a code, environment and account;
// "message_reject" refuses the next matching logins with a result byte.
//
// Threading: the sessions, the faults and the listening sockets live on the server's own strand.

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <asio/strand.hpp>

#include "DefaultPorts.h"
#include "ListeningSockets.h"
#include "PlatformContext.h"
#include "SessionFaults.h"
#include "wire/Connection.h"

class MessageServer : public PlatformComponent {
public:
    static constexpr int kSilenceSeconds = 60;
    // Sessions one web session and one account hold at most: a terminal holds one, and one more while it reconnects
    // (several terminals may share the visitor account). The newest login ends the oldest past the bound, so a crowd
    // logging in with one web session never fills the server's places.
    static constexpr int kMaxSessionsPerWebSession = 2;
    static constexpr int kMaxSessionsPerAccount = 16;

    explicit MessageServer(PlatformContext& ctx);
    ~MessageServer() override;

    std::vector<PortSpec> Ports() const override {
        return {{"message_demo", DefaultPort("message_demo")}, {"message_real", DefaultPort("message_real")}};
    }
    void Start(std::vector<asio::ip::tcp::acceptor> acceptors) override;
    void RegisterHooks(HookServer& hooks) override;
    void Reset() override;
    void Stop() override;

private:
    struct Session;
    using SessionPtr = std::shared_ptr<Session>;

    void Accept(size_t which);
    void OnFrame(const SessionPtr& s, wire::Frame& frame);
    // Ends the oldest sessions of the account and of the web session so that a new login of them stays within
    // their bounds.
    void MakeRoomFor(std::int64_t accountId, const std::string& sidDigest);
    // Stores a message (account 0: public) and returns the pushed message's JSON text; dataid gets its id.
    std::string StoreMessage(std::int64_t accountId, const std::string& column, const std::string& subcolumn,
                             const std::string& lang, const std::string& title, const std::string& text,
                             const std::string& url, std::int64_t* dataid = nullptr);

    PlatformContext& m_ctx;
    asio::strand<asio::io_context::executor_type> m_strand;
    ListeningSockets m_sockets;
    SessionFaults m_faults;
    std::list<SessionPtr> m_sessions; // strand only
    std::vector<std::string> m_clockNotices; // pushed at each login; made at the start
    std::atomic<bool> m_stopped{false};
    // The crowd (the visitor account and the accounts opened lately through the web) holds at most half the places.
    ConnectionCaps m_caps{kMaxWaitingConnections, kMaxSessionConnections, kMaxSessionConnections / 2};
};
