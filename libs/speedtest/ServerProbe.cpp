/*
 * Measures servers by timing non-blocking TCP connects, then ranks them. ProbeServers resolves
 * each host once, runs the rounds one after another and turns the tallies into results. Addresses,
 * tallies and servers share one index, so an unresolved server keeps its slot as a null address.
 * The cancel flag is read between rounds and between short waits inside a round.
 */
#include "speedtest/ServerProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include "platform/Encoding.h"

namespace speedtest_detail {

namespace {

using Clock = std::chrono::steady_clock;

// Checks the cancel flag this often while a round waits.
constexpr int kPollSliceMs = 50;

struct Tally {
    double totalMs = 0;
    DWORD connected = 0;
    DWORD sent = 0;
};

// One connect in flight. RunRound owns the socket and closes it whatever the outcome; server is
// the index into the tallies.
struct Attempt {
    int fd = -1;
    std::size_t server = 0;
    Clock::time_point start;
};

// Starts a non-blocking connect; returns the socket, or -1 when it failed at once. *done is set when the connect
// completed at once (loopback may do that).
int StartConnect(const addrinfo* addr, bool* done) {
    *done = false;
    // Non-blocking, so that connect returns at once and all servers of a round are timed side by
    // side.
    int fd = socket(addr->ai_family, addr->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, addr->ai_protocol);
    if (fd < 0)
        return -1;
    if (connect(fd, addr->ai_addr, addr->ai_addrlen) == 0) {
        *done = true;
        return fd;
    }
    if (errno == EINPROGRESS)
        return fd;
    close(fd);
    return -1;
}

double ElapsedMs(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One round: a connect to every resolved server at once, waited for up to the time-out.
void RunRound(const std::vector<addrinfo*>& addrs, const ProbeSettings& settings, const std::atomic<bool>& cancel,
              std::vector<Tally>& tallies) {
    std::vector<Attempt> pending;
    for (std::size_t i = 0; i < addrs.size(); ++i) {
        // Counted before the address check, so an unresolved server is charged a lost probe each
        // round: three rounds give 3 sent and 3 lost.
        ++tallies[i].sent;
        if (!addrs[i])
            continue;
        bool done = false;
        Attempt a;
        a.server = i;
        a.start = Clock::now();
        a.fd = StartConnect(addrs[i], &done);
        if (a.fd < 0)
            continue;
        if (done) {
            tallies[i].totalMs += ElapsedMs(a.start);
            ++tallies[i].connected;
            close(a.fd);
            continue;
        }
        pending.push_back(a);
    }
    // One deadline for the whole round, set once every connect has been started.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(settings.nTimeoutMs);
    while (!pending.empty() && !cancel.load() && Clock::now() < deadline) {
        std::vector<pollfd> fds;
        for (const Attempt& a : pending)
            fds.push_back(pollfd{a.fd, POLLOUT, 0});
        // May be negative when the deadline passes just now; the clamp below turns that into 0,
        // because poll takes a negative time-out as waiting for ever. With 2000 ms left it waits
        // 50, with 20 left it waits 20.
        int left =
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        int n = poll(fds.data(), fds.size(), std::clamp(left, 0, kPollSliceMs));
        // A signal only interrupts the wait: the sockets stay pending and the loop goes on.
        if (n < 0 && errno != EINTR)
            break;
        std::vector<Attempt> still;
        for (std::size_t k = 0; k < pending.size(); ++k) {
            const Attempt& a = pending[k];
            // fds was built from pending in the same order, so index k means the same attempt in
            // both.
            if (fds[k].revents == 0) {
                still.push_back(a);
                continue;
            }
            // An event only says that the connect has ended. SO_ERROR tells how: 0 means
            // connected, anything else (a refusal, say) leaves the probe counted as lost.
            int error = 0;
            socklen_t len = sizeof(error);
            if (getsockopt(a.fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0) {
                tallies[a.server].totalMs += ElapsedMs(a.start);
                ++tallies[a.server].connected;
            }
            close(a.fd);
        }
        pending.swap(still);
    }
    // Left over after the time-out or a cancel: closed without being counted as connected, hence
    // lost.
    for (const Attempt& a : pending)
        close(a.fd);
}

} // namespace

SpeedTestResultList ProbeServers(const std::vector<ServerEndpoint>& servers, const ProbeSettings& settings,
                                 const std::atomic<bool>& cancel) {
    // Resolve once; a host that does not resolve loses every probe.
    std::vector<addrinfo*> addrs(servers.size(), nullptr);
    for (std::size_t i = 0; i < servers.size(); ++i) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        std::string host = CStringToUtf8(servers[i].strHost);
        std::string port = std::to_string(servers[i].nPort);
        if (host.empty() || servers[i].nPort == 0 || getaddrinfo(host.c_str(), port.c_str(), &hints, &addrs[i]) != 0)
            addrs[i] = nullptr;
    }
    std::vector<Tally> tallies(servers.size());
    for (int round = 0; round < settings.nProbes && !cancel.load(); ++round)
        RunRound(addrs, settings, cancel, tallies);
    // Freed only after the last round, since every round connects through these addresses.
    for (addrinfo* a : addrs) {
        if (a)
            freeaddrinfo(a);
    }

    std::vector<SpeedTestResult> results;
    for (std::size_t i = 0; i < servers.size(); ++i) {
        SpeedTestResult r;
        r.strHost = servers[i].strHost;
        r.nPort = servers[i].nPort;
        r.nSent = tallies[i].sent;
        r.nLost = tallies[i].sent - tallies[i].connected;
        r.nSource = tallies[i].connected > 0 ? 1 : 0;
        // Mean rounded to the nearest millisecond: 35.0 ms over 3 connects is 11.67, plus 0.5 is
        // 12.17, cut to 12. The test for connected also prevents a division by zero.
        r.nDelay = tallies[i].connected > 0 ? static_cast<DWORD>(tallies[i].totalMs / tallies[i].connected + 0.5)
                                            : settings.nUnreachableDelay;
        results.push_back(r);
    }
    // Reachable first: fewest lost probes, then shortest delay; the rest keep their order behind them.
    std::stable_sort(results.begin(), results.end(), [](const SpeedTestResult& a, const SpeedTestResult& b) {
        if (a.nSource != b.nSource)
            return a.nSource > b.nSource;
        if (!a.nSource)
            return false;
        // Loss outweighs speed: a server with no loss at 300 ms ranks before one with a lost probe
        // at 20 ms.
        if (a.nLost != b.nLost)
            return a.nLost < b.nLost;
        return a.nDelay < b.nDelay;
    });
    // After the sort, an unreachable first entry means that none is reachable, and no record is
    // flagged.
    if (!results.empty() && results.front().nSource)
        results.front().nBest = 1;
    return SpeedTestResultList(results.begin(), results.end());
}

} // namespace speedtest_detail
