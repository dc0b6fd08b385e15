/*
 * Tests CBehaviorStats, which turns each reported event into a GET request sent by a worker
 * thread. The fixture points the INI settings at a local HTTP server, and the tests parse the
 * recorded request targets back into keys and values. As requests arrive some time after Report
 * returns, the tests poll the server or rely on the reporter's destructor, which waits for its
 * workers. Further tests cover missing settings, a refused connection that must be logged, waiting
 * with a time limit, and the reading of the machine identifier.
 */
#include "core/BehaviorStats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "LocalHttpServer.h"
#include "ProgramFolderFixture.h"
#include "core/Cipher.h"
#include "core/Config.h"
#include "core/LogWriter.h"
#include "core/TextConvert.h"

namespace {

using Query = std::vector<std::pair<std::string, std::string>>;

// Turns %XX into one byte, so "%C4" becomes the byte 0xC4. A "+" stays a "+", so a space sent as
// "+" would show up as a difference. An escape cut off at the end is copied as it stands, while
// two characters that do not begin a hexadecimal number make std::stoi throw.
std::string PercentDecode(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The keys and decoded values of a request target's query, in order.
Query ParseTarget(const std::string& strTarget) {
    Query query;
    std::string strRest = strTarget.substr(strTarget.find('?') + 1);
    std::size_t nStart = 0;
    // At the last item nAmp is the text's length and nStart goes one past it, which ends the loop.
    // For "a=1&b=2" (7 characters) nStart runs 0, 4, 8. The "<=" lets a trailing "&" yield an
    // empty last item instead of hiding it.
    while (nStart <= strRest.size()) {
        const std::size_t nAmp = std::min(strRest.find('&', nStart), strRest.size());
        const std::string strItem = strRest.substr(nStart, nAmp - nStart);
        const std::size_t nEq = strItem.find('=');
        // The split at "=" comes before decoding, so an encoded "&" or "=" inside a value cannot
        // be taken for a separator.
        query.emplace_back(strItem.substr(0, nEq), PercentDecode(strItem.substr(nEq + 1)));
        nStart = nAmp + 1;
    }
    return query;
}

// Gives the first match. The marker "(missing)" keeps an absent key apart from one sent with an
// empty value, which several tests expect.
std::string ValueOf(const Query& query, const std::string& strKey) {
    for (const auto& [key, value] : query)
        if (key == strKey)
            return value;
    return "(missing)";
}

// The reporter against a local statistics service, with the configuration in the program folder, a machine
// identifier file and the cookie file of the requests kept in a temporary folder.
class BehaviorStatsTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        // Process id and test name go into the folder name, so test runs at the same time do not
        // share files.
        m_tmp =
            std::filesystem::temp_directory_path() / ("tessera-stats-" + std::to_string(getpid()) + "-" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_tmp);
        m_strMachineId = (m_tmp / "machine-id").string();
        std::ofstream(m_strMachineId) << "0123456789abcdef0123456789ABCDEF\n";
        // getenv returns a pointer into the environment, which setenv may invalidate, so the old
        // value is copied first.
        const char* pszOld = std::getenv("XDG_DATA_HOME");
        m_strOldDataHome = pszOld ? pszOld : "";
        setenv("XDG_DATA_HOME", m_tmp.c_str(), 1);
        // The server must be running before the INI file is written, because its address goes into
        // the host setting.
        m_server = std::make_unique<CLocalHttpServer>(
            [](const RecordedRequest&, CHttpConnection& c) { c.Reply(200, "{\"code\":0}"); });
        WriteFile("config/qdclt.ini", "[risk]\nhost=" + m_server->Url("/risk") + "\nBusinessPlatform=\n");
        WriteFile("config/custom.ini", "[packet]\nchannel=web\n");
        WriteFile("config/qdsvr.ini", "[Version]\nMajor=2\nMinor=0\nThirdVer=13\n");
    }
    void TearDown() override {
        m_server.reset();
        // A variable that was unset before was saved as empty text and is unset again here, rather
        // than left behind as an empty value.
        if (m_strOldDataHome.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", m_strOldDataHome.c_str(), 1);
        std::filesystem::remove_all(m_tmp);
        ProgramFolderFixture::TearDown();
    }

    // Waits until the service has nCount requests (or a while has passed) and returns them.
    std::vector<RecordedRequest> WaitForRequests(std::size_t nCount, int nMilliseconds = 5000) const {
        // Uses the steady clock, so a change of the system time cannot stretch or cut the wait.
        // Running out of time is no failure here: the caller gets whatever has arrived and must
        // check the count.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMilliseconds);
        while (m_server->Requests().size() < nCount && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_server->Requests();
    }

    std::filesystem::path m_tmp;
    std::string m_strMachineId;
    std::string m_strOldDataHome;
    std::unique_ptr<CLocalHttpServer> m_server;
};

} // namespace

TEST_F(BehaviorStatsTest, AnEventArrivesWithEveryFieldInOrderAndValuesIntact) {
    CBehaviorStats stats(m_strMachineId);
    // Sent raw, the "&" would start a new parameter and the "#" would cut off the rest of the
    // address, so this link shows whether eventLabel is encoded.
    const std::string strLink = "http://news.example/item?id=5&lang=zh_CN#top";
    const std::string strValue = "a&b=c %25 +\xC4\xE3"; // "&", "=", "%", "+" and code page 936 bytes
    stats.Report(STATS_CATEGORY_MAIN, STATS_ACTION_CLICKPUSH, strValue, strLink);

    const auto requests = WaitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].strMethod, "GET");
    EXPECT_EQ(requests[0].strTarget.substr(0, 6), "/risk?");
    const Query query = ParseTarget(requests[0].strTarget);
    std::vector<std::string> keys;
    for (const auto& item : query)
        keys.push_back(item.first);
    // Compares the complete list, so an added, lost or moved field fails the test, not just a
    // wrong value.
    EXPECT_EQ(keys, (std::vector<std::string>{"logType", "deviceId", "deviceType", "userType", "platformType",
                                              "platformName", "accountType", "account", "channel", "businessPlatform",
                                              "platformVersion", "deviceResolution", "eventCategory", "eventAction",
                                              "eventValue", "eventLabel", "AccountSessionID"}));
    EXPECT_EQ(ValueOf(query, "eventValue"), strValue);
    EXPECT_EQ(ValueOf(query, "eventLabel"), strLink);
    EXPECT_EQ(ValueOf(query, "eventCategory"), "Main");
    EXPECT_EQ(ValueOf(query, "eventAction"), "ClickPush");
    EXPECT_EQ(ValueOf(query, "logType"), "3");
    EXPECT_EQ(ValueOf(query, "deviceId"), "0123456789abcdef0123456789ABCDEF");
    EXPECT_EQ(ValueOf(query, "deviceType"), "WKST");
    EXPECT_EQ(ValueOf(query, "platformType"), "ZEP4");
    EXPECT_EQ(ValueOf(query, "platformName"), "zep4");
    EXPECT_EQ(ValueOf(query, "accountType"), "1");
    EXPECT_EQ(ValueOf(query, "channel"), "web");
    // The fixture leaves BusinessPlatform empty, and 4 is the value that takes its place.
    EXPECT_EQ(ValueOf(query, "businessPlatform"), "4");
    // Built from Major, Minor and ThirdVer of qdsvr.ini: 2, 0 and 13.
    EXPECT_EQ(ValueOf(query, "platformVersion"), "2.0.13");
    EXPECT_EQ(ValueOf(query, "AccountSessionID"), "");
    const std::string strResolution = ValueOf(query, "deviceResolution");
    // The resolution depends on the machine running the test, so only the separator is checked.
    EXPECT_NE(strResolution.find('*'), std::string::npos) << strResolution;
}

TEST_F(BehaviorStatsTest, TheStartEventIsAnonymousAndOthersNameTheUserType) {
    CBehaviorStats stats(m_strMachineId);
    stats.Report(STATS_CATEGORY_MAIN, STATS_ACTION_START, "", "");
    // Waiting for the first request before sending the second fixes their order; otherwise
    // requests[0] might be the purchase.
    ASSERT_EQ(WaitForRequests(1).size(), 1u);
    stats.Report(STATS_CATEGORY_TRADE, STATS_ACTION_BUY, "1", "");
    const auto requests = WaitForRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    const Query start = ParseTarget(requests[0].strTarget);
    const Query buy = ParseTarget(requests[1].strTarget);
    EXPECT_EQ(ValueOf(start, "userType"), "1");
    EXPECT_EQ(ValueOf(start, "account"), "");
    EXPECT_EQ(ValueOf(buy, "userType"), "3"); // the real environment
    EXPECT_EQ(ValueOf(buy, "eventValue"), "1");

    CConfig::GetInstance()->SetEnvironment(true);
    stats.Report(STATS_CATEGORY_MAIN, STATS_ACTION_START, "", "");
    stats.Report(STATS_CATEGORY_TRADE, STATS_ACTION_SELL, "0", "");
    // The configuration object is shared by the whole process and must be put back for later
    // tests. This happens before the requests are awaited, so the "2" expected for the sale
    // depends on Report having taken the environment during the call.
    CConfig::GetInstance()->SetEnvironment(false);
    std::vector<std::string> userTypes;
    for (const RecordedRequest& r : WaitForRequests(4))
        userTypes.push_back(ValueOf(ParseTarget(r.strTarget), "userType"));
    // The first two requests have a known order and stay in place; only the last two are sorted,
    // which puts "1" before "2".
    std::sort(userTypes.begin() + 2, userTypes.end()); // the two workers may arrive in either order
    EXPECT_EQ(userTypes, (std::vector<std::string>{"1", "3", "1", "2"}));
}

TEST_F(BehaviorStatsTest, TheAccountSessionIsCarriedAsItsDigestText) {
    CBehaviorStats stats(m_strMachineId);
    stats.SetAccountSession("session-abc");
    stats.Report(STATS_CATEGORY_RISKCONTROL, STATS_ACTION_CLICKTRADEREPORT, "1", "");
    const auto requests = WaitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    // The field holds the digest text of the session, so the receiver can tell sessions apart
    // without being sent the session itself.
    EXPECT_EQ(ValueOf(ParseTarget(requests[0].strTarget), "AccountSessionID"),
              CStringToAnsi(Md5Hex(AnsiToCString("session-abc"))));
}

TEST_F(BehaviorStatsTest, NothingLeavesWithoutAServiceAddressOrAMachineIdentifier) {
    {
        // First case: a machine identifier is there but the service address is empty.
        WriteFile("config/qdclt.ini", "[risk]\nhost=\n");
        CBehaviorStats stats(m_strMachineId);
        stats.Report(STATS_CATEGORY_MAIN, STATS_ACTION_LOGIN, "", "");
    }
    {
        WriteFile("config/qdclt.ini", "[risk]\nhost=" + m_server->Url("/risk") + "\n");
        // Second case: the address is valid again but the identifier file does not exist.
        CBehaviorStats stats((m_tmp / "no-such-file").string());
        stats.Report(STATS_CATEGORY_MAIN, STATS_ACTION_LOGIN, "", "");
    }
    // Both reporters have ended and waited for their workers, so a request would already be under
    // way. In the good case nothing ends the wait early and it takes the full 300 ms.
    EXPECT_TRUE(WaitForRequests(1, 300).empty());
}

TEST_F(BehaviorStatsTest, ConfigurationDefaultsApplyWhenValuesAreMissing) {
    WriteFile("config/qdclt.ini", "[risk]\nhost=" + m_server->Url("/risk") + "\nBusinessPlatform=7\n");
    WriteFile("config/custom.ini", "");
    WriteFile("config/qdsvr.ini", "[system]\nautorun=0\n");
    // Without a [Version] section, each of the three parts falls back to 1.
    EXPECT_EQ(GetClientVersion(), "1.1.1");
    CBehaviorStats stats(m_strMachineId);
    stats.Report(STATS_CATEGORY_MAIN, STATS_ACTION_QUIT, "", "");
    const auto requests = WaitForRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    const Query query = ParseTarget(requests[0].strTarget);
    EXPECT_EQ(ValueOf(query, "channel"), "default");
    EXPECT_EQ(ValueOf(query, "businessPlatform"), "7");
    EXPECT_EQ(ValueOf(query, "platformVersion"), "1.1.1");
}

TEST_F(BehaviorStatsTest, AFailedRequestIsLoggedWithTheLibraryCode) {
    const std::filesystem::path log = m_tmp / "log.txt";
    CString strSavedPath;
    {
        CMyLock lock(&g_csLog); // the worker of an earlier test may still be writing a line
        strSavedPath = g_strLogPath;
        g_strLogPath = Utf8ToCString(log.string());
    }
    // The log level and path are globals shared with other tests, so both are saved here and
    // restored once the log has been read.
    const int nSavedLevel = g_nLogLevel;
    g_nLogLevel = 1;
    int nClosedPort = 0;
    {
        // Opened and closed at once just to learn a port number on which nothing listens any more.
        // A connection to it is refused, which libcurl reports as code 7.
        CLocalHttpServer closed([](const RecordedRequest&, CHttpConnection&) {});
        nClosedPort = closed.Port();
    }
    WriteFile("config/qdclt.ini", "[risk]\nhost=http://127.0.0.1:" + std::to_string(nClosedPort) + "/risk\n");
    {
        CBehaviorStats stats(m_strMachineId);
        stats.Report(STATS_CATEGORY_MAIN, STATS_ACTION_QUIT, "", "");
    } // the reporter's end waits for its worker
    std::ifstream in(log);
    const std::string strLog((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    {
        CMyLock lock(&g_csLog);
        g_strLogPath = strSavedPath;
    }
    g_nLogLevel = nSavedLevel;
    EXPECT_NE(strLog.find("CBehaviorStats curl error(7)"), std::string::npos) << strLog;
}

TEST_F(BehaviorStatsTest, TheEndWaitsForReportsInFlightAndAShortWaitGivesUp) {
    std::promise<void> release;
    // A shared future is needed because the handler waits on it for both requests. Once the
    // promise is set, the second request passes straight through.
    std::shared_future<void> released = release.get_future().share();
    CLocalHttpServer slow([released](const RecordedRequest&, CHttpConnection& c) {
        released.wait();
        c.Reply(200, "{}");
    });
    WriteFile("config/qdclt.ini", "[risk]\nhost=" + slow.Url("/risk") + "\n");
    auto pStats = std::make_unique<CBehaviorStats>(m_strMachineId);
    EXPECT_TRUE(pStats->WaitForReports(0)); // nothing sent yet
    pStats->Report(STATS_CATEGORY_MAIN, STATS_ACTION_QUIT, "", "");
    EXPECT_FALSE(pStats->WaitForReports(20)); // the service holds its reply
    // The service is let go from another thread while this one is already waiting, so the wait has
    // to notice a worker that ends during it. The 60 seconds are just an upper limit.
    std::thread releaser([&release] { release.set_value(); });
    EXPECT_TRUE(pStats->WaitForReports(60000));
    releaser.join();
    pStats->Report(STATS_CATEGORY_MAIN, STATS_ACTION_LOGIN, "", "");
    pStats.reset(); // returns only when the second worker is done
    // Two recorded requests confirm that the second report was sent before the reporter was gone.
    EXPECT_EQ(slow.Requests().size(), 2u);
}

TEST(MachineGuidTest, OnlyThirtyTwoHexadecimalDigitsCount) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tessera-machine-id-" + std::to_string(getpid()));
    // Accepted are exactly 32 hexadecimal digits, optionally followed by a line end, with the
    // letter case kept. The refused texts include 31 and 33 digits and one of 32 characters in
    // which four are hyphens, so checking the length alone would not be enough.
    const std::pair<std::string, std::string> cases[] = {
        {"4c4c4544003510538034b4c04f4e4d32\n", "4c4c4544003510538034b4c04f4e4d32"},
        {"4C4C4544003510538034B4C04F4E4D32", "4C4C4544003510538034B4C04F4E4D32"},
        {"", ""},
        {"uninitialized\n", ""},
        {"4c4c4544003510538034b4c04f4e4d3\n", ""},
        {"4c4c4544003510538034b4c04f4e4d32a\n", ""},
        {"4c4c4544-0035-1053-8034-b4c04f4e\n", ""},
    };
    for (const auto& [content, expected] : cases) {
        // The stream is a temporary and closes at the end of this statement, so the content is on
        // file before GetMachineGuid reads it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
        EXPECT_EQ(GetMachineGuid(file.string()), expected) << content;
    }
    std::filesystem::remove(file);
    EXPECT_EQ(GetMachineGuid(file.string()), "");
}
