// The main frame's own commands of the menus, the accelerators and the bars: the bar toggles, the calculator, the
// help and web pages, the language switch, the refresh of every window, the dialogs of other subsystems, the new
// order, the log upload, and the two update handlers.

#include <utility>

#include "core/AppDir.h"
#include "core/BehaviorStats.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UserUsageHabit.h"
#include "login/DialogMZSM.h"
#include "login/DlgTestServerSpeed.h"
#include "platform/Desktop.h"
#include "platform/FileSystem.h"
#include "prefs/DlgHotKey.h"
#include "prefs/DlgProduct.h"
#include "prefs/DlgSysSetting.h"
#include "trading/BullionTraderDlg.h"
#include "trading/TradeListPlacement.h"
#include "trading/TradeModule.h"
#include "ui/pane/BusinessWnd.h"
#include "layout/BusinessWndTree.h"
#include "frame/LogUpload.h"
#include "frame/DrawLineBar.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "frame/ScreenCapture.h"
#include "frame/ToolsWnd.h"
#include "frame/TopLogoWnd.h"
#include "web/WebPageDlg.h"
#include "web/WebText.h"

namespace {

constexpr UINT kToolBarToggle = 33221;
constexpr UINT kStatusBarToggle = 33222;
constexpr UINT kCalculator = 33454;
constexpr UINT kHelpFile = 32965;
constexpr UINT kFaq = 33752;
constexpr UINT kService = 33753;
constexpr UINT kService2 = 33428;
constexpr UINT kTextPictureSaved = 65107; // "File saved: [%s]"
constexpr UINT kTextScreenshot = 65108;
constexpr UINT kQq = 33765;
constexpr UINT kWebPage = 51058;
constexpr UINT kWebPage2 = 33778;
// The three language commands follow the language numbers: an id minus kFirstLanguage is the value
// kept in m_nLangType, so 32861 stands for language 1. OnLanguageChanged goes the other way and
// adds the number to this id to find the item to check, so the ids must stay consecutive.
constexpr UINT kFirstLanguage = 32860;
constexpr UINT kLastLanguage = 32862;
constexpr UINT kPassToActive = 32978;
constexpr UINT kActiveCommand = 33228;
constexpr UINT kRefreshAll = 33774;
constexpr UINT kEditColumn = 32935;
constexpr UINT kCloseWindow = 33210;
// OnFrameCommand reports these ids as handled without doing anything, which ends their routing at
// the frame.
constexpr UINT kNoActions[] = {33690, 32968, 51052};
constexpr UINT kSpeedTest = 33738;
constexpr UINT kSystemSettings = 32933;
constexpr UINT kSystemSettings2 = 51062;
constexpr UINT kSystemSettings3 = 33773;
constexpr UINT kProductLookup = 32967;
constexpr UINT kDisclaimer = 32932;
constexpr UINT kHomePage = 51053;
constexpr UINT kRegisterReal = 51064;
constexpr UINT kNewOrder = 50900;
constexpr UINT kViewNewOrder = 33763;
constexpr UINT kUploadLogs = 40026;
constexpr UINT kScreenCapture = 33332;
constexpr int kUrlHome = 1;
constexpr int kAllCategories = -1;
constexpr UINT kHotKeys = 32936;
constexpr UINT kReportPage = 33429;
constexpr UINT kTradeReport = 51055;
constexpr int kReportPageCode = 4;
constexpr int kTradeReportCode = 0;
// The account centre's actions by the caption the trading module maps.
struct AccountCentreRow {
    UINT command;
    const char16_t* caption;
};
// Several ids may share one caption: 33712 and 51056 both lead to the deposit page. OnFrameCommand
// takes the first row with the id, so a second row for the same id would have no effect.
constexpr AccountCentreRow kAccountCentreRows[] = {{33712, u"存款"},     {51056, u"存款"},     {33780, u"客户中心"},
                                                   {51063, u"客户中心"}, {51066, u"推荐好友"}};
constexpr UINT kSavePicture = 33775;
constexpr UINT kTradeListPane = 51054;
constexpr UINT kQueuedNotice = 51060;
constexpr int kFuncCtlAudioMenu = 11;
constexpr int kHelpConfigItem = 10;
constexpr int kUrlFaq = 10;
constexpr int kUrlWebPage = 11;
constexpr int kUrlService = 12;
constexpr int kUrlQq = 13;

void OpenAddress(HWND hWnd, const CString& address) {
    OpenAddressOrTell(hWnd, address);
}

// The notice the session controller holds back: the newest of the latest-notice pop-up's last list (0: none).
int QueuedNoticeId() {
    // The pop-up may not exist, its window may be closed, or its list may be empty. The emptiness
    // test has to precede front(), which is undefined on an empty container.
    if (!g_pWebPageDlg || !g_pWebPageDlg->m_hWnd || g_pWebPageDlg->m_notices.records.empty())
        return 0;
    return static_cast<int>(g_pWebPageDlg->m_notices.records.front().dataid);
}

} // namespace

// The message box is modal, so the folder opens after the user has closed the message and not
// behind it.
void CMainFrame::OnScreenCaptured(const CString& strPath) {
    CString text;
    // The loaded text serves as the format string, so its translations must keep exactly one %s
    // for the path.
    text.Format(LoadLangText(kTextPictureSaved), strPath.GetString());
    ::MessageBox(m_hWnd, text, LoadLangText(kTextScreenshot), MB_OK);
    // The folder opens in place of the file manager's selection of the file.
    const int slash = strPath.ReverseFind(u'/');
    // For "/shots/a.png" the last slash is at 6 and "/shots" opens. With no slash (-1) or the sole
    // slash at 0, cutting would give a negative length or an empty text, so the path itself is
    // passed on.
    OpenAddress(m_hWnd, slash > 0 ? strPath.Left(slash) : strPath);
}

// Runs a modal dialog for the menu commands and afterwards returns the activation to the window
// that had it before the menu was used. The remembered handle is cleared as it is read, so a later
// dialog cannot hand the keys to a window left over from an earlier menu choice.
INT_PTR CMainFrame::RunModalDialog(CDialog& dlg) {
    // Chosen from the menu bar while a trade window had the keys: the press on the menu made this window active, so
    // the dialog's end would leave the keys here (a digit opens the keyboard wizard); they go back to that window.
    const HWND keys = std::exchange(m_hKeysBeforeMenu, nullptr);
    const INT_PTR result = dlg.DoModal();
    // The window may have been destroyed, hidden or disabled while the dialog ran, so its handle
    // is tested again here. If the frame is no longer the active window, the activation has moved
    // elsewhere in the meantime and is left there.
    CWnd* back = keys && ::IsWindow(keys) ? CWnd::FromHandle(keys) : nullptr;
    if (back && back->IsWindowVisible() && back->IsWindowEnabled() && CWnd::GetActiveWindow() == this)
        back->SetActiveWindow();
    return result;
}

// Brings the page's charts to the arrangement stored in the user's habits: mode 0 is the main
// chart alone, 1 the two-chart layout, 2 the four-chart layout, and other values change nothing.
// The present arrangement is compared first, so a page that already matches is not rebuilt.
// CMainView::ApplyChartModeToSystemPage makes sure that there is a main chart host before it calls
// this.
void CMainFrame::ApplyChartMode() {
    CMainView* view = GetMainView();
    if (!view)
        return;
    CBusinessWndTree& tree = view->GetTree();
    const int arrangement = CToolsWnd::GetChartCombination(view);
    switch (CUserUsageHabit::GetInstance()->m_nChartMode) {
    case 0:
        if (arrangement != CToolsWnd::kSingleChart)
            tree.RemoveAllButMain();
        break;
    case 1:
        if (arrangement != CToolsWnd::kTwoCharts)
            tree.BuildChartLayout1();
        break;
    case 2:
        if (arrangement != CToolsWnd::kFourCharts)
            tree.BuildChartLayout2();
        break;
    default:
        break;
    }
}

// The file name is joined on directly, so the program folder must come with its closing separator.
// Language 0 gets the first program, every other language the second.
CString CMainFrame::CalculatorPath(int nLangType) {
    return GetAppDir() + (nLangType == 0 ? u"Gainmeter_cn.exe" : u"Gainmeter_tr.exe");
}

// The view submenu of the main menu's system pop-up: submenu 1 with the audio menu shown, else 0.
CMenu* CMainFrame::ViewSubMenu() const {
    CMainView* view = GetMainView();
    if (!view || !view->GetMainMenu())
        return nullptr;
    // Both submenus are found by position, so an item inserted ahead of them in the menu resource
    // would make ToggleBar check the wrong entry.
    CMenu* system = CMenu::FromHandle(view->GetMainMenu())->GetSubMenu(0);
    if (!system)
        return nullptr;
    return system->GetSubMenu(CClientConfig::GetInstance()->GetFuncCtl(kFuncCtlAudioMenu) ? 1 : 0);
}

// Flips one bar and its check mark. The old state is read once: a bar that was hidden gets the
// check and is shown, a visible one loses both. The style bit is used because it tells the bar's
// own state even while the frame itself is hidden. nMenuPosition is the item's place in the
// submenu that ViewSubMenu finds, 1 for the tool bar and 2 for the status bar.
void CMainFrame::ToggleBar(CControlBar& bar, int nMenuPosition) {
    const BOOL hidden = !(bar.GetStyle() & WS_VISIBLE);
    if (CMenu* sub = ViewSubMenu())
        sub->CheckMenuItem(static_cast<UINT>(nMenuPosition), MF_BYPOSITION | (hidden ? MF_CHECKED : MF_UNCHECKED));
    if (CMainView* view = GetMainView())
        view->RefreshFrameLayout();
    bar.ShowBar(hidden, FALSE);
}

// Sets the main menu's check marks from the frame's present state: the language, the two bars and
// full screen. Without a view or a main menu it returns before m_nMenuLanguage is updated, so the
// next language command is still compared with the earlier value.
void CMainFrame::OnLanguageChanged() {
    CMainView* view = GetMainView();
    if (!view || !view->GetMainMenu())
        return;
    CMenu* menu = CMenu::FromHandle(view->GetMainMenu());
    const int language = CLangPublic::GetInstance()->m_nLangType;
    if (CClientConfig::GetInstance()->GetFuncCtl(kFuncCtlAudioMenu)) {
        // The old mark goes before the new one is set. In the other order a call with an unchanged
        // language would leave no item checked.
        menu->CheckMenuItem(kFirstLanguage + static_cast<UINT>(m_nMenuLanguage), MF_BYCOMMAND | MF_UNCHECKED);
        menu->CheckMenuItem(kFirstLanguage + static_cast<UINT>(language), MF_BYCOMMAND | MF_CHECKED);
    }
    // Also without the language items shown: the next switch compares with this one.
    m_nMenuLanguage = language;
    // The window handle is tested before the style is read, because a bar that has not been
    // created has no style to ask for.
    const bool toolBarShown = m_wndToolBar.m_hWnd && (m_wndToolBar.GetStyle() & WS_VISIBLE);
    menu->CheckMenuItem(kToolBarToggle, MF_BYCOMMAND | (toolBarShown ? MF_CHECKED : MF_UNCHECKED));
    // The item is grayed in full screen alone, where OnToggleFullScreen has hidden the bar. In the
    // normal window a hidden tool bar keeps its item enabled, since that item is the way to bring
    // the bar back.
    if (!toolBarShown && m_bFullScreen)
        menu->EnableMenuItem(kToolBarToggle, MF_BYCOMMAND | MF_GRAYED);
    const bool statusBarShown = m_wndStatusBar.m_hWnd && (m_wndStatusBar.GetStyle() & WS_VISIBLE);
    menu->CheckMenuItem(kStatusBarToggle, MF_BYCOMMAND | (statusBarShown ? MF_CHECKED : MF_UNCHECKED));
    menu->CheckMenuItem(kFullScreenCommand, MF_BYCOMMAND | (m_bFullScreen ? MF_CHECKED : MF_UNCHECKED));
    view->RefreshFrameLayout();
    if (IBusinessWnd::GetActiveBusinessWnd())
        view->RefreshFrameLayout();
    CQDToolBar::ResetCaptions();
}

// Runs a command of the frame and returns TRUE for each id it knows, even when there was nothing
// to do, for example without an active window. FALSE means that the id is not the frame's and the
// caller may route it further. The two tables and the language range are tested ahead of the
// switch, so an id in one of them would not reach a case label.
BOOL CMainFrame::OnFrameCommand(UINT nID) {
    for (UINT none : kNoActions)
        if (nID == none)
            return TRUE;
    for (const AccountCentreRow& row : kAccountCentreRows)
        if (nID == row.command) {
            TradeModule::DoAccountCenterMenu(row.caption);
            return TRUE;
        }
    if (nID >= kFirstLanguage && nID <= kLastLanguage) {
        const int language = static_cast<int>(nID - kFirstLanguage);
        // The id 32862 gives language 2. Choosing the language that is already checked does
        // nothing; otherwise the switch is started here, and m_nMenuLanguage changes later in
        // OnLanguageChanged.
        if (language != m_nMenuLanguage)
            CLangPublic::GetInstance()->ChooseLanguage(language);
        return TRUE;
    }
    CClientConfig* client = CClientConfig::GetInstance();
    switch (nID) {
    case kDrawLineBarCloseCommand:
        CloseDrawLineBar(m_wndToolDrawLine);
        return TRUE;
    case kToolBarToggle:
        ToggleBar(m_wndToolBar, 1);
        return TRUE;
    case kStatusBarToggle:
        ToggleBar(m_wndStatusBar, 2);
        return TRUE;
    case kCalculator: {
        // We ship no calculator: it starts only when one lies in the program folder.
        const CString program = CalculatorPath(CLangPublic::GetInstance()->m_nLangType);
        if (PathFileExists(program))
            StartProcess(program, {});
        else
            WriteLog(1, u"calculator %s not found", program.GetString());
        return TRUE;
    }
    case kHelpFile:
        // The configuration holds a name relative to the program folder, not a complete path.
        OpenAddress(m_hWnd, GetAppDir() + client->GetConfigString(kHelpConfigItem));
        return TRUE;
    case kFaq:
        OpenAddress(m_hWnd, client->GetUrl(kUrlFaq));
        return TRUE;
    case kService:
    case kService2:
        OpenAddress(m_hWnd, client->GetUrl(kUrlService));
        CBehaviorStats::GetInstance()->Report("Advisory", "Begin", "Live800", "");
        return TRUE;
    case kQq:
        OpenAddress(m_hWnd, client->GetUrl(kUrlQq));
        CBehaviorStats::GetInstance()->Report("Advisory", "Begin", "QQ", "");
        return TRUE;
    case kWebPage:
    case kWebPage2:
        OpenAddress(m_hWnd, client->GetUrl(kUrlWebPage));
        return TRUE;
    case kPassToActive:
        // Posted rather than sent, so the active window handles the command after this one has
        // returned to the message loop.
        if (IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd(); active && active->m_hWnd)
            active->PostMessage(WM_COMMAND, kActiveCommand, 0);
        return TRUE;
    case kSpeedTest: {
        CDlgTestServerSpeed dlg(this);
        RunModalDialog(dlg);
        return TRUE;
    }
    case kSystemSettings:
    case kSystemSettings2:
    case kSystemSettings3: {
        CDlgSysSetting dlg(nID == kSystemSettings ? this : nullptr);
        RunModalDialog(dlg);
        return TRUE;
    }
    case kProductLookup: {
        CDlgProduct dlg(this);
        dlg.m_nMode = kAllCategories;
        RunModalDialog(dlg);
        return TRUE;
    }
    case kHotKeys: {
        CDlgHotKey dlg(this);
        RunModalDialog(dlg);
        if (CMainView* view = GetMainView()) {
            // The menu items carry the key names in their texts, so these are written anew after
            // the dialog, whatever its result. The layout refresh then gives the frame its menu
            // again.
            CMainView::AppendHotKeyTexts(CMenu::FromHandle(view->GetMainMenu()));
            view->RefreshFrameLayout();
        }
        return TRUE;
    }
    case kDisclaimer: {
        CDialogMZSM dlg(this);
        RunModalDialog(dlg);
        return TRUE;
    }
    case kHomePage:
        if (CConfig::GetInstance()->m_bDemo)
            OpenAddress(m_hWnd, client->GetUrl(kUrlHome));
        else
            TradeModule::DoAccountCenterMenu(u"首页");
        return TRUE;
    case kRegisterReal:
        // A visitor gets the home page address. Other users need the trade controller's window; if
        // it does not exist, the command counts as handled without effect.
        if (IsVisitorLogin())
            OpenAddress(m_hWnd, client->GetUrl(kUrlHome));
        else if (CBullionTraderDlg* controller = GetBullionTraderDlg(); controller && controller->m_hWnd)
            controller->toolbarClickRegisterRealAccount();
        return TRUE;
    case kReportPage:
        OpenReportPage(kReportPageCode);
        return TRUE;
    case kTradeReport:
        OpenReportPage(kTradeReportCode);
        return TRUE;
    case kTradeListPane:
        ShowTradeListPane();
        return TRUE;
    case kQueuedNotice:
        // The id 0 stands for no held-back notice; the command then ends quietly.
        if (const int notice = QueuedNoticeId(); notice != 0)
            TradeModule::ShowQueuedNotice(notice);
        return TRUE;
    case kNewOrder: // the main view's new order
        if (CMainView* view = GetMainView())
            view->OnWindowCommand(kViewNewOrder);
        return TRUE;
    case kUploadLogs:
        UploadLogs();
        return TRUE;
    case CQDToolBar::kPeriodCommand:
        CQDToolBar::OnPeriodCommand();
        return TRUE;
    case kSavePicture:
        if (CMainView* view = GetMainView())
            view->StartPictureCapture();
        return TRUE;
    case kScreenCapture:
        // An empty path is how a failed capture is reported, so it must not reach
        // OnScreenCaptured, which would announce a saved file.
        if (const CString path = CaptureScreenToFile(); !path.IsEmpty())
            OnScreenCaptured(path);
        else
            WriteLog(1, u"screen capture failed");
        return TRUE;
    case kRefreshAll:
        if (CMainView* view = GetMainView()) {
            // Walks the view's direct children in window order. The cast leaves out children that
            // are not business windows, and panes hidden behind a maximized one are refreshed too.
            for (CWnd* child = view->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
                if (auto* pane = dynamic_cast<IBusinessWnd*>(child))
                    pane->Refresh();
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// Sets the enabled state for two menu items; FALSE leaves the item to other update handlers.
BOOL CMainFrame::OnFrameUpdate(UINT nID, CCmdUI* pCmdUI) {
    IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd();
    switch (nID) {
    case kEditColumn:
        // Type 1 is the quote list, whose columns the command edits. With no active window the
        // item stays enabled.
        pCmdUI->Enable(!active || active->GetType() == 1);
        return TRUE;
    case kCloseWindow:
        pCmdUI->Enable(!active || active->m_nSoleRoot != 0); // the only window of the page stays
        return TRUE;
    default:
        return FALSE;
    }
}
