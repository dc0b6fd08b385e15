/*
 * Formats each log line once and hands it to a single destination: the kind sink, else the plain
 * sink, else stderr. The sinks are atomic, so they can be swapped while other threads log.
 */
#include "wire/WireLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace wire {

namespace {
std::atomic<LogSink> g_sink{nullptr};
std::atomic<KindLogSink> g_kindSink{nullptr};
} // namespace

LogSink SetLogSink(LogSink sink) {
    return g_sink.exchange(sink);
}

KindLogSink SetKindLogSink(KindLogSink sink) {
    return g_kindSink.exchange(sink);
}

void Log(int level, const char* fmt, ...) {
    char line[1024];
    va_list args;
    va_start(args, fmt);
    // Longer lines are cut to 1023 bytes plus the terminator.
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    if (KindLogSink sink = g_kindSink.load())
        sink(level, fmt, line);
    else if (LogSink sink = g_sink.load())
        sink(level, line);
    else
        std::fprintf(stderr, "[%d] %s\n", level, line);
}

} // namespace wire
