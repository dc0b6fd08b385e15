#pragma once

// The trade engine inside the platform: it owns the engine and its strand, lets the engine catch up with every
// clock step (triggers, stop-out, settlement) and hands what the engine did to its listeners (the trade servers,
// which turn engine events into protocol messages for their sessions). At start the engine replays what fell due
// while the server was down. Hooks: "settle" runs the settlement now.
//
// Threading: every engine call runs on the component's strand (Run posts there and waits), on the platform's trade
// thread (PlatformContext::tradeIo); listeners are called on that strand, in the order of the events.

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include <asio/post.hpp>
#include <asio/strand.hpp>

#include "PlatformContext.h"
#include "TradeEngine.h"

class TradeComponent : public PlatformComponent {
public:
    using Listener = std::function<void(const std::vector<EngineEvent>&)>;

    explicit TradeComponent(PlatformContext& ctx);
    ~TradeComponent() override;

    std::vector<PortSpec> Ports() const override { return {}; }
    void Start(std::vector<asio::ip::tcp::acceptor> acceptors) override;
    void RegisterHooks(HookServer& hooks) override;
    void OnClock(std::int64_t fromMs, std::int64_t toMs, std::function<void()> done) override;
    void Reset() override;
    // Lets the engine catch up with the clock and store the time it ran to, so that a start goes on from there.
    void Stop() override;

    // Adds a listener of engine events (before Start).
    void AddListener(Listener listener) { m_listeners.push_back(std::move(listener)); }

    // Runs fn(engine) on the engine's strand and returns its result; the events it returns go to the listeners
    // first. From any thread but the strand itself.
    std::vector<EngineEvent> Run(std::function<std::vector<EngineEvent>(TradeEngine&)> fn);
    // Posts fn(engine) to the strand without waiting (the trade servers' requests).
    void Post(std::function<void(TradeEngine&)> fn);
    // Hands events to the listeners; on the strand only.
    void Publish(const std::vector<EngineEvent>& events);

private:
    TradeEngine& Engine(); // reloads it first after a reset

    PlatformContext& m_ctx;
    asio::strand<asio::io_context::executor_type> m_strand;
    TradeEngine m_engine;
    std::vector<Listener> m_listeners; // filled before Start, read-only afterwards
    std::atomic<bool> m_reload{false};
};
