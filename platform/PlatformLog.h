#pragma once

// Log lines of the layers below the program: the platform (a refused shell open, a missing resource number, a
// machine without an audio device) and the libraries under libs/ (a damaged database, a text table line
// skipped). The program's log writer sits above both, so they only offer a sink: the program sets it at
// start-up to forward the lines into its daily log; until then they go to stderr, or, once the program has
// asked for it, wait for the sink. Any thread.
//
// Levels are those of the program's log: 1 (always written during start-up) to 5 (most detailed).

// Receives one finished line (UTF-8, no line end) and its level.
typedef void (*PlatformLogSink)(int level, const char* line);

// Sets the sink (null: back to stderr, or to waiting). A sink set receives the lines waiting for it first.
// Returns the previous one.
PlatformLogSink SetPlatformLogSink(PlatformLogSink sink);

// From now on, lines written while no sink is set wait (up to 256) for the next sink instead of going to
// stderr; lines still waiting when the process ends go to stderr. The program calls it at its start, so the
// lines of its first moments reach its daily log.
void HoldPlatformLogUntilSink();

// Formats a line with printf rules and hands it to the sink at level 1.
void PlatformLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The same at a given level.
void PlatformLogAt(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
