// Browser pages of the web services against a server of the test's own: the report site's sign-on with a ticket,
// the report and account-centre pages held to the report session, and the registration and help pages.

#include <fstream>
#include <regex>
#include <sstream>

#include "PasswordHash.h"
#include "ServerLog.h"
#include "Store.h"
#include "WebTestSupport.h"

using namespace webtest;

namespace {

// Drives the report, account-centre, registration and help pages over real HTTP and checks the
// redirects, cookies and page text that come back. Tests of the session-bound pages first walk one
// chain: a web login yields a sid, the sid yields a ticket, and rgsLogin.rgs trades the ticket for
// a TesseraReport cookie that later requests carry. Page requests go through Get, which flattens
// the reply into a Page, so tests compare plain fields instead of library objects. Deals are
// planted straight into the server's database file, and expiry is reached by moving the server's
// clock through a hook.
struct Page {
    int status = 0;
    std::string body, location, cookie;
};

// GoogleTest builds a new fixture object for each TEST_F, so no cookie or ticket passes from one
// test to another; what tests have in common is the seeded accounts, such as 31000001 with the
// password demo0001.
class WebPagesTest : public WebServerTest {
protected:
    // A GET that does not follow redirects, with an optional report cookie.
    Page Get(const std::string& path, const std::string& cookie = "") {
        // A new client for each request keeps no connection or cookie from the one before, so the
        // session the server sees is exactly the one the caller passes in.
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(10, 0);
        httplib::Headers headers;
        // With no cookie given the header is left out altogether, which is how a test asks as a
        // visitor without a session.
        if (!cookie.empty())
            headers.emplace("Cookie", "TesseraReport=" + cookie);
        auto r = c.Get(path.c_str(), headers);
        Page p;
        // No reply at all, such as a timeout, leaves status at 0, which matches no HTTP status and
        // so fails the caller's check.
        if (!r)
            return p;
        p.status = r->status;
        p.body = r->body;
        p.location = r->get_header_value("Location");
        const std::string set = r->get_header_value("Set-Cookie");
        // The prefix is 14 characters long. For "TesseraReport=ab12; Path=/" the semicolon is at
        // 18, so 4 characters, "ab12", are taken; without a semicolon the count is huge and substr
        // takes the rest. Another cookie, or none, leaves the field empty.
        if (set.rfind("TesseraReport=", 0) == 0)
            p.cookie = set.substr(14, set.find(';') - 14);
        return p;
    }
    // The sign-on chain up to the ticket: web login, then sso/register.
    std::string Ticket(const std::string& account, const std::string& password, const char* env,
                       std::string* sid = nullptr) {
        const Json::Value login = CallJson("GET", std::string("/news/") + env +
                                                      "/loginApi?apiUser=tessera-demo&param=" +
                                                      LoginParam(account, password, env));
        // Handed out for tests that also use the sid itself, as an alternative to the cookie or as
        // a text to look for in the log.
        if (sid)
            *sid = login["sid"].asString();
        const Json::Value sso = CallJson("GET", std::string("/news/") + env +
                                                    "/sso/register?_sid=" + Encode(login["sid"].asString()) +
                                                    "&loginname=0&weblinkId=WKST_REPORT&fromURL=WKST&toURL=x");
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns a string.
        EXPECT_EQ(sso["code"].asString(), "success") << sso;
        return sso["data"].asString();
    }
    // rgsLogin.rgs as the report window writes it, the service encoded once.
    Page SignOn(const char* env, const std::string& ticket, const std::string& service, const char* lang = "zh_CN") {
        // The service is an address with its own "?" and "&"; unencoded, its parameters would be
        // read as parameters of the sign-on.
        return Get(std::string("/report/") + env + "/rgsLogin.rgs?token=" + ticket + "&lang=" + lang +
                   "&platform=ZEP4&service=" + Encode(service));
    }
    // Writes a deal through a second Store on the running server's database file, so the pages
    // find it as a stored row without any trading.
    void AddDeal(const std::string& account, std::int64_t id, std::int64_t time, int dir, const char* symbol) {
        ServerLog log;
        Store store(log);
        std::string error;
        // A fatal assertion leaves only this helper; the calling test runs on, already marked as
        // failed.
        ASSERT_TRUE(store.Open(server.DataDir() / "platform.db", error)) << error;
        store.Transaction([&](Store& s) {
            // INSERT from a SELECT turns the account number into the internal id that deals refer
            // to. A number that no account holds selects no row, so nothing is inserted and no
            // error is raised.
            Statement(s.Handle(), "INSERT INTO deals (id, account_id, position_id, order_id, dir, reason, symbol, "
                                  "volume, price, time, profit, balance_before, balance_after) SELECT ?1, id, 1, 1, "
                                  "?2, 1, ?3, 1.5, 2345.67, ?4, 12.5, 0, 0 FROM accounts WHERE number = ?5")
                .Bind(1, id)
                .Bind(2, dir)
                .Bind(3, symbol)
                .Bind(4, time)
                .Bind(5, account)
                .Run();
        });
        store.Close();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }
};

} // namespace

TEST_F(WebPagesTest, SignOnTakesATicketOnceAndOpensTheAskedReportPage) {
    AddDeal("31000001", 900001, 1772438400, 1, "XAUUSD"); // 2026-03-02 08:00:00 UTC
    AddDeal("31000001", 900002, 1772445600, 2, "XAGUSD"); // 10:00:00 UTC
    // Has the same time as the second deal but belongs to another account, so only the filter by
    // account can keep it off the first account's page.
    AddDeal("31000002", 900003, 1772445600, 1, "OTHERSYM");

    const std::string ticket = Ticket("31000001", "demo0001", "demo");
    const std::string service = Base() + "/report/demo/tradeRecord.do?locale=zh_CN&timeZones=GMT+8&"
                                         "AccountSessionID=0123456789abcdef0123456789abcdef&deviceType=WKST";
    const Page signOn = SignOn("demo", ticket, service);
    EXPECT_EQ(signOn.status, 302);
    // Scheme and host are dropped, the query is kept character for character, and lang is joined
    // with "&" because a query is already there.
    EXPECT_EQ(signOn.location, "/report/demo/tradeRecord.do?locale=zh_CN&timeZones=GMT+8&"
                               "AccountSessionID=0123456789abcdef0123456789abcdef&deviceType=WKST&lang=zh_CN");
    // Fatal, because the requests below send this cookie and would all be refused without it.
    ASSERT_EQ(signOn.cookie.size(), 32u);
    // Single use.
    EXPECT_EQ(SignOn("demo", ticket, service).status, 403);

    // The account's deals, newest first, in the asked zone ("+" arrives as a blank after the redirect's decoding).
    struct Zone {
        const char* query;
        // The zone the page says it used: an unknown name ("Mars") and an offset out of range
        // ("GMT+99") both fall back to GMT+0.
        const char* shown;
        // Local time of the newer deal, made at 10:00 UTC: 18:00 in GMT+8 and 05:00 in GMT-5.
        const char* first;
        // Local time of the older deal, made at 08:00 UTC, which the page must show further down.
        const char* second;
    } zones[] = {
        {"GMT+8", "GMT+8", "2026-03-02 18:00:00", "2026-03-02 16:00:00"},
        {"GMT%2B8", "GMT+8", "2026-03-02 18:00:00", "2026-03-02 16:00:00"},
        {"GMT-5", "GMT-5", "2026-03-02 05:00:00", "2026-03-02 03:00:00"},
        {"GMT+0", "GMT+0", "2026-03-02 10:00:00", "2026-03-02 08:00:00"},
        {"Mars", "GMT+0", "2026-03-02 10:00:00", "2026-03-02 08:00:00"},
        {"GMT+99", "GMT+0", "2026-03-02 10:00:00", "2026-03-02 08:00:00"},
    };
    for (const Zone& z : zones) {
        const Page p = Get(std::string("/report/demo/tradeRecord.do?locale=zh_CN&timeZones=") + z.query, signOn.cookie);
        EXPECT_EQ(p.status, 200) << z.query;
        EXPECT_NE(p.body.find("<b>31000001</b>"), std::string::npos) << z.query;
        EXPECT_NE(p.body.find(std::string("<p class=\"zone\">") + z.shown + "</p>"), std::string::npos) << z.query;
        const size_t first = p.body.find(z.first), second = p.body.find(z.second);
        // Both finds must be checked on their own: a missing second time gives npos, the largest
        // size_t, and the order check below would still pass.
        EXPECT_NE(first, std::string::npos) << z.query;
        EXPECT_NE(second, std::string::npos) << z.query;
        EXPECT_LT(first, second) << z.query;
        EXPECT_NE(p.body.find("XAGUSD"), std::string::npos);
        EXPECT_EQ(p.body.find("OTHERSYM"), std::string::npos) << "another account's deal";
    }
    // The opposite view proves that the third deal is stored and shown to its owner, so its
    // absence above is due to the filter. A new ticket is needed, as each works once.
    const Page other = Get("/report/demo/tradeRecord.do?locale=zh_CN&timeZones=GMT+8",
                           SignOn("demo", Ticket("31000002", "demo0002", "demo"), service).cookie);
    EXPECT_NE(other.body.find("OTHERSYM"), std::string::npos);
    EXPECT_EQ(other.body.find("XAGUSD"), std::string::npos);
    const Page none = Get("/report/demo/tradeRecord.do?locale=zh_CN&timeZones=GMT+8",
                          SignOn("demo", Ticket("31000003", "demo0003", "demo"), service).cookie);
    EXPECT_NE(none.body.find("没有成交记录"), std::string::npos);
}

// The report page speaks the language of the sign-on, whatever locale the service address names (the terminal's
// always says zh_CN).
TEST_F(WebPagesTest, TheReportSpeaksTheSignOnsLanguage) {
    const std::string service = Base() + "/report/demo/tradeRecord.do?locale=zh_CN&timeZones=GMT+8&deviceType=WKST";
    const struct {
        const char* lang;
        const char* heading; // the page's heading
    } cases[] = {{"zh_CN", "<h1>成交记录</h1>"}, {"zh_TW", "<h1>成交記錄</h1>"}, {"en", "<h1>Trade record</h1>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        const Page signOn = SignOn("demo", Ticket("31000001", "demo0001", "demo"), service, c.lang);
        ASSERT_EQ(signOn.status, 302);
        // "&lang=" has 6 characters, so the tail compared is 11 long for zh_TW and 8 for en; the
        // sign-on's language must come last in the address.
        EXPECT_EQ(signOn.location.substr(signOn.location.size() - std::strlen(c.lang) - 6),
                  std::string("&lang=") + c.lang);
        // Follows the redirect by hand; Location is a path on this server, so it can go to Get as
        // it stands.
        const Page report = Get(signOn.location, signOn.cookie);
        EXPECT_EQ(report.status, 200);
        EXPECT_NE(report.body.find(c.heading), std::string::npos) << report.body;
    }
}

TEST_F(WebPagesTest, SignOnRefusesForeignTicketsAndLeavesNeverThisSite) {
    struct Case {
        const char* env;
        // True draws a new ticket for demo account 31000001; false sends 32 letters f, which have
        // a ticket's length but were never issued.
        bool ownTicket;
        std::string service;
        // 302 opens the page, 400 refuses the service address, and 403 refuses the ticket.
        int status;
        std::string location;
    } cases[] = {
        {"demo", true, Base() + "/report/demo/index.do", 302, "/report/demo/index.do?lang=zh_CN"},
        // Another host's address: only its path is used, on this site.
        {"demo", true, "http://elsewhere.example/report/demo/personaInfo.do", 302,
         "/report/demo/personaInfo.do?lang=zh_CN"},
        {"demo", true, "", 302, "/report/demo/index.do?lang=zh_CN"},
        {"demo", true, "http://elsewhere.example/steal?x=1", 400, ""},
        {"demo", true, Base() + "/report/real/index.do", 400, ""},
        {"demo", true, Base() + "/report/demo/../../account/web", 400, ""},
        // A demo account's ticket on the real site, and a ticket that was never issued.
        {"real", true, Base() + "/report/real/index.do", 403, ""},
        {"demo", false, Base() + "/report/demo/index.do", 403, ""},
    };
    for (const Case& c : cases) {
        // The ticket is drawn from the demo site even for the row that signs on to the real one,
        // which is what makes it foreign there. Each row needs its own, since a sign-on uses it
        // up.
        const std::string ticket = c.ownTicket ? Ticket("31000001", "demo0001", "demo") : std::string(32, 'f');
        const Page p = SignOn(c.env, ticket, c.service);
        EXPECT_EQ(p.status, c.status) << c.env << " " << c.service;
        EXPECT_EQ(p.location, c.location) << c.service;
        // A cookie must come with a redirect and only then, so a refused sign-on leaves no session
        // behind.
        EXPECT_EQ(p.cookie.empty(), c.status != 302) << c.service;
    }

    // A ticket lives five minutes on the platform's clock.
    const std::string late = Ticket("31000001", "demo0001", "demo");
    Json::Value advance(Json::objectValue);
    // 301,000 ms, one second past the five minutes; the hook moves the server's clock, so the test
    // does not wait.
    advance["advance_ms"] = 5 * 60 * 1000 + 1000;
    server.Hook("clock", advance);
    EXPECT_EQ(SignOn("demo", late, Base() + "/report/demo/index.do").status, 403);
}

TEST_F(WebPagesTest, AccountCentrePagesNameTheSessionsAccountOnly) {
    std::string sid;
    const Page signOn = SignOn("real", Ticket("81000001", "real0001", "real", &sid), Base() + "/report/real/index.do");
    ASSERT_EQ(signOn.status, 302);
    // Appended to fundDepositOnline.do with no "?" between them, so the page must be found
    // although an encoded address hangs on its name.
    const std::string frontCunkuan = Encode(Base() + "/report/real/frontcunkuan?lang=zh_CN&AccountSessionID=abc");
    struct Case {
        std::string path;
        const char* title;
    } cases[] = {
        {"/report/real/index.do", "账户中心"},
        {"/report/real/fundDepositOnline.do" + frontCunkuan, "在线存款"},
        {"/report/real/fundDrawings.do", "取款"},
        {"/report/real/updatePassWord.do", "修改密码"},
        {"/report/real/personaInfo.do", "个人资料"},
        {"/report/real/recommendActivity.do", "推荐活动"},
        {"/report/real/frontindex?lang=zh_TW", "賬戶中心"},
        {"/report/real/frontcunkuan?lang=en", "Deposit"},
        {"/report/real/frontqukuan?lang=en", "Withdrawal"},
        {"/report/real/frontmodifypwd?lang=zh_CN", "修改密码"},
        {"/report/real/frontmodifyinfo?lang=zh_CN", "个人资料"},
        {"/report/real/report?lang=zh_CN", "交易报告"},
        {"/report/real/friend?lang=zh_CN", "推荐活动"},
    };
    for (const Case& c : cases) {
        const Page p = Get(c.path, signOn.cookie);
        EXPECT_EQ(p.status, 200) << c.path;
        EXPECT_NE(p.body.find(std::string("<title>") + c.title + "</title>"), std::string::npos) << c.path;
        EXPECT_NE(p.body.find("<b>81000001</b>"), std::string::npos) << c.path;
        EXPECT_NE(p.body.find("20000.00 USD"), std::string::npos) << c.path;
        // The web login's sid opens the pages too; nothing else does.
        EXPECT_EQ(Get(c.path + (c.path.find('?') == std::string::npos ? "?" : "&") + "_sid=" + sid).status, 200);
        EXPECT_EQ(Get(c.path).status, 403) << c.path;
        // Has the length of a real cookie but was never handed out, so it must be looked up and
        // not just checked for form.
        EXPECT_EQ(Get(c.path, std::string(32, '1')).status, 403) << c.path;
        // Asks for the same page on the other environment, "/report/real/index.do" becoming
        // "/report/demo/index.do": a real session must not open demo pages.
        const std::string demoPath = std::regex_replace(c.path, std::regex("/real/"), "/demo/");
        EXPECT_EQ(Get(demoPath, signOn.cookie).status, 403) << demoPath;
    }

    // Nothing of the session reaches the server's log, nor the account session id of an action's address.
    server.Stop();
    std::string logs;
    for (const auto& f : std::filesystem::directory_iterator(server.DataDir() / "log")) {
        std::ifstream in(f.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        logs += s.str();
    }
    // Searching an empty log would find no secret and pass without having tested anything.
    ASSERT_FALSE(logs.empty());
    // An empty secret would be found at position 0, so a cookie or sid that was never obtained
    // fails here too.
    for (const std::string& secret : {signOn.cookie, sid, std::string("AccountSessionID"), std::string("real0001")})
        EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
}

TEST_F(WebPagesTest, RegistrationAndHelpPagesInThreeLanguages) {
    struct Case {
        const char* page;
        const char* lang;
        const char* title;
        // The page declares its language with a hyphen, zh-CN for zh_CN. The last two rows show
        // that an unknown language falls back to simplified Chinese and that the page name ignores
        // case.
        const char* htmlLang;
    } cases[] = {
        {"regreal", "zh_CN", "开立真实账户", "zh-CN"},    {"regreal", "zh_TW", "開立真實賬戶", "zh-TW"},
        {"regreal", "en", "Open a real account", "en"},   {"regdemo", "zh_CN", "注册模拟账户", "zh-CN"},
        {"forgetpwd", "en", "Forgotten password", "en"},  {"loginleftpic", "zh_TW", "歡迎使用 Tessera", "zh-TW"},
        {"newsinstant", "en", "Instant news", "en"},      {"newsssjp", "zh_CN", "实时解盘", "zh-CN"},
        {"newscjrl", "zh_TW", "財經日曆", "zh-TW"},       {"newscomment", "en", "Market comment", "en"},
        {"newsvideo", "zh_CN", "视频", "zh-CN"},          {"commonquestion", "en", "Common questions", "en"},
        {"liveroom", "zh_TW", "直播室", "zh-TW"},         {"onlineservice", "en", "Online service", "en"},
        {"qqservice", "zh_CN", "即时通讯客服", "zh-CN"},  {"datacollect", "en", "Data collection", "en"},
        {"regreal", "fr", "开立真实账户", "zh-CN"},       {"RegReal", "en", "Open a real account", "en"},
    };
    for (const char* env : {"demo", "real"})
        for (const Case& c : cases) {
            // Sent without a cookie, as these pages must open before anyone has an account.
            const Page p = Get(std::string("/web/") + env + "/" + c.page + "?lang=" + c.lang);
            EXPECT_EQ(p.status, 200) << c.page << " " << c.lang;
            EXPECT_NE(p.body.find(std::string("<title>") + c.title + "</title>"), std::string::npos)
                << c.page << " " << c.lang;
            EXPECT_NE(p.body.find(std::string("<html lang=\"") + c.htmlLang + "\">"), std::string::npos);
        }
    EXPECT_EQ(Get("/web/demo/nosuchpage?lang=en").status, 404);
    // The environment is checked as well as the page: regreal exists, but not under "other".
    EXPECT_EQ(Get("/web/other/regreal?lang=en").status, 404);
}
