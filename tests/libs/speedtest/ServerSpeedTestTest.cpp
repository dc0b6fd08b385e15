#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Messages.h"
#include "platform/Wnd.h"
#include "speedtest/ServerSpeedTest.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kResultMessage = WM_USER + 5005;

// Records the result messages the speed test posts.
class ResultWnd : public CWnd {
public:
    std::vector<LPARAM> kinds;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kResultMessage)
            kinds.push_back(lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Hands the queued messages to their windows until done() or the time is up; returns done().
bool PumpUntil(const std::function<bool()>& done, int maxMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done() && std::chrono::steady_clock::now() < end) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

struct SpeedListener {
    explicit SpeedListener(int backlog = 16) {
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
    ~SpeedListener() { close(fd); }
    int fd;
    WORD port;
};

WORD UnlistenedPort() {
    SpeedListener gone;
    return gone.port;
}

// A program folder with the server files the speed test reads.
class SpeedTestFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tessera-speedtest-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        fs::create_directories(m_dir / "config" / "demo");
        ASSERT_TRUE(m_wnd.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    }
    void TearDown() override {
        m_wnd.DestroyWindow();
        fs::remove_all(m_dir);
    }
    void Write(const fs::path& rel, const std::string& text) {
        fs::create_directories((m_dir / rel).parent_path());
        std::ofstream(m_dir / rel) << text;
    }
    static speedtest_detail::ProbeSettings Quick() {
        speedtest_detail::ProbeSettings s;
        s.nTimeoutMs = 300;
        return s;
    }
    fs::path m_dir;
    ResultWnd m_wnd;
};

TEST_F(SpeedTestFolder, TestsTheQuoteSourcesAndPostsTheKindThenGivesRankedResults) {
    SpeedListener first, second;
    WORD closed = UnlistenedPort();
    Write("config/demo/barfeed.ini", "[stocksvr]\ncount=3\nIP1=127.0.0.1\nport1=" + std::to_string(closed) +
                                         "\nIP2=127.0.0.1\nport2=" + std::to_string(first.port) +
                                         "\nIP3=127.0.0.1\nport3=" + std::to_string(second.port) + "\n");
    CServerSpeedTest test(CString(m_dir.string()), Quick());
    // The calling order of the program: initialise, notification target, prepare, flag; then per test.
    test.Init();
    test.SetNotify(m_wnd.m_hWnd, kResultMessage);
    test.Prepare();
    test.SetFlag(1);
    test.SetAccount(CString());
    test.SetSelectMode(0);
    test.SetDemo(1);
    SpeedTestResultList list{SpeedTestResult{}};
    ASSERT_TRUE(test.Request(SPEEDTEST_START, SPEEDTEST_KIND_QUOTE, &list));
    EXPECT_TRUE(list.empty());

    ASSERT_TRUE(PumpUntil([&] { return !m_wnd.kinds.empty(); }, 5000));
    PumpUntil([] { return false; }, 100);
    ASSERT_EQ(m_wnd.kinds.size(), 1u); // one message per finished test
    EXPECT_EQ(m_wnd.kinds[0], SPEEDTEST_KIND_QUOTE);

    ASSERT_TRUE(test.Request(SPEEDTEST_FETCH_RESULTS, SPEEDTEST_KIND_QUOTE, &list));
    ASSERT_EQ(list.size(), 3u);
    auto it = list.begin();
    const SpeedTestResult& a = *it++;
    const SpeedTestResult& b = *it++;
    const SpeedTestResult& c = *it;
    // The two listeners first (both reached every time), the first of them recommended; the closed port last.
    EXPECT_TRUE((a.nPort == first.port && b.nPort == second.port) || (a.nPort == second.port && b.nPort == first.port));
    EXPECT_EQ(a.strHost, CString(u"127.0.0.1"));
    EXPECT_EQ(a.nBest, 1u);
    EXPECT_EQ(b.nBest, 0u);
    for (const SpeedTestResult* r : {&a, &b}) {
        EXPECT_EQ(r->nSource, 1u);
        EXPECT_EQ(r->nLost, 0u);
        EXPECT_EQ(r->nSent, 3u);
        EXPECT_LE(r->nDelay, 300u);
    }
    EXPECT_EQ(c.nPort, closed);
    EXPECT_EQ(c.nSource, 0u);
    EXPECT_EQ(c.nBest, 0u);
    EXPECT_EQ(c.nLost, c.nSent);
    EXPECT_GT(c.nDelay, 9999u);
    // The trade-server results are separate and still empty.
    ASSERT_TRUE(test.Request(SPEEDTEST_FETCH_RESULTS, SPEEDTEST_KIND_TRADE, &list));
    EXPECT_TRUE(list.empty());
    test.Uninit();
}

TEST_F(SpeedTestFolder, TradeServersComeFromTheAccountsOwnFileWhenThereIsOne) {
    SpeedListener env, own;
    Write("config/qdsvrdemo.ini", "[QDGAMESVR]\ncount=1\nhost1=127.0.0.1\nport1=" + std::to_string(env.port) + "\n");
    Write("config/8800123/qdsvr.ini",
          "[QDGAMESVR]\ncount=1\nhost1=127.0.0.1\nport1=" + std::to_string(own.port) + "\n");
    CServerSpeedTest test(CString(m_dir.string()), Quick());
    test.SetDemo(1);
    EXPECT_EQ(test.ServerList(SPEEDTEST_KIND_TRADE).at(0).nPort, env.port);
    test.SetAccount(u"8800123");
    EXPECT_EQ(test.ServerList(SPEEDTEST_KIND_TRADE).at(0).nPort, own.port);
    // An account name that is no safe folder name never reaches the file system.
    test.SetAccount(u"../8800123");
    EXPECT_EQ(test.ServerList(SPEEDTEST_KIND_TRADE).at(0).nPort, env.port);
    // The real environment has no files here: an empty list, and the test still reports.
    test.SetNotify(m_wnd.m_hWnd, kResultMessage);
    test.SetDemo(0);
    EXPECT_TRUE(test.ServerList(SPEEDTEST_KIND_TRADE).empty());
    SpeedTestResultList list;
    ASSERT_TRUE(test.Request(SPEEDTEST_START, SPEEDTEST_KIND_TRADE, &list));
    ASSERT_TRUE(PumpUntil([&] { return !m_wnd.kinds.empty(); }, 3000));
    EXPECT_EQ(m_wnd.kinds[0], SPEEDTEST_KIND_TRADE);
    ASSERT_TRUE(test.Request(SPEEDTEST_FETCH_RESULTS, SPEEDTEST_KIND_TRADE, &list));
    EXPECT_TRUE(list.empty());
    // Unknown kinds and operations are refused.
    EXPECT_FALSE(test.Request(SPEEDTEST_START, 2, &list));
    EXPECT_FALSE(test.Request(7, SPEEDTEST_KIND_TRADE, &list));
    EXPECT_FALSE(test.Request(SPEEDTEST_FETCH_RESULTS, SPEEDTEST_KIND_TRADE, nullptr));
}

TEST_F(SpeedTestFolder, PrepareStopsARunningTestWithoutAMessage) {
    SpeedListener crowded(0);
    // One server that accepts one connection and then drops the probes: the test takes a while.
    Write("config/demo/barfeed.ini",
          "[stocksvr]\ncount=1\nIP1=127.0.0.1\nport1=" + std::to_string(crowded.port) + "\n");
    speedtest_detail::ProbeSettings slow;
    slow.nTimeoutMs = 2000;
    CServerSpeedTest test(CString(m_dir.string()), slow);
    test.SetNotify(m_wnd.m_hWnd, kResultMessage);
    test.SetDemo(1);
    SpeedTestResultList list;
    ASSERT_TRUE(test.Request(SPEEDTEST_START, SPEEDTEST_KIND_QUOTE, &list));
    const auto start = std::chrono::steady_clock::now();
    test.Prepare();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)); // stopped, not waited out
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(m_wnd.kinds.empty());
    ASSERT_TRUE(test.Request(SPEEDTEST_FETCH_RESULTS, SPEEDTEST_KIND_QUOTE, &list));
    EXPECT_TRUE(list.empty());
}

// The factory's object is released through the release function.
TEST(SpeedTestInterface, FactoryAndRelease) {
    ITestServerPerformance* p = GetTestServerPerformanceInterface();
    ASSERT_NE(p, nullptr);
    p->Init();
    p->Uninit();
    ReleaseTestServerPerformanceInterface(p);
    ReleaseTestServerPerformanceInterface(nullptr);
}

} // namespace
