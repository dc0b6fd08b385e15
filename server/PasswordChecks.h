#pragma once

// What guards the logins of the trade servers and the web services against guessing and floods:
//
// AttemptLimits counts failed attempts per person: one budget for an account whatever alias names it (its number,
// its customer's phone, "86" and the phone) and whatever service is asked (trade login, web login, customer query,
// bind); a name that names no one has a budget of its own. An attempt is counted as failed before its check and
// forgiven when the password matches, so a burst of attempts sent at once gets no more checks than the budget.
// After a few free failures each further attempt must wait a delay that doubles with every failure, up to a couple
// of minutes: the owner of an account under attack gets in with the right password once that wait has passed, while
// the guesses stay bounded to one a wait. An attempt told to wait is not checked at all, so it costs no hashing. No
// limit is kept per peer address: the platform listens on loopback, where every peer has the same address.
//
// PasswordPool runs the password checks (PBKDF2, tens of milliseconds each) of every service on a few threads of
// their own, so that a flood of logins delays only logins, never the trade engine's strand or a web request that
// checks nothing. Checks wait in one queue per person and are taken from the queues in turn, so a flood aimed at
// some accounts delays another account's login by a few checks at most.
//
// Threading: both are safe to call from any thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class AttemptLimits {
public:
    struct Rule {
        int freeFailures;         // failures allowed without a wait
        std::int64_t firstWaitMs; // the wait after the first failure beyond them; doubles with each further one
        std::int64_t maxWaitMs;
        std::int64_t forgetMs; // failures are forgotten this long after the last one
    };
    // Per account: 5 free, then 1 s doubling to 2 minutes (at most 30 guesses an hour); forgotten after a quiet day.
    static constexpr Rule kAccountRule{5, 1000, 120 * 1000, 24 * 3600 * 1000};

    enum class Verdict {
        Check, // go ahead and check the password
        Wait,  // too soon after the last failure
    };

    explicit AttemptLimits(Rule rule = kAccountRule) : m_rule(rule) {}

    // Whether an attempt on person (LoginBudgetKey) may be checked at nowMs; one that may is counted as failed
    // until Succeeded.
    Verdict Admit(const std::string& person, std::int64_t nowMs);
    // The password matched: the person's failures are forgotten.
    void Succeeded(const std::string& person);
    void Clear();

private:
    struct Entry {
        int failures = 0;
        std::int64_t lastMs = 0;
    };
    using Table = std::map<std::string, Entry>;
    static Verdict Judge(const Table& table, const std::string& key, const Rule& rule, std::int64_t nowMs);
    static void Count(Table& table, const std::string& key, const Rule& rule, std::int64_t nowMs);

    const Rule m_rule;
    std::mutex m_lock;
    Table m_people;
};

// The budget's key of an account: its customer's when it has one (so the phone's aliases share it), else its own.
std::string LoginBudgetKey(std::int64_t accountId, std::int64_t customerId);
// The budget's key of a name that names no one.
std::string UnknownNameBudgetKey(const std::string& name);

// One password to check against stored hashes (PasswordHash), and what it found: matches[i] for stored[i].
struct PasswordCheck {
    std::string password;
    std::vector<std::string> stored;
    std::vector<bool> matches;
};

class PasswordPool {
public:
    static constexpr int kThreads = 2;
    static constexpr std::size_t kMaxWaiting = 4096; // in all: each person's are bounded by the attempt limits

    explicit PasswordPool(int threads = kThreads, std::size_t maxWaiting = kMaxWaiting);
    ~PasswordPool();
    PasswordPool(const PasswordPool&) = delete;
    PasswordPool& operator=(const PasswordPool&) = delete;

    // Queues the check of person (LoginBudgetKey) for a worker, which fills check.matches and then calls done with
    // it; false (and nothing queued) when maxWaiting checks wait already or the pool stops.
    bool Submit(const std::string& person, PasswordCheck check, std::function<void(const PasswordCheck&)> done);
    // Drops the checks still waiting (their done is never called) and waits for those under way: after it, no done
    // runs. Called before the services that submitted go.
    void Stop();
    // Hashes computed so far (the "password_checks" test hook).
    std::uint64_t Hashed() const { return m_hashed; }

private:
    void Work();
    using Job = std::function<void()>;

    const std::size_t m_maxWaiting;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<std::string, std::deque<Job>> m_jobs; // by person
    std::deque<std::string> m_turns;               // the people with jobs waiting, the next to be served first
    std::size_t m_waiting = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
    std::atomic<std::uint64_t> m_hashed{0};
};

// A stored hash that no password matches, checked when a login names no account so that its answer takes as long
// as a wrong password's.
const std::string& PasswordDecoy();
// How long one check of a password takes here (measured once): a login that names no account is answered after
// this long without a check, so that it takes no place a check of an account needs.
std::chrono::milliseconds PasswordCheckTime();
