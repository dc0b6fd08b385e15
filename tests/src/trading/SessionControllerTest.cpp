// The session controller's start, handler slots, message table and the result-code texts.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "login/LoginDlg.h"
#include "platform/Encoding.h"
#include "platform/Messages.h"
#include "SessionTestSupport.h"
#include "trading/BullionTraderDlg.h"
#include "tradedata/TradeData.h"
#include "trading/TradeMessages.h"
#include "trading/MessagePushRecord.h"
#include "trading/TradeModule.h"
#include "web/NewPopDlg.h"
#include "web/WebMsgManager.h"
#include "web/WebPageDlg1.h"
#include "support/DeepJson.h"

namespace {

// A row whose traditional text is null skips the language 1 check. The simplified text is compared
// twice: once through the language in force and once by asking for language 0.
struct RetTextCase {
    int code;
    const char16_t* simplified; // GetServerRetText, and the simplified table's text
    const char16_t* traditional; // the traditional table's text
};

TEST(ServerRetTextTest, TextsByCodeWithTheCodeAppended) {
    // GetServerRetText takes no language argument, so its result depends on the language set here.
    // The setting lives in a singleton and would otherwise be whatever an earlier test left.
    UseProgramTexts(0);
    const RetTextCase cases[] = {
        {5, u"市场已休市，当前不能交易(5)", nullptr},
        {1, u"账号或密码错误(1)", nullptr},
        {102, u"该账户不允许此操作(102)", nullptr},
        // Refusals without a text of their own take the general refusal text, in traditional characters too.
        {101, u"交易服务器拒绝了请求(101)", u"交易伺服器拒絕了請求(101)"},
        {250, u"交易服务器拒绝了请求(250)", u"交易伺服器拒絕了請求(250)"},
        {0, u"(0)", u"(0)"},
        {-3, u"(-3)", u"(-3)"},
    };
    for (const RetTextCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetServerRetText(c.code), CString(c.simplified));
        EXPECT_EQ(GetServerRetTextIn(c.code, 0), CString(c.simplified));
        if (c.traditional) {
            EXPECT_EQ(GetServerRetTextIn(c.code, 1), CString(c.traditional));
        }
    }
}

// Each language's text comes from its own table, whatever the language in force.
TEST(ServerRetTextTest, TextOfEachLanguageFromItsTable) {
    // Language 0 stays in force while languages 1 and 2 are asked for, so a lookup that ignored
    // its language argument would fail below.
    UseProgramTexts(0);
    CTextRes* pText = CTextRes::GetInstance();
    // The expected texts are read from the tables, so rewording a language file does not break
    // these three lines. Only the English refusal text below is spelled out.
    EXPECT_EQ(GetServerRetTextIn(5, 0), pText->GetTable(0)->GetString(26015) + u"(5)");
    EXPECT_EQ(GetServerRetTextIn(5, 1), pText->GetTable(1)->GetString(26015) + u"(5)");
    EXPECT_EQ(GetServerRetTextIn(13, 2), pText->GetTable(2)->GetString(10003) + u"(13)");
    EXPECT_EQ(GetServerRetTextIn(250, 2), CString(u"The trade server refused the request(250)"));
}

// With 2 digits the limit is 0.001: 1.2345 and 1.2349 differ by 0.0004 and are equal, 1.234 and
// 1.236 differ by 0.002 and are not. With -1 digits the limit is 1, so 10.5 equals 10.0, while
// 11.0, exactly 1 away, does not.
TEST(PriceEqualsTest, StrictlyWithinATenthOfTheLastDigit) {
    struct Case {
        int digits;
        double a, b;
        bool equal;
    } cases[] = {
        {2, 1.2345, 1.2349, true},  {2, 1.234, 1.236, false}, {2, 1.2345, 1.2355, false}, // 0.001 apart: not within
        {0, 10.05, 10.0, true},     {0, 10.1, 10.0, false},   {4, 1.00001, 1.00002, true},
        {4, 1.0001, 1.0, false},    {-1, 10.5, 10.0, true},   {-1, 11.0, 10.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PriceEquals(c.digits, c.a, c.b), c.equal) << c.digits << " " << c.a << " " << c.b;
}

// The two numberings differ, so an interface language must not be passed on unconverted: interface
// language 1 is traditional Chinese, but client type 1 stands for interface language 2, English.
TEST(ClientLanguageTypeTest, UiLanguageToClientType) {
    EXPECT_EQ(ClientLanguageType(0), 2);
    EXPECT_EQ(ClientLanguageType(1), 3);
    EXPECT_EQ(ClientLanguageType(2), 1);
}

// Starts a controller for each test, with the trade module's progress messages directed to a sink
// window that records them.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseProgramTexts(0);
        TradeModule* pModule = TradeModule::GetInstance();
        // The notify window has to be set before the start, so that progress messages sent during
        // it reach the sink. The sink's constructor has already created its window, so the handle
        // exists here.
        pModule->m_hNotifyWnd = m_sink.m_hWnd;
        pModule->m_nNotifyMsg = WM_TRADE_LOGIN_PROGRESS;
        m_hController = BullionTradeStart(nullptr, "", "", 0, FALSE, u"Demo");
        ASSERT_TRUE(m_hController);
        // Draining turns whatever the start posted into reports, and the clear then discards them.
        // In the opposite order those reports would be counted by the test.
        m_sink.Drain();
        m_sink.reports.clear();
    }
    // The module is a singleton and outlives the fixture, while the sink's window goes with it.
    // Clearing the handle after the close keeps the module from posting to a destroyed window.
    void TearDown() override {
        CloseSessionController();
        TradeModule::GetInstance()->m_hNotifyWnd = nullptr;
    }
    // Looks without removing, so the message stays in the queue and a test that is done with it
    // has to call DropQueued.
    bool Queued(UINT message) {
        MSG msg;
        return ::PeekMessage(&msg, m_hController, message, message, PM_NOREMOVE) != FALSE;
    }
    // Removes the messages without dispatching them, so the controller's handlers do not run.
    void DropQueued(UINT message) {
        MSG msg;
        while (::PeekMessage(&msg, m_hController, message, message, PM_REMOVE)) {
        }
    }

    ProgressSink m_sink;
    HWND m_hController = nullptr;
};

TEST_F(ControllerTest, SecondStartReusesTheWindowsAndResets) {
    CBullionTraderDlg* pFirst = GetBullionTraderDlg();
    CLoginDlg* pLogin = GetTradeLoginDlg();
    // The handle is compared as well as the object, since a kept dialog object could still have
    // had its window made anew.
    const HWND hLogin = pLogin->m_hWnd;
    TestLog log("second-start");
    const HWND hAgain = BullionTradeStart(nullptr, "8001", "secret", 0, TRUE, u"Demo");
    EXPECT_EQ(hAgain, m_hController);
    EXPECT_EQ(GetBullionTraderDlg(), pFirst);
    EXPECT_EQ(GetTradeLoginDlg(), pLogin);
    EXPECT_EQ(GetTradeLoginDlg()->m_hWnd, hLogin);
    EXPECT_TRUE(log.Has("Reset."));
    // Auto-start: the credentials go into the progress window and a connection is asked for.
    CString account;
    pLogin->GetDlgItemText(CLoginDlg::IDC_ACCOUNT, account);
    EXPECT_EQ(account, CString(u"8001"));
    EXPECT_TRUE(Queued(WM_TRADE_CONNECT));
    // The connect request is taken off the queue undispatched, so this test checks that it was
    // made without carrying it out.
    DropQueued(WM_TRADE_CONNECT);
}

// Login info is posted only with flag 0 and a push only with text. Connection and login results
// are posted by channel: 0 for trade, 1 for the message service. A row with posted false shows
// only that the named message is absent, not that the slot posted nothing at all.
TEST_F(ControllerTest, HandlerSlotsPostOnlyWhatTheyCarry) {
    CBullionTraderDlg* pDlg = GetBullionTraderDlg();
    struct Case {
        const char* what;
        // A callable, so that the slot runs inside the loop, after the queue has been emptied for
        // its row.
        std::function<void()> slot;
        UINT message;
        bool posted;
    } cases[] = {
        {"login info with a non-zero flag", [&] { pDlg->OnLoginUserInfo(1, 0, new LoginUserInfo); },
         WM_TRADE_LOGIN_REPLY, false},
        {"login info with flag 0", [&] { pDlg->OnLoginUserInfo(0, 0, new LoginUserInfo); }, WM_TRADE_LOGIN_REPLY,
         true},
        {"push without text", [&] { pDlg->OnMessagePush(1, nullptr); }, WM_TRADE_MESSAGE_PUSH, false},
        {"push with text", [&] { pDlg->OnMessagePush(1, new char[3]{'{', '}', 0}); }, WM_TRADE_MESSAGE_PUSH, true},
        {"connected on channel 2", [&] { pDlg->OnConnect(2); }, WM_TRADE_CONNECT_RESULT, false},
        {"connected on channel 0", [&] { pDlg->OnConnect(0); }, WM_TRADE_CONNECT_RESULT, true},
        {"message channel connect failed", [&] { pDlg->OnConnectFail(1); }, WM_MSG_CONNECT_RESULT, true},
        {"lost on channel 5", [&] { pDlg->OnDisconnect(5); }, WM_TRADE_LOST, false},
        {"trade login result byte", [&] { pDlg->OnLoginResult(0, std::uint8_t{0}); }, WM_TRADE_LOGIN_REPLY, false},
        {"message login result", [&] { pDlg->OnLoginResult(1, std::uint8_t{3}); }, WM_MSG_LOGIN_REPLY, true},
        {"commands queued", [&] { pDlg->OnCommandsQueued(); }, WM_TRADE_COMMANDS, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows share message numbers and one window, so leftovers would falsify later rows. The
        // login info row with flag 0 posts WM_TRADE_LOGIN_REPLY, and the later trade login result
        // row expects that same message to be absent.
        for (UINT m : {WM_TRADE_LOGIN_REPLY, WM_TRADE_MESSAGE_PUSH, WM_TRADE_CONNECT_RESULT, WM_MSG_CONNECT_RESULT,
                       WM_TRADE_LOST, WM_MSG_LOGIN_REPLY, WM_TRADE_COMMANDS})
            DropQueued(m);
        c.slot();
        EXPECT_EQ(Queued(c.message), c.posted);
    }
    for (UINT m : {WM_TRADE_LOGIN_REPLY, WM_TRADE_MESSAGE_PUSH, WM_TRADE_CONNECT_RESULT, WM_MSG_CONNECT_RESULT,
                   WM_TRADE_LOST, WM_MSG_LOGIN_REPLY, WM_TRADE_COMMANDS})
        DropQueued(m);
}

TEST_F(ControllerTest, LibraryErrorBecomesTheErrorTextInHexadecimal) {
    // 0x2A must appear as " 2a": lower-case digits after a space, with no 0x prefix.
    GetBullionTraderDlg()->OnError(0x2A);
    MSG msg;
    ASSERT_TRUE(::PeekMessage(&msg, m_hController, WM_TRADE_SHOW_ERROR, WM_TRADE_SHOW_ERROR, PM_REMOVE));
    // lParam carries a pointer to the text, so a null one must end the test before it is
    // dereferenced.
    ASSERT_NE(msg.lParam, 0);
    EXPECT_EQ(*reinterpret_cast<const CString*>(msg.lParam),
              CTextRes::GetInstance()->LoadStringW(60751) + u" 2a");
}

TEST_F(ControllerTest, NotificationCodeIsTheLowByte) {
    // The flag belongs to a singleton and may already be set. Clearing it makes the notification
    // the only thing that can turn it on below.
    CTradeData::GetInstance()->SetMarketDictionaryReady(false);
    TestLog log("low-byte");
    CWnd* mini = TradeModule::GetInstance()->m_pMiniModeWnd;
    ASSERT_TRUE(mini && mini->m_hWnd);
    MSG msg;
    // Empties the mini window's queue first, so that the message found later comes from this
    // notification.
    while (::PeekMessage(&msg, mini->m_hWnd, WM_USER + 1, WM_USER + 1, PM_REMOVE)) {
    }
    ::SendMessage(m_hController, WM_TRADE_DATA_NOTIFY, 0x119, 0); // 0x19 = 25, the dictionary arrived
    EXPECT_TRUE(CTradeData::GetInstance()->IsMarketDictionaryReady());
    EXPECT_TRUE(log.Has("recv DMP_DICT."));
    // The mini mode hears of the dictionary under its own code.
    ASSERT_TRUE(::PeekMessage(&msg, mini->m_hWnd, WM_USER + 1, WM_USER + 1, PM_REMOVE));
    // The code changes on the way: 25 arrives at the controller and 13 is passed to the mini mode
    // window.
    EXPECT_EQ(msg.wParam, 13u);
    // Cleared again because the first notification set it; otherwise the check after 0x11A would
    // fail whatever that code did.
    CTradeData::GetInstance()->SetMarketDictionaryReady(false);
    ::SendMessage(m_hController, WM_TRADE_DATA_NOTIFY, 0x11A, 0); // 26: not the dictionary
    EXPECT_FALSE(CTradeData::GetInstance()->IsMarketDictionaryReady());
}

TEST_F(ControllerTest, CopyDataActsOnlyOnItsCommands) {
    TestLog log("copydata");
    COPYDATASTRUCT data{};
    data.dwData = 3; // not logged in: the "not logged in" text is posted
    ::SendMessage(m_hController, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    MSG msg;
    // SendMessage returns after the handler has run, so the posted error is already queued. It has
    // to be removed here, because the next command is checked for posting no error.
    ASSERT_TRUE(::PeekMessage(&msg, m_hController, WM_TRADE_SHOW_ERROR, WM_TRADE_SHOW_ERROR, PM_REMOVE));
    EXPECT_EQ(*reinterpret_cast<const CString*>(msg.lParam), CTextRes::GetInstance()->LoadStringW(32024));
    data.dwData = 2;
    EXPECT_EQ(::SendMessage(m_hController, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 0);
    EXPECT_FALSE(Queued(WM_TRADE_SHOW_ERROR));
    EXPECT_TRUE(log.Has("WM_COPYDATA 2 dropped"));
    EXPECT_EQ(::SendMessage(m_hController, WM_COPYDATA, 0, 0), 0); // no record: nothing
    data.dwData = 1; // the status panel at the top right
    ::SendMessage(m_hController, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    EXPECT_TRUE(::IsWindowVisible(m_hController));
    CRect rc;
    ::GetWindowRect(m_hController, &rc);
    // The panel opens in its full form, which is 501 wide, with its top edge 50 pixels down.
    EXPECT_EQ(rc.top, 50);
    EXPECT_EQ(rc.Width(), 501);
}

TEST_F(ControllerTest, LoginStatesBecomeProgressTexts) {
    CTextRes* pText = CTextRes::GetInstance();
    // In state 4 the code becomes wParam, so codes 1 and 0 give different values with the same
    // text. In state 7 wParam is 1 and the code picks the text instead. Channel 1 reports nothing
    // for state 2, which channel 0 does report.
    struct Case {
        int channel, state, code;
        bool reported;
        WPARAM wParam;
        CString text;
    } cases[] = {
        {1, 2, 0, false, 0, {}},
        {0, 2, 0, true, 0, pText->LoadStringW(7009)},
        {0, 4, 1, true, 1, pText->LoadStringW(7012)},
        {0, 4, 0, true, 0, pText->LoadStringW(7012)},
        {0, 7, 5, true, 1, GetServerRetText(5)},
        {0, 9, 0, true, 1, pText->LoadStringW(23239)},
        {0, 3, 0, false, 0, {}},
        {0, 6, 0, false, 0, {}},
        {-1, 1, 0, true, 0, CString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channel << "/" << c.state);
        // The sink gathers reports across rows, so it is cleared before each call. The count is
        // asserted before the first report is read, as indexing an empty vector is undefined.
        m_sink.reports.clear();
        ReportLoginState(c.channel, c.state, c.code);
        m_sink.Drain();
        ASSERT_EQ(m_sink.reports.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(m_sink.reports[0].wParam, c.wParam);
            EXPECT_EQ(m_sink.reports[0].text, c.text);
        }
    }
}

TEST_F(ControllerTest, LoginModesPostTheirProgressMessages) {
    CLoginDlg* pLogin = GetTradeLoginDlg();
    // Mode 2 posts two messages in a fixed order, (2, 1) and then (3, 2), and mode 3 posts none.
    // These lParam values are plain numbers: the sink reads lParam as a text pointer only when
    // wParam is 0 or 1.
    struct Case {
        int mode;
        std::vector<std::pair<WPARAM, LPARAM>> posted;
    } cases[] = {
        {0, {{3, 0}}}, {1, {{3, 1}}}, {2, {{2, 1}, {3, 2}}}, {3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        m_sink.reports.clear();
        pLogin->SetLoginMode(c.mode);
        m_sink.Drain();
        ASSERT_EQ(m_sink.reports.size(), c.posted.size());
        for (std::size_t i = 0; i < c.posted.size(); ++i) {
            EXPECT_EQ(m_sink.reports[i].wParam, c.posted[i].first);
            EXPECT_EQ(m_sink.reports[i].lParam, c.posted[i].second);
        }
    }
}

} // namespace

// A column may come as a number or as text, where leading digits count: "17x" gives 17 and "abc"
// gives 0. A number must be whole and fit an int: 12.0 gives 12, 2.5 gives 0, and 2147483648, one
// above the largest int, gives 0 and does not wrap. Only "zh_TW" and "en" select languages 1 and
// 2; the other values here give 0.
TEST(MessagePushParseTest, FieldsFromTheDataObject) {
    const struct {
        const char* json;
        int dataid, column, subcolumn, lang;
        const char16_t* title;
    } cases[] = {
        {R"({"data":{"lang":"zh_TW","title":"T"}})", 0, 0, 0, 1, u"T"},
        {R"({"data":{"dataid":42,"lang":"en","title":"金价","type":{"column":"3","subcolumn":"17x"}}})", 42, 3, 17, 2,
         u"金价"},
        {R"({"data":{"lang":"en_US","type":{"subcolumn":"5"}}})", 0, 0, 5, 0, u""}, // a region: not "en"
        {R"({"data":{"lang":"fr","type":{}}})", 0, 0, 0, 0, u""},
        {R"({"data":{"type":{"column":"abc"}}})", 0, 0, 0, 0, u""}, // no digits: 0
        {R"({"data":"not an object"})", 0, 0, 0, 0, u""},
        {R"({"data":{"title":)", 0, 0, 0, 0, u""}, // does not parse
        {"", 0, 0, 0, 0, u""},
        // Numbers beyond every integer range, or not whole, read as 0; the texts still arrive.
        {R"({"data":{"dataid":18446744073709551615,"title":"T","type":{"column":1e19,"subcolumn":-1e300}}})", 0, 0, 0,
         0, u"T"},
        {R"({"data":{"dataid":2147483648,"type":{"column":2.5,"subcolumn":true}}})", 0, 0, 0, 0, u""},
        {R"({"data":{"dataid":12.0,"type":{"column":-3,"subcolumn":[1]}}})", 12, -3, 0, 0, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A new record for each row. Text that does not parse leaves the record alone, so the
        // zeros expected for such rows are the new record's own initial values.
        MessagePushRecord record;
        ParseMessagePush(c.json, record);
        EXPECT_EQ(record.dataid, c.dataid);
        EXPECT_EQ(record.column, c.column);
        EXPECT_EQ(record.subcolumn, c.subcolumn);
        EXPECT_EQ(record.lang, c.lang);
        EXPECT_EQ(record.title, CString(c.title));
    }
    // A push that does not parse leaves what the record held.
    MessagePushRecord kept;
    kept.title = u"earlier";
    // "[1,2]" is valid JSON, but its top level is an array and not an object, and it too must
    // leave the title in place.
    for (const std::string& text : {std::string("[1,2]"), DeepJson()}) {
        ParseMessagePush(text, kept);
        EXPECT_EQ(kept.title, CString(u"earlier"));
    }
    // Since a failed parse keeps the old values, code that reuses a record has to clear it to
    // avoid showing an earlier push again.
    ClearPushRecord(kept);
    EXPECT_TRUE(kept.title.IsEmpty());
}

// The push's update time as the message service writes it (UTC text), as a count of seconds or milliseconds, and
// texts that name no time.
TEST(MessagePushParseTest, UpdateTimeTexts) {
    // The result 0 has two meanings: the first second of 1970 and a text that names no time. The
    // full date and time form is required, so a date alone, month 13, hour 24 or a trailing
    // character gives 0. A 13-digit count is divided by 1000, so 1772438400000 becomes 1772438400.
    const struct {
        const char16_t* text;
        std::int64_t seconds;
    } cases[] = {
        {u"2026-03-02 08:00:00", 1772438400},
        {u"1970-01-01 00:00:00", 0},
        {u"2024-02-29 23:59:59", 1709251199}, // a leap day
        {u"1772438400", 1772438400},
        {u"1772438400000", 1772438400}, // milliseconds
        {u"2026-03-02", 0},
        {u"2026-13-02 08:00:00", 0},
        {u"2026-03-02 24:00:00", 0},
        {u"2026-03-02 08:00:00x", 0},
        {u"99999999999999999999", 0}, // beyond every count
        {u"-5", 0},
        {u"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PushTimeSeconds(c.text), c.seconds) << CStringToUtf8(CString(c.text));
}

// A push whose numbers are beyond every range is shown like any other: the numbers read as 0.
TEST_F(ControllerTest, APushWithNumbersBeyondTheirRangeIsShown) {
    const int language = CTextRes::GetInstance()->GetLangType();
    // The push must name the interface language, because notices in another language do not pop up
    // and the test would then fail for the wrong reason.
    const std::string own = language == 1 ? "zh_TW" : language == 2 ? "en" : "zh_CN";
    CloseAllNoticePopups();
    PostMessageWithPayload(m_hController, WM_TRADE_MESSAGE_PUSH, 1,
                           std::make_unique<std::string>(R"({"data":{"dataid":18446744073709551615,"lang":")" + own +
                                                         R"(","title":"huge","type":{"column":1e19}}})"));
    MSG msg;
    // The filter dispatches push messages only; whatever else is queued for the controller stays
    // there.
    while (::PeekMessage(&msg, m_hController, WM_TRADE_MESSAGE_PUSH, WM_TRADE_MESSAGE_PUSH, PM_REMOVE))
        ::DispatchMessage(&msg);
    CNewPopDlg* pPopup = FindOldestNoticePopup();
    ASSERT_NE(pPopup, nullptr);
    EXPECT_EQ(pPopup->m_strTitle, CString(u"huge"));
    CloseAllNoticePopups();
}

// Pushed notices of kinds 1 and 2 in the interface language pop up, one pop-up reused; the pop-up's close reaches
// the controller, which deletes it; nothing pops up while the message centre is open.
TEST_F(ControllerTest, PushedNoticesPopUpByKindAndLanguage) {
    const int language = CTextRes::GetInstance()->GetLangType();
    const std::string own = language == 1 ? "zh_TW" : language == 2 ? "en" : "zh_CN";
    // Must differ from the interface language, so English is used unless the interface itself is
    // English.
    const std::string other = language == 2 ? "zh_CN" : "en";
    // Posts a notice and dispatches it before returning, so the pop-up can be checked straight
    // after the call. The title goes into the JSON unescaped and must not contain quotes or
    // backslashes.
    const auto push = [&](WPARAM kind, const std::string& lang, const std::string& title) {
        PostMessageWithPayload(m_hController, WM_TRADE_MESSAGE_PUSH, kind,
                               std::make_unique<std::string>(R"({"data":{"dataid":7,"lang":")" + lang +
                                                             R"(","title":")" + title + R"("}})"));
        MSG msg;
        while (::PeekMessage(&msg, m_hController, WM_TRADE_MESSAGE_PUSH, WM_TRADE_MESSAGE_PUSH, PM_REMOVE))
            ::DispatchMessage(&msg);
    };
    CloseAllNoticePopups();
    push(3, own, "kind 3");
    push(1, other, "another language");
    // One check covers both pushes above: kind 3 in the right language and kind 1 in the wrong
    // one.
    EXPECT_EQ(FindOldestNoticePopup(), nullptr);

    push(1, own, "first");
    CNewPopDlg* pPopup = FindOldestNoticePopup();
    ASSERT_NE(pPopup, nullptr);
    EXPECT_TRUE(pPopup->IsWindowVisible());
    EXPECT_EQ(pPopup->m_strTitle, CString(u"first"));
    push(2, own, "second");
    EXPECT_EQ(FindOldestNoticePopup(), pPopup) << "the open pop-up is reused";
    EXPECT_EQ(pPopup->m_strTitle, CString(u"second"));

    // Its close goes to the controller, which deletes it.
    pPopup->SendMessage(WM_CLOSE, 0, 0);
    MSG msg;
    // The pop-up is deleted only when the controller handles this message, so pPopup must not be
    // used after the loop.
    while (::PeekMessage(&msg, m_hController, WM_PUSH_CLOSE, WM_PUSH_CLOSE, PM_REMOVE))
        ::DispatchMessage(&msg);
    EXPECT_EQ(FindOldestNoticePopup(), nullptr);

    ASSERT_NE(g_pWebPageDlg1, nullptr) << "the controller makes the message centre";
    g_pWebPageDlg1->ShowWindow(SW_SHOW);
    push(1, own, "while the centre is open");
    EXPECT_EQ(FindOldestNoticePopup(), nullptr);
    // Hidden again, since an open message centre holds back every notice pop-up.
    g_pWebPageDlg1->ShowWindow(SW_HIDE);
}
