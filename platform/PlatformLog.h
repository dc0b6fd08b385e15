#pragma once

// The platform layer's own log lines (a refused shell open, a missing resource number, a machine without
// an audio device). The program's log writer sits above the platform, so the platform only offers a sink:
// the program sets it at start-up to forward the lines into its daily log; until then they go to stderr.
// Any thread.

// Receives one finished line (UTF-8, no line end).
typedef void (*PlatformLogSink)(const char* line);

// Sets the sink (null: back to stderr). Returns the previous one.
PlatformLogSink SetPlatformLogSink(PlatformLogSink sink);

// Formats a line with printf rules and hands it to the sink.
void PlatformLog(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
