#pragma once

// CDlgReportHtml: a skinned pop-up (template 493) showing one web page at a time in a CReportHtmlView over its
// placeholder 4057: the account's trade report after a web sign-on (page type 0), or a news or calendar page of
// the environment's [URL] addresses (types 2-6; some open in the default browser instead).
//
// The sign-on chain: loginApi (request type 0, or a multiple of 100 for an account-centre action) stores the web
// session in CConfig and asks sso/register (type 1, or the login's type plus 1); its ticket opens the report
// page when the window still shows type 0 (and sets m_bReportShown), or the account-centre page of the action.
// A failed download ends the chain with the busy page kept. Chains are numbered: a new web login starts the next
// one, and a reply of an earlier chain still in flight (an account switch signs on again at once) is dropped, so
// the previous account's session or report never comes back. Each chain's steps reply into files of their own.
// Interface thread only.

#include <memory>

#include "core/DownloadJob.h"
#include "ui/skin/BaseSkinDialog.h"
#include "web/QDHtmlView.h"

class CDlgReportHtml : public IBaseSkinDialog {
public:
    static constexpr UINT IDD = 493;
    static constexpr UINT IDC_HTML_VIEW = 4057;

    CDlgReportHtml();
    ~CDlgReportHtml() override;

    BOOL OnInitDialog() override;

    // Shows a page type (0 the trade report, 1 the window as it is, 2-6 the news and calendar pages).
    void ShowPage(int nType);
    // After a language switch: the current page's caption and address again.
    void RefreshPage();
    // Starts the sign-on chain with the request type; returns an empty text.
    CString WebLogin(int nType);
    // After a logout or an account switch: the report shown is forgotten (the next showing signs on for the new
    // account) and the view returns to the busy page.
    void ResetReport();
    // The busy page of the theme in the interface's language.
    static CString BusyPageUrl();

    CReportHtmlView m_htmlView;
    HICON m_hIconReport = nullptr;
    HICON m_hIconCalendar = nullptr;
    int m_nPageType = -1;
    BYTE m_bReportShown = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;
    void OnSize(UINT nType, int cx, int cy) override;

private:
    void NavigateView(const CString& strUrl);
    // Captions the window for the news page of the type; FALSE for another type or a page the video switch keeps
    // from loading.
    BOOL CaptionNewsPage(int nType);
    void Place(int nType);
    // Returns FALSE when the message is not to go on to the default handling.
    BOOL OnDownloadDone(int nType);
    void OnLoginReply(int nType);
    BOOL OnSignOnReply(int nType);
    void StartRequest(const CString& strUrl, const CString& strFile, int nType, const std::string& strBody);

    // The reply file of a chain's step (login or sign-on) under the program folder: windows signing on at the same
    // moment (the account centre's and the trade-list pane's after an account switch) each read their own, and a
    // chain never reads an earlier one's.
    CString ReplyFileName(bool bSignOn, unsigned nChain) const;
    // Whether a download's request type belongs to the newest chain; an older one's reply is dropped here.
    bool IsNewestChain(int nRequestType);

    std::unique_ptr<DownloadJob> m_pDownload;
    int m_nWindow = 0;     // this window's number among the report windows, for its reply files
    unsigned m_nChain = 0; // number of the newest sign-on chain
};

// The session controller's opener of an account-centre action page (request types from 100) once the sign-on has
// its ticket; nothing happens without one.
using AccountCenterOpener = void (*)(int nCode);
void SetAccountCenterOpener(AccountCenterOpener opener);
