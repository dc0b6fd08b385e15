#include "platform/PlatformLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// While held, lines written with no sink set wait here (the program's log opens a little after the platform
// starts) and the next sink receives them. Those still waiting when the process ends go to stderr.
constexpr std::size_t kMaxPendingLines = 256;

struct PendingLines {
    std::mutex lock; // guards lines and the null case of the sink
    std::vector<std::pair<int, std::string>> lines;
    std::size_t dropped = 0;
};

PendingLines& Pending() {
    static PendingLines* pending = [] {
        std::atexit([] {
            PendingLines& p = Pending();
            std::lock_guard<std::mutex> guard(p.lock);
            for (const auto& [level, line] : p.lines)
                std::fprintf(stderr, "[%d] %s\n", level, line.c_str());
            if (p.dropped > 0)
                std::fprintf(stderr, "[1] %zu more platform log lines dropped\n", p.dropped);
            p.lines.clear();
        });
        return new PendingLines; // lives to the end of the process, past every static destructor
    }();
    return *pending;
}

std::atomic<PlatformLogSink> g_sink{nullptr};
std::atomic<bool> g_hold{false};

void Emit(int level, const char* fmt, va_list args) {
    char line[2048];
    std::vsnprintf(line, sizeof line, fmt, args);
    PlatformLogSink sink = g_sink.load();
    if (!sink && !g_hold.load()) {
        std::fprintf(stderr, "[%d] %s\n", level, line);
        return;
    }
    if (!sink) {
        PendingLines& p = Pending();
        std::lock_guard<std::mutex> guard(p.lock);
        sink = g_sink.load(); // a sink set meanwhile has already taken the waiting lines
        if (!sink) {
            if (p.lines.size() < kMaxPendingLines)
                p.lines.emplace_back(level, line);
            else
                ++p.dropped;
            return;
        }
    }
    sink(level, line);
}

} // namespace

void HoldPlatformLogUntilSink() {
    Pending();
    g_hold.store(true);
}

PlatformLogSink SetPlatformLogSink(PlatformLogSink sink) {
    std::vector<std::pair<int, std::string>> waiting;
    PlatformLogSink previous;
    {
        PendingLines& p = Pending();
        std::lock_guard<std::mutex> guard(p.lock);
        previous = g_sink.exchange(sink);
        if (sink)
            waiting.swap(p.lines);
    }
    for (const auto& [level, line] : waiting)
        sink(level, line.c_str());
    return previous;
}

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
