#pragma once

// The speed test's kinds, operations and result record (see TestServerPerformance.h for the interface).

#include <list>

#include "platform/String.h"
#include "platform/Types.h"

// Kinds of a test.
constexpr int SPEEDTEST_KIND_TRADE = 0;
constexpr int SPEEDTEST_KIND_QUOTE = 1;
// Operations of ITestServerPerformance::Request.
constexpr int SPEEDTEST_FETCH_RESULTS = 0;
constexpr int SPEEDTEST_START = 1;

// One measured server.
struct SpeedTestResult {
    CString strHost;
    WORD nPort = 0;
    DWORD nDelay = 0;  // mean connect time of the probes that got through, in ms; see docs for unreachable ones
    DWORD nLost = 0;   // probes that did not connect
    DWORD nSent = 0;   // probes made
    DWORD nBest = 0;   // non-zero on the record the library recommends (the first one, when it is reachable)
    DWORD nSource = 0; // 1 when the server accepted a connection (a quote source's data connection is up)
};
typedef std::list<SpeedTestResult> SpeedTestResultList;
