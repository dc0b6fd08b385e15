#include "core/HttpRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <curl/curl.h>
#include <sys/stat.h>

#include "LocalHttpServer.h"

namespace {

// Keeps the cookie file of the tests in a private temporary data folder and restores the time-outs.
class HttpRequestTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir =
            std::filesystem::temp_directory_path() / ("tessera-http-" + std::to_string(getpid()) + "-" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        const char* pszOld = std::getenv("XDG_DATA_HOME");
        m_bHadDataHome = pszOld != nullptr;
        if (pszOld)
            m_strOldDataHome = pszOld;
        setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
        m_oldTimeouts = GetHttpTimeouts();
    }
    void TearDown() override {
        SetHttpTimeouts(m_oldTimeouts);
        if (m_bHadDataHome)
            setenv("XDG_DATA_HOME", m_strOldDataHome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(m_dir);
    }

    std::filesystem::path m_dir;
    bool m_bHadDataHome = false;
    std::string m_strOldDataHome;
    HttpTimeouts m_oldTimeouts;
};

std::size_t IndexOfHeader(const RecordedRequest& req, const std::string& strName) {
    for (std::size_t i = 0; i < req.headers.size(); ++i)
        if (req.headers[i].first == strName)
            return i;
    return std::string::npos;
}

// A port on which nothing listens: the port of a server that has been stopped.
int ClosedPort() {
    CLocalHttpServer server([](const RecordedRequest&, CHttpConnection&) {});
    return server.Port();
}

} // namespace

TEST_F(HttpRequestTest, JsonPostArrivesWithItsHeadersAndTheWholeReplyComesBack) {
    const std::string strReplyBody("{\"a\":1}\0tail", 12); // a zero byte inside the body
    CLocalHttpServer server([&](const RecordedRequest&, CHttpConnection& c) {
        c.Reply(200, strReplyBody, "Content-Type: text/plain\r\n");
    });

    std::string strReply = "old";
    int nLen = -1;
    const std::string strUrl = server.Url("/api/login?x=1");
    const int nResult =
        HttpPostJson("X-Service: back-office", strUrl.c_str(), "{\"user\":\"u\"}", strReply, nLen, TRUE, TRUE, TRUE);

    ASSERT_EQ(nResult, 0);
    EXPECT_EQ(strReply, strReplyBody);
    EXPECT_EQ(nLen, 12);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& req = requests[0];
    EXPECT_EQ(req.strMethod, "POST");
    EXPECT_EQ(req.strTarget, "/api/login?x=1");
    EXPECT_EQ(req.strBody, "{\"user\":\"u\"}");
    EXPECT_EQ(req.Header("Content-Type"), "application/json");
    EXPECT_EQ(req.Header("X-Service"), "back-office");
    EXPECT_LT(IndexOfHeader(req, "Content-Type"), IndexOfHeader(req, "X-Service"));
    EXPECT_EQ(req.Header("User-Agent"), "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:13.0) Gecko/20100101 Firefox/13.0.1");
}

TEST_F(HttpRequestTest, WithoutThePostFlagTheRequestIsAPlainGet) {
    CLocalHttpServer server([](const RecordedRequest&, CHttpConnection& c) { c.Reply(200, "ok"); });
    std::string strReply;
    int nLen = 0;
    const std::string strUrl = server.Url("/stats?a=1");
    ASSERT_EQ(HttpPostJson(strUrl.c_str(), strUrl.c_str(), nullptr, strReply, nLen, FALSE, TRUE, FALSE), 0);
    EXPECT_EQ(strReply, "ok");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].strMethod, "GET");
    EXPECT_FALSE(requests[0].HasHeader("Content-Type"));
    EXPECT_TRUE(requests[0].strBody.empty());
}

TEST_F(HttpRequestTest, TokenHeadersComeInOrderAndTheTokenTextIsReplacedByTheReply) {
    struct Case {
        BOOL bJson;
        BOOL bNoToken;
        std::vector<std::string> expected; // header names in the order they must arrive
    };
    const Case cases[] = {
        {TRUE, FALSE, {"Content-Type", "callType", "Connection", "token", "X-Base"}},
        {TRUE, TRUE, {"Content-Type", "callType", "Connection", "X-Base"}},
        {FALSE, FALSE, {"X-Base"}},
    };
    for (const Case& c : cases) {
        CLocalHttpServer server([](const RecordedRequest&, CHttpConnection& conn) { conn.Reply(200, "{\"r\":2}"); });
        std::string strToken = "tok-123";
        int nLen = 0;
        const std::string strUrl = server.Url("/bo");
        ASSERT_EQ(HttpPostWithToken("X-Base: http://bo", strUrl.c_str(), "{}", strToken, nLen, TRUE, TRUE, c.bJson,
                                    c.bNoToken),
                  0);
        EXPECT_EQ(strToken, "{\"r\":2}");
        const RecordedRequest req = server.Requests().at(0);
        std::vector<std::string> seen;
        for (const char* name : {"Content-Type", "callType", "Connection", "token", "X-Base"})
            if (IndexOfHeader(req, name) != std::string::npos &&
                req.Header(name) != "application/x-www-form-urlencoded")
                seen.push_back(name); // (a form POST's own content type is libcurl's, not ours)
        std::sort(seen.begin(), seen.end(), [&](const std::string& a, const std::string& b) {
            return IndexOfHeader(req, a) < IndexOfHeader(req, b);
        });
        EXPECT_EQ(seen, c.expected) << "json " << c.bJson << " no-token " << c.bNoToken;
        if (!c.bNoToken && c.bJson) {
            EXPECT_EQ(req.Header("token"), "tok-123");
        }
    }
}

TEST_F(HttpRequestTest, AFailedTokenRequestStillConsumesTheTokenButLeavesTheLengthAlone) {
    const std::string strUrl = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/bo";
    std::string strToken = "secret";
    int nLen = 77;
    EXPECT_NE(HttpPostWithToken(nullptr, strUrl.c_str(), "{}", strToken, nLen, TRUE, TRUE, TRUE, FALSE), 0);
    EXPECT_TRUE(strToken.empty());
    EXPECT_EQ(nLen, 77);
}

TEST_F(HttpRequestTest, AServerThatNeverAnswersEndsWithATimeOutAndTheReplyUntouched) {
    HttpTimeouts timeouts;
    timeouts.nConnectSeconds = 1;
    timeouts.nRequestSeconds = 1;
    SetHttpTimeouts(timeouts);
    CLocalHttpServer server([](const RecordedRequest&, CHttpConnection& c) { c.Stall(10000); });
    std::string strReply = "previous";
    int nLen = 8;
    const std::string strUrl = server.Url("/slow");
    EXPECT_EQ(HttpPostJson(nullptr, strUrl.c_str(), "", strReply, nLen, TRUE, TRUE, TRUE), CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(strReply, "previous");
    EXPECT_EQ(nLen, 8);
}

TEST_F(HttpRequestTest, TheDefaultTimeOutsAreTenSecondsToConnectAndThirtyForARequest) {
    const HttpTimeouts defaults;
    EXPECT_EQ(defaults.nConnectSeconds, 10);
    EXPECT_EQ(defaults.nRequestSeconds, 30);
    EXPECT_EQ(defaults.nLowSpeedBytesPerSecond, 1);
    EXPECT_EQ(defaults.nLowSpeedSeconds, 30);
}

TEST_F(HttpRequestTest, CookiesAreKeptInTheUsersPrivateFolder) {
    CLocalHttpServer server(
        [](const RecordedRequest&, CHttpConnection& c) { c.Reply(200, "ok", "Set-Cookie: sid=abc; Path=/\r\n"); });
    std::string strReply;
    int nLen = 0;
    const std::string strUrl = server.Url("/login");
    ASSERT_EQ(HttpPostJson(nullptr, strUrl.c_str(), "", strReply, nLen, FALSE, TRUE, FALSE), 0);

    const std::filesystem::path file = m_dir / "tessera" / "cookie.txt";
    EXPECT_EQ(HttpCookieFilePath(), file.string());
    std::ifstream in(file);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_NE(content.str().find("sid\tabc"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST(ParseQueryStringTest, SplitsPiecesAndKeepsTheFirstValueOfAKey) {
    struct Case {
        const char* pszQuery;
        std::map<std::string, std::string> expected;
    };
    const Case cases[] = {
        {"a=1&b=&c", {{"a", "1"}, {"b", ""}, {"c", ""}}},
        {"a=1&a=2", {{"a", "1"}}},
        {"", {{"", ""}}},
        {nullptr, {{"", ""}}},
        {"utm_source=x=y&utm_medium=m", {{"utm_source", "x=y"}, {"utm_medium", "m"}}},
        {"k=a%20b", {{"k", "a%20b"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseQueryString(c.pszQuery), c.expected) << (c.pszQuery ? c.pszQuery : "(null)");

    // A piece is cut at 259 characters.
    const std::string strLong = "k=" + std::string(300, 'v');
    EXPECT_EQ(ParseQueryString(strLong.c_str()).at("k").size(), 257u);
}

TEST(PercentEncodeTest, EscapesEverythingButTheUnreservedCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Abc-09._~", "Abc-09._~"},
        {"a&b=c", "a%26b%3Dc"},
        {"http://x/y?z=1&w=2", "http%3A%2F%2Fx%2Fy%3Fz%3D1%26w%3D2"},
        {"50% +1", "50%25%20%2B1"},
        {"\xC4\xE3", "%C4%E3"}, // code page 936 bytes
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(PercentEncode(in), out) << in;
}
