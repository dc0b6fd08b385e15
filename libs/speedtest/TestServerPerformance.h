#pragma once

// The server speed test: measures the quote sources (kind 1) and the trade servers (kind 0) of the current
// environment by timed TCP connects on a thread of its own, and announces each finished test by posting the
// registered message with the kind in lParam. Results are fetched on the interface thread, in the order of
// preference: reachable servers first, fewest lost probes then shortest delay first, the recommended one flagged
// as best; unreachable servers after them in their file order. docs/speedtest.md gives the details.

#include "platform/Messages.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "speedtest/SpeedTestResult.h"

// The operations in their slot order; slot 3 is not used by the program and has no operation here.
class ITestServerPerformance {
public:
    virtual void Init() = 0;                                // 0: ready the object
    virtual void Uninit() = 0;                              // 1: stop running tests and wait for them
    virtual void SetNotify(HWND hWnd, UINT nMessage) = 0;   // 2: where finished tests are announced
    virtual void SetDemo(int bDemo) = 0;                    // 4: 1 demo environment, 0 real
    virtual void SetSelectMode(int nMode) = 0;              // 5: kept for the caller, no effect
    virtual void SetAccount(const CString& strAccount) = 0; // 6: account whose own server file is used
    virtual void SetFlag(int nFlag) = 0;                    // 7: kept for the caller, no effect
    // 8: SPEEDTEST_START starts a test of the kind (a running test of that kind is replaced) and leaves the list
    // empty; SPEEDTEST_FETCH_RESULTS replaces the list's content by the last results of the kind.
    virtual int Request(int nOperation, int nKind, SpeedTestResultList* pResults) = 0;
    virtual void Prepare() = 0; // 9: stop running tests, forget results

protected:
    virtual ~ITestServerPerformance() = default;
};

// The factory and its release; the object is the caller's until released.
ITestServerPerformance* GetTestServerPerformanceInterface();
void ReleaseTestServerPerformanceInterface(ITestServerPerformance* pInterface);
