#include <gtest/gtest.h>

#include "FrameTestSupport.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "login/DlgLogin.h"
#include "login/LoginWndManager.h"
#include "support/Pump.h"
#include "frame/MainFrame.h"

namespace {

constexpr LPARAM kLeftUp = 0x0202;
constexpr LPARAM kRightUp = 0x0205;

struct TrayFrame {
    CMainFrame& frame = *new CMainFrame; // deletes itself with its window
    TrayFrame() {
        UseProgramTexts();
        frame.Create(nullptr, u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1100, 700));
    }
    ~TrayFrame() {
        if (frame.m_hWnd)
            frame.DestroyWindow();
    }
};

std::vector<UINT> Items(CPngMenu* menu) {
    std::vector<UINT> out;
    for (int i = 0; menu && i < menu->GetMenuItemCount(); ++i)
        out.push_back(menu->GetMenuItemID(i));
    return out;
}

// Demo accounts (1, and 3 taken the same) get main window and exit; a real account also client centre and
// deposit. The menu is kept while the demo flag stays and made again when it changes.
TEST(Tray, MenuFollowsTheEnvironment) {
    TrayFrame host;
    CConfig* config = CConfig::GetInstance();
    const BYTE saved = config->m_bDemo;
    struct Case {
        BYTE demo;
        std::vector<UINT> items;
    };
    const Case cases[] = {{1, {8525, 8528}}, {0, {8525, 8526, 8527, 8528}}, {3, {8525, 8528}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.demo));
        config->m_bDemo = c.demo;
        CPngMenu* menu = host.frame.BuildTrayMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Items(menu), c.items);
        const HMENU first = menu->m_hMenu;
        EXPECT_EQ(host.frame.BuildTrayMenu()->m_hMenu, first); // kept while the flag stays
        EXPECT_EQ(menu->m_pFirstItem, menu->GetItemRecord(0));
        EXPECT_EQ(menu->m_pLastItem, menu->GetItemRecord(menu->GetMenuItemCount() - 1));
    }
    // Items are drawn 36 px high and 120 px wide.
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_MENU;
    mis.itemID = 8525;
    host.frame.SendMessage(WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    EXPECT_EQ(mis.itemHeight, 36u);
    EXPECT_GE(mis.itemWidth, 120u);
    config->m_bDemo = saved;
}

// Every item shows its icon from the program's image folder and its word in the language in force; a change of
// language makes the menu again.
TEST(Tray, ItemsHaveTheirIconAndTheWordOfTheLanguage) {
    TrayFrame host;
    CConfig* config = CConfig::GetInstance();
    const BYTE savedDemo = config->m_bDemo;
    config->m_bDemo = 0;
    CLangPublic* language = CLangPublic::GetInstance();
    const int savedLanguage = language->m_nLangType;
    const struct {
        int language;
        std::vector<CString> words;
    } cases[] = {{LANG_SIMPLIFIED_CHINESE, {u"主界面", u"客户中心", u"入金", u"退出"}},
                 {LANG_TRADITIONAL_CHINESE, {u"主界面", u"客戶中心", u"入金", u"退出"}},
                 {LANG_ENGLISH, {u"Main Window", u"Client Centre", u"Deposit", u"Exit"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(language->SetLanguage(c.language));
        CPngMenu* menu = host.frame.BuildTrayMenu();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->GetMenuItemCount(), static_cast<int>(c.words.size()));
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            const tagPNGMENUITEM* item = menu->GetItemRecord(i);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->strText, c.words[i]) << i;
            EXPECT_TRUE(item->pIcon && item->pIcon->GetWidth() > 0) << "no icon for item " << i;
        }
    }
    language->SetLanguage(savedLanguage);
    config->m_bDemo = savedDemo;
}

TEST(Tray, NotificationsOfTheIcon) {
    TrayFrame host;
    // A foreign icon is ignored.
    EXPECT_EQ(host.frame.SendMessage(WM_FRAME_TRAY_NOTIFY, 129, kLeftUp), 1);
    EXPECT_EQ(host.frame.SendMessage(WM_FRAME_TRAY_NOTIFY, 128, WM_MOUSEMOVE), 0);

    // After a login: a left click brings the iconic frame back and leaves a shown one as it is.
    host.frame.m_bMainEntered = TRUE;
    host.frame.ShowWindow(SW_MINIMIZE);
    EXPECT_EQ(host.frame.SendMessage(WM_FRAME_TRAY_NOTIFY, 128, kLeftUp), 0);
    EXPECT_FALSE(host.frame.IsIconic());
    EXPECT_TRUE(host.frame.IsWindowVisible());
    host.frame.SendMessage(WM_FRAME_TRAY_NOTIFY, 128, kLeftUp);
    EXPECT_TRUE(host.frame.IsWindowVisible());
    // Nothing while the first-run settings dialog is open.
    host.frame.m_bFirstRunDialog = TRUE;
    host.frame.ShowWindow(SW_MINIMIZE);
    host.frame.SendMessage(WM_FRAME_TRAY_NOTIFY, 128, kLeftUp);
    EXPECT_TRUE(host.frame.IsIconic());
    host.frame.m_bFirstRunDialog = FALSE;

    // Before the first login the login window comes back (when this process still has its holder).
    host.frame.m_bMainEntered = FALSE;
    CLoginWndManager* holder = CLoginWndManager::GetInstance();
    CDlgLogin* login = holder ? holder->GetLoginDlg() : nullptr;
    if (login && login->m_hWnd) {
        login->ShowWindow(SW_HIDE);
        host.frame.SendMessage(WM_FRAME_TRAY_NOTIFY, 128, kLeftUp);
        EXPECT_TRUE(login->IsWindowVisible());
        login->ShowWindow(SW_HIDE);
    }
}

// The menu's exit quits without a question: the exit flag, then WM_CLOSE posted to the frame.
TEST(Tray, ExitItemClosesWithoutAsking) {
    TrayFrame host;
    host.frame.BuildTrayMenu();
    host.frame.SendMessage(WM_COMMAND, kTrayExit, 0);
    EXPECT_TRUE(host.frame.m_bExitApp);
    EXPECT_EQ(host.frame.m_trayMenu.m_hMenu, nullptr);
    MSG msg;
    EXPECT_TRUE(PeekMessage(&msg, host.frame.m_hWnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
}

} // namespace
