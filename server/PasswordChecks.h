#pragma once

// What guards the logins of the trade servers and the web services against guessing and floods:
//
// AttemptLimits counts failed attempts per person: one budget for an account whatever alias names it (its number,
// its customer's phone, "86" and the phone) and whatever service is asked (trade login, web login, customer query,
// bind); a name that names no one has a budget of its own. An attempt whose check is under way counts against the
// budget but is no failure until its check fails: attempts past the budget wait for the checks in flight, so a
// burst of right passwords all pass and a burst of wrong ones gets no more checks than the budget. An attempt whose
// client has gone before its check began gives its place back, so attempts that close at once cannot hold the
// budget while the pool is busy; a failure whose client has gone by its end is not counted, as no one learns it
// (the pool may reach a guess before its client's reset is seen). A match forgives no failure (a guesser waiting for
// the owner's logins would get the free guesses again after each): failures are forgotten only after a quiet day. The
// names of no one are remembered in the order of time, a bounded number of them, so an attempt costs a look-up whatever
// the flood of names. After a few free failures each further attempt must wait a delay that doubles with every failure,
// up to a couple of minutes: the owner of an account under attack gets in with the right password once that wait has
// passed, while the guesses stay bounded to one a wait. An attempt told to wait is not checked at all, so it costs
// no hashing. No limit is kept per peer address: the platform listens on loopback, where every peer has the same
// address.
//
// PasswordPool runs the password checks (PBKDF2, tens of milliseconds each) of every service on a few threads of
// their own, so that a flood of logins delays only logins, never the trade engine's strand or a web request that
// checks nothing. Checks wait in one queue per person and are taken from the queues in turn, so a flood aimed at
// some accounts delays another account's login by a few checks at most. A check whose client went while it ran is
// answered to no one, so AttemptLimits counts no failure for it (the owner's budget stays whole), but it still takes
// its place among the person's checks: after a person's first few such checks, the person's next check begins only
// once a wait has passed since the last one began (a gone client's check is skipped at its turn), so clients that
// leave during their checks cannot buy checks without limit, however many threads the pool has. A check counts from
// the moment a worker takes it, so two workers never begin two checks of a paced person together. A check whose
// client stays to read its answer starts the count again.
//
// Threading: both are safe to call from any thread.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

class AttemptLimits {
public:
    struct Rule {
        int freeFailures;         // failures allowed without a wait
        std::int64_t firstWaitMs; // the wait after the first failure beyond them; doubles with each further one
        std::int64_t maxWaitMs;
        std::int64_t forgetMs; // failures are forgotten this long after the last one
    };
    // Per account: 6 checks without a wait, then 1 s doubling to 2 minutes: 41 guesses in the first hour,
    // 30 in each hour after; forgotten after a quiet day.
    static constexpr Rule kAccountRule{5, 1000, 120 * 1000, 24 * 3600 * 1000};
    // Names of no one remembered at most: the oldest are forgotten first (guessing a name of no one finds nothing).
    static constexpr std::size_t kMaxUnknownNames = 10000;
    // Held attempts of one person at which those whose client has gone are looked for and told to wait, and again
    // each time the held ones have doubled since (so each attempt costs a bounded share of the looking).
    static constexpr std::size_t kHeldSweep = 64;

    enum class Verdict {
        Check, // go ahead and check the password, then tell Finish
        Wait,  // too soon after the last failure
        Later, // checks of this person in flight decide: the attempt's later is called with Check or Wait
    };
    enum class Outcome {
        Matched,   // the password matched (it forgives no failure: a guesser could wait for the owner's logins)
        Failed,    // a failure
        Unchecked, // the check did not run (its asker left, the pool was full)
    };

    // One attempt on a person's budget (LoginBudgetKey, UnknownNameBudgetKey), from Admit to Finish.
    class Attempt {
    public:
        // wanted: false once nobody waits for the attempt's answer (its client has gone); none: always wanted.
        explicit Attempt(std::string person, std::function<bool()> wanted = {})
            : m_person(std::move(person)), m_wanted(std::move(wanted)) {}
        const std::string& Person() const { return m_person; }
        // Asked just before its check runs: false when it is not to run (its client has gone, or its place was
        // given back meanwhile). Once it has begun, the attempt keeps its place until Finish.
        bool Begin();
        // Whether its client still waits for its answer (a question only: it changes nothing).
        bool Wanted() const { return !Gone(); }

    private:
        friend class AttemptLimits;
        bool Gone() const { return m_wanted && !m_wanted(); }
        // Gives the place back when the client has gone and the check has not begun.
        bool GiveBack();

        enum Stage { Waiting, Checking, GivenBack };
        const std::string m_person;
        const std::function<bool()> m_wanted;
        std::atomic<int> m_stage{Waiting};
    };
    using AttemptPtr = std::shared_ptr<Attempt>;

    explicit AttemptLimits(Rule rule = kAccountRule) : m_rule(rule) {}

    // Whether attempt may be checked at nowMs. An attempt checked is in flight until Finish; attempts in flight
    // count against the budget but are not failures, so right passwords sent together all pass. When the attempts
    // in flight fill the budget, those whose client has gone before their check began give their places back at
    // once (and the held ones whose client has gone are told to wait, once kHeldSweep wait); if the budget is still
    // full the attempt is held (Later) until checks in flight end and later is called then, on the thread that calls
    // Finish; without a later it is told to wait. However many attempts are held, a new one is held too: each is a
    // client waiting for its answer (one login at a time a connection), so the services' connection caps bound them,
    // and a count of its own would tell the owner to wait for a crowd's attempts that are no failures.
    Verdict Admit(const AttemptPtr& attempt, std::int64_t nowMs, std::function<void(Verdict)> later = {});
    // The check of an attempt told Check has ended at nowMs (its place may have been given back already). A failure
    // whose client has gone by now counts as Unchecked: its answer reaches no one.
    void Finish(const AttemptPtr& attempt, Outcome outcome, std::int64_t nowMs);
    // Forgets every failure (the attempts in flight stay in flight).
    void Clear();
    // People remembered (for the tests of the bound).
    std::size_t Size();

private:
    struct Held {
        AttemptPtr attempt;
        std::function<void(Verdict)> later;
    };
    struct Entry {
        int failures = 0;
        std::int64_t lastMs = 0; // the last failure's time, or the entry's last use
        std::vector<AttemptPtr> inFlight;
        std::deque<Held> held;
        std::size_t sweepHeldAt = kHeldSweep; // held attempts at which GiveBackGone looks at them all
    };
    using Table = std::map<std::string, Entry>;
    using Decision = std::pair<std::function<void(Verdict)>, Verdict>;
    // How many attempts of e may be in flight at nowMs.
    int Allowance(const Entry& e, std::int64_t nowMs) const;
    // The places of e's attempts whose client has gone: given back (in flight, not begun) or refused (held, once
    // they number sweepHeldAt).
    void GiveBackGone(Entry& e, std::vector<Decision>& decided);
    // Moves e's place in the order of time to nowMs.
    void Touch(Table::iterator it, std::int64_t nowMs);
    void Erase(Table::iterator it, std::vector<Decision>& decided);
    // Forgets the people whose failures are forgotten by nowMs and the oldest names of no one past the bound.
    void Sweep(std::int64_t nowMs, std::vector<Decision>& decided);

    const Rule m_rule;
    std::mutex m_lock;
    Table m_people;
    std::set<std::pair<std::int64_t, std::string>> m_byTime;        // every entry by lastMs, oldest first
    std::set<std::pair<std::int64_t, std::string>> m_unknownByTime; // the names of no one alone
};

// The connected socket of a client, known by its descriptor and by the socket itself: once the descriptor is closed
// and its number taken by another connection, the client counts as gone rather than the newcomer being asked.
class ClientSocket {
public:
    ClientSocket() = default; // no socket: never connected
    explicit ClientSocket(int fd);
    // Whether the client still waits for an attempt's answer (an Attempt's wanted): false once its connection was
    // reset or closed both ways, which the system tells at once, before the server's reading side has seen it, or
    // once the descriptor holds another socket. A client that only closed its sending side after the request still
    // reads the answer. Safe from any thread.
    bool StillConnected() const;

private:
    // Whether the descriptor holds this socket now.
    bool Same() const;

    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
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
    // Asked just before the check runs: false when nobody waits for its answer any more (the connection closed),
    // and the check is skipped (matches stays empty, skipped is set) without taking its person's turn.
    std::function<bool()> wanted;
    bool skipped = false;
    // Whether its client is still there to read the answer, asked without changing anything (unset: always): a
    // check whose client went while it ran makes the person's next checks wait (PasswordPool), and a held-back
    // check whose client has gone is skipped at once.
    std::function<bool()> present;
};

class PasswordPool {
public:
    static constexpr int kThreads = 2;
    static constexpr std::size_t kMaxWaiting = 4096; // in all: each person's are bounded by the attempt limits
    // Checks of a person whose client went during the check: this many cost nothing more (the attempt limits' free
    // failures), then each further check of the person waits this long after the last of them.
    static constexpr int kFreeUnanswered = AttemptLimits::kAccountRule.freeFailures + 1;
    static constexpr std::chrono::milliseconds kUnansweredWait{AttemptLimits::kAccountRule.firstWaitMs};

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
    // Checks skipped because nobody waited for them any more ("password_checks" too).
    std::uint64_t Skipped() const { return m_skipped; }
    // The wait of a login naming no one before its answer, in place of hashes checks that would have run: drawn from
    // the times that the latest checks took from their submission to their answer (queueing included), so that its
    // answer time follows theirs; PasswordCheckTime() a hash before any check has run.
    struct StandIn {
        std::chrono::milliseconds wait;
        int hashes;                                    // the hashes the wait was drawn for
        std::chrono::duration<double, std::milli> per; // the real checks' time a hash that it was drawn from
        std::chrono::steady_clock::time_point drawn;
    };
    StandIn StandInFor(int hashes = 1);
    // A login naming no one has waited out standIn (its attempt had begun), told as soon as its wait ends: the hashes
    // whose time it waited since it was drawn (at most the hashes it stands for) are counted with the checks', so
    // that a name's cost in checks is seen whether it names anyone or not, and a wait shorter than the hashes it
    // stands for would take shows in the count, however slow the machine.
    void StoodIn(const StandIn& standIn);
    // Hashes stood in for so far ("password_checks" too).
    std::uint64_t StoodIn() const { return m_stoodIn; }
    // How often a worker found every waiting check held back by its person's unanswered checks ("password_checks").
    std::uint64_t Paced() const { return m_paced; }

private:
    enum class Ran { Skipped, Answered, Unanswered };
    using Clock = std::chrono::steady_clock;
    struct Unanswered {
        int count = 0;          // checks taken since the person's last answered one, those under way included
        int running = 0;        // of them, those under way
        Clock::time_point last; // when the latest of them was taken
    };
    void Work();
    // Whether person's next check must wait for its unanswered checks at now, and until when; m_lock held.
    bool MustWait(const std::string& person, Clock::time_point now, Clock::time_point& until) const;
    // Notes that a worker took a check of person at now, and answers when the person's latest check before it was
    // taken (given back if the check is skipped); m_lock held.
    Clock::time_point NoteTaken(const std::string& person, Clock::time_point now);
    // Notes how a check of person taken at taken ended (before was NoteTaken's answer); m_lock held.
    void NoteEnd(const std::string& person, Ran ran, Clock::time_point taken, Clock::time_point before);
    // A check waiting: whether nobody waits for it any more (asked of a held-back person's first check, which is then
    // skipped at once), and what runs it.
    struct Job {
        std::function<bool()> gone;
        std::function<Ran()> run;
    };

    const std::size_t m_maxWaiting;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::map<std::string, std::deque<Job>> m_jobs; // by person
    std::deque<std::string> m_turns;               // the people with jobs waiting, the next to be served first
    std::size_t m_waiting = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
    std::atomic<std::uint64_t> m_hashed{0};
    std::atomic<std::uint64_t> m_skipped{0};
    std::atomic<std::uint64_t> m_stoodIn{0};
    std::atomic<std::uint64_t> m_paced{0};
    // The people whose checks are under way or went unanswered since their last answered one; guarded by m_lock.
    std::map<std::string, Unanswered> m_unanswered;
    // The answer times of the latest checks, in ms per hash, a ring of kAnswerTimes; guarded by m_lock.
    static constexpr std::size_t kAnswerTimes = 64;
    std::vector<double> m_answerTimes;
    std::size_t m_nextAnswerTime = 0;
    std::minstd_rand m_random{std::random_device{}()};
};

// A stored hash that no password matches, checked when a login names no account so that its answer takes as long
// as a wrong password's.
const std::string& PasswordDecoy();
// How long one check of a password takes here (measured once): the stand-in wait before any check has run.
std::chrono::milliseconds PasswordCheckTime();
