#include "platform/PlatformLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<PlatformLogSink> g_sink{nullptr};
} // namespace

PlatformLogSink SetPlatformLogSink(PlatformLogSink sink) { return g_sink.exchange(sink); }

void PlatformLog(const char* fmt, ...) {
    char line[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    if (PlatformLogSink sink = g_sink.load())
        sink(line);
    else
        std::fprintf(stderr, "[platform] %s\n", line);
}
