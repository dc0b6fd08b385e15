#pragma once

// Clock, sleep, process and thread identity, and the debugger output channel.

#include <string>

#include "platform/Types.h"

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;     // 1..12
    WORD wDayOfWeek; // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

// The current local time (the system's time zone) and UTC time.
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTime(LPSYSTEMTIME lpSystemTime);

// Milliseconds since an arbitrary start (the monotonic clock); the 32-bit form wraps after 49.7 days.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// For tests: HoldTickCount(TRUE) stops the tick count where it stands, AdvanceTickCount moves a held count on,
// HoldTickCount(FALSE) lets it run again from the real clock. Code that compares tick counts (double clicks,
// time-outs) then sees exactly the time a test says, however fast the machine runs.
void HoldTickCount(BOOL bHold);
void AdvanceTickCount(DWORD dwMilliseconds);

void Sleep(DWORD dwMilliseconds);

DWORD GetCurrentProcessId();
// The kernel's id of the calling thread.
DWORD GetCurrentThreadId();

// Debugger output: written to standard error only while enabled, by the environment variable
// TESSERA_DEBUG_OUTPUT=1 at start or by SetDebugOutputEnabled; otherwise dropped.
void OutputDebugStringA(const char* lpOutputString);
void OutputDebugStringW(const char16_t* lpOutputString);
inline void OutputDebugString(const char16_t* lpOutputString) {
    OutputDebugStringW(lpOutputString);
}
inline void OutputDebugString(const char* lpOutputString) {
    OutputDebugStringA(lpOutputString);
}
void SetDebugOutputEnabled(bool bEnabled);
bool IsDebugOutputEnabled();
