#include "PasswordChecks.h"

#include <algorithm>

#include "PasswordHash.h"

namespace {

constexpr std::size_t kSweepAbove = 10000; // entries kept before forgotten ones are swept

} // namespace

AttemptLimits::Verdict AttemptLimits::Judge(const Table& table, const std::string& key, const Rule& rule,
                                            std::int64_t nowMs) {
    const auto it = table.find(key);
    if (it == table.end())
        return Verdict::Check;
    const Entry& e = it->second;
    if (e.failures >= rule.refuseAfter)
        return nowMs < e.lastMs + rule.refuseMs ? Verdict::Refused : Verdict::Check;
    if (e.failures <= rule.freeFailures)
        return Verdict::Check;
    const int doublings = std::min(e.failures - rule.freeFailures - 1, 30);
    const std::int64_t wait = std::min(rule.firstWaitMs << doublings, rule.maxWaitMs);
    return nowMs < e.lastMs + wait ? Verdict::Wait : Verdict::Check;
}

void AttemptLimits::Count(Table& table, const std::string& key, const Rule& rule, std::int64_t nowMs) {
    if (table.size() > kSweepAbove)
        for (auto it = table.begin(); it != table.end();)
            it = nowMs > it->second.lastMs + std::max(rule.refuseMs, rule.maxWaitMs) ? table.erase(it) : std::next(it);
    Entry& e = table[key];
    // A refusal that has run out starts the count again.
    if (e.failures >= rule.refuseAfter && nowMs >= e.lastMs + rule.refuseMs)
        e.failures = 0;
    ++e.failures;
    e.lastMs = nowMs;
}

AttemptLimits::Verdict AttemptLimits::Admit(const std::string& account, const std::string& peer, std::int64_t nowMs) {
    std::lock_guard<std::mutex> hold(m_lock);
    const Verdict a = Judge(m_accounts, account, m_accountRule, nowMs);
    const Verdict p = Judge(m_peers, peer, m_peerRule, nowMs);
    return std::max(a, p);
}

void AttemptLimits::Failed(const std::string& account, const std::string& peer, std::int64_t nowMs) {
    std::lock_guard<std::mutex> hold(m_lock);
    Count(m_accounts, account, m_accountRule, nowMs);
    Count(m_peers, peer, m_peerRule, nowMs);
}

void AttemptLimits::Succeeded(const std::string& account) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_accounts.erase(account);
}

void AttemptLimits::Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_accounts.clear();
    m_peers.clear();
}

PasswordPool::PasswordPool(int threads, std::size_t maxWaiting) : m_maxWaiting(maxWaiting) {
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { Work(); });
}

PasswordPool::~PasswordPool() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

bool PasswordPool::Submit(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_stopping || m_jobs.size() >= m_maxWaiting)
            return false;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void PasswordPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_wake.wait(hold, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and nothing left
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

const std::string& PasswordDecoy() {
    static const std::string decoy = PasswordHash::Make(PasswordHash::Digest("decoy"));
    return decoy;
}
