#pragma once

// CTesseraApp: the application object. InitInstance runs the start-up sequence (console options, single instance,
// URL scheme, start with the session, speed-test interface, configuration, the day's log, crash reporter, the
// shared singletons, default indicator lists, the document template that makes the hidden main frame and view);
// ExitInstance deletes the singletons in their order and ends the process with status 0, so no destructor of a static
// object runs after it.

#include <memory>

#include "platform/Gdi.h"
#include "platform/String.h"
#include "layout/MainWindows.h"
#include "platform/WinApp.h"

class CAboutDlg;
class CDlgMessage;
class CEdit;

// Window class of the main frame; a second instance looks for it.
extern CString g_strMainWndClass;
constexpr const char16_t* DEFAULT_MAIN_WND_CLASS = u"B11A6AC2-8CCD-49ad-A021-CD18669B7685";
// The GDI+ token.
extern ULONG_PTR g_gdiplusToken;

class CTesseraApp : public CWinApp, public IMainApp {
public:
    CTesseraApp();

    BOOL InitInstance() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Does not return: the process ends with exit code 0.
    int ExitInstance() override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // After a login: shows the main frame (or the mini mode) with its start-up page. FALSE without a main window or
    // while the trade side is not logged in (the re-login dialog is then shown).
    BOOL EnterMainWindow() override;
    void SetLoginDone() override { m_bLoginDone = 1; }

    void OnAppAbout();
    void OnFilePrintSetup();

    // The application object (null before it is built).
    static CTesseraApp* GetApp();
    // The console options ("--d", "--v", "--help"), before the platform starts so that they answer without a
    // display: an option that is handled ends the process through ExitInstance.
    void HandleConsoleOptions(int argc, char** argv);
    // Blocks SIGTERM for the process and starts the thread that turns it into WM_CLOSE to the main window. Call
    // before any other thread starts.
    static void WatchTermination();

    int m_bMainEntered = 0;
    int m_bLoginDone = 0;
    CString m_strAppDir;
    int m_bInit = 0;

private:
    // The hidden windows of the library warm-up; destroyed with the holder.
    struct WarmUpWindows {
        WarmUpWindows() = default;
        WarmUpWindows& operator=(WarmUpWindows&&) = default;
        ~WarmUpWindows();
        std::unique_ptr<CEdit> edit;
        std::unique_ptr<CDlgMessage> message;
        std::unique_ptr<CAboutDlg> about;
    };
    void LogOsVersion();
    void InstallCrashReporter();
    void PumpLibraryWarmUp(WarmUpWindows& windows);
};

// Appends the 13 default indicator names to the time-share list, then to the tick list.
void AppendDefaultIndicators();

// The crash reporter's gate over config/qdsvr.ini [dumpMinOSVer] (main, minor, usedmp) and the system version.
bool UseCrashReporter(unsigned osMajor, unsigned osMinor);
