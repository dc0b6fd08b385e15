#pragma once

// The crash reporter. Once installed, a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes a report
// with a backtrace into the program folder's log/ ("crash-<pid>-<seconds since 1970>.txt") and the process then
// ends by the same signal, so the parent, the shell or a core dump sees the real cause.
//
// Texts handed in are "ANSI" (code page 936), as the start-up passes them; the report is UTF-8.

// Options of SetReportOptions.
enum : int {
    CRASH_OPTION_TITLE = 2,     // text: the report's first line
    CRASH_OPTION_BACKTRACE = 6, // integer: 1 (default) writes the backtrace, 0 leaves it out
    CRASH_OPTION_PRODUCT = 9,   // text: the product name written in the report
};

// Installs the handlers. nFlags is 0 (no flags are defined); pszAddress is the address reports are meant for
// and pszSubject their subject, both written into the report's header. Creates log/ when it is missing.
// Returns 1; installing again only updates the texts.
int Install(int nFlags, const char* pszAddress, const char* pszSubject);

// Sets a text option (CRASH_OPTION_TITLE, CRASH_OPTION_PRODUCT). Returns 0 for an unknown option.
int SetReportOptions(int nOption, const char* pszValue);
// Sets an integer option (CRASH_OPTION_BACKTRACE). Returns 0 for an unknown option.
int SetReportOptions(int nOption, int nValue);
