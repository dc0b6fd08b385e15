// The account-centre client: packing, the evaluation of the customer's accounts against the demo platform, bind,
// new demo account, download, the web login address and the failure paths of malformed replies.

#include <httplib.h>

#include <thread>

#include "LoginWebTestSupport.h"
#include "core/HttpRequest.h"
#include "login/DLgBindDemoAccount.h"
#include "login/DlgLogin.h"
#include "platform/Profile.h"
#include "web/UrlEncode.h"

using namespace logintest;

namespace {

// One account record for the demo platform. The password follows from the number, so 81000001 has
// pw81000001 and a test can aim a password at one particular account. The phone decides in whose
// lists the account appears.
Json::Value Account(const std::string& number, const std::string& env, const std::string& phone) {
    Json::Value a(Json::objectValue);
    a["number"] = number;
    a["env"] = env;
    a["password"] = "pw" + number;
    a["group"] = env == "demo" ? 1 : 2;
    a["user_name"] = "User " + number;
    a["phone"] = phone;
    a["balance"] = 1000;
    return a;
}

// One customer record, with its own password made from the phone. An empty real or demo number
// means that no account of that kind is related, even if the phone has one in its list. The number
// n must be a single digit, since it completes the last group of the uuid.
Json::Value Customer(const std::string& phone, int n, const std::string& real, const std::string& demo) {
    Json::Value c(Json::objectValue);
    c["phone"] = phone;
    c["password"] = "cust" + phone;
    c["uuid"] = "c0000000-0000-4000-8000-00000000000" + std::to_string(n);
    c["customer_id"] = 5000000 + n;
    c["demo_customer_id"] = 6000000 + n;
    c["real_account"] = real;
    c["demo_account"] = demo;
    return c;
}

// Uses the steady clock, which a change of the system time does not disturb. The text goes into
// the test report and is not checked.
std::string Elapsed(std::chrono::steady_clock::time_point since) {
    return std::to_string(
               std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
                   .count()) +
           " ms";
}

// The program folder with the shipped cipher keys and the build's public key.
class LogicPackingTest : public ProgramFolderFixture {
protected:
    // The base set-up comes first because both copies go into the folder it provides. Copying the
    // key with overwrite_existing keeps a file already there from raising an error.
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        CopyShipped("config/cipher.ini");
        std::filesystem::copy_file(std::string(TESSERA_APP_DIR) + "/public.pem", Path("public.pem"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

} // namespace

TEST_F(LogicPackingTest, CenterParameterCutsEqualChunksAndEncodesWhole) {
    struct Case {
        size_t length;
        // A zero means the chunk's size is not compared. 4,000 bytes need 35 chunks because 34 of
        // 117 hold only 3,978, and 4,000 does not divide evenly by 35.
        std::vector<size_t> chunks;
    };
    // 117 bytes: one chunk; 118: two of 59; 300: three of 100; 4,000 (past the old fixed buffers): 35 chunks.
    const Case cases[] = {{117, {117}}, {118, {59, 59}}, {300, {100, 100, 100}}, {4000, std::vector<size_t>(35, 0)}};
    for (const Case& c : cases) {
        const std::string plain(c.length, 'k');
        // The plain text is cut into as few equal chunks of at most 117 bytes as will hold it. So
        // 118 bytes become 59 and 59, not 117 and 1.
        const std::string param = logic::EncryptCenterParam(plain, "");
        ASSERT_FALSE(param.empty()) << c.length;
        const std::string base64 = UrlDecode(param);
        // Each chunk encrypts to 128 bytes, and the joined blocks are encoded once. Three chunks
        // give 384 bytes and 512 characters; encoding each block by itself would give 3 times 172,
        // which is 516.
        EXPECT_EQ(base64.size(), 4 * ((128 * c.chunks.size() + 2) / 3)) << c.length;
        const std::vector<std::string> blocks = PrivateDecryptBlocks(Base64Decode(base64));
        // Fatal, because the loop uses the same index for both lists.
        ASSERT_EQ(blocks.size(), c.chunks.size()) << c.length;
        std::string joined;
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (c.chunks[i]) {
                EXPECT_EQ(blocks[i].size(), c.chunks[i]) << c.length << " chunk " << i;
            }
            joined += blocks[i];
        }
        EXPECT_EQ(joined, plain);
    }
    // A two-chunk parameter is the encoding of 344 Base64 characters.
    EXPECT_EQ(UrlDecode(logic::EncryptCenterParam(std::string(118, 'x'), "")).size(), 344u);
    // A key name that is no plain file name is refused rather than read as a path.
    EXPECT_TRUE(logic::EncryptCenterParam("a=b", "../keys/private").empty());
    // One chunk of three that fails fails the parameter: no partial cipher text is sent.
    for (size_t failing = 0; failing < 3; ++failing) {
        size_t call = 0;
        // Stands in for the encryption and reports failure as an empty vector. The call counter
        // rises on each use, so it also shows how many chunks were tried.
        const auto encrypt = [&](std::size_t n, const unsigned char* data, const char* key) {
            return call++ == failing ? std::vector<unsigned char>() : RsaPublicEncrypt(n, data, key);
        };
        // 300 bytes make three chunks, so the loop puts the failure on the first, the middle and
        // the last of them.
        EXPECT_TRUE(logic::EncryptCenterParam(std::string(300, 'k'), "", encrypt).empty()) << failing;
        EXPECT_EQ(call, failing + 1) << "the chunks after a failed one are not encrypted";
    }
    EXPECT_TRUE(logic::EncryptCenterParam("", "").empty());
}

TEST_F(LogicPackingTest, UrlEncodingAndWebPageParameters) {
    // Only letters and digits pass unchanged and a blank becomes a plus; even the hyphen,
    // underscore, dot and tilde are escaped. Escaping the ampersand and equals sign keeps a value
    // from adding a parameter of its own.
    const struct {
        std::string in, out;
    } cases[] = {{"a b", "a+b"},
                 {"Az09", "Az09"},
                 {"-_.~", "%2D%5F%2E%7E"},
                 {"+/=", "%2B%2F%3D"},
                 {"\xE4\xB8\xAD", "%E4%B8%AD"},
                 {"a&_url=x", "a%26%5Furl%3Dx"}};
    for (const auto& c : cases)
        EXPECT_EQ(UrlEncodeBytes(c.in), c.out) << c.in;
    CString wide;
    // The wide version encodes the UTF-8 bytes of the text, so one Chinese character becomes three
    // escapes.
    UrlEncode(u"中 a", wide);
    EXPECT_EQ(CStringToUtf8(wide), "%E4%B8%AD+a");

    logic* l = logic::GetInstance();
    EXPECT_EQ(logic::GetAesKey(2), "pqo#tuvemyL,3kc8");
    // These three companies share one key, while company 2 has its own.
    for (int company : {1, 8, 5})
        EXPECT_EQ(logic::GetAesKey(company), "KMRVXQHT90651832") << company;
    const std::string one = CStringToUtf8(l->BuildWebPageParams(1, u"81000001", u"13800000001", u"", u"u-1"));
    const std::string two = CStringToUtf8(l->BuildWebPageParams(2, u"81000001", u"13800000001", u"", u"u-1"));
    // A search backwards from position 0 can match only at the start, so this is a test for the
    // beginning of the text. The same form is used throughout these tests.
    EXPECT_EQ(one.rfind("?&openFrom=wk_st&mobilePrefix=86&mobileNo=", 0), 0u) << one;
    EXPECT_EQ(two.rfind("?login=", 0), 0u);
    // The same login under the two keys.
    EXPECT_NE(one.substr(one.find("&login=") + 7), two.substr(7, two.find('&') - 7));
    // Company 5 has a key but no web page parameters, so the result is empty instead of half
    // built.
    EXPECT_TRUE(l->BuildWebPageParams(5, u"a", u"b", u"", u"c").IsEmpty());
}

TEST(LogicTextTest, ErrorTextsAndAccountNames) {
    CTextRes::SetLangDir(AnsiToCString(std::string(TESSERA_APP_DIR) + "/lang"));
    // The expected texts below are those of language 2. The text object is shared by the whole
    // process, so the language is set back to 0 once they are checked.
    CTextRes::GetInstance()->SetLangType(2);
    // A known code is found even inside other text, and its own wording wins over the message sent
    // with it. For code 0 the message is shown if there is one. An unknown code such as ZZ gives
    // the general text and drops the message.
    const struct {
        std::string code, message, text;
    } errors[] = {{"RA0001", "", "Wrong parameters(RA0001)"},
                  {"x RA0003 y", "", "The account does not exist(RA0003)"},
                  {"RA0007", "m", "Too many requests(RA0007)"},
                  {"0", "shown as it is", "shown as it is"},
                  {"0", "", "The account centre could not complete the request"},
                  {"ZZ", "m", "The account centre could not complete the request"}};
    for (const auto& e : errors)
        EXPECT_EQ(CStringToUtf8(logic::GetErrorText(e.code, e.message)), e.text) << e.code;
    // Transfer errors have their own rules. The code is added as it was received, a reply that is
    // not JSON is shown as -1001, and an unknown code keeps its message, unlike ZZ above.
    EXPECT_EQ(CStringToUtf8(logic::GetHttpErrorText("a1026", "")), "Too many requests(a1026)");
    EXPECT_EQ(CStringToUtf8(logic::GetHttpErrorText("NOT JSON FORMAT DATA", "")),
              "The account centre could not complete the request(-1001)");
    EXPECT_EQ(CStringToUtf8(logic::GetHttpErrorText("E1", "m")), "E1 m");
    CTextRes::GetInstance()->SetLangType(0);

    // A mobile number here is eleven digits beginning with 1, without a country prefix. The demo
    // test answers true for mobile numbers and for the seven-digit name as well. The two rows that
    // are not demo are the eight-digit number beginning with 8 and the nine-digit one beginning
    // with 9.
    const struct {
        const char16_t* name;
        bool mobile, demo;
    } names[] = {{u"13800000001", true, true}, {u"8613800000001", false, true}, {u"31000001", false, true},
                 {u"81000001", false, false},  {u"110000001", false, true},     {u"710000001", false, true},
                 {u"910000001", false, false}, {u"1234567", false, true},       {u"23800000001", false, true}};
    for (const auto& n : names) {
        EXPECT_EQ(IsMobileNumber(n.name), n.mobile) << CStringToUtf8(n.name);
        EXPECT_EQ(IsDemoAccountNumber(n.name), n.demo) << CStringToUtf8(n.name);
    }
}

TEST(LogicParseTest, CustomerReplyCodesAndLists) {
    logic* l = logic::GetInstance();
    // One real and two demo accounts, placed in several replies below, so the counts show whether
    // a reply's lists were read.
    const std::string lists = R"("context":{"realCustomerList":[{"customerNumber":"81000001","matchPassword":true}],)"
                              R"("demoCustomerList":[{"customerNumber":"31000001"},{"customerNumber":"31000002"}]})";
    // The outer code must be exactly SUCCESS: the lower-case spelling gives 1. An inner FAIL drops
    // the lists although they are present, while an inner OK with an error object keeps them and
    // still reports the error. The last reply is well-formed JSON of more than 1 MiB and is
    // refused for its size. In the row with wrong types, the demo entry with a numeric
    // customerNumber still counts as an entry, but the bare 5 does not.
    const struct {
        std::string reply;
        int result;
        size_t real, demo;
        std::string errorCode;
    } cases[] = {
        {"<html>", -1, 0, 0, ""},
        {R"({"code":"success","error":"E9"})", 1, 0, 0, "E9"},
        {R"({"code":"SUCCESS","result":{"code":"FAIL","error":{"code":"RA0002","message":"m"},)" + lists + "}}", 2, 0,
         0, "RA0002"},
        {R"({"code":"SUCCESS","result":{"code":"OK","error":{"code":"RA0005","message":"m"},)" + lists + "}}", 5, 1, 2,
         "RA0005"},
        {R"({"code":"SUCCESS","result":{"code":"OK",)" + lists + "}}", 0, 1, 2, ""},
        // Members of the wrong type are skipped, never half read.
        {R"({"code":"SUCCESS","result":{"code":"OK","result":{"customerNumber":81000001},"context":{"realCustomerList":7,"demoCustomerList":[5,{"customerNumber":3}]}}})",
         0, 0, 1, ""},
        {"{\"code\":\"SUCCESS\",\"pad\":\"" + std::string(1024 * 1024, 'x') + "\"}", -1, 0, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(l->parsephoneaccountjson(c.reply), c.result) << c.reply.substr(0, 80);
        EXPECT_EQ(l->m_realList.size(), c.real) << c.reply.substr(0, 80);
        EXPECT_EQ(l->m_demoList.size(), c.demo) << c.reply.substr(0, 80);
        EXPECT_EQ(l->m_strErrorCode, c.errorCode) << c.reply.substr(0, 80);
        // The lists belong to the shared logic object. Emptying them makes each row count only its
        // own entries and shows that a failed reply adds none.
        l->m_realList.clear();
        l->m_demoList.clear();
        l->m_relatedReal.clear();
        l->m_relatedDemo.clear();
    }
}

TEST_F(LoginWebTest, PhoneLoginStatusesAndSituationsFromTheServer) {
    Json::Value accounts(Json::arrayValue), customers(Json::arrayValue);
    // An account's phone puts it in that customer's lists; being related is set separately in the
    // customer records. Phone 13800000005, for example, has real account 81000004 in its list but
    // only demo account 31000007 related.
    const struct {
        const char* number;
        const char* env;
        const char* phone;
    } rows[] = {
        {"31000001", "demo", "13800000001"}, {"81000001", "real", "13800000001"}, {"31000002", "demo", "13800000002"},
        {"31000004", "demo", "13800000002"}, {"81000002", "real", "13800000003"}, {"31000005", "demo", "13800000003"},
        {"81000003", "real", "13800000004"}, {"31000006", "demo", "13800000004"}, {"31000007", "demo", "13800000005"},
        {"81000004", "real", "13800000005"}, {"81000005", "real", "13800000006"}, {"31000008", "demo", "13800000006"},
        {"31000009", "demo", "13800000006"}};
    for (const auto& r : rows)
        accounts.append(Account(r.number, r.env, r.phone));
    customers.append(Customer("13800000001", 1, "81000001", "31000001"));
    customers.append(Customer("13800000002", 2, "", "31000002"));
    customers.append(Customer("13800000003", 3, "81000002", ""));
    customers.append(Customer("13800000004", 4, "", ""));
    customers.append(Customer("13800000005", 5, "", "31000007"));
    customers.append(Customer("13800000006", 6, "81000005", "31000008"));
    customers.append(Customer("13800000007", 7, "", ""));
    LoadFixture(accounts, customers);

    // The password decides which account matches, and so the status. The situation follows from
    // the related accounts and the lists: the first two rows differ only in password and share
    // 4108, while their statuses are 16 and 2048.
    const struct {
        const char* phone;
        const char* password;
        int status, envReal, situation;
        const char* account;
    } cases[] = {
        {"13800000001", "pw81000001", 16, 1, 4108, "81000001"},   // related real matches
        {"13800000001", "pw31000001", 2048, 1, 4108, ""},         // related real, no match, one demo
        {"13800000002", "pw31000002", 512, 0, 4111, ""},          // related demo, two demo accounts
        {"13800000003", "pw81000002", 16, 1, 4107, "81000002"},   // related real, one unbound demo
        {"13800000004", "pw81000003", 2048, 0, 4103, ""},         // lists only
        {"13800000005", "pw31000007", 4098, 0, 4105, "31000007"}, // related demo, a real in the list
        {"13800000006", "pw81000005", 16, 1, 4114, "81000005"},   // related both, two demo accounts
        {"13800000007", "cust13800000007", 2048, 0, 4100, ""},    // no account at all
    };
    logic* l = logic::GetInstance();
    for (const auto& c : cases) {
        g_captured.Clear();
        const auto started = std::chrono::steady_clock::now();
        // With no window given, the result goes to g_captured before the call returns, so it can
        // be read at once without pumping. Clearing it before each row makes the count of one
        // meaningful.
        l->getcustomerbymobile(c.phone, c.password, 1, 0, nullptr);
        // Two rows use this phone; the status picks the one with a matching related account, so a
        // single time is recorded.
        if (std::string(c.phone) == "13800000001" && c.status == 16)
            RecordProperty("customer_query", Elapsed(started));
        ASSERT_EQ(g_captured.phone.size(), 1u) << c.phone;
        const PhoneLoginResult& r = g_captured.phone[0];
        EXPECT_EQ(r.result, 0) << c.phone;
        EXPECT_EQ(r.status, c.status) << c.phone << " " << c.password;
        // The envReal column is compared only for status 16. In the other rows its value is not
        // checked.
        if (c.status == 16) {
            EXPECT_EQ(r.envReal, c.envReal) << c.phone;
        }
        EXPECT_EQ(r.situation, c.situation) << c.phone;
        // An empty account in the table means that the result is not checked, not that it must be
        // empty.
        if (*c.account) {
            EXPECT_EQ(r.account, c.account) << c.phone;
        }
        EXPECT_EQ(r.password, c.password);
    }

    // The switch queries over the same replies.
    g_captured.Clear();
    // The last number selects the query and with it the list that receives the result: 0 is the
    // phone login, 1 real to demo, 2 demo to real and 3 the bound accounts.
    l->getcustomerbymobile("13800000002", "pw31000002", 1, 1, nullptr); // real to demo: related demo
    l->getcustomerbymobile("13800000004", "pw81000003", 1, 1, nullptr); // one demo in the list
    l->getcustomerbymobile("13800000004", "pw81000003", 1, 2, nullptr); // demo to real: one real of the phone
    l->getcustomerbymobile("13800000007", "cust13800000007", 1, 3, nullptr); // bound accounts: none
    ASSERT_EQ(g_captured.realToDemo.size(), 2u);
    // Status 3 comes with the related demo account. The second query finds a demo account that is
    // only in the list, not related, and gets 4.
    EXPECT_EQ(g_captured.realToDemo[0].status, 3);
    EXPECT_EQ(g_captured.realToDemo[0].account, "31000002");
    EXPECT_EQ(g_captured.realToDemo[1].status, 4);
    ASSERT_EQ(g_captured.demoToReal.size(), 1u);
    EXPECT_EQ(g_captured.demoToReal[0].status, 2);
    EXPECT_EQ(g_captured.demoToReal[0].account, "81000003");
    ASSERT_EQ(g_captured.bound.size(), 1u);
    EXPECT_EQ(g_captured.bound[0].status, 1);
    // With no account to name, the phone number itself is handed back in the account field.
    EXPECT_EQ(g_captured.bound[0].account, "13800000007");
}

TEST_F(LoginWebTest, BindPostsToTheWindowByEnvironmentWithAFreshResult) {
    logic* l = logic::GetInstance();
    // Customer 13800000002 gets its demo account bound; the reply is WM_USER+4302 with status 0.
    EXPECT_EQ(l->BindCustomer("31000002", "demo0002", 0, wnd.GetSafeHwnd()), 0);
    // A wrong password: error object, -5 and status -1, on WM_USER+4301 for a real bind.
    EXPECT_EQ(l->BindCustomer("81000001", "nope", 1, wnd.GetSafeHwnd()), -5);
    // A password holding "&_url=…" cannot turn the bind into another request.
    EXPECT_EQ(l->BindCustomer("81000001", "x&_url=%2Frelated_account%2FgetCustomerByMobileNoAndPassword", 1,
                              wnd.GetSafeHwnd()),
              -5);
    // The return values were available at once, but the window gets its results as posted
    // messages. They arrive in the order of the calls, so the indexes below follow the three
    // binds.
    ASSERT_TRUE(PumpUntil([&] { return wnd.posted.size() == 3; }));
    EXPECT_EQ(wnd.posted[0].message, WM_BIND_DEMO_RESULT);
    EXPECT_EQ(wnd.posted[0].wParam, 0u);
    EXPECT_EQ(wnd.posted[0].bind.status, 0);
    EXPECT_EQ(wnd.posted[0].bind.isReal, 0);
    EXPECT_EQ(wnd.posted[0].bind.mobilePhone, "13800000002");
    EXPECT_EQ(wnd.posted[1].message, WM_BIND_REAL_RESULT);
    // The message parameter is unsigned, so the negative result has to be cast back before it is
    // compared.
    EXPECT_EQ(static_cast<int>(wnd.posted[1].wParam), -5);
    EXPECT_EQ(wnd.posted[1].bind.status, -1);
    EXPECT_EQ(wnd.posted[1].bind.errorCode, "RA0003");
    // Nothing of the successful demo bind carried over.
    EXPECT_EQ(wnd.posted[1].bind.customerNumber, "81000001");
    EXPECT_TRUE(wnd.posted[1].bind.mobilePhone.empty());
    // This is the same code as for the plain wrong password, so the centre read the whole text as
    // one password.
    EXPECT_EQ(wnd.posted[2].bind.errorCode, "RA0003");
}

// A bind refused with a message that is not ASCII: the producer stores it in the ANSI code page, and the login
// window's status line and the demo-bind dialog's message show it as the account centre wrote it.
TEST_F(LoginWebTest, ABindRefusalInChineseReadsAsTheCentreWroteIt) {
    // A small server of its own replaces the demo platform here, because the test needs an exact
    // refusal text in Chinese.
    httplib::Server centre;
    centre.Post("/invokeApi/invoke", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"code":"SUCCESS","result":{"ok":false,"error":{"code":"RA0003","message":"密码错误"}}})",
                        "application/json");
    });
    const int port = centre.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    // Listening blocks until stop is called, so it needs its own thread. The port is already bound
    // and known before the thread starts.
    std::thread serving([&] { centre.listen_after_bind(); });
    while (!centre.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Points the account centre at the local server. This has to be written before the bind, which
    // goes to that address.
    WritePrivateProfileString(u"PhoneAccount", u"CenterUrl",
                              AnsiToCString("http://127.0.0.1:" + std::to_string(port)),
                              GetAppDir() + u"config/qdclt.ini");
    EXPECT_EQ(logic::GetInstance()->BindCustomer("31000002", "wrong", 0, wnd.GetSafeHwnd()), -5);
    // The server is stopped and its thread joined before the next fatal check. Such a check
    // returns from the test when it fails, and destroying a thread that was not joined would end
    // the whole process.
    centre.stop();
    serving.join();
    ASSERT_TRUE(PumpUntil([&] { return wnd.posted.size() == 1; }));
    // Refers to the entry held by the test window, so that list must not change while the
    // reference is in use. The dialog below gets a copy of its own.
    const BindResult& stored = wnd.posted[0].bind;

    CDlgLogin login; // no window: the status line is kept as text
    login.OnBindResult(1, &stored);
    // The status line is the message followed directly by the code, with no separator.
    EXPECT_EQ(login.GetStatusText(), u"密码错误RA0003");

    // Static because the lambda that fills it has no captures and can reach only variables of
    // static lifetime.
    static CString s_shown;
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    {
        // The inner scope ends the dialog's life before its parent window is destroyed.
        CDLgBindDemoAccount dlg(&parent);
        // The hook receives the text the dialog would show and answers 1, so nobody has to close a
        // message box.
        dlg.m_pfnMessage = [](const CString& text) {
            s_shown = text;
            return 1;
        };
        ASSERT_TRUE(dlg.Create(CDLgBindDemoAccount::IDD, &parent));
        // Ownership of the copied result passes on with the message, so the test does not free it.
        PostMessageWithPayload(dlg.m_hWnd, WM_BIND_DEMO_RESULT, 1, std::make_unique<BindResult>(stored));
        MSG msg;
        // Takes only messages for this dialog and stops when there are none left, so the posted
        // result is handled before the text is checked.
        while (PeekMessage(&msg, dlg.m_hWnd, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        EXPECT_EQ(s_shown, u"密码错误RA0003");
        dlg.DestroyWindow();
    }
    parent.DestroyWindow();
}

TEST_F(LoginWebTest, NewDemoAccountForEachCompanyAndNoneForAnother) {
    logic* l = logic::GetInstance();
    // The server makes a new demo account only for the token ("uuid") of a customer query with a right password.
    auto token = [&] {
        // Cleared first so that a failed query gives an empty token and not the one from an
        // earlier call.
        g_captured.Clear();
        l->getcustomerbymobile("13800000003", "real0002", 1, 1, nullptr);
        return g_captured.realToDemo.empty() ? std::string() : g_captured.realToDemo[0].uuid;
    };
    for (int company : {1, 2, 8}) {
        const std::string uuid = token();
        // Asking for the token also stores results, so they are cleared again before the new
        // account is requested.
        g_captured.Clear();
        l->newdemoaccount(uuid, company, "81000002", "8613800000003", "13800000003", nullptr);
        ASSERT_EQ(g_captured.newDemo.size(), 1u);
        const NewDemoResult r = g_captured.newDemo[0];
        // Fatal, since the login below would make no sense with the empty account and password of
        // a failed request.
        ASSERT_EQ(r.status, 0) << company << " " << r.errorMessage;
        EXPECT_EQ(r.demoAccount.size(), 8u);
        EXPECT_EQ(r.password.size(), 8u);
        // The new account is accepted by the web login (the config-centre address is that login).
        const CString address =
            l->generanalloginconfigcenterurl(AnsiToCString(r.demoAccount), AnsiToCString(r.password), 0);
        // The generated address holds only the part from /loginApi onwards, so server and base
        // path are put in front of it here.
        const std::string url =
            "http://127.0.0.1:" + std::to_string(server.Port("web")) + "/news/demo" + CStringToUtf8(address);
        std::string reply;
        int len = 0;
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(HttpPostJson(nullptr, url.c_str(), "", reply, len, FALSE, TRUE, FALSE), 0);
        if (company == 1)
            RecordProperty("web_login", Elapsed(started));
        EXPECT_EQ(reply.rfind("{\"code\":\"success\",\"token\":\"", 0), 0u) << company;
    }
    // Another company: a failure, never the previous result.
    const std::string uuid = token();
    // The token is freshly fetched as in the loop above, so the refusal is owed to the company and
    // not to a used token.
    g_captured.Clear();
    l->newdemoaccount(uuid, 5, "81000002", "8613800000003", "13800000003", nullptr);
    ASSERT_EQ(g_captured.newDemo.size(), 1u);
    EXPECT_NE(g_captured.newDemo[0].status, 0);
    EXPECT_TRUE(g_captured.newDemo[0].demoAccount.empty());
    EXPECT_TRUE(g_captured.newDemo[0].password.empty());
}

TEST_F(LoginWebTest, DownloadPostsTheQueryAsABodyAndHandsTheReplyOver) {
    logic* l = logic::GetInstance();
    // 117-byte chunks of the login text, each value encoded.
    const CString longer = l->generanalloginconfigcenterurl(u"31000001", u"a b&c" + CString(u'x', 40), 1);
    // The seven characters of "&param=" are skipped, leaving the encoded cipher text up to the end
    // of the address.
    const std::string longParam = CStringToUtf8(longer.Mid(longer.Find(u"&param=") + 7));
    // Undoes the steps in reverse: URL escapes, then Base64, then the decryption of each block.
    const std::vector<std::string> blocks = PrivateDecryptBlocks(Base64Decode(UrlDecode(longParam)));
    ASSERT_EQ(blocks.size(), 2u);
    // Here the text is cut at full 117-byte chunks with the rest in the last one, unlike the equal
    // chunks of EncryptCenterParam. The part up to "timeStamp=" is 137 characters long, 40 of them
    // the x's that push it past one chunk.
    EXPECT_EQ(blocks[0].size(), 117u);
    // The comparison stops at the time stamp, whose value changes with each run. The last argument
    // 1 gives userType=REAL, and the password is encoded inside the text before encryption.
    EXPECT_EQ((blocks[0] + blocks[1])
                  .rfind("userId=31000001&password=a+b%26c" + std::string(40, 'x') +
                             "&lang=zh_CN&userType=REAL&companyId=1&platTypeKey=wkst&timeStamp=",
                         0),
              0u)
        << blocks[0] + blocks[1];
    EXPECT_EQ(CStringToUtf8(longer).rfind("/loginApi?apiUser=tessera%2Ddemo&param=", 0), 0u) << CStringToUtf8(longer);

    const CString address = l->generanalloginconfigcenterurl(u"31000001", u"demo0001", 0);
    const std::string url =
        "http://127.0.0.1:" + std::to_string(server.Port("web")) + "/news/demo" + CStringToUtf8(address);
    // On a worker: waiting for the requests returns only once the reply is posted.
    l->StartDownload(Utf8ToCString(url), wnd.GetSafeHwnd(), WM_CONFIG_DOWNLOAD_REAL_TO_DEMO, 1);
    l->WaitForRequests();
    MSG queued;
    // Looks without removing, so the message is still there for the pump below. Finding it before
    // any pumping shows that it was already queued when the wait returned.
    EXPECT_TRUE(PeekMessage(&queued, wnd.GetSafeHwnd(), WM_CONFIG_DOWNLOAD_REAL_TO_DEMO,
                            WM_CONFIG_DOWNLOAD_REAL_TO_DEMO, PM_NOREMOVE));
    ASSERT_TRUE(PumpUntil([&] { return wnd.posted.size() == 1; }));
    const DownloadResult& d = wnd.posted[0].download;
    EXPECT_EQ(wnd.posted[0].wParam, 1u);
    EXPECT_EQ(d.status, 200);
    // The base is the address without its /loginApi part and query, ready for further requests to
    // the same server.
    EXPECT_EQ(d.base, "http://127.0.0.1:" + std::to_string(server.Port("web")) + "/news/demo");
    EXPECT_EQ(d.data.rfind("{\"code\":\"success\"", 0), 0u);
    EXPECT_EQ(d.length, static_cast<int>(d.data.size()));
}

TEST_F(LoginWebTest, MalformedRepliesTakeTheFailurePath) {
    logic* l = logic::GetInstance();
    const std::string center = "/account/invokeApi/invoke";
    // Only code_error leaves a reply that can be parsed, and it gives 1. The other faults end as
    // -1, whether the text, its depth, its size or the HTTP status is wrong.
    const struct {
        const char* fault;
        int result;
    } cases[] = {{"not_json", -1}, {"deep", -1}, {"code_error", 1}, {"oversized", -1}, {"http_500", -1}};
    for (const auto& c : cases) {
        // A fault stays set for its path until it is replaced, so it covers both the customer
        // query and the bind below.
        ASSERT_TRUE(Fault(center, c.fault)["ok"].asBool());
        g_captured.Clear();
        // The data is that of an ordinary login, so the failure comes from the fault.
        l->getcustomerbymobile("13800000001", "real0001", 1, 0, nullptr);
        ASSERT_EQ(g_captured.phone.size(), 1u) << c.fault;
        EXPECT_EQ(g_captured.phone[0].result, c.result) << c.fault;
        EXPECT_EQ(g_captured.phone[0].status, 2048) << c.fault; // no accounts: the lists are empty
        // This is the same situation as for a customer without any account in the test of the
        // statuses.
        EXPECT_EQ(g_captured.phone[0].situation, 4100) << c.fault;
        EXPECT_TRUE(g_captured.phone[0].account.empty()) << c.fault;
        EXPECT_NE(l->BindCustomer("31000002", "demo0002", 0, wnd.GetSafeHwnd()), 0) << c.fault;
    }
    // Takes the fault off the centre before the new-account requests, which are tested with faults
    // on another path.
    Fault(center, "none");
    // New demo account: not JSON, code error.
    for (const char* fault : {"not_json", "code_error"}) {
        ASSERT_TRUE(Fault("/account/web", fault)["ok"].asBool());
        g_captured.Clear();
        l->newdemoaccount("c0000000-0000-4000-8000-000000000003", 1, "", "", "13800000003", nullptr);
        ASSERT_EQ(g_captured.newDemo.size(), 1u);
        // A reply that cannot be parsed gives -1; one that can be parsed but carries a bad code
        // gives -2.
        EXPECT_EQ(g_captured.newDemo[0].status, std::string(fault) == "not_json" ? -1 : -2) << fault;
    }
    // An unreachable account centre: postCode = transfer code + 3000, with the fail text.
    server.Stop();
    g_captured.Clear();
    l->getcustomerbymobile("13800000001", "real0001", 1, 0, nullptr);
    ASSERT_EQ(g_captured.phone.size(), 1u);
    // Transfer code 7 becomes 3000 + 7 = 3007, and the text for the user carries the same number
    // in brackets.
    EXPECT_EQ(g_captured.phone[0].postCode, 3007);
    EXPECT_NE(g_captured.phone[0].postFailText.find("(3007)"), std::string::npos);
}

TEST_F(LoginWebTest, BackOfficeLoginAndWatchListRoundTrip) {
    CBackOfficeApi* bo = CBackOfficeApi::GetInstance();
    CConfig::GetInstance()->m_bDemo = 1; // the demo base address
    bo->Login("31000001", "demo0001", 1);
    const std::string token = bo->GetToken();
    // Fatal, because the calls after it depend on a successful login.
    ASSERT_EQ(token.size(), 32u);
    EXPECT_TRUE(bo->AddSelfChoose(101));
    EXPECT_TRUE(bo->AddSelfChoose(201));
    EXPECT_TRUE(bo->AddSelfChoose(301));
    // Of 101, 201 and 301 this leaves 101 and 301. The sort then puts 301 first, so the list read
    // back proves both the deletion and the new order.
    EXPECT_TRUE(bo->DeleteSelfChoose("201"));
    EXPECT_TRUE(bo->SortSelfChoose("301,101"));
    std::vector<int> codes;
    EXPECT_TRUE(bo->ListSelfChoose(codes));
    EXPECT_EQ(codes, (std::vector<int>{301, 101}));
    EXPECT_TRUE(bo->m_bListLoaded);

    // A failed login keeps the old token; the real base address refuses the demo token.
    bo->Login("31000001", "wrong", 1);
    // Keeping the token means that a mistyped password does not end the session already open.
    EXPECT_EQ(bo->GetToken(), token);
    CConfig::GetInstance()->m_bDemo = 0;
    codes.clear();
    EXPECT_FALSE(bo->ListSelfChoose(codes));
    // The flag was true after the first listing, so a failed one must take it back.
    EXPECT_FALSE(bo->m_bListLoaded);
    // Phone login (kind 0) on the real side.
    bo->Login("13800000001", "real0001", 0);
    // The new token belongs to the real side, which is why the listing refused a moment ago now
    // succeeds.
    EXPECT_NE(bo->GetToken(), token);
    EXPECT_TRUE(bo->ListSelfChoose(codes));
    // A reply whose code is not exactly "OK" is a failure.
    ASSERT_TRUE(Fault("/bo/v2/customer/addSelfChoose", "code_error")["ok"].asBool());
    EXPECT_FALSE(bo->AddSelfChoose(102));
}
