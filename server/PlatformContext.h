#pragma once

// What every component of the platform shares: the log, the clock, the store, the hooks' journal, the Asio contexts
// and the current price simulator (replaced whole by the reset hook, so components fetch it for each use).

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include "Clock.h"
#include "Fixture.h"
#include "Hooks.h"
#include "PasswordChecks.h"
#include "PriceSimulator.h"
#include "ServerLog.h"
#include "ServerOptions.h"
#include "Store.h"

class PlatformContext {
public:
    PlatformContext(const ServerOptions& options, ServerLog& log, Clock& clock, Store& store, asio::io_context& io,
                    asio::io_context& tradeIo)
        : options(options), log(log), clock(clock), store(store), io(io), tradeIo(tradeIo) {}

    const ServerOptions& options;
    int dataFolder = -1; // options.dataDir opened as it was checked: what the platform makes there is reached by it
    ServerLog& log;
    Clock& clock;
    Store& store;
    asio::io_context& io; // the pool's threads
    // One thread of its own for the trade engine's strand and the trade servers' connections: a request is read,
    // carried out, committed and answered on it without a hand-off to another thread.
    asio::io_context& tradeIo;
    HookJournal journal;
    // How far the start moved the clock ahead of the real time (the market clock, or a start that went on from where
    // the platform stopped) and the platform time it ran from; 0 when it runs at the real time or on the virtual clock.
    std::int64_t clockAheadSeconds = 0;
    std::int64_t clockMovedFrom = 0;
    // The failed password attempts of every service that checks one (trade logins, web logins, customer queries,
    // binds): one budget per person.
    AttemptLimits loginLimits;
    // Where those services' password checks run, fairly by person. Stopped by the platform before the services go.
    PasswordPool passwordChecks;
    // Builds the price simulator again from the store (instruments, sessions, holidays, price overrides) after a
    // hook edited them; set by the platform before the hooks are registered.
    std::function<void()> reloadSimulator;
    // Tells the trade engine of an account the store gained while the platform runs (a new demo account) and
    // returns once the engine knows it; set by the platform before the services start.
    std::function<void(std::int64_t accountId)> accountOpened;

    // The bounds of account opening (the fixture's, replaced by the reset hook's).
    AccountOpening Opening() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_opening;
    }
    void SetOpening(const AccountOpening& opening) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_opening = opening;
    }
    // Whether an account's sessions take places of the crowd's share: the shared visitor account's, and those of an
    // account opened through the web (at openedMs, 0 for the fixture's) within the last crowdDays.
    bool InCrowd(bool visitor, std::int64_t openedMs) const {
        return visitor ||
               (openedMs > 0 && clock.NowMs() - openedMs < std::int64_t{Opening().crowdDays} * 24 * 3600 * 1000);
    }

    std::shared_ptr<PriceSimulator> Simulator() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_simulator;
    }
    void SetSimulator(std::shared_ptr<PriceSimulator> simulator) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_simulator = std::move(simulator);
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<PriceSimulator> m_simulator;
    AccountOpening m_opening;
};

// A part of the platform that listens on ports, follows the clock and may offer hooks. Every call but Ports comes
// after the listeners are bound; OnClock runs on the component's own strand, in time order.
class PlatformComponent {
public:
    struct PortSpec {
        const char* name; // key in the ports file
        int defaultPort;  // docs/demo-platform.md
    };
    virtual ~PlatformComponent() = default;
    virtual std::vector<PortSpec> Ports() const = 0;
    // The bound listening sockets, in the order of Ports().
    virtual void Start(std::vector<asio::ip::tcp::acceptor> acceptors) = 0;
    virtual void RegisterHooks(HookServer& hooks) {}
    // The clock moved from fromMs to toMs; done(…) must be called once the component has caught up.
    virtual void OnClock(std::int64_t fromMs, std::int64_t toMs, std::function<void()> done) { done(); }
    // A price anchor of the instrument took effect at a second the clock had already driven past: the
    // component tells its clients now what the clock step could not.
    virtual void OnPriceAnchor(std::uint32_t codeId, std::int64_t second) {}
    // Drop every connection and forget per-connection state (reset hook); the new simulator is in the context.
    virtual void Reset() {}
    // Stop listening and close every connection.
    virtual void Stop() = 0;
};
