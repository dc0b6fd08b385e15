#pragma once

// What guards the logins of the trade servers and the web services against guessing and floods:
//
// AttemptLimits counts failed attempts per account (by the login name as sent, so a name that names no account is
// limited exactly like one that does) and per peer. After a few free failures each further attempt must wait a
// delay that doubles with every failure; after many it is refused outright for a while. A refused attempt is not
// checked at all, so it costs no hashing. A success forgets the account's failures.
//
// PasswordPool runs the password checks (PBKDF2, tens of milliseconds each) on a few threads of their own with a
// bounded queue, so that a flood of logins delays only logins, never the trade engine's strand or a web request
// that checks nothing.
//
// Threading: both are safe to call from any thread.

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
        int refuseAfter;       // this many failures refuse every attempt ...
        std::int64_t refuseMs; // ... for this long after the last one
    };
    // Per account: 5 free, then 1 s doubling to 30 s; 20 refuse for 15 minutes.
    static constexpr Rule kAccountRule{5, 1000, 30000, 20, 15 * 60 * 1000};
    // Per peer (one address for every account it tries): 30 free, then 100 ms doubling to 5 s; 200 refuse for
    // 5 minutes.
    static constexpr Rule kPeerRule{30, 100, 5000, 200, 5 * 60 * 1000};

    enum class Verdict {
        Check,   // go ahead and check the password
        Wait,    // too soon after the last failure
        Refused, // too many failures: refused for a while
    };

    AttemptLimits(Rule account = kAccountRule, Rule peer = kPeerRule) : m_accountRule(account), m_peerRule(peer) {}

    // Whether an attempt on account (the name as sent) from peer (an address) may be checked at nowMs.
    Verdict Admit(const std::string& account, const std::string& peer, std::int64_t nowMs);
    void Failed(const std::string& account, const std::string& peer, std::int64_t nowMs);
    void Succeeded(const std::string& account);
    void Clear();

private:
    struct Entry {
        int failures = 0;
        std::int64_t lastMs = 0;
    };
    using Table = std::map<std::string, Entry>;
    static Verdict Judge(const Table& table, const std::string& key, const Rule& rule, std::int64_t nowMs);
    static void Count(Table& table, const std::string& key, const Rule& rule, std::int64_t nowMs);

    const Rule m_accountRule, m_peerRule;
    std::mutex m_lock;
    Table m_accounts, m_peers;
};

class PasswordPool {
public:
    static constexpr int kThreads = 2;
    static constexpr std::size_t kMaxWaiting = 64;

    explicit PasswordPool(int threads = kThreads, std::size_t maxWaiting = kMaxWaiting);
    ~PasswordPool();
    PasswordPool(const PasswordPool&) = delete;
    PasswordPool& operator=(const PasswordPool&) = delete;

    // Queues a job for a worker; false (and nothing queued) when maxWaiting jobs wait already or the pool stops.
    bool Submit(std::function<void()> job);

private:
    void Work();

    const std::size_t m_maxWaiting;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// A stored hash that no password matches, checked when a login names no account so that its answer takes as long
// as a wrong password's.
const std::string& PasswordDecoy();
