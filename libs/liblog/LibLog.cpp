/*
 * Formats a line on the caller's stack and passes it to the current hook, held in an atomic
 * pointer.
 */
#include "liblog/LibLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

void WriteToStderr(int level, const char* utf8Line) {
    std::fprintf(stderr, "[%d] %s\n", level, utf8Line);
}

std::atomic<LibLogHook> g_hook{&WriteToStderr};

} // namespace

void SetLibLogHook(LibLogHook hook) {
    g_hook.store(hook ? hook : &WriteToStderr);
}

void LibLog(int level, const char* format, ...) {
    char line[2048];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 2047 bytes and the terminator.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    g_hook.load()(level, line);
}
