#pragma once

// The memory another process of the test's own holds, as the kernel counts it (/proc/<pid>/status).

#include <sys/types.h>

#include <fstream>
#include <string>

// A line of the process's status in KiB: "VmRSS" (resident now) or "VmHWM" (resident at its peak); -1 when unread.
inline long ProcessMemoryKb(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    return -1;
}

// Starts the process's peak (VmHWM) again from what it holds now; false when the kernel refused.
inline bool ResetPeakMemory(pid_t pid) {
    std::ofstream clear("/proc/" + std::to_string(pid) + "/clear_refs");
    clear << "5";
    clear.close();
    return !clear.fail();
}
