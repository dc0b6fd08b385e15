#pragma once

// A tessera-server of the test's own: started with --data <temporary folder> --test-hooks, (by default) a virtual
// clock and free ports that it picks below the kernel's ephemeral range, so tests in parallel never share a port, a
// folder or a price, and a restart finds its ports still free. Start waits for the ports
// file; Hook calls a test hook; Stop sends SIGTERM and fails the test on a non-zero exit or a process still there
// after the stop's wait (Options::stopWaitMs). The destructor stops a server still running and removes the temporary
// folder.
// The server's life is tied to the thread that started it (start servers from the test's own thread): it leads a
// process group of its own and is killed when the test program ends, however it ends.
//
// WriteConfigCopies writes a program folder's config/ from the shipped files with the ports of a running server, for
// end-to-end tests that start a terminal against it.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <json/value.h>

class DemoServer {
public:
    struct Options {
        std::uint64_t seed = 1;
        bool virtualClock = true;
        std::string start = "2026-03-02T08:00:00Z"; // a Monday morning in winter time, inside every session
        std::filesystem::path dataDir;              // empty: a fresh temporary folder
        std::filesystem::path workDir;              // the process's working folder; empty: the temporary folder
        std::vector<std::string> extraArgs;
        // How long Stop waits after SIGTERM before it fails the test and kills the server. The server stops within
        // 2 s on a quiet machine; tests running in parallel on a loaded one stretch that several times over, and
        // only a stop far past it is a server that hangs.
        int stopWaitMs = 10000;
    };

    DemoServer();
    explicit DemoServer(Options options);
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // Starts the process on ports of its own (picked anew at each start, unless the options give --ports) and waits
    // (at most 60 s) for its ports file; false with the reason (and the server's standard error) otherwise.
    bool Start(std::string* error = nullptr);
    bool Running() const { return m_pid > 0; }
    // The server's process id (-1 when it does not run).
    pid_t Pid() const { return m_pid; }

    // A port of the ports file (market_demo, market_real, hooks, ...); 0 when it names none.
    int Port(const std::string& name) const;
    const std::map<std::string, int>& Ports() const { return m_ports; }
    const std::filesystem::path& DataDir() const { return m_dataDir; }

    // Calls POST /hooks/<name> with body; the parsed answer ({"ok":false,...} also when the call fails).
    Json::Value Hook(const std::string& name, const Json::Value& body = Json::Value(Json::objectValue)) const;
    // Holds the symbol's price at bid through the price hook (the simulated path stops); false when refused.
    bool FreezePrice(const std::string& symbol, double bid) const;

    // SIGTERM, then waits up to Options::stopWaitMs. Adds a test failure on a non-zero exit or a process that had to
    // be killed. Returns the exit status (-1 when killed).
    int Stop();
    // SIGKILL to the server's process group without any check (to leave a database as a crash leaves it).
    void Kill();
    // After a Stop or Kill: the server again on the same data folder and the same ports, its virtual clock from
    // start (a UTC time or seconds, as --start takes it; empty: the first start's). Waits as Start does.
    bool Restart(const std::string& start, std::string* error = nullptr);

    std::string StandardError() const;

    // The built server and the program folder it lives in.
    static std::filesystem::path Binary();
    static std::filesystem::path ProgramDir();

private:
    // One start with m_portsArg; exitStatus gets the server's exit status when it ended before it was ready.
    bool StartOnce(std::string* error, int* exitStatus);

    Options m_options;
    std::filesystem::path m_root;    // temporary folder owned by this object
    std::filesystem::path m_dataDir;
    std::map<std::string, int> m_ports;
    // --ports: the ports file the last start picked (kept for every restart), or "auto" where the test passes its own
    // --ports or before the first start.
    std::string m_portsArg = "auto";
    pid_t m_pid = -1;
};

// Runs tessera-server with args in the working folder cwd to its end (at most timeoutMs); fills the exit status
// (-1 when it had to be killed) and its standard output and error. The bound is Start's: a start that fills a fresh
// store takes about 11 s under AddressSanitizer on a loaded machine before it reaches the check that ends it.
struct ServerRun {
    int status = -1;
    std::string out, err;
};
ServerRun RunServerToEnd(const std::filesystem::path& binary, const std::vector<std::string>& args,
                         const std::filesystem::path& cwd, int timeoutMs = 60000);

// Writes programDir/config as the shipped config folder with every server address moved to the given ports (names
// as in the ports file: market_demo, market_real, trade_demo, trade_real, message_demo, message_real, web; a name
// not given keeps its shipped port).
void WriteConfigCopies(const std::filesystem::path& programDir, const std::map<std::string, int>& ports);

// fork + exec with stdout and stderr to files; the child changes to cwd first. The child leads a process group of
// its own (a signal to the group reaches whatever it starts) and is killed when the thread that started it ends:
// a test program that dies or is killed by its time-out leaves no server behind.
pid_t Spawn(const std::filesystem::path& binary, const std::vector<std::string>& args, const std::filesystem::path& cwd,
            const std::filesystem::path& out, const std::filesystem::path& err);

// A fresh temporary folder (mkdtemp under the system's temporary folder).
std::filesystem::path MakeTempFolder(const std::string& prefix);
