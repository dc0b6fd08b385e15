// How long the owner of an account waits for his right password while guesses whose clients leave during their checks
// are paced, on the password pool as it is built and the attempt limits in front of it, wired as the trade servers
// wire them (an attempt admitted is queued in the pool, one held is queued when a check in flight ends; a check ends
// the attempt). Real hashes of the platform's cost.
//
// BM_OwnerBehindLeavingGuesses/n: n guesses whose clients stay until their checks begin and go during them, then the
// owner's login. The figure is the owner's wait (manual time); counters: `owner_wait_s`, and `begun_in_5s`, the
// person's checks begun in the first 5 s (the pace allows kFreeUnanswered and one a second after them).
// BM_OwnerDuringResetFlood: 4 clients each sending a guess every 10 ms and going 2-15 ms later (the attack of the
// platform's documentation) for 8 s, the owner logging in once a second meanwhile; the figure is the owner's worst
// wait of the 7 logins (`owner_worst_wait_s`), and `hashed` the checks the flood cost.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "PasswordChecks.h"
#include "PasswordHash.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string& StoredHash() {
    static const std::string hash = PasswordHash::Make(PasswordHash::Digest("right"));
    return hash;
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// The login path of a trade server: the attempt limits, then the pool; done gets whether the password matched.
class Logins {
public:
    // there: whether the client still waits (unset: always); begun: told as the check begins.
    void LogIn(const std::string& password, std::shared_ptr<std::atomic<bool>> there, std::function<void()> begun,
               std::function<void(bool)> done) {
        auto attempt = std::make_shared<AttemptLimits::Attempt>(m_person, [there] { return !there || there->load(); });
        auto check = [this, attempt, password, there, begun, done](AttemptLimits::Verdict verdict) {
            if (verdict != AttemptLimits::Verdict::Check)
                return done(false);
            PasswordCheck request{PasswordHash::Digest(password),
                                  {StoredHash()},
                                  {},
                                  [attempt, begun] {
                                      if (!attempt->Begin())
                                          return false;
                                      if (begun)
                                          begun();
                                      return true;
                                  },
                                  false,
                                  [attempt] { return attempt->Wanted(); }};
            const bool queued =
                m_pool.Submit(m_person, std::move(request), [this, attempt, there, done](const PasswordCheck& c) {
                    const bool matches = !c.skipped && c.matches.front();
                    if (there && !c.skipped)
                        *there = false; // the guess's client goes during its check
                    m_limits.Finish(attempt,
                                    c.skipped ? AttemptLimits::Outcome::Unchecked
                                    : matches ? AttemptLimits::Outcome::Matched
                                              : AttemptLimits::Outcome::Failed,
                                    NowMs());
                    done(matches);
                });
            if (!queued) {
                m_limits.Finish(attempt, AttemptLimits::Outcome::Unchecked, NowMs());
                done(false);
            }
        };
        const auto verdict = m_limits.Admit(attempt, NowMs(), check);
        if (verdict != AttemptLimits::Verdict::Later)
            check(verdict);
    }
    std::uint64_t Hashed() const { return m_pool.Hashed(); }

private:
    const std::string m_person = LoginBudgetKey(31000001, 0);
    AttemptLimits m_limits;
    PasswordPool m_pool;
};

// Waits until done() is true.
struct Signal {
    std::mutex lock;
    std::condition_variable changed;
    template <class Done> void Wait(Done done) {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, done);
    }
    template <class Change> void Tell(Change change) {
        std::lock_guard<std::mutex> hold(lock);
        change();
        changed.notify_all();
    }
};

void BM_OwnerBehindLeavingGuesses(benchmark::State& state) {
    const int guesses = static_cast<int>(state.range(0));
    StoredHash();
    double waitS = 0;
    int begunIn5s = 0;
    for (auto _ : state) {
        Logins logins;
        Signal signal;
        std::vector<Clock::time_point> begun;
        bool ownerIn = false;
        const auto start = Clock::now();
        const auto note = [&] { signal.Tell([&] { begun.push_back(Clock::now()); }); };
        for (int i = 0; i < guesses; ++i)
            logins.LogIn("guess", std::make_shared<std::atomic<bool>>(true), note, [](bool) {});
        Clock::time_point answered;
        logins.LogIn("right", nullptr, note, [&](bool matched) {
            signal.Tell([&] {
                ownerIn = matched;
                answered = Clock::now();
            });
        });
        signal.Wait([&] { return answered != Clock::time_point{}; });
        if (!ownerIn)
            state.SkipWithError("the owner was refused");
        const std::chrono::duration<double> wait = answered - start;
        state.SetIterationTime(wait.count());
        waitS = wait.count();
        begunIn5s = static_cast<int>(std::count_if(
            begun.begin(), begun.end(), [&](Clock::time_point t) { return t - start < std::chrono::seconds(5); }));
    }
    state.counters["owner_wait_s"] = waitS;
    state.counters["begun_in_5s"] = begunIn5s;
}
BENCHMARK(BM_OwnerBehindLeavingGuesses)
    ->Arg(6)
    ->Arg(12)
    ->Arg(24)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_OwnerDuringResetFlood(benchmark::State& state) {
    StoredHash();
    double worstS = 0;
    std::uint64_t hashed = 0;
    for (auto _ : state) {
        Logins logins;
        std::atomic<bool> stop{false};
        std::vector<std::thread> flood;
        for (int c = 0; c < 4; ++c)
            flood.emplace_back([&, c] {
                std::minstd_rand random(static_cast<unsigned>(c + 1));
                std::uniform_int_distribution<int> leaveMs(2, 15);
                while (!stop) {
                    auto there = std::make_shared<std::atomic<bool>>(true);
                    logins.LogIn("guess", there, {}, [](bool) {});
                    const int leave = leaveMs(random);
                    std::this_thread::sleep_for(std::chrono::milliseconds(leave));
                    *there = false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, 10 - leave)));
                }
            });
        double worst = 0;
        for (int login = 0; login < 7; ++login) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            Signal signal;
            bool answered = false, in = false;
            const auto sent = Clock::now();
            logins.LogIn("right", nullptr, {}, [&](bool matched) {
                signal.Tell([&] {
                    answered = true;
                    in = matched;
                });
            });
            signal.Wait([&] { return answered; });
            if (!in)
                state.SkipWithError("the owner was refused");
            worst = std::max(worst, std::chrono::duration<double>(Clock::now() - sent).count());
        }
        stop = true;
        for (std::thread& t : flood)
            t.join();
        state.SetIterationTime(worst);
        worstS = worst;
        hashed = logins.Hashed();
    }
    state.counters["owner_worst_wait_s"] = worstS;
    state.counters["hashed"] = static_cast<double>(hashed);
}
BENCHMARK(BM_OwnerDuringResetFlood)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
