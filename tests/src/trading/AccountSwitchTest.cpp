// Account switching: the account-name check before anything of the session goes, the demo-to-real answer that
// needs the password confirmed, and the mini mode refused only when switching on over an open message box.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SessionTestSupport.h"
#include "TradeTestSupport.h"
#include "login/DLgBindDemoAccount.h"
#include "login/DlgBindRealAccount.h"
#include "login/DlgConfirmPwd.h"
#include "login/Logic.h"
#include "login/LogicMessages.h"
#include "platform/Dialog.h"
#include "platform/desk/ShellOpener.h"
#include "src/core/ProgramFolderFixture.h"
#include "support/Pump.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"

namespace {

class SwitchController : public CBullionTraderDlg {
public:
    BOOL OnInitDialog() override { return TRUE; }
};

// Ends the modal dialog of a switch (a message box, the password confirmation, the demo-account choice) as soon as it
// is the active window, keeping what it was.
class SwitchDialogCloser : public CWnd {
public:
    SwitchDialogCloser() {
        CreateEx(0, nullptr, u"switch dialog closer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 20);
    }
    ~SwitchDialogCloser() override {
        if (m_hWnd)
            DestroyWindow();
    }
    std::vector<std::string> shown; // "box: <text>", "confirm", "choose demo", "bind real"
    bool yes = false;               // a question box is answered with its first button

protected:
    void OnTimer(UINT_PTR) override {
        CWnd* active = CWnd::GetActiveWindow();
        if (auto* box = dynamic_cast<CDlgMessage*>(active)) {
            shown.push_back("box: " + CStringToUtf8(box->m_strMessage));
            if (yes)
                box->EndDialog(MSGBOX_FIRST);
            else
                box->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        } else if (auto* confirm = dynamic_cast<CDlgConfirmPwd*>(active)) {
            shown.emplace_back("confirm");
            confirm->EndDialog(IDCANCEL);
        } else if (auto* bind = dynamic_cast<CDlgBindRealAccount*>(active)) {
            shown.emplace_back("bind real");
            bind->EndDialog(IDCANCEL);
        } else if (auto* choose = dynamic_cast<CDLgBindDemoAccount*>(active)) {
            shown.emplace_back("choose demo");
            choose->EndDialog(IDCANCEL);
        }
    }
};

TEST(AccountSwitchTest, RefusedAccountNameLeavesTheSession) {
    ResetTradeSide();
    UseProgramTexts();
    CBullionTraderDlg dlg;
    dlg.m_bSwitching = 1;
    dlg.SetEnvironment(u"Demo");
    const CString refused[] = {u"../x", u"a/b", CString(u'\x01'), CString(), CString(u'9', 65)};
    for (const CString& account : refused) {
        BoxCloser closer;
        EXPECT_FALSE(dlg.SwitchAccount(0, account, u"pw"));
        ASSERT_EQ(closer.texts.size(), 1u);
        EXPECT_EQ(closer.texts[0], CTextRes::GetInstance()->LoadStringW(64705));
    }
    EXPECT_EQ(dlg.m_bSwitching, 1);
    EXPECT_EQ(dlg.GetEnvironment(), CString(u"Demo"));
    EXPECT_FALSE(dlg.m_bSwitchPending);
}

// The demo-to-real answer by its status: a failed query is shown; one real account with an accepted password
// switches (here refused by the account-name check), else its password is confirmed; several real accounts go to
// the bind dialog; no real account shows the centre's message or offers the add-real-account page.
TEST(AccountSwitchTest, DemoToRealAnswerByStatus) {
    ResetTradeSide();
    UseProgramTexts();
    CBullionTraderDlg dlg;
    const std::string refused = "box: " + CStringToUtf8(CTextRes::GetInstance()->LoadStringW(64705));
    const std::string noReal = "box: " + CStringToUtf8(CTextRes::GetInstance()->LoadStringW(64672));
    struct Case {
        const char* name;
        int result; // 0: the query succeeded
        int status;
        int service;
        BYTE match;
        const char* errorMessage;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"password to confirm (4109)", 0, 4, 4109, 1, "", {"confirm"}},
        {"no match", 0, 4, 4108, 0, "", {"confirm"}},
        {"accepted (4108): the switch starts with the account", 0, 4, 4108, 1, "", {refused}},
        {"accepted (4114)", 0, 4, 4114, 1, "", {refused}},
        {"several real accounts", 0, 2, 4108, 1, "", {"bind real"}},
        {"real accounts of the phone", 0, 3, 4109, 0, "", {"bind real"}},
        {"unknown status", 0, 5, 4108, 1, "", {}},
        {"query failed", -1, 4, 4108, 1, "down", {"box: " + CStringToUtf8(logic::GetErrorText("E7", "down"))}},
        {"no real account, with the centre's message", 0, 1, 4108, 1, "none",
         {"box: " + CStringToUtf8(logic::GetErrorText("E7", "none"))}},
        {"no real account: the page is offered, declined here", 0, 1, 4108, 1, "", {noReal}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RealSwitchResult result;
        result.result = c.result;
        result.errorCode = "E7";
        result.errorMessage = c.errorMessage;
        result.status = c.status;
        result.situation = c.service;
        result.account = "../evil";
        result.password = "pw";
        CustomerAccount related;
        related.customerNumber = "../evil";
        related.matchPassword = c.match;
        result.accounts.push_back(related);
        SwitchDialogCloser closer;
        dlg.HandleDemoToRealResult(result);
        EXPECT_EQ(closer.shown, c.shown);
        EXPECT_FALSE(dlg.m_bSwitchPending);
    }
}

// Runs fn once from inside the modal loop of an open plain message box, then closes that box.
class InsideMessageBox : public CWnd {
public:
    explicit InsideMessageBox(std::function<void()> fn) : m_fn(std::move(fn)) {
        CreateEx(0, nullptr, u"inside box", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 30);
    }
    ~InsideMessageBox() override {
        if (m_hWnd)
            DestroyWindow();
    }

protected:
    void OnTimer(UINT_PTR) override {
        CWnd* active = CWnd::GetActiveWindow();
        if (!m_fn || GetOpenMessageBoxCount() == 0 || !active || dynamic_cast<CDialog*>(active))
            return;
        auto fn = std::move(m_fn);
        m_fn = nullptr;
        const HWND box = active->m_hWnd;
        fn();
        ::EndDialog(box, IDOK);
    }

private:
    std::function<void()> m_fn;
};

TEST(AccountSwitchTest, MiniModeRefusedOnlyWhenSwitchingOnOverAMessageBox) {
    UseProgramTexts();
    SwitchController dlg;
    ASSERT_TRUE(dlg.CreateEx(0, nullptr, u"controller", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    TradeModule* module = TradeModule::GetInstance();
    module->m_bMiniMode = FALSE;
    std::vector<CString> refusals;
    BOOL afterOn = TRUE;
    BOOL afterOff = TRUE;
    {
        BoxCloser closer;
        InsideMessageBox inside([&] {
            dlg.SwitchMiniMode(1);
            afterOn = module->m_bMiniMode;
            module->m_bMiniMode = TRUE;
            dlg.SwitchMiniMode(0);
            afterOff = module->m_bMiniMode;
        });
        ::MessageBox(nullptr, u"open", u"box", MB_OK);
        refusals = closer.texts;
    }
    EXPECT_FALSE(afterOn);
    EXPECT_FALSE(afterOff);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0], CString(u"请先关闭提示窗口,再进行切换！"));
    // Without a box open, switching on proceeds.
    dlg.SwitchMiniMode(1);
    EXPECT_TRUE(module->m_bMiniMode);
    dlg.SwitchMiniMode(0);
    EXPECT_FALSE(module->m_bMiniMode);
    dlg.DestroyWindow();
}

// The login-config centre's answer to a switch request: a refusal is shown and ends the wait; a phone goes on to the
// bound-account query of the same type; a customer whose demo account is another one is asked to log in again.
TEST(AccountSwitchTest, ConfigCentreAnswerShowsItsRefusalOrQueriesTheBoundAccounts) {
    ResetTradeSide();
    UseProgramTexts();
    CBullionTraderDlg dlg;
    // The platform's user id is its own number; the account is the login name.
    CItemUser user;
    user.m_nID = 7;
    user.m_szLoginName = "31000001";
    CTradeData::GetInstance()->SetUserFromItem(user);
    struct Case {
        const char* what;
        int status;
        int queryType;
        const char* body;
        CString box;       // empty: none
        const char* query; // the bound-account query's log line; null: none
    };
    const Case cases[] = {
        {"not JSON", 200, 2, "<html>busy</html>", logic::GetHttpErrorText("NOT JSON FORMAT DATA", "<html>busy</html>"),
         nullptr},
        {"no phone, no error: what the trader can do", 200, 2, R"({"mobilePhone":""})",
         CTextRes::GetInstance()->LoadStringW(26057) + u"\n" + CTextRes::GetInstance()->LoadStringW(65304), nullptr},
        {"no phone, coded error", 200, 1, R"({"errors":[{"code":"1001","message":"bad"}],"error":"x"})",
         logic::GetHttpErrorText("1001", "bad"), nullptr},
        {"no phone, plain error", 200, 1, R"({"errors":[{"code":0}],"error":"忙"})", CString(u"忙"), nullptr},
        {"another demo account", 200, 2,
         R"({"mobilePhone":"13800000000","relatedCustomer":{"demoCustomerNumber":31000009}})",
         CTextRes::GetInstance()->LoadStringW(64675), nullptr},
        {"own demo account", 200, 2,
         R"({"mobilePhone":"8613800000000","relatedCustomer":{"demoCustomerNumber":31000001}})", CString(),
         "querybindaccount phone=13800000000,type=2"},
        {"real to demo ignores the related demo", 200, 1,
         R"({"mobilePhone":"13800000000","relatedCustomer":{"demoCustomerNumber":31000009}})", CString(),
         "querybindaccount phone=13800000000,type=1"},
        {"transfer failed", 500, 2, R"({"mobilePhone":"13800000000"})", logic::GetHttpErrorText("500", ""), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestLog log("config-centre");
        DownloadResult result;
        result.status = c.status;
        result.queryType = c.queryType;
        result.data = c.body;
        BoxCloser closer;
        dlg._handlerloginconfigcenterresult(result, c.queryType == 1 ? WM_USER + 7702 : WM_USER + 7701);
        if (c.box.IsEmpty()) {
            EXPECT_TRUE(closer.texts.empty());
        } else {
            ASSERT_EQ(closer.texts.size(), 1u);
            EXPECT_EQ(closer.texts[0], c.box);
        }
        EXPECT_EQ(log.Has("maindlg::querybindaccount"), c.query != nullptr);
        if (c.query) {
            EXPECT_TRUE(log.Has(c.query));
        }
        logic::GetInstance()->WaitForRequests();
    }
}

// The real-to-demo answer by its status: a failed query is shown, several demo accounts are offered for choice, one
// demo account with an accepted password switches (here refused by the account-name check), any other is confirmed
// with its password first, status 6 ends the wait.
TEST(AccountSwitchTest, RealToDemoAnswerByStatus) {
    ResetTradeSide();
    UseProgramTexts();
    CBullionTraderDlg dlg;
    const std::string refused = "box: " + CStringToUtf8(CTextRes::GetInstance()->LoadStringW(64705));
    struct Case {
        const char* what;
        int result, status, service;
        BYTE match;
        std::vector<std::string> shown;
    } cases[] = {
        {"query failed", -1, 3, 4108, 1, {"box: " + CStringToUtf8(logic::GetErrorText("E7", "down"))}},
        {"several demo accounts", 0, 2, 4109, 0, {"choose demo"}},
        {"one demo account, password accepted", 0, 3, 4108, 1, {refused}},
        {"one demo account, password to confirm", 0, 3, 4109, 1, {"confirm"}},
        {"related demo account", 0, 4, 4108, 1, {"confirm"}},
        {"related demo of another", 0, 5, 4108, 1, {"confirm"}},
        {"server error", 0, 6, 4108, 1, {}},
        {"unknown status", 0, 7, 4108, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DemoSwitchResult result;
        result.result = c.result;
        result.errorCode = "E7";
        result.errorMessage = "down";
        result.status = c.status;
        result.situation = c.service;
        result.matchPassword = c.match;
        result.account = "../evil";
        CustomerAccount demo;
        demo.customerNumber = "31000002";
        result.accounts = {demo, demo};
        SwitchDialogCloser closer;
        dlg.handlerswitchreal2demo(result);
        EXPECT_EQ(closer.shown, c.shown);
    }
}

// A new demo account and a binding dialog's success log in to the account they name (the switch is attempted: the
// account-name check refuses these names); a failure or a bind without success logs in nowhere.
TEST(AccountSwitchTest, NewDemoAccountAndBindRepliesLogInToTheirAccount) {
    ResetTradeSide();
    UseProgramTexts();
    SwitchController dlg;
    ASSERT_TRUE(dlg.CreateEx(0, nullptr, u"controller", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    const std::string refused = "box: " + CStringToUtf8(CTextRes::GetInstance()->LoadStringW(64705));
    struct Case {
        const char* what;
        std::function<void()> reply;
        std::vector<std::string> shown;
    } cases[] = {
        {"new demo account failed",
         [&] {
             NewDemoResult r;
             r.status = -2;
             dlg.SendMessage(WM_NEW_DEMO_RESULT, 0, reinterpret_cast<LPARAM>(&r));
         },
         {"box: " + CStringToUtf8(CTextRes::GetInstance()->LoadStringW(64702))}},
        {"new demo account made",
         [&] {
             NewDemoResult r;
             r.status = 0;
             r.demoAccount = "../evil";
             dlg.SendMessage(WM_NEW_DEMO_RESULT, 0, reinterpret_cast<LPARAM>(&r));
         },
         {refused}},
        {"real bind forwarded",
         [&] {
             BindResult r;
             r.isReal = 1;
             r.customerNumber = "../evil";
             dlg.SendMessage(WM_BIND_REAL_RESULT, 0, reinterpret_cast<LPARAM>(&r));
         },
         {refused}},
        {"demo bind that failed",
         [&] {
             BindResult r;
             r.customerNumber = "../evil";
             dlg.SendMessage(WM_BIND_DEMO_RESULT, 1, reinterpret_cast<LPARAM>(&r));
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SwitchDialogCloser closer;
        c.reply();
        EXPECT_EQ(closer.shown, c.shown);
        EXPECT_FALSE(dlg.m_bSwitchPending);
    }
    dlg.DestroyWindow();
}


std::vector<std::string> g_opened;

bool RecordOpen(const char* url) {
    g_opened.emplace_back(url);
    return true;
}

constexpr const char* kAddRealPage = "https://open.example/add";

// The customer without a real account: the add-real-account page of the client configuration with the customer's
// encrypted query, offered first unless the request was an open-real-account one; and the customer's accounts before
// a bind (WM_USER+7703) by what they hold.
class NoRealAccountTest : public ProgramFolderFixture {
protected:
    void SetUp() override {
        ProgramFolderFixture::SetUp();
        ResetTradeSide();
        UseProgramTexts();
        WriteFile("config/qdclt.ini", std::string("[PhoneAccount]\nAddInfoUrl=") + kAddRealPage + "\n");
        m_previousOpener = desk::SetShellOpener(&RecordOpen);
        g_opened.clear();
        logic* pLogic = logic::GetInstance();
        pLogic->SetLoginInfo(u"13800000000", u"31000001", u"pw", 0, 0);
        pLogic->m_bNoRealAccount = 0;
        pLogic->m_nNoRealAccountAsk = 0;
        ASSERT_TRUE(m_dlg.CreateEx(0, nullptr, u"controller", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    }
    void TearDown() override {
        logic::GetInstance()->WaitForRequests();
        PumpFor(20);
        m_dlg.DestroyWindow();
        desk::SetShellOpener(m_previousOpener);
        logic::GetInstance()->m_bNoRealAccount = 0;
        ResetTradeSide();
        ProgramFolderFixture::TearDown();
    }
    static bool OpenedAddRealPage() {
        return g_opened.size() == 1 && g_opened[0].rfind(std::string(kAddRealPage) + "?&openFrom=wk_st", 0) == 0 &&
               g_opened[0].find("&uuid=") != std::string::npos && g_opened[0].find("&login=") != std::string::npos;
    }

    SwitchController m_dlg;
    desk::ShellOpener m_previousOpener = nullptr;
};

TEST_F(NoRealAccountTest, PageIsOfferedOrOpenedByTheAskFlag) {
    const std::string question = "box: " + CStringToUtf8(CTextRes::GetInstance()->LoadStringW(64672));
    struct Case {
        const char* what;
        int ask;
        bool yes;
        std::vector<std::string> shown;
        bool opened;
    } cases[] = {
        {"asked, confirmed", 0, true, {question}, true},
        {"asked, declined", 0, false, {question}, false},
        {"not asked", 1, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_opened.clear();
        SwitchDialogCloser closer;
        closer.yes = c.yes;
        m_dlg._HandlerNoRealAccount(u"", u"u-1", c.ask); // an empty phone is the login's
        EXPECT_EQ(closer.shown, c.shown);
        EXPECT_EQ(OpenedAddRealPage(), c.opened);
    }
    // Without phone and uuid the page still opens, with a log line saying what was missing.
    logic::GetInstance()->m_strPhone.Empty();
    TestLog log("no-real-account");
    g_opened.clear();
    m_dlg._HandlerNoRealAccount(u"", u"", 1);
    EXPECT_TRUE(log.Has("_HandlerNoRealAccount: phone is null, uuid is null"));
    EXPECT_EQ(g_opened.size(), 1u);
}

TEST_F(NoRealAccountTest, BoundAccountsBeforeABindByWhatTheyHold) {
    const std::string refused = "box: " + CStringToUtf8(CTextRes::GetInstance()->LoadStringW(64705));
    const std::string question = "box: " + CStringToUtf8(CTextRes::GetInstance()->LoadStringW(64672));
    struct Case {
        const char* what;
        bool record;
        int result;
        int status; // 0: a related real account exists
        BYTE match;
        int service;
        const char* errorMessage;
        const char* phone;
        int openReal;
        std::vector<std::string> shown;
        bool opened;
        bool bindSent;
    };
    const Case cases[] = {
        {"no record", false, 0, 0, 0, 4108, "", "", 0, {}, false, false},
        {"query failed", true, -1, 0, 0, 4108, "down", "", 0,
         {"box: " + CStringToUtf8(logic::GetErrorText("E9", "down"))}, false, false},
        {"real account of the phone, password accepted", true, 0, 1, 1, 4108, "", "", 0, {refused}, false, false},
        {"real account of the phone, password to confirm", true, 0, 1, 1, 4109, "", "", 0, {"confirm"}, false, false},
        {"related real, password not matching", true, 0, 0, 0, 4108, "", "", 0, {"confirm"}, false, false},
        {"related real, the centre's message", true, 0, 0, 1, 4108, "busy", "", 0, {"box: E9busy"}, false, false},
        {"related real, phone, asked first", true, 0, 0, 1, 4108, "", "13800000000", 0, {question}, false, false},
        {"related real, phone, open-real request", true, 0, 0, 1, 4108, "", "13800000000", 1, {}, true, false},
        {"related real, password to confirm: bind first", true, 0, 0, 1, 4109, "", "13800000000", 0, {}, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_opened.clear();
        logic::GetInstance()->m_bNoRealAccount = 0;
        RealSwitchResult result;
        result.result = c.result;
        result.status = c.status;
        result.situation = c.service;
        result.errorCode = "E9";
        result.errorMessage = c.errorMessage;
        result.phone = c.phone;
        result.openReal = c.openReal;
        CustomerAccount related;
        related.customerNumber = "../evil";
        related.matchPassword = c.match;
        result.accounts.push_back(related);
        TestLog log("bound-accounts");
        SwitchDialogCloser closer;
        m_dlg.SendMessage(WM_BOUND_ACCOUNTS_RESULT, 0, c.record ? reinterpret_cast<LPARAM>(&result) : 0);
        EXPECT_EQ(closer.shown, c.shown);
        EXPECT_EQ(OpenedAddRealPage(), c.opened);
        EXPECT_EQ(log.Has("[realdemo]: post request BindCustomer demo acc=31000001"), c.bindSent);
        EXPECT_EQ(logic::GetInstance()->m_bNoRealAccount, c.bindSent ? 1 : 0);
        logic::GetInstance()->WaitForRequests();
        // The bind reaches no account centre here: its failure takes the pending page back.
        PumpFor(50);
        EXPECT_EQ(logic::GetInstance()->m_bNoRealAccount, 0);
        EXPECT_TRUE(g_opened.size() <= 1u);
        EXPECT_FALSE(m_dlg.m_bSwitchPending);
    }
}

// The demo bind the controller sent ahead of the page: its success opens the page with the customer's texts and
// switches nowhere; the same reply without that bind pending logs in to the account it names.
TEST_F(NoRealAccountTest, DemoBindReplyOpensThePageOnlyWhenItWasOurs) {
    const std::string refused = "box: " + CStringToUtf8(CTextRes::GetInstance()->LoadStringW(64705));
    struct Case {
        const char* what;
        int pending;
        WPARAM parse;
        std::vector<std::string> shown;
        bool opened;
    } cases[] = {
        {"our bind succeeded", 1, 0, {}, true},
        {"our bind failed", 1, 1, {}, false},
        {"a dialog's bind", 0, 0, {refused}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_opened.clear();
        logic::GetInstance()->m_bNoRealAccount = c.pending;
        logic::GetInstance()->m_nNoRealAccountAsk = 1;
        BindResult reply;
        reply.customerNumber = "../evil";
        reply.mobilePhone = "13800000000";
        reply.uuid = "u-1";
        SwitchDialogCloser closer;
        m_dlg.SendMessage(WM_BIND_DEMO_RESULT, c.parse, reinterpret_cast<LPARAM>(&reply));
        EXPECT_EQ(closer.shown, c.shown);
        EXPECT_EQ(OpenedAddRealPage(), c.opened);
        EXPECT_EQ(logic::GetInstance()->m_bNoRealAccount, 0);
    }
}

} // namespace
