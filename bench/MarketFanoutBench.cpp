// The market server pushing every tick of every code to 50 subscribed loopback connections.
//
// The demo platform runs inside the benchmark's process (free ports, virtual clock, a data folder of its own) and
// its clock is moved by a direct call, so that no HTTP round trip weighs on the figures; 50 market-side
// connections log in over loopback and subscribe to every code of the dictionary. Goals: at least 250,000 pushes a
// second delivered in total (FanoutThroughput: pushes_per_s), and a tick reaching the last subscriber within 5 ms
// at the 99th percentile (TickLatency: p99_ms, measured from the clock move that makes the tick to its arrival at
// the 50th connection).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include <benchmark/benchmark.h>
#include <json/reader.h>
#include "DemoPlatform.h"
#include "ServerOptions.h"
#include "support/DemoServer.h"
#include "wire/Connection.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr int kSubscribers = 50;

struct Subscriber {
    std::shared_ptr<wire::Connection> conn;
    std::atomic<std::int64_t> pushes{0};
    std::atomic<std::int64_t> lastArrivalNs{0};
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::int32_t> codes; // from the dictionary
    bool ready = false;
};

class Platform {
public:
    Platform() : m_folder(MakeTempFolder("tessera-fanout")) {
        const std::filesystem::path portsFile = m_folder / "ports.json";
        const ParsedCommandLine parsed = ParseServerCommandLine(
            {"--ports", "auto", "--data", (m_folder / "data").string(), "--ports-file", portsFile.string(), "--clock",
             "virtual", "--start", "2026-03-02T08:00:00Z", "--log-level", "1"}, // its log lines would weigh too
            DemoServer::ProgramDir());
        m_platform = std::make_unique<DemoPlatform>(parsed.options, DemoServer::ProgramDir());
        m_run = std::thread([this] { m_status = m_platform->Run(); });
        const auto end = SteadyClock::now() + std::chrono::seconds(60);
        while (!std::filesystem::exists(portsFile) || !m_platform->AdvanceClock(0)) {
            if (SteadyClock::now() > end || m_status.load() >= 0) {
                std::fprintf(stderr, "the demo platform did not start (status %d)\n", m_status.load());
                std::abort(); // nothing to measure
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(portsFile);
        Json::Value ports;
        Json::CharReaderBuilder b;
        std::string errors;
        if (!Json::parseFromStream(b, in, &ports, &errors) || !ports["market_demo"].isInt()) {
            std::fprintf(stderr, "unreadable ports file: %s\n", errors.c_str());
            std::abort();
        }
        m_marketPort = ports["market_demo"].asInt();

        m_work.emplace(asio::make_work_guard(m_io));
        for (int i = 0; i < 2; ++i)
            m_threads.emplace_back([this] { m_io.run(); });
        for (int i = 0; i < kSubscribers; ++i)
            Connect(*m_subs.emplace_back(std::make_unique<Subscriber>()));
    }

    ~Platform() {
        for (auto& s : m_subs)
            s->conn->Close();
        m_work.reset();
        m_io.stop();
        for (auto& t : m_threads)
            t.join();
        m_platform->Stop();
        m_run.join();
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    bool Advance(std::int64_t ms) { return m_platform->AdvanceClock(ms); }

    std::int64_t TotalPushes() const {
        std::int64_t n = 0;
        for (const auto& s : m_subs)
            n += s->pushes.load();
        return n;
    }

    // Waits until no push has arrived for the quiet time; the newest arrival over all subscribers.
    std::int64_t WaitQuiet(std::chrono::milliseconds quiet) {
        std::int64_t last = -1;
        while (true) {
            std::this_thread::sleep_for(quiet);
            const std::int64_t now = TotalPushes();
            if (now == last)
                break;
            last = now;
        }
        std::int64_t newest = 0;
        for (const auto& s : m_subs)
            newest = std::max(newest, s->lastArrivalNs.load());
        return newest;
    }

private:
    void Connect(Subscriber& s) {
        asio::ip::tcp::socket socket(m_io);
        socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(m_marketPort)});
        wire::ConnectionSettings settings;
        settings.bClient = true;
        settings.cSide = wire::kSideMarket;
        settings.cEnvironment = 1;
        settings.silenceTimeout = std::chrono::milliseconds(0);
        wire::Connection::Handlers h;
        // The login goes out once the server's hello is in, so it can never overtake our own hello.
        h.onHello = [&s](const wire::HelloMessage&) {
            s.conn->Send(wire::LoginMessage{"fanout"}, 1);
            return true;
        };
        h.onFrame = [&s](wire::Frame& f) {
            if (f.wCode == wire::kCodeQuotePush) {
                s.pushes.fetch_add(1, std::memory_order_relaxed);
                s.lastArrivalNs.store(SteadyClock::now().time_since_epoch().count(), std::memory_order_relaxed);
            } else if (f.wCode == wire::kCodeDictionary) {
                std::lock_guard<std::mutex> lock(s.mutex);
                for (const auto& e : std::get<wire::DictionaryMessage>(f.body).entries)
                    s.codes.push_back(e.nCodeId);
                s.ready = true;
                s.cv.notify_all();
            }
        };
        s.conn = wire::Connection::Create(std::move(socket), settings, std::move(h));
        s.conn->Start();
        std::unique_lock<std::mutex> lock(s.mutex);
        s.cv.wait_for(lock, std::chrono::seconds(10), [&s] { return s.ready; });
        s.conn->Send(wire::SubscribeMessage{s.codes}, 0);
    }

    std::filesystem::path m_folder;
    std::unique_ptr<DemoPlatform> m_platform;
    std::atomic<int> m_status{-1}; // Run's status once it returned
    std::thread m_run;
    int m_marketPort = 0;
    asio::io_context m_io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> m_work;
    std::vector<std::thread> m_threads;
    std::vector<std::unique_ptr<Subscriber>> m_subs;
};

Platform& TheServer() {
    static Platform platform;
    return platform;
}

// Ten simulated minutes per iteration: every tick of 23 codes to 50 connections.
void BM_FanoutThroughput(benchmark::State& state) {
    Platform& p = TheServer();
    p.WaitQuiet(std::chrono::milliseconds(50));
    std::int64_t delivered = 0;
    double seconds = 0;
    for (auto _ : state) {
        const std::int64_t before = p.TotalPushes();
        const auto start = SteadyClock::now();
        p.Advance(600000);
        const std::int64_t newest = p.WaitQuiet(std::chrono::milliseconds(30));
        const double s = (newest - start.time_since_epoch().count()) / 1e9;
        state.SetIterationTime(s);
        seconds += s;
        delivered += p.TotalPushes() - before;
    }
    state.counters["pushes"] = static_cast<double>(delivered);
    state.counters["pushes_per_s"] = seconds > 0 ? delivered / seconds : 0;
}
BENCHMARK(BM_FanoutThroughput)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// One second of simulated time per iteration (a handful of ticks); the time until the last push arrived.
void BM_TickLatency(benchmark::State& state) {
    Platform& p = TheServer();
    // The first steps after the start make each code's day and its sockets' buffers: ten seconds moved through
    // before measuring, also when this benchmark runs alone.
    p.Advance(10000);
    p.WaitQuiet(std::chrono::milliseconds(50));
    std::vector<double> latencies;
    for (auto _ : state) {
        const std::int64_t before = p.TotalPushes();
        const auto start = SteadyClock::now();
        p.Advance(1000);
        const std::int64_t newest = p.WaitQuiet(std::chrono::milliseconds(20));
        if (p.TotalPushes() == before) {
            state.SetIterationTime(0);
            continue; // no tick in that second
        }
        const double ms = (newest - start.time_since_epoch().count()) / 1e6;
        latencies.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["p50_ms"] = latencies[latencies.size() / 2];
        state.counters["p99_ms"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
        state.counters["samples"] = static_cast<double>(latencies.size());
    }
}
BENCHMARK(BM_TickLatency)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
