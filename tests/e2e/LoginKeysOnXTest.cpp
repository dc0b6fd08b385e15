// The login window with the X server's own keys and pointer: with an account remembered, a password typed at once
// goes into the password box (never after the number in the account box), at the start and when the window comes
// back for a login again; the language menu offers 简体, 繁體 and English, and English picked there speaks at once
// and is kept.

#include <gtest/gtest.h>

#include <string>

#include "core/AppDir.h"
#include "core/LangPublic.h"
#include "frame/MainFrame.h"
#include "login/DlgLogin.h"
#include "platform/Encoding.h"
#include "platform/Profile.h"
#include "support/Contrast.h"
#include "support/DemoLogin.h"
#include "support/Pump.h"
#include "support/XDisplay.h"
#include "ui/skin/NewComboBox.h"
#include "ui/skin/PopMenuWnd.h"

namespace login_keys {
namespace {

using namespace demo_login;

std::string TextOf(CWnd* wnd) {
    CString text;
    if (wnd)
        wnd->GetWindowText(text);
    return CStringToUtf8(text);
}

class LoginKeysOnX : public DemoLoginFixture {
protected:
    // The account list of an earlier login on this machine: the account, its password not kept.
    void RememberTheAccount() const {
        WriteFile("UserData/User.ini", std::string("[account]\ncount=1\nname1=") + kAccount +
                                           "\ncheck1=0\nlang1=0\nstyle1=0\nlasttime1=1772438400\nencrypt1=\n");
    }
    CWnd* PasswordBox() const { return m_login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_PASSWORD)); }
    // The password typed at once, key by key: it stands in the password box and the account box keeps the number.
    void ExpectThePasswordTypedAtOnceInItsBox(const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(TextOf(m_login->GetAccountBox()), kAccount) << "the account is not filled in";
        PasswordBox()->SetWindowText(u"");
        ASSERT_TRUE(xdisplay::Xdotool(std::string("type --delay 30 ") + kPassword));
        PumpFor(300);
        EXPECT_EQ(TextOf(m_login->GetAccountBox()), kAccount) << "the password was typed after the number";
        EXPECT_EQ(TextOf(PasswordBox()), kPassword) << "the keys did not go to the password box";
    }
};

} // namespace

TEST_F(LoginKeysOnX, WithTheAccountFilledInThePasswordTypedAtOnceGoesToItsBox) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    RememberTheAccount();
    ASSERT_NE(StartTerminal(), nullptr);
    PumpFor(500);
    ASSERT_NO_FATAL_FAILURE(ExpectThePasswordTypedAtOnceInItsBox("at the start"));
    ASSERT_TRUE(xdisplay::Xdotool("key Return"));
    ASSERT_TRUE(MainWindowCame()) << "login status: " << CStringToUtf8(m_login->GetStatusText());
    PumpFor(1000);

    // The login window again over the session's end, the account still in its box.
    m_frame->ShowReLoginDlg(CString());
    ASSERT_TRUE(PumpUntil([&] { return m_login->IsWindowVisible() != FALSE; }, 5000));
    PumpFor(500);
    ASSERT_NO_FATAL_FAILURE(ExpectThePasswordTypedAtOnceInItsBox("for a login again"));
    StopSpeedTests();
}

// The language selector clicked with the pointer: its menu lists three languages, English last; English picked
// there relabels the window at once and is stored for the next start.
TEST_F(LoginKeysOnX, TheLoginWindowsLanguageMenuOffersEnglish) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    CDlgLogin* login = StartTerminal();
    ASSERT_NE(login, nullptr);
    ASSERT_NE(CLangPublic::GetInstance()->m_nLangType, LANG_ENGLISH);
    CPoint selector = login->GetRegion(CDlgLogin::REGION_LANGUAGE).CenterPoint();
    login->ClientToScreen(&selector);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(selector));
    CPopMenuWnd* menu = login->GetLanguageMenu();
    ASSERT_TRUE(PumpUntil([&] { return menu && menu->IsWindowVisible(); }, 3000)) << "no language menu";
    ASSERT_EQ(menu->GetItems().size(), 3u);
    EXPECT_EQ(CStringToUtf8(menu->GetItems()[2].strText), "English");
    PumpFor(200);
    const Picture shown = Capture(menu->m_hWnd, "login-language-menu");
    const CRect english = menu->GetItems()[2].rect;
    EXPECT_GE(Contrast::OfText(shown, english), Contrast::kFigure) << "English reads faintly in the menu";
    CPoint item = english.CenterPoint();
    menu->ClientToScreen(&item);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(item));
    ASSERT_TRUE(PumpUntil([] { return CLangPublic::GetInstance()->m_nLangType == LANG_ENGLISH; }, 5000))
        << "English was not taken";
    EXPECT_EQ(TextOf(login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_LOGIN_BUTTON))), "Login");
    EXPECT_EQ(GetPrivateProfileInt(u"INFO", u"nLang", -1, GetAppDir() + u"UserData/User.ini"), LANG_ENGLISH);
    Capture(login->m_hWnd, "login-english-picked");
}

} // namespace login_keys
