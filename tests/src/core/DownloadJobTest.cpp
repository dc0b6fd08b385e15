/*
 * Tests downloads that run in the background and report to a window, using a loopback server that
 * plays complete, broken, slow and refused replies. A start call returns at once; the result
 * arrives later as WM_DOWNLOAD_COMPLETE, with 1 or 0 in wParam and the caller's number in lParam.
 * The window sees it only while the test pumps messages, so each test starts a job, waits for
 * notices and then looks at the target file. On failure the file must still hold its earlier
 * contents.
 */
#include "core/DownloadJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "LocalHttpServer.h"
#include "core/CoreMessages.h"
#include "core/HttpRequest.h"
#include "platform/Encoding.h"
#include "platform/Wnd.h"

namespace {

// Handles the queued messages of the interface thread, then waits a little for more.
void DrainMessagesFor(int nMilliseconds) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    // The sleep gives the download threads time to work; whatever they post meanwhile is handled
    // by the second loop. PeekMessage returns at once on an empty queue, so the function cannot
    // hang.
    std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

// A hidden window that records the completion notices it receives.
class CNoticeWnd : public CWnd {
public:
    struct Notice {
        WPARAM wParam;
        LPARAM lParam;
    };
    // Notices in the order they were handled. WindowProc fills the list while the test thread
    // dispatches messages, so the tests read it without a lock.
    std::vector<Notice> m_notices;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_DOWNLOAD_COMPLETE) {
            m_notices.push_back({wParam, lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Gives each test a folder and a notice window of its own. The HTTP timeouts and XDG_DATA_HOME
// apply to the whole process, so both are saved in SetUp and put back in TearDown.
class DownloadJobTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test runs that share the temp folder apart.
        m_dir =
            std::filesystem::temp_directory_path() / ("tessera-download-" + std::to_string(getpid()) + "-" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "data");
        // An unset variable is saved as an empty string, which TearDown takes as the sign to unset
        // it again.
        m_savedDataHome = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
        setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        m_timeouts = GetHttpTimeouts();
        ASSERT_TRUE(m_wnd.CreateEx(0, nullptr, u"notices", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    }
    void TearDown() override {
        // AWindowDestroyedMeanwhileIsNotNotified has already destroyed the window by the time it
        // gets here.
        if (IsWindow(m_wnd.m_hWnd))
            m_wnd.DestroyWindow();
        SetHttpTimeouts(m_timeouts);
        if (m_savedDataHome.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", m_savedDataHome.c_str(), 1);
        std::filesystem::remove_all(m_dir);
    }

    // Pumps messages until the window has nCount notices or the wait is over.
    bool WaitForNotices(std::size_t nCount, int nSeconds = 10) {
        // The limit turns a lost notice into a failed assertion instead of an endless wait. It is
        // checked between rounds of at least 20 ms, so the wait can run slightly over.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(nSeconds);
        while (m_wnd.m_notices.size() < nCount && std::chrono::steady_clock::now() < end)
            DrainMessagesFor(20);
        return m_wnd.m_notices.size() >= nCount;
    }

    CString Target(const char* pszName) const { return Utf8ToCString((m_dir / pszName).string()); }
    std::string Read(const char* pszName) const {
        std::ifstream in(m_dir / pszName, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Write(const char* pszName, const std::string& strText) const {
        std::ofstream(m_dir / pszName, std::ios::binary) << strText;
    }
    // Files of the test folder other than the data folder (no temporary file may be left behind).
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_dir))
            if (e.path().filename() != "data")
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path m_dir;
    std::string m_savedDataHome;
    HttpTimeouts m_timeouts;
    CNoticeWnd m_wnd;
};

const std::string kGood = "good old contents";

} // namespace

TEST_F(DownloadJobTest, ACompleteReplyReplacesTheFileWithEveryByte) {
    // The explicit length of 10 keeps both zero bytes; built from the bare literal, the string
    // would end after "head". This shows that the body is not handled as zero-terminated text.
    const std::string strBody("head\0tail\0", 10);
    CLocalHttpServer server([&](const RecordedRequest&, CHttpConnection& c) { c.Reply(200, strBody); });
    Write("report.html", kGood);
    DownloadJob job;
    job.StartPostToFile(Utf8ToCString(server.Url("/report?id=7")), Target("report.html"), 42, 0, m_wnd.m_hWnd);

    ASSERT_TRUE(WaitForNotices(1));
    EXPECT_EQ(m_wnd.m_notices[0].wParam, 1u);
    EXPECT_EQ(m_wnd.m_notices[0].lParam, 42);
    EXPECT_EQ(Read("report.html"), strBody);
    EXPECT_EQ(Files(), std::vector<std::string>{"report.html"});
    const RecordedRequest req = server.Requests().at(0);
    // Despite its name, StartPostToFile sends a GET when called like this, with 0 as the fourth
    // argument.
    EXPECT_EQ(req.strMethod, "GET");
    EXPECT_EQ(req.strTarget, "/report?id=7");
}

TEST_F(DownloadJobTest, AFailedDownloadKeepsThePreviousFileAndReportsFailure) {
    struct Case {
        const char* pszName;
        std::function<void(CHttpConnection&)> reply;
    };
    // The first reply announces 1000 bytes and delivers 100. The error replies are complete, so
    // there it is the status alone that must keep their bodies out of the file.
    const Case cases[] = {
        {"cut half-way",
         [](CHttpConnection& c) { c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(100, 'x')); }},
        {"error status", [](CHttpConnection& c) { c.Reply(404, "<html>not found</html>"); }},
        {"server error", [](CHttpConnection& c) { c.Reply(500, "{}"); }},
        {"no reply", [](CHttpConnection&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CLocalHttpServer server([&](const RecordedRequest&, CHttpConnection& conn) { c.reply(conn); });
        m_wnd.m_notices.clear();
        Write("page.html", kGood);
        // Both ways of starting a download have to behave alike. The notices are cleared per case
        // and not per start, so the second pass waits for two and looks at the last one.
        for (int bGet = 0; bGet < 2; ++bGet) {
            DownloadJob job;
            if (bGet)
                job.StartGetToFile(Utf8ToCString(server.Url("/f")), Target("page.html"), 5, m_wnd.m_hWnd);
            else
                job.StartPostToFile(Utf8ToCString(server.Url("/f")), Target("page.html"), 5, 0, m_wnd.m_hWnd);
            ASSERT_TRUE(WaitForNotices(static_cast<std::size_t>(bGet + 1)));
            EXPECT_EQ(m_wnd.m_notices.back().wParam, 0u) << (bGet ? "get" : "curl");
            EXPECT_EQ(m_wnd.m_notices.back().lParam, 5);
            EXPECT_EQ(Read("page.html"), kGood);
            EXPECT_EQ(Files(), std::vector<std::string>{"page.html"});
        }
    }
}

TEST_F(DownloadJobTest, AStalledTransferEndsByTheLowSpeedLimit) {
    HttpTimeouts timeouts;
    // One second below the limit ends the transfer. The server stalls for 15 seconds and the test
    // waits at most 8, so a notice in time must come from the limit and not from the server
    // closing the connection.
    timeouts.nLowSpeedSeconds = 1;
    timeouts.nLowSpeedBytesPerSecond = 1000; // the headers and the few bytes sent stay well below it
    SetHttpTimeouts(timeouts);
    CLocalHttpServer server([](const RecordedRequest&, CHttpConnection& c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
        c.Stall(15000);
    });
    Write("slow.bin", kGood);
    DownloadJob job;
    job.StartPostToFile(Utf8ToCString(server.Url("/slow")), Target("slow.bin"), 9, 0, m_wnd.m_hWnd);
    ASSERT_TRUE(WaitForNotices(1, 8));
    EXPECT_EQ(m_wnd.m_notices[0].wParam, 0u);
    EXPECT_EQ(Read("slow.bin"), kGood);
}

TEST_F(DownloadJobTest, TheGetVariantNeedsStatus200AndTheAnnouncedLength) {
    struct Case {
        const char* pszName;
        std::string strRaw;
        WPARAM expected;
    };
    // Only status 200 with an announced, nonzero length that is fully delivered counts. The reply
    // without a length fails although its whole body arrives, because nothing shows that it is
    // complete.
    const Case cases[] = {
        {"complete", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nfresh", 1},
        {"no length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nfresh", 0},
        {"zero length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 0},
        {"short body", "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nfresh", 0},
        {"other success status", "HTTP/1.1 204 No Content\r\n\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CLocalHttpServer server([&](const RecordedRequest&, CHttpConnection& conn) { conn.Send(c.strRaw); });
        Write("swap.xml", kGood);
        m_wnd.m_notices.clear();
        DownloadJob job;
        job.StartGetToFile(Utf8ToCString(server.Url("/swap")), Target("swap.xml"), 3, m_wnd.m_hWnd);
        ASSERT_TRUE(WaitForNotices(1));
        EXPECT_EQ(m_wnd.m_notices[0].wParam, c.expected);
        EXPECT_EQ(Read("swap.xml"), c.expected ? "fresh" : kGood);
    }
}

TEST_F(DownloadJobTest, AProxyAuthenticationDemandGetsExactlyOneRetry) {
    // Both rounds end after two requests: 407 then 200 is a success, 407 twice is a failure
    // without a third attempt.
    for (const bool bSecondAlso407 : {false, true}) {
        int nSeen = 0;
        CLocalHttpServer server([&](const RecordedRequest&, CHttpConnection& c) {
            if (nSeen++ == 0 || bSecondAlso407)
                c.Reply(407, "", "Proxy-Authenticate: Basic realm=\"p\"\r\n");
            else
                c.Reply(200, "after retry");
        });
        m_wnd.m_notices.clear();
        DownloadJob job;
        job.StartGetToFile(Utf8ToCString(server.Url("/p")), Target("p.txt"), 1, m_wnd.m_hWnd);
        ASSERT_TRUE(WaitForNotices(1));
        EXPECT_EQ(server.Requests().size(), 2u);
        EXPECT_EQ(m_wnd.m_notices[0].wParam, bSecondAlso407 ? 0u : 1u);
    }
    // The first round wrote this text and the second one failed, so the check also shows that a
    // failed retry leaves the file alone.
    EXPECT_EQ(Read("p.txt"), "after retry");
}

// One job object runs two downloads at once. Each reply body is the requested path, so a mix-up of
// address, target or number between the two would show in the files or notices.
TEST_F(DownloadJobTest, EachStartKeepsItsOwnArguments) {
    CLocalHttpServer server([](const RecordedRequest& r, CHttpConnection& c) {
        if (r.strTarget == "/first")
            c.Stall(300); // still running when the second start overwrites nothing it needs
        c.Reply(200, r.strTarget);
    });
    DownloadJob job;
    job.StartPostToFile(Utf8ToCString(server.Url("/first")), Target("first.txt"), 11, 0, m_wnd.m_hWnd);
    job.StartPostToFile(Utf8ToCString(server.Url("/second")), Target("second.txt"), 22, 0, m_wnd.m_hWnd);
    ASSERT_TRUE(WaitForNotices(2));
    // The second download finishes during the 300 ms stall of the first, so its notice comes
    // first.
    EXPECT_EQ(m_wnd.m_notices[0].lParam, 22);
    EXPECT_EQ(m_wnd.m_notices[1].lParam, 11);
    EXPECT_EQ(Read("first.txt"), "/first");
    EXPECT_EQ(Read("second.txt"), "/second");
}

TEST_F(DownloadJobTest, AWindowDestroyedMeanwhileIsNotNotified) {
    CLocalHttpServer server([](const RecordedRequest&, CHttpConnection& c) {
        c.Stall(200);
        c.Reply(200, "late");
    });
    DownloadJob job;
    job.StartPostToFile(Utf8ToCString(server.Url("/late")), Target("late.txt"), 4, 0, m_wnd.m_hWnd);
    // The window goes away while the server is still stalling, so the job finishes with nobody to
    // tell.
    m_wnd.DestroyWindow();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // No notice can signal the end here, so the test polls the file. The extra 100 ms afterwards
    // leave time for a stray notice to turn up before the list is checked.
    while (Read("late.txt") != "late" && std::chrono::steady_clock::now() < end)
        DrainMessagesFor(20);
    DrainMessagesFor(100);
    EXPECT_EQ(Read("late.txt"), "late");
    EXPECT_TRUE(m_wnd.m_notices.empty());
}

TEST_F(DownloadJobTest, AFileThatCannotBeWrittenIsAFailure) {
    CLocalHttpServer server([](const RecordedRequest&, CHttpConnection& c) { c.Reply(200, "body"); });
    DownloadJob job;
    // The server answers 200 with a full body, so the failure can only come from the target, whose
    // folder does not exist. The caller still gets its notice, with its own number 8.
    job.StartPostToFile(Utf8ToCString(server.Url("/x")), Target("missing-folder/x.txt"), 8, 0, m_wnd.m_hWnd);
    ASSERT_TRUE(WaitForNotices(1));
    EXPECT_EQ(m_wnd.m_notices[0].wParam, 0u);
    EXPECT_EQ(m_wnd.m_notices[0].lParam, 8);
}
