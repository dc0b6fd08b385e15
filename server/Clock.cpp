/*
 * Answers with a stored time that SetMs replaces when virtual, or with the system clock plus a
 * stored offset when real, where SetMs does nothing.
 */
#include "Clock.h"

#include <chrono>

Clock::Clock(Kind kind, std::int64_t startMs) : m_kind(kind), m_virtualMs(startMs) {}

std::int64_t Clock::SystemNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t Clock::NowMs() const {
    return m_kind == Kind::Virtual ? m_virtualMs.load() : SystemNowMs() + m_offsetMs.load();
}

void Clock::SetMs(std::int64_t ms) {
    if (m_kind == Kind::Virtual)
        m_virtualMs.store(ms);
}
