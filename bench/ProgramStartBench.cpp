// The terminal's start to the login window: the built program started afresh, from its start to the first paint of
// its login window (its log line "login window: first paint"), on an X server of its own (Xvfb; the offscreen
// desktop when there is none) with private home, desktop and runtime folders. Reported: the wall time and the CPU
// time the process had used by then (all threads). Budget: the login window in under 0.5 s.
// Run it with the machine as loaded as the figure is wanted for; TESSERA_START_APP_DIR names another program folder
// to time (an earlier build's, for a before-and-after).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kAppDir = std::getenv("TESSERA_START_APP_DIR") ? std::getenv("TESSERA_START_APP_DIR") : TESSERA_APP_DIR;

pid_t Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!overrides.count(entry.substr(0, entry.find('='))))
            env.push_back(entry);
    }
    for (const auto& [name, value] : overrides)
        env.push_back(name + "=" + value);
    std::vector<char*> envp, argv;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStore = args;
    for (std::string& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void End(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

// An X server of the benchmark's own, on a display it chooses (-displayfd); none when Xvfb is missing.
class OwnDisplay {
public:
    OwnDisplay() {
        int fds[2];
        if (access("/usr/bin/Xvfb", X_OK) != 0 || pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", fd, "-screen", "0", "1920x1080x24", "-nolisten",
                                         "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        char number[16] = {};
        const ssize_t n = m_pid ? read(fds[0], number, sizeof number - 1) : 0;
        close(fds[0]);
        if (n > 0)
            m_name = ":" + std::string(number, static_cast<std::size_t>(n - (number[n - 1] == '\n')));
    }
    ~OwnDisplay() { End(m_pid); }
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = 0;
    std::string m_name;
};

std::string TodaysLogFile() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return kAppDir + "/log/" + std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
           std::to_string(local.tm_mday) + ".txt";
}

bool Painted(pid_t pid) {
    std::ostringstream marker;
    marker << "] [0x" << std::hex << pid << ":";
    std::ifstream in(TodaysLogFile());
    for (std::string line; std::getline(in, line);)
        if (line.find(marker.str()) != std::string::npos && line.find("login window: first paint") != std::string::npos)
            return true;
    return false;
}

// User and system time of the process, all threads, in ms.
double CpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::stod(field);
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void BM_StartToTheLoginWindowsFirstPaint(benchmark::State& state) {
    OwnDisplay display;
    const fs::path root = fs::temp_directory_path() / ("tessera-start-bench-" + std::to_string(getpid()));
    fs::remove_all(root);
    for (const char* name : {"home", "data", "config", "run"})
        fs::create_directories(root / name);
    fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
    std::map<std::string, std::string> env = {{"HOME", (root / "home").string()},
                                              {"XDG_DATA_HOME", (root / "data").string()},
                                              {"XDG_CONFIG_HOME", (root / "config").string()},
                                              {"XDG_RUNTIME_DIR", (root / "run").string()}};
    if (display.Name().empty())
        env["QT_QPA_PLATFORM"] = "offscreen";
    else {
        env["DISPLAY"] = display.Name();
        env["QT_QPA_PLATFORM"] = "xcb";
    }
    double cpuTotal = 0;
    for (auto _ : state) { // one start an iteration; the repetitions give the median
        const auto start = Clock::now();
        const pid_t pid = Spawn({kAppDir + "/tessera"}, env);
        if (pid <= 0) {
            state.SkipWithError("the program did not start");
            break;
        }
        bool painted = false;
        double cpu = 0;
        while (!painted && Clock::now() - start < std::chrono::seconds(30)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if ((painted = Painted(pid)))
                cpu = CpuMs(pid);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        End(pid);
        if (!painted) {
            state.SkipWithError("the login window was not painted within 30 s");
            break;
        }
        state.SetIterationTime(seconds);
        cpuTotal += cpu;
    }
    if (state.iterations() > 0)
        state.counters["cpu_ms"] = cpuTotal / static_cast<double>(state.iterations());
    fs::remove_all(root);
}
BENCHMARK(BM_StartToTheLoginWindowsFirstPaint)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
