// The guess budget of the platform's logins and the pool their checks run in, on an explicit clock.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "PasswordChecks.h"
#include "PasswordHash.h"

namespace {

constexpr std::int64_t kMinute = 60 * 1000;
constexpr std::int64_t kCheckMs = 50; // how long a check is in flight

// A timeline of attempts on one person at 10 ms steps: an attacker who polls every step with a wrong password, and
// an owner who tries with the right one at the given times. Each check admitted is in flight for kCheckMs; an
// attempt held behind checks in flight is decided when they end.
struct Timeline {
    explicit Timeline(AttemptLimits& limits, std::string person) : limits(limits), person(std::move(person)) {}

    AttemptLimits& limits;
    const std::string person;
    std::multimap<std::int64_t, bool> inFlight; // end -> the owner's
    int attackerChecked = 0, ownerChecked = 0, ownerRefused = 0, attackerCheckedBeforeOwner = -1;
    std::int64_t lastFailureMs = -1, ownerInMs = -1;

    void Decided(bool owner, AttemptLimits::Verdict v, std::int64_t now) {
        if (v == AttemptLimits::Verdict::Check) {
            if (owner)
                attackerCheckedBeforeOwner = attackerChecked;
            ++(owner ? ownerChecked : attackerChecked);
            inFlight.emplace(now + kCheckMs, owner);
        } else if (owner) {
            ++ownerRefused;
        }
    }
    void Attempt(bool owner, std::int64_t now) {
        const auto v = limits.Admit(person, now, [this, owner, now](AttemptLimits::Verdict later) {
            Decided(owner, later, now);
        });
        if (v != AttemptLimits::Verdict::Later)
            Decided(owner, v, now);
    }
    // Runs from fromMs to toMs; the owner tries at the times of ownerAt (until he is in).
    void Run(std::int64_t fromMs, std::int64_t toMs, std::vector<std::int64_t> ownerAt = {}) {
        for (std::int64_t now = fromMs; now < toMs; now += 10) {
            while (!inFlight.empty() && inFlight.begin()->first <= now) {
                const auto [end, owner] = *inFlight.begin();
                inFlight.erase(inFlight.begin());
                if (owner && ownerInMs < 0)
                    ownerInMs = end;
                else if (!owner)
                    lastFailureMs = end;
                limits.Finish(person, owner ? AttemptLimits::Outcome::Matched : AttemptLimits::Outcome::Failed, end);
            }
            for (std::int64_t t : ownerAt)
                if (t == now && ownerInMs < 0)
                    Attempt(true, now);
            Attempt(false, now);
        }
    }
};

} // namespace

// A flood of guesses spends the budget, but never shuts the owner out for long: the attacker keeps polling every
// 10 ms while the owner tries, and the owner's right password is checked (and gets in) as soon as the wait after
// the last failed guess has passed, however many refused attempts came meanwhile; the wait grows with the failures
// and bounds the guesses. Before, 20 failures refused every attempt, the right password's too, for 15 minutes.
TEST(AttemptLimitsTest, AnAttackSlowsGuessesButLetsTheOwnerInAfterAShortWait) {
    AttemptLimits limits;
    const std::string owner = LoginBudgetKey(1, 0);
    Timeline t(limits, owner);

    // An hour of guessing as fast as allowed: at most 30 an hour once the wait is at its longest.
    t.Run(0, 60 * kMinute);
    EXPECT_GT(t.attackerChecked, 20);
    EXPECT_LE(t.attackerChecked, 6 + 7 + 30);

    // The attack goes on. The owner tries a second after the last failed guess (asked to wait, unchecked), then
    // when the 2 minutes' wait since that guess ends, before the attacker's next poll.
    const std::int64_t last = t.lastFailureMs;
    const int before = t.attackerChecked;
    const std::int64_t resume = (last / 10 + 1) * 10;
    t.Run(resume, resume + 3 * kMinute, {resume + 1000, last + 2 * kMinute});
    EXPECT_EQ(t.ownerRefused, 1);
    EXPECT_EQ(t.ownerChecked, 1);
    EXPECT_EQ(t.ownerInMs, last + 2 * kMinute + kCheckMs);
    // The refused attempts did not lengthen the wait, and no guess was checked before the owner's; the match
    // forgives the failures, so the attack then starts again with 6 free guesses and the doubling waits.
    EXPECT_EQ(t.attackerCheckedBeforeOwner, before);
    EXPECT_GT(t.attackerChecked - before, 6);
    EXPECT_LE(t.attackerChecked - before, 6 + 8);

    // Another account's budget is its own.
    EXPECT_EQ(limits.Admit(LoginBudgetKey(2, 0), t.lastFailureMs), AttemptLimits::Verdict::Check);
}

// Attempts in flight count against the budget but are not failures: right passwords sent together all pass (the
// ones past the budget are held until the first match, then checked), while wrong ones sent together get no more
// checks than the budget (the held ones are refused once the checks in flight have failed).
TEST(AttemptLimitsTest, AttemptsSentTogetherAreHeldBehindTheChecksInFlight) {
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "right passwords" : "wrong passwords");
        AttemptLimits limits;
        const std::string person = LoginBudgetKey(7, 0);
        int checked = 0, refused = 0, held = 0;
        auto decide = [&](AttemptLimits::Verdict v) { ++(v == AttemptLimits::Verdict::Check ? checked : refused); };
        for (int i = 0; i < 10; ++i) {
            const auto v = limits.Admit(person, 0, decide);
            if (v == AttemptLimits::Verdict::Later)
                ++held;
            else
                decide(v);
        }
        EXPECT_EQ(checked, 6);
        EXPECT_EQ(held, 4);
        const int inFlight = checked;
        for (int i = 0; i < inFlight; ++i)
            limits.Finish(person, right ? AttemptLimits::Outcome::Matched : AttemptLimits::Outcome::Failed, 10);
        EXPECT_EQ(checked, right ? 10 : 6);
        EXPECT_EQ(refused, right ? 0 : 4);
    }
}

// A name of no one is remembered for a day at most, and at most kMaxUnknownNames of them: a flood of names forgets
// the oldest names first, never an account's failures, and a quiet day forgets all.
TEST(AttemptLimitsTest, TheNamesOfNoOneAreBoundedAndForgottenInTimeOrder) {
    AttemptLimits limits;
    const std::string account = LoginBudgetKey(3, 0);
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(limits.Admit(account, 0), AttemptLimits::Verdict::Check);
        limits.Finish(account, AttemptLimits::Outcome::Failed, 0);
    }
    const int names = static_cast<int>(AttemptLimits::kMaxUnknownNames) * 3;
    for (int i = 0; i < names; ++i) {
        const std::string name = UnknownNameBudgetKey("demo/" + std::to_string(40000000 + i));
        ASSERT_EQ(limits.Admit(name, 1 + i / 100), AttemptLimits::Verdict::Check);
        limits.Finish(name, AttemptLimits::Outcome::Failed, 1 + i / 100);
    }
    EXPECT_EQ(limits.Size(), AttemptLimits::kMaxUnknownNames + 1);
    EXPECT_EQ(limits.Admit(account, 500), AttemptLimits::Verdict::Wait) << "the account's failures are kept";
    // The newest names are remembered, the oldest forgotten.
    const std::string newest = UnknownNameBudgetKey("demo/" + std::to_string(40000000 + names - 1));
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(limits.Admit(newest, 500), AttemptLimits::Verdict::Check);
        limits.Finish(newest, AttemptLimits::Outcome::Failed, 500);
    }
    EXPECT_EQ(limits.Admit(newest, 500), AttemptLimits::Verdict::Wait);
    const std::string oldest = UnknownNameBudgetKey("demo/40000000");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(limits.Admit(oldest, 500), AttemptLimits::Verdict::Check) << i;
    for (int i = 0; i < 6; ++i)
        limits.Finish(oldest, AttemptLimits::Outcome::Unchecked, 500);
    // A day later every name is forgotten at the next attempt (which is in flight: remembered).
    EXPECT_EQ(limits.Admit(LoginBudgetKey(4, 0), 2 * 24 * 60 * kMinute), AttemptLimits::Verdict::Check);
    EXPECT_EQ(limits.Size(), 1u);
}

// Six attempts are checked without a wait; the sixth failure asks the next attempt to wait a second, the seventh
// two, and so on. A quiet day forgets the failures.
TEST(AttemptLimitsTest, TheWaitBeginsAfterTheSixthFailureAndDoubles) {
    AttemptLimits limits;
    const std::string person = UnknownNameBudgetKey("demo/39999999");
    auto fail = [&](std::int64_t now) {
        const auto v = limits.Admit(person, now);
        if (v == AttemptLimits::Verdict::Check)
            limits.Finish(person, AttemptLimits::Outcome::Failed, now);
        return v;
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fail(0), AttemptLimits::Verdict::Check) << i;
    EXPECT_EQ(fail(999), AttemptLimits::Verdict::Wait);
    EXPECT_EQ(fail(1000), AttemptLimits::Verdict::Check);
    EXPECT_EQ(fail(1000 + 1999), AttemptLimits::Verdict::Wait);
    EXPECT_EQ(fail(1000 + 2000), AttemptLimits::Verdict::Check);
    const std::int64_t dayLater = 3000 + 24 * 60 * kMinute;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(fail(dayLater), AttemptLimits::Verdict::Check) << i;
}

// The pool takes the checks of the people waiting in turn: a flood of one person's checks delays another's by
// about one check, and every check is counted.
TEST(PasswordPoolTest, ChecksAreTakenFromEachPersonInTurn) {
    const std::string hash = PasswordHash::Make("right", 1000);
    PasswordPool pool(1);
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> order;
    auto record = [&](const std::string& who) {
        return [&, who](const PasswordCheck&) {
            std::lock_guard<std::mutex> hold(lock);
            order.push_back(who);
            changed.notify_all();
        };
    };
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(pool.Submit("flood", PasswordCheck{"wrong", {hash}, {}, {}, false}, record("flood")));
    std::atomic<bool> matched{false};
    ASSERT_TRUE(pool.Submit("owner", PasswordCheck{"right", {hash, hash}, {}, {}, false}, [&](const PasswordCheck& c) {
        matched = c.matches == std::vector<bool>{true, true};
        record("owner")(c);
    }));
    std::unique_lock<std::mutex> hold(lock);
    ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(30), [&] { return order.size() == 21; }));
    const auto at = std::find(order.begin(), order.end(), "owner") - order.begin();
    EXPECT_LE(at, 2);
    EXPECT_TRUE(matched);
    EXPECT_EQ(pool.Hashed(), 22u);
}

// A check nobody waits for any more (its connection closed) is skipped: no hash, and its done still runs.
TEST(PasswordPoolTest, ACheckNobodyWaitsForIsSkipped) {
    const std::string hash = PasswordHash::Make("right", 1000);
    PasswordPool pool(1);
    std::mutex lock;
    std::condition_variable changed;
    std::vector<bool> skipped;
    for (const bool wanted : {false, true, false}) {
        PasswordCheck check{"right", {hash}, {}, [wanted] { return wanted; }, false};
        ASSERT_TRUE(pool.Submit("person", std::move(check), [&](const PasswordCheck& done) {
            std::lock_guard<std::mutex> hold(lock);
            skipped.push_back(done.skipped);
            EXPECT_EQ(done.matches.size(), done.skipped ? 0u : 1u);
            changed.notify_all();
        }));
    }
    std::unique_lock<std::mutex> hold(lock);
    ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(30), [&] { return skipped.size() == 3; }));
    EXPECT_EQ(skipped, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(pool.Hashed(), 1u);
}

// The stand-in wait of a name of no one follows the answer times of real checks, queueing included: after checks
// that waited behind each other, its draws spread as theirs do instead of being one fixed time.
TEST(PasswordPoolTest, TheStandInWaitFollowsTheSpreadOfRealAnswers) {
    const std::string hash = PasswordHash::Make("right", 20000);
    PasswordPool pool(1);
    std::atomic<int> done{0};
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(pool.Submit("person" + std::to_string(i), PasswordCheck{"wrong", {hash}, {}, {}, false},
                                [&](const PasswordCheck&) { ++done; }));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (done < 16 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(done, 16);
    // The 16th check waited for 15 before it: the latest answers span about 1 to 16 checks' time. Draws from them
    // reach both ends; a fixed wait would give one value.
    std::int64_t least = INT64_MAX, most = 0;
    for (int i = 0; i < 400; ++i) {
        const std::int64_t ms = pool.StandInTime().count();
        least = std::min(least, ms);
        most = std::max(most, ms);
    }
    EXPECT_GT(most, 3 * std::max<std::int64_t>(least, 1));
}
