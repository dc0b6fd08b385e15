// The preferences survive a restart: the default modes and the general switches of the system settings (with the
// autostart entry), a changed hot key and the proxy values, each changed through its dialog, stored by the
// program's exit steps and shown again by the same dialogs in a fresh process on the same program folder, where the
// changed hot key runs its function.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PrefsTestSupport.h"
#include "core/HotKey.h"
#include "core/UserUsageHabit.h"
#include "localdb/RudevaVidov.h"
#include "platform/Encoding.h"
#include "prefs/DlgHotKey.h"
#include "prefs/DlgSetWeb.h"
#include "prefs/DlgSysSetting.h"
#include "src/core/XdgHomeFixture.h"
#include "core/ColorManager.h"

extern char** environ;

namespace {

// Does two jobs: its value tells the child where the database lies, and its mere presence makes
// the child test run and not skip.
constexpr const char* kChildVariable = "TESSERA_PREFS_RESTART_DB";
constexpr const char16_t* kAccount = u"80001";
constexpr int kOptionsFunction = 16; // opens the system settings (frame command 32933)
constexpr UINT kOptionsCommand = 32933;
// Typed in lower case with spaces; the dialog must store it as "ALT+O", the form that the child
// looks for in the table and in the key lookup.
constexpr const char16_t* kNewOptionsKey = u"alt + o";
constexpr const char16_t* kStoredOptionsKey = u"ALT+O";
constexpr const char16_t* kProxyAddress = u"10.1.2.3";
constexpr const char16_t* kProxyPort = u"1080";
constexpr const char16_t* kProxyUser = u"restart-user";
// The space, "&" and "=" show that the password comes back unchanged even with characters that
// often act as separators.
constexpr const char16_t* kProxyPassword = u"restart pass&=";

// The table row of a hot-key function; -1 when none.
int RowOf(CDlgHotKey& d, int id) {
    // The search starts at row 1, so a found row is at least 1 and callers can test for "greater
    // than 0". Rows without a record attached are passed over.
    for (int row = 1; row < d.m_grid.GetRowCount(); ++row)
        if (auto* record = reinterpret_cast<HotKeyRecord*>(d.m_grid.GetItemData(row, 0)); record && record->nId == id)
            return row;
    return -1;
}

// The local database and the account as the program opens them after a login.
void OpenAccount(const std::filesystem::path& dbDir) {
    // The base folder has to be set before OpenDb, which takes only the account.
    CRudevaVidov::SetBaseDir(Utf8ToCString(dbDir.string()));
    ASSERT_TRUE(CRudevaVidov::GetInstance()->OpenDb(kAccount));
    // Drops the settings object of earlier code, so that the values seen afterwards come from a
    // new one. The demo flag is set again below for the same reason.
    CConfig::DeleteInstance();
    CConfig* config = CConfig::GetInstance();
    ASSERT_EQ(config->SetLoginAccount(kAccount, u"", 0), LOGIN_ACCOUNT_SET);
    config->m_bDemo = 1;
    config->LoadHotKeys();
}

// Undoes OpenAccount in reverse: the settings object goes while the database is still open. The
// parent test calls it before starting the child and again in TearDown, so it also runs with the
// account already closed.
void CloseAccount() {
    CConfig::DeleteInstance();
    CRudevaVidov::GetInstance()->CloseDb();
    CRudevaVidov::SetBaseDir(CString());
}

// Records the commands the hot keys send to the main window.
struct CommandRecorder : public CWnd {
    // Holds the command ids in order of arrival, so a command sent twice would show up as two
    // entries.
    std::vector<UINT> commands;
    CommandRecorder() { CreateEx(0, nullptr, u"main", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0); }
    ~CommandRecorder() override { DestroyWindow(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The low word of wParam is the command id; the high word, a notification code, is
        // dropped. The message still goes on to the base class.
        if (message == WM_COMMAND)
            commands.push_back(LOWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Runs this test program with the filter in a child process (environment inherited, plus the variable); its exit
// status and what it printed.
int RunChild(const std::string& filter, const std::string& dbDir, std::string& output) {
    const std::filesystem::path log = dbDir + "/child.txt";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back(std::string(kChildVariable) + "=" + dbDir);
    // Filled only once env is complete: adding a string could move the earlier ones in memory and
    // leave these pointers dangling. The same holds for argv, whose strings must outlive the spawn
    // call.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    // The environment array, like argv, has to end with a null pointer.
    envp.push_back(nullptr);
    // On Linux this link names the running program, so the child is the same test binary wherever
    // it was started from.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filterArg = "--gtest_filter=" + filter;
    char* argv[] = {self.data(), filterArg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to the log first and standard error is then made a copy of it. In the
    // other order, error text would go to the parent's old output.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number and not -1; any value but 0 means there is no child to
    // wait for.
    if (spawned != 0)
        return -1;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    // With WNOHANG the call returns 0 while the child still runs, so the loop looks every 50 ms
    // and can give up after three minutes.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Waits without WNOHANG after the kill, so that the ended child is collected and does
            // not stay behind as a zombie.
            waitpid(pid, &status, 0);
            output = "child killed after 3 minutes";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    output = text.str();
    // A child ended by a signal has no exit status; it gives -1, so a crash cannot pass for the 0
    // of a successful run.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Keeps the database under the root of a temporary XDG home, so parent and child share one folder
// that belongs to this test alone.
class PrefsRestartTest : public PrefsFolderTest {
protected:
    void SetUp() override {
        PrefsFolderTest::SetUp();
        m_xdg = std::make_unique<ScopedXdgHome>();
        m_dbDir = m_xdg->Root() / "db";
        std::filesystem::create_directories(m_dbDir);
        CopyShipped("config/qdclt.ini");
    }
    void TearDown() override {
        // Must come before m_xdg is released, because the open database lies under its root. The
        // theme is reset in both singletons, since the test switches to the white one.
        CloseAccount();
        CColorManager::GetInstance()->m_nTheme = 0;
        CUserUsageHabit::GetInstance()->m_nTheme = 0;
        m_xdg.reset();
        PrefsFolderTest::TearDown();
    }
    std::unique_ptr<ScopedXdgHome> m_xdg;
    std::filesystem::path m_dbDir;
};

} // namespace

// Each dialog gets its own block, so it is destroyed before the next one opens. What is checked
// here is only that each closes with IDOK; the stored values are judged by the child.
TEST_F(PrefsRestartTest, ChangesMadeInTheDialogsShowAgainAfterARestart) {
    OpenAccount(m_dbDir);
    {
        ScriptedSettingsDialog<CDlgSysSetting> settings;
        settings.script = [](ScriptedSettingsDialog<CDlgSysSetting>& d) {
            for (int option :
                 {CDlgDefaultSetting::OPT_WHITE, CDlgDefaultSetting::OPT_CHART4, CDlgDefaultSetting::OPT_RED_UP})
                d.m_page.SendMessage(CDlgDefaultSetting::WM_FIRST_OPTION + option);
            d.m_chkAutoRun.m_bChecked = TRUE;
            d.m_chkTray.m_bChecked = TRUE;
            d.SendMessage(CDlgSysSetting::WM_SAVE);
        };
        ASSERT_EQ(settings.DoModal(), IDOK);
    }
    {
        ScriptedSettingsDialog<CDlgHotKey> keys;
        keys.script = [](ScriptedSettingsDialog<CDlgHotKey>& d) {
            const int row = RowOf(d, kOptionsFunction);
            // A failed assertion leaves only the script. The dialog then stays open, ends with
            // kStillOpen, and the outer check on IDOK fails as well.
            ASSERT_GT(row, 0);
            // Ends the edit of column 1, the key's text, as if the user had typed it into the
            // cell.
            d.m_grid.OnEndEditCell(row, 1, kNewOptionsKey);
            d.SendMessage(CDlgHotKey::WM_CONFIRM);
        };
        ASSERT_EQ(keys.DoModal(), IDOK);
    }
    {
        ScriptedSettingsDialog<CDlgSetWeb> proxy;
        proxy.script = [](ScriptedSettingsDialog<CDlgSetWeb>& d) {
            d.m_cmbType.SetCurSel(2);
            // SetCurSel does not notify the parent, so the selection change is sent by hand, as a
            // real choice in the list would do.
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSetWeb::IDC_TYPE, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(d.m_cmbType.m_hWnd));
            d.m_editAddr.SetWindowText(kProxyAddress);
            d.m_editPort.SetWindowText(kProxyPort);
            d.m_editUser.SetWindowText(kProxyUser);
            d.m_editPassword.SetWindowText(kProxyPassword);
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSetWeb::IDC_OK, BN_CLICKED),
                          reinterpret_cast<LPARAM>(d.GetDlgItem(CDlgSetWeb::IDC_OK)->m_hWnd));
        };
        ASSERT_EQ(proxy.DoModal(), IDOK);
    }
    // The program's exit steps store what lives in memory.
    CConfig::GetInstance()->m_bMainWindowEntered = 1;
    // The flag above is set before Clear, as it would be in a session that reached the main
    // window.
    CConfig::GetInstance()->Clear();
    // The database is closed before the child starts, because the child opens the same one.
    CloseAccount();

    std::string output;
    const int status = RunChild("PrefsRestartChild.*", m_dbDir.string(), output);
    EXPECT_EQ(status, 0) << output;
    // The exit status alone is not enough: a run that skipped the test or matched none would also
    // give 0, but would not report one passed test.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// The fresh start of the test above; skipped unless that test runs it.
TEST(PrefsRestartChild, ShowsTheStoredPreferences) {
    const char* dbDir = std::getenv(kChildVariable);
    if (!dbDir)
        GTEST_SKIP() << "runs as the fresh start of PrefsRestartTest";
    UsePrefsTexts();
    OpenAccount(dbDir);

    struct Row {
        const char* what;
        bool shown;
    };
    // The scripts only collect results and the checks follow later, so one wrong value does not
    // hide the others.
    std::vector<Row> rows;
    {
        ScriptedSettingsDialog<CDlgSysSetting> settings;
        settings.script = [&](ScriptedSettingsDialog<CDlgSysSetting>& d) {
            rows.push_back({"white skin", d.m_page.IsSelected(CDlgDefaultSetting::OPT_WHITE) != FALSE});
            rows.push_back({"four charts", d.m_page.IsSelected(CDlgDefaultSetting::OPT_CHART4) != FALSE});
            rows.push_back({"red for a rise", d.m_page.IsSelected(CDlgDefaultSetting::OPT_RED_UP) != FALSE});
            rows.push_back({"start with the session", d.m_chkAutoRun.m_bChecked != FALSE});
            rows.push_back({"hide to the tray", d.m_chkTray.m_bChecked != FALSE});
            // Leaves by cancel, so that looking at the values does not store them again.
            d.SendMessage(CDlgSysSetting::WM_CANCEL_BUTTON);
        };
        settings.DoModal();
    }
    {
        ScriptedSettingsDialog<CDlgHotKey> keys;
        keys.script = [&](ScriptedSettingsDialog<CDlgHotKey>& d) {
            const int row = RowOf(d, kOptionsFunction);
            // The row is tested first, so a missing function gives a failed entry and the cell is
            // not read with -1.
            rows.push_back(
                {"the changed hot key", row > 0 && d.m_grid.GetItemText(row, 1) == CString(kStoredOptionsKey)});
            d.SendMessage(CDlgHotKey::WM_CANCEL_BUTTON);
        };
        keys.DoModal();
    }
    {
        ScriptedSettingsDialog<CDlgSetWeb> proxy;
        proxy.script = [&](ScriptedSettingsDialog<CDlgSetWeb>& d) {
            CString text;
            rows.push_back({"proxy type SOCKS5", d.m_cmbType.GetCurSel() == 2});
            d.m_editAddr.GetWindowText(text);
            rows.push_back({"proxy address", text == kProxyAddress});
            d.m_editPort.GetWindowText(text);
            rows.push_back({"proxy port", text == kProxyPort});
            d.m_editUser.GetWindowText(text);
            rows.push_back({"proxy user", text == kProxyUser});
            d.m_editPassword.GetWindowText(text);
            rows.push_back({"proxy password", text == kProxyPassword});
            d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgSetWeb::IDC_CANCEL, BN_CLICKED),
                          reinterpret_cast<LPARAM>(d.GetDlgItem(CDlgSetWeb::IDC_CANCEL)->m_hWnd));
        };
        proxy.DoModal();
    }
    for (const Row& row : rows)
        EXPECT_TRUE(row.shown) << row.what;
    // Five entries from the settings, one from the hot keys and five from the proxy make 11; fewer
    // would mean that a script did not run to its end.
    EXPECT_EQ(rows.size(), 11u);

    // The changed key runs its function: the system settings' command reaches the main window.
    CommandRecorder main;
    // The target is a global that holds a bare window handle; it is cleared below before the
    // recorder and its window go away at the end of the test.
    GetHotKeyTargets().hMainWnd = main.m_hWnd;
    const int id = CConfig::GetInstance()->FindHotKeyId(kStoredOptionsKey);
    EXPECT_EQ(id, kOptionsFunction);
    // No function answers to this key, and 0 is the lookup's answer for that.
    EXPECT_EQ(CConfig::GetInstance()->FindHotKeyId(u"CTRL+O"), 0);
    DispatchHotKey(static_cast<UINT>(id));
    // Lets a command that was posted and not sent reach the recorder before the list is compared.
    PumpFor(20);
    GetHotKeyTargets().hMainWnd = nullptr;
    EXPECT_EQ(main.commands, std::vector<UINT>{kOptionsCommand});
    CloseAccount();
}
