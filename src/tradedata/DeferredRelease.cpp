/*
 * Keeps objects alive in one process-wide queue, each entry stamped with a due time in wall-clock
 * seconds. The sweep and the exit path both move entries into a local queue under the lock, and
 * that local releases them as the function returns.
 */
#include "tradedata/DeferredRelease.h"

#include <ctime>
#include <deque>
#include <utility>

#include "core/MySyncObject.h"

namespace {

struct Entry {
    std::int64_t tRelease;
    std::shared_ptr<void> object;
};

CMyCriticalSection& Lock() {
    static CMyCriticalSection lock;
    return lock;
}

std::deque<Entry>& Entries() {
    static std::deque<Entry> entries;
    return entries;
}

std::int64_t Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace

void DeferRelease(std::shared_ptr<void> object) {
    if (!object)
        return;
    CMyLock lock(&Lock());
    // Handed over at 100, an object is due at 105: a sweep at 104 keeps it, one at 105 takes it.
    // The constant delay keeps the front entry the earliest while the clock does not step back.
    Entries().push_back({Now() + kDeferredReleaseDelay, std::move(object)});
}

void SweepDeferredReleases() {
    SweepDeferredReleases(Now());
}

void SweepDeferredReleases(std::int64_t now) {
    std::deque<Entry> due;
    {
        CMyLock lock(&Lock());
        auto& entries = Entries();
        while (!entries.empty() && entries.front().tRelease <= now) {
            due.push_back(std::move(entries.front()));
            entries.pop_front();
        }
    }
    // Destroyed outside the lock.
}

int GetDeferredReleaseCount() {
    CMyLock lock(&Lock());
    return static_cast<int>(Entries().size());
}

void ReleaseAllDeferred() {
    std::deque<Entry> all;
    {
        CMyLock lock(&Lock());
        all.swap(Entries());
    }
}
