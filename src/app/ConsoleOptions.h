#pragma once

// Console options of the terminal ("--d", "--v", "--help"). Returns 0 when start-up goes on,
// 1 when an option was handled (its text written to standard output) and the program is to end.
// argv holds the entries to examine; only the first two are looked at.
int ParseConsoleOptions(int argc, const char* const* argv);
