#pragma once

// Running the interface thread's message loop from a test.

#include <chrono>
#include <functional>

#include "platform/Messages.h"

// Runs the message loop until done() or the time is up; returns done().
inline bool PumpUntil(const std::function<bool()>& done, int maxMs = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done() && std::chrono::steady_clock::now() < end)
        AfxPumpMessages(5);
    return done();
}

// Runs the message loop for ms milliseconds.
inline void PumpFor(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        AfxPumpMessages(5);
}
