#pragma once

// The measuring of the speed test: timed TCP connects to a list of servers, and the ranking of the results.

#include <atomic>
#include <vector>

#include "speedtest/SpeedTestResult.h"

namespace speedtest_detail {

struct ServerEndpoint {
    CString strHost;
    WORD nPort = 0;
};

// Numbers of our own choosing (docs/speedtest.md).
struct ProbeSettings {
    int nProbes = 3;                 // connects per server
    int nTimeoutMs = 2000;           // one round of connects gives up after this
    DWORD nUnreachableDelay = 99999; // the delay reported for a server no probe reached (above any rating band)
};

// Connects nProbes times to every server (all servers of a round at once) and returns one result per server,
// ranked (see TestServerPerformance.h). Returns early, with what it has, when cancel becomes true.
SpeedTestResultList ProbeServers(const std::vector<ServerEndpoint>& servers, const ProbeSettings& settings,
                                 const std::atomic<bool>& cancel);

} // namespace speedtest_detail
