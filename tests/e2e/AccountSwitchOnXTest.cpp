// The switch from the demo account to the customer's real account as the trader makes it: the X server's own pointer
// on the title bar's switch button, the menu's item chosen with the keys, the real account's own password typed into
// the box that asks for it and Enter pressed there. Checked against the platform's journal (the bind names the real
// account in the real environment), against the session that follows (the real account, logged in) and against the
// switch button's word, which names the session the trader is in.

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>
#include <vector>

#include "charts/host/KLineView.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "frame/MainFrame.h"
#include "frame/TitlBar.h"
#include "frame/TopLogoWnd.h"
#include "login/DlgConfirmPwd.h"
#include "platform/Encoding.h"
#include "src/trading/SessionTestSupport.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/XDisplay.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"

namespace account_switch_on_x {

using namespace demo_login;
using xdisplay::MoveTo;
using xdisplay::Xdotool;

constexpr const char* kRealAccount = "81000001"; // the real account bound to the demo account's customer
constexpr const char* kRealPassword = "real0001";
constexpr UINT kLinkageCommand = 33349; // a chart's 联动 switch

CString TextOf(CWnd& wnd) {
    CString text;
    wnd.GetWindowText(text);
    return text;
}

// While it lives: when the password box is the active window, keeps its prompt and its picture and types the
// password and Enter on the X keyboard from an xdotool in the background, so that the box's own loop takes the keys.
class PasswordTyper : public CWnd {
public:
    explicit PasswordTyper(std::string password) : m_password(std::move(password)) {
        CreateEx(0, nullptr, u"password typer", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 30, nullptr);
    }
    ~PasswordTyper() override {
        if (m_hWnd)
            DestroyWindow();
    }
    int seen = 0;
    bool open = false;
    bool cancelled = false; // the keys left the box open
    std::string prompt, said;

protected:
    void OnTimer(UINT_PTR) override {
        auto* dlg = dynamic_cast<CDlgConfirmPwd*>(CWnd::GetActiveWindow());
        open = dlg && dlg->IsWindowVisible();
        if (!open)
            return;
        if (dlg->m_hWnd == m_hSeen && !cancelled)
            said = CStringToUtf8(dlg->GetMessageText());
        if (dlg->m_hWnd == m_hSeen) {
            // A box the keys did not close is cancelled in the end, so that the test goes on to say so.
            if (GetTickCount() - m_dwTyped > 15000 && !cancelled) {
                cancelled = true;
                CWnd* focus = CWnd::GetFocus();
                said += " [typed: " + CStringToUtf8(dlg->GetTrimmedPassword()) + ", focus " +
                        std::to_string(focus ? focus->GetDlgCtrlID() : -1) + "]";
                dlg->PostMessage(WM_COMMAND, IDCANCEL, 0);
            }
            return;
        }
        m_hSeen = dlg->m_hWnd;
        m_dwTyped = GetTickCount();
        ++seen;
        prompt = CStringToUtf8(dlg->m_strPrompt);
        Capture(dlg->m_hWnd, "account-switch-password-box");
        // type takes every word after it as text: Enter is a second xdotool of the same shell line.
        Xdotool("sleep 0.3 type --delay 60 " + m_password + " && sleep 0.4 && xdotool key Return &");
    }

private:
    std::string m_password;
    HWND m_hSeen = nullptr;
    DWORD m_dwTyped = 0;
};

class DesktopAccountSwitchOnX : public DemoLoginFixture {
protected:
    // The title bar's switch button clicked with the X pointer and the menu's only item chosen with Down and Enter,
    // from an xdotool in the background: the menu runs its own loop from the click.
    void ChooseTheSwitchFromTheTitleBar() {
        CRect button;
        m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kSwitch].GetWindowRect(&button);
        ASSERT_TRUE(Xdotool(MoveTo(CPoint(button.left - 20, button.CenterPoint().y)) + " sleep 0.2 " +
                            MoveTo(button.CenterPoint()) +
                            " sleep 0.2 click 1 sleep 1 key Down sleep 0.3 key Return &"));
    }
    // The account centre's binds the platform received since the mark.
    Json::Value BindsSince(std::uint64_t mark) {
        Json::Value body(Json::objectValue);
        body["since"] = Json::UInt64(mark);
        Json::Value binds(Json::arrayValue);
        const Json::Value journal = m_server.Hook("journal", body);
        for (const Json::Value& e : journal["entries"])
            if (e["service"].asString() == "account" && e["path"].asString() == "/related_account/bindCustomer")
                binds.append(e);
        return binds;
    }
    void SwitchToTheRealAccount(CKLineView*& made);
};

// The switch from the demo to the real account through the title bar, checked against the platform's journal; the
// unlinked time-share chart it made before the switch, given once the switch is made.
void DesktopAccountSwitchOnX::SwitchToTheRealAccount(CKLineView*& made) {
    WriteFile(std::string("UserData/") + kRealAccount + "/setting.ini",
              "[MZSM]\nNotShowAgain=1\n[DefaultMode]\nLastTime=1772438400\n");
    ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 30000));
    ASSERT_EQ(CConfig::GetInstance()->m_bDemo, 1);
    m_frame->MoveWindow(0, 0, 1440, 900, TRUE);
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(LANG_SIMPLIFIED_CHINESE));
    PumpFor(300);
    // A time-share chart no list links to, with its minutes.
    const std::vector<CKLineView*> charts = ChartViews(m_frame);
    ASSERT_FALSE(charts.empty());
    CKLineView* timeShare = charts.back();
    timeShare->SwitchChart(1);
    if (timeShare->m_nStateWord) {
        ASSERT_TRUE(timeShare->HandleCommand(kLinkageCommand));
    }
    ASSERT_EQ(timeShare->m_nStateWord, 0);
    ASSERT_TRUE(PumpUntil([&] { return timeShare->m_fenshi.HasPoints(); }, 20000)) << "no minutes before the switch";
    const int timeShareCode = timeShare->m_nCodeId;

    // The title bar's switch names the session the trader is in.
    CPngButtonEx& switchButton = m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kSwitch];
    EXPECT_EQ(CStringToUtf8(TextOf(switchButton)), "模拟账户");
    const std::uint64_t mark = m_server.Hook("journal")["mark"].asUInt64();

    // The box that asks for the real account's password: typed key by key, then Enter, as the trader does.
    PasswordTyper box(kRealPassword);
    BoxCloser boxes;
    ASSERT_NO_FATAL_FAILURE(ChooseTheSwitchFromTheTitleBar());
    CTradeData* store = CTradeData::GetInstance();
    auto switched = [&] {
        return !controller->m_bSwitchPending && controller->m_bMainShown &&
               CStringToUtf8(store->GetLoginName()) == kRealAccount && controller->IsTradeLoggedIn();
    };
    const bool done = PumpUntil(switched, 60000);
    PumpFor(1500); // the hand-over's last step: a box that comes now (the watch lists' warning) is the switch's too
    for (const CString& text : boxes.texts)
        ADD_FAILURE() << "message box: " << CStringToUtf8(text);
    EXPECT_EQ(box.seen, 1) << "the box asking for the password did not come";
    EXPECT_EQ(box.prompt, "请输入真实账户81000001的密码");
    EXPECT_FALSE(box.cancelled) << "Enter left the box open; it says: " << box.said;

    // The platform was asked to bind the real account, in the real environment, and nothing else.
    const Json::Value binds = BindsSince(mark);
    ASSERT_GE(binds.size(), 1u) << "no bind reached the platform";
    for (const Json::Value& bind : binds) {
        EXPECT_EQ(bind["customerNumber"].asString(), kRealAccount);
        EXPECT_EQ(bind["tradeEnvironment"].asString(), "REAL");
    }
    ASSERT_TRUE(done) << "the session is not the real account's; login name " << CStringToUtf8(store->GetLoginName());
    EXPECT_EQ(CConfig::GetInstance()->m_bDemo, 0);
    EXPECT_EQ(controller->GetEnvironment(), CString(u"Real"));
    EXPECT_EQ(CStringToUtf8(TextOf(switchButton)), "真实账户");
    // The charts fill in the real account's session: the unlinked time-share chart too, with its own product.
    EXPECT_EQ(timeShare->m_nCodeId, timeShareCode);
    made = timeShare;
}

TEST_F(DesktopAccountSwitchOnX, TheRealAccountsPasswordAndEnterInTheBoxLogInToTheRealAccount) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    CKLineView* timeShare = nullptr;
    ASSERT_NO_FATAL_FAILURE(SwitchToTheRealAccount(timeShare));
    ASSERT_NE(timeShare, nullptr);
    EXPECT_EQ(OwnLogText().find(kRealPassword), std::string::npos) << "the password reached the log";
}

// No list gives an unlinked chart its product again: only the charts' reload after the switch refills it.
TEST_F(DesktopAccountSwitchOnX, AfterTheSwitchAnUnlinkedTimeShareChartFills) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    CKLineView* timeShare = nullptr;
    ASSERT_NO_FATAL_FAILURE(SwitchToTheRealAccount(timeShare));
    ASSERT_NE(timeShare, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return timeShare->m_fenshi.HasPoints(); }, 20000))
        << "the unlinked time-share chart stays blank after the switch";
}

} // namespace account_switch_on_x
