#pragma once

// The main frame, the main view and the application as the subsystems' windows reach them, without their classes:
// CMainFrame, CMainView and CTesseraApp implement IMainFrame, IMainView and IMainApp. The frame is the application's
// main window, the main view the frame's view or a business window's parent. Interface thread only.

#include <vector>

#include "platform/Messages.h"
#include "platform/String.h"
#include "platform/Types.h"

class CBusinessWndTree;
class CMenu;
class CTradeComboboxEx;
class CWnd;

class IMainView {
public:
    static constexpr int kMaxPages = 100;
    // The chart menus' page entries: page i of the list is command kFirstPageMenuCommand + i, a range no menu or
    // command table uses, because the chart hosts read 40012-40023 and 41000-50000 as their own.
    static constexpr UINT kFirstPageMenuCommand = 54000;
    static constexpr UINT kLastPageMenuCommand = kFirstPageMenuCommand + kMaxPages - 1;

    virtual CWnd* GetViewWnd() = 0;
    virtual CBusinessWndTree& GetTree() = 0;
    // Makes the entry at nPos of pMenu (appended when missing) a pop-up titled text 4045 listing the saved pages
    // in list order. The chart menus hand over their indicator name list; it does not filter pages.
    virtual void BuildPageMenu(CMenu* pMenu, int nPos, const std::vector<CString>* pNames) const = 0;
    // The main menu's chart pop-up goes, to be built again when a chart host is next active (the formulas it
    // lists changed).
    virtual void ResetChartPopup() = 0;
    // The chart tool strip's window, which takes the chart hosts' line commands; null without one.
    virtual HWND GetToolStripWnd() const = 0;
    // The product nCodeId in the view's windows (bKeepList: the quote list keeps its page). kShowListPick: the
    // quote list's own pick (a new dictionary's first row, its remembered row), which a linked chart whose product
    // the trader chose since the view last gave it one does not take.
    static constexpr int kShowListPick = 2;
    virtual void ShowSymbol(int nCodeId, int bKeepList) = 0;
    // The windows that show products' names take the current name mode.
    virtual void RefreshSymbolViews() = 0;
    virtual BOOL LoadLangMainMenu() = 0;
    virtual void RefreshFrameLayout() = 0;
    // After login: the user's page list from the local database, the latest page under its localised name and
    // the main menu again.
    virtual void LoadPageList() = 0;
    virtual void LocalizeLatestPageName() = 0;
    virtual void ReloadMainMenu() = 0;

protected:
    ~IMainView() = default;
};

// A chart host's menu changed the habits' chart mode: the main frame applies it when this arrives, after the
// host's handler returned, since applying it destroys chart hosts.
constexpr UINT WM_FRAME_APPLY_CHART_MODE = WM_USER + 447;

// One quote source of the data-source list.
struct DataSourceEntry {
    int nKind = 1; // always 1: a quote source
    CString strHost;
    int nPort = 0;
};

class IMainFrame {
public:
    // The application's main window when it is the main frame; null otherwise.
    static IMainFrame* Get();

    virtual CWnd* GetFrameWnd() = 0;
    // The main view; null before the frame made it.
    virtual IMainView* GetView() = 0;
    virtual void ApplyUserTheme() = 0;
    virtual void ApplyChartMode() = 0;
    virtual void ShowReLoginDlg(const CString& strText) = 0;
    // The title bar's account-switch text again, when the bar has its window.
    virtual void UpdateAccountSwitchText() = 0;
    // The status bar's time-zone box.
    virtual CTradeComboboxEx& GetZoneBox() = 0;
    // The drawing-tool bar's window (null in a frame without it): the chart tools press and release its buttons
    // through it (TB_PRESSBUTTON).
    virtual HWND GetToolDrawLineWnd() const = 0;

    // ---- the login's calls ----
    // Clears the session and data state (a failed login, a re-login, an account switch).
    virtual void ResetData() = 0;
    // The login's quote speed test, not a retry: its results start the feeds through the login window.
    virtual void StartLoginQuoteSpeedTest(int nOption) = 0;
    virtual void StartTradeSpeedTest(int nOption) = 0;
    // The quote sources of the last quote speed test.
    virtual const std::vector<DataSourceEntry>& GetDataSources() const = 0;
    // The quote server the feeds were started with.
    virtual void SetQuoteHost(const CString& strHost) = 0;
    // Set while the first-run choice of the default modes is open.
    virtual void SetFirstRunDialog(BOOL bOpen) = 0;
    // A trade login succeeded in this run.
    virtual BOOL IsLoggedIn() const = 0;
    // The program ends through the frame's close handling, as an exit, once the caller returned (posted).
    virtual void PostExitClose() = 0;
    // The page shown, as the exit keeps it, written now: a window's OK that changed a chart is on disk at once.
    virtual void SaveLatestPage() = 0;

protected:
    ~IMainFrame() = default;
};

// The application as the login windows reach it; CTesseraApp implements it.
class IMainApp {
public:
    // The application object when it is the program's; null otherwise.
    static IMainApp* Get();
    // After a login: shows the main frame (or the mini mode) with its start-up page. FALSE without a main window or
    // while the trade side is not logged in (the re-login dialog is then shown).
    virtual BOOL EnterMainWindow() = 0;
    // The login finished loading the user's data.
    virtual void SetLoginDone() = 0;

protected:
    ~IMainApp() = default;
};

// The session controller ended the session: the login window comes back with the text.
void PromptReLogin(const CString& strText);
