#pragma once

// Log lines of the wire layer (a malformed frame, a dropped connection). The wire is shared by the terminal's
// libraries and by tessera-server, which log to different places, so it only offers a sink: each side sets it
// once at start-up. Until then lines go to stderr. Any thread.
//
// Levels follow the program's log: 1 (always written) to 5 (most detailed).

namespace wire {

// Receives one finished line (UTF-8, no line end) and its level.
using LogSink = void (*)(int level, const char* line);

// Sets the sink (null: back to stderr). Returns the previous one.
LogSink SetLogSink(LogSink sink);

// A sink that is also told the line's kind: the format it was made from, the same for every line of one kind
// whatever values the line holds (a peer's port, a version). When set, it is used instead of the plain sink.
using KindLogSink = void (*)(int level, const char* kind, const char* line);
KindLogSink SetKindLogSink(KindLogSink sink);

// Formats a line with printf rules and hands it to the sink.
void Log(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

} // namespace wire
