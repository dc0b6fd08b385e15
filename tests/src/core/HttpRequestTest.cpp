/*
 * Runs the HTTP helpers against small servers on the loopback interface and compares both ends:
 * the request the server recorded, and the result code, reply text and length the caller got back.
 * The fixture gives each test its own data folder through XDG_DATA_HOME, and puts that variable
 * and the shared time-outs back afterwards, since both outlive a single test. A TLS server with a
 * self-signed certificate covers the refusal of unverified peers. The query-string and
 * percent-encoding tests at the end are pure text checks and use neither the fixture nor a server.
 */
#include "core/HttpRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LocalHttpServer.h"

namespace {

// Keeps the cookie file of the tests in a private temporary data folder and restores the time-outs.
class HttpRequestTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders. Anything left under the same name is removed first, so no old cookie
        // file can affect the result.
        m_dir =
            std::filesystem::temp_directory_path() / ("tessera-http-" + std::to_string(getpid()) + "-" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        const char* pszOld = std::getenv("XDG_DATA_HOME");
        // An unset variable and an empty one are different states, so the flag is kept apart from
        // the text. The text is copied because the setenv below may invalidate the pointer getenv
        // returned.
        m_bHadDataHome = pszOld != nullptr;
        if (pszOld)
            m_strOldDataHome = pszOld;
        setenv("XDG_DATA_HOME", m_dir.c_str(), 1);
        m_oldTimeouts = GetHttpTimeouts();
    }
    // Undoes SetUp, which must have stored the old values first. A variable that was not set
    // before is removed again, not left behind as an empty string.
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

// Gives the position of the first header with exactly this spelling, or npos if there is none. As
// npos is the largest size_t, an absent header compares as later than a present one.
std::size_t IndexOfHeader(const RecordedRequest& req, const std::string& strName) {
    for (std::size_t i = 0; i < req.headers.size(); ++i)
        if (req.headers[i].first == strName)
            return i;
    return std::string::npos;
}

// A TLS listener on a free loopback port with a freshly made self-signed certificate for 127.0.0.1. It
// accepts connections and attempts the handshake; a client that verifies certificates must give up.
class CSelfSignedTlsServer {
public:
    // Builds key, certificate and context first, then the listening socket, and starts the thread
    // last, because the thread uses both the context and the socket from its first round.
    CSelfSignedTlsServer() {
        EVP_PKEY* pKey = EVP_RSA_gen(2048);
        X509* pCert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(pCert), 1);
        // Valid from a minute ago until an hour ahead, so the dates are not what makes a client
        // refuse it.
        X509_gmtime_adj(X509_getm_notBefore(pCert), -60);
        X509_gmtime_adj(X509_getm_notAfter(pCert), 3600);
        X509_set_pubkey(pCert, pKey);
        X509_NAME* pName = X509_get_subject_name(pCert);
        X509_NAME_add_entry_by_txt(pName, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        // Issuer and subject are the same name and the certificate is signed with its own key,
        // which makes it self-signed. The signature covers the other fields, so signing has to
        // come after they are all set.
        X509_set_issuer_name(pCert, pName);
        X509_sign(pCert, pKey, EVP_sha256());
        m_pCtx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_pCtx, pCert);
        SSL_CTX_use_PrivateKey(m_pCtx, pKey);
        // The context holds its own references to the certificate and the key, so the local ones
        // can be released here.
        X509_free(pCert);
        EVP_PKEY_free(pKey);

        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays 0, which lets the system pick a free one at bind; getsockname then reads
        // back which one it was.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(m_fd, 4);
        socklen_t len = sizeof addr;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        m_nPort = ntohs(addr.sin_port);
        m_thread = std::thread([this] {
            while (!m_stop) {
                // Waits at most 50 ms at a time, so the loop looks at m_stop again soon even if no
                // client connects. A blocking accept would leave the destructor stuck in join.
                pollfd p{m_fd, POLLIN, 0};
                if (poll(&p, 1, 50) <= 0)
                    continue;
                const int fd = accept(m_fd, nullptr, nullptr);
                if (fd < 0)
                    continue;
                SSL* pSsl = SSL_new(m_pCtx);
                SSL_set_fd(pSsl, fd);
                // Counted before the handshake is attempted, so a client that breaks it off over
                // the certificate is counted too.
                ++m_nHandshakes;
                // A client that accepted the certificate would get a complete 200 reply and report
                // success, which the test would notice. The length is the whole text: 17 for the
                // status line, 19 for the header line, 2 for the blank line and 2 for the body
                // make 40.
                if (SSL_accept(pSsl) == 1)
                    SSL_write(pSsl, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 40);
                // SSL_free does not close a descriptor given through SSL_set_fd, so it is closed
                // separately.
                SSL_free(pSsl);
                close(fd);
            }
        });
    }
    // The thread must have ended before the socket and the context it uses are released.
    ~CSelfSignedTlsServer() {
        m_stop = true;
        m_thread.join();
        close(m_fd);
        SSL_CTX_free(m_pCtx);
    }
    int Port() const { return m_nPort; }
    int Handshakes() const { return m_nHandshakes; }

private:
    SSL_CTX* m_pCtx = nullptr;
    int m_fd = -1;
    int m_nPort = 0;
    // Atomic because the test's thread and the server thread both access these two while the
    // server runs.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_nHandshakes{0};
    std::thread m_thread;
};

// A port on which nothing listens: the port of a server that has been stopped.
int ClosedPort() {
    CLocalHttpServer server([](const RecordedRequest&, CHttpConnection&) {});
    // The port is read before the local server is destroyed on return, so the caller gets the
    // number of a port that has just been given up.
    return server.Port();
}

} // namespace

TEST_F(HttpRequestTest, JsonPostArrivesWithItsHeadersAndTheWholeReplyComesBack) {
    // The length is passed explicitly because construction from the pointer alone would stop at
    // the zero byte: 7 characters of JSON, the zero and 4 of tail make 12.
    const std::string strReplyBody("{\"a\":1}\0tail", 12); // a zero byte inside the body
    CLocalHttpServer server([&](const RecordedRequest&, CHttpConnection& c) {
        c.Reply(200, strReplyBody, "Content-Type: text/plain\r\n");
    });

    // The old text shows that the reply replaces the string's content and is not appended to it.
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
    // The built-in JSON header comes ahead of the caller's own. The two value checks above
    // establish that both headers are present.
    EXPECT_LT(IndexOfHeader(req, "Content-Type"), IndexOfHeader(req, "X-Service"));
    EXPECT_EQ(req.Header("User-Agent"), "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:13.0) Gecko/20100101 Firefox/13.0.1");
}

TEST_F(HttpRequestTest, WithoutThePostFlagTheRequestIsAPlainGet) {
    CLocalHttpServer server([](const RecordedRequest&, CHttpConnection& c) { c.Reply(200, "ok"); });
    std::string strReply;
    int nLen = 0;
    const std::string strUrl = server.Url("/stats?a=1");
    // With no POST there is no body to send, so a null body is passed.
    ASSERT_EQ(HttpPostJson(strUrl.c_str(), strUrl.c_str(), nullptr, strReply, nLen, FALSE, TRUE, FALSE), 0);
    EXPECT_EQ(strReply, "ok");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].strMethod, "GET");
    EXPECT_FALSE(requests[0].HasHeader("Content-Type"));
    EXPECT_TRUE(requests[0].strBody.empty());
}

TEST_F(HttpRequestTest, TokenHeadersComeInOrderAndTheTokenTextIsReplacedByTheReply) {
    // The JSON flag brings in the whole group of built-in headers, and the no-token flag takes
    // only the token out of it. Without JSON, just the caller's header is left.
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
        // A new server for each case, so its request 0 belongs to that case.
        CLocalHttpServer server([](const RecordedRequest&, CHttpConnection& conn) { conn.Reply(200, "{\"r\":2}"); });
        // The same string carries the token in and the reply out, so it has to be set again for
        // each case.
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
        // Names were collected in a fixed order; sorting them by position in the request turns the
        // list into the order of arrival, which is what gets compared.
        std::sort(seen.begin(), seen.end(), [&](const std::string& a, const std::string& b) {
            return IndexOfHeader(req, a) < IndexOfHeader(req, b);
        });
        EXPECT_EQ(seen, c.expected) << "json " << c.bJson << " no-token " << c.bNoToken;
        if (!c.bNoToken && c.bJson) {
            EXPECT_EQ(req.Header("token"), "tok-123");
        }
    }
}

// Nothing listens on the port, so the connection fails and no reply exists. The token string still
// ends up empty, so a caller that wants to retry must keep its own copy, while nLen holds its
// earlier value.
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
    // One second each keeps the test short. The server takes the connection and then stalls, so it
    // is the request limit that runs out; TearDown puts the old limits back.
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
    // A freshly constructed value is examined, not the limits in force, so SetHttpTimeouts calls
    // in other tests have no influence.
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
    // The second of the three flags is the jar flag: set here, it makes the call write received
    // cookies to the file.
    ASSERT_EQ(HttpPostJson(nullptr, strUrl.c_str(), "", strReply, nLen, FALSE, TRUE, FALSE), 0);

    const std::filesystem::path file = m_dir / "tessera" / "cookie.txt";
    EXPECT_EQ(HttpCookieFilePath(), file.string());
    std::ifstream in(file);
    std::stringstream content;
    content << in.rdbuf();
    // In the cookie file a tab separates name and value.
    EXPECT_NE(content.str().find("sid\tabc"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The file must be readable and writable by its owner and nobody else. For the folder only the
    // group and other bits are tested, and all of them must be clear.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);

    // Without the jar flag the file is read and its cookie sent back.
    ASSERT_EQ(HttpPostJson(nullptr, strUrl.c_str(), "", strReply, nLen, FALSE, FALSE, FALSE), 0);
    EXPECT_EQ(server.Requests().at(1).Header("Cookie"), "sid=abc");
}

TEST_F(HttpRequestTest, AServerWithoutATrustedCertificateIsRefused) {
    CSelfSignedTlsServer server;
    std::string strReply = "kept";
    int nLen = 4;
    const std::string strUrl = "https://127.0.0.1:" + std::to_string(server.Port()) + "/login";
    EXPECT_EQ(HttpPostJson(nullptr, strUrl.c_str(), "{}", strReply, nLen, TRUE, TRUE, TRUE),
              CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(strReply, "kept");
    // Shows that the client did reach the server, so the refusal came from checking the
    // certificate and not from a failed connection.
    EXPECT_TRUE(server.Handshakes() >= 1);
}

TEST(ParseQueryStringTest, SplitsPiecesAndKeepsTheFirstValueOfAKey) {
    struct Case {
        const char* pszQuery;
        std::map<std::string, std::string> expected;
    };
    // A piece splits at its first '=', so "utm_source=x=y" keeps "x=y" as its value. Empty and
    // null input both give one entry with an empty key, and percent escapes stay undecoded.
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
    // The limit counts the key and the '=' as well: 259 - 2 leaves 257 of the 300 characters.
    EXPECT_EQ(ParseQueryString(strLong.c_str()).at("k").size(), 257u);
}

TEST(PercentEncodeTest, EscapesEverythingButTheUnreservedCharacters) {
    // A space becomes %20 and not '+', while a literal '+' is escaped to %2B. The input is handled
    // byte by byte, so a two-byte character yields two escapes.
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
