#pragma once

// Console options of the terminal ("--d", "--v", "--help"). Returns 0 when start-up goes on (no argument,
// "--d", or a URL-scheme start "qdzep4:..."), 1 when an option was handled (its text written to standard
// output: the usage, the version block, or the wrong-parameter line) and the program is to end.
// argc is the process's argument count; argv holds the entries to examine (start-up passes an empty text
// and the command line after the program name); only the first two are looked at.
int ParseConsoleOptions(int argc, const char* const* argv);

// The build's date and time texts that "--v" prints ("Apr 10 2024", "09:05:07"); the program sets them
// before the options are parsed.
void SetBuildDateText(const char* pszDate, const char* pszTime);

// Overwrites with '*', in the process's own command line, what a URL-scheme start's link holds secret: the values of
// "pwd=" and "token=", or the whole ciphertext of an encrypted link. Every local user's process list shows that line;
// the program reads a copy made before.
void HideUrlSchemeSecrets(int argc, char** argv);
