// The login window with the X server's own keys and pointer: with an account remembered, a password typed at once
// goes into the password box (never after the number in the account box), at the start and when the window comes
// back for a login again; keys typed with the account list open go into the account box; the language menu offers
// 简体, 繁體 and English, and English picked there speaks at once, is kept, and leaves the keys where they were.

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

// The account list opened by a click of the pointer on its arrow, the last digit of the account rubbed out and
// another typed: the box reads what was typed with the list still open (the keys went into the box, not the list);
// Esc closes the list alone and the box keeps the typed number.
TEST_F(LoginKeysOnX, KeysTypedWithTheAccountListOpenGoIntoTheAccountBox) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    RememberTheAccount();
    ASSERT_NE(StartTerminal(), nullptr);
    PumpFor(500);
    CNewComboBox* accounts = m_login->GetAccountBox();
    ASSERT_NE(accounts, nullptr);
    ASSERT_EQ(TextOf(accounts), kAccount) << "the account is not filled in";
    CRect box;
    accounts->GetWindowRect(&box);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(CPoint(box.right - 6, box.CenterPoint().y)));
    ASSERT_TRUE(PumpUntil([&] { return accounts->GetDroppedState() != FALSE; }, 5000)) << "the list did not open";
    PumpFor(200);
    const int end = static_cast<int>(std::string(kAccount).size());
    accounts->SetEditSel(end, end);
    ASSERT_TRUE(xdisplay::Xdotool("key BackSpace sleep 0.1 type --delay 30 97"));
    const std::string typed = std::string(kAccount).substr(0, end - 1) + "97";
    EXPECT_TRUE(PumpUntil([&] { return TextOf(accounts) == typed; }, 5000)) << "the box reads " << TextOf(accounts);
    EXPECT_TRUE(accounts->GetDroppedState()) << "typing closed the list";
    ASSERT_TRUE(xdisplay::Xdotool("key Escape"));
    EXPECT_TRUE(PumpUntil([&] { return !accounts->GetDroppedState(); }, 5000)) << "the list stayed open";
    PumpFor(300);
    EXPECT_TRUE(m_login->IsWindowVisible()) << "Esc on the open list closed the login window";
    EXPECT_EQ(TextOf(accounts), typed);
}

// The language selector clicked with the pointer while a password is half typed: its menu lists three languages,
// English last; Esc closes it alone; English picked there relabels the window at once and is stored for the next
// start, and the password box keeps its keys and the half-typed password (the account box is not given the keys).
TEST_F(LoginKeysOnX, TheLoginWindowsLanguageMenuOffersEnglishAndLeavesTheKeysWhereTheyWere) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(300000);
    RememberTheAccount();
    CDlgLogin* login = StartTerminal();
    ASSERT_NE(login, nullptr);
    ASSERT_NE(CLangPublic::GetInstance()->m_nLangType, LANG_ENGLISH);
    PumpFor(500);
    ASSERT_EQ(TextOf(login->GetAccountBox()), kAccount) << "the account is not filled in";
    CRect password;
    PasswordBox()->GetWindowRect(&password);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(password.CenterPoint()));
    ASSERT_TRUE(xdisplay::Xdotool("type --delay 30 ab"));
    ASSERT_TRUE(PumpUntil([&] { return TextOf(PasswordBox()) == "ab"; }, 3000)) << TextOf(PasswordBox());

    CPoint selector = login->GetRegion(CDlgLogin::REGION_LANGUAGE).CenterPoint();
    login->ClientToScreen(&selector);
    CPopMenuWnd* menu = login->GetLanguageMenu();
    ASSERT_TRUE(xdisplay::ClickWithThePointer(selector));
    ASSERT_TRUE(PumpUntil([&] { return menu && menu->IsWindowVisible(); }, 3000)) << "no language menu";
    ASSERT_TRUE(xdisplay::Xdotool("key Escape"));
    EXPECT_TRUE(PumpUntil([&] { return !menu->IsWindowVisible(); }, 3000)) << "Esc left the menu open";
    EXPECT_TRUE(login->IsWindowVisible()) << "Esc on the menu closed the login window";

    ASSERT_TRUE(xdisplay::ClickWithThePointer(selector));
    ASSERT_TRUE(PumpUntil([&] { return menu->IsWindowVisible() != FALSE; }, 3000)) << "no language menu";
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

    EXPECT_EQ(TextOf(PasswordBox()), "ab") << "the language emptied the password box";
    ASSERT_TRUE(xdisplay::Xdotool("type --delay 30 cd"));
    PumpFor(300);
    EXPECT_EQ(TextOf(PasswordBox()), "abcd") << "the password box lost its keys to the menu";
    EXPECT_EQ(TextOf(login->GetAccountBox()), kAccount) << "the keys went to the account box";
    Capture(login->m_hWnd, "login-english-picked");
}

} // namespace login_keys
