// The message service and the single sign-on against a server of the test's own: the query language over the
// fixture's messages, private messages held to the sid's account, and sign-on tickets.

#include <algorithm>
#include <regex>
#include <vector>

#include "WebTestSupport.h"

using namespace webtest;

namespace {

// Drives a test server over HTTP and through its control hooks, and judges it by the JSON that
// comes back. Sid logs an account in and returns the session id that private queries and sign-on
// requests need, and TitlesOf cuts a reply down to its titles in reply order, so one vector
// comparison checks content, count and sorting together.
class WebMessagesTest : public WebServerTest {
protected:
    // A live sid of a web login.
    std::string Sid(const std::string& account, const std::string& password, const char* env) {
        // The environment goes in twice, in the path and in the login parameter. The sid is good
        // for that environment only, so later requests must use the same one.
        const Json::Value login = CallJson("GET", std::string("/news/") + env +
                                                      "/loginApi?apiUser=tessera-demo&param=" +
                                                      LoginParam(account, password, env));
        // EXPECT and not ASSERT, because ASSERT macros need a function returning void. After a
        // failed login the test therefore runs on with whatever sid the reply held, and this line
        // prints the reply.
        EXPECT_EQ(login["code"].asString(), "success") << login;
        return login["sid"].asString();
    }
    // A reply without "data" gives an empty vector, just like an empty array, so an empty result
    // alone doesn't tell a refusal from a query without matches.
    std::vector<std::string> TitlesOf(const Json::Value& reply) {
        std::vector<std::string> out;
        for (const Json::Value& m : reply["data"])
            out.push_back(m["title"].asString());
        return out;
    }
};

using Titles = std::vector<std::string>;

} // namespace

TEST_F(WebMessagesTest, PublicQueryFiltersSortsSkipsAndLimits) {
    struct Case {
        const char* doc;
        const char* sort;
        int skip, limit;
        // Expected titles in the order the sort must give. In the second case the ascending sort
        // with skip 1 and limit 1 leaves out the oldest match and returns just the next one.
        Titles titles;
    } cases[] = {
        // The latest-notice dialog's filter, newest first: the withdrawn notice is sent too (isvalid false).
        {R"({"companyId":1,"type.column":"4","lang":"zh_CN","channel.WKST":"1"})",
         R"({"createtime":-1})",
         0,
         10,
         {"已撤回的通知", "新增白银合约", "平台维护通知"}},
        // The message centre's public notices: $exists on a dotted key, ascending, skip and limit.
        {R"({"companyId":1,"lang":"zh_CN","channel.WKST":{"$exists":true}})",
         R"({"updatetime":1})",
         1,
         1,
         {"新增白银合约"}},
        {R"({"lang":"en"})", R"({"updatetime":-1})", 0, 10, {"Platform maintenance"}},
        {R"({"lang":"zh_TW","type.subcolumn":"1"})", R"({"updatetime":-1})", 0, 10, {"平台維護通知"}},
        {R"({"channel.WKST":{"$exists":false}})", R"({"updatetime":-1})", 0, 10, {}},
        // Private messages are never public, whatever the filter.
        {R"({"type.column":"9"})", R"({"updatetime":-1})", 0, 10, {}},
        {R"({"companyId":2})", R"({"updatetime":-1})", 0, 10, {}},
        {R"({"lang":"zh_CN"})", R"({"updatetime":-1})", 5, 10, {}},
    };
    // Cases that match nothing, such as skip 5 on the zh_CN messages, must still answer success
    // with an empty array. The prefix check below also fixes the key order and the absence of
    // spaces, which a parsed comparison would not notice.
    for (const Case& c : cases) {
        const Answer a = Call("GET", "/news/demo/queryMsg/query?_limit=" + std::to_string(c.limit) +
                                         "&_skip=" + std::to_string(c.skip) + "&_doc=" + Encode(c.doc) +
                                         "&_sort=" + Encode(c.sort));
        EXPECT_TRUE(a.hasLength) << c.doc;
        // The terminal checks the first 17 characters, then parses "data".
        EXPECT_EQ(a.body.rfind("{\"code\":\"success\",\"data\":[", 0), 0u) << a.body;
        EXPECT_EQ(TitlesOf(ParseJson(a.body)), c.titles) << c.doc << " " << c.sort;
    }

    // The message objects carry what the lists read, with column texts and a time in milliseconds.
    const Json::Value one =
        CallJson("GET", "/news/real/queryMsg/query?_limit=1&_doc=" + Encode(R"({"lang":"en"})"));
    // A reference into the reply, which must outlive it. The reply is const, so a missing entry
    // reads as null and fails the checks below.
    const Json::Value& m = one["data"][0];
    EXPECT_TRUE(m["dataid"].isIntegral());
    EXPECT_EQ(m["updatetimestamp"].asInt64(), 1772438400000LL); // 2026-03-02 08:00:00 UTC
    EXPECT_EQ(m["type"]["column"].asString(), "4");
    EXPECT_EQ(m["type"]["subcolumn"].asString(), "1");
    EXPECT_TRUE(m["isvalid"].asBool());
    EXPECT_EQ(m["content"].asString(), "<p>The demo platform is maintained on Saturday.</p>");

    // The detail request of the latest-notice dialog: a sid and a dataid filter.
    const std::string sid = Sid("31000001", "demo0001", "demo");
    // The dataid was read from the real environment but is asked for in demo, so the same message
    // must carry the same id in both. It also shows that sending a sid doesn't hide a public
    // message.
    const Json::Value detail = CallJson("GET", "/news/demo/queryMsg/query?_sid=" + Encode(sid) +
                                                   "&_limit=1&_skip=0&_doc=" +
                                                   Encode("{\"dataid\":" + m["dataid"].asString() + "}") +
                                                   "&_sort=" + Encode(R"({"createtime":-1})"));
    EXPECT_EQ(TitlesOf(detail), Titles{"Platform maintenance"});
}

// Covers text that isn't JSON, a filter that is an array, an unsupported operator, $exists with a
// number in place of a boolean, a sort on two keys and a sort direction that is a text.
TEST_F(WebMessagesTest, QueriesBeyondTheLanguageAreRefusedInTheBody) {
    struct Case {
        const char* doc;
        const char* sort;
    } cases[] = {
        {"not json", R"({"updatetime":-1})"},
        {R"(["lang"])", R"({"updatetime":-1})"},
        {R"({"lang":{"$ne":"en"}})", R"({"updatetime":-1})"},
        {R"({"lang":{"$exists":1}})", R"({"updatetime":-1})"},
        {R"({"lang":"en"})", R"({"updatetime":-1,"dataid":1})"},
        {R"({"lang":"en"})", R"({"updatetime":"down"})"},
    };
    for (const Case& c : cases) {
        const Answer a =
            Call("GET", "/news/demo/queryMsg/query?_limit=10&_doc=" + Encode(c.doc) + "&_sort=" + Encode(c.sort));
        // The refusal shows only in the body's code; the HTTP status stays 200.
        EXPECT_EQ(a.status, 200) << c.doc;
        EXPECT_TRUE(a.hasLength) << c.doc;
        const Json::Value v = ParseJson(a.body);
        EXPECT_EQ(v["code"].asString(), "fail") << c.doc << " " << c.sort;
        EXPECT_EQ(v["data"].size(), 0u);
    }
}

TEST_F(WebMessagesTest, PrivateMessagesBelongToTheSidsAccount) {
    const std::string demo1 = Sid("31000001", "demo0001", "demo");
    const std::string demo2 = Sid("31000002", "demo0002", "demo");
    const std::string real1 = Sid("81000001", "real0001", "real");
    auto queryAll = [&](const char* env, const std::string& sid) {
        // The query as the message centre writes it: raw braces, quotes and colons.
        return CallJson("GET", std::string("/news/") + env + "/queryPrivateMsg/queryAll?_sid=" + Encode(sid) +
                                   "&_trunc=-1&_limit=20&_skip=0&timeField=updatetime&sort=-1&orderByWeight=false"
                                   "&channel={\"WKST\":1}&platform={\"ZEP4\":1}");
    };
    const Json::Value mine = queryAll("demo", demo1);
    // The extra parentheses keep the macro from splitting the braced list at its comma; lists of
    // one title do without them.
    EXPECT_EQ(TitlesOf(mine), (Titles{"入金到账", "模拟账户已开通"}));
    EXPECT_EQ(mine["data"][0]["type"]["column"].asString(), "9");
    EXPECT_FALSE(mine["data"][0]["deleted"].asBool());
    // Both demo accounts have a message with this title, so the proof of separation is that the
    // deposit message is absent here.
    EXPECT_EQ(TitlesOf(queryAll("demo", demo2)), Titles{"模拟账户已开通"});
    EXPECT_EQ(TitlesOf(queryAll("real", real1)), Titles{"真实账户已开通"});

    // Refused: no sid, a sid that is no session, a token, a sid of the other environment.
    for (const auto& [env, sid] : {std::pair{"demo", std::string()}, std::pair{"demo", std::string(32, 'a')},
                                   std::pair{"real", demo1}, std::pair{"demo", real1}}) {
        const Json::Value v = queryAll(env, sid);
        EXPECT_EQ(v["code"].asString(), "fail") << env << " " << sid;
        EXPECT_EQ(v["data"].size(), 0u);
    }

    // By id: the low 32 bits as the terminal writes them; another account's message is not found.
    const std::string ownId = mine["data"][0]["dataid"].asString();
    // Read through the second account's own session, so the id surely exists when the first
    // account is refused it.
    const std::string otherId = queryAll("demo", demo2)["data"][0]["dataid"].asString();
    const Json::Value own =
        CallJson("GET", "/news/demo/queryPrivateMsg/queryById?_sid=" + Encode(demo1) + "&dataid=" + ownId);
    EXPECT_EQ(own["code"].asString(), "success");
    EXPECT_EQ(TitlesOf(own), Titles{"入金到账"});
    const Json::Value other =
        CallJson("GET", "/news/demo/queryPrivateMsg/queryById?_sid=" + Encode(demo1) + "&dataid=" + otherId);
    // An id of another account answers success with no data, not "fail". A request without a sid,
    // further down, does fail.
    EXPECT_EQ(other["code"].asString(), "success");
    EXPECT_EQ(other["data"].size(), 0u);
    const Json::Value foreign =
        CallJson("GET", "/news/demo/queryPrivateMsg/queryById?_sid=" + Encode(demo2) + "&dataid=" + ownId);
    EXPECT_EQ(foreign["data"].size(), 0u);
    EXPECT_EQ(CallJson("GET", "/news/demo/queryPrivateMsg/queryById?dataid=" + ownId)["code"].asString(), "fail");

    // A message pushed by the hooks is in the account's list at once.
    Json::Value push(Json::objectValue);
    push["account"] = "31000001";
    push["column"] = "9";
    push["title"] = "pushed";
    server.Hook("push", push);
    const Titles after = TitlesOf(queryAll("demo", demo1));
    // The two fixture messages plus the pushed one.
    EXPECT_EQ(after.size(), 3u);
    // Looks the title up anywhere in the list, so the test doesn't depend on the time the pushed
    // message is given.
    EXPECT_NE(std::find(after.begin(), after.end(), "pushed"), after.end());
    EXPECT_EQ(TitlesOf(queryAll("demo", demo2)), Titles{"模拟账户已开通"});

    // An own message of another column: its detail, asked by dataid on the public query with the sid, comes to
    // that sid only.
    push["column"] = "1";
    push["title"] = "own notice";
    // The hook's reply names the new message's id, which is spliced into the filter as a bare
    // number.
    const std::string noticeId = std::to_string(server.Hook("push", push)["dataid"].asInt64());
    // The limit is 10 although one match is expected, so a message returned by mistake would show
    // up as an extra title.
    const auto detail = [&](const std::string& sid) {
        return CallJson("GET", "/news/demo/queryMsg/query?_sid=" + Encode(sid) + "&_limit=10&_skip=0&_doc=" +
                                   Encode("{\"dataid\":" + noticeId + "}") + "&_sort=" + Encode("{\"updatetime\":-1}"));
    };
    EXPECT_EQ(TitlesOf(detail(demo1)), Titles{"own notice"});
    EXPECT_TRUE(TitlesOf(detail(demo2)).empty());
    EXPECT_TRUE(TitlesOf(detail("")).empty());
}

TEST_F(WebMessagesTest, SignOnTicketsAreMadeForALiveSidOnly) {
    const std::string sid = Sid("31000001", "demo0001", "demo");
    // Starts with "&" because each request appends it after its _sid. Only toURL is encoded, as it
    // holds a URL of its own.
    const std::string query = "&loginname=6000001&weblinkId=WKST_REPORT&fromURL=WKST&toURL=" +
                              Encode("http://127.0.0.1/report/demo/tradeRecord.do");
    const Answer ok = Call("GET", "/news/demo/sso/register?_sid=" + Encode(sid) + query);
    EXPECT_TRUE(ok.hasLength);
    // regex_match must cover the whole body, so extra keys, spaces or a trailing newline fail it,
    // as do upper-case hex digits.
    EXPECT_TRUE(std::regex_match(ok.body, std::regex(R"(\{"code":"success","data":"[0-9a-f]{32}"\})"))) << ok.body;
    // Every ticket is new.
    const Json::Value again = CallJson("GET", "/news/demo/sso/register?_sid=" + Encode(sid) + query);
    EXPECT_NE(again["data"].asString(), ParseJson(ok.body)["data"].asString());

    // The elements of the braced list must all deduce to one pair type, hence std::string() for
    // the empty sid and not a bare literal. The last pair is a live demo sid used under real.
    for (const auto& [env, s] : {std::pair{"demo", std::string()}, std::pair{"demo", std::string(32, '0')},
                                 std::pair{"real", sid}}) {
        const Json::Value v = CallJson("GET", std::string("/news/") + env + "/sso/register?_sid=" + Encode(s) + query);
        EXPECT_EQ(v["code"].asString(), "fail") << env;
        // Null reads as an empty text too, so this holds whether "data" is empty or left out.
        EXPECT_EQ(v["data"].asString(), "");
    }
}

TEST_F(WebMessagesTest, ResetReplacesTheMessagesAndRefusesBadOnes) {
    // Sends a fixture holding only messages. The login at the end of the test shows that the
    // accounts still work after such a reset.
    auto reset = [&](const std::string& messages) {
        Json::Value body(Json::objectValue);
        body["fixture"]["messages"] = ParseJson(messages);
        return server.Hook("reset", body);
    };
    struct Bad {
        const char* messages;
        const char* error;
    } bad[] = {
        {R"([{"account":"39999999","column":"9","lang":"en","title":"t","content":"","time":"2026-03-02"}])",
         "is not an account of the fixture"},
        {R"([{"column":"4","lang":"fr","title":"t","content":"","time":"2026-03-02"}])", "zh_CN, zh_TW or en"},
        {R"([{"column":"4","lang":"en","title":"t","content":"","time":"soon"}])", "UTC time"},
        {R"([{"column":"4","lang":"en","title":"","content":"","time":"2026-03-02"}])", "must not be empty"},
        {R"([{"column":"4","lang":"en","title":"t","content":"","time":"2026-03-02","valid":"no"}])",
         "true or false"},
        {R"([{"column":4,"lang":"en","title":"t","content":"","time":"2026-03-02"}])", "must be a text"},
    };
    for (const Bad& b : bad) {
        const Json::Value r = reset(b.messages);
        EXPECT_FALSE(r["ok"].asBool()) << b.messages;
        // Searches the whole reply as text, so the check depends on the wording of the error and
        // not on the field that carries it.
        EXPECT_NE(r.toStyledString().find(b.error), std::string::npos) << r;
    }
    // ASSERT, because the checks below mean nothing unless these messages have replaced the old
    // ones.
    ASSERT_TRUE(reset(R"([{"column":"4","lang":"en","title":"only","content":"<p>x</p>","time":"2026-03-05"},
                          {"account":"31000001","column":"9","lang":"en","title":"mine","content":"",
                           "time":"2026-03-05","deleted":true}])")["ok"]
                    .asBool());
    // Without a filter the query covers all public messages, and the limit is far above their
    // number. One title therefore proves that the old notices are gone and that the private
    // message stays out.
    EXPECT_EQ(TitlesOf(CallJson("GET", "/news/demo/queryMsg/query?_limit=100")), Titles{"only"});
    const Json::Value mine = CallJson("GET", "/news/demo/queryPrivateMsg/queryAll?_sid=" +
                                                 Encode(Sid("31000001", "demo0001", "demo")));
    EXPECT_EQ(TitlesOf(mine), Titles{"mine"});
    // A message marked deleted is still listed, with the flag set.
    EXPECT_TRUE(mine["data"][0]["deleted"].asBool());
}
