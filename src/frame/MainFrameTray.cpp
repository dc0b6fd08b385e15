// The main frame's tray icon: its notifications, the owner-drawn tray menu and its commands.

#include "core/AppDir.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "login/DlgLogin.h"
#include "login/DlgLoginSM.h"
#include "login/LoginWndManager.h"
#include "platform/wnd/Cursor.h"
#include "trade/panes/DlgMiniMode.h"
#include "trading/TradeModule.h"
#include "frame/MainFrame.h"

namespace {

constexpr UINT kTextDeposit = 7072;
constexpr UINT kTextMainWindow = 65110;
constexpr UINT kTextClientCentre = 65111;
constexpr UINT kTextExit = 65112;
constexpr int kTrayItemHeight = 36;
constexpr int kTrayItemWidth = 120;
constexpr UINT kMouseLeftUp = 0x0202;
constexpr UINT kMouseRightUp = 0x0205;

// The demo flag and the language the tray menu was last built for (-1: none yet); one menu per process.
int g_nTrayMenuDemo = -1;
// BuildTrayMenu compares both values on each call. They are globals and not members because the
// menu's content depends on process-wide settings.
int g_nTrayMenuLanguage = -1;

// Despite its name, m_bDemo holds a number and not a yes or no: 1 and 3 count as demo here, while
// 0 and 2 do not. Testing it for non-zero would hide the client centre and deposit items from
// value 2 as well.
bool IsDemoEnvironment() {
    const int demo = CConfig::GetInstance()->m_bDemo;
    return demo == 1 || demo == 3;
}

} // namespace

// Returns 1 for a foreign icon id and 0 for the frame's own icon, including mouse messages it does
// not act on. The left button restores the window on release, the right one opens the menu.
LRESULT CMainFrame::OnTrayNotify(WPARAM nIconId, LPARAM nMouseMessage) {
    if (nIconId != kTrayIconId)
        return 1;
    if (nMouseMessage == kMouseLeftUp) {
        RestoreFromTray();
    } else if (nMouseMessage == kMouseRightUp) {
        CPngMenu* menu = BuildTrayMenu();
        CPoint point;
        GetCursorPos(&point);
        // On Windows a notification icon's menu does not close on a click elsewhere unless its
        // owner window is in the foreground, so this has to come before TrackPopupMenu.
        SetForegroundWindow();
        if (menu && menu->m_hMenu)
            menu->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
    }
    return 0;
}

// Brings back whichever window belongs to the program's present stage: the login dialog before the
// main window has been entered, then the mini-mode window or the frame. While the first-run dialog
// is open the click is ignored.
void CMainFrame::RestoreFromTray() {
    if (m_bFirstRunDialog)
        return;
    if (!m_bMainEntered) {
        CLoginWndManager* holder = CLoginWndManager::GetInstance();
        if (!holder)
            return;
        // A visible disclaimer has to be answered first, so the login dialog is not raised over
        // it.
        CDlgLoginSM* disclaimer = holder->GetLoginSM();
        if (disclaimer && disclaimer->m_hWnd && disclaimer->IsWindowVisible())
            return;
        if (CDlgLogin* login = holder->GetLoginDlg(); login && login->m_hWnd)
            login->ShowWindow(SW_RESTORE);
        return;
    }
    TradeModule* trade = TradeModule::GetInstance();
    if (IsIconic()) {
        if (trade->m_bMiniMode && trade->m_pMiniModeWnd) {
            CDlgMiniMode::ShowMiniMode(trade->m_bMiniMode);
        } else {
            // The window is first shown without activation and then brought to the foreground and
            // to the top in separate steps.
            ShowWindow(SW_SHOWNOACTIVATE);
            SetForegroundWindow();
            BringWindowToTop();
        }
        return;
    }
    if (IsWindowVisible())
        return;
    // In mini mode a visible controller window is already what the user works with, so the hidden
    // frame stays hidden.
    if (trade->m_bMiniMode && trade->HasController() && trade->GetController()->IsWindowVisible())
        return;
    if (GetTrayFlag() && trade->m_pMiniModeWnd) {
        if (trade->m_bMiniMode)
            CDlgMiniMode::ShowMiniMode(TRUE);
        else
            ShowWindow(SW_SHOW);
    }
}

// Returns the one tray menu and builds it when needed. It is kept between clicks and thrown away
// when the demo flag or the language has changed, as the items depend on the first and their texts
// on the second. On the first call the stored values are -1, but there is no menu handle yet, so
// nothing is destroyed. The result is null when the menu cannot be created.
CPngMenu* CMainFrame::BuildTrayMenu() {
    const int demo = CConfig::GetInstance()->m_bDemo;
    const int language = CLangPublic::GetInstance()->m_nLangType;
    if ((demo != g_nTrayMenuDemo || language != g_nTrayMenuLanguage) && m_trayMenu.m_hMenu) {
        m_trayMenu.DestroyMenu();
    }
    g_nTrayMenuDemo = demo;
    g_nTrayMenuLanguage = language;
    if (m_trayMenu.m_hMenu)
        return &m_trayMenu;
    // The program's image folder as shipped: file names are case-sensitive here.
    const CString folder = GetAppDir() + u"img/";
    if (!m_trayMenu.CreatePopupMenu())
        return nullptr;
    struct Item {
        UINT nID;
        CString text;
        const char16_t* icon;
    };
    std::vector<Item> items{{kTrayMainWindow, LoadLangText(kTextMainWindow), u"main_icon.png"}};
    if (!IsDemoEnvironment()) {
        items.push_back({kTrayClientCentre, LoadLangText(kTextClientCentre), u"contact_icon.png"});
        items.push_back({kTrayDeposit, LoadResText(kTextDeposit), u"deposit_icon.png"});
    }
    items.push_back({kTrayExit, LoadLangText(kTextExit), u"exit_icon.png"});
    for (const Item& item : items) {
        // The item count is the next free position, so each item is appended and its record is
        // found under the same number.
        const UINT position = static_cast<UINT>(m_trayMenu.GetMenuItemCount());
        m_trayMenu.InsertItem(position, MF_BYPOSITION | MF_STRING, item.nID, item.text);
        if (tagPNGMENUITEM* record = m_trayMenu.GetItemRecord(static_cast<int>(position))) {
            const CString path = folder + item.icon;
            // The record takes ownership of the loaded image, which lives until the record lets go
            // of it.
            record->pIcon.reset(Gdiplus::Image::FromFile(path.GetString()));
        }
    }
    m_trayMenu.m_pFirstItem = m_trayMenu.GetItemRecord(0);
    // The last index follows from the count: in a demo environment there are two items and it is
    // 1, otherwise four and it is 3.
    m_trayMenu.m_pLastItem = m_trayMenu.GetItemRecord(m_trayMenu.GetMenuItemCount() - 1);
    return &m_trayMenu;
}

void CMainFrame::OnTrayMenuCommand(UINT nID) {
    switch (nID) {
    case kTrayMainWindow:
        RestoreFromTray();
        break;
    case kTrayClientCentre:
        TradeModule::DoAccountCenterMenu(u"客户中心");
        break;
    case kTrayDeposit:
        TradeModule::DoAccountCenterMenu(u"存款");
        break;
    case kTrayExit:
        m_trayMenu.DestroyMenu();
        // The flag is set before the close message is posted, so it already stands when WM_CLOSE
        // is handled.
        m_bExitApp = TRUE;
        PostMessage(WM_CLOSE);
        break;
    default:
        break;
    }
}

// Answers the owner-draw messages for the tray menu. Whatever is not WM_MEASUREITEM is read as a
// draw request, so the caller must pass in nothing but these two messages. FALSE means that the
// item belongs to another menu.
BOOL CMainFrame::OnTrayMenuItem(UINT message, LPARAM lParam) {
    if (message == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam);
        // The tray ids are tested as one range, so a new item needs an id between kTrayMainWindow
        // and kTrayExit to be measured and drawn.
        if (!mis || mis->CtlType != ODT_MENU || mis->itemID < kTrayMainWindow || mis->itemID > kTrayExit)
            return FALSE;
        mis->itemHeight = kTrayItemHeight;
        mis->itemWidth = kTrayItemWidth;
        m_trayMenu.MeasureItem(mis);
        return TRUE;
    }
    auto* dis = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
    if (!dis || dis->CtlType != ODT_MENU || dis->itemID < kTrayMainWindow || dis->itemID > kTrayExit)
        return FALSE;
    m_trayMenu.DrawItem(dis);
    return TRUE;
}
