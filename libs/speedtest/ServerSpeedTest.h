#pragma once

// The object behind ITestServerPerformance. Its program folder (where config/ lies) is given at construction so
// that tests can point it at a folder of their own; the factory passes the program folder.

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "speedtest/ServerProbe.h"
#include "speedtest/TestServerPerformance.h"

class CServerSpeedTest : public ITestServerPerformance {
public:
    explicit CServerSpeedTest(const CString& strProgramDir,
                              const speedtest_detail::ProbeSettings& settings = speedtest_detail::ProbeSettings());
    ~CServerSpeedTest() override;

    void Init() override;
    void Uninit() override;
    void SetNotify(HWND hWnd, UINT nMessage) override;
    void SetDemo(int bDemo) override;
    void SetSelectMode(int nMode) override;
    void SetAccount(const CString& strAccount) override;
    void SetFlag(int nFlag) override;
    int Request(int nOperation, int nKind, SpeedTestResultList* pResults) override;
    void Prepare() override;

    // The servers a test of the kind measures now, in file order (read on the calling thread).
    std::vector<speedtest_detail::ServerEndpoint> ServerList(int nKind) const;

private:
    // One test of one kind running on its own thread.
    struct Worker {
        std::thread thread;
        std::atomic<bool> cancel{false};
    };
    void StopAll();
    void Stop(int nKind);

    CString m_strProgramDir;
    speedtest_detail::ProbeSettings m_settings;
    // Settings: interface thread only.
    BOOL m_bDemo = FALSE;
    int m_nSelectMode = 0;
    int m_nFlag = 0;
    CString m_strAccount;

    std::mutex m_lock; // guards m_hNotify, m_nNotifyMessage and m_results, read by the workers
    HWND m_hNotify = nullptr;
    UINT m_nNotifyMessage = 0;
    SpeedTestResultList m_results[2];
    std::unique_ptr<Worker> m_workers[2]; // interface thread only
};
