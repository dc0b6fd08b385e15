#pragma once

#include <string>
#include <vector>

#include "platform/PlatformLog.h"

// Collects the log lines of the platform and the libraries while it lives, then puts the previous sink back.
// One capture at a time (tests of one executable run one after another).
class LogCapture {
public:
    LogCapture() {
        Current() = this;
        m_previous = SetPlatformLogSink(&Collect);
    }
    ~LogCapture() {
        SetPlatformLogSink(m_previous);
        Current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;

private:
    static LogCapture*& Current() {
        static LogCapture* current = nullptr;
        return current;
    }
    static void Collect(int, const char* line) {
        if (LogCapture* capture = Current())
            capture->lines.push_back(line);
    }
    PlatformLogSink m_previous = nullptr;
};
