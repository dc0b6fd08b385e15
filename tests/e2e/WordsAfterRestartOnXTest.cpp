// The language a trader chooses is the language of the next start, with the X server's own pointer and keyboard
// (xdotool, on an X server of the test's own) against a tessera-server of the test's own, on a simplified-Chinese
// desktop:
// - 系统 → 语言 → 繁体中文 or English in the main window, then the program ended by 系统 → 退出 or by SIGTERM (the
//   way `kill -TERM` ends it); the next start's login window and main window speak the language chosen, and the
//   login does not write another language over it;
// - 繁體 picked in the login window's own language menu before the login is kept the same way.
// A restart is a second program on the same folder (support/ProgramFiles.h); a run that ends by SIGTERM is a program
// of its own too, which takes SIGTERM as the terminal's main does, on a thread of its own before any other starts.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/TesseraApp.h"
#include "core/AppDir.h"
#include "core/LangPublic.h"
#include "frame/MainFrame.h"
#include "frame/TitlBar.h"
#include "login/DlgLogin.h"
#include "login/DlgLoginSM.h"
#include "login/LoginWndManager.h"
#include "platform/CommandBars.h"
#include "platform/Encoding.h"
#include "platform/Menu.h"
#include "platform/Profile.h"
#include "platform/dlg/MenuInternal.h"
#include "support/DemoLogin.h"
#include "support/ProgramFiles.h"
#include "support/Pump.h"
#include "support/XDisplay.h"
#include "ui/skin/NewComboBox.h"
#include "ui/skin/PopMenuWnd.h"

namespace words_after_restart {
namespace {

using namespace demo_login;

constexpr const char* kSecondRun = "TESSERA_WORDS_SECOND_RUN";
constexpr const char* kSigtermRun = "TESSERA_WORDS_SIGTERM_RUN";

// A run that ends by SIGTERM blocks it before the first thread of the process starts, as the terminal's main does;
// every other run leaves SIGTERM alone.
const bool g_sigtermWatched = [] {
    if (std::getenv(kSigtermRun))
        CTesseraApp::WatchTermination();
    return true;
}();

// What each language shows: the login window's login button, remember box and real-account link, and the main
// window's first menu title.
struct Words {
    const char* login;
    const char* remember;
    const char* realLink;
    const char* menu;
};
constexpr Words kWords[3] = {
    {"登  录", "记住账号", "注册真实账户", "系统"},
    {"登  入", "記住帳號", "註冊真實帳戶", "系統"},
    {"Login", "Remember me", "Open a Real Account", "System"},
};

std::string Expected(int language) {
    const Words& w = kWords[language];
    return std::string("[login] ") + w.login + "|" + w.remember + "|" + w.realLink + "\n[main] " + w.menu +
           "\n[stored] " + std::to_string(language) + "\n";
}

int StoredLanguage() {
    return static_cast<int>(GetPrivateProfileInt(u"INFO", u"nLang", -1, GetAppDir() + u"UserData/User.ini"));
}

// The main window's first menu title, as its menu bar shows it.
std::string FirstMenuTitle(CMainFrame* frame) {
    CMenuBar* bar = frame->GetTitleBar().GetMenuBar();
    CString title;
    if (bar && bar->GetMenu())
        CMenu::FromHandle(bar->GetMenu())->GetMenuString(0, title, MF_BYPOSITION);
    return CStringToUtf8(title);
}

std::string TextOf(CWnd* wnd) {
    CString text;
    if (wnd)
        wnd->GetWindowText(text);
    return CStringToUtf8(text);
}

// While it lives: once a pop-up menu is open (and has the keyboard), types the keys into it with the X keyboard. The
// menu runs a loop of its own until it closes, so the keys come from a timer of that loop.
class MenuKeys : public CWnd {
public:
    explicit MenuKeys(std::string keys) : m_keys(std::move(keys)) {
        CreateEx(0, nullptr, u"menu keys", WS_POPUP, CRect(0, 0, 4, 4), nullptr, 0);
        SetTimer(1, 50, nullptr);
    }
    ~MenuKeys() override {
        if (m_hWnd)
            DestroyWindow();
    }
    bool typed = false;

protected:
    void OnTimer(UINT_PTR) override {
        if (typed || !menuimpl::IsMenuOpen()) {
            m_ticks = 0;
            return;
        }
        if (++m_ticks < 5)
            return;
        typed = true;
        xdisplay::Xdotool("key " + m_keys);
    }

private:
    std::string m_keys;
    int m_ticks = 0;
};

// The main window's 系统 pop-up opened with a click of the X pointer on its title, then the keys typed into it.
void KeysInTheSystemMenu(CMainFrame* frame, const std::string& keys) {
    CMenuBar* bar = frame->GetTitleBar().GetMenuBar();
    ASSERT_NE(bar, nullptr);
    CRect title = bar->GetItemRect(0);
    bar->ClientToScreen(&title);
    MenuKeys typer(keys);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(title.CenterPoint()));
    ASSERT_TRUE(PumpUntil([&] { return typer.typed && !menuimpl::IsMenuOpen(); }, 8000))
        << "the system menu did not open, or did not close on the keys " << keys;
}

// 系统 → 语言 → the language (its first item is 语言, whose items are simplified Chinese, traditional Chinese,
// English).
void ChooseLanguage(CMainFrame* frame, int language) {
    std::string keys = "Down Right";
    for (int i = 0; i < language; ++i)
        keys += " Down";
    ASSERT_NO_FATAL_FAILURE(KeysInTheSystemMenu(frame, keys + " Return"));
    ASSERT_TRUE(PumpUntil([&] { return CLangPublic::GetInstance()->m_nLangType == language; }, 5000))
        << "the language did not change to " << language;
    PumpFor(300);
    Capture(frame->m_hWnd, "words-chosen-" + std::to_string(language));
    EXPECT_EQ(FirstMenuTitle(frame), kWords[language].menu);
}

// 系统 → 退出 (its last item); true when the main window went.
bool ExitFromTheMenu(CMainFrame* frame) {
    const HWND hWnd = frame->m_hWnd;
    KeysInTheSystemMenu(frame, "Up Return");
    return PumpUntil([&] { return !IsWindow(hWnd); }, 15000);
}

// The second program on the folder: its lines of words (what else the program prints left out), or the reason it
// gave none.
std::string WordsOfTheNextStart() {
    std::string output;
    const int status = RunSecondProgram(kSecondRun, "WordsAfterRestartSecondRun.*", output);
    if (status != 0 || output.find("[end]") == std::string::npos)
        return "status " + std::to_string(status) + ":\n" + output;
    std::string words;
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t next = std::min(output.find('\n', at), output.size());
        const std::string line = output.substr(at, next - at);
        for (const char* tag : {"[login] ", "[main] ", "[stored] "})
            if (line.rfind(tag, 0) == 0)
                words += line + "\n";
        at = next + 1;
    }
    return words;
}

class WordsAfterRestartOnX : public DemoLoginFixture {
protected:
    void SetUp() override {
        // The trader's desktop is a simplified-Chinese one: a start without a stored language is simplified Chinese.
        setenv("LC_ALL", "zh_CN.UTF-8", 1);
        DemoLoginFixture::SetUp();
    }

    // The language chosen in the main window, the program ended from its menu, the next start's words.
    void ChooseExitAndStartAgain(int language) {
        ASSERT_NO_FATAL_FAILURE(LogInAsUser());
        ASSERT_EQ(CLangPublic::GetInstance()->m_nLangType, LANG_SIMPLIFIED_CHINESE);
        ASSERT_NO_FATAL_FAILURE(ChooseLanguage(m_frame, language));
        ASSERT_TRUE(ExitFromTheMenu(m_frame)) << "the program did not close";
        m_frame = nullptr;
        EXPECT_EQ(StoredLanguage(), language);
        EXPECT_EQ(WordsOfTheNextStart(), Expected(language));
        StopSpeedTests();
    }

    // The language chosen in the main window of a program that SIGTERM ends, the next start's words.
    void ChooseTerminateAndStartAgain(int language) {
        std::string output;
        const std::string filter = std::string("WordsAfterSigtermRun.") + (language == 1 ? "Traditional" : "English");
        EXPECT_EQ(RunSecondProgram(kSigtermRun, filter, output), 0) << output;
        EXPECT_NE(output.find("[ended by SIGTERM]"), std::string::npos) << output;
        EXPECT_EQ(StoredLanguage(), language);
        EXPECT_EQ(WordsOfTheNextStart(), Expected(language));
    }
};

} // namespace

TEST_F(WordsAfterRestartOnX, TraditionalChineseChosenInTheMainWindowIsKeptThroughTheExitCommand) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(400000);
    ASSERT_NO_FATAL_FAILURE(ChooseExitAndStartAgain(LANG_TRADITIONAL_CHINESE));
}

TEST_F(WordsAfterRestartOnX, EnglishChosenInTheMainWindowIsKeptThroughTheExitCommand) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(400000);
    ASSERT_NO_FATAL_FAILURE(ChooseExitAndStartAgain(LANG_ENGLISH));
}

TEST_F(WordsAfterRestartOnX, TraditionalChineseChosenInTheMainWindowIsKeptThroughSigterm) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(400000);
    ASSERT_NO_FATAL_FAILURE(ChooseTerminateAndStartAgain(LANG_TRADITIONAL_CHINESE));
}

TEST_F(WordsAfterRestartOnX, EnglishChosenInTheMainWindowIsKeptThroughSigterm) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(400000);
    ASSERT_NO_FATAL_FAILURE(ChooseTerminateAndStartAgain(LANG_ENGLISH));
}

// 繁體 picked with the pointer from the login window's language menu, then the login typed key by key: the login
// window speaks it at once, the main window comes in it, and the next start keeps it.
TEST_F(WordsAfterRestartOnX, TraditionalChinesePickedInTheLoginWindowIsKept) {
    ON_OWN_X_DISPLAY_WITH_XDOTOOL(400000);
    CDlgLogin* login = StartTerminal();
    ASSERT_NE(login, nullptr);
    ASSERT_EQ(CLangPublic::GetInstance()->m_nLangType, LANG_SIMPLIFIED_CHINESE);
    CPoint selector = login->GetRegion(CDlgLogin::REGION_LANGUAGE).CenterPoint();
    login->ClientToScreen(&selector);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(selector));
    CPopMenuWnd* menu = login->GetLanguageMenu();
    ASSERT_TRUE(PumpUntil([&] { return menu && menu->IsWindowVisible(); }, 3000)) << "no language menu";
    ASSERT_EQ(menu->GetItems().size(), 3u);
    CPoint item = CRect(menu->GetItems()[1].rect).CenterPoint();
    menu->ClientToScreen(&item);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(item));
    ASSERT_TRUE(PumpUntil([] { return CLangPublic::GetInstance()->m_nLangType == LANG_TRADITIONAL_CHINESE; }, 5000));
    EXPECT_EQ(TextOf(login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_LOGIN_BUTTON))), kWords[1].login);
    EXPECT_EQ(StoredLanguage(), LANG_TRADITIONAL_CHINESE);
    Capture(login->m_hWnd, "words-login-picked-traditional");

    // The account and the password typed key by key, the login button clicked.
    const auto typeInto = [](CWnd* box, const std::string& text) {
        CRect rc;
        box->GetWindowRect(&rc);
        ASSERT_TRUE(xdisplay::ClickWithThePointer(rc.CenterPoint()));
        ASSERT_TRUE(xdisplay::Xdotool("type --delay 30 '" + text + "'"));
        PumpFor(100);
    };
    ASSERT_NO_FATAL_FAILURE(typeInto(login->GetAccountBox(), kAccount));
    ASSERT_NO_FATAL_FAILURE(typeInto(login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_PASSWORD)), kPassword));
    CRect button;
    login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_LOGIN_BUTTON))->GetWindowRect(&button);
    ASSERT_TRUE(xdisplay::ClickWithThePointer(button.CenterPoint()));
    ASSERT_TRUE(MainWindowCame()) << "no main window; login status: " << CStringToUtf8(login->GetStatusText());
    ASSERT_TRUE(PumpUntil([&] { return m_frame->GetTitleBar().GetMenuBar() != nullptr; }, 5000));
    EXPECT_EQ(FirstMenuTitle(m_frame), kWords[1].menu);

    ASSERT_TRUE(ExitFromTheMenu(m_frame)) << "the program did not close";
    m_frame = nullptr;
    EXPECT_EQ(WordsOfTheNextStart(), Expected(LANG_TRADITIONAL_CHINESE));
    StopSpeedTests();
}

namespace {

// A run ended by SIGTERM (skipped unless a test above starts it): logged in, the language chosen from the main
// window's menu, then SIGTERM to this process; the main window goes the orderly way.
void ChooseAndTerminate(int language) {
    if (!std::getenv(kSigtermRun))
        GTEST_SKIP() << "run by WordsAfterRestartOnX's SIGTERM tests";
    CMainFrame* frame = StartAndLogInAgain();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(CLangPublic::GetInstance()->m_nLangType, LANG_SIMPLIFIED_CHINESE);
    ASSERT_NO_FATAL_FAILURE(ChooseLanguage(frame, language));
    const HWND hWnd = frame->m_hWnd;
    ASSERT_EQ(kill(getpid(), SIGTERM), 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hWnd); }, 15000)) << "SIGTERM did not close the program";
    std::printf("[ended by SIGTERM]\n");
    std::fflush(stdout);
    StopSpeedTests();
}

} // namespace

TEST(WordsAfterSigtermRun, Traditional) {
    ASSERT_NO_FATAL_FAILURE(ChooseAndTerminate(LANG_TRADITIONAL_CHINESE));
}

TEST(WordsAfterSigtermRun, English) {
    ASSERT_NO_FATAL_FAILURE(ChooseAndTerminate(LANG_ENGLISH));
}

// The next start (skipped unless a test above starts it): the login window's words as it shows, then the login and
// the main window's words, and the language stored after the login.
TEST(WordsAfterRestartSecondRun, PrintsTheWordsOfTheLoginAndTheMainWindow) {
    if (!std::getenv(kSecondRun))
        GTEST_SKIP() << "run by WordsAfterRestartOnX";
    CDlgLogin* login = StartTheProgram();
    ASSERT_NE(login, nullptr);
    PumpFor(300);
    Capture(login->m_hWnd, "words-next-start-login-" + std::to_string(CLangPublic::GetInstance()->m_nLangType));
    std::printf("[login] %s|%s|%s\n", TextOf(login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_LOGIN_BUTTON))).c_str(),
                TextOf(login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_REMEMBER))).c_str(),
                TextOf(login->GetDlgItem(static_cast<int>(CDlgLogin::IDC_LINK_FIRST))).c_str());

    // The login, as the other second runs make it.
    CMainFrame* frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(LogInThroughTheWindow(login, frame));
    PumpFor(500);
    Capture(frame->m_hWnd, "words-next-start-main-" + std::to_string(CLangPublic::GetInstance()->m_nLangType));
    std::printf("[main] %s\n[stored] %d\n[end]\n", FirstMenuTitle(frame).c_str(), StoredLanguage());
    std::fflush(stdout);
    StopSpeedTests();
}

} // namespace words_after_restart
