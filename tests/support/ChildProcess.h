#pragma once

// Waiting for a child process the test started.

#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

// Waits for the child at most timeoutMs: its exit status, -2 on time-out, -1 when a signal ended it.
inline int WaitForChild(pid_t pid, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0)
            return -1;
        if (std::chrono::steady_clock::now() > end)
            return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
