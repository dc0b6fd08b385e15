#pragma once

// Records removed from the trade-data store in bulk are destroyed no sooner than 5 seconds later, so a window that
// still holds a pointer from before the removal does not touch freed memory. Any thread; one lock of its own.

#include <cstdint>
#include <memory>

constexpr std::int64_t kDeferredReleaseDelay = 5; // seconds

// Keeps the object until a sweep at or after now + 5 seconds; null is ignored.
void DeferRelease(std::shared_ptr<void> object);
template <class T> void DeferRelease(std::unique_ptr<T> object) {
    if (object)
        DeferRelease(std::shared_ptr<void>(std::move(object)));
}
// Destroys the objects whose time has come (in hand-over order; the first later one ends the sweep).
void SweepDeferredReleases();
void SweepDeferredReleases(std::int64_t now);
int GetDeferredReleaseCount();
// The program's exit: everything still held is destroyed.
void ReleaseAllDeferred();
