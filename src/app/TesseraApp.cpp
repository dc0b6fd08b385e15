#include "app/TesseraApp.h"

#include <pthread.h>
#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/AboutDlg.h"
#include "app/AppMessages.h"
#include "app/ConsoleOptions.h"
#include "app/CoreHooksSetup.h"
#include "app/DataCheckMessages.h"
#include "app/FormulaServices.h"
#include "app/StockDoc.h"
#include "charts/intraday/OfferedIndicators.h"
#include "core/AppDir.h"
#include "core/AutoStart.h"
#include "core/BehaviorStats.h"
#include "core/ClientConfig.h"
#include "core/ColorManager.h"
#include "core/Config.h"
#include "core/HotKey.h"
#include "core/LangPublic.h"
#include "core/LogWriter.h"
#include "core/UrlScheme.h"
#include "core/WebProtocolCommandLineInfo.h"
#include "crashreport/CrashReport.h"
#include "formula/FormularContent.h"
#include "frame/MainFrame.h"
#include "frame/MainView.h"
#include "localdb/RudevaVidov.h"
#include "login/DlgLogin.h"
#include "login/Logic.h"
#include "login/LoginWndManager.h"
#include "login/SpeedTestInterface.h"
#include "marketdata/Data.h"
#include "marketdata/DeepReportData.h"
#include "marketdata/KDataDecode.h"
#include "marketdata/State.h"
#include "marketdata/StockPublic.h"
#include "platform/Controls.h"
#include "platform/Desktop.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/GdiPlus.h"
#include "platform/HtmlView.h"
#include "platform/PlatformLog.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "platform/SystemTime.h"
#include "platform/wnd/SingleInstance.h"
#include "prefs/DLGKeyAngel.h"
#include "quotes/QuoteMessages.h"
#include "speedtest/TestServerPerformance.h"
#include "trade/panes/DlgMiniMode.h"
#include "trading/TradeModule.h"
#include "ui/grid/GridPublic.h"
#include "ui/pane/BusinessWnd.h"
#include "ui/skin/BaseSkinDialog.h"
#include "ui/skin/DlgMessage.h"
#include "web/WebText.h"

CString g_strMainWndClass = DEFAULT_MAIN_WND_CLASS;
ULONG_PTR g_gdiplusToken = 0;

namespace {

constexpr std::size_t kMaxCommandLineBytes = 127;
constexpr DWORD kModulePathChars = 520;
// How long the end of the program waits for the quit usage event to leave.
constexpr DWORD kQuitReportWaitMs = 2000;
constexpr int kClientConfigWndClass = 4;
constexpr const char16_t* kIndicatorNames[] = {u"VOL",  u"MACD", u"KD",  u"KDJ", u"OBV",   u"RSI", u"W&R",
                                               u"LW&R", u"PSY",  u"ASI", u"ROC", u"B3612", u"BIAS"};

// Crash reporter: where reports are meant to go, and their texts.
constexpr const char* kCrashReportAddress = "crash-reports@localhost";
constexpr const char* kCrashReportSubject = "error report";
constexpr const char16_t* kCrashReportTitle = u"错误报告";
constexpr const char* kCrashReportProduct = "ZEP4";
// The limit when [dumpMinOSVer] main is 0: version 6.1.
constexpr unsigned kDefaultDumpMain = 6;
constexpr unsigned kDefaultDumpMinor = 1;
// The version the platform answers to version gates.
constexpr unsigned kGateOsMajor = 10;
constexpr unsigned kGateOsMinor = 0;

// The library warm-up pump.
constexpr DWORD kWarmUpMillis = 500;
constexpr int kWarmUpMaxMessages = 5;
constexpr UINT kWarmUpEditId = 1000;

constexpr UINT kPrintErrorText = 4753;
constexpr int kQuoteListType = 1; // business window kind of the quote list

// SIGTERM becomes the exit command to the main window; before the window exists the request waits for it.
constexpr UINT kExitCommand = 57665;
constexpr UINT kDocTemplateResource = 129;
std::mutex g_closeLock; // guards the two below
HWND g_hCloseTarget = nullptr;
bool g_bClosePending = false;

// SIGTERM takes the exit command's way: the frame sets its exit flag first, so nothing asks and nothing hides to
// the tray.
bool PostExitCommand(HWND hWnd) {
    return ::PostMessage(hWnd, WM_COMMAND, kExitCommand, 0) != FALSE;
}

void RequestClose() {
    std::lock_guard<std::mutex> lock(g_closeLock);
    if (g_hCloseTarget && PostExitCommand(g_hCloseTarget))
        return;
    g_bClosePending = true;
}

void SetCloseTarget(HWND hWnd) {
    std::lock_guard<std::mutex> lock(g_closeLock);
    g_hCloseTarget = hWnd;
    if (hWnd && g_bClosePending) {
        g_bClosePending = false;
        PostExitCommand(hWnd);
    }
}

void PlatformLogToWriteLog(int level, const char* line) {
    WriteLog(level, u"%s", CString(line));
}

// The command line after the program name, as one ANSI text of at most 127 bytes.
std::string AnsiCommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    std::string ansi = CStringToAnsi(Utf8ToCString(line));
    if (ansi.size() > kMaxCommandLineBytes)
        ansi.resize(kMaxCommandLineBytes);
    return ansi;
}

// Major and minor number of the running kernel ("6.1.0-18-amd64" gives 6 and 1); 0 and 0 when unknown.
void KernelVersion(unsigned& major, unsigned& minor) {
    major = minor = 0;
    utsname u{};
    if (uname(&u) != 0)
        return;
    std::sscanf(u.release, "%u.%u", &major, &minor);
}

} // namespace

CTesseraApp::CTesseraApp() {
    InstallCoreHooks();
    const CString name = CClientConfig::GetInstance()->GetText(kClientConfigWndClass);
    g_strMainWndClass = name.IsEmpty() ? CString(DEFAULT_MAIN_WND_CLASS) : name;
}

CTesseraApp* CTesseraApp::GetApp() {
    return dynamic_cast<CTesseraApp*>(AfxGetApp());
}

void CTesseraApp::WatchTermination() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        for (;;) {
            int sig = 0;
            if (sigwait(&set, &sig) == 0 && sig == SIGTERM)
                RequestClose();
        }
    }).detach(); // ends with the process
}

void AppendDefaultIndicators() {
    for (const char16_t* name : kIndicatorNames)
        g_lstFenShiIndicators.emplace_back(name);
    for (const char16_t* name : kIndicatorNames)
        g_lstTickIndicators.emplace_back(name);
}

bool UseCrashReporter(unsigned osMajor, unsigned osMinor) {
    const CString file = GetAppDir() + u"config/qdsvr.ini";
    unsigned limitMain = GetPrivateProfileInt(u"dumpMinOSVer", u"main", 0, file);
    unsigned limitMinor = GetPrivateProfileInt(u"dumpMinOSVer", u"minor", 0, file);
    const unsigned useDump = GetPrivateProfileInt(u"dumpMinOSVer", u"usedmp", 1, file);
    if (limitMain == 0) {
        limitMain = kDefaultDumpMain;
        limitMinor = kDefaultDumpMinor;
    }
    return useDump != 0 && (osMajor < limitMain || (osMajor == limitMain && osMinor <= limitMinor));
}

void CTesseraApp::LogOsVersion() {
    unsigned major = 0, minor = 0;
    KernelVersion(major, minor);
    WriteLog(1, u"os ver:%d.%d", static_cast<int>(major), static_cast<int>(minor));
}

void CTesseraApp::InstallCrashReporter() {
    if (!UseCrashReporter(kGateOsMajor, kGateOsMinor)) {
        WriteLog(1, u"NOT use dump");
        return;
    }
    WriteLog(1, u"use dump");
    Install(0, kCrashReportAddress, kCrashReportSubject);
    SetReportOptions(CRASH_OPTION_TITLE, CStringToAnsi(kCrashReportTitle).c_str());
    SetReportOptions(CRASH_OPTION_BACKTRACE, 1);
    SetReportOptions(CRASH_OPTION_PRODUCT, kCrashReportProduct);
}

// Creates the message box, an edit inside it and the About dialog, hidden, and dispatches the messages their
// creation queued (at most five, for at most half a second), so that those window classes and what they load exist
// before the main window. The pump ends as soon as the queue is empty: here nothing loads late, and waiting out the
// half second would only hold back the login window. The windows stay until start-up has passed the login window.
void CTesseraApp::PumpLibraryWarmUp(WarmUpWindows& w) {
    w.edit = std::make_unique<CEdit>();
    w.message = std::make_unique<CDlgMessage>();
    w.about = std::make_unique<CAboutDlg>();
    CEdit* edit = w.edit.get();
    CDlgMessage* message = w.message.get();
    CAboutDlg* about = w.about.get();
    if (message->Create(CDlgMessage::IDD, nullptr)) {
        edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_WANTRETURN | ES_MULTILINE,
                     CRect(0, 0, 10, 10), message, kWarmUpEditId);
        edit->SetFocus();
    }
    about->Create(CAboutDlg::IDD, nullptr);
    const DWORD start = GetTickCount();
    const DWORD deadline = start + kWarmUpMillis;
    if (deadline >= start) { // no pump when the tick count would wrap
        int dispatched = 0;
        MSG msg;
        while (GetTickCount() <= deadline) {
            if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                break;
            WriteLog(1, u"dealy dll:msg=0x%x...", msg.message);
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            if (++dispatched == kWarmUpMaxMessages) {
                WriteLog(1, u"initinstance 9 i=%d...", dispatched);
                break;
            }
        }
    }
}

CTesseraApp::WarmUpWindows::~WarmUpWindows() {
    if (edit && edit->m_hWnd)
        edit->DestroyWindow();
    if (message && message->m_hWnd)
        message->DestroyWindow();
    if (about && about->m_hWnd)
        about->DestroyWindow();
}

void CTesseraApp::HandleConsoleOptions(int argc, char** argv) {
    const std::string commandLine = AnsiCommandLine(argc, argv);
    const char* entries[2] = {"", commandLine.c_str()};
    if (ParseConsoleOptions(argc, entries) == 1)
        ExitInstance();
}

BOOL CTesseraApp::InitInstance() {
    // Platform set-up: images by number come from the program's resources.
    RegisterResourceImages();
    Gdiplus::GdiplusStartupInput gdiplusInput;
    Gdiplus::GdiplusStartup(&g_gdiplusToken, &gdiplusInput, nullptr);
    CWinApp::InitInstance();

    // Paths.
    char16_t modulePath[kModulePathChars] = {};
    GetModuleFileNameW(nullptr, modulePath, kModulePathChars);
    const CString fullPath(modulePath);
    const int slash = fullPath.ReverseFind(u'/');
    m_strAppDir = slash < 0 ? CString() : fullPath.Left(slash + 1);
    // The web windows' one browser profile (cookies, storage), started only when a web window is first shown.
    SetBrowserProfileFolder(m_strAppDir + u"UserData/browser");
    RegisterBrowserProblemTexts();

    // One instance per user: the instance lock decides, whatever the running instance is doing. When its main
    // window exists it is asked to come to the front.
    AfxAllowRemoteMessage(WM_APP_ACTIVATE_INSTANCE, APP_ACTIVATE_FROM_SECOND_INSTANCE);
    if (!AfxClaimSingleInstance(g_strMainWndClass.GetString())) {
        if (HWND running = ::FindWindow(g_strMainWndClass.GetString(), nullptr))
            ::PostMessage(running, WM_APP_ACTIVATE_INSTANCE, APP_ACTIVATE_FROM_SECOND_INSTANCE, 0);
        return FALSE;
    }

    // URL scheme, start with the session, speed-test interface.
    const int registered = RegisterUrlScheme(fullPath.GetString());
    if (registered != 1 && registered != 2)
        OutputDebugString(u"注册webProtocol失败!\r\n");
    EnableAutoStart();
    g_pTestServerPerformance = GetTestServerPerformanceInterface();
    if (g_pTestServerPerformance)
        g_pTestServerPerformance->Init();

    // Configuration.
    CConfig* config = CConfig::GetInstance();
    config->LoadTradeServers();
    config->LoadUserIniInfo();
    config->LoadTradingSessions();
    config->LoadDefaultLayouts();
    config->LoadDefaultFonts();

    // The day's log, level 1 until the login click; the libraries' and the platform's lines go to it.
    SYSTEMTIME st;
    GetLocalTime(&st);
    CString logName;
    logName.Format(u"%d-%d-%d.txt", st.wYear, st.wMonth, st.wDay);
    SetLogFileName(logName);
    g_nLogLevel = 1;
    WriteLog(1, u"It is starting...");
    SetPlatformLogSink(&PlatformLogToWriteLog); // the platform's lines that waited for the log follow

    // Operating system and crash reporter.
    LogOsVersion();
    InstallCrashReporter();

    // Shared drawing resources, language, column catalogue.
    CGridPublic::GetInstance()->LoadResources();
    CLangPublic* lang = CLangPublic::GetInstance();
    lang->Init();
    if (config->m_nNameMode == 0 || config->m_nNameMode == 1)
        config->m_nNameMode = lang->m_nLangType == LANG_TRADITIONAL_CHINESE ? 1 : 0;
    CData::GetInstance()->m_dict.SelectNameLanguage(config->m_nNameMode);
    InstallFormulaServices();
    InstallDataCheckMessages();
    SetFormulaPeriodKeys(CConfig::GetChartPeriodKeys());
    CStockPublic::GetInstance()->Init();

    // History-bar cache: stale cached bars go before the libraries start.
    {
        KDataDecode cache;
        cache.SetDirectory(GetAppDir() + u"KData");
        cache.ClearOldFiles();
    }

    // Connection state; from here on the feed callbacks take their data.
    CState::GetInstance()->SetRunning(true);
    WriteLog(1, u"6...");

    // Colour themes.
    CColorManager::GetInstance();
    WriteLog(1, u"7...");

    // Default indicator lists.
    AppendDefaultIndicators();

    // Component objects and control containers.
    if (!AfxOleInit()) {
        WriteLog(1, u"7.2...");
        ShowOleInitFailedMessage();
        return FALSE;
    }
    AfxEnableControlContainer();
    SetRegistryKey(u"Local AppWizard-Generated Applications");
    LoadStdProfileSettings(4);

    // The document template: the document, the main frame and the main view.
    auto* pTemplate = new CSingleDocTemplate(kDocTemplateResource, RUNTIME_CLASS(CStockDoc), RUNTIME_CLASS(CMainFrame),
                                             RUNTIME_CLASS(CMainView));
    WriteLog(1, u"7.5...");
    AddDocTemplate(pTemplate);

    // Library warm-up.
    WarmUpWindows warmUp;
    PumpLibraryWarmUp(warmUp);
    WriteLog(1, u"after delay load library...");

    // The command line makes the document, the frame and the view, hidden.
    m_nCmdShow = SW_HIDE;
    CWebProtocolCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    WriteLog(1, u"7.7...");
    BOOL created = FALSE;
    if (cmdInfo.bRgsLogin) {
        WriteLog(1, u"7.8...");
        created = ProcessShellCommand(cmdInfo);
    } else {
        WriteLog(1, u"7.9...");
        CCommandLineInfo plainInfo;
        ParseCommandLine(plainInfo);
        WriteLog(1, u"7.91...");
        created = ProcessShellCommand(plainInfo);
    }
    if (!created || !m_pMainWnd)
        return FALSE;
    m_pMainWnd->ShowWindow(SW_HIDE);
    SetCloseTarget(m_pMainWnd->m_hWnd);
    WriteLog(1, u"8...");

    // The login window, idle and shown; then the warm-up windows go.
    CDlgLogin* login = nullptr;
    if (CLoginWndManager* holder = CLoginWndManager::GetInstance())
        login = holder->GetLoginDlg();
    if (login) {
        WriteLog(1, u"initinstance 10...");
        login->PrepareForShow();
        login->ShowWindow(SW_SHOW);
        WriteLog(1, u"initinstance 11...");
    } else {
        WriteLog(1, u"initinstance 10 fail...");
    }
    warmUp = WarmUpWindows();
    if (cmdInfo.bRgsLogin && login)
        login->ApplyUrlSchemeLogin(cmdInfo.m_strLang, cmdInfo.m_strAccountType, cmdInfo.m_strLoginName,
                                   cmdInfo.m_strPwd);

    // Done.
    WriteLog(1, u"initinstance 16...");
    m_bInit = 1;
    WriteLog(1, u"initinstance 16.1..");
    return TRUE;
}

BOOL CTesseraApp::PreTranslateMessage(MSG* pMsg) {
    if (PreTranslateHotKey(pMsg))
        return TRUE;
    return CWinApp::PreTranslateMessage(pMsg);
}

int CTesseraApp::ExitInstance() {
    // A login, bind or download request still running uses the objects deleted below.
    logic::GetInstance()->WaitForRequests();
    if (m_bInit == 1) {
        // The process ends below without joining anything: the quit event gets a short time to leave.
        CBehaviorStats* pStats = CBehaviorStats::GetInstance();
        pStats->Report(STATS_CATEGORY_MAIN, STATS_ACTION_QUIT, std::string(), std::string());
        if (!pStats->WaitForReports(kQuitReportWaitMs))
            WriteLog(1, u"CBehaviorStats: the quit event was not sent within %d ms",
                     static_cast<int>(kQuitReportWaitMs));
    }
    CDLGKeyAngel::DestroyHost();
    CData::DeleteInstance();
    CConfig::DeleteInstance();
    CClientConfig::DeleteInstance();
    CState::DeleteInstance();
    CLangPublic::GetInstance()->Clear();
    CRudevaVidov::ReleaseInstance();
    FreeSkinGdiObjects();
    Gdiplus::GdiplusShutdown(g_gdiplusToken);
    if (g_pTestServerPerformance) {
        g_pTestServerPerformance->Uninit();
        ReleaseTestServerPerformanceInterface(g_pTestServerPerformance);
        g_pTestServerPerformance = nullptr;
    }
    std::fflush(nullptr);
    _exit(0);
}

BOOL CTesseraApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (nCode == CN_COMMAND && (nID == ID_APP_ABOUT || nID == ID_FILE_PRINT_SETUP)) {
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            return TRUE;
        }
        if (nID == ID_APP_ABOUT)
            OnAppAbout();
        else
            OnFilePrintSetup();
        return TRUE;
    }
    return CWinApp::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CTesseraApp::EnterMainWindow() {
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    if (!frame)
        return FALSE;
    const int market = CState::GetInstance()->m_nMarketState;
    if (market != NET_STATE_CONNECTED && market != NET_STATE_RECONNECTED) {
        frame->ShowReLoginDlg(CString());
        return FALSE;
    }
    CConfig::GetInstance()->m_bMainWindowEntered = 1;
    frame->EnterMainWindow();
    TradeModule* trade = TradeModule::GetInstance();
    if (trade->HasController())
        trade->GetController()->SendMessage(WM_USER + 799, 0, 0);
    if (!trade->m_bMiniMode) {
        frame->ShowWindow(SW_SHOW);
        frame->ShowWindow(SW_SHOWMAXIMIZED);
    } else if (trade->m_pMiniModeWnd && trade->m_pMiniModeWnd->m_hWnd) {
        CDlgMiniMode::ShowMiniMode(TRUE);
    }
    m_bMainEntered = 1;
    CMainView* view = frame->GetMainView();
    if (view)
        view->LoadStartupPage();
    // A quote list that is the active pane loads its page at once.
    if (IBusinessWnd* active = IBusinessWnd::GetActiveBusinessWnd(); active && active->GetType() == kQuoteListType)
        active->PostMessage(WM_REPORT_SHOW_PAGE, 0, 0);
    frame->UpdateWindow();
    if (view)
        view->RefreshFrameLayout();
    frame->SetActiveWindow();
    CDeepReportData::GetInstance()->NotifyWnds(36, 0);
    CData::GetInstance()->m_market.NotifyWnds(29, 0);
    CDLGKeyAngel::CreateHost();
    return TRUE;
}

void CTesseraApp::OnAppAbout() {
    CAboutDlg about;
    about.DoModal();
}

void CTesseraApp::OnFilePrintSetup() {
    CString printer;
    if (!GetDefaultPrinterName(printer)) {
        ShowMessageBox(LoadResText(kPrintErrorText));
        return;
    }
    // The full-screen bar slides out of the dialog's way.
    if (CMainFrame* frame = CMainFrame::GetMainFrame(); frame && frame->m_wndFloatingBar.GetSafeHwnd())
        frame->m_wndFloatingBar.StartSlide(false);
    DoPrintSetupDialog(m_pMainWnd);
}
