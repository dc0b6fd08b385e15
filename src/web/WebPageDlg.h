#pragma once

// CWebPageDlg: the latest-notice dialog (template 583, page webdlg/WebPageDlg.htm). The web-message manager makes
// it once, hidden; the session controller's web-message reset asks it for the newest public notices, of which it
// fetches the list and the first one's detail. No window shows it. Its page holds the "no reminder without news"
// check box, whose state is the account's "SkipOldMsg" in config/webmsg_account.ini, and a close link.
//
// It also holds what the login window uses of it: the version query through the dialog's download job, the
// reading of its reply and the update information page that the updater shows. Interface thread only.

#include <memory>
#include <string>

#include "core/DownloadJob.h"
#include "platform/DHtmlDialog.h"
#include "platform/String.h"
#include "platform/Types.h"
#include "web/WebMsgList.h"

// The request type of the version query (lParam of the download job's WM_DOWNLOAD_COMPLETE).
constexpr int WEB_REQUEST_VERSION = 102;

class CWebPageDlg : public CDHtmlDialog {
public:
    static constexpr UINT IDD = 583;

    CWebPageDlg();
    ~CWebPageDlg() override;

    BOOL OnInitDialog() override;

    // Reads the account's "SkipOldMsg" and shows the check box.
    void LoadSettings();
    void RenderSkipOldMsg();
    // The check box was clicked: the setting flips and is written.
    void OnSkipOldMsgClick();
    // After a language switch: the caption and the check box's text.
    void RefreshLanguage();
    // Asks g_pWebPageDlg for the newest public notices (hidden); returns an empty text.
    static CString RequestLatestNotices();
    // A finished download (bDone 0: the request failed) of the request type.
    void OnDownloadDone(int bDone, int nType);

    int m_bSkipOldMsg = 0;
    CString m_strAccount;
    // The notices of the last list reply.
    WebMsgList m_notices;
    // The detail reply of the newest notice (read and kept, not shown).
    std::string m_strLastDetail;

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

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnElementClick(const CString& strId) override;
    void OnBeforeNavigate(const CString& strUrl, BOOL* pbCancel) override;
    void OnDocumentComplete(const CString& strUrl) override;
    void OnClose() override;

private:
    void StartRequest(const CString& strUrl, const CString& strFile, int nType);
    void RequestFirstDetail();

    std::unique_ptr<DownloadJob> m_pDownloadJob;
};

// The latest-notice dialog; null until the web-message manager is made.
extern CWebPageDlg* g_pWebPageDlg;
