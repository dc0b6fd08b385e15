#include "core/MySyncObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// Counts the calls a guard makes, so the guard's own rules can be checked.
class CountingSync : public CMySyncObject {
public:
    explicit CountingSync(bool bGrant) : m_bGrant(bGrant) {}
    bool Lock(DWORD dwTimeout) override {
        // Counted before the answer is given, so a refused attempt counts as well.
        ++m_nLocks;
        m_lastTimeout = dwTimeout;
        return m_bGrant;
    }
    bool Unlock(LONG lCount) override {
        ++m_nUnlocks;
        m_lastCount = lCount;
        return true;
    }
    bool m_bGrant;
    int m_nLocks = 0;
    int m_nUnlocks = 0;
    DWORD m_lastTimeout = 0;
    // Starts at -1 so that a recorded 0 can only come from a real Unlock(0) call.
    LONG m_lastCount = -1;
};

int LeaveByReturn(CountingSync& sync, bool bEarly) {
    // The destructor runs on leaving either return, so the caller can read the final counts after
    // the call.
    CMyLock lock(&sync);
    if (bEarly)
        return 1;
    return 2;
}

} // namespace

TEST(MyLockTest, LocksForeverAndUnlocksOnceWithCountZeroOnEveryExit) {
    CountingSync returned(true);
    LeaveByReturn(returned, true);
    EXPECT_EQ(returned.m_nLocks, 1);
    EXPECT_EQ(returned.m_lastTimeout, kLockWaitForever);
    EXPECT_EQ(returned.m_nUnlocks, 1);
    EXPECT_EQ(returned.m_lastCount, 0);

    CountingSync thrown(true);
    EXPECT_THROW(
        {
            CMyLock lock(&thrown);
            throw std::runtime_error("unwind");
        },
        std::runtime_error);
    EXPECT_EQ(thrown.m_nUnlocks, 1);

    // An explicit Release followed by the scope's end still unlocks only once.
    CountingSync released(true);
    {
        CMyLock lock(&released);
        lock.Release();
        // Checked inside the scope to show that Release itself unlocks; the check after the brace
        // shows the destructor adds nothing.
        EXPECT_EQ(released.m_nUnlocks, 1);
    }
    EXPECT_EQ(released.m_nUnlocks, 1);
}

TEST(MyLockTest, NeverUnlocksWhatItDidNotAcquire) {
    CountingSync refused(false);
    {
        CMyLock lock(&refused);
        EXPECT_FALSE(lock.IsAcquired());
    }
    EXPECT_EQ(refused.m_nUnlocks, 0);

    CMyLock none(nullptr);
    EXPECT_FALSE(none.IsAcquired());
}

TEST(MyCriticalSectionTest, GuardAlwaysAcquiresAndTheOwnerMayReenter) {
    CMyCriticalSection cs;
    CMyLock outer(&cs);
    EXPECT_TRUE(outer.IsAcquired());
    {
        CMyLock inner(&cs); // would block for ever if the lock were not re-entrant
        EXPECT_TRUE(inner.IsAcquired());
    }
    // This is a second level on top of outer's, given back by the next line; outer's own level
    // goes when it is destroyed, before cs.
    EXPECT_TRUE(cs.Lock(0)); // the time-out is ignored: it waits and acquires
    EXPECT_TRUE(cs.Unlock(5));
}

TEST(MyCriticalSectionTest, ExcludesOtherThreadsUntilTheLastUnlock) {
    CMyCriticalSection cs;
    std::atomic<bool> bOtherInside{false};
    cs.Lock();
    cs.Lock();
    std::thread other([&] {
        CMyLock lock(&cs);
        bOtherInside = true;
    });
    cs.Unlock(0);
    // Gives the other thread time to try the lock; a slow start cannot make the check below fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(bOtherInside.load()); // still held once by this thread
    cs.Unlock(0);
    // Must follow the second Unlock, since the other thread cannot finish while a level is held.
    other.join();
    EXPECT_TRUE(bOtherInside.load());
}

TEST(MySemaphoreTest, CountsReleasesAndRefusesBadCounts) {
    CMySemaphore sem;
    EXPECT_FALSE(sem.Lock(0)); // created with count 0
    EXPECT_FALSE(sem.Unlock(0));
    EXPECT_FALSE(sem.Unlock(-3));
    EXPECT_FALSE(sem.Lock(0));

    // Three units pay for exactly three Locks, so the endless wait on the last returns at once and
    // the fourth times out after 10 ms.
    EXPECT_TRUE(sem.Unlock(3));
    EXPECT_TRUE(sem.Lock(0));
    EXPECT_TRUE(sem.Lock(0));
    EXPECT_TRUE(sem.Lock(kLockWaitForever));
    EXPECT_FALSE(sem.Lock(10));
}

TEST(MySemaphoreTest, RefusesAReleasePastTheMaximumAndKeepsItsCount) {
    CMySemaphore sem;
    EXPECT_TRUE(sem.Unlock(2147483647));
    EXPECT_FALSE(sem.Unlock(1));
    EXPECT_TRUE(sem.Lock(0));
    // The Lock took the count to 2147483646, leaving room for one.
    EXPECT_TRUE(sem.Unlock(1)); // back at the maximum
    EXPECT_FALSE(sem.Unlock(1));
}

TEST(MySemaphoreTest, AWaiterWakesOnRelease) {
    CMySemaphore sem;
    std::atomic<bool> bGot{false};
    std::thread waiter([&] { bGot = sem.Lock(kLockWaitForever); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(bGot.load());
    EXPECT_TRUE(sem.Unlock(1));
    waiter.join();
    EXPECT_TRUE(bGot.load());
    // The waiter used up the single unit: 0 + 1 - 1 = 0.
    EXPECT_FALSE(sem.Lock(0));
}
