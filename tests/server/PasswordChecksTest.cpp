// The guess budget of the platform's logins and the pool their checks run in, on an explicit clock.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "PasswordChecks.h"
#include "PasswordHash.h"

namespace {

constexpr std::int64_t kMinute = 60 * 1000;

// An attacker who tries as soon as he may: one attempt every 100 ms for the given time, all wrong. How many were
// checked, and when the last failure was.
struct Guessing {
    int checked = 0;
    std::int64_t lastFailureMs = 0;
};
Guessing GuessFor(AttemptLimits& limits, const std::string& person, std::int64_t fromMs, std::int64_t forMs) {
    Guessing g;
    for (std::int64_t now = fromMs; now < fromMs + forMs; now += 100)
        if (limits.Admit(person, now) == AttemptLimits::Verdict::Check) {
            ++g.checked;
            g.lastFailureMs = now;
        }
    return g;
}

} // namespace

// A flood of guesses spends the budget, but never shuts the owner out for long: a right password is checked (and
// gets in) a short wait after the last failed guess, however many there were; the wait grows with the failures and
// bounds the guesses. Before, 20 failures refused every attempt, the right password's too, for 15 minutes.
TEST(AttemptLimitsTest, AnAttackSlowsGuessesButLetsTheOwnerInAfterAShortWait) {
    AttemptLimits limits;
    const std::string owner = LoginBudgetKey(1, 0);

    // An hour of guessing as fast as allowed: at most 30 an hour once the wait is at its longest.
    const Guessing hour = GuessFor(limits, owner, 0, 60 * kMinute);
    EXPECT_GT(hour.checked, 20);
    EXPECT_LE(hour.checked, 6 + 7 + 30);

    // The owner comes right after the last failed guess: asked to wait, unchecked ...
    EXPECT_EQ(limits.Admit(owner, hour.lastFailureMs + 1000), AttemptLimits::Verdict::Wait);
    // ... and is checked once the wait (2 minutes at most) has passed since that guess; the match forgives all.
    EXPECT_EQ(limits.Admit(owner, hour.lastFailureMs + 2 * kMinute), AttemptLimits::Verdict::Check);
    limits.Succeeded(owner);
    EXPECT_EQ(limits.Admit(owner, hour.lastFailureMs + 2 * kMinute + 1), AttemptLimits::Verdict::Check);

    // Another account's budget is its own.
    EXPECT_EQ(limits.Admit(LoginBudgetKey(2, 0), hour.lastFailureMs), AttemptLimits::Verdict::Check);
}

// Six attempts are checked without a wait; the sixth failure asks the next attempt to wait a second, the seventh
// two, and so on. A quiet day forgets the failures.
TEST(AttemptLimitsTest, TheWaitBeginsAfterTheSixthFailureAndDoubles) {
    AttemptLimits limits;
    const std::string person = UnknownNameBudgetKey("demo/39999999");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(limits.Admit(person, 0), AttemptLimits::Verdict::Check) << i;
    EXPECT_EQ(limits.Admit(person, 999), AttemptLimits::Verdict::Wait);
    EXPECT_EQ(limits.Admit(person, 1000), AttemptLimits::Verdict::Check);
    EXPECT_EQ(limits.Admit(person, 1000 + 1999), AttemptLimits::Verdict::Wait);
    EXPECT_EQ(limits.Admit(person, 1000 + 2000), AttemptLimits::Verdict::Check);
    const std::int64_t dayLater = 3000 + 24 * 60 * kMinute;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(limits.Admit(person, dayLater), AttemptLimits::Verdict::Check) << i;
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
        ASSERT_TRUE(pool.Submit("flood", PasswordCheck{"wrong", {hash}, {}}, record("flood")));
    std::atomic<bool> matched{false};
    ASSERT_TRUE(pool.Submit("owner", PasswordCheck{"right", {hash, hash}, {}}, [&](const PasswordCheck& c) {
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
