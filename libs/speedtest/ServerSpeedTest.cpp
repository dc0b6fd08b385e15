/*
 * Runs speed tests in the background, at most one worker thread per kind. A start reads the server
 * list on the calling thread and hands copies to a worker, which probes, stores the ranked results
 * under m_lock and posts the kind to the notify window; a later fetch copies them out. Workers use
 * this object's members, so they are joined before it goes away.
 */
#include "speedtest/ServerSpeedTest.h"

#include "platform/PlatformLog.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/Profile.h"

using speedtest_detail::ServerEndpoint;

namespace {

// The kind indexes m_results and m_workers, which have two slots each, so Request checks it first.
bool ValidKind(int nKind) {
    return nKind == SPEEDTEST_KIND_TRADE || nKind == SPEEDTEST_KIND_QUOTE;
}

// count, then host%d / port%d (numbered from 1) of a section.
std::vector<ServerEndpoint> ReadServers(const CString& file, const char16_t* section, const char16_t* hostKey) {
    std::vector<ServerEndpoint> servers;
    int count = static_cast<int>(GetPrivateProfileInt(section, u"count", 0, file));
    for (int i = 1; i <= count; ++i) {
        CString host, port;
        // The key pattern holds one %d: "IP%d" with i = 2 reads the key IP2.
        host.Format(hostKey, i);
        port.Format(u"port%d", i);
        ServerEndpoint server;
        server.strHost = GetPrivateProfileString(section, host, u"", file);
        server.strHost.Trim();
        server.nPort = static_cast<WORD>(GetPrivateProfileInt(section, port, 0, file));
        // An entry with an empty host or port 0 is kept too; the probe then reports it as
        // unreachable.
        servers.push_back(server);
    }
    return servers;
}

} // namespace

CServerSpeedTest::CServerSpeedTest(const CString& strProgramDir, const speedtest_detail::ProbeSettings& settings)
    : m_strProgramDir(strProgramDir), m_settings(settings) {
    // File paths are built by plain appending, so the folder must end in a slash. An empty folder
    // stays empty, as a lone slash would move the paths to the root.
    if (!m_strProgramDir.IsEmpty() && m_strProgramDir.Right(1) != u"/")
        m_strProgramDir += u"/";
}

CServerSpeedTest::~CServerSpeedTest() {
    StopAll();
}

void CServerSpeedTest::Init() {}

void CServerSpeedTest::Uninit() {
    // Before taking m_lock: a finishing worker needs that lock to store its results, so joining it
    // while holding the lock would deadlock. Once joined, no worker can refill the lists cleared
    // below.
    StopAll();
    std::lock_guard<std::mutex> guard(m_lock);
    m_hNotify = nullptr;
    m_results[0].clear();
    m_results[1].clear();
}

void CServerSpeedTest::SetNotify(HWND hWnd, UINT nMessage) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_hNotify = hWnd;
    m_nNotifyMessage = nMessage;
}

void CServerSpeedTest::SetDemo(int bDemo) {
    m_bDemo = bDemo ? TRUE : FALSE;
}
void CServerSpeedTest::SetSelectMode(int nMode) {
    m_nSelectMode = nMode;
}
void CServerSpeedTest::SetAccount(const CString& strAccount) {
    m_strAccount = strAccount;
}
void CServerSpeedTest::SetFlag(int nFlag) {
    m_nFlag = nFlag;
}

// Unlike Uninit, this keeps the notify window, so a following start is still announced.
void CServerSpeedTest::Prepare() {
    StopAll();
    std::lock_guard<std::mutex> guard(m_lock);
    m_results[0].clear();
    m_results[1].clear();
}

std::vector<ServerEndpoint> CServerSpeedTest::ServerList(int nKind) const {
    const char16_t* env = m_bDemo ? u"demo" : u"real";
    if (nKind == SPEEDTEST_KIND_QUOTE)
        return ReadServers(m_strProgramDir + u"config/" + env + u"/barfeed.ini", u"stocksvr", u"IP%d");
    // Trade servers: the account's own server file when there is one, else the environment's server file. The
    // account name becomes a folder name, so only a safe one is used.
    if (!m_strAccount.IsEmpty() && IsSafeFolderName(m_strAccount)) {
        CString own = m_strProgramDir + u"config/" + m_strAccount + u"/qdsvr.ini";
        // Existence alone decides: an account file that lists no servers gives an empty list,
        // without falling back to the environment's file.
        if (PathFileExists(own))
            return ReadServers(own, u"QDGAMESVR", u"host%d");
    }
    return ReadServers(m_strProgramDir + u"config/qdsvr" + env + u".ini", u"QDGAMESVR", u"host%d");
}

int CServerSpeedTest::Request(int nOperation, int nKind, SpeedTestResultList* pResults) {
    if (!ValidKind(nKind))
        return 0;
    // A start does not clear the stored results, so a fetch during a running test returns those of
    // the last finished one.
    if (nOperation == SPEEDTEST_FETCH_RESULTS) {
        if (!pResults)
            return 0;
        std::lock_guard<std::mutex> guard(m_lock);
        *pResults = m_results[nKind];
        return 1;
    }
    if (nOperation != SPEEDTEST_START)
        return 0;
    if (pResults)
        pResults->clear();
    // Waits for the previous worker of this kind to end; the other kind's test keeps running.
    Stop(nKind);
    std::vector<ServerEndpoint> servers = ServerList(nKind);
    PlatformLogAt(3, "speedtest: testing %zu %s (select mode %d, flag %d)", servers.size(),
           nKind == SPEEDTEST_KIND_QUOTE ? "quote sources" : "trade servers", m_nSelectMode, m_nFlag);
    auto worker = std::make_unique<Worker>();
    // The worker reads its cancel flag through this pointer. Moving the unique_ptr into m_workers
    // does not move the Worker itself, and Stop joins the thread before freeing it.
    Worker* w = worker.get();
    speedtest_detail::ProbeSettings settings = m_settings;
    worker->thread = std::thread([this, w, servers, settings, nKind] {
        SpeedTestResultList results = speedtest_detail::ProbeServers(servers, settings, w->cancel);
        if (w->cancel.load())
            return; // replaced or stopped: no result, no message
        // Copied under the lock but used after its release. The results are stored before the
        // message goes out, so its receiver can fetch them.
        HWND target;
        UINT message;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_results[nKind] = std::move(results);
            target = m_hNotify;
            message = m_nNotifyMessage;
        }
        if (target)
            PostMessage(target, message, 0, static_cast<LPARAM>(nKind));
    });
    m_workers[nKind] = std::move(worker);
    return 1;
}

// The order matters: cancel lets the probe end early, join waits for it, and only then may the
// Worker be freed, since destroying a joinable std::thread terminates the program.
void CServerSpeedTest::Stop(int nKind) {
    std::unique_ptr<Worker>& w = m_workers[nKind];
    if (!w)
        return;
    w->cancel.store(true);
    if (w->thread.joinable())
        w->thread.join();
    w.reset();
}

void CServerSpeedTest::StopAll() {
    Stop(SPEEDTEST_KIND_TRADE);
    Stop(SPEEDTEST_KIND_QUOTE);
}

ITestServerPerformance* GetTestServerPerformanceInterface() {
    return new CServerSpeedTest(GetProgramDir()); // the caller's until ReleaseTestServerPerformanceInterface
}

// The interface's destructor is protected, so the object is deleted as its concrete class; pass
// only what the factory returned.
void ReleaseTestServerPerformanceInterface(ITestServerPerformance* pInterface) {
    delete static_cast<CServerSpeedTest*>(pInterface);
}
