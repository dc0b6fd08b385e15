#pragma once

// The message servers of both environments (ports message_demo and message_real): the session's second channel.
// A terminal logs in with the web session of its web login (LoginMsgSvr: the session id, the login name, the
// company and the environment); the server accepts it only for a live web session of that login in the store
// (compared by digest) and answers anything else with a refusal that does not say why. Logged-in sessions get
// keep-alive answers and the pushed messages (kinds 1 and 2, UTF-8 JSON) that the "push" hook stores and sends.
//
// Threading: the sessions live on the server's own strand.

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <asio/strand.hpp>

#include "PlatformContext.h"
#include "wire/Connection.h"

class MessageServer : public PlatformComponent {
public:
    static constexpr int kSilenceSeconds = 60;

    explicit MessageServer(PlatformContext& ctx);
    ~MessageServer() override;

    std::vector<PortSpec> Ports() const override { return {{"message_demo", 18102}, {"message_real", 18202}}; }
    void Start(std::vector<asio::ip::tcp::acceptor> acceptors) override;
    void RegisterHooks(HookServer& hooks) override;
    void Reset() override;
    void Stop() override;

private:
    struct Session;
    using SessionPtr = std::shared_ptr<Session>;

    void Accept(size_t which);
    void OnFrame(const SessionPtr& s, wire::Frame& frame);

    PlatformContext& m_ctx;
    asio::strand<asio::io_context::executor_type> m_strand;
    std::vector<asio::ip::tcp::acceptor> m_acceptors;
    std::list<SessionPtr> m_sessions; // strand only
    std::atomic<bool> m_stopped{false};
};
