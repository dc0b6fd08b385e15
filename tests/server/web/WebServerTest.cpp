// The platform's web services against a server of the test's own: transport rules, account centre, web login,
// back office, version, log service and the hooks' faults.

#include <cstdint>
#include <fstream>
#include <regex>
#include <set>

#include "PasswordHash.h"
#include "ServerLog.h"
#include "Store.h"
#include "WebServer.h"
#include "WebTestSupport.h"
#include "server/trade/TradeClient.h"

using namespace webtest;

namespace {

// Runs the web services through HTTP calls and checks the replies together with what they leave in
// the database, the journal, the uploads folder and the log. Values flow from one reply into the
// next call: a web login's sid goes to the session lookup and the message server, a customer
// query's uuid to the making of a demo account, a back-office token to the watch list. Hooks steer
// the server under test, setting its clock, version and faults and reading its journal. Where the
// exact bytes matter, requests go out through RawRequest instead of the HTTP client.
Json::Value Fault(const std::string& path, const std::string& kind) {
    Json::Value v(Json::objectValue);
    v["path"] = path;
    v["fault"] = kind;
    return v;
}

// Reads in binary, so zip and log bytes arrive unchanged on every platform. A file that cannot be
// opened gives an empty string and no error, so callers compare with known content or check that
// something was read.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

TEST_F(WebServerTest, RepliesCarryContentLengthAndTheRawRequestFormsAreAccepted) {
    // Every reply a request function reads: status 200 and a Content-Length, also for errors.
    for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
             {"GET", "/news/demo/queryVersion?plat_type_key=wkst2&company_id=1"},
             {"GET", "/ams/servers?account=31000001&env=demo&kind=trade"},
             {"POST", "/account/invokeApi/invoke"},
             {"POST", "/account/web"},
             {"POST", "/news/real/loginApi"},
             {"POST", "/bo/v2/user/login"},
             {"POST", "/bo-demo/v2/customer/listSelfChoose"},
             {"POST", "/log/public/app/startLog"},
             {"GET", "/risk?logType=3&deviceId=x"}}) {
        // The POST bodies are no valid input for their services, so this covers the error replies:
        // the failure has to be told in the body while the status stays 200.
        const Answer a = Call(method, path, "garbage");
        EXPECT_EQ(a.status, 200) << path;
        EXPECT_TRUE(a.hasLength) << path;
        EXPECT_FALSE(a.body.empty()) << path;
    }

    // A bare URL as a header line, and raw braces, quotes and colons in the query.
    const std::string raw = RawRequest(
        port, "GET /news/demo/queryVersion?plat_type_key=wkst2&company_id=1&channel={\"WKST\":1} HTTP/1.1\r\n"
              "Host: 127.0.0.1\r\nhttp://127.0.0.1:" +
                  std::to_string(port) + "/news/demo\r\nConnection: close\r\n\r\n");
    // rfind with position 0 matches only at the start, so this tests the status line and not some
    // later mention.
    EXPECT_EQ(raw.rfind("HTTP/1.1 200", 0), 0u) << raw;
    EXPECT_NE(raw.find("Content-Length:"), std::string::npos);
    EXPECT_EQ(raw.find("chunked"), std::string::npos);
    // The blank line ties the match to the first byte of the body, which fixes the order of the
    // keys and the absence of spaces as well as the values.
    EXPECT_NE(raw.find("\r\n\r\n{\"code\":\"success\",\"data\":{\"isForce\":\"0\",\"version\":\"2.0.13\""),
              std::string::npos)
        << raw;

    // A body over 1 MiB is refused in the body.
    const Json::Value big = CallJson("POST", "/bo/v2/user/login", std::string(1024 * 1024 + 10, 'x'));
    // The body is 1,048,586 bytes, 10 over the limit, and the refusal still has to be readable
    // JSON with a code.
    EXPECT_EQ(big["code"].asString(), "error");
}

TEST_F(WebServerTest, AccountServerNamesThePortsReallyListenedOn) {
    const Answer a = Call("GET", "/ams/servers?account=31000001&env=demo&kind=trade");
    EXPECT_NE(a.body.find("<Result Code=\"AMS_OK\">"), std::string::npos) << a.body;
    // The expected port is asked from the running server, so the test holds whatever ports it was
    // given.
    EXPECT_NE(a.body.find("Port=\"" + std::to_string(server.Port("market_demo")) + "\" Type=\"QUOTE\""),
              std::string::npos)
        << a.body;
    // The trade entry is checked only when the server reports a trade port above 0; without one
    // there is no number to compare with.
    if (server.Port("trade_demo") > 0) {
        EXPECT_NE(a.body.find("Port=\"" + std::to_string(server.Port("trade_demo")) + "\" Type=\"QDGAMESVR\""),
                  std::string::npos);
    }
    // A phone login name on the real environment must lead to the real market port, not the demo
    // one.
    EXPECT_NE(Call("GET", "/ams/servers?account=8613800000001&env=real")
                  .body.find("Port=\"" + std::to_string(server.Port("market_real")) + "\""),
              std::string::npos);
}

// The account server asks for no password, so its answer must not tell whether an account or a phone exists: a
// number no one holds gets the same servers as a known one; only a name that cannot be a login name is refused.
TEST_F(WebServerTest, AccountServerDoesNotTellWhetherAnAccountExists) {
    for (const char* env : {"demo", "real"}) {
        SCOPED_TRACE(env);
        // The whole body of a known account's answer is the yardstick, so a difference in any
        // field, not just in the code, would give an account away.
        const std::string known = Call("GET", std::string("/ams/servers?account=31000001&env=") + env).body;
        ASSERT_NE(known.find("AMS_OK"), std::string::npos) << known;
        // Covers the accepted forms, with 8, 9, 11 and 13 digits; 8613800000001 belongs to a
        // customer, while 39999999 stands for a number no one holds.
        for (const char* name : {"39999999", "399999999", "8613800000001", "8619999999999", "19999999999"})
            EXPECT_EQ(Call("GET", std::string("/ams/servers?account=") + name + "&env=" + env).body, known) << name;
        // Refused by form alone: empty, letters, 7 digits, 10 digits, a trailing letter, and a
        // phone whose number after 86 begins with 2.
        for (const char* name : {"", "abc", "3100000", "3100000010", "31000001x", "8629999999999"})
            EXPECT_NE(Call("GET", std::string("/ams/servers?account=") + name + "&env=" + env)
                          .body.find("AMS_NOT_FOUND_USER"),
                      std::string::npos)
                << name;
    }
}

// The login window's advertisement: one entry for position 1000 whose picture, on this server, is a whole 24-bit
// BMP; other positions have none.
TEST_F(WebServerTest, TheAccountServerListsTheLoginAdvertisementAndServesItsPicture) {
    const Json::Value list = CallJson("GET", "/ams/ads?position=1000&env=demo");
    ASSERT_EQ(list["code"].asString(), "AMS_OK") << list;
    // Fatal, because the entry at index 0 is read next.
    ASSERT_EQ(list["ads"].size(), 1u) << list;
    const Json::Value& ad = list["ads"][0];
    EXPECT_EQ(ad["position"].asInt(), 1000);
    const std::string site = "http://127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(ad["link"].asString(), site + "/web/demo/regdemo");
    const std::string picture = ad["picture"].asString();
    // The picture's address must begin with this server's own; cutting that prefix off leaves the
    // path that Call expects.
    ASSERT_EQ(picture.rfind(site, 0), 0u) << picture;
    const Answer bmp = Call("GET", picture.substr(site.size()));
    // A BMP starts with a 14-byte file header and a 40-byte info header. The size is checked first
    // so that the reads below, up to offset 25, stay inside the body.
    ASSERT_GE(bmp.body.size(), 54u);
    // Puts together a little-endian 32-bit number: bytes 68 01 00 00 in hex give 0x168, which is
    // 360. The cast to unsigned char comes first, or a byte of 0x80 and above could be
    // sign-extended and spoil the higher bits.
    auto le32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bmp.body[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bmp.body[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bmp.body[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bmp.body[at + 3])) << 24;
    };
    EXPECT_EQ(bmp.body.substr(0, 2), "BM");
    EXPECT_EQ(le32(2), bmp.body.size()); // the file's size as its header gives it
    // Offset 18 of a BMP holds the width in pixels and offset 22 the height.
    EXPECT_EQ(le32(18), 360u);
    EXPECT_EQ(le32(22), 400u);
    EXPECT_TRUE(CallJson("GET", "/ams/ads?position=101&env=demo")["ads"].empty());
    // A request without any position gets no advertisement either, instead of a default one.
    EXPECT_TRUE(CallJson("GET", "/ams/ads")["ads"].empty());
}

TEST_F(WebServerTest, CustomerQueryNamesBoundAccountsListsAndPasswordMatches) {
    // Both packings of the terminal decrypt to the same text, also with two chunks.
    for (bool equal : {true, false}) {
        // The second round adds 60 filler characters, which make the text long enough for two
        // chunks; the extra field must not change the answer.
        const Json::Value r = Center("mobileNo=13800000001&mobilePrefix=86&password=real0001&_url=%2Frelated_account"
                                     "%2FgetCustomerByMobileNoAndPassword&_timestamp=1772438400000" +
                                         std::string(equal ? "" : "&pad=" + std::string(60, 'p')),
                                     equal);
        ASSERT_EQ(r["code"].asString(), "SUCCESS") << r;
        const Json::Value& related = r["result"]["result"];
        // Two codes are in play: the outer one says that the call could be read and carried out,
        // this inner one how the operation itself ended.
        EXPECT_EQ(r["result"]["code"].asString(), "OK");
        EXPECT_EQ(related["customerNumber"].asString(), "81000001");
        EXPECT_EQ(related["demoCustomerNumber"].asString(), "31000001");
        // The password sent is that of real account 81000001. One matching account is enough for
        // the whole query to match, though the demo account below does not.
        EXPECT_TRUE(related["matchPassword"].asBool());
        EXPECT_EQ(related["zep4CustomerId"].asInt(), 5000001);
        // Not the stored identifier: a fresh token for the new demo account.
        EXPECT_TRUE(std::regex_match(related["uuid"].asString(), std::regex("[0-9a-f]{32}"))) << related["uuid"];
        const Json::Value& real = r["result"]["context"]["realCustomerList"];
        ASSERT_EQ(real.size(), 1u);
        EXPECT_EQ(real[0]["customerNumber"].asString(), "81000001");
        EXPECT_TRUE(real[0]["matchPassword"].asBool());
        const Json::Value& demo = r["result"]["context"]["demoCustomerList"];
        ASSERT_EQ(demo.size(), 1u);
        EXPECT_FALSE(demo[0]["matchPassword"].asBool()); // the demo account has its own password
    }
    // The customer's own password is as good as an account's.
    EXPECT_EQ(CustomerQuery("13800000001", "phone0001")["result"]["code"].asString(), "OK");
    // A password of none of them tells nothing: the same error object as an unknown phone.
    const Json::Value wrong = CustomerQuery("13800000001", "nope");
    const Json::Value unknown = CustomerQuery("13900000000", "x");
    EXPECT_EQ(unknown["result"]["code"].asString(), "FAIL");
    EXPECT_EQ(unknown["result"]["error"]["code"].asString(), "RA0001");
    // The complete replies are compared, so no field may differ between a wrong password and a
    // phone that no customer has.
    EXPECT_EQ(wrong, unknown);
    // An unreadable parameter is a top error.
    const Json::Value bad = CallJson("POST", "/account/invokeApi/invoke", "loginName=tessera-demo&param=AAAA");
    // The parameter cannot be decrypted, so no operation is reached and the error stands in the
    // outer code, unlike the inner FAIL above.
    EXPECT_EQ(bad["code"].asString(), "ERROR");
    EXPECT_TRUE(bad["error"].isString());
}

TEST_F(WebServerTest, BindChecksThePasswordAndBindsToThePhonesCustomer) {
    // A password holding "&_url=…" stays one value: it cannot turn the bind into another operation.
    const Json::Value hostile =
        Bind("31000002", "DEMO", "x&_url=%2Frelated_account%2FgetCustomerByMobileNoAndPassword");
    // Read as a separate _url field, the tail of the password would have turned this into a
    // customer query; it must fail as a plain wrong password, RA0003.
    EXPECT_FALSE(hostile["result"]["ok"].asBool());
    EXPECT_EQ(hostile["result"]["error"]["code"].asString(), "RA0003");

    // An account of another environment is answered as a wrong password is.
    const Json::Value wrongEnv = Bind("31000002", "REAL", "demo0002");
    // Here the password is right and only the environment is wrong. Equal replies keep a caller
    // from learning that the account exists elsewhere.
    EXPECT_EQ(wrongEnv, hostile);

    // Customer 2 has no real account yet; the demo 31000002 rebinds; its reply names the demo number as a number.
    const Json::Value ok = Bind("31000002", "DEMO", "demo0002");
    ASSERT_TRUE(ok["result"]["ok"].asBool()) << ok;
    // The JSON type matters as well as the value: the number must not come as a quoted string.
    EXPECT_TRUE(ok["result"]["result"]["demoCustomerNumber"].isIntegral());
    EXPECT_EQ(ok["result"]["result"]["demoCustomerNumber"].asInt64(), 31000002);
    // The member must be left out, not sent as null or 0, while the customer has no real account.
    EXPECT_FALSE(ok["result"]["result"].isMember("customerNumber"));
    EXPECT_EQ(ok["result"]["result"]["mobilePhone"].asString(), "13800000002");

    // An account without a phone has no customer to bind to.
    EXPECT_EQ(Bind("31000003", "DEMO", "demo0003")["result"]["error"]["code"].asString(), "RA0004");
}

TEST_F(WebServerTest, WebLoginByGetAndPostGivesALiveSessionThatExpires) {
    const std::string param = LoginParam("31000001", "demo0001", "demo");
    const Answer get = Call("GET", "/news/demo/loginApi?apiUser=tessera-demo&param=" + param);
    EXPECT_TRUE(get.hasLength);
    // One compact line that the substring readers take apart.
    EXPECT_TRUE(
        std::regex_match(get.body, std::regex(R"(\{"code":"success","token":"[0-9a-f]{32}","sid":"[0-9a-f]{32}",)"
                                              R"("zep4CustomerId":6000001,"expireTime":[0-9]+,)"
                                              R"("mobilePhone":"13800000001","relatedCustomer":\{)"
                                              R"("customerNumber":81000001,"demoCustomerNumber":31000001\},)"
                                              R"("errors":\[\],"error":""\})")))
        << get.body;
    // Parsed only after the pattern has fixed the raw text; the sid, token and expiry time used in
    // the rest of the test come from here.
    const Json::Value g = ParseJson(get.body);

    // The switch flow posts the query as a form body, with userType in capitals and a phone login name.
    const Json::Value post = CallJson("POST", "/news/real/loginApi",
                                      "apiUser=tessera-demo&param=" + LoginParam("8613800000001", "real0001", "REAL"));
    ASSERT_EQ(post["code"].asString(), "success") << post;
    // The real login names customer id 5000001, where the demo login of the same phone gave
    // 6000001, so the id depends on the environment.
    EXPECT_EQ(post["zep4CustomerId"].asInt(), 5000001);

    const Json::Value wrong =
        CallJson("GET", "/news/demo/loginApi?apiUser=tessera-demo&param=" + LoginParam("31000001", "bad", "demo"));
    EXPECT_EQ(wrong["code"].asString(), "fail");
    // On failure the errors array holds plain strings; on success it is empty, as the pattern
    // above demands.
    EXPECT_TRUE(wrong["errors"][0].isString());

    // The sid is live in the store, and no longer once the session's time has passed.
    ServerLog log;
    Store store(log);
    std::string error;
    ASSERT_TRUE(store.Open(server.DataDir() / "platform.db", error)) << error;
    // The time comes from the server's clock, because that is the clock the hook moves and the one
    // the session's expiry is measured on.
    const std::int64_t now = server.Hook("clock")["now_ms"].asInt64();
    const auto account = WebSessionAccount(store, g["sid"].asString(), now);
    ASSERT_TRUE(account.has_value());
    // The login returns two values of the same form, 32 hex digits each; only the sid names a
    // session.
    EXPECT_FALSE(WebSessionAccount(store, g["token"].asString(), now).has_value());
    // Asked at the very millisecond of expireTime, the session is already over: the end is not
    // included.
    EXPECT_FALSE(WebSessionAccount(store, g["sid"].asString(), g["expireTime"].asInt64()).has_value());
    store.Close();

    // The message server takes the web login's session for that login while it lives, and not after.
    auto messageLogin = [&](const std::string& sid) {
        // Each attempt opens its own connection, so an earlier accepted login cannot influence a
        // later one.
        trade_test::Client c(server.Port("message_demo"));
        wire::MessageLoginRequest r;
        // The clock counts milliseconds and this field seconds. The value is captured once, so the
        // last attempt still names the original login time although the clock has moved on.
        r.nWebLoginTime = now / 1000;
        r.strSessionId = sid;
        r.strLoginName = "31000001";
        r.strCompanyId = "1";
        r.strEnvironment = "demo";
        c.Send(r, 1);
        const auto answer = c.Until(wire::kCodeMessageLoginAnswer);
        // With no answer the result is -1, which differs from both 0, accepted, and 1, refused, so
        // silence cannot pass for a refusal.
        return answer.empty() ? -1 : trade_test::Body<wire::MessageLoginAnswer>(answer.back())->cResult;
    };
    EXPECT_EQ(messageLogin(g["sid"].asString()), 0);
    EXPECT_EQ(messageLogin(g["token"].asString()), 1);
    Json::Value later(Json::objectValue);
    // Moves the clock by what is left of the session plus one second. With 60,000 ms left it
    // advances 61,000, which lands just past the end.
    later["advance_ms"] = Json::Int64(g["expireTime"].asInt64() - now + 1000);
    ASSERT_TRUE(server.Hook("clock", later)["ok"].asBool());
    EXPECT_EQ(messageLogin(g["sid"].asString()), 1);
}

TEST_F(WebServerTest, NewDemoAccountIsMadeBoundAndAcceptedByTheWebLogin) {
    const std::string phone = "13800000003";
    // Each new demo account takes the token of a customer query with the customer's password.
    auto token = [&] { return CustomerQuery(phone, "real0002")["result"]["result"]["uuid"].asString(); };
    struct Case {
        // Selects the key that AesHex encrypts with, and below also the shape of the reply that is
        // expected.
        int company;
        std::string body;
        // The bodies for companies 2 and 8 are form fields sent as application/json, so the
        // service has to read them despite the type.
        const char* type;
    };
    // All three tokens are drawn while this array is built, before the first account is made, so
    // each must still hold when its turn comes.
    const Case cases[] = {
        {1,
         "{\"openFrom\":\"wk_st\",\"mobilePrefix\":\"86\",\"relateCustomerUuid\":\"" + AesHex(token(), 1) +
             "\",\"mobilePhone\":\"" + AesHex(phone, 1) + "\"}",
         "application/json"},
        {2, "login=" + AesHex("81000002", 2) + "&mobile=" + AesHex(phone.substr(0), 2) + "&uuid=" + AesHex(token(), 2),
         "application/json"},
        {8, "mobileNo=" + AesHex(phone, 8) + "&uuid=" + AesHex(token(), 8), "application/json"},
    };
    // Collects the numbers handed out; insert reports false for a number already in the set, which
    // would mean an account was given twice.
    std::set<std::string> made;
    for (const Case& c : cases) {
        const Json::Value r = CallJson("POST", "/account/web", c.body, {}, c.type);
        std::string account, password;
        // Company 2 gets the account in an object of its own, the others inside data.context with
        // the number under ZEP4. The password is read too, as the web login below needs it.
        if (c.company == 2) {
            ASSERT_EQ(r["code"].asString(), "OK") << r;
            account = r["account"]["customerNumber"].asString();
            password = r["account"]["password"].asString();
        } else {
            ASSERT_EQ(r["data"]["code"].asString(), "OK") << r;
            account = r["data"]["context"]["ZEP4"].asString();
            password = r["data"]["context"]["password"].asString();
        }
        EXPECT_TRUE(made.insert(account).second) << "company " << c.company;
        // Bound: the customer query names it; and the web login accepts it.
        EXPECT_EQ(CustomerQuery(phone, "real0002")["result"]["result"]["demoCustomerNumber"].asString(), account);
        EXPECT_EQ(CallJson("GET", "/news/demo/loginApi?apiUser=tessera-demo&param=" +
                                      LoginParam(account, password, "demo"))["code"]
                      .asString(),
                  "success")
            << "company " << c.company;
    }
    // A token that is not the phone's customer's, and values that do not decrypt, make nothing.
    const Json::Value other =
        CallJson("POST", "/account/web", "mobileNo=" + AesHex("13800000001", 8) + "&uuid=" + AesHex(token(), 8));
    // The token is valid but was drawn for phone 13800000003, so it must not make an account for
    // 13800000001.
    EXPECT_EQ(other["data"]["code"].asString(), "NOT_FOUND");
    // "zz" is not hexadecimal, so it fails before any token or phone can be looked up and gets a
    // different code.
    EXPECT_EQ(CallJson("POST", "/account/web", "mobileNo=zz&uuid=zz")["data"]["code"].asString(), "PARAM_ERROR");
}

TEST_F(WebServerTest, BackOfficeTokensGuardAWatchListOfFiftyCodes) {
    // The prefix picks the environment: "/bo" is the real back office and "/bo-demo" the demo one.
    auto login = [&](const std::string& prefix, const std::string& body) {
        return CallJson("POST", prefix + "/v2/user/login", body, {}, "application/json");
    };
    // Kind 0 (phone) and kind 1 (account); a wrong password gets no token.
    const Json::Value phone = login("/bo", R"({"username":"13800000001","mobilePrefix":"86","password":"real0001"})");
    ASSERT_EQ(phone["code"].asString(), "OK") << phone;
    const Json::Value account = login("/bo-demo", R"({"username":"31000001","password":"demo0001"})");
    ASSERT_EQ(account["code"].asString(), "OK");
    // Asks only that the code is not OK, which leaves the service free to choose its error code.
    EXPECT_NE(login("/bo-demo", R"({"username":"31000001","password":"x"})")["code"].asString(), "OK");
    const std::string token = account["data"]["token"].asString();

    auto call = [&](const std::string& path, const std::string& body, const std::string& tok) {
        httplib::Headers h;
        // An empty token sends no header at all, so the first refusal below tests a missing token
        // and not a blank one.
        if (!tok.empty())
            h.emplace("token", tok);
        return CallJson("POST", "/bo-demo/v2/customer/" + path, body, h, "application/json");
    };
    // Without a token, with a wrong one, or with a token of the other environment: refused.
    EXPECT_EQ(call("listSelfChoose", "", "")["code"].asString(), "UNAUTHORIZED");
    EXPECT_EQ(call("listSelfChoose", "", "0123456789abcdef0123456789abcdef")["code"].asString(), "UNAUTHORIZED");
    // This token is alive, but on the real back office; it shows that tokens are kept apart by
    // environment.
    EXPECT_EQ(call("listSelfChoose", "", phone["data"]["token"].asString())["code"].asString(), "UNAUTHORIZED");

    for (int code : {101, 102, 201, 301})
        ASSERT_EQ(call("addSelfChoose", "{\"symbolId\":\"" + std::to_string(code) + "\"}", token)["code"].asString(),
                  "OK");
    // Of the two codes 102 is on the list and 999 is not. The unknown one is passed over without
    // failing the call, leaving 101, 201, 301.
    EXPECT_EQ(call("deleteSelfChoose", R"({"symbolIds":"102,999"})", token)["code"].asString(), "OK");
    // Only two of the three codes are named; they move to the front in the order given, and 201,
    // not named, follows them.
    EXPECT_EQ(call("sortSelfChoose", R"({"symbolIds":"301,101"})", token)["code"].asString(), "OK");
    // Codes are sent as strings but come back as numbers, so the comparison covers type and order
    // as well.
    EXPECT_EQ(call("listSelfChoose", "", token)["data"], ParseJson("[301,101,201]"));

    for (int code = 1000; code < 1047; ++code)
        ASSERT_EQ(call("addSelfChoose", "{\"symbolId\":\"" + std::to_string(code) + "\"}", token)["code"].asString(),
                  "OK");
    // The 3 codes left from above and the 47 from 1000 to 1046 fill the list to exactly 50, so the
    // next one must meet the limit.
    EXPECT_EQ(call("listSelfChoose", "", token)["data"].size(), 50u);
    EXPECT_EQ(call("addSelfChoose", R"({"symbolId":"2000"})", token)["code"].asString(), "LIMIT");

    // The score task belongs to the real back office, so it takes the phone login's token, which
    // the demo watch list refused.
    const Json::Value task = CallJson("POST", "/bo/v2/score/task/everyday/finished", R"({"taskId":62,"step":1})",
                                      {{"token", phone["data"]["token"].asString()}}, "application/json");
    EXPECT_EQ(task["code"].asString(), "OK");
}

TEST_F(WebServerTest, VersionHookAndWebFaultsChangeWhatAPathAnswers) {
    const std::string path = "/news/demo/queryVersion";
    Json::Value v(Json::objectValue);
    v["version"] = "3.1.2";
    v["isForce"] = "2";
    // A line break and quotation marks must come out escaped, or the reply would no longer be
    // valid JSON.
    v["comment"] = "line one\r\nline \"two\"";
    v["url"] = "http://127.0.0.1/update";
    ASSERT_TRUE(server.Hook("version", v)["ok"].asBool());
    EXPECT_EQ(Call("GET", path).body,
              "{\"code\":\"success\",\"data\":{\"isForce\":\"2\",\"version\":\"3.1.2\","
              "\"comment\":\"line one\\r\\nline \\\"two\\\"\",\"url\":\"http://127.0.0.1/update\"}}");

    // Faults are set one after another on the same path without a reset between them, so each new
    // one has to replace the one before.
    ASSERT_TRUE(server.Hook("web_fault", Fault(path, "not_json"))["ok"].asBool());
    // Null here means that the text could not be parsed as JSON at all.
    EXPECT_TRUE(ParseJson(Call("GET", path).body).isNull());
    ASSERT_TRUE(server.Hook("web_fault", Fault(path, "code_error"))["ok"].asBool());
    EXPECT_EQ(ParseJson(Call("GET", path).body)["code"].asString(), "error");
    ASSERT_TRUE(server.Hook("web_fault", Fault(path, "http_500"))["ok"].asBool());
    EXPECT_EQ(Call("GET", path).status, 500);
    ASSERT_TRUE(server.Hook("web_fault", Fault(path, "oversized"))["ok"].asBool());
    EXPECT_GT(Call("GET", path).body.size(), 1024u * 1024u);
    ASSERT_TRUE(server.Hook("web_fault", Fault(path, "no_length"))["ok"].asBool());
    // Sent as raw text so that the reply's headers can be seen as they went over the wire, where
    // an HTTP client would join the chunks unseen.
    const std::string chunked = RawRequest(port, "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(chunked.find("Content-Length"), std::string::npos);
    EXPECT_NE(chunked.find("Transfer-Encoding: chunked"), std::string::npos);
    // A fault kind the server does not know is refused by the hook instead of being accepted
    // without effect.
    EXPECT_FALSE(server.Hook("web_fault", Fault(path, "melt"))["ok"].asBool());

    // The reset hook forgets faults and version.
    ASSERT_TRUE(server.Hook("reset")["ok"].asBool());
    // 2.0.13 is the version served before the hook changed it; a plain success reply also shows
    // that the last fault is gone.
    EXPECT_NE(Call("GET", path).body.find("\"version\":\"2.0.13\""), std::string::npos);
}

// A body nested 1,000 deep, past the JSON reader's limit, is bad input like any text that is not JSON: the web
// services and the hooks answer so, and the platform goes on serving.
TEST_F(WebServerTest, ABodyNestedDeeperThanTheReaderGoesIsAnsweredAsBadInput) {
    // The outer object and the 1,000 arrays make 1,001 levels. The text is well-formed JSON, so
    // only its depth can be the reason for refusing it.
    const std::string deep = "{\"a\":" + std::string(1000, '[') + std::string(1000, ']') + "}";
    const Json::Value log = CallJson("POST", "/log/public/app/startLog", deep, {}, "application/json");
    EXPECT_EQ(log["code"].asString(), "1") << log.toStyledString();

    // Posted with a client of its own, as the reply's status and text are checked here and not
    // just its JSON.
    httplib::Client hooks("127.0.0.1", server.Port("hooks"));
    hooks.set_read_timeout(10, 0);
    const auto hook = hooks.Post("/hooks/journal", deep, "application/json");
    // The result is empty when the connection breaks, so this must hold before it is dereferenced;
    // it also shows that the server survived the body.
    ASSERT_TRUE(hook);
    EXPECT_EQ(hook->status, 400);
    EXPECT_NE(hook->body.find("the body must be one JSON object"), std::string::npos) << hook->body;

    // Both the hooks and the log service have to take a normal request afterwards.
    EXPECT_TRUE(server.Hook("journal")["ok"].asBool());
    EXPECT_EQ(CallJson("POST", "/log/public/app/startLog", "{\"version\":\"2013\"}", {}, "application/json")["code"]
                  .asString(),
              "0");
}

TEST_F(WebServerTest, LogServiceTakesReportsAndUploadsWithOrWithoutBoundary) {
    // The start report with the terminal's " : " spacing.
    const std::string start =
        "{\"package_name\":\"zov.oz.eredez\",\"version\":\"2013\",\"source\" : \"a\",\"deviceType\" "
        ": \"Wkst\",\"media\" : \"\",\"brand_series\" : \"\",\"brand_word\" : \"\",\"key_word\" : "
        "\"\",\"deviceModel\" : \"\"}";
    // Remembers where the journal stands now, so the query at the end returns only what this test
    // has caused.
    const std::uint64_t mark = server.Hook("journal")["mark"].asUInt64();
    EXPECT_EQ(CallJson("POST", "/log/public/app/startLog", start, {}, "application/json")["code"].asString(), "0");
    EXPECT_EQ(CallJson("POST", "/log/public/app/updateImei",
                       "{\"phone\":\"\",\"loginname\":\"31000001\",\"appName\" : \"zov.oz.eredez\",\"appVersion\" : "
                       "\"2013\",\"deviceType\" : \"Wkst\"}",
                       {}, "application/json")["code"]
                  .asString(),
              "0");
    EXPECT_EQ(CallJson("POST", "/log/public/app/startLog", "{not json", {}, "application/json")["code"].asString(),
              "1");

    // Multipart with the boundary in the type, and without it (taken from the body's first line).
    const std::string zip = std::string("PK\x03\x04", 4) + std::string(1000, 'z');
    // Builds a multipart body as it goes over the wire: each part opens with two dashes and the
    // boundary, and the end line adds two more dashes behind it.
    auto form = [&](const std::string& boundary) {
        std::string b;
        for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{{"companyId", "1"},
                                                                                          {"customerNo", "13800000001"},
                                                                                          {"deviceType", "wkstglobal"},
                                                                                          {"platform", "1"},
                                                                                          {"appVerCode", "2013"}})
            b += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
        b += "--" + boundary +
             "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"log.zip\"\r\n"
             "Content-Type: application/octet-stream\r\n\r\n" +
             zip + "\r\n--" + boundary + "--\r\n";
        return b;
    };
    // The boundary has dashes of its own, so its lines begin with six. Taking the wrong number off
    // would leave the parts unfound.
    const std::string withType = "multipart/form-data; boundary=----b1";
    EXPECT_EQ(CallJson("POST", "/log/public/app/uploadLog", form("----b1"), {}, withType.c_str())["code"].asString(),
              "0");
    EXPECT_EQ(
        CallJson("POST", "/log/public/app/uploadLog", form("----b2"), {}, "multipart/form-data")["code"].asString(),
        "0");
    // With no boundary in the type and none in the first line there is nothing to split, so the
    // upload is refused.
    EXPECT_EQ(CallJson("POST", "/log/public/app/uploadLog", "no form", {}, "multipart/form-data")["code"].asString(),
              "1");

    const Json::Value entries =
        server.Hook("journal", ParseJson("{\"since\":" + std::to_string(mark) + "}"))["entries"];
    int uploads = 0;
    for (const Json::Value& e : entries) {
        if (e["path"] == "startLog") {
            // Compared character for character, the odd spacing included, so the journal must keep
            // the text as received. The refused "{not json" report must not appear as an entry
            // with another body.
            EXPECT_EQ(e["body"].asString(), start);
        }
        if (e["path"] == "uploadLog") {
            ++uploads;
            EXPECT_EQ(e["customerNo"].asString(), "13800000001");
            EXPECT_EQ(e["fileName"].asString(), "log.zip");
            // The entry names the file under which the upload was stored; its bytes must equal the
            // zip that was sent, with no line break or boundary left on.
            EXPECT_EQ(ReadAll(server.DataDir() / "uploads" / e["stored"].asString()), zip);
        }
    }
    // One for each accepted form and none for the refused one. The count also keeps the checks in
    // the loop from being skipped by an empty journal.
    EXPECT_EQ(uploads, 2);
}

TEST_F(WebServerTest, NoPasswordTokenOrSidReachesTheServerLog) {
    const Json::Value login =
        CallJson("GET", "/news/demo/loginApi?apiUser=tessera-demo&param=" + LoginParam("31000001", "demo0001", "demo"));
    ASSERT_EQ(login["code"].asString(), "success");
    const Json::Value bo = CallJson("POST", "/bo-demo/v2/user/login",
                                    R"({"username":"31000001","password":"demo0001"})", {}, "application/json");
    // The replies of these two calls are not looked at; they are made so that passwords pass
    // through the account centre before the log is read.
    CustomerQuery("13800000001", "real0001");
    Bind("31000001", "DEMO", "demo0001");
    // Stopped before reading, so that no more lines are being added; no request can follow in this
    // test.
    server.Stop();
    std::string logs;
    for (const auto& f : std::filesystem::directory_iterator(server.DataDir() / "log"))
        logs += ReadAll(f.path());
    ASSERT_FALSE(logs.empty());
    for (const std::string& secret : {std::string("demo0001"), std::string("real0001"), login["sid"].asString(),
                                     login["token"].asString(), bo["data"]["token"].asString()})
        EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
}

TEST_F(WebServerTest, SwapReportPagesTheStoredRatesTenAtATime) {
    {
        ServerLog log;
        Store store(log);
        std::string error;
        ASSERT_TRUE(store.Open(server.DataDir() / "platform.db", error)) << error;
        store.Transaction([](Store& s) {
            // Rates already in the table are removed first, so the total can be foretold: 3 days
            // with 5 symbols each make 15 rows.
            s.Exec("DELETE FROM swap_rates");
            for (int day = 1; day <= 3; ++day)
                for (int k = 0; k < 5; ++k)
                    Statement(s.Handle(), "INSERT INTO swap_rates (day, symbol, long_rate, short_rate, mode) VALUES "
                                          "(?1, ?2, ?3, -1.5, 1)")
                        .Bind(1, static_cast<std::int64_t>(1772409600 + (day - 1) * 86400)) // 2026-03-02 on
                        .Bind(2, "S<" + std::to_string(k))
                        .Bind(3, 0.25 * k)
                        .Run();
        });
        // Closed before the first page is asked for, so the report reads from the file and shares
        // nothing with this handle.
        store.Close();
    }
    // Pages count from 1 and hold 10 rows. Login stays empty, and the caller gives the two dates
    // as ready query text.
    auto page = [&](int n, const char* range) {
        return Call("GET", "/report/demo/rpt_swap.ucs?Login=&page_no=" + std::to_string(n) + "&page_count=10&" + range +
                               "&by=desc")
            .body;
    };
    const std::string all = "BeginTime=2026-03-01&EndTime=2026-03-04";
    const std::string first = page(1, all.c_str());
    // TotalCount is the number of rows in the whole range, 15, although this page carries only 10
    // of them.
    EXPECT_NE(first.find("<Result Code=\"ZE_RET_OK\" TotalCount=\"15\">"), std::string::npos) << first;
    // Day 3 is 2026-03-04, the last in the range. The "<" in the symbol must be escaped to keep
    // the XML readable, and a rate of 0.25 times 0 is written as plain "0".
    EXPECT_NE(first.find("<Swap time=\"2026-03-04\" code=\"S&lt;0\" swap_long=\"0\" swap_short=\"-1.5\" "
                         "interest_mode=\"1\"/>"),
              std::string::npos)
        << first;
    // The blank after the tag name keeps longer names that begin the same way out of the count;
    // each search starts one character past the last hit.
    auto count = [](const std::string& xml) {
        size_t n = 0;
        for (size_t at = xml.find("<Swap "); at != std::string::npos; at = xml.find("<Swap ", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(first), 10u);
    // The second page holds what is left, 15 less 10.
    EXPECT_EQ(count(page(2, all.c_str())), 5u);
    // The same date at both ends still gives that day's 5 rows, so both ends of the range are
    // included.
    EXPECT_EQ(count(page(1, "BeginTime=2026-03-03&EndTime=2026-03-03")), 5u);
    // A date that cannot be read is reported as a bad parameter, not taken as an open start of the
    // range.
    EXPECT_NE(page(1, "BeginTime=x&EndTime=2026-03-03").find("ZE_RET_PARAM"), std::string::npos);
}
