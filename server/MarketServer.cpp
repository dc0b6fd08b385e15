#include "MarketServer.h"

#include <asio/bind_executor.hpp>
#include <asio/post.hpp>

namespace {
constexpr int kHelloSeconds = 10; // a connection that never says hello is closed quietly after this
}

struct MarketServer::Connection {
    explicit Connection(asio::ip::tcp::socket s) : socket(std::move(s)), helloTimer(socket.get_executor()) {}
    asio::ip::tcp::socket socket;
    asio::steady_timer helloTimer;
};

MarketServer::MarketServer(PlatformContext& ctx) : m_ctx(ctx), m_strand(asio::make_strand(ctx.io)) {}

MarketServer::~MarketServer() = default;

std::vector<PlatformComponent::PortSpec> MarketServer::Ports() const {
    return {{"market_demo", 18103}, {"market_real", 18203}};
}

void MarketServer::Start(std::vector<asio::ip::tcp::acceptor> acceptors) {
    m_acceptors = std::move(acceptors);
    for (size_t i = 0; i < m_acceptors.size(); ++i)
        Accept(i);
}

void MarketServer::Accept(size_t which) {
    m_acceptors[which].async_accept(m_strand, [this, which](const std::error_code& ec, asio::ip::tcp::socket s) {
        if (ec)
            return;
        auto c = std::make_shared<Connection>(std::move(s));
        m_connections.push_back(c);
        c->helloTimer.expires_after(std::chrono::seconds(kHelloSeconds));
        c->helloTimer.async_wait(asio::bind_executor(m_strand, [this, c](const std::error_code& e) {
            if (e)
                return;
            std::error_code ignored;
            c->socket.close(ignored);
            m_connections.remove(c);
        }));
        Accept(which);
    });
}

void MarketServer::Stop() {
    asio::post(m_strand, [this] {
        std::error_code ignored;
        for (auto& a : m_acceptors)
            a.close(ignored);
        for (auto& c : m_connections) {
            c->helloTimer.cancel();
            c->socket.close(ignored);
        }
        m_connections.clear();
    });
}
