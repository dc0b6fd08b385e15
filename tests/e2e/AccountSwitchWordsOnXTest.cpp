// The top bar's account switch in the three languages, with the X server's own pointer and keyboard (xdotool) on an
// X server of the test's own, against a tessera-server of the test's own whose demo account carries no mobile number
// (as the shipped 31000003 does): the switch menu's item is the word of the interface's language, and the switch to
// the real environment, which no customer's phone can lead to, answers with what the trader can do instead; the
// session stays on the demo account.

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "core/Config.h"
#include "core/LangPublic.h"
#include "frame/MainFrame.h"
#include "frame/TitlBar.h"
#include "frame/TopLogoWnd.h"
#include "platform/Encoding.h"
#include "platform/Menu.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/SkinnedBoxClicker.h"
#include "support/XDisplay.h"
#include "tradedata/TradeData.h"
#include "trading/BullionTraderDlg.h"

namespace account_switch_words_on_x {

using namespace demo_login;
using xdisplay::MoveTo;
using xdisplay::Xdotool;

// Every skinned box that comes is answered with the X server's Enter; its words are kept.
class BoxClosedWithEnter : public SkinnedBoxClicker {
protected:
    void Answer(CDlgMessage&) override { Xdotool("key Return"); }
};

class DesktopAccountSwitchWordsOnX : public DemoLoginFixture {
protected:
    // The shipped fixture with the demo account's mobile number taken away.
    void TakeThePhoneAway() { ResetAccountField(kAccount, "phone", ""); }
};

// | language             | the menu's item | the switch's answer holds |
// |----------------------|-----------------|---------------------------|
// | simplified Chinese   | 真实             | 手机号码 and 登录窗口        |
// | traditional Chinese  | 真實             | 手機號碼 and 登入視窗        |
// | English              | Real            | mobile number and login window |
TEST_F(DesktopAccountSwitchWordsOnX, TheSwitchMenuSpeaksTheInterfacesLanguageAndANoPhoneSwitchSaysWhatToDo) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    ASSERT_NO_FATAL_FAILURE(TakeThePhoneAway());
    ASSERT_NO_FATAL_FAILURE(LogInAndWaitForDictionary());
    ASSERT_EQ(CConfig::GetInstance()->m_bDemo, 1);
    CBullionTraderDlg* controller = GetBullionTraderDlg();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return controller->IsTradeLoggedIn(); }, 30000));
    m_frame->MoveWindow(0, 0, 1440, 900, TRUE);
    PumpFor(300);
    CLangPublic* lang = CLangPublic::GetInstance();
    const int before = lang->m_nLangType;

    const struct {
        int language;
        const char* item;
        const char* phone;
        const char* login;
    } languages[] = {
        {LANG_SIMPLIFIED_CHINESE, "真实", "手机号码", "登录窗口"},
        {LANG_TRADITIONAL_CHINESE, "真實", "手機號碼", "登入視窗"},
        {LANG_ENGLISH, "Real", "mobile number", "login window"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.item);
        ASSERT_TRUE(lang->SetLanguage(l.language));
        PumpFor(300);
        CMenu menu;
        CTopLogoWnd::BuildSwitchMenu(menu);
        ASSERT_EQ(menu.GetMenuItemCount(), 1);
        CString item;
        menu.GetMenuString(0, item, MF_BYPOSITION);
        EXPECT_EQ(CStringToUtf8(item), l.item);
        EXPECT_EQ(menu.GetMenuItemID(0), static_cast<UINT>(ID_SWITCH_TO_REAL));

        // The pointer on the switch button; its menu runs its own loop from the click, so the keys that choose the
        // item come from an xdotool in the background meanwhile.
        BoxClosedWithEnter boxes;
        CRect button;
        m_frame->GetTitleBar().m_wndTopLogo.m_buttons[CTopLogoWnd::kSwitch].GetWindowRect(&button);
        ASSERT_TRUE(Xdotool(MoveTo(CPoint(button.left - 20, button.CenterPoint().y)) + " sleep 0.2 " +
                            MoveTo(button.CenterPoint()) +
                            " sleep 0.2 click 1 sleep 1 key Down sleep 0.3 key Return &"));
        ASSERT_TRUE(PumpUntil([&] { return !boxes.texts.empty(); }, 30000)) << "the switch answered nothing";
        const std::string said = CStringToUtf8(boxes.texts.front());
        EXPECT_NE(said.find(l.phone), std::string::npos) << said;
        EXPECT_NE(said.find(l.login), std::string::npos) << said;
        ASSERT_TRUE(PumpUntil([&] { return CWnd::GetActiveWindow() == m_frame; }, 5000))
            << "the keys did not come back to the main window";
        PumpFor(300);
        EXPECT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(CConfig::GetInstance()->m_bDemo, 1);
        EXPECT_EQ(CStringToUtf8(CTradeData::GetInstance()->GetLoginName()), kAccount);
        EXPECT_TRUE(controller->IsTradeLoggedIn());
    }
    lang->SetLanguage(before);
    PumpFor(200);
}

} // namespace account_switch_words_on_x
