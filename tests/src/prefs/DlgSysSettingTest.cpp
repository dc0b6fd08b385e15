/*
 * Opens the system settings dialog modally and drives it with messages and key presses. It then
 * checks what was stored in config/qdsvr.ini and the account's setting.ini, which autostart
 * entries exist, and how both tabs look. A script runs while the dialog is open, makes its changes
 * and ends it by saving or cancelling; the files are mostly compared after DoModal returns. The
 * autostart entries are looked up in a scoped XDG home that the fixture sets up, and theme and
 * colour scheme are shared state that has to be reset after use.
 */
#include "prefs/DlgSysSetting.h"

#include <gtest/gtest.h>

#include <memory>

#include "PrefsTestSupport.h"
#include "core/AutoStart.h"
#include "core/UserUsageHabit.h"
#include "platform/Encoding.h"
#include "platform/Profile.h"
#include "platform/WinApp.h"
#include "src/core/XdgHomeFixture.h"
#include "frame/MainFrame.h"
#include "core/ColorManager.h"
#include "support/Contrast.h"

namespace {

using SysSettingDlg = ScriptedSettingsDialog<CDlgSysSetting>;

// Adds to the preferences folder a scoped XDG home, a logged-in account and the shipped client
// configuration. The account 80001 is why the user's settings are expected under UserData/80001.
class DlgSysSettingTest : public PrefsFolderTest {
protected:
    void SetUp() override {
        PrefsFolderTest::SetUp();
        m_xdg = std::make_unique<ScopedXdgHome>();
        // An ASSERT, because without the account the paths under UserData/80001 used by the tests
        // would not apply.
        ASSERT_EQ(CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0), LOGIN_ACCOUNT_SET);
        CopyShipped("config/qdclt.ini");
    }
    // The XDG home goes before the folder fixture, the reverse of SetUp. Theme and style are
    // singleton members that a saved or cancelled dialog may have touched, so they return to 0.
    void TearDown() override {
        m_xdg.reset();
        CColorManager::GetInstance()->m_nTheme = 0;
        CConfig::GetInstance()->m_nStyle = 0;
        CUserUsageHabit::GetInstance()->m_nTheme = 0;
        PrefsFolderTest::TearDown();
    }
    std::string System(const std::string& key) {
        return CStringToUtf8(
            GetPrivateProfileString(u"system", Utf8ToCString(key), u"<none>", Utf8ToCString(Path("config/qdsvr.ini"))));
    }
    // The entry for the current user. MachineEntry is its counterpart in the system-wide folder,
    // and both take their file name from the registration name plus ".desktop".
    std::filesystem::path UserEntry(const CString& name) const {
        return m_xdg->Config() / "autostart" / (CStringToUtf8(name) + ".desktop");
    }
    std::filesystem::path MachineEntry(const CString& name) const {
        return m_xdg->System() / "autostart" / (CStringToUtf8(name) + ".desktop");
    }
    // Held by pointer so that it can be made after the base SetUp and dropped before the base
    // TearDown.
    std::unique_ptr<ScopedXdgHome> m_xdg;
};

} // namespace

// The entries on disk decide, not the stored switch: the box follows them, and opening the dialog
// already corrects autorun in the file. In the first case a stored 0 becomes 1 because an entry
// exists.
TEST_F(DlgSysSettingTest, OpeningTakesTheAutostartStateFromTheEntries) {
    const struct {
        const char* name;
        bool userEntry;
        const char* stored;
        bool ticked;
        const char* storedAfter;
    } cases[] = {
        {"an entry with autorun 0", true, "0", true, "1"},
        {"no entry with autorun 1", false, "1", false, "0"},
        {"no entry with autorun 0", false, "0", false, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the entry made by an earlier case, which would otherwise tick the box in the
        // cases that expect none.
        std::filesystem::remove_all(m_xdg->Config() / "autostart");
        WriteFile("config/qdsvr.ini",
                  std::string("[system]\nautorun=") + c.stored + "\ntray=1\nautorun_name=TesseraRun\n");
        if (c.userEntry) {
            std::filesystem::create_directories(m_xdg->Config() / "autostart");
            // On Linux this link names the running program, so the entry points to the test's own
            // executable.
            const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
            CreateShortcut(Utf8ToCString(exe), GetAppDir(), Utf8ToCString(UserEntry(u"TesseraRun").string()));
        }
        SysSettingDlg dlg;
        BOOL ticked = FALSE, tray = FALSE;
        std::string storedOnOpen;
        dlg.script = [&](SysSettingDlg& d) {
            ticked = d.m_chkAutoRun.m_bChecked;
            tray = d.m_chkTray.m_bChecked;
            // Read before cancelling, which shows that the correction comes from opening the
            // dialog and not from closing it.
            storedOnOpen = System("autorun");
            d.SendMessage(CDlgSysSetting::WM_CANCEL_BUTTON);
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(ticked, c.ticked);
        EXPECT_TRUE(tray);
        EXPECT_EQ(storedOnOpen, c.storedAfter);
    }
}

TEST_F(DlgSysSettingTest, SavingWritesOrRemovesTheEntriesAndTheSwitches) {
    // An empty registration name takes the main title of the client configuration.
    WriteFile("config/qdsvr.ini", "[system]\nautorun=0\ntray=0\nautorun_name=\n");
    // The name is fetched after the file is written, since it depends on autorun_name and its
    // fallback. The entries are then looked up under this name.
    const CString name = GetAutoRunName();
    ASSERT_FALSE(name.IsEmpty());
    SysSettingDlg on;
    on.script = [&](SysSettingDlg& d) {
        d.m_chkAutoRun.m_bChecked = TRUE;
        d.m_chkTray.m_bChecked = TRUE;
        d.SendMessage(CDlgSysSetting::WM_SAVE);
    };
    EXPECT_EQ(on.DoModal(), IDOK);
    EXPECT_EQ(System("autorun"), "1");
    EXPECT_EQ(System("tray"), "1");
    // The entry may be in either folder; one is enough for HasStartupShortcut to find it.
    EXPECT_TRUE(std::filesystem::exists(MachineEntry(name)) || std::filesystem::exists(UserEntry(name)));
    EXPECT_TRUE(HasStartupShortcut());

    // Cleared: both entries go.
    std::filesystem::create_directories(m_xdg->Config() / "autostart");
    // Puts a user entry in place by hand, so that clearing the box has one to remove there
    // wherever the first save wrote its own.
    CreateShortcut(Utf8ToCString(std::filesystem::read_symlink("/proc/self/exe").string()), GetAppDir(),
                   Utf8ToCString(UserEntry(name).string()));
    SysSettingDlg off;
    off.script = [&](SysSettingDlg& d) {
        d.m_chkAutoRun.m_bChecked = FALSE;
        d.SendMessage(CDlgSysSetting::WM_SAVE);
    };
    EXPECT_EQ(off.DoModal(), IDOK);
    EXPECT_EQ(System("autorun"), "0");
    EXPECT_FALSE(std::filesystem::exists(MachineEntry(name)));
    EXPECT_FALSE(std::filesystem::exists(UserEntry(name)));
    // The default modes were applied with the rest.
    EXPECT_TRUE(Exists("UserData/80001/setting.ini"));
}

TEST_F(DlgSysSettingTest, CancelAfterChangingTheSkinStoresNothing) {
    WriteFile("UserData/80001/setting.ini", "[DefaultMode]\nTheme=0\nChartMode=1\nUpDownColorMode=0\nLastTime=5\n");
    WriteFile("config/qdsvr.ini", "[system]\nautorun=0\ntray=0\nautorun_name=TesseraRun\n");
    // Whole files are compared, so even a rewrite that changed only LastTime would be noticed.
    const std::string before = ReadFile("UserData/80001/setting.ini");
    const std::string systemBefore = ReadFile("config/qdsvr.ini");
    // 0: Esc with the keys on the dialog; 4: Esc with the keys in the default-mode page; 1: the Cancel button; 2: the
    // dialog's cancel; 3: closing.
    for (const int way : {0, 4, 1, 2, 3}) {
        SCOPED_TRACE(way);
        SysSettingDlg dlg;
        dlg.script = [&](SysSettingDlg& d) {
            // Picks the white skin, and the next line ticks the tray box, so there is an unsaved
            // change for each of the two files.
            d.m_page.SendMessage(CDlgDefaultSetting::WM_FIRST_OPTION + CDlgDefaultSetting::OPT_WHITE);
            d.m_chkTray.m_bChecked = TRUE;
            if (way == 0 || way == 4) {
                // A key press goes to the window with the focus, so the focus decides whether the
                // dialog or its child page gets Esc first.
                if (way == 0)
                    d.SetFocus();
                else
                    d.m_page.SetFocus();
                PressKey(VK_ESCAPE);
            } else if (way == 1) {
                d.SendMessage(CDlgSysSetting::WM_CANCEL_BUTTON);
            } else if (way == 2) {
                d.SendMessage(WM_COMMAND, IDCANCEL, 0);
            } else {
                d.SendMessage(WM_CLOSE);
            }
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(ReadFile("UserData/80001/setting.ini"), before);
        EXPECT_EQ(ReadFile("config/qdsvr.ini"), systemBefore);
        // The skin in memory must be the old one too, not just the one in the file.
        EXPECT_EQ(CColorManager::GetInstance()->m_nTheme, 0);
    }
}

// Enter is the dialog's OK wherever the keys are: on the dialog, in the default-mode page, on the general tab.
TEST_F(DlgSysSettingTest, EnterSavesAsOkDoes) {
    for (const int where : {0, 1, 2}) {
        SCOPED_TRACE(where);
        // Written anew with tray=0 on each pass, so the "1" read at the end comes from this pass's
        // Enter.
        WriteFile("config/qdsvr.ini", "[system]\nautorun=0\ntray=0\nautorun_name=TesseraRun\n");
        SysSettingDlg dlg;
        dlg.script = [&](SysSettingDlg& d) {
            d.m_chkTray.m_bChecked = TRUE;
            if (where == 0) {
                d.SetFocus();
            } else if (where == 1) {
                d.m_page.SetFocus();
            } else {
                // The tray box is on the general tab, so that tab is shown before the box gets the
                // focus.
                d.SendMessage(CDlgSysSetting::WM_TAB, 1);
                d.m_chkTray.SetFocus();
            }
            PressKey(VK_RETURN);
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(System("tray"), "1");
        EXPECT_TRUE(Exists("UserData/80001/setting.ini"));
    }
}

TEST_F(DlgSysSettingTest, PicturesOfBothTabs) {
    WriteFile("config/qdsvr.ini", "[system]\nautorun=0\ntray=1\nautorun_name=TesseraRun\n");
    for (const int theme : {0, 1}) {
        CColorManager::GetInstance()->m_nTheme = theme;
        CUserUsageHabit::GetInstance()->m_nTheme = theme;
        SysSettingDlg dlg;
        Picture first, second;
        CRect page, tray, ok;
        BOOL pageVisibleOnGeneral = TRUE;
        dlg.script = [&](SysSettingDlg& d) {
            // Leaves time for painting; it is repeated after the tab change so that the second
            // picture shows the new tab.
            PumpFor(50);
            first.Take(d.m_hWnd, theme ? "system-settings-modes-white" : "system-settings-modes-black");
            // Window rectangles are in screen coordinates, while the pictures start at the
            // dialog's corner, hence the conversion.
            d.m_page.GetWindowRect(&page);
            d.ScreenToClient(&page);
            d.m_tabBar.SetCurSel(1);
            PumpFor(50);
            pageVisibleOnGeneral = d.m_page.IsWindowVisible();
            second.Take(d.m_hWnd, theme ? "system-settings-general-white" : "system-settings-general-black");
            tray = ItemRect(d, CDlgSysSetting::IDC_TRAY);
            d.m_btnOk.GetWindowRect(&ok);
            d.ScreenToClient(&ok);
            d.SendMessage(CDlgSysSetting::WM_CANCEL_BUTTON);
        };
        dlg.DoModal();
        ASSERT_GT(first.width, 0);
        ASSERT_GT(second.width, 0);
        const CColorManager* colours = CColorManager::GetInstance();
        EXPECT_EQ(page.top, 46);
        // The default-mode page's skin band on the first tab, the dialog's background in its place on the second.
        EXPECT_EQ(first.At(page.left + 200, page.top + 110), colours->GetColor(168));
        // The same point in both pictures, so the difference can only come from the page being
        // hidden on the second tab.
        EXPECT_EQ(second.At(page.left + 200, page.top + 110), colours->GetColor(87));
        EXPECT_FALSE(pageVisibleOnGeneral);
        EXPECT_EQ(tray.left, 40);
        // The hide-to-tray box shows its picture and text on the second tab.
        EXPECT_GT(second.InkIn(tray, colours->GetColor(87)), 30);
        // Its box (ticked) stands out from the dialog at 4.5:1 or more, its tick from the box's face, and its words
        // from the dialog. The box is drawn at the control's right end, its words left of it.
        const CRect box(tray.right - 12, tray.top + 2, tray.right, tray.top + 16);
        // Counts the pixels in an area whose contrast with the given ground reaches kFigure.
        // Unlike InkIn with a plain colour, it doesn't count pixels that differ but are hard to
        // see.
        const auto standingOut = [&](const CRect& area, COLORREF ground) {
            int n = 0;
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    n += Contrast::Ratio(second.At(x, y), ground) >= Contrast::kFigure ? 1 : 0;
            return n;
        };
        EXPECT_GE(standingOut(box, colours->GetColor(87)), 30) << "the box's frame is lost on the dialog";
        // The box is 12 by 14 pixels. Taking 3 off each side leaves 6 by 8, or 48 pixels, without
        // the frame, and at least 6 of them must belong to the tick.
        CRect boxFace = box;
        boxFace.DeflateRect(3, 3);
        EXPECT_GE(standingOut(boxFace, Contrast::BackgroundIn(second, boxFace)), 6) << "the tick is lost on the box";
        // Stops 14 pixels short of the right end, leaving out the 12-pixel box and a gap of 2, so
        // that only the words are measured.
        EXPECT_GE(Contrast::OfText(second, CRect(tray.left, tray.top, tray.right - 14, tray.bottom)),
                  Contrast::kFigure);
        // The OK button's picture has rounded corners: the dialog's background shows there (it was black), and its
        // word reads on its face.
        EXPECT_EQ(second.At(ok.left, ok.top), colours->GetColor(87));
        // right and bottom are exclusive in a CRect, so the last pixel of the button is one less
        // in both directions.
        EXPECT_EQ(second.At(ok.right - 1, ok.bottom - 1), colours->GetColor(87));
        CRect face = ok;
        // Leaves out the edge and the rounded corners, so the word is measured against the
        // button's face alone.
        face.DeflateRect(3, 3);
        EXPECT_GE(Contrast::OfText(second, face), Contrast::kText);
    }
}

// With the main window up, saving switches its colour scheme to the chosen skin at once; Cancel leaves it.
TEST_F(DlgSysSettingTest, SavingReskinsTheRunningMainWindow) {
    // The main window is reached through the application object, so one has to exist with
    // m_pMainWnd set before the dialog saves.
    CWinApp app;
    CMainFrame& frame = *new CMainFrame; // deletes itself with its window
    ASSERT_TRUE(frame.Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 600)));
    app.m_pMainWnd = &frame;
    const struct {
        const char* name;
        int option;
        bool save;
        int scheme;
    } cases[] = {
        {"white, cancelled", CDlgDefaultSetting::OPT_WHITE, false, 0},
        {"white, saved", CDlgDefaultSetting::OPT_WHITE, true, 1},
        {"black, saved", CDlgDefaultSetting::OPT_BLACK, true, 0},
    };
    // The order matters, as each case starts from the scheme the one before left: cancelling keeps
    // 0, saving white gives 1, and saving black must bring it back to 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SysSettingDlg dlg;
        dlg.script = [&](SysSettingDlg& d) {
            d.m_page.SendMessage(CDlgDefaultSetting::WM_FIRST_OPTION + c.option);
            d.SendMessage(c.save ? CDlgSysSetting::WM_SAVE : CDlgSysSetting::WM_CANCEL_BUTTON);
        };
        EXPECT_EQ(dlg.DoModal(), c.save ? IDOK : IDCANCEL);
        // The scheme is kept in three places, the frame, the configuration and the colour manager,
        // and they must agree after each case.
        EXPECT_EQ(frame.m_nColorScheme, c.scheme);
        EXPECT_EQ(CConfig::GetInstance()->m_nSchemeId, c.scheme);
        EXPECT_EQ(CColorManager::GetInstance()->m_nTheme, c.scheme);
    }
    // Cleared before the window goes, because destroying it deletes the frame and the application
    // would be left pointing at freed memory.
    app.m_pMainWnd = nullptr;
    frame.DestroyWindow();
    // TearDown resets theme and style but not the scheme id, so this test does it itself.
    CConfig::GetInstance()->m_nSchemeId = 0;
}
