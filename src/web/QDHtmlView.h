#pragma once

// The HTML views of the program's windows: CQDHtmlView and its two variants with the calendar page's script
// interface. A view is created in place of a placeholder control of its host dialog; page alerts show in the
// program's message box captioned with the view's name; links clicked on the page go to the view's link handler:
//
//   CQDHtmlView      opens web links in the default browser when the host allows it (m_bOpenLinksInBrowser)
//   CReportHtmlView  follows web links inside the view (a link to an origin the environment does not name goes
//                    to the default browser instead); starts on the calendar page
//   CCjrlView        passes web links to its parent window (WM_HTMLVIEW_CLICKLINK, the text owned by the parent)
//
// A web link begins with "http", compared case-sensitively ("https" links are web links too, "HTTP://" is not).
// Pages load from the program folder and the web addresses of the environment's server file only.
// Interface thread only.

#include "platform/HtmlView.h"
#include "platform/String.h"

// The page folder beside the program, without a trailing separator; the calendar page in it, in the interface's
// language (cjrl.html, cjrl_tr.html, cjrl_en.html).
CString GetHtmlPageDir();
CString GetCalendarPagePath();
// A link the views treat as a web link.
BOOL IsWebLinkText(const CString& strLink);

class CQDHtmlView : public CHtmlView {
public:
    CQDHtmlView();

    // Takes the place of the parent's child control with the id (same rectangle and id; the placeholder is
    // destroyed), then runs the view's initial setup. FALSE when there is no such control or the view cannot be
    // made.
    BOOL CreateInPlace(UINT nID, CWnd* pParent);
    // Loads the address past the cache and without a history entry.
    void NavigateUrl(const CString& strUrl);

    // The caption of the page's message boxes.
    CString m_strName = u"QD_View";
    BOOL m_bOpenLinksInBrowser = FALSE;

protected:
    virtual void OnInitialUpdate() {}

    void OnClickLink(const CString& strLink) override;
    int OnShowMessage(const CString& strText, UINT nType) override;
    void OnBlockedLink(const CString& strUrl) override;
};

// The calendar page's script interface: GetMoreNews loads the calendar page again, ClickItem does nothing; the
// print command prints the page.
class CCalendarHtmlView : public CQDHtmlView {
public:
    CCalendarHtmlView();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnInitialUpdate() override;
    void OnExternalCall(const CString& strName, const CString& strArgument) override;
};

class CReportHtmlView : public CCalendarHtmlView {
protected:
    void OnInitialUpdate() override;
    void OnClickLink(const CString& strLink) override;
};

class CCjrlView : public CCalendarHtmlView {
protected:
    void OnClickLink(const CString& strLink) override;
};
