/*
 * Keeps count of failed password attempts per budget key, runs the hashes on a pool of threads and
 * tells whether a client's socket is still the connected one. An attempt passes Admit, which lets
 * it be checked, refuses it or holds it. Finish must follow each admitted attempt, since it frees
 * the place and decides the held ones. PasswordPool queues checks per person and serves the people
 * in turn, slowing those whose checks end with nobody there to answer. Each class guards its state
 * with its own m_lock, and the callbacks handed to them run with that lock released.
 */
#include "PasswordChecks.h"

#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>

#include "PasswordHash.h"

namespace {

// The prefix must stay the one UnknownNameBudgetKey writes: names recognised here are also indexed
// in m_unknownByTime, which bounds their number.
bool IsUnknownName(const std::string& person) {
    return person.rfind("name/", 0) == 0;
}

} // namespace

// How many attempts may be in flight at once. With freeFailures 4, no failures give 5 places and 4
// failures give 1, so failures and checks under way together stay within 5. Past that the answer
// is 0 until the wait since the last failure is over, then 1.
int AttemptLimits::Allowance(const Entry& e, std::int64_t nowMs) const {
    const bool forgotten = nowMs >= e.lastMs + m_rule.forgetMs;
    const int failures = forgotten ? 0 : e.failures;
    if (failures <= m_rule.freeFailures)
        return m_rule.freeFailures + 1 - failures;
    // The fifth failure (freeFailures 4) waits firstWaitMs, the sixth twice that, the seventh four
    // times, up to maxWaitMs. The bound of 30 keeps the shift from growing with the count.
    const int doublings = std::min(failures - m_rule.freeFailures - 1, 30);
    const std::int64_t wait = std::min(m_rule.firstWaitMs << doublings, m_rule.maxWaitMs);
    return nowMs < e.lastMs + wait ? 0 : 1;
}

// Begin and GiveBack both move the stage on from Waiting by compare-and-exchange, so just one of
// them wins: an attempt whose check has begun can't be given back, and one given back is never
// checked.
bool AttemptLimits::Attempt::Begin() {
    if (Gone())
        return false;
    int waiting = Waiting;
    return m_stage.compare_exchange_strong(waiting, Checking);
}

bool AttemptLimits::Attempt::GiveBack() {
    int waiting = Waiting;
    return Gone() && m_stage.compare_exchange_strong(waiting, GivenBack);
}

// Frees the places of attempts whose client left before their check began; those already being
// checked keep theirs until Finish. The caller holds m_lock and runs decided after releasing it.
void AttemptLimits::GiveBackGone(Entry& e, std::vector<Decision>& decided) {
    std::erase_if(e.inFlight, [](const AttemptPtr& a) { return a->GiveBack(); });
    if (e.held.size() < e.sweepHeldAt)
        return;
    for (auto it = e.held.begin(); it != e.held.end();) {
        if (it->attempt->Gone()) {
            decided.emplace_back(std::move(it->later), Verdict::Wait);
            it = e.held.erase(it);
        } else {
            ++it;
        }
    }
    // The next walk waits until the list has doubled, so a long list isn't walked at each call:
    // with 100 left it comes at 200 held, or at kHeldSweep if that is more.
    e.sweepHeldAt = std::max(kHeldSweep, 2 * e.held.size());
}

// The time is part of the key in both indexes, so the old keys go before lastMs changes. Setting
// lastMs anywhere else on an indexed entry would leave a stale key behind.
void AttemptLimits::Touch(Table::iterator it, std::int64_t nowMs) {
    m_byTime.erase({it->second.lastMs, it->first});
    if (IsUnknownName(it->first))
        m_unknownByTime.erase({it->second.lastMs, it->first});
    it->second.lastMs = nowMs;
    m_byTime.insert({nowMs, it->first});
    if (IsUnknownName(it->first))
        m_unknownByTime.insert({nowMs, it->first});
}

// Attempts still held are answered Wait, so none is left without a decision. The iterator and
// references to the entry are invalid afterwards.
void AttemptLimits::Erase(Table::iterator it, std::vector<Decision>& decided) {
    for (Held& h : it->second.held)
        decided.emplace_back(std::move(h.later), Verdict::Wait);
    m_byTime.erase({it->second.lastMs, it->first});
    if (IsUnknownName(it->first))
        m_unknownByTime.erase({it->second.lastMs, it->first});
    m_people.erase(it);
}

void AttemptLimits::Sweep(std::int64_t nowMs, std::vector<Decision>& decided) {
    // In the order of time, so each attempt walks only what it forgets.
    while (!m_byTime.empty() && nowMs >= m_byTime.begin()->first + m_rule.forgetMs) {
        const auto it = m_people.find(m_byTime.begin()->second);
        if (!it->second.inFlight.empty() || !it->second.held.empty()) {
            // The new time also moves the entry to the end of the order, which lets the loop go on
            // to the next one.
            Touch(it, nowMs); // in use: kept, its failures forgotten
            it->second.failures = 0;
            continue;
        }
        Erase(it, decided);
    }
    // The oldest unknown names go even with checks in flight; Finish copes with an entry that is
    // gone.
    while (m_unknownByTime.size() > kMaxUnknownNames)
        Erase(m_people.find(m_unknownByTime.begin()->second), decided);
}

// Later means that the callback gets the decision, possibly on another thread before this call has
// returned. Without a callback an attempt that finds no place is told to wait.
AttemptLimits::Verdict AttemptLimits::Admit(const AttemptPtr& attempt, std::int64_t nowMs,
                                            std::function<void(Verdict)> later) {
    std::vector<Decision> decided;
    Verdict verdict;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        Sweep(nowMs, decided);
        const std::string& person = attempt->Person();
        auto it = m_people.find(person);
        if (it == m_people.end()) {
            it = m_people.emplace(person, Entry{}).first;
            it->second.lastMs = nowMs - m_rule.forgetMs; // nothing to remember yet
            Touch(it, nowMs);
        }
        Entry& e = it->second;
        const auto allowance = static_cast<std::size_t>(Allowance(e, nowMs));
        // Departed clients are looked for just when the places are full, which keeps the usual
        // call short.
        if (e.inFlight.size() >= allowance)
            GiveBackGone(e, decided);
        if (e.inFlight.size() < allowance) {
            e.inFlight.push_back(attempt);
            // An attempt is held only while others are in flight, because their Finish is what
            // decides it. With none in flight nothing would ever call it back, so it gets Wait.
            verdict = Verdict::Check;
        } else if (!e.inFlight.empty() && later) {
            e.held.push_back({attempt, std::move(later)});
            verdict = Verdict::Later;
        } else {
            verdict = Verdict::Wait;
        }
        if (e.inFlight.empty() && e.held.empty() && e.failures == 0)
            Erase(it, decided); // nothing worth remembering
        // A name added above may have taken the unknown names past their bound.
        Sweep(nowMs, decided);
    }
    // Run after the lock is released: a callback may call Admit or Finish again, which would
    // deadlock on the mutex otherwise.
    for (auto& [fn, v] : decided)
        fn(v);
    return verdict;
}

// Takes the attempt out of flight and decides the held ones. Only Failed changes the failure
// count; any other outcome leaves earlier failures standing.
void AttemptLimits::Finish(const AttemptPtr& attempt, Outcome outcome, std::int64_t nowMs) {
    // A failure whose client has gone by its end is answered to no one: it told nobody anything, and counted it would
    // let guesses that reset before their answers (checked when the pool reached them before their reset) spend the
    // owner's budget.
    if (outcome == Outcome::Failed && attempt->Gone())
        outcome = Outcome::Unchecked;
    std::vector<Decision> decided;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const std::string& person = attempt->Person();
        auto it = m_people.find(person);
        if (it == m_people.end()) {
            if (outcome != Outcome::Failed)
                return;
            // Forgotten meanwhile (swept past the bound): the failure starts the count again.
            it = m_people.emplace(person, Entry{}).first;
            it->second.lastMs = nowMs - m_rule.forgetMs;
        }
        Entry& e = it->second;
        std::erase(e.inFlight, attempt);
        if (outcome == Outcome::Failed) {
            // Failures older than forgetMs are dropped before this one is added, so it counts as
            // the first.
            if (nowMs >= e.lastMs + m_rule.forgetMs)
                e.failures = 0;
            ++e.failures;
            Touch(it, nowMs);
        }
        // The attempts held for the checks in flight, in their order.
        GiveBackGone(e, decided);
        // With freeFailures 4, five in flight and a sixth held: one ending Unchecked leaves 4 of 5
        // places taken, and the sixth is checked. One failing leaves 4 of 4 taken, and it stays
        // held. Once all five have failed the allowance is 0 with none in flight, and it is told
        // to wait.
        while (!e.held.empty()) {
            if (e.held.front().attempt->Gone()) {
                decided.emplace_back(std::move(e.held.front().later), Verdict::Wait);
            } else if (e.inFlight.size() < static_cast<std::size_t>(Allowance(e, nowMs))) {
                e.inFlight.push_back(e.held.front().attempt);
                decided.emplace_back(std::move(e.held.front().later), Verdict::Check);
            } else if (e.inFlight.empty()) {
                decided.emplace_back(std::move(e.held.front().later), Verdict::Wait);
            } else {
                break;
            }
            e.held.pop_front();
        }
        if (e.inFlight.empty() && e.held.empty() && e.failures == 0)
            Erase(it, decided);
        Sweep(nowMs, decided);
    }
    for (auto& [fn, v] : decided)
        fn(v);
}

// Forgets the failures and lets held attempts into the places this frees. Entries with attempts in
// flight stay, so that those still count against the allowance until their Finish.
void AttemptLimits::Clear() {
    std::vector<Decision> decided;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto it = m_people.begin(); it != m_people.end();) {
            Entry& e = (it++)->second;
            e.failures = 0;
            while (!e.held.empty() && e.inFlight.size() < static_cast<std::size_t>(m_rule.freeFailures + 1)) {
                e.inFlight.push_back(e.held.front().attempt);
                decided.emplace_back(std::move(e.held.front().later), Verdict::Check);
                e.held.pop_front();
            }
        }
        for (auto it = m_people.begin(); it != m_people.end();) {
            // Taken first, as Erase invalidates the current iterator.
            auto next = std::next(it);
            if (it->second.inFlight.empty() && it->second.held.empty())
                Erase(it, decided);
            it = next;
        }
    }
    for (auto& [fn, v] : decided)
        fn(v);
}

std::size_t AttemptLimits::Size() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_people.size();
}

PasswordPool::PasswordPool(int threads, std::size_t maxWaiting) : m_maxWaiting(maxWaiting) {
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { Work(); });
}

PasswordPool::~PasswordPool() {
    Stop();
}

void PasswordPool::StoodIn(const StandIn& standIn) {
    // A hash for each of its times waited, and a millisecond more for the wait's rounding.
    const std::chrono::duration<double, std::milli> waited =
        std::chrono::steady_clock::now() - standIn.drawn + std::chrono::milliseconds(1);
    const int hashes = standIn.per.count() > 0 ? static_cast<int>(waited / standIn.per) : standIn.hashes;
    m_stoodIn += static_cast<std::uint64_t>(std::clamp(hashes, 0, standIn.hashes));
}

// Queued checks are dropped without their done being called, while those running finish and call
// theirs. A second call finds no threads and does nothing. It must not be called from a done
// callback, where a worker would join itself.
void PasswordPool::Stop() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
        m_jobs.clear();
        m_turns.clear();
        m_unanswered.clear();
        m_waiting = 0;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
    m_threads.clear();
}

// False means that the pool is stopping or full, and done is then never called. Otherwise done
// runs on a pool thread, also for a skipped check, whose matches are empty.
bool PasswordPool::Submit(const std::string& person, PasswordCheck check,
                          std::function<void(const PasswordCheck&)> done) {
    Job job;
    if (check.present)
        job.gone = [present = check.present] { return !present(); };
    job.run = [this, check = std::move(check), done = std::move(done),
               submitted = std::chrono::steady_clock::now()]() mutable {
        check.matches.clear();
        check.skipped = check.wanted && !check.wanted();
        if (check.skipped) {
            ++m_skipped;
        } else {
            // No early end at a match: matches gets one result for each stored hash, in the same
            // order.
            for (const std::string& stored : check.stored) {
                check.matches.push_back(PasswordHash::Verify(check.password, stored));
                ++m_hashed;
            }
            if (!check.stored.empty()) {
                const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - submitted;
                std::lock_guard<std::mutex> hold(m_lock);
                // Measured from the submission, so time in the queue counts: 30 ms queued and two
                // hashes of 50 ms make 65 ms a hash. Once kAnswerTimes are kept, the oldest is
                // overwritten.
                const double perHash = took.count() / static_cast<double>(check.stored.size());
                if (m_answerTimes.size() < kAnswerTimes)
                    m_answerTimes.push_back(perHash);
                else
                    m_answerTimes[m_nextAnswerTime] = perHash;
                m_nextAnswerTime = (m_nextAnswerTime + 1) % kAnswerTimes;
            }
        }
        done(check);
        if (check.skipped)
            return Ran::Skipped;
        return check.present && !check.present() ? Ran::Unanswered : Ran::Answered;
    };
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_stopping || m_waiting >= m_maxWaiting)
            return false;
        auto& queue = m_jobs[person];
        // A person stands in m_turns exactly once while their queue has jobs; Work relies on this
        // when it looks up the queue of a turn.
        if (queue.empty())
            m_turns.push_back(person);
        queue.push_back(std::move(job));
        ++m_waiting;
    }
    m_wake.notify_one();
    return true;
}

// Needs m_lock. The pace runs from when the last check was taken, not from its end; until is
// meaningful only when the result is true.
bool PasswordPool::MustWait(const std::string& person, Clock::time_point now, Clock::time_point& until) const {
    const auto it = m_unanswered.find(person);
    if (it == m_unanswered.end() || it->second.count < kFreeUnanswered)
        return false;
    until = it->second.last + kUnansweredWait;
    return now < until;
}

// Counted when taken, so several workers can't together run more of one person's checks than the
// pace allows. The time before is returned for NoteEnd to restore if the check is skipped.
PasswordPool::Clock::time_point PasswordPool::NoteTaken(const std::string& person, Clock::time_point now) {
    Unanswered& u = m_unanswered[person];
    const Clock::time_point before = u.last;
    ++u.count;
    ++u.running;
    u.last = now;
    return before;
}

void PasswordPool::NoteEnd(const std::string& person, Ran ran, Clock::time_point taken, Clock::time_point before) {
    const auto it = m_unanswered.find(person);
    if (it == m_unanswered.end())
        return; // the pool stopped meanwhile
    Unanswered& u = it->second;
    --u.running;
    if (ran == Ran::Answered) {
        u.count = u.running; // the count starts again, with the person's checks still under way
    } else if (ran == Ran::Skipped) {
        --u.count; // no hash: the place is given back, and the pace goes on from the check before
        // Restored only if no other check of the person was taken since; otherwise that later time
        // must stand.
        if (u.last == taken)
            u.last = before;
    }
    if (u.count == 0 && u.running == 0)
        m_unanswered.erase(it);
    // Bounded: people whose last check was taken a minute ago are forgotten, kept counts and all.
    constexpr std::size_t kKept = 1024;
    const Clock::time_point now = Clock::now();
    if (m_unanswered.size() > kKept)
        std::erase_if(m_unanswered, [now](const auto& entry) {
            return entry.second.running == 0 && now - entry.second.last > std::chrono::minutes(1);
        });
}

void PasswordPool::Work() {
    std::string skippedFor; // the person whose check was just skipped: served again at once, out of turn
    for (;;) {
        Job job;
        std::string person;
        Clock::time_point taken, before;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_wake.wait(hold, [this] { return m_stopping || m_waiting > 0; });
            if (m_waiting == 0)
                return; // stopping, and nothing left
            const Clock::time_point now = Clock::now();
            Clock::time_point until, soonest = Clock::time_point::max();
            auto queue = m_jobs.find(skippedFor);
            // A person just skipped goes on out of turn, but not past their own pace, unless the
            // next check is abandoned too and will cost no hash.
            if (queue != m_jobs.end() && MustWait(skippedFor, now, until) &&
                !(queue->second.front().gone && queue->second.front().gone())) {
                soonest = until;
                queue = m_jobs.end();
            }
            if (queue == m_jobs.end()) {
                // The next person in turn whose check need not wait gives one job, and goes to the end of the turns
                // while it has more.
                // A held-back person whose first check nobody waits for any more gives it at once: it is skipped.
                const auto ready = [&](const std::string& who) {
                    if (!MustWait(who, now, until))
                        return true;
                    soonest = std::min(soonest, until);
                    const Job& first = m_jobs.find(who)->second.front();
                    return first.gone && first.gone();
                };
                auto turn = m_turns.begin();
                while (turn != m_turns.end() && !ready(*turn))
                    ++turn;
                if (turn == m_turns.end()) {
                    ++m_paced;
                    // Jobs are waiting, so at least one person was found held back and soonest is
                    // a real time. A new job or Stop ends the sleep earlier, and everything is
                    // looked at afresh.
                    m_wake.wait_until(hold, soonest);
                    continue;
                }
                person = std::move(*turn);
                m_turns.erase(turn);
                queue = m_jobs.find(person);
                // With three jobs of A queued before one of B, a single worker serves A, B, A, A.
                if (queue->second.size() > 1)
                    m_turns.push_back(person);
            } else {
                person = skippedFor;
                // Served out of turn, the person keeps their place in the turns unless this was
                // their last job.
                if (queue->second.size() == 1)
                    m_turns.erase(std::find(m_turns.begin(), m_turns.end(), person));
            }
            job = std::move(queue->second.front());
            queue->second.pop_front();
            --m_waiting;
            if (queue->second.empty())
                m_jobs.erase(queue);
            taken = now;
            before = NoteTaken(person, now);
        }
        // Run without m_lock, since the job hashes, takes that lock itself to note its time and
        // calls done.
        const Ran ran = job.run();
        {
            std::lock_guard<std::mutex> hold(m_lock);
            NoteEnd(person, ran, taken, before);
        }
        skippedFor = ran == Ran::Skipped ? std::move(person) : std::string();
    }
}

// Gives a wait as long as a real answer with that many hashes, drawn at random from the recent
// answer times so that it varies as they do. Before the first answer it falls back on
// PasswordCheckTime.
PasswordPool::StandIn PasswordPool::StandInFor(int hashes) {
    hashes = std::max(hashes, 1);
    double perHash = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_answerTimes.empty()) {
            std::uniform_int_distribution<std::size_t> pick(0, m_answerTimes.size() - 1);
            perHash = m_answerTimes[pick(m_random)];
        }
    }
    const auto drawn = std::chrono::steady_clock::now();
    if (perHash <= 0)
        return {PasswordCheckTime() * hashes, hashes, PasswordCheckTime(), drawn};
    return {std::chrono::milliseconds(static_cast<std::int64_t>(perHash * hashes + 0.5)), hashes,
            std::chrono::duration<double, std::milli>(perHash), drawn};
}

const std::string& PasswordDecoy() {
    static const std::string decoy = PasswordHash::Make(PasswordHash::Digest("decoy"));
    return decoy;
}

std::chrono::milliseconds PasswordCheckTime() {
    static const std::chrono::milliseconds measured = [] {
        // Fetched before the clock starts, or the first call would also measure the making of the
        // decoy.
        const std::string& decoy = PasswordDecoy();
        const auto started = std::chrono::steady_clock::now();
        PasswordHash::Verify(PasswordHash::Digest("not the decoy"), decoy);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    }();
    return measured;
}

ClientSocket::ClientSocket(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
        return;
    m_fd = fd;
    m_device = st.st_dev;
    m_inode = st.st_ino;
}

// A descriptor number is reused after a close, so the device and inode noted at construction tell
// whether it still holds the same socket.
bool ClientSocket::Same() const {
    struct stat st {};
    return m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode;
}

bool ClientSocket::StillConnected() const {
    // The socket's identity before and after the poll: a descriptor closed and its number given to another
    // connection meanwhile holds another socket, whose inode the system draws from a counter, never ours again.
    if (!Same())
        return false;
    // No events are asked for and the timeout is 0: poll returns at once and reports just hang-up,
    // error or an invalid descriptor. Unread data doesn't count as a change.
    pollfd p{m_fd, 0, 0};
    const bool open = ::poll(&p, 1, 0) == 0 || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
    return open && Same();
}

// Accounts of one customer share a budget: account 12 of customer 7 gives "customer/7", and with
// customer 0 it gives "account/12". The prefixes keep equal numbers of the two kinds apart.
std::string LoginBudgetKey(std::int64_t accountId, std::int64_t customerId) {
    return customerId ? "customer/" + std::to_string(customerId) : "account/" + std::to_string(accountId);
}

std::string UnknownNameBudgetKey(const std::string& name) {
    return "name/" + name;
}
