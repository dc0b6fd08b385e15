#pragma once

// Runs the built program as a child process with a program folder, a home, desktop folders and a runtime folder of
// its own (support/SpawnedProgramFolder.h), so that its settings and daily log, its URL-scheme handler, autostart
// entry and instance lock never touch the built program folder or the real user's; collects its standard output and
// reads the lines it wrote to today's log.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/SpawnedProgramFolder.h"
#include "support/TempRoot.h"

extern char** environ;

namespace apptest {

inline const std::string kAppDir = TESSERA_APP_DIR;

// Private folders of one test; removed when it ends. Every program the test starts on one desktop runs from the same
// program folder, as a program installed once and started twice does.
class PrivateDesktop {
public:
    PrivateDesktop() {
        // A short name: the instance socket's path in the runtime folder must fit a socket address (108 bytes).
        std::string root = (TestTempRoot() / "tessera-app-XXXXXX").string();
        if (!mkdtemp(root.data()))
            return;
        m_root = root;
        for (const char* name : {"home", "data", "config", "system", "run"})
            std::filesystem::create_directories(m_root / name);
        ::chmod((m_root / "run").c_str(), 0700);
    }
    ~PrivateDesktop() {
        std::error_code ec;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ec);
    }
    PrivateDesktop(const PrivateDesktop&) = delete;
    PrivateDesktop& operator=(const PrivateDesktop&) = delete;

    std::map<std::string, std::string> Env() const {
        return {{"HOME", (m_root / "home").string()},
                {"XDG_DATA_HOME", (m_root / "data").string()},
                {"XDG_CONFIG_HOME", (m_root / "config").string()},
                {"XDG_CONFIG_DIRS", (m_root / "system").string()},
                {"XDG_RUNTIME_DIR", (m_root / "run").string()},
                {"QT_QPA_PLATFORM", "offscreen"}};
    }
    std::filesystem::path RuntimeDir() const { return m_root / "run"; }
    const SpawnedProgramFolder& Program() const { return m_program; }

private:
    std::filesystem::path m_root;
    SpawnedProgramFolder m_program;
};

struct Child {
    pid_t pid = 0;
    int outFd = -1;
    std::filesystem::path programFolder;
};

// Starts the program of the desktop's program folder with the desktop's environment; overrides replace or add
// variables (an empty value leaves the variable out). With withStderr, the child's standard error joins its standard
// output in what Finish reads.
inline Child Start(const PrivateDesktop& desktop, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& overrides = {}, bool withStderr = false) {
    Child child;
    child.programFolder = desktop.Program().Folder();
    int fds[2];
    if (pipe(fds) != 0)
        return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (withStderr)
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    std::map<std::string, std::string> own = desktop.Env();
    for (const auto& [name, value] : overrides)
        own[name] = value;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (!own.count(name))
            env.push_back(entry);
    }
    for (const auto& [name, value] : own)
        if (!value.empty())
            env.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string program = desktop.Program().Executable().string();
    std::vector<std::string> argStore = args;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        child.pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    child.outFd = fds[0];
    return child;
}

// The lines of today's log in folder written by process pid, whole.
inline std::vector<std::string> LogLinesIn(const std::filesystem::path& programFolder, pid_t pid) {
    std::ostringstream hex;
    hex << std::hex << pid;
    const std::string marker = "] [0x" + hex.str() + ":";
    std::vector<std::string> lines;
    std::ifstream in(SpawnedProgramFolder::TodaysLogFile(programFolder));
    for (std::string line; std::getline(in, line);)
        if (line.find(marker) != std::string::npos)
            lines.push_back(line);
    return lines;
}

inline std::vector<std::string> LogLinesOf(const Child& child) {
    return LogLinesIn(child.programFolder, child.pid);
}

// Reads the child's output to its end and waits for it; the exit code, or -1 when it did not exit normally
// (-100 - signal when a signal ended it). The child must have written nothing to the built program folder's log.
inline int Finish(Child& child, std::string* out = nullptr) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(child.outFd, buffer, sizeof(buffer))) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(child.outFd);
    int status = 0;
    int code = -1;
    if (waitpid(child.pid, &status, 0) == child.pid) {
        if (WIFEXITED(status))
            code = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            code = -100 - WTERMSIG(status);
    }
    if (out)
        *out = text;
    EXPECT_TRUE(LogLinesIn(kAppDir, child.pid).empty()) << "the program logged into the built program folder";
    return code;
}

// The messages (text after the prefix) that the child wrote to today's log.
inline std::vector<std::string> LogMessagesOf(const Child& child) {
    std::vector<std::string> messages;
    for (const std::string& line : LogLinesOf(child)) {
        // "[level] [0xpid:0xtid] [yyyy-mm-dd hh:mm:ss mmm] message"
        const std::size_t stamp = line.find("] [", line.find("] [0x") + 5);
        const std::size_t end = stamp == std::string::npos ? stamp : line.find("] ", stamp + 3);
        messages.push_back(end == std::string::npos ? line : line.substr(end + 2));
    }
    return messages;
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l == text)
            return true;
    return false;
}

// Waits until the child has logged the text (or the time-out passes).
inline bool WaitForLog(const Child& child, const std::string& text,
                       std::chrono::seconds timeout = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (Contains(LogMessagesOf(child), text))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace apptest
