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
    if (e.failures <= rule.freeFailures || nowMs >= e.lastMs + rule.forgetMs)
        return Verdict::Check;
    const int doublings = std::min(e.failures - rule.freeFailures - 1, 30);
    const std::int64_t wait = std::min(rule.firstWaitMs << doublings, rule.maxWaitMs);
    return nowMs < e.lastMs + wait ? Verdict::Wait : Verdict::Check;
}

void AttemptLimits::Count(Table& table, const std::string& key, const Rule& rule, std::int64_t nowMs) {
    if (table.size() > kSweepAbove)
        for (auto it = table.begin(); it != table.end();)
            it = nowMs >= it->second.lastMs + rule.forgetMs ? table.erase(it) : std::next(it);
    Entry& e = table[key];
    if (nowMs >= e.lastMs + rule.forgetMs)
        e.failures = 0;
    ++e.failures;
    e.lastMs = nowMs;
}

AttemptLimits::Verdict AttemptLimits::Admit(const std::string& person, std::int64_t nowMs) {
    std::lock_guard<std::mutex> hold(m_lock);
    const Verdict v = Judge(m_people, person, m_rule, nowMs);
    if (v == Verdict::Check)
        Count(m_people, person, m_rule, nowMs);
    return v;
}

void AttemptLimits::Succeeded(const std::string& person) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_people.erase(person);
}

void AttemptLimits::Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_people.clear();
}

PasswordPool::PasswordPool(int threads, std::size_t maxWaiting) : m_maxWaiting(maxWaiting) {
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { Work(); });
}

PasswordPool::~PasswordPool() {
    Stop();
}

void PasswordPool::Stop() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
        m_jobs.clear();
        m_turns.clear();
        m_waiting = 0;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
    m_threads.clear();
}

bool PasswordPool::Submit(const std::string& person, PasswordCheck check,
                          std::function<void(const PasswordCheck&)> done) {
    Job job = [this, check = std::move(check), done = std::move(done)]() mutable {
        check.matches.clear();
        for (const std::string& stored : check.stored) {
            check.matches.push_back(PasswordHash::Verify(check.password, stored));
            ++m_hashed;
        }
        done(check);
    };
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_stopping || m_waiting >= m_maxWaiting)
            return false;
        auto& queue = m_jobs[person];
        if (queue.empty())
            m_turns.push_back(person);
        queue.push_back(std::move(job));
        ++m_waiting;
    }
    m_wake.notify_one();
    return true;
}

void PasswordPool::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_wake.wait(hold, [this] { return m_stopping || m_waiting > 0; });
            if (m_waiting == 0)
                return; // stopping, and nothing left
            // The next person in turn gives one job, and goes to the end of the turns while it has more.
            const std::string person = std::move(m_turns.front());
            m_turns.pop_front();
            auto queue = m_jobs.find(person);
            job = std::move(queue->second.front());
            queue->second.pop_front();
            --m_waiting;
            if (queue->second.empty())
                m_jobs.erase(queue);
            else
                m_turns.push_back(person);
        }
        job();
    }
}

const std::string& PasswordDecoy() {
    static const std::string decoy = PasswordHash::Make(PasswordHash::Digest("decoy"));
    return decoy;
}

std::chrono::milliseconds PasswordCheckTime() {
    static const std::chrono::milliseconds measured = [] {
        const std::string& decoy = PasswordDecoy();
        const auto started = std::chrono::steady_clock::now();
        PasswordHash::Verify(PasswordHash::Digest("not the decoy"), decoy);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    }();
    return measured;
}

std::string LoginBudgetKey(std::int64_t accountId, std::int64_t customerId) {
    return customerId ? "customer/" + std::to_string(customerId) : "account/" + std::to_string(accountId);
}

std::string UnknownNameBudgetKey(const std::string& name) {
    return "name/" + name;
}
