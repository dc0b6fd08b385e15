#pragma once

// CMainFrame: the one top-level window once a user is logged in. The document template makes it, hidden, with
// the document and the main view at start-up; the login window comes first and the frame is shown when the
// login completes. It receives the program-wide notifications (the stores' WM_USER+1, a second instance's
// activation request, the network-break notice, the pop-up closing request, the speed test's results), runs
// the daily quote reset (timer 206), the speed-test retry (207) and the quote flush (208), owns the re-login
// path (reset the data, hide, show the login window with a message) and every way out of the program, which
// ends in its WM_CLOSE handling.
//
// A SIGTERM arrives as WM_CLOSE with m_bExitApp already set (RequestExitClose): it takes the exit path, never
// asks and never hides to the tray. When the desktop has no tray the tray icon is not added (one log line) and
// the close handling treats the tray option as off: a frame hidden to a tray that does not exist could not come
// back.
//
// Interface thread only.

#include <vector>

#include "platform/CommandBars.h"
#include "platform/String.h"
#include "platform/ToolBar.h"
#include "ui/pane/DragWnd.h"
#include "frame/FloatingToolbar.h"
#include "frame/QDStatusBar.h"
#include "frame/QDToolBar.h"
#include "frame/TitlBar.h"
#include "layout/MainWindows.h"
#include "ui/skin/PngMenu.h"

class CDialog;
class CMainView;
class CDlgLogin;

// Messages of the frame (numbers fixed across the program).
constexpr UINT WM_FRAME_SPEED_TEST = WM_USER + 100; // lParam: 1 quote sources, 0 trade servers
constexpr UINT WM_FRAME_ACTIVATE = WM_USER + 444;   // wParam 100 from a second instance
constexpr WPARAM FRAME_ACTIVATE_SECOND_INSTANCE = 100;
constexpr UINT WM_FRAME_NET_BREAK = WM_USER + 445;    // wParam: the text number to show
constexpr UINT WM_FRAME_CLOSE_POPUPS = WM_USER + 446; // wParam 0 hide the pop-ups, 1 slide the full-screen bar
constexpr UINT WM_FRAME_TRAY_NOTIFY = WM_USER + 7500;
constexpr UINT kFullScreenCommand = 33226;
// The tray menu's commands.
constexpr UINT kTrayMainWindow = 8525;
constexpr UINT kTrayClientCentre = 8526;
constexpr UINT kTrayDeposit = 8527;
constexpr UINT kTrayExit = 8528;
// Timers of the frame.
constexpr UINT FRAME_TIMER_DAILY_RESET = 206;
constexpr UINT FRAME_TIMER_SPEED_RETRY = 207;
constexpr UINT FRAME_TIMER_QUOTE_FLUSH = 208;

class CMainFrame : public CBarFrameWnd, public IMainFrame {
    DECLARE_DYNCREATE(CMainFrame)

public:
    static constexpr int kMinTrackWidth = 1024;
    static constexpr int kMinTrackHeight = 580;
    static constexpr UINT kTrayIconId = 128;
    static constexpr UINT kDailyResetPeriodMs = 60000;
    static constexpr UINT kSpeedRetryPeriodMs = 20000;
    static constexpr UINT kQuoteFlushPeriodMs = 500;
    static constexpr int kTrayTipChars = 127;

    CMainFrame();
    ~CMainFrame() override;

    // The application's main window as the frame (null when there is none or it is another window).
    static CMainFrame* GetMainFrame();
    CMainView* GetMainView() const;

    // ---- IMainFrame ----
    CWnd* GetFrameWnd() override { return this; }
    IMainView* GetView() override;
    void UpdateAccountSwitchText() override;
    CTradeComboboxEx& GetZoneBox() override;

    // ---- messages and timers ----
    LRESULT OnDataNotify(WPARAM nCode, LPARAM lArgument);
    LRESULT OnActivateRequest(WPARAM wParam);
    // This window was activated from hOther: noted when the press that did it was on the menu bar.
    void NoteKeysBeforeMenu(HWND hOther);
    LRESULT OnNetBreakProcess(WPARAM nTextId);
    LRESULT OnClosePopups(WPARAM nMode);
    void ShowReLoginDlg(const CString& strText) override;
    void ResetData() override;
    // Writes what the user set and added since the start (the latest page with its charts and indicators, the
    // command bars, the layouts, column layouts, hot keys and period order) as the exit does; nothing before the
    // main window was entered.
    void SaveUserState();
    void ClosePopupWindows();
    void HidePopupWindows();
    // The main window was entered after a login: the shown-after-login flag is set and the daily quote reset
    // runs again (ResetData stopped it).
    void EnterMainWindow();
    // The daily quote reset's check at one feed-clock time (seconds since 1970, UTC): TRUE when it reset.
    static BOOL IsDailyResetTime(DWORD dwFeedTime);

    // ---- speed tests ----
    void ClearDataSources();
    void StartQuoteSpeedTest(int nOption);
    void StartLoginQuoteSpeedTest(int nOption) override;
    void StartTradeSpeedTest(int nOption) override;
    const std::vector<DataSourceEntry>& GetDataSources() const override { return m_dataSources; }
    void SetQuoteHost(const CString& strHost) override { m_strQuoteHost = strHost; }
    void SetFirstRunDialog(BOOL bOpen) override { m_bFirstRunDialog = bOpen; }
    BOOL IsLoggedIn() const override { return m_bLoggedIn; }
    void PostExitClose() override;
    LRESULT OnSpeedTestResult(WPARAM wParam, LPARAM nKind);

    // ---- colour schemes and skins ----
    // The scheme's colour record, skin entry, colour-manager theme, then every window's look (33211-33220).
    void ApplyColorScheme(int nScheme);
    // One of the skin-file commands 33447-33453: its palette from the program folder's toolkit/styles/.
    void LoadSkinFile(UINT nCommand);
    void RefreshSkin();
    // After login: the user's theme habit as the scheme (1 for any non-zero theme).
    void ApplyUserTheme() override;
    // The tool bar's background for a scheme.
    static COLORREF ToolBarBackColor(int nScheme);
    COLORREF m_clrToolBarBack = 0xB1B1B1;
    UINT m_nSkinCommand = 0; // the skin-file command chosen last (not stored)

    // ---- commands ----
    // The frame's own commands of the menus and bars (bar toggles, calculator, help and web pages, language,
    // refresh); FALSE for a command that is not the frame's.
    BOOL OnFrameCommand(UINT nID);
    // The interface language changed (WM_USER+1 code 23): the language menu's check mark moves to the new language,
    // which becomes the menu language; the bar items' checks follow the bars; the frame is laid out again and the
    // tool bar takes the captions of the new language.
    void OnLanguageChanged();
    // Update handlers of "Edit Column" (32935) and "Close Window" (33210); FALSE for other commands.
    BOOL OnFrameUpdate(UINT nID, CCmdUI* pCmdUI);
    // The calculator the frame starts for a language type (we ship none).
    static CString CalculatorPath(int nLangType);
    // Every dialog the frame's commands open runs modally through here.
    virtual INT_PTR RunModalDialog(CDialog& dlg);
    // After login: the user's chart mode as the main view's chart arrangement, unless it is that already.
    void ApplyChartMode() override;
    // A screen capture was written: the message with its path, then its folder opens.
    virtual void OnScreenCaptured(const CString& strPath);
    // The main view's print preview opened or ended (m_bPrintPreview); the frame's close command (58112) ends it.
    void OnSetPreviewMode(BOOL bPreview);

    // ---- the chart pop-up of the main menu ----
    // Show: unless one is in, the chart-analysis menu of the language is loaded (its second entry disabled) and
    // its first pop-up goes into the main menu under text 4168; for an active time-share or tick chart its
    // indicator entries are filled from that chart's list. Hide: the pop-up leaves the main menu, its menu is
    // destroyed, the view builds its chart menus again next time and the drawing-tool bar hides.
    void ShowChartPopup(bool bShow);
    // The chart-analysis menu of a language type: 178, 441 or 1428 (0 for another value).
    static UINT ChartMenuId(int nLangType);
    // The chart-analysis menu kept while its first pop-up is in the main menu (null otherwise).
    HMENU GetChartMenu() const { return m_menuChart.m_hMenu; }

    // ---- full screen ----
    // Enters full-screen mode (after the hint, unless the user switched it off) or leaves it.
    void OnToggleFullScreen();
    // The hint before full screen: IDOK goes on.
    virtual INT_PTR ShowFullScreenHint();
    // The full-screen bar, made hidden on first use.
    CFloatingToolbar& GetFloatingToolbar();
    // The frame's place before full screen.
    struct SavedPlacement {
        CRect rcWindow;
        BOOL bMaximized = FALSE;
        BOOL bSaved = FALSE;
    } m_savedPlacement;

    // ---- tray ----
    // The icon's mouse messages: 1 for a foreign icon, else 0.
    LRESULT OnTrayNotify(WPARAM nIconId, LPARAM nMouseMessage);
    // Brings back the frame, the mini window or (before the first login) the login window.
    void RestoreFromTray();
    // The tray menu for the account's environment, rebuilt when the demo flag changed: main window and exit for
    // a demo account, also client centre and deposit for a real one.
    CPngMenu* BuildTrayMenu();
    void OnTrayMenuCommand(UINT nID);
    CPngMenu m_trayMenu;
    CMenu m_menuChart;

    // ---- closing ----
    // The exit command (57665): m_bExitApp, then the close handling.
    void OnExit();
    // SIGTERM's way in: the exit path without a question, from the interface thread.
    void RequestExitClose();
    void OnClose() override;

    // ---- creation ----
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    // The menu bar from menu 129, showing the main view's menu when it has one: 0, or -1 without a bar.
    int CreateMenuBar();
    // The main view handed over a new main menu: the menu bar shows it.
    void SetMainMenu(HMENU hMenu);
    CQDStatusBar& GetStatusBar() { return m_wndStatusBar; }
    CTitlBar& GetTitleBar() { return m_wndTitleBar; }
    CQDToolBar& GetToolBar() { return m_wndToolBar; }
    // The bars, then the caption bar's logo, menu bar and top bar.
    void RecalcLayout(BOOL bNotify = TRUE) override;
    void InitTray();
    // The floating drawing-tool bar, made once per process (the first frame has it).
    void CreateToolDrawLine();
    static BOOL IsToolDrawLineMade();
    HWND GetToolDrawLineWnd() const override { return m_wndToolDrawLine.GetSafeHwnd(); }
    CToolBar& GetToolDrawLine() { return m_wndToolDrawLine; }
    // TTN_NEEDTEXTW of the drawing-tool bar: the tool's text for the commands that have one. TRUE.
    BOOL OnDrawToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    void AdjustFramePosition(bool bFullScreen);
    BOOL IsTrayAdded() const { return m_bTrayAdded; }
    // Timer 206 runs (from creation until ResetData, and again from EnterMainWindow).
    BOOL IsDailyResetRunning() const { return m_bDailyResetRunning; }

    // ---- the floating pane and the connection tip ----
    // The connection tip at the frame's bottom right (nothing once the login windows are gone, or for a frame of
    // 180 px width or less or under 109 px height).
    void PlaceNetTip();
    // The tip's place for a frame rectangle: FALSE (stays where it is) for a frame of 180 px width or less or
    // under 109 px height, else 180 x 108 px at the bottom right.
    static BOOL NetTipRect(const CRect& rcFrame, CRect& rcTip);
    CDragWnd& GetDragWnd() { return m_wndDrag; }
    // The docked trade-list pane's caption bar, whose press drags the pane (null without the trading module's pane).
    static CWnd* DockedPaneCaption();
    // The hot keys' targets of the main window: this frame, the active business window and its type, and the
    // floating frames that pass keys on (the drawing-tool bar's). Cleared again when this frame goes.
    void InstallHotKeyTargets();

    // ---- state (declaration order of the frame's record) ----
    CQDStatusBar m_wndStatusBar;
    CTitlBar m_wndTitleBar;
    CQDToolBar m_wndToolBar;
    CToolBar m_wndToolDrawLine;
    CDragWnd m_wndDrag; // the floating pane window with its aim band and shadow
    CFloatingToolbar m_wndFloatingBar;
    BOOL m_bExitApp = FALSE;
    BOOL m_bFullScreen = FALSE;
    int m_nColorScheme = 0;
    int m_nMenuLanguage = 0;
    DWORD m_dwLastDataTick = 0;
    std::vector<DataSourceEntry> m_dataSources;
    int m_nSpeedTestResults = 0;
    BYTE m_bRetryFlag = 0;
    CString m_strQuoteHost;
    CString m_strSecondHost;
    int m_nSpeedTestOption = 0;
    BOOL m_bClosing = FALSE;
    BOOL m_bShownAfterLogin = TRUE;
    BOOL m_bPrintPreview = FALSE;
    BOOL m_bFirstRunDialog = FALSE;
    // The window of ours that had the keys when a press on the menu bar activated this one (null otherwise): a
    // dialog chosen from that menu gives the keys back to it.
    HWND m_hKeysBeforeMenu = nullptr;
    // The main window was entered once (the application's flag, kept with the frame); never cleared.
    BOOL m_bMainEntered = FALSE;
    // A trade login succeeded in this run (the session controller sets it); the disclaimer is then not shown.
    BOOL m_bLoggedIn = FALSE;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI) override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnMove(int x, int y) override;
    // The frame's visibility goes to CState; a frame being hidden hides the drawing-tool palettes of its charts.
    void OnShowWindow(BOOL bShow, UINT nStatus) override;
    void OnDestroy() override;

    // Asks whether to quit (CExitMarket): TRUE for OK.
    virtual BOOL ConfirmExit(CWnd* pOwner);
    void SetDailyResetTimer(bool bRun);

    BOOL m_bTrayAdded = FALSE; // the desktop shows the tray icon
    BOOL m_bDailyResetRunning = FALSE;

private:
    // The latest page (its charts and indicators) as the exit keeps it.
    void SaveLatestPage() override;
    // The drawing-tool bar's floating frame and the keyboard wizard take the titles of the language now set.
    void RetitleToolWindows();
    void StopMarketData();
    // The chart pop-up leaves the main menu and its menu is destroyed; the view builds its chart menus again.
    void DropChartPopup();
    void SweepPopups(bool bSkipTradeDialogs);
    CMenu* ViewSubMenu() const;
    void ToggleBar(CControlBar& bar, int nMenuPosition);
    // WM_MEASUREITEM / WM_DRAWITEM of the tray menu's items (36 x 120 px); FALSE for other items.
    BOOL OnTrayMenuItem(UINT message, LPARAM lParam);
    void RemoveTray();
};
