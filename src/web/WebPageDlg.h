#pragma once

// CWebPageDlg: the latest-notice dialog of the message service. This holds what the login window uses of it: the
// version query through the dialog's download job, the reading of its reply and the update information page that
// the updater shows. The dialog's window, pages and notices come with the message centre.

#include <memory>

#include "core/DownloadJob.h"
#include "platform/String.h"
#include "platform/Types.h"

// The request type of the version query (lParam of the download job's WM_DOWNLOAD_COMPLETE).
constexpr int WEB_REQUEST_VERSION = 102;

class CWebPageDlg {
public:
    CWebPageDlg() = default;

    // Starts "<redirect>/queryVersion?plat_type_key=wkst2&company_id=<id>" (the real environment's [NEWS]
    // redirect) into config/MsgVersion.txt, request type 102, notifying hWnd: a plain GET for an http:// address
    // (so the server's Content-Length counts), else a request without a body.
    void RequestVersionInfo(HWND hWnd);

    // Reads and deletes config/MsgVersion.txt for request type 102: TRUE when the reply begins with
    // {"code":"success" and holds a "data" object. *isForce is 0 unless data.isForce holds a number; *comment
    // becomes "updateInfo.html", the page written with the version and the comment (HTML-escaped, each line break
    // a "<p/>"). Another request type leaves the file alone.
    static BOOL ParseVersionReply(int nType, CString* version, CString* comment, CString* url, int* isForce);
    // Writes the update information page (UTF-8, CR LF line breaks); nothing when the file cannot be made.
    static void WriteUpdateInfoHtml(const CString& strPath, const CString& strVersion, const CString& strComment);
    // The UTF-8 bytes of a text (NUL-terminated) and their count.
    static std::unique_ptr<char[]> WideToUtf8(const CString& text, int* pLength);

private:
    std::unique_ptr<DownloadJob> m_pDownloadJob;
};
