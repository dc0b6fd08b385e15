/*
 * Keeps one process-wide set of time-outs behind a mutex; both accessors copy the whole struct
 * under it, so no reader sees a half-written mix.
 */
#include "session/SessionTimeouts.h"

#include <mutex>

namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

SessionTimeouts& Current() {
    static SessionTimeouts timeouts;
    return timeouts;
}

} // namespace

SessionTimeouts GetSessionTimeouts() {
    std::lock_guard<std::mutex> hold(Lock());
    return Current();
}

void SetSessionTimeouts(const SessionTimeouts& timeouts) {
    std::lock_guard<std::mutex> hold(Lock());
    Current() = timeouts;
}
