/*
 * Implements the Windows-style clock, tick, sleep, id and debug-output calls on Linux clocks and
 * system calls. Both calendar functions read the real-time clock through FillTime and differ only
 * in time zone. Tick counts come from the monotonic clock unless a caller holds them, when a
 * shared atomic value answers instead. Debug text goes to standard error only while a shared flag
 * is on.
 */
#include "platform/SystemTime.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/Encoding.h"

namespace {

void FillFromTm(LPSYSTEMTIME st, const std::tm& tm, long nanoseconds) {
    st->wYear = static_cast<WORD>(tm.tm_year + 1900);
    st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st->wDay = static_cast<WORD>(tm.tm_mday);
    st->wHour = static_cast<WORD>(tm.tm_hour);
    st->wMinute = static_cast<WORD>(tm.tm_min);
    st->wSecond = static_cast<WORD>(tm.tm_sec > 59 ? 59 : tm.tm_sec); // a leap second shows as :59
    st->wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}

void FillTime(LPSYSTEMTIME st, bool local) {
    if (!st)
        return;
    // One clock reading supplies both seconds and nanoseconds, so the milliseconds belong to the
    // same second as the other fields.
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    if (local)
        localtime_r(&ts.tv_sec, &tm);
    else
        gmtime_r(&ts.tv_sec, &tm);
    FillFromTm(st, tm, ts.tv_nsec);
}

std::atomic<bool>& DebugOutputFlag() {
    // The environment is read once, at the first call; after that only SetDebugOutputEnabled
    // changes the flag.
    static std::atomic<bool> flag{[] {
        const char* v = std::getenv("TESSERA_DEBUG_OUTPUT");
        return v && std::strcmp(v, "1") == 0;
    }()};
    return flag;
}

std::atomic<bool> g_bTickHeld{false};
std::atomic<ULONGLONG> g_heldTick{0}; // the count while held

ULONGLONG MonotonicMilliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000ULL + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000ULL;
}

} // namespace

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    FillTime(lpSystemTime, true);
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
    FillTime(lpSystemTime, false);
}

ULONGLONG GetTickCount64() {
    return g_bTickHeld.load() ? g_heldTick.load() : MonotonicMilliseconds();
}

void HoldTickCount(BOOL bHold) {
    // A repeated hold keeps the count already held, advances included. The count is stored before
    // the flag, so a thread that sees the new flag finds the new count too.
    if (bHold && !g_bTickHeld.load())
        g_heldTick.store(MonotonicMilliseconds());
    g_bTickHeld.store(bHold != FALSE);
}

void AdvanceTickCount(DWORD dwMilliseconds) {
    // While the clock runs this has no visible effect, because the next hold overwrites the count.
    g_heldTick.fetch_add(dwMilliseconds);
}

DWORD GetTickCount() {
    return static_cast<DWORD>(GetTickCount64());
}

void Sleep(DWORD dwMilliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(::getpid());
}

DWORD GetCurrentThreadId() {
    return static_cast<DWORD>(::syscall(SYS_gettid));
}

void SetDebugOutputEnabled(bool bEnabled) {
    DebugOutputFlag().store(bEnabled);
}

bool IsDebugOutputEnabled() {
    return DebugOutputFlag().load();
}

void OutputDebugStringA(const char* lpOutputString) {
    if (!lpOutputString || !IsDebugOutputEnabled())
        return;
    std::fputs(lpOutputString, stderr);
    std::fflush(stderr);
}

void OutputDebugStringW(const char16_t* lpOutputString) {
    if (!lpOutputString || !IsDebugOutputEnabled())
        return;
    std::string text = Utf16ToUtf8(lpOutputString);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}
