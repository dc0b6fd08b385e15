#pragma once

// The market servers of the demo and the real environment: one price feed for both.

#include <list>
#include <memory>

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>

#include "PlatformContext.h"

class MarketServer : public PlatformComponent {
public:
    explicit MarketServer(PlatformContext& ctx);
    ~MarketServer() override;

    std::vector<PortSpec> Ports() const override;
    void Start(std::vector<asio::ip::tcp::acceptor> acceptors) override;
    void Stop() override;

private:
    struct Connection;
    void Accept(size_t which);

    PlatformContext& m_ctx;
    asio::strand<asio::io_context::executor_type> m_strand;
    std::vector<asio::ip::tcp::acceptor> m_acceptors;
    std::list<std::shared_ptr<Connection>> m_connections; // on m_strand
};
