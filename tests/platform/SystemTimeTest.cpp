/*
 * Checks the time, sleep, id and debug-output calls against the C library and the kernel's own
 * answers. Values that keep moving are tested by ranges and differences, fixed ones exactly. The
 * debug-output switch is shared by the process, so its test saves and restores it.
 */
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>
#include <thread>

#include <gtest/gtest.h>

#include "platform/SystemTime.h"

TEST(SystemTime, LocalAndUniversalTime) {
    SYSTEMTIME local{}, utc{};
    const std::time_t before = std::time(nullptr);
    GetLocalTime(&local);
    GetSystemTime(&utc);
    std::tm tm{};
    localtime_r(&before, &tm);
    // tm_year counts from 1900, so 2024 is held as 124.
    EXPECT_EQ(local.wYear, tm.tm_year + 1900);
    EXPECT_GE(local.wMonth, 1);
    EXPECT_LE(local.wMonth, 12);
    EXPECT_LE(local.wDayOfWeek, 6);
    EXPECT_LT(local.wMilliseconds, 1000);
    EXPECT_LE(utc.wSecond, 59);
    GetLocalTime(nullptr); // harmless
}

TEST(SystemTime, TickCountsAndSleep) {
    const ULONGLONG t0 = GetTickCount64();
    const DWORD d0 = GetTickCount();
    Sleep(20);
    const ULONGLONG t1 = GetTickCount64();
    EXPECT_GE(t1 - t0, 20u);
    // The cast keeps the difference modulo 2^32: across a wrap from 0xFFFFFFF8 to 0x0000000C it is
    // still 20.
    EXPECT_GE(static_cast<DWORD>(GetTickCount() - d0), 20u);
    // The 32-bit count is the low half of the 64-bit one.
    EXPECT_LE(static_cast<DWORD>(GetTickCount() - static_cast<DWORD>(GetTickCount64())), 1u);
}

TEST(SystemTime, ProcessAndKernelThreadIds) {
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    // Linux gives a process's first thread the process id as its thread id, so this holds only
    // when the tests run there.
    EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(getpid())); // the main thread
    DWORD other = 0;
    // join() comes before the checks, so the thread's write to other is finished when it is read.
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, GetCurrentThreadId());
}

TEST(SystemTime, DebugOutputOnlyWhenSwitchedOn) {
    const bool was = IsDebugOutputEnabled();
    SetDebugOutputEnabled(false);
    ::testing::internal::CaptureStderr();
    OutputDebugString(u"hidden\n");
    OutputDebugString("hidden too\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    SetDebugOutputEnabled(true);
    ::testing::internal::CaptureStderr();
    OutputDebugString(u"宽 wide\n");
    OutputDebugStringA("narrow\n");
    // A null text adds nothing, so the captured output ends with the narrow line.
    OutputDebugStringW(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "宽 wide\nnarrow\n");
    SetDebugOutputEnabled(was);
}
