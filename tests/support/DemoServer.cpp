#include "DemoServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/reader.h>
#include <json/writer.h>

#include "server/DefaultPorts.h"
#include "support/ChildProcess.h"
#include "support/TempRoot.h"

namespace {

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

pid_t Spawn(const std::filesystem::path& binary, const std::vector<std::string>& args, const std::filesystem::path& cwd,
            const std::filesystem::path& out, const std::filesystem::path& err) {
    std::vector<std::string> all{binary.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        // The parent may have died between fork and prctl: then the signal never comes.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o >= 0)
            dup2(o, 1);
        if (e >= 0)
            dup2(e, 2);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid > 0)
        setpgid(pid, pid); // as the child does: whichever runs first, the group exists before anyone signals it
    return pid;
}

namespace {

// The lowest port the kernel hands out to bind(0) and to outgoing connections (Linux's default range when the
// setting cannot be read).
int LowestEphemeralPort() {
    std::ifstream in("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    return (in >> low) && low > 1024 ? low : 32768;
}

// A ports file naming a port for every listener the platform opens, each below the kernel's ephemeral range. Ports
// from that range (--ports auto) are handed again to any other process once freed: a server restarted on its first
// start's ports found one taken by another test's server in the moment between stop and restart. Below the range
// only another start that picks the same random port can take it, and a start that meets a taken port picks anew.
std::string WritePickedPorts(const std::filesystem::path& file, std::mt19937& random) {
    const int high = LowestEphemeralPort() - 1;
    const int low = std::max(1025, high - 12000);
    std::uniform_int_distribution<int> pick(low, high);
    Json::Value ports(Json::objectValue);
    std::set<int> taken;
    for (const DefaultPortEntry& entry : kDefaultPorts) {
        int port = pick(random);
        while (!taken.insert(port).second)
            port = pick(random);
        ports[std::string(entry.name)] = port;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << ports;
    return file.string();
}

} // namespace

std::filesystem::path MakeTempFolder(const std::string& prefix) {
    std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(templ.data()))
        return {};
    return templ;
}

std::filesystem::path DemoServer::ProgramDir() {
    return TESSERA_APP_DIR;
}

std::filesystem::path DemoServer::Binary() {
    return ProgramDir() / "tessera-server";
}

DemoServer::DemoServer() : DemoServer(Options{}) {}

DemoServer::DemoServer(Options options) : m_options(std::move(options)) {
    m_root = MakeTempFolder("tessera-server");
    m_dataDir = m_options.dataDir.empty() ? m_root / "data" : m_options.dataDir;
}

DemoServer::~DemoServer() {
    if (m_pid > 0)
        Stop();
    RemoveTestFolder(m_root);
}

bool DemoServer::Start(std::string* error) {
    const bool portsGiven =
        std::find(m_options.extraArgs.begin(), m_options.extraArgs.end(), "--ports") != m_options.extraArgs.end();
    if (portsGiven) {
        m_portsArg = "auto";
        return StartOnce(error, nullptr);
    }
    static thread_local std::mt19937 random(std::random_device{}());
    constexpr int kPortInUse = 1; // the platform's exit status when a port cannot be bound
    for (int attempt = 1;; ++attempt) {
        m_portsArg = WritePickedPorts(m_root / "first-ports.json", random);
        int status = 0;
        if (StartOnce(error, &status))
            return true;
        if (status != kPortInUse || attempt == 20) {
            m_portsArg = "auto";
            return false;
        }
        // The next start begins as the first did: a data folder of the fixture's own keeps nothing of the start
        // that met a taken port, whose log line ("Start failed: port … is in use or refused") a test reading the
        // platform's log would take for its own platform's.
        if (m_options.dataDir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_dataDir, ec);
        }
    }
}

bool DemoServer::StartOnce(std::string* error, int* exitStatus) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why + "\n" + StandardError();
        return false;
    };
    const std::filesystem::path portsFile = m_root / "ports.json";
    std::error_code ec;
    std::filesystem::remove(portsFile, ec);
    std::vector<std::string> args = {"--ports",
                                     m_portsArg,
                                     "--data",
                                     m_dataDir.string(),
                                     "--ports-file",
                                     portsFile.string(),
                                     "--test-hooks",
                                     "--seed",
                                     std::to_string(m_options.seed),
                                     "--log-level",
                                     "4"};
    if (m_options.virtualClock) {
        args.insert(args.end(), {"--clock", "virtual"});
        if (!m_options.start.empty())
            args.insert(args.end(), {"--start", m_options.start});
    }
    args.insert(args.end(), m_options.extraArgs.begin(), m_options.extraArgs.end());
    m_pid = Spawn(Binary(), args, m_options.workDir.empty() ? m_root : m_options.workDir, m_root / "server.out",
                  m_root / "server.err");
    if (m_pid <= 0)
        return fail("cannot start " + Binary().string());
    // Generous: a loaded machine or a sanitizer build can take many seconds to open the store and bind every port.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(portsFile)) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            const int exited = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (exitStatus)
                *exitStatus = exited;
            return fail("tessera-server ended before it was ready (status " + std::to_string(exited) + ")");
        }
        if (std::chrono::steady_clock::now() > end) {
            Kill();
            return fail("tessera-server wrote no ports file within 60 s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Json::Value root;
    Json::CharReaderBuilder b;
    std::string errors;
    std::istringstream in(ReadAll(portsFile));
    if (!Json::parseFromStream(b, in, &root, &errors) || !root.isObject())
        return fail("unreadable ports file: " + errors);
    m_ports.clear();
    for (const std::string& name : root.getMemberNames())
        m_ports[name] = root[name].asInt();
    return true;
}

int DemoServer::Port(const std::string& name) const {
    const auto it = m_ports.find(name);
    return it == m_ports.end() ? 0 : it->second;
}

Json::Value DemoServer::Hook(const std::string& name, const Json::Value& body) const {
    Json::Value reply(Json::objectValue);
    httplib::Client client("127.0.0.1", Port("hooks"));
    client.set_read_timeout(60, 0);
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    const auto res = client.Post(("/hooks/" + name).c_str(), Json::writeString(w, body), "application/json");
    if (!res) {
        reply["ok"] = false;
        reply["error"] = "no answer from the hooks port";
        return reply;
    }
    Json::CharReaderBuilder b;
    std::string errors;
    std::istringstream in(res->body);
    if (!Json::parseFromStream(b, in, &reply, &errors)) {
        reply = Json::Value(Json::objectValue);
        reply["ok"] = false;
        reply["error"] = "not JSON: " + res->body;
    }
    return reply;
}

bool DemoServer::FreezePrice(const std::string& symbol, double bid) const {
    Json::Value price;
    price["symbol"] = symbol;
    price["bid"] = bid;
    price["freeze"] = true;
    return Hook("price", price)["ok"].asBool();
}

int DemoServer::Stop() {
    if (m_pid <= 0)
        return 0;
    kill(m_pid, SIGTERM);
    int status = WaitForChild(m_pid, m_options.stopWaitMs);
    if (status == -2) {
        ADD_FAILURE() << "tessera-server still runs " << m_options.stopWaitMs << " ms after SIGTERM; killed\n"
                      << StandardError();
        kill(-m_pid, SIGKILL);
        WaitForChild(m_pid, 5000);
        status = -1;
    } else if (status != 0) {
        ADD_FAILURE() << "tessera-server ended with status " << status << "\n" << StandardError();
    }
    m_pid = -1;
    return status;
}

void DemoServer::Kill() {
    if (m_pid <= 0)
        return;
    kill(-m_pid, SIGKILL);
    WaitForChild(m_pid, 5000);
    m_pid = -1;
}

bool DemoServer::Restart(const std::string& start, std::string* error) {
    if (m_pid > 0) {
        if (error)
            *error = "tessera-server still runs";
        return false;
    }
    const std::filesystem::path samePorts = m_root / "first-ports.json";
    if (m_portsArg == "auto") {
        Json::Value ports(Json::objectValue);
        for (const auto& [name, port] : m_ports)
            ports[name] = port;
        std::ofstream(samePorts, std::ios::binary | std::ios::trunc) << ports;
        m_portsArg = samePorts.string();
    }
    if (!start.empty())
        m_options.start = start;
    // While the server was down, one of its ports may have been handed out for a moment as the local end of some
    // connection on the machine (its ports came from the system's free ones): such a port is free again once that
    // connection closes, so a start refused for a port in use is tried again for a while.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        std::string why;
        if (StartOnce(&why, nullptr))
            return true;
        if (why.find("on 127.0.0.1 is in use") == std::string::npos || std::chrono::steady_clock::now() > end) {
            std::fprintf(stderr, "tessera-server did not start again: %s\n", why.c_str());
            if (error)
                *error = why;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

std::string DemoServer::StandardError() const {
    return ReadAll(m_root / "server.err");
}

ServerRun RunServerToEnd(const std::filesystem::path& binary, const std::vector<std::string>& args,
                         const std::filesystem::path& cwd, int timeoutMs) {
    ServerRun run;
    const std::filesystem::path tmp = MakeTempFolder("tessera-run");
    const pid_t pid = Spawn(binary, args, cwd, tmp / "out", tmp / "err");
    run.status = WaitForChild(pid, timeoutMs);
    if (run.status == -2) {
        kill(-pid, SIGKILL);
        WaitForChild(pid, 5000);
        run.status = -1;
    }
    run.out = ReadAll(tmp / "out");
    run.err = ReadAll(tmp / "err");
    RemoveTestFolder(tmp);
    return run;
}

void WriteConfigCopies(const std::filesystem::path& programDir, const std::map<std::string, int>& ports) {
    const std::filesystem::path from = DemoServer::ProgramDir() / "config";
    const std::filesystem::path to = programDir / "config";
    // A folder linked to the shipped config (a benchmark's program folder) is unlinked first: the copies with the
    // test's ports must never land in the shipped files.
    std::error_code ec;
    if (std::filesystem::is_symlink(to, ec))
        std::filesystem::remove(to, ec);
    std::filesystem::create_directories(to);
    std::filesystem::copy(from, to,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // Shipped port -> chosen port.
    std::map<std::string, std::string> moved;
    for (const auto& [name, shipped] : kDefaultPorts) {
        const auto it = ports.find(std::string(name));
        if (it != ports.end())
            moved[std::to_string(shipped)] = std::to_string(it->second);
    }
    // Port keys ("port", "port1", ...) whose value is a shipped port, and addresses "127.0.0.1:<port>".
    const std::regex portKey(R"(^(\s*port\d*\s*=\s*)(\d+)(\s*)$)", std::regex::icase);
    const std::regex address(R"(127\.0\.0\.1:(\d+))");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(to)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".ini")
            continue;
        std::istringstream in(ReadAll(entry.path()));
        std::ostringstream out;
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (std::regex_match(line, m, portKey) && moved.count(m[2].str()))
                line = m[1].str() + moved[m[2].str()] + m[3].str();
            std::string rewritten;
            auto begin = line.cbegin();
            for (std::sregex_iterator it(line.cbegin(), line.cend(), address), end; it != end; ++it) {
                const std::string port = (*it)[1].str();
                rewritten.append(begin, (*it)[0].first);
                rewritten += "127.0.0.1:" + (moved.count(port) ? moved[port] : port);
                begin = (*it)[0].second;
            }
            rewritten.append(begin, line.cend());
            out << rewritten << "\n";
        }
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << out.str();
    }
}
