// The web login of the message service and the report sign-on: parameter text, replies, the sign-on addresses,
// the URL encoding, and the whole chain against the demo platform.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/CoreMessages.h"
#include "core/DownloadJob.h"
#include "platform/Encoding.h"
#include "platform/Wnd.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/DemoServer.h"
#include "support/Pump.h"
#include "web/UrlEncode.h"
#include "web/WebLogin.h"
#include "web/WebMsgList.h"

namespace {

// Checks the web sign-on from the text it sends to the page it ends on. The table tests cover the
// pure steps: encoding, the login parameter, reply parsing and the addresses. WebSignOnTest then
// chains them against a local demo server: the login reply gives the sid and customer id, these
// register for a ticket, and the ticket opens the report page. Each reply travels through a file
// that DownloadJob writes and Fetch reads back once the window has received the completion
// message.
std::string LoginU8(const CString& text) {
    return CStringToUtf8(text);
}

// The time is fixed in seconds so that the expected text can be exact: 1772438400 appears in the
// parameter as the millisecond value 1772438400000.
WebLoginParams Params(const CString& password, int lang = 0, bool demo = true) {
    WebLoginParams p;
    p.userId = u"31000001";
    p.password = password;
    p.langType = lang;
    p.demo = demo;
    p.companyId = u"1";
    p.now = 1772438400;
    return p;
}

// The value of a query key, percent-decoded once.
std::string QueryValue(const std::string& url, const std::string& key) {
    // The first place where the key and "=" occur counts, even inside a longer key. An address
    // nested in a value does no harm, since its own "=" and "&" are percent-encoded.
    const std::size_t at = url.find(key + "=");
    if (at == std::string::npos)
        return "<none>";
    const std::size_t start = at + key.size() + 1;
    // For the last value find returns npos; the count is then huge and substr stops at the end of
    // the text.
    const std::string raw = url.substr(start, url.find('&', start) - start);
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // An escape needs two characters after the "%". In "%2Fc" the digits "2F" become "/", i
        // moves on to 2, and the loop's own step brings it to "c".
        if (raw[i] == '%' && i + 2 < raw.size() + 0) {
            out += static_cast<char>(std::strtol(raw.substr(i + 1, 2).c_str(), nullptr, 16));
            // Decoding happens once only, so "%253A" becomes "%3A" and an inner layer of encoding
            // stays visible.
            i += 2;
        } else
            out += raw[i] == '+' ? ' ' : raw[i];
    }
    return out;
}

} // namespace

TEST(UrlEncodeTest, Table) {
    // Only ASCII letters and digits pass unchanged in these cases. Space, tab and line ends become
    // "+", and other characters become the upper-case hex of their UTF-8 bytes, so "中" gives three
    // escapes. Even "-_.~" is encoded, which common URL encoders leave alone.
    const struct {
        const char16_t* in;
        const char* out;
    } cases[] = {
        {u"a b/c", "a+b%2Fc"},
        {u"中", "%E4%B8%AD"},
        {u"-_.~", "%2D%5F%2E%7E"},
        {u"\t\n\r", "+++"},
        {u"", ""},
        {u"Az09", "Az09"},
        {u"{\"updatetime\":-1}", "%7B%22updatetime%22%3A%2D1%7D"},
    };
    for (const auto& c : cases) {
        // The old content must be replaced, not appended to, even for empty input. The return
        // value is the length of the encoded text.
        std::string out = "stale";
        EXPECT_EQ(UrlEncodeUtf8(c.in, out), static_cast<int>(std::string(c.out).size())) << LoginU8(c.in);
        EXPECT_EQ(out, c.out) << LoginU8(c.in);
    }
    EXPECT_EQ(LoginU8(Utf8ToWideStr("\xE4\xB8\xAD")), "中");
    EXPECT_EQ(LoginU8(Utf8ToWide(nullptr)), "");
}

TEST(WebLoginTextTest, ParameterValuesAreEncodedEachAlone) {
    // The "&" and "=" of the second password come out as %26 and %3D, so it stays one value and
    // the real userType follows unchanged. Language 0 gives zh_CN; 1 and 2 both give zh_TW.
    const struct {
        const char16_t* password;
        int lang;
        bool demo;
        const char* text;
    } cases[] = {
        {u"demo0001", 0, true,
         "userId=31000001&password=demo0001&lang=zh_CN&userType=demo&companyId=1&platTypeKey=wkst&timeStamp="
         "1772438400000"},
        {u"x&userType=real", 1, true,
         "userId=31000001&password=x%26userType%3Dreal&lang=zh_TW&userType=demo&companyId=1&platTypeKey=wkst&"
         "timeStamp=1772438400000"},
        {u"a b", 2, false,
         "userId=31000001&password=a+b&lang=zh_TW&userType=real&companyId=1&platTypeKey=wkst&timeStamp=1772438400000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebLoginParamText(Params(c.password, c.lang, c.demo)), c.text) << LoginU8(c.password);
}

TEST(WebLoginTextTest, LoginReplyTable) {
    const struct {
        const char* name;
        std::string text;
        bool success;
        const char* token;
        const char* sid;
        bool hasExpire;
        long long expire;
        long long customer;
    } cases[] = {
        {"whole",
         R"({"code":"success","data":{"token":"t1","sid":"s1","expireTime":1772442000000,"zep4CustomerId":12}})", true,
         "t1", "s1", true, 1772442000000LL, 12},
        {"no customer", R"({"code":"success","data":{"token":"t1","sid":"s1"}})", true, "t1", "s1", false, 0, 0},
        {"marker on the second line", "{\"x\":1}\n{\"code\":\"success\",\"token\":\"t\",\"sid\":\"s\"}", false, "", "",
         false, 0, 0},
        {"escaped quote cuts the token", R"({"code":"success","token":"ab\"cd","sid":"s"})", true, "ab\\", "s", false,
         0, 0},
        {"no token", R"({"code":"success","sid":"s"})", true, "", "s", false, 0, 0},
        {"unclosed sid", R"({"code":"success","token":"t","sid":"s)", true, "t", "", false, 0, 0},
        {"fail", R"({"code":"fail","token":"t","sid":"s"})", false, "", "", false, 0, 0},
        {"empty", "", false, "", "", false, 0, 0},
    };
    for (const auto& c : cases) {
        const WebLoginReply r = ParseWebLoginReply(c.text);
        EXPECT_EQ(r.success, c.success) << c.name;
        EXPECT_EQ(LoginU8(r.token), c.token) << c.name;
        EXPECT_EQ(LoginU8(r.sid), c.sid) << c.name;
        EXPECT_EQ(r.hasExpireTime, c.hasExpire) << c.name;
        EXPECT_EQ(r.expireTime, c.expire) << c.name;
        EXPECT_EQ(r.customerId, c.customer) << c.name;
    }
    // Only the first 1,023 bytes of the first line count.
    EXPECT_FALSE(ParseWebLoginReply(std::string(1020, ' ') + R"({"code":"success"})").success);
    EXPECT_EQ(LoginU8(ParseSsoTicket(R"({"code":"success","data":"TK-1"})")), "TK-1");
    EXPECT_EQ(LoginU8(ParseSsoTicket(R"({"code":"fail","data":"TK-1"})")), "");
    // A success whose data is an object rather than a string gives no ticket.
    EXPECT_EQ(LoginU8(ParseSsoTicket(R"({"code":"success","data":{}})")), "");
}

TEST(WebLoginTextTest, SignOnAddresses) {
    // A customer id of 0, which is what a reply without one yields, is still sent as "0" rather
    // than left out.
    for (const auto& c : {std::pair<long long, const char*>{12, "12"}, {0, "0"}}) {
        const std::string url =
            LoginU8(BuildSsoRegisterUrl(u"http://h:1/news/demo", u"http://h:1/report/demo", u"S 1", c.first));
        // rfind with position 0 tests only the start of the text. The space in the sid shows that
        // it is encoded too.
        EXPECT_EQ(url.rfind("http://h:1/news/demo/sso/register?_sid=S+1&", 0), 0u) << url;
        EXPECT_EQ(QueryValue(url, "loginname"), c.second);
        EXPECT_EQ(QueryValue(url, "weblinkId"), "WKST_REPORT");
        EXPECT_EQ(QueryValue(url, "fromURL"), "WKST");
        EXPECT_EQ(QueryValue(url, "toURL"), "http://h:1/report/demo/tradeRecord.do");
    }
    // Zero takes a plus sign like the positive zones.
    const struct {
        int zone;
        const char* text;
    } zones[] = {{-5, "GMT-5"}, {0, "GMT+0"}, {8, "GMT+8"}};
    for (const auto& z : zones) {
        EXPECT_EQ(LoginU8(ReportTimeZoneText(z.zone)), z.text);
        const std::string url = LoginU8(BuildReportPageUrl(u"http://h:1/report/demo", u"TK", 0, z.zone, u""));
        EXPECT_EQ(url.rfind("http://h:1/report/demo/rgsLogin.rgs?token=TK&lang=zh_CN&platform=ZEP4&service=", 0), 0u);
        const std::string service = QueryValue(url, "service");
        // QueryValue turns a bare "+" into a space, so the plus in "GMT+8" survives only because
        // it is escaped in the outer address. The full comparison also shows that an empty session
        // id adds no AccountSessionID.
        EXPECT_EQ(service, std::string("http://h:1/report/demo/tradeRecord.do?locale=zh_CN&timeZones=") + z.text +
                               "&deviceType=WKST");
    }
    const std::string withSession = QueryValue(LoginU8(BuildReportPageUrl(u"http://h", u"TK", 1, 8, u"abc")), "service");
    EXPECT_NE(withSession.find("&AccountSessionID="), std::string::npos) << withSession;
    EXPECT_NE(withSession.find("&deviceType=WKST"), std::string::npos);
    EXPECT_EQ(QueryValue(LoginU8(BuildReportPageUrl(u"http://h", u"TK", 2, 8, u"")), "lang"), "zh_TW");
}

namespace {

// A window that keeps the download completions it receives.
class ReplyWnd : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> replies;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_DOWNLOAD_COMPLETE)
            replies.emplace_back(wParam, lParam);
        // The message still goes on to the base class; the window only takes notes.
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class WebSignOnTest : public ProgramFolderFixture {
protected:
    // The server has to run before its port can be asked for. The key file is copied under the
    // name that the login test passes to BuildWebLoginRequest, and the config folder is made
    // because replies are stored there.
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        std::filesystem::copy_file(std::string(TESSERA_APP_DIR) + "/public.pem", Path("tessera-demo.pem"),
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::create_directories(Path("config"));
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        base = "http://127.0.0.1:" + std::to_string(server.Port("web"));
    }
    void TearDown() override {
        wnd.DestroyWindow();
        std::error_code ec;
        // The error code overload keeps a file that is already gone from throwing during the
        // clean-up.
        std::filesystem::remove(Path("tessera-demo.pem"), ec);
        ProgramFolderFixture::TearDown();
    }
    // Runs one request to its completion and returns the reply file's text.
    std::string Fetch(const CString& url, const CString& file, int type, const std::string& body, bool post) {
        // An entry left from the previous request would end the wait before this one is done.
        wnd.replies.clear();
        job.StartPostToFile(url, file, type, post ? 1 : 0, wnd.m_hWnd, body);
        EXPECT_TRUE(PumpUntil([&] { return !wnd.replies.empty(); }, 10000));
        std::string text;
        // The file is read only when wParam reports 1; otherwise the text stays empty, which the
        // parsers treat as no success. The job takes a full path, while ReadWebReplyFile takes one
        // relative to the program folder, so the prefix is cut off.
        if (!wnd.replies.empty() && wnd.replies[0].first == 1)
            ReadWebReplyFile(file.Mid(GetAppDir().GetLength()), text);
        return text;
    }
    // Members are destroyed in reverse order, so the job goes before the window object and the
    // server it works with.
    DemoServer server;
    ReplyWnd wnd;
    DownloadJob job;
    std::string base;
};

} // namespace

// Each step feeds the next, so the ones whose result is needed later use ASSERT and stop the test
// at the first break.
TEST_F(WebSignOnTest, LoginRegisterAndReportPage) {
    const CString news = Utf8ToCString(base + "/news/demo");
    const CString report = Utf8ToCString(base + "/report/demo");
    const WebLoginRequest request = BuildWebLoginRequest(news, u"tessera-demo", Params(u"demo0001"));
    ASSERT_FALSE(request.url.IsEmpty());
    // The parameter travels in the body only.
    EXPECT_EQ(request.url.Find(u"param"), -1);
    EXPECT_EQ(request.body.rfind("param=", 0), 0u);

    const WebLoginReply login =
        ParseWebLoginReply(Fetch(request.url, GetAppDir() + WEB_LOGIN_REPLY_FILE, 0, request.body, true));
    ASSERT_TRUE(login.success);
    EXPECT_FALSE(login.token.IsEmpty());
    EXPECT_FALSE(login.sid.IsEmpty());
    EXPECT_TRUE(login.hasExpireTime);

    const CString ticket = ParseSsoTicket(Fetch(BuildSsoRegisterUrl(news, report, login.sid, login.customerId),
                                                GetAppDir() + u"config/redirect1.txt", 1, "", false));
    ASSERT_FALSE(ticket.IsEmpty());
    // The report page signs on with the ticket and lands on the account's deals.
    const std::string page =
        Fetch(BuildReportPageUrl(report, ticket, 0, 8, u""), GetAppDir() + u"config/report.txt", 1, "", false);
    EXPECT_NE(page.find("31000001"), std::string::npos) << page.substr(0, 400);

    // A password that tries to add a second userType is one value: the demo account's login is refused.
    const WebLoginRequest forged = BuildWebLoginRequest(news, u"tessera-demo", Params(u"demo0001&userType=real"));
    EXPECT_FALSE(
        ParseWebLoginReply(Fetch(forged.url, GetAppDir() + WEB_LOGIN_REPLY_FILE, 0, forged.body, true)).success);
}
