#pragma once

// One log hook shared by every library under libs/. The libraries sit below the program, so they cannot
// call its log writer; the program installs a hook at start-up that forwards each line to it. Until a
// hook is installed (and in tests that install none) lines go to standard error.
//
// Levels are those of the program's log: 1 (always written during start-up) to 5 (most detailed).

// Receives one finished line (UTF-8, no line end). May be called from any thread.
typedef void (*LibLogHook)(int level, const char* utf8Line);

// Installs the hook; a null hook restores the standard-error writer. Safe from any thread.
void SetLibLogHook(LibLogHook hook);

// Formats one line printf-style (narrow, UTF-8) and hands it to the hook. Never throws.
void LibLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
