#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include <gtest/gtest.h>

#include "speedtest/ServerProbe.h"

using speedtest_detail::ProbeServers;
using speedtest_detail::ProbeSettings;
using speedtest_detail::ServerEndpoint;

namespace {

// A loopback listener on a free port that never accepts; backlog 0 lets only one connection wait, so later
// probes to it are dropped and time out.
struct Listener {
    explicit Listener(int backlog) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        socklen_t len = sizeof(addr);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        listen(fd, backlog);
    }
    ~Listener() { close(fd); }
    int fd;
    WORD port;
};

// A loopback port that nobody listens on.
WORD ClosedPort() {
    Listener gone(1);
    return gone.port; // closed when the listener goes
}

ProbeSettings QuickSettings() {
    ProbeSettings s;
    s.nProbes = 3;
    s.nTimeoutMs = 300;
    return s;
}

TEST(ServerProbe, RanksReachableServersFirstAndMarksTheBest) {
    Listener open(16), crowded(0);
    WORD closed = ClosedPort();
    std::atomic<bool> cancel{false};
    // File order: closed port, crowded listener, open listener.
    std::vector<ServerEndpoint> servers = {
        {u"127.0.0.1", closed}, {u"127.0.0.1", crowded.port}, {u"127.0.0.1", open.port}};
    SpeedTestResultList results = ProbeServers(servers, QuickSettings(), cancel);
    ASSERT_EQ(results.size(), 3u);
    auto it = results.begin();
    const SpeedTestResult& first = *it++;
    const SpeedTestResult& second = *it++;
    const SpeedTestResult& third = *it;

    // The listener that took every probe, recommended.
    EXPECT_EQ(first.strHost, CString(u"127.0.0.1"));
    EXPECT_EQ(first.nPort, open.port);
    EXPECT_EQ(first.nSent, 3u);
    EXPECT_EQ(first.nLost, 0u);
    EXPECT_EQ(first.nSource, 1u);
    EXPECT_EQ(first.nBest, 1u);
    EXPECT_LT(first.nDelay, 300u);
    // The crowded listener: reachable but losing probes.
    EXPECT_EQ(second.nPort, crowded.port);
    EXPECT_EQ(second.nSent, 3u);
    EXPECT_GT(second.nLost, 0u);
    EXPECT_LT(second.nLost, 3u);
    EXPECT_EQ(second.nSource, 1u);
    EXPECT_EQ(second.nBest, 0u);
    // The closed port last: every probe lost, a delay above every rating band, not a source.
    EXPECT_EQ(third.nPort, closed);
    EXPECT_EQ(third.nSent, 3u);
    EXPECT_EQ(third.nLost, 3u);
    EXPECT_EQ(third.nSource, 0u);
    EXPECT_EQ(third.nBest, 0u);
    EXPECT_GT(third.nDelay, 9999u);
}

TEST(ServerProbe, UnreachableServersKeepTheirOrderAndNoneIsBest) {
    WORD a = ClosedPort(), b = ClosedPort();
    std::atomic<bool> cancel{false};
    std::vector<ServerEndpoint> servers = {{u"127.0.0.1", a}, {u"", 80}, {u"127.0.0.1", 0}, {u"127.0.0.1", b}};
    SpeedTestResultList results = ProbeServers(servers, QuickSettings(), cancel);
    ASSERT_EQ(results.size(), servers.size());
    std::size_t i = 0;
    for (const SpeedTestResult& r : results) {
        EXPECT_EQ(r.strHost, servers[i].strHost);
        EXPECT_EQ(r.nPort, servers[i].nPort);
        EXPECT_EQ(r.nLost, r.nSent);
        EXPECT_EQ(r.nBest, 0u);
        EXPECT_EQ(r.nSource, 0u);
        ++i;
    }
    EXPECT_TRUE(ProbeServers({}, QuickSettings(), cancel).empty());
}

} // namespace
