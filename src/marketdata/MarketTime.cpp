#include "marketdata/MarketTime.h"

#include <atomic>
#include <cstdint>

#include "platform/SystemTime.h"

namespace {

// Both halves in one atomic word, so that a reader never sees the time of one callback with the tick of another.
std::atomic<std::uint64_t> g_marketClock{0};
std::atomic<int> g_nCalendarOffset{0};

} // namespace

void SetMarketClock(DWORD dwServerTime, DWORD dwTickCount) {
    g_marketClock.store((static_cast<std::uint64_t>(dwServerTime) << 32) | dwTickCount);
}

DWORD GetMarketTime() {
    const std::uint64_t clock = g_marketClock.load();
    const auto base = static_cast<DWORD>(clock >> 32);
    const auto tick = static_cast<DWORD>(clock & 0xFFFFFFFFu);
    return base + static_cast<DWORD>(GetTickCount() - tick) / 1000;
}

void SetCalendarOffset(int nSeconds) {
    g_nCalendarOffset = nSeconds;
}

int GetCalendarOffset() {
    return g_nCalendarOffset;
}
