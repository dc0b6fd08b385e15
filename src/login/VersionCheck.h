#pragma once

// The login window's background work once per start: the version check (the newest client version from the message
// service; a newer one is offered, or forced, through the updater) and the start report to the log service. The
// login window owns a CVersionCheck and calls it from its handlers:
//   - OnInitDialog: Start(own window) and SetTimer(TIMER_START_REPORT, 10 ms);
//   - WM_DOWNLOAD_COMPLETE (WM_USER+200): return OnUpdateCheck(this, lParam);
//   - timer TIMER_VERSION_RETRY: KillTimer it, then Start(own window) again;
//   - timer TIMER_START_REPORT: KillTimer it, then PostStartReport().
//
// No updater ships with this system: an accepted or forced update starts "Update" of the program folder when it
// exists (separate arguments, no shell) and ends the program; otherwise the offer's address is logged and the login
// goes on.

#include <string>
#include <vector>

#include "platform/String.h"
#include "platform/Types.h"
#include "web/WebPageDlg.h"

class CWnd;

constexpr UINT TIMER_VERSION_RETRY = 7795;
constexpr UINT kVersionRetryMs = 10000;
constexpr UINT TIMER_START_REPORT = 1000;
constexpr UINT kStartReportDelayMs = 10;

// ((A << 16) | B) x 100 + C of a version text "A.B.C", through ComposeVersion; 0 without a point.
std::int64_t VersionNumberOf(const CString& version);

// The start report's body: the members in their order, " : " around the colons from "source" on.
std::string BuildStartReportBody();

class CVersionCheck {
public:
    // Asks the message service on the web-page object's download worker; the reply arrives as WM_DOWNLOAD_COMPLETE.
    void Start(HWND hWnd);
    // The reply handler: reads the reply, and offers or forces the update. Returns 0.
    LRESULT OnUpdateCheck(CWnd* pLoginWnd, LPARAM lParam);
    // Posts the start report (on the calling thread) and logs its result.
    void PostStartReport();

    // What the check does at its edges, replaceable by tests: the question (a message box) and the end of the
    // program.
    int (*m_pfnAsk)(const CString& text, const CString& caption, UINT flags) = nullptr; // null: the skinned box
    void (*m_pfnExit)(int code) = nullptr;                                              // null: _exit
    // The updater's path and arguments of the last start (for the log and tests).
    CString m_strUpdater;
    std::vector<CString> m_updaterArgs;
    BOOL m_bRetried = FALSE; // one retry per run

private:
    CWebPageDlg m_webPage;
};
