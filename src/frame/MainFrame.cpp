/*
 * The application's main window is built, fed and torn down here. Creation makes the bars in a
 * fixed order and registers the window for notices; WindowProc and OnCmdMsg then route notices and
 * commands to the handlers. A lost connection goes through a posted message to the relogin path,
 * which ends the trade session, clears the market data, hides the frame and shows the login
 * window. Speed test results choose the servers, with a retry flag separating a reconnect from a
 * first login. Flags for entered, shown and exiting decide whether closing returns to the login,
 * hides to the tray or shuts down.
 */
#include "frame/MainFrame.h"

#include <algorithm>
#include <iterator>

#include "app/TesseraApp.h"
#include "charts/host/KLineView.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "ui/grid/GridPublic.h"
#include "core/HotKey.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "marketdata/StockPublic.h"
#include "formula_ui/FormulaCommands.h"
#include "localdb/RudevaVidov.h"
#include "login/DlgLogin.h"
#include "login/DlgNetTip.h"
#include "login/LoginDlg.h"
#include "login/LoginWndManager.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketTime.h"
#include "marketdata/ServerClock.h"
#include "marketdata/State.h"
#include "platform/Desktop.h"
#include "platform/Dialog.h"
#include "platform/HtmlView.h"
#include "prefs/DLGKeyAngel.h"
#include "speedtest/TestServerPerformance.h"
#include "trade/panes/DlgIndent.h"
#include "trade/panes/DlgMiniMode.h"
#include "trading/BullionTraderDlg.h"
#include "web/DlgAd.h"
#include "tradedata/TradeData.h"
#include "trading/TradeModule.h"
#include "ui/pane/BusinessWnd.h"
#include "frame/DrawLineBar.h"
#include "frame/ExitMarket.h"
#include "frame/MainView.h"

extern ITestServerPerformance* g_pTestServerPerformance;
extern CString g_strMainWndClass;

IMPLEMENT_DYNCREATE(CMainFrame, CBarFrameWnd)

namespace {

constexpr UINT kTextNetBreak = 33725;
constexpr UINT kTextLatestPageTitle = 4135;
constexpr UINT kExitCommand = 57665;
constexpr UINT kPreviewCloseCommand = 58112;
// The result that SweepPopups gives to the modal loops it ends, so their callers can tell it from
// an OK or a Cancel.
constexpr INT_PTR kNetBreakModalResult = 1013;
// The daily reset falls in the minute 4:05 of market time and touches market kind 4 alone.
constexpr int kResetHour = 4;
constexpr int kResetMinute = 5;
constexpr int kResetMarketKind = 4;
constexpr int kTitleTextItem = 3;
constexpr UINT kMainViewNewOrder = 33763; // the main view's new-order command, which F4 runs
constexpr int kBlob105 = 105;
constexpr WPARAM kCodeScheme = 16;
constexpr WPARAM kCodeServerState = 18;
constexpr WPARAM kCodeLanguage = 23;
constexpr UINT kTextKeyWizardCaption = 4935;
constexpr WPARAM kCodeFreshData = 31;
constexpr WPARAM kCodeSourceLost = 33;
constexpr UINT kPaneManagerFloatMessage = WM_USER + 620;
constexpr WPARAM kPaneClose = 3;
constexpr char16_t kLatestPageName[] = u"最新页面";
constexpr UINT kMenuResource = 129;
constexpr int kNetTipMinWidth = 180;
constexpr int kNetTipMinHeight = 109;
constexpr UINT kAcceleratorTable = 128;
constexpr int kPaintTheme = 3;
// Scheme ids map to 0 to 9 by subtracting the first one; skin ids are handed to LoadSkinFile as
// they are.
constexpr UINT kFirstSchemeCommand = 33211;
constexpr UINT kLastSchemeCommand = 33220;
constexpr UINT kFirstSkinCommand = 33447;
constexpr UINT kLastSkinCommand = 33453;

// The drawing-tool bar is made once per process.
BOOL g_bToolDrawLineMade = FALSE;

// True goes through GetLoginDlg, false only peeks. Either way the result can be null, so callers
// test it or have just seen the window visible.
CDlgLogin* LoginWindow(bool bCreate) {
    CLoginWndManager* holder = CLoginWndManager::GetInstance();
    if (!holder)
        return nullptr;
    return bCreate ? holder->GetLoginDlg() : holder->PeekLoginDlg();
}

bool IsLoginWindowVisible() {
    CDlgLogin* dlg = LoginWindow(false);
    return dlg && dlg->m_hWnd && dlg->IsWindowVisible();
}

} // namespace

CMainFrame::CMainFrame() {
    // Skin entry 0 of the client configuration.
    CClientConfig* client = CClientConfig::GetInstance();
    CString displayName, fileName, ini;
    client->GetSkinEntry(0, displayName, fileName, ini);
    CString skinPath;
    skinPath.Format(u"%s/%s", client->GetSkinDir().GetString(), fileName.GetString());
    WriteLog(1, u"cmainframe loadskin<%s>...", skinPath.GetString());
    CSkinManager::GetInstance()->LoadSkin(skinPath, ini);
    WriteLog(1, u"cmainframe construct...");
    CLangPublic* lang = CLangPublic::GetInstance();
    m_nMenuLanguage = lang ? lang->m_nLangType : 0;
    m_dwLastDataTick = GetTickCount();
    WriteLog(1, u"cmainframe construct end...");
}

CMainFrame::~CMainFrame() = default;

namespace {
// The frame whose user state is saved before the web engine starts.
CMainFrame* g_pSavingFrame = nullptr;
} // namespace

CMainFrame* CMainFrame::GetMainFrame() {
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

// Null when the active view is missing or of another class, so the result is tested before it is
// used.
CMainView* CMainFrame::GetMainView() const {
    return dynamic_cast<CMainView*>(GetActiveView());
}

IMainView* CMainFrame::GetView() {
    return GetMainView();
}

void CMainFrame::UpdateAccountSwitchText() {
    CTopLogoWnd& topBar = m_wndTitleBar.m_wndTopLogo;
    if (topBar.m_hWnd)
        topBar.UpdateSwitchText();
}

CTradeComboboxEx& CMainFrame::GetZoneBox() {
    return m_wndStatusBar.GetZoneBox();
}

// ---- creation -----------------------------------------------------------------------------------------------

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CBarFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // Without FWS_ADDTOTITLE the framework no longer puts the document's name into the window
    // text, which OnCreate and the language notice set themselves.
    cs.style &= ~FWS_ADDTOTITLE;
    cs.style |= WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    // The class a second instance looks for.
    WNDCLASS wc{};
    // Registered only if the name is still unknown, since this can run more than once for a frame
    // and a second registration of one name fails.
    if (!GetClassInfo(nullptr, g_strMainWndClass.GetString(), &wc)) {
        wc.style = CS_DBLCLKS;
        wc.hIcon = LoadIconResource(kTrayIconId);
        wc.lpszClassName = g_strMainWndClass.GetString();
        RegisterClass(&wc);
    }
    cs.lpszClass = g_strMainWndClass.GetString();
    return TRUE;
}

// A return of -1 makes the creation of the window fail. The numbered log lines show the last step
// reached, and the steps that hand out m_hWnd can only run here, once the window exists.
int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CBarFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    WriteLog(1, u"cmainframe oncreate 1...");
    // The web engine may take the process down as it starts: what the user set is written first.
    g_pSavingFrame = this;
    // The hook has no capture and reads the global pointer, which OnDestroy clears, so an engine
    // started after the frame is gone saves nothing.
    SetBeforeBrowserEngineStart([] {
        if (g_pSavingFrame)
            g_pSavingFrame->SaveUserState();
    });
    // The caption bar takes the system caption's place; the edges still size the frame.
    ModifyStyle(WS_CAPTION, 0);
    WriteLog(1, u"cmainframe oncreate 2...");
    WriteLog(1, u"qdstatusbar::init ");
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR)) {
        WriteLog(1, u"qdstatusbar::init create fail");
        WriteLog(1, u"cmainframe oncreate create statusbar fail...");
        return -1;
    }
    if (!m_wndStatusBar.Init()) {
        WriteLog(1, u"cmainframe oncreate create statusbar fail...");
        return -1;
    }
    WriteLog(1, u"cmainframe oncreate 1...");
    if (!m_wndTitleBar.Create(this)) {
        WriteLog(1, u"cmainframe oncreate create toolbar fail...");
        return -1;
    }
    WriteLog(1, u"cmainframe oncreate 4...");
    if (!InitCommandBars()) {
        WriteLog(1, u"cmainframe oncreate 5...");
        return -1;
    }
    WriteLog(1, u"cmainframe oncreate 6...");
    // The result is not used here; a menu bar that could not be made is caught by the GetMenuBar
    // test below, after the caption bar has been given whatever there is.
    CreateMenuBar();
    WriteLog(1, u"cmainframe oncreate 7...");
    if (GetCommandBars())
        m_wndTitleBar.SetMenuBar(GetCommandBars()->GetMenuBar());
    WriteLog(1, u"cmainframe oncreate 8...");
    if (!GetCommandBars() || !GetCommandBars()->GetMenuBar()) {
        WriteLog(1, u"cmainframe oncreate create commandbars fail...");
        return -1;
    }
    WriteLog(1, u"cmainframe oncreate 9...");
    if (!m_wndToolBar.Create(this)) {
        WriteLog(1, u"cmainframe oncreate toolbar fail...");
        return -1;
    }
    WriteLog(1, u"cmainframe oncreate 10...");
    CBarPaintManager::GetInstance()->SetTheme(kPaintTheme);
    WriteLog(1, u"cmainframe oncreate 11...");
    WriteLog(1, u"cmainframe oncreate 12...");
    GetShortcutManager()->SetAccelerators(kAcceleratorTable);
    WriteLog(1, u"cmainframe oncreate 13...");
    CreateToolDrawLine();
    WriteLog(1, u"cmainframe oncreate 14...");
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST);
    WriteLog(1, u"cmainframe oncreate 15...");
    SetDailyResetTimer(true);
    WriteLog(1, u"cmainframe oncreate 16...");
    // The drag helper works on the view's pane manager, so it is made only if the view exists by
    // now.
    if (CMainView* view = GetMainView())
        m_wndDrag.Create(this, &view->GetPaneManager());
    WriteLog(1, u"cmainframe oncreate 17...");
    CState::GetInstance()->AddWnd(m_hWnd);
    CLangPublic::GetInstance()->AddWnd(m_hWnd);
    CConfig::GetInstance()->AddWnd(m_hWnd);
    CTradeData::GetInstance()->AddNotifyWnd(m_hWnd);
    InstallHotKeyTargets();
    WriteLog(1, u"cmainframe oncreate 18...");
    if (g_pTestServerPerformance)
        g_pTestServerPerformance->SetNotify(m_hWnd, WM_FRAME_SPEED_TEST);
    WriteLog(1, u"cmainframe oncreate 19...");
    SetWindowText(CClientConfig::GetInstance()->GetText(kTitleTextItem));
    WriteLog(1, u"cmainframe oncreate 20...");
    InitTray();
    WriteLog(1, u"cmainframe oncreate 21...");
    PlaceNetTip();
    WriteLog(1, u"cmainframe oncreate 22...");
    KillTimer(FRAME_TIMER_QUOTE_FLUSH);
    SetTimer(FRAME_TIMER_QUOTE_FLUSH, kQuoteFlushPeriodMs, nullptr);
    WriteLog(1, u"cmainframe oncreate 23...");
    WriteLog(1, u"cmainframe oncreate end...");
    return 0;
}

int CMainFrame::CreateMenuBar() {
    CCommandBars* bars = GetCommandBars();
    if (!bars)
        return -1;
    CMenuBar* bar = bars->SetMenu(kMenuResource, u"Menu Bar");
    if (!bar)
        return -1;
    bar->SetFlags(BAR_FLAGS_ALL, 0);
    bar->ShowGripper(FALSE);
    // The view's own menu, when it has one, replaces the one loaded from the resource.
    if (CMainView* view = GetMainView(); view && view->GetMainMenu())
        bar->SetMenu(view->GetMainMenu());
    return 0;
}

// The caption bar was given the menu bar in OnCreate, so a menu of another width needs the caption
// bar laid out again.
void CMainFrame::SetMainMenu(HMENU hMenu) {
    if (CMenuBar* bar = GetCommandBars() ? GetCommandBars()->GetMenuBar() : nullptr)
        bar->SetMenu(hMenu);
    m_wndTitleBar.RecalcLayout();
}

void CMainFrame::RecalcLayout(BOOL bNotify) {
    CBarFrameWnd::RecalcLayout(bNotify);
    m_wndTitleBar.RecalcLayout();
}

// The flag is set only after success, so a failed attempt can be repeated by a later call, while a
// second frame in the process does not get a bar of its own.
void CMainFrame::CreateToolDrawLine() {
    if (g_bToolDrawLineMade)
        return;
    if (!CreateDrawLineBar(m_wndToolDrawLine, this)) {
        WriteLog(1, u"cmainframe createtooldrawline fail...");
        return;
    }
    g_bToolDrawLineMade = TRUE;
    WriteLog(1, u"cmainframe createtooldrawline end...");
}

BOOL CMainFrame::IsToolDrawLineMade() {
    return g_bToolDrawLineMade;
}

BOOL CMainFrame::OnDrawToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
    if (const UINT text = DrawToolTipTextId(static_cast<UINT>(pNMHDR->idFrom))) {
        // A copy in the record: the tip reads it after this handler has returned.
        const CString tip = LoadResText(text);
        // One place is kept for the terminator: the 80 characters of szText take at most 79 of the
        // text, and a longer tip is cut.
        const int n = std::min(tip.GetLength(), static_cast<int>(std::size(info->szText)) - 1);
        for (int i = 0; i < n; ++i)
            info->szText[i] = tip[i];
        info->szText[n] = 0;
        info->lpszText = nullptr;
    }
    if (pResult)
        *pResult = 0;
    return TRUE;
}

void CMainFrame::InitTray() {
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof(nid);
    nid.hWnd = m_hWnd;
    nid.uID = kTrayIconId;
    nid.hIcon = LoadIconResource(kTrayIconId);
    // nid starts zeroed, so the tip stays terminated as long as kTrayTipChars is below the size of
    // szTip.
    const CString title = CClientConfig::GetInstance()->GetText(kTitleTextItem).Left(kTrayTipChars);
    for (int i = 0; i < title.GetLength(); ++i)
        nid.szTip[i] = title[i];
    nid.uCallbackMessage = WM_FRAME_TRAY_NOTIFY;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_bTrayAdded = Shell_NotifyIconW(NIM_ADD, &nid);
    if (!m_bTrayAdded)
        WriteLog(1, u"cmainframe inittray: the desktop has no tray; closing never hides to it");
    else
        WriteLog(1, u"cmainframe inittray ...");
    CConfig::GetInstance();
    WriteLog(1, u"cmainframe inittraydata ...");
}

// The platform keeps an icon it could not show, so it is removed in every case.
void CMainFrame::RemoveTray() {
    // The icon is identified by the same window and uID as in InitTray. OnClose and OnDestroy both
    // call this, so it can run twice for one icon.
    NOTIFYICONDATAW nid{};
    nid.cbSize = sizeof(nid);
    nid.hWnd = m_hWnd;
    nid.uID = kTrayIconId;
    Shell_NotifyIconW(NIM_DELETE, &nid);
    m_bTrayAdded = FALSE;
}

void CMainFrame::AdjustFramePosition(bool bFullScreen) {
    CRect rc;
    if (bFullScreen)
        rc.SetRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    else
        SystemParametersInfo(SPI_GETWORKAREA, 0, &rc, 0);
    MoveWindow(&rc, TRUE);
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    lpMMI->ptMinTrackSize.x = kMinTrackWidth;
    lpMMI->ptMinTrackSize.y = kMinTrackHeight;
    CBarFrameWnd::OnGetMinMaxInfo(lpMMI);
}

void CMainFrame::OnSize(UINT nType, int cx, int cy) {
    CBarFrameWnd::OnSize(nType, cx, cy);
    // A window without a caption would maximise over the task bar, so the position is corrected
    // after the base class has handled the size.
    if (nType == SIZE_MAXIMIZED)
        AdjustFramePosition(m_bFullScreen != FALSE);
    PlaceNetTip();
    m_wndDrag.PlaceAids();
    if (m_wndFloatingBar.m_hWnd) {
        CRect rc;
        GetWindowRect(&rc);
        m_wndFloatingBar.CenterOnFrame(rc.left, rc.right);
    }
}

void CMainFrame::OnShowWindow(BOOL bShow, UINT nStatus) {
    CBarFrameWnd::OnShowWindow(bShow, nStatus);
    CState::GetInstance()->m_nMainWndShown = bShow ? 1 : 0;
    if (bShow)
        return;
    // The chart palettes are windows of their own that would stay on the desktop after the frame
    // has gone, so each visible one is hidden with it.
    if (CMainView* view = GetMainView())
        for (const auto& [number, chart] : view->GetTree().GetRegisteredViews())
            if (chart && chart->m_palette.GetSafeHwnd() && chart->m_palette.IsWindowVisible()) {
                chart->m_palette.ShowWindow(SW_HIDE);
                chart->SyncPaletteButton(); // the title's drawing-tool button no longer shows pressed
            }
}

// The tip and the drag aids are placed from the frame's screen position, so a move needs the same
// calls as a change of size.
void CMainFrame::OnMove(int x, int y) {
    CBarFrameWnd::OnMove(x, y);
    PlaceNetTip();
    m_wndDrag.PlaceAids();
}

// ---- the floating pane and the connection tip ------------------------------------------------------------------

void CMainFrame::PlaceNetTip() {
    // OnClose destroys the login manager before the frame window goes, and moves or sizes can
    // still arrive then. The test comes before GetInstance so that a destroyed manager is not
    // asked.
    if (CLoginWndManager::IsDestroyed() || !m_hWnd)
        return;
    CLoginWndManager* holder = CLoginWndManager::GetInstance();
    CDlgNetTip* tip = holder ? holder->GetNetTip() : nullptr;
    if (!tip || !tip->GetSafeHwnd())
        return;
    CRect rc, placed;
    GetWindowRect(&rc);
    if (NetTipRect(rc, placed))
        tip->MoveWindow(&placed);
}

// The tip is 180 by 108 and is measured from the frame's lower right corner: a frame of (0, 0,
// 1280, 800) gives (785, 657, 965, 765). A frame at most 180 wide or under 109 high gives FALSE,
// and the tip stays where it was.
BOOL CMainFrame::NetTipRect(const CRect& rcFrame, CRect& rcTip) {
    if (rcFrame.Width() <= kNetTipMinWidth || rcFrame.Height() < kNetTipMinHeight)
        return FALSE;
    rcTip.SetRect(rcFrame.right - 495, rcFrame.bottom - 143, rcFrame.right - 315, rcFrame.bottom - 35);
    return TRUE;
}

void CMainFrame::InstallHotKeyTargets() {
    HotKeyTargets& targets = GetHotKeyTargets();
    targets.hMainWnd = m_hWnd;
    targets.getActiveBusinessWnd = [] {
        IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd();
        return active ? active->GetSafeHwnd() : nullptr;
    };
    targets.getActiveBusinessType = [] {
        IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd();
        return active && active->GetSafeHwnd() ? active->GetType() : 0;
    };
    // The floating trade-list window counts as one of the main window's own: F12 there docks the pane it floated.
    targets.isFloatingFrame = [](HWND hWnd) {
        CWnd* wnd = CWnd::FromHandle(hWnd);
        return dynamic_cast<CFloatBarFrame*>(wnd) != nullptr || dynamic_cast<CDragWnd*>(wnd) != nullptr;
    };
    // This entry captures the frame, so OnDestroy has to clear it before the object goes away.
    targets.runNewOrder = [this] {
        if (CMainView* view = GetMainView())
            view->OnWindowCommand(kMainViewNewOrder);
    };
}

// Looked up anew for each message in PreTranslateMessage, because the controller or its pane may
// be missing at that moment. The last link is tested for a real window, not just an object.
CWnd* CMainFrame::DockedPaneCaption() {
    auto* controller = dynamic_cast<CBullionTraderDlg*>(TradeModule::GetInstance()->GetController());
    if (!controller || !controller->m_pDlgIndent || !controller->m_pDlgIndent->m_dlgTop.GetSafeHwnd())
        return nullptr;
    return &controller->m_pDlgIndent->m_dlgTop;
}

void CMainFrame::OnDestroy() {
    if (g_pSavingFrame == this)
        g_pSavingFrame = nullptr;
    if (GetHotKeyTargets().hMainWnd == m_hWnd) {
        HotKeyTargets& targets = GetHotKeyTargets();
        targets.hMainWnd = nullptr;
        targets.getActiveBusinessWnd = nullptr;
        targets.getActiveBusinessType = nullptr;
        targets.isFloatingFrame = nullptr;
        targets.runNewOrder = nullptr;
    }
    // Done before the base class, while m_hWnd is still the window the icon was added for.
    RemoveTray();
    CBarFrameWnd::OnDestroy();
}

// ---- notifications ------------------------------------------------------------------------------------------

LRESULT CMainFrame::OnDataNotify(WPARAM nCode, LPARAM lArgument) {
    switch (nCode) {
    case kCodeScheme:
        // Also brings the flush timer back after a failed speed test has stopped it.
        KillTimer(FRAME_TIMER_QUOTE_FLUSH);
        SetTimer(FRAME_TIMER_QUOTE_FLUSH, kQuoteFlushPeriodMs, nullptr);
        break;
    case kCodeServerState: {
        const int state = CState::GetInstance()->m_nMarketState;
        const bool started = CConfig::GetInstance()->m_bMainWindowEntered != 0;
        // A failed state counts as a break at any time, a mere disconnection only before the main
        // window was entered. Afterwards it is left to kCodeSourceLost, which retries through a
        // speed test.
        const bool broken = state == NET_STATE_FAILED || (state == NET_STATE_DISCONNECTED && !started);
        // Posted, so the sender of the notice is finished before the session is taken down. With
        // the login window already visible there is nothing to go back to.
        if (broken && !IsLoginWindowVisible())
            PostMessage(WM_FRAME_NET_BREAK, kTextNetBreak, 0);
        break;
    }
    case kCodeLanguage:
        SetWindowText(CClientConfig::GetInstance()->GetText(kTitleTextItem));
        RetitleToolWindows();
        OnLanguageChanged();
        CStockPublic::GetInstance()->LoadColumnTitles();
        break;
    case kCodeFreshData:
        m_dwLastDataTick = GetTickCount();
        break;
    case kCodeSourceLost:
        WriteLog(3, u"data src state disconnected from(%d).", static_cast<int>(lArgument));
        // Skipped when the market is connected after all; otherwise the test is repeated with the
        // last option, and the flag tells OnSpeedTestResult that this is a reconnect.
        if (CState::GetInstance()->m_nMarketState != NET_STATE_CONNECTED) {
            m_bRetryFlag = 1;
            StartQuoteSpeedTest(m_nSpeedTestOption);
        }
        break;
    default:
        break;
    }
    return -1;
}

void CMainFrame::RetitleToolWindows() {
    // The drawing-tool bar's floating frame takes its title text whatever it is given.
    if (CFloatBarFrame* floating = m_wndToolDrawLine.GetFloatingFrame(); floating && floating->m_hWnd)
        floating->SetWindowText(CString());
    if (CDLGKeyAngel* wizard = CDLGKeyAngel::GetHost(); wizard && wizard->m_hWnd)
        wizard->SetWindowText(LoadResText(kTextKeyWizardCaption));
}

BOOL CMainFrame::IsDailyResetTime(DWORD dwFeedTime) {
    TimeParts parts{};
    TimeToParts(static_cast<std::int64_t>(dwFeedTime), &parts);
    // True for the whole minute, 4:05:00 to 4:05:59, so a timer period below a minute hits it at
    // least once and a short one several times.
    return parts.nHour == kResetHour && parts.nMinute == kResetMinute;
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
    case FRAME_TIMER_DAILY_RESET:
        if (IsDailyResetTime(GetMarketTime()))
            CData::GetInstance()->ResetMarketKind(kResetMarketKind);
        break;
    // Armed by an empty result. It goes on firing, each time starting a new test, until a retry
    // brings results or ResetData kills it.
    case FRAME_TIMER_SPEED_RETRY:
        m_bRetryFlag = 1;
        StartQuoteSpeedTest(m_nSpeedTestOption);
        break;
    case FRAME_TIMER_QUOTE_FLUSH:
        CData::GetInstance()->m_market.FlushChangedQuotes();
        break;
    default:
        break;
    }
    CBarFrameWnd::OnTimer(nIDEvent);
}

// Records which window was active before a click on the menu bar activated the frame. It counts
// only if it is a visible window owned by the frame and the cursor is over the menu bar; otherwise
// the member stays null, as it is cleared first.
void CMainFrame::NoteKeysBeforeMenu(HWND hOther) {
    m_hKeysBeforeMenu = nullptr;
    CWnd* other = hOther ? CWnd::FromHandle(hOther) : nullptr;
    CMenuBar* bar = m_wndTitleBar.GetMenuBar();
    if (!other || !::IsWindow(hOther) || !other->IsWindowVisible() || other->GetOwner() != this || !bar || !bar->m_hWnd)
        return;
    CPoint point;
    GetCursorPos(&point);
    CRect rc;
    bar->GetWindowRect(&rc);
    if (rc.PtInRect(point))
        m_hKeysBeforeMenu = hOther;
}

LRESULT CMainFrame::OnActivateRequest(WPARAM wParam) {
    TradeModule* trade = TradeModule::GetInstance();
    // A second start of the program asks to come forward. Before the login is done this is
    // ignored; in mini mode the small window comes up in place of the frame.
    if (wParam == FRAME_ACTIVATE_SECOND_INSTANCE) {
        const CTesseraApp* app = dynamic_cast<CTesseraApp*>(AfxGetApp());
        if (!app || !app->m_bLoginDone)
            return 0;
        WriteLog(1, u"recv active [%s]...m_bExitApp=%d", g_strMainWndClass.GetString(), m_bExitApp ? 1 : 0);
        if (trade->m_bMiniMode && trade->m_pMiniModeWnd && trade->m_pMiniModeWnd->m_hWnd) {
            CDlgMiniMode::ShowMiniMode(TRUE);
        } else {
            if (IsIconic())
                ShowWindow(SW_SHOWNOACTIVATE);
            SetForegroundWindow();
        }
        WriteLog(1, u"recv active end...");
        return 0;
    }
    if (trade->m_bMiniMode)
        return 0;
    // The frame comes before the login window, and the first visible one wins. With neither on
    // screen the relogin path runs, which also clears the session's data.
    CWnd* candidates[] = {this, LoginWindow(false)};
    for (CWnd* wnd : candidates) {
        if (wnd && wnd->m_hWnd && wnd->IsWindowVisible()) {
            if (wnd->IsIconic())
                wnd->ShowWindow(SW_SHOWNOACTIVATE);
            wnd->SetForegroundWindow();
            return 0;
        }
    }
    WriteLog(1, u"MainFrm OnActiveShow.");
    ShowReLoginDlg(CString());
    return 0;
}

LRESULT CMainFrame::OnNetBreakProcess(WPARAM nTextId) {
    WriteLog(4, u"OnNetBreakProcess");
    ReleaseCapture();
    const CString text = LoadResText(static_cast<UINT>(nTextId));
    // The pop-ups go before the session is stopped, so that modal loops are told to end before the
    // data behind them is cleared.
    ClosePopupWindows();
    // The trade session ends with the quote server; its stop reports the login state (the login progress stops its
    // reconnect countdown), resets the session and hands the progress the controller's login mode.
    TradeModule* trade = TradeModule::GetInstance();
    if (trade->HasController())
        trade->StopSession();
    WriteLog(1, u"MainFrm NetBreakProcess ");
    ShowReLoginDlg(text);
    return 0;
}

// Mode 0 hides the pop-ups but leaves trade dialogs alone; mode 1 works only in full screen, where
// it shows the floating bar and starts its slide. Other modes do nothing, and 1 is returned in
// each case.
LRESULT CMainFrame::OnClosePopups(WPARAM nMode) {
    if (nMode == 0) {
        HidePopupWindows();
    } else if (nMode == 1 && m_bFullScreen) {
        CFloatingToolbar& bar = GetFloatingToolbar();
        bar.ShowOverFrame();
        bar.StartSlide(false);
    }
    return 1;
}

void CMainFrame::ResetData() {
    WriteLog(4, u"CMainFrame::ResetData()");
    if (CDlgLogin* dlg = LoginWindow(true))
        dlg->KillLoginTimers();
    SetDailyResetTimer(false);
    // The trade session's windows and data go with the rest, as after a network break.
    if (CBullionTraderDlg* controller = GetBullionTraderDlg())
        controller->Reset();
    CState::GetInstance()->Clear();
    CData::GetInstance()->Clear();
    // From here a disconnected state counts as a break again in OnDataNotify.
    CConfig::GetInstance()->m_bMainWindowEntered = 0;
    StopMarketData();
    // A retry left running would start a speed test and refill the sources that are cleared next.
    KillTimer(FRAME_TIMER_SPEED_RETRY);
    ClearDataSources();
    if (IsLoginWindowVisible())
        LoginWindow(false)->SetFocus();
}

void CMainFrame::EnterMainWindow() {
    // The flags have separate readers: m_bMainEntered allows the layout to be saved and changes
    // what OnClose does, m_bShownAfterLogin allows restoring and maximising, and the config flag
    // decides how a disconnection is judged. ShowReLoginDlg takes back the second and ResetData
    // the third.
    m_bMainEntered = TRUE;
    if (auto* app = dynamic_cast<CTesseraApp*>(AfxGetApp()))
        app->m_bMainEntered = 1;
    m_bShownAfterLogin = TRUE;
    CConfig::GetInstance()->m_bMainWindowEntered = 1;
    SetDailyResetTimer(true);
}

void CMainFrame::SetDailyResetTimer(bool bRun) {
    if (bRun)
        SetTimer(FRAME_TIMER_DAILY_RESET, kDailyResetPeriodMs, nullptr);
    else
        KillTimer(FRAME_TIMER_DAILY_RESET);
    m_bDailyResetRunning = bRun;
}

void CMainFrame::StopMarketData() {
    WriteLog(3, u"Inform Exit!");
    CDataInterface::GetInstance()->InformExit();
}

void CMainFrame::ShowReLoginDlg(const CString& strText) {
    WriteLog(4, u"ShowReLoginDlg %s", strText.GetString());
    CDlgLogin* dlg = LoginWindow(true);
    // Integer setting 0 is stored before ResetData clears the state.
    if (CRudevaVidov* db = CRudevaVidov::GetInstance()) {
        const int value = CConfig::GetInstance()->m_nIntSettings[0];
        db->SavUserConfigParamBlobInfo(kBlob105, &value, static_cast<int>(sizeof(value)));
    }
    ResetData();
    m_bShownAfterLogin = FALSE;
    // Full screen ends before the frame hides, so the login comes back to a frame with its bars.
    if (m_bFullScreen)
        OnToggleFullScreen();
    ShowWindow(SW_HIDE);
    ClosePopupWindows();
    if (!dlg)
        return;
    // A login window already on screen keeps what is in its boxes; only a hidden one is prepared
    // and refilled.
    if (!dlg->IsWindowVisible()) {
        dlg->PrepareForShow();
        dlg->SetDemoMode(CConfig::GetInstance()->m_bDemo);
        dlg->UpdateData(FALSE);
    }
    // SendMessage returns only after the command has been handled, so the scheme id saved here is
    // put back over anything the command changed in it.
    const int scheme = CConfig::GetInstance()->m_nSchemeId;
    SendMessage(WM_COMMAND, 0, 0);
    CConfig::GetInstance()->m_nSchemeId = scheme;
    dlg->ShowWindow(SW_SHOW);
    dlg->GiveKeysToTheBoxToFill();
    dlg->EnableLoginControls(0);
    dlg->SetStatusText(strText, 1);
}

void CMainFrame::OnSetPreviewMode(BOOL bPreview) {
    m_bPrintPreview = bPreview;
}

void CMainFrame::ClosePopupWindows() {
    // The command reaches EndPrintPreview through OnCmdMsg. Sending it, not posting it, has the
    // preview over before the pop-ups are swept.
    if (m_bPrintPreview)
        SendMessage(WM_COMMAND, kPreviewCloseCommand, 0);
    // The docked trade-list pane closes with the session.
    if (CMainView* view = GetMainView(); view && view->GetPaneManager().GetSafeHwnd())
        view->GetPaneManager().SendMessage(WM_PANE_MANAGER_REQUEST, kPaneClose, 0);
    SweepPopups(false);
}

// Milder than ClosePopupWindows: the trade dialogs and the docked trade-list pane are left as they
// are.
void CMainFrame::HidePopupWindows() {
    if (m_bPrintPreview)
        SendMessage(WM_COMMAND, kPreviewCloseCommand, 0);
    SweepPopups(true);
}

// The pop-ups above the frame: a dialog or a window in a modal loop ends its loop with 1013, any other is hidden.
void CMainFrame::SweepPopups(bool bSkipTradeDialogs) {
    // Pop-ups of a minimised frame are hidden by the system, so visibility tells nothing then and
    // hidden ones are taken as well.
    const BOOL iconic = IsIconic();
    // Collected first, because hiding or ending a window can change the order that GetWindow
    // walks.
    std::vector<CWnd*> popups;
    for (CWnd* wnd = GetWindow(GW_HWNDPREV); wnd; wnd = wnd->GetWindow(GW_HWNDPREV)) {
        if (!(wnd->GetStyle() & WS_POPUP) || (!wnd->IsWindowVisible() && !iconic))
            continue;
        if (bSkipTradeDialogs && TradeModule::GetInstance()->IsTradeDialog(wnd->m_hWnd))
            continue;
        popups.push_back(wnd);
    }
    for (CWnd* wnd : popups) {
        auto* dlg = dynamic_cast<CDialog*>(wnd);
        // #32770 is the system's dialog class, which catches dialogs that have no CDialog object,
        // such as message boxes; these are ended by handle.
        if ((dlg && dlg->IsModalRunning()) || wnd->GetClassName() == u"#32770") {
            if (dlg)
                dlg->EndDialog(static_cast<int>(kNetBreakModalResult));
            else
                ::EndDialog(wnd->m_hWnd, static_cast<int>(kNetBreakModalResult));
        } else {
            wnd->ShowWindow(SW_HIDE);
        }
    }
}

// ---- speed tests --------------------------------------------------------------------------------------------

void CMainFrame::ClearDataSources() {
    m_dataSources.clear();
    m_nSpeedTestResults = 0;
    if (g_pTestServerPerformance)
        g_pTestServerPerformance->Prepare();
}

// With the flag off, an empty result is reported to the login window at once instead of being
// retried.
void CMainFrame::StartLoginQuoteSpeedTest(int nOption) {
    m_bRetryFlag = 0;
    StartQuoteSpeedTest(nOption);
}

void CMainFrame::StartQuoteSpeedTest(int nOption) {
    ClearDataSources();
    if (!g_pTestServerPerformance)
        return;
    CConfig* config = CConfig::GetInstance();
    g_pTestServerPerformance->SetSelectMode(nOption);
    // Kept for the retries, which repeat the test with the same option; a trade test leaves it
    // alone.
    m_nSpeedTestOption = nOption;
    g_pTestServerPerformance->SetDemo(config->m_bDemo ? 1 : 0);
    g_pTestServerPerformance->SetAccount(config->m_bLoginFromBackup ? config->GetUserName() : CString());
    SpeedTestResultList list;
    g_pTestServerPerformance->Request(SPEEDTEST_START, SPEEDTEST_KIND_QUOTE, &list);
}

void CMainFrame::StartTradeSpeedTest(int nOption) {
    ClearDataSources();
    if (!g_pTestServerPerformance)
        return;
    CConfig* config = CConfig::GetInstance();
    g_pTestServerPerformance->SetSelectMode(nOption);
    g_pTestServerPerformance->SetFlag(1);
    g_pTestServerPerformance->SetAccount(config->m_bLoginFromBackup ? config->GetUserName() : CString());
    SpeedTestResultList list;
    g_pTestServerPerformance->Request(SPEEDTEST_START, SPEEDTEST_KIND_TRADE, &list);
}

LRESULT CMainFrame::OnSpeedTestResult(WPARAM, LPARAM nKind) {
    ++m_nSpeedTestResults;
    SpeedTestResultList results;
    if (g_pTestServerPerformance)
        g_pTestServerPerformance->Request(SPEEDTEST_FETCH_RESULTS, static_cast<int>(nKind), &results);
    CConfig* config = CConfig::GetInstance();
    CDlgLogin* dlg = LoginWindow(false);
    if (nKind == SPEEDTEST_KIND_QUOTE) {
        if (!results.empty()) {
            std::vector<DataSourceEntry> unreachable;
            for (const SpeedTestResult& r : results) {
                DataSourceEntry entry{1, r.strHost, static_cast<int>(r.nPort)};
                // Entries with nSource 1 count as reachable. If two of three are, the list holds
                // those two; if none is, all three unreachable ones are used.
                if (r.nSource == 1) {
                    m_dataSources.push_back(entry);
                } else {
                    WriteLog(3, u"ERR: DataSource ip(%s) port(%d).", entry.strHost.GetString(), entry.nPort);
                    unreachable.push_back(entry);
                }
            }
            // A list of unreachable sources is better than none.
            if (m_dataSources.empty())
                m_dataSources = unreachable;
        } else if (m_bRetryFlag) {
            // An empty result while reconnecting is not reported to the login window; the timer
            // starts the next test instead.
            SetTimer(FRAME_TIMER_SPEED_RETRY, kSpeedRetryPeriodMs, nullptr);
            return 0;
        }
        if (m_bRetryFlag) {
            KillTimer(FRAME_TIMER_SPEED_RETRY);
            CState* state = CState::GetInstance();
            // The connection may have come back while the test ran; then the running source is
            // left alone. The same goes when no quote host is set.
            if (state->m_bDataSourceConnected || m_strQuoteHost.IsEmpty())
                return 0;
            state->ChangeNetState(5, 1, 0);
            WriteLog(1, u"Test speed over, begin connect server!");
            StopMarketData();
        }
        if (!results.empty()) {
            if (dlg && dlg->m_hWnd)
                dlg->PostMessage(WM_LOGIN_CONTROL, LOGIN_CONTROL_START_MARKET, 0);
        } else {
            // Reached only with the retry flag off, since an empty retry has returned above.
            if (dlg)
                dlg->OnTypeStates(LS_MARKET_CONNECT_FAILED);
            KillTimer(FRAME_TIMER_QUOTE_FLUSH);
        }
        return 0;
    }
    if (!results.empty()) {
        const SpeedTestResult& first = results.front();
        config->m_strTradeServerIp = first.strHost;
        config->m_nTradeServerPort = first.nPort;
        if (dlg)
            dlg->OnTypeStates(LS_START_TRADE);
        WriteLog(1, u"Test speed over, begin connect server!");
    } else if (!config->m_bAccountServerList) {
        // Empty trade results step down in two stages: the first clears m_bAccountServerList and
        // tells the login window, and a further one, finding it clear, turns m_bLoginFromBackup
        // off, so the next test passes an empty account.
        config->m_bLoginFromBackup = 0;
    } else {
        config->m_bAccountServerList = 0;
        if (dlg)
            dlg->OnTypeStates(LS_TRADE_LIST_EXHAUSTED);
    }
    return 0;
}

// ---- closing ------------------------------------------------------------------------------------------------

void CMainFrame::OnExit() {
    // With this flag set, OnClose skips the return to the login, the tray and the confirmation.
    m_bExitApp = TRUE;
    OnClose();
}

void CMainFrame::RequestExitClose() {
    OnExit();
}

// Posting lets the caller finish before the window is torn down, whereas OnExit closes within the
// call.
void CMainFrame::PostExitClose() {
    m_bExitApp = TRUE;
    PostMessage(WM_CLOSE);
}

BOOL CMainFrame::ConfirmExit(CWnd* pOwner) {
    CExitMarket box(pOwner);
    return box.DoModal() == IDOK;
}

void CMainFrame::SaveLatestPage() {
    CMainView* view = GetMainView();
    if (!view || !m_bMainEntered)
        return;
    // The order is looked up by the page's title from the resources, while the record is stored
    // under a fixed name that does not depend on that text. The old record is deleted before the
    // new one is written.
    const int order = view->GetPageOrder(LoadResText(kTextLatestPageTitle));
    if (CRudevaVidov* db = CRudevaVidov::GetInstance())
        db->DelUserLayoutBlobInfo(CMainView::kLayoutPageType, kLatestPageName);
    int size = 0;
    view->SaveLayout(kLatestPageName, order, 0, &size);
    view->SaveStartPage();
    WriteLog(1, u"MainFrm: OnClose. BlobInfo");
}

void CMainFrame::SaveUserState() {
    // Before the main window was entered there is nothing of the user's to save, and the stored
    // settings must not be overwritten.
    if (!m_bMainEntered)
        return;
    SaveLatestPage();
    SaveCommandBars(u"CommandBars");
    CConfig* config = CConfig::GetInstance();
    config->SaveUserLayouts();
    config->SaveStringSlots();
    config->SaveColumnLayouts();
    config->SaveHotKeys();
    config->SavePeriodOrder();
    WriteLog(1, u"MainFrm: the user's settings and the latest page saved before the web engine starts");
}

// There are three outcomes: a login in progress is dropped and its window returns, a visible frame
// hides to the tray or asks first, and otherwise the program shuts down. Only the last reaches the
// base class.
void CMainFrame::OnClose() {
    TradeModule* trade = TradeModule::GetInstance();
    // A login is running: back to the login window.
    if (!m_bMainEntered && !m_bExitApp && trade->HasController()) {
        trade->GetController()->ShowWindow(SW_HIDE);
        ShowWindow(SW_HIDE);
        trade->StopSession();
        StopMarketData();
        if (CDlgLogin* dlg = LoginWindow(false)) {
            dlg->KillLoginTimers();
            dlg->SetStatusText(CString(), 0);
            dlg->EnableLoginControls(0);
            dlg->UpdateData(FALSE);
            dlg->ShowWindow(SW_RESTORE);
            dlg->GiveKeysToTheBoxToFill();
        }
        return;
    }
    const bool miniMode = trade->m_bMiniMode && trade->m_pMiniModeWnd;
    // With neither the frame nor the mini window on screen, or with an exit already chosen,
    // closing goes on without a question.
    if ((IsWindowVisible() || miniMode) && !m_bExitApp) {
        CWnd* owner = miniMode ? trade->m_pMiniModeWnd : this;
        // Without a tray the option counts as off: nothing could bring the frame back.
        if (GetTrayFlag() && m_bTrayAdded) {
            ShowWindow(SW_HIDE);
            if (trade->m_pMiniModeWnd && trade->m_pMiniModeWnd->m_hWnd)
                trade->m_pMiniModeWnd->ShowWindow(SW_HIDE);
            trade->m_bMiniMode = FALSE;
            CState::GetInstance()->m_nMiniWndShown = 0;
            CState::GetInstance()->m_nMainWndShown = 0;
            return;
        }
        if (!ConfirmExit(owner))
            return;
    }
    RemoveTray();
    StopMarketData();
    CState::GetInstance()->SetRunning(false);
    // Saved before the clears that follow, because the page and the bars are read from the live
    // view and frame.
    SaveLatestPage();
    SaveCommandBars(u"CommandBars");
    CData::GetInstance()->Clear();
    if (trade->HasController())
        trade->Shutdown();
    CConfig::GetInstance()->Clear();
    CStockPublic::Clear();
    CGridPublic::GetInstance()->DeleteResources();
    m_bClosing = TRUE;
    // After this PlaceNetTip finds the manager destroyed and does nothing while the base class
    // closes the window.
    CLoginWndManager::DestroyInstance();
    CBarFrameWnd::OnClose();
}

// ---- routing ------------------------------------------------------------------------------------------------

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg) {
    m_wndDrag.FilterMessage(pMsg, DockedPaneCaption());
    if (pMsg->message == WM_MOUSEMOVE)
        if (CMainView* view = GetMainView()) {
            // The casts keep the sign: with the mouse captured, a position left of the window can
            // come as 0xFFFB, which is -5 and not 65531.
            POINT pt{static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam))};
            ::ClientToScreen(pMsg->hwnd, &pt);
            view->OnToolsHover(pt);
        }
    // A region capture of the view ends with a double click (saved), the right button or Escape (dropped).
    if (CMainView* view = GetMainView(); view && view->IsCapturingPicture()) {
        const UINT message = pMsg->message;
        if (message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
            (message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)) {
            // The TRUE that follows stops the message, so the double click or Escape that ends the
            // capture does not also act on the window below it.
            view->EndPictureCapture(message == WM_LBUTTONDBLCLK);
            return TRUE;
        }
    }
    if (pMsg->message == WM_SYSCOMMAND && pMsg->hwnd == m_hWnd) {
        // The system uses the low four bits itself: a double click on the caption sends 0xF032,
        // which has to match SC_MAXIMIZE, 0xF030.
        const UINT cmd = static_cast<UINT>(pMsg->wParam & 0xFFF0);
        // The session's picture pop-up does not outlive the frame coming back from the task bar.
        if (cmd == SC_RESTORE)
            if (auto* controller = dynamic_cast<CBullionTraderDlg*>(TradeModule::GetInstance()->GetController());
                controller && controller->m_pDlgAd && controller->m_pDlgAd->GetSafeHwnd())
                controller->m_pDlgAd->PostMessage(WM_CLOSE);
        // Until the login has shown the frame, these commands are dropped; WM_QUERYOPEN in
        // WindowProc refuses a restore under the same flag.
        if ((cmd == SC_MAXIMIZE || cmd == SC_MINIMIZE || cmd == SC_RESTORE) && !m_bShownAfterLogin)
            return TRUE;
    }
    // The hot keys pass a typed key on to the business window as a copy without a scan code (lParam 1); the key
    // met the accelerators when it was typed, and its copy must not run the command a second time (Ctrl+P's
    // print box would come twice, the second inside the first's loop).
    if (pMsg->message == WM_KEYDOWN && pMsg->lParam == kPassedOnKeyLParam)
        return CFrameWnd::PreTranslateMessage(pMsg);
    return CBarFrameWnd::PreTranslateMessage(pMsg);
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // pHandlerInfo is null when the command is to be run and set when the framework only asks
    // whether a handler exists. OnFrameUpdate and OnFrameCommand are tried only in the first case.
    if (nCode == CN_UPDATE_COMMAND_UI && !pHandlerInfo && OnFrameUpdate(nID, static_cast<CCmdUI*>(pExtra)))
        return TRUE;
    if (nCode == CN_COMMAND && !pHandlerInfo && OnFrameCommand(nID))
        return TRUE;
    if (nCode == CN_COMMAND && nID == kFullScreenCommand) {
        // Naming the frame as target answers the query without running anything; the framework
        // greys out menu items for which no handler is found. The blocks below follow the same
        // pattern.
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            return TRUE;
        }
        OnToggleFullScreen();
        return TRUE;
    }
    if (nCode == CN_COMMAND && ((nID >= kFirstSchemeCommand && nID <= kLastSchemeCommand) ||
                                (nID >= kFirstSkinCommand && nID <= kLastSkinCommand))) {
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            return TRUE;
        }
        // One test is enough since the skin ids lie above the scheme ids: 33213 gives scheme 2,
        // 33447 goes to LoadSkinFile.
        if (nID <= kLastSchemeCommand)
            ApplyColorScheme(static_cast<int>(nID - kFirstSchemeCommand));
        else
            LoadSkinFile(nID);
        return TRUE;
    }
    if (nCode == CN_COMMAND && nID >= kTrayMainWindow && nID <= kTrayExit) {
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            return TRUE;
        }
        OnTrayMenuCommand(nID);
        return TRUE;
    }
    if (nCode == CN_COMMAND && nID == CQDToolBar::kOverflowCommand) {
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            return TRUE;
        }
        m_wndToolBar.ShowOverflowMenu();
        return TRUE;
    }
    if (nCode == CN_COMMAND && nID == kPreviewCloseCommand) {
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            return TRUE;
        }
        if (CMainView* view = GetMainView())
            view->EndPrintPreview();
        return TRUE;
    }
    if (nCode == CN_COMMAND && nID == kExitCommand) {
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            return TRUE;
        }
        OnExit();
        return TRUE;
    }
    if (nCode == CN_COMMAND && IsFormulaManagerCommand(nID)) {
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            return TRUE;
        }
        RunFormulaManager(nID, this);
        // The chart pop-up goes and the active window is made active again, which builds the pop-up and what else
        // hangs off it with the changed formulas.
        IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd();
        // The two COMMON commands drop the pop-up whatever window is active; other manager
        // commands do so only for an active window of type 2.
        if (nID == FORMULA_CMD_ADD_COMMON || nID == FORMULA_CMD_REMOVE_COMMON || (active && active->GetType() == 2)) {
            DropChartPopup();
            if (active)
                IBusinessWnd::SetActiveBusinessWnd(active);
        }
        return TRUE;
    }
    return CBarFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // For WM_ACTIVATE lParam is the window losing activation. It is noted before the base class
    // handles the message and can move the focus.
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE)
        NoteKeysBeforeMenu(reinterpret_cast<HWND>(lParam));
    switch (message) {
    case WM_USER + 1:
        return OnDataNotify(wParam, lParam);
    case WM_FRAME_SPEED_TEST:
        return OnSpeedTestResult(wParam, lParam);
    case WM_FRAME_ACTIVATE:
        return OnActivateRequest(wParam);
    case WM_FRAME_NET_BREAK:
        return OnNetBreakProcess(wParam);
    case WM_FRAME_CLOSE_POPUPS:
        return OnClosePopups(wParam);
    case WM_FRAME_APPLY_CHART_MODE:
        ApplyChartMode();
        return 0;
    case WM_FRAME_TRAY_NOTIFY:
        return OnTrayNotify(wParam, lParam);
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
        if (OnTrayMenuItem(message, lParam))
            return TRUE;
        break;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Only tips asked for by the drawing-tool bar are answered here; others take the normal
        // route through the base class.
        if (hdr && hdr->code == TTN_NEEDTEXTW && m_wndToolDrawLine.m_hWnd &&
            hdr->hwndFrom == m_wndToolDrawLine.m_hWnd) {
            LRESULT result = 0;
            OnDrawToolTipText(static_cast<UINT>(wParam), hdr, &result);
            return result;
        }
        break;
    }
    case WM_QUERYOPEN:
        if (!m_bShownAfterLogin)
            return 0;
        break;
    case WM_SETTINGCHANGE:
        // A minimised frame answers the notice itself, and the base class does not see it.
        if (IsIconic())
            return 1;
        break;
    default:
        break;
    }
    return CBarFrameWnd::WindowProc(message, wParam, lParam);
}
