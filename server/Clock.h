#pragma once

// The one clock of the server: every timer, tick, trigger and time stamp reads it. Real: the system clock, moved by a
// fixed offset where the market clock chose one (at the start, once: the market clock). Virtual: starts at a given
// time and moves only when told (the clock hooks); tests get the same prices and events on every run. Reads are atomic and may come from any thread; a virtual clock is moved by the clock driver only
// (DemoPlatform), which then lets every time-driven component catch up in order.

#include <atomic>
#include <cstdint>

class Clock {
public:
    enum class Kind { Real, Virtual };

    // startMs is used by the virtual clock only (milliseconds since 1970, UTC).
    Clock(Kind kind, std::int64_t startMs);

    Kind GetKind() const { return m_kind; }
    bool IsVirtual() const { return m_kind == Kind::Virtual; }

    std::int64_t NowMs() const;
    std::int64_t Now() const { return NowMs() / 1000; } // seconds since 1970, UTC

    // Virtual clock only; ignored by a real one.
    void SetMs(std::int64_t ms);
    // Real clock only: what NowMs adds to the system clock. Set before anything reads the clock.
    void SetOffsetMs(std::int64_t offsetMs) { m_offsetMs.store(offsetMs); }
    std::int64_t OffsetMs() const { return m_offsetMs.load(); }

    static std::int64_t SystemNowMs();

private:
    Kind m_kind;
    std::atomic<std::int64_t> m_virtualMs;
    std::atomic<std::int64_t> m_offsetMs{0};
};
