#include "platform/PlatformLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<PlatformLogSink> g_sink{nullptr};

void Emit(int level, const char* fmt, va_list args) {
    char line[2048];
    std::vsnprintf(line, sizeof line, fmt, args);
    if (PlatformLogSink sink = g_sink.load())
        sink(level, line);
    else
        std::fprintf(stderr, "[%d] %s\n", level, line);
}

} // namespace

PlatformLogSink SetPlatformLogSink(PlatformLogSink sink) { return g_sink.exchange(sink); }

void PlatformLog(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    Emit(1, fmt, args);
    va_end(args);
}

void PlatformLogAt(int level, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    Emit(level, fmt, args);
    va_end(args);
}
