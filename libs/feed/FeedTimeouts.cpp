/*
 * Keeps one process-wide set of time-outs behind a mutex, so a reader's copy never mixes two sets.
 */
#include "feed/FeedTimeouts.h"

#include <mutex>

namespace {
std::mutex g_lock;
FeedTimeouts g_timeouts; // guarded by g_lock
} // namespace

FeedTimeouts GetFeedTimeouts() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_timeouts;
}

void SetFeedTimeouts(const FeedTimeouts& timeouts) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_timeouts = timeouts;
}
