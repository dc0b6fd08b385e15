// The guess budget of the platform's logins and the pool their checks run in, on an explicit clock.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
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
    std::multimap<std::int64_t, std::pair<bool, AttemptLimits::AttemptPtr>> inFlight; // end -> the owner's, attempt
    int attackerChecked = 0, ownerChecked = 0, ownerRefused = 0, attackerCheckedBeforeOwner = -1;
    std::int64_t lastFailureMs = -1, ownerInMs = -1;

    void Decided(bool owner, const AttemptLimits::AttemptPtr& attempt, AttemptLimits::Verdict v, std::int64_t now) {
        if (v == AttemptLimits::Verdict::Check) {
            if (owner)
                attackerCheckedBeforeOwner = attackerChecked;
            ++(owner ? ownerChecked : attackerChecked);
            inFlight.emplace(now + kCheckMs, std::make_pair(owner, attempt));
        } else if (owner) {
            ++ownerRefused;
        }
    }
    void Attempt(bool owner, std::int64_t now) {
        const auto attempt = std::make_shared<AttemptLimits::Attempt>(person);
        const auto v = limits.Admit(attempt, now, [this, owner, attempt, now](AttemptLimits::Verdict later) {
            Decided(owner, attempt, later, now);
        });
        if (v != AttemptLimits::Verdict::Later)
            Decided(owner, attempt, v, now);
    }
    // Runs from fromMs to toMs; the owner tries at the times of ownerAt (until he is in).
    void Run(std::int64_t fromMs, std::int64_t toMs, std::vector<std::int64_t> ownerAt = {}) {
        for (std::int64_t now = fromMs; now < toMs; now += 10) {
            while (!inFlight.empty() && inFlight.begin()->first <= now) {
                const auto [end, ended] = *inFlight.begin();
                const auto [owner, attempt] = ended;
                inFlight.erase(inFlight.begin());
                if (owner && ownerInMs < 0)
                    ownerInMs = end;
                else if (!owner)
                    lastFailureMs = end;
                limits.Finish(attempt, owner ? AttemptLimits::Outcome::Matched : AttemptLimits::Outcome::Failed, end);
            }
            for (std::int64_t t : ownerAt)
                if (t == now && ownerInMs < 0)
                    Attempt(true, now);
            Attempt(false, now);
        }
    }
};

// Attempts on one person, each ended in the order they were admitted (as the checks of these tests end).
struct Attempts {
    Attempts(AttemptLimits& limits, std::string person) : limits(limits), person(std::move(person)) {}

    AttemptLimits::Verdict Admit(std::int64_t now, std::function<void(AttemptLimits::Verdict)> later = {}) {
        const auto attempt = std::make_shared<AttemptLimits::Attempt>(person);
        std::function<void(AttemptLimits::Verdict)> decided;
        if (later)
            decided = [this, attempt, later](AttemptLimits::Verdict v) {
                if (v == AttemptLimits::Verdict::Check)
                    inFlight.push_back(attempt);
                later(v);
            };
        const auto v = limits.Admit(attempt, now, decided);
        if (v == AttemptLimits::Verdict::Check)
            inFlight.push_back(attempt);
        return v;
    }
    void Finish(AttemptLimits::Outcome outcome, std::int64_t now) {
        const auto attempt = inFlight.front();
        inFlight.pop_front();
        limits.Finish(attempt, outcome, now);
    }

    AttemptLimits& limits;
    const std::string person;
    std::deque<AttemptLimits::AttemptPtr> inFlight;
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

    // An hour of guessing as fast as allowed: 6 at once, 7 while the wait doubles to 2 minutes, then one each 2
    // minutes: 41 in the first hour.
    t.Run(0, 60 * kMinute);
    EXPECT_GE(t.attackerChecked, 40);
    EXPECT_LE(t.attackerChecked, 41);

    // The attack goes on. The owner tries a second after the last failed guess (asked to wait, unchecked), then
    // when the 2 minutes' wait since that guess ends, before the attacker's next poll.
    const std::int64_t last = t.lastFailureMs;
    const int before = t.attackerChecked;
    const std::int64_t resume = (last / 10 + 1) * 10;
    t.Run(resume, resume + 3 * kMinute, {resume + 1000, last + 2 * kMinute});
    EXPECT_EQ(t.ownerRefused, 1);
    EXPECT_EQ(t.ownerChecked, 1);
    EXPECT_EQ(t.ownerInMs, last + 2 * kMinute + kCheckMs);
    // The refused attempts did not lengthen the wait, and no guess was checked before the owner's. The match
    // forgives nothing: the guess held behind it is checked, and the next waits 2 minutes again (before, each right
    // login gave the guesser 6 free guesses and the doubling waits again: 924 checks in 400 s against an owner
    // logging in every few seconds).
    EXPECT_EQ(t.attackerCheckedBeforeOwner, before);
    EXPECT_EQ(t.attackerChecked - before, 1);

    // Another account's budget is its own.
    EXPECT_EQ(limits.Admit(std::make_shared<AttemptLimits::Attempt>(LoginBudgetKey(2, 0)), t.lastFailureMs),
              AttemptLimits::Verdict::Check);
}

// A guesser that waits for the owner's logins gains nothing by them: for an hour the owner logs in every 10 s
// whenever the wait since the last failure has passed, and right after each of the owner's attempts the guesser
// tries 10 times. The owner gets in again and again between the failures, and the guesser gets no more checks than
// the 41 of an hour without the owner. Before, each right login forgave every failure and gave the guesser 6 free
// checks again: 924 checks in 400 s against an owner who logged in often.
TEST(AttemptLimitsTest, TheOwnersLoginsGiveAGuesserNoFreeGuesses) {
    AttemptLimits limits;
    Attempts guesser(limits, LoginBudgetKey(5, 0)), owner(limits, LoginBudgetKey(5, 0));
    int guesses = 0, ownerIn = 0, ownerInAfterAFailure = 0;
    for (std::int64_t now = 0; now < 60 * kMinute; now += 10000) {
        if (owner.Admit(now) == AttemptLimits::Verdict::Check) {
            owner.Finish(AttemptLimits::Outcome::Matched, now + kCheckMs);
            ++ownerIn;
            ownerInAfterAFailure += guesses > 0;
        }
        for (int i = 0; i < 10; ++i)
            if (guesser.Admit(now + kCheckMs) == AttemptLimits::Verdict::Check) {
                guesser.Finish(AttemptLimits::Outcome::Failed, now + 2 * kCheckMs);
                ++guesses;
            }
    }
    RecordProperty("owner_in", ownerIn);
    RecordProperty("guesses", guesses);
    // The owner came in between the guesser's failures, once a wait had passed, many times.
    EXPECT_GE(ownerInAfterAFailure, 25);
    EXPECT_LE(guesses, 41);
}

// Failures are kept for a day after the last one: once a burst of guesses has run the wait up to 2 minutes, one typo
// of the owner's makes the next attempt wait 2 minutes for the rest of that day; a day without a failure forgets
// them all, and a typo costs nothing again.
TEST(AttemptLimitsTest, AfterABurstOfGuessesATypoCostsTheOwnerTwoMinutesForADay) {
    AttemptLimits limits;
    Attempts person(limits, LoginBudgetKey(6, 0));
    auto attempt = [&](std::int64_t now, AttemptLimits::Outcome outcome) {
        const auto v = person.Admit(now);
        if (v == AttemptLimits::Verdict::Check)
            person.Finish(outcome, now);
        return v;
    };
    std::int64_t now = 0, lastGuess = 0;
    for (int guesses = 0; guesses < 20; now += 10)
        if (attempt(now, AttemptLimits::Outcome::Failed) == AttemptLimits::Verdict::Check) {
            ++guesses;
            lastGuess = now;
        }
    const std::int64_t typo = lastGuess + 23 * 60 * kMinute;
    ASSERT_EQ(attempt(typo, AttemptLimits::Outcome::Failed), AttemptLimits::Verdict::Check);
    EXPECT_EQ(attempt(typo + 2 * kMinute - 10, AttemptLimits::Outcome::Matched), AttemptLimits::Verdict::Wait);
    EXPECT_EQ(attempt(typo + 2 * kMinute, AttemptLimits::Outcome::Matched), AttemptLimits::Verdict::Check);
    const std::int64_t dayLater = typo + 24 * 60 * kMinute;
    ASSERT_EQ(attempt(dayLater, AttemptLimits::Outcome::Failed), AttemptLimits::Verdict::Check);
    EXPECT_EQ(attempt(dayLater + 10, AttemptLimits::Outcome::Matched), AttemptLimits::Verdict::Check);
}

// Attempts in flight count against the budget but are not failures: right passwords sent together all pass (the
// ones past the budget are held until the first match, then checked), while wrong ones sent together get no more
// checks than the budget (the held ones are refused once the checks in flight have failed).
TEST(AttemptLimitsTest, AttemptsSentTogetherAreHeldBehindTheChecksInFlight) {
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right ? "right passwords" : "wrong passwords");
        AttemptLimits limits;
        Attempts person(limits, LoginBudgetKey(7, 0));
        int checked = 0, refused = 0, held = 0;
        auto decide = [&](AttemptLimits::Verdict v) { ++(v == AttemptLimits::Verdict::Check ? checked : refused); };
        for (int i = 0; i < 10; ++i) {
            const auto v = person.Admit(0, decide);
            if (v == AttemptLimits::Verdict::Later)
                ++held;
            else
                decide(v);
        }
        EXPECT_EQ(checked, 6);
        EXPECT_EQ(held, 4);
        const int inFlight = checked;
        for (int i = 0; i < inFlight; ++i)
            person.Finish(right ? AttemptLimits::Outcome::Matched : AttemptLimits::Outcome::Failed, 10);
        EXPECT_EQ(checked, right ? 10 : 6);
        EXPECT_EQ(refused, right ? 0 : 4);
    }
}

// Attempts whose client has gone give their places back as soon as another attempt needs them, unless their check
// has begun: the owner's attempt is checked at once, however many such attempts filled the budget and the held
// queue, and a check under way keeps its place (else guesses that close at once would run past the budget). A
// given-back attempt is never checked and its end changes nothing. Before, they held the budget until the pool
// reached them: with the pool busy, the owner logged in 2 times of 40 by trade and 5 of 40 by web.
TEST(AttemptLimitsTest, AttemptsWhoseClientHasGoneGiveTheirPlacesBack) {
    AttemptLimits limits;
    const std::string person = LoginBudgetKey(9, 0);
    bool gone = false;
    std::vector<AttemptLimits::AttemptPtr> attackers;
    int toldToWait = 0;
    for (std::size_t i = 0; i < 6 + AttemptLimits::kHeldSweep; ++i) {
        attackers.push_back(std::make_shared<AttemptLimits::Attempt>(person, [&gone] { return !gone; }));
        const auto v = limits.Admit(attackers.back(), 0, [&](AttemptLimits::Verdict v) {
            toldToWait += v == AttemptLimits::Verdict::Wait ? 1 : 0;
        });
        EXPECT_EQ(v, i < 6 ? AttemptLimits::Verdict::Check : AttemptLimits::Verdict::Later) << i;
    }
    // The pool had begun the first check when the clients went.
    ASSERT_TRUE(attackers[0]->Begin());
    gone = true;
    const auto owner = std::make_shared<AttemptLimits::Attempt>(LoginBudgetKey(9, 0), [] { return true; });
    EXPECT_EQ(limits.Admit(owner, 0), AttemptLimits::Verdict::Check);
    EXPECT_EQ(toldToWait, static_cast<int>(AttemptLimits::kHeldSweep));
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_FALSE(attackers[i]->Begin()) << i;
    EXPECT_TRUE(owner->Begin());
    // The begun check and the owner's hold 2 of the 6 places: 4 more attempts of a client that stays are checked.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(limits.Admit(std::make_shared<AttemptLimits::Attempt>(person), 0),
                  i < 4 ? AttemptLimits::Verdict::Check : AttemptLimits::Verdict::Wait)
            << i;
    // The skipped checks' ends give nothing back a second time.
    for (std::size_t i = 1; i < 6; ++i)
        limits.Finish(attackers[i], AttemptLimits::Outcome::Unchecked, 10);
    EXPECT_EQ(limits.Admit(std::make_shared<AttemptLimits::Attempt>(person), 10), AttemptLimits::Verdict::Wait);
}

// However many attempts of clients that stay are held behind the checks in flight, the next one is held too, never
// told to wait for them (they are no failures): the owner behind a crowd of guesses whose clients go during their
// checks is checked in his turn. Before, the 65th held attempt, the owner's too, was told to wait.
TEST(AttemptLimitsTest, AFullQueueOfHeldAttemptsNeverRefusesTheOwner) {
    AttemptLimits limits;
    const std::string person = LoginBudgetKey(12, 0);
    std::deque<std::pair<AttemptLimits::AttemptPtr, std::shared_ptr<bool>>> inFlight; // attempt, its client there
    int refused = 0;
    std::optional<AttemptLimits::Verdict> owners;
    const auto admit = [&](bool owner) {
        auto there = std::make_shared<bool>(true);
        auto attempt = std::make_shared<AttemptLimits::Attempt>(person, [there] { return *there; });
        const auto decided = [&, owner, attempt, there](AttemptLimits::Verdict v) {
            if (owner)
                owners = v;
            if (v == AttemptLimits::Verdict::Check)
                inFlight.emplace_back(attempt, there);
            else
                ++refused;
        };
        const auto v = limits.Admit(attempt, 0, decided);
        if (v != AttemptLimits::Verdict::Later)
            decided(v);
        return v;
    };
    for (std::size_t i = 0; i < 6 + 4 * AttemptLimits::kHeldSweep; ++i)
        ASSERT_EQ(admit(false), i < 6 ? AttemptLimits::Verdict::Check : AttemptLimits::Verdict::Later) << i;
    EXPECT_EQ(admit(true), AttemptLimits::Verdict::Later);
    // Each guess's client goes during its check, which then ends unanswered; the held ones follow in their order.
    int guessesChecked = 0;
    while (!inFlight.empty() && !owners) {
        auto [attempt, there] = inFlight.front();
        inFlight.pop_front();
        ASSERT_TRUE(attempt->Begin());
        *there = false;
        limits.Finish(attempt, AttemptLimits::Outcome::Failed, 10);
        ++guessesChecked;
    }
    EXPECT_EQ(owners, AttemptLimits::Verdict::Check);
    EXPECT_EQ(guessesChecked, static_cast<int>(4 * AttemptLimits::kHeldSweep) + 1);
    EXPECT_EQ(refused, 0);
}

// A failure is counted only when its client still waits for the answer as the check ends: guesses whose clients
// reset during their checks (the pool reached them before their resets were seen) leave the owner's budget whole,
// however many, while failures of a client that stays make the next attempt wait. Before, every check that had begun
// counted, and guesses reset as the platform's hello arrived locked the owner out after a few seconds.
TEST(AttemptLimitsTest, AFailureWhoseClientWentBeforeItsAnswerIsNotCounted) {
    for (const bool goesDuringTheCheck : {true, false}) {
        SCOPED_TRACE(goesDuringTheCheck ? "the clients go during their checks" : "the clients stay");
        AttemptLimits limits;
        const std::string person = LoginBudgetKey(11, 0);
        for (int i = 0; i < 20; ++i) {
            auto connected = std::make_shared<bool>(true);
            const auto guess = std::make_shared<AttemptLimits::Attempt>(person, [connected] { return *connected; });
            ASSERT_EQ(limits.Admit(guess, i * 10),
                      goesDuringTheCheck || i < 6 ? AttemptLimits::Verdict::Check : AttemptLimits::Verdict::Wait)
                << i;
            if (!guess->Begin())
                continue;
            *connected = !goesDuringTheCheck;
            limits.Finish(guess, AttemptLimits::Outcome::Failed, i * 10 + 5);
        }
        const auto owner = std::make_shared<AttemptLimits::Attempt>(person, [] { return true; });
        EXPECT_EQ(limits.Admit(owner, 300),
                  goesDuringTheCheck ? AttemptLimits::Verdict::Check : AttemptLimits::Verdict::Wait);
    }
}

// A name of no one is remembered for a day at most, and at most kMaxUnknownNames of them: a flood of names forgets
// the oldest names first, never an account's failures, and a quiet day forgets all.
TEST(AttemptLimitsTest, TheNamesOfNoOneAreBoundedAndForgottenInTimeOrder) {
    AttemptLimits limits;
    Attempts account(limits, LoginBudgetKey(3, 0));
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(account.Admit(0), AttemptLimits::Verdict::Check);
        account.Finish(AttemptLimits::Outcome::Failed, 0);
    }
    const int names = static_cast<int>(AttemptLimits::kMaxUnknownNames) * 3;
    for (int i = 0; i < names; ++i) {
        Attempts name(limits, UnknownNameBudgetKey("demo/" + std::to_string(40000000 + i)));
        ASSERT_EQ(name.Admit(1 + i / 100), AttemptLimits::Verdict::Check);
        name.Finish(AttemptLimits::Outcome::Failed, 1 + i / 100);
    }
    EXPECT_EQ(limits.Size(), AttemptLimits::kMaxUnknownNames + 1);
    EXPECT_EQ(account.Admit(500), AttemptLimits::Verdict::Wait) << "the account's failures are kept";
    // The newest names are remembered, the oldest forgotten.
    Attempts newest(limits, UnknownNameBudgetKey("demo/" + std::to_string(40000000 + names - 1)));
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(newest.Admit(500), AttemptLimits::Verdict::Check);
        newest.Finish(AttemptLimits::Outcome::Failed, 500);
    }
    EXPECT_EQ(newest.Admit(500), AttemptLimits::Verdict::Wait);
    Attempts oldest(limits, UnknownNameBudgetKey("demo/40000000"));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(oldest.Admit(500), AttemptLimits::Verdict::Check) << i;
    for (int i = 0; i < 6; ++i)
        oldest.Finish(AttemptLimits::Outcome::Unchecked, 500);
    // A day later every name is forgotten at the next attempt (which is in flight: remembered).
    EXPECT_EQ(Attempts(limits, LoginBudgetKey(4, 0)).Admit(2 * 24 * 60 * kMinute), AttemptLimits::Verdict::Check);
    EXPECT_EQ(limits.Size(), 1u);
}

// Six attempts are checked without a wait; the sixth failure asks the next attempt to wait a second, the seventh
// two, and so on. A quiet day forgets the failures.
TEST(AttemptLimitsTest, TheWaitBeginsAfterTheSixthFailureAndDoubles) {
    AttemptLimits limits;
    Attempts person(limits, UnknownNameBudgetKey("demo/39999999"));
    auto fail = [&](std::int64_t now) {
        const auto v = person.Admit(now);
        if (v == AttemptLimits::Verdict::Check)
            person.Finish(AttemptLimits::Outcome::Failed, now);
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
    // The first check waits until every check is queued: the worker takes no more of the flood's meanwhile (a check
    // of 1,000 rounds is quicker than the queueing of the rest).
    std::promise<void> queued;
    const std::shared_future<void> allQueued = queued.get_future().share();
    for (int i = 0; i < 20; ++i) {
        std::function<bool()> wanted;
        if (i == 0)
            wanted = [allQueued] {
                allQueued.wait();
                return true;
            };
        ASSERT_TRUE(pool.Submit("flood", PasswordCheck{"wrong", {hash}, {}, wanted, false}, record("flood")));
    }
    std::atomic<bool> matched{false};
    ASSERT_TRUE(pool.Submit("owner", PasswordCheck{"right", {hash, hash}, {}, {}, false}, [&](const PasswordCheck& c) {
        matched = c.matches == std::vector<bool>{true, true};
        record("owner")(c);
    }));
    queued.set_value();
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

// Checks skipped because nobody waits for them take no turn: a person's check behind its own skipped ones waits
// for about one check of another person's flood, not one for each skipped check.
TEST(PasswordPoolTest, SkippedChecksTakeNoTurn) {
    const std::string hash = PasswordHash::Make("right", 1000);
    PasswordPool pool(1);
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> order;
    auto record = [&](const std::string& who) {
        return [&, who](const PasswordCheck& c) {
            std::lock_guard<std::mutex> hold(lock);
            if (!c.skipped)
                order.push_back(who);
            changed.notify_all();
        };
    };
    // The flood's first check keeps the one thread busy while the rest is queued.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(pool.Submit("flood", PasswordCheck{"wrong", {hash}, {}, {}, false}, record("flood")));
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(pool.Submit("owner", PasswordCheck{"wrong", {hash}, {}, [] { return false; }, false},
                                record("gone")));
    ASSERT_TRUE(pool.Submit("owner", PasswordCheck{"right", {hash}, {}, {}, false}, record("owner")));
    std::unique_lock<std::mutex> hold(lock);
    ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(30), [&] { return order.size() == 21; }));
    EXPECT_LE(std::find(order.begin(), order.end(), "owner") - order.begin(), 2);
    EXPECT_EQ(pool.Skipped(), 10u);
}

// Checks whose client goes while they run (as guesses reset just after the platform's hello do) are answered to no
// one and counted as no failure, but they are not free: after the first kFreeUnanswered of a person, each further
// check of that person begins kUnansweredWait after the one before began, on the pool as it is built (its threads
// never begin two of them together), while another person's checks go on. The owner's check behind them is checked in
// its turn (not refused), a check whose client went before its turn is skipped at once, and a check whose client
// stays starts the count again. Before, such guesses were checked without limit (about 3,800 checks a minute for one
// account); then, as a check counted only once it had ended, two threads took 7 at once and then two a wait.
TEST(PasswordPoolTest, ChecksWhoseClientLeavesDuringThemTakeTheirPlaceAndWait) {
    using Clock = std::chrono::steady_clock;
    const std::string hash = PasswordHash::Make("right", 1000);
    PasswordPool pool;
    std::mutex lock;
    std::condition_variable changed;
    int ended = 0;
    std::vector<Clock::time_point> begun; // the owner's person's checks, as the workers begin them
    std::map<std::string, Clock::time_point> answered;
    const auto count = [&](const std::string& who) {
        return [&, who](const PasswordCheck&) {
            std::lock_guard<std::mutex> hold(lock);
            ++ended;
            answered[who] = Clock::now();
            changed.notify_all();
        };
    };
    const auto begins = [&] {
        std::lock_guard<std::mutex> hold(lock);
        begun.push_back(Clock::now());
        return true;
    };
    // A guess whose client is there while its check waits and runs, and gone when it is answered.
    const auto submitLeavingGuess = [&](std::function<void(const PasswordCheck&)> done) {
        auto there = std::make_shared<std::atomic<bool>>(true);
        PasswordCheck guess{"wrong", {hash},
                            {},      [there, begins] { return begins() && there->load(); },
                            false,   [there] { return there->load(); }};
        return pool.Submit("owner", std::move(guess), [there, done](const PasswordCheck& c) {
            *there = false;
            done(c);
        });
    };
    constexpr int kGuesses = PasswordPool::kFreeUnanswered + 4;
    for (int i = 0; i < kGuesses; ++i)
        ASSERT_TRUE(submitLeavingGuess(count("guess")));
    // A guess whose client has gone before its turn: held back with the rest, it is skipped at once, no wait.
    const auto gone = [] { return false; };
    ASSERT_TRUE(pool.Submit("owner", PasswordCheck{"wrong", {hash}, {}, gone, false, gone}, count("gone")));
    ASSERT_TRUE(pool.Submit("other", PasswordCheck{"right", {hash}, {}, {}, false}, count("other")));
    ASSERT_TRUE(
        pool.Submit("owner", PasswordCheck{"right", {hash}, {}, begins, false, [] { return true; }}, count("owner")));
    std::unique_lock<std::mutex> hold(lock);
    ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(60), [&] { return ended == kGuesses + 3; }));
    ASSERT_EQ(begun.size(), static_cast<std::size_t>(kGuesses + 1));
    // The free ones began at once; each later one (the owner's last) a wait after the one before, less what a
    // worker takes from taking a check to asking whether it is wanted.
    const auto tolerance = PasswordPool::kUnansweredWait / 10;
    for (std::size_t i = PasswordPool::kFreeUnanswered; i < begun.size(); ++i)
        EXPECT_GE(begun[i] - begun[i - 1], PasswordPool::kUnansweredWait - tolerance) << "check " << i;
    EXPECT_LT(answered["other"], begun[PasswordPool::kFreeUnanswered]) << "the other person's check was paced";
    EXPECT_LT(answered["gone"], begun.back() - PasswordPool::kUnansweredWait / 2) << "the gone guess waited";
    EXPECT_LT(begun.back() - begun.front(), (kGuesses + 10) * PasswordPool::kUnansweredWait);
    EXPECT_EQ(pool.Hashed(), static_cast<std::uint64_t>(kGuesses + 2));
    EXPECT_GT(pool.Paced(), 0u);
    hold.unlock();
    // The owner's answered check started the count again: the next guess is checked at once.
    const auto again = Clock::now();
    std::promise<void> done;
    ASSERT_TRUE(submitLeavingGuess([&](const PasswordCheck&) { done.set_value(); }));
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_LT(Clock::now() - again, PasswordPool::kUnansweredWait);
}

// A client's socket is asked by its own identity, not by its descriptor's number: connected, it is wanted; once its
// peer has gone, or its descriptor closed and the number taken by another connection that stays, it is not. Before,
// the trade servers polled the number kept at accept, so a newcomer on it kept a gone session's login wanted.
TEST(ClientSocketTest, AClientIsGoneOnceItsPeerLeftOrItsNumberHoldsAnotherSocket) {
    int session[2], newcomer[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, session), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, newcomer), 0);
    const ClientSocket client(session[0]);
    EXPECT_TRUE(client.StillConnected());
    EXPECT_FALSE(ClientSocket().StillConnected());

    // The session's socket closed and its number given to the newcomer, whose peer stays.
    ASSERT_EQ(::dup3(newcomer[0], session[0], O_CLOEXEC), session[0]);
    EXPECT_FALSE(client.StillConnected());
    EXPECT_TRUE(ClientSocket(session[0]).StillConnected());

    // The newcomer's own peer leaves.
    const ClientSocket other(newcomer[0]);
    ::close(newcomer[1]);
    EXPECT_FALSE(other.StillConnected());
    for (const int fd : {session[0], session[1], newcomer[0]})
        ::close(fd);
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
        const std::int64_t ms = pool.StandInFor().wait.count();
        least = std::min(least, ms);
        most = std::max(most, ms);
    }
    EXPECT_GT(most, 3 * std::max<std::int64_t>(least, 1));
}
